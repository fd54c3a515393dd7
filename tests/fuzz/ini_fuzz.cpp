// Fuzzing the save-file reader: any bytes must parse without a fault, and whatever a
// parse finds must survive being written and read again unchanged.
#include "platform/storage/ini_store.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const rt::IniStore::Sections first = rt::IniStore::parse(text);
    const rt::IniStore::Sections again = rt::IniStore::parse(rt::IniStore::serialize(first));
    if (again != first) std::abort();
    return 0;
}
