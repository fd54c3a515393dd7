// Fuzzing the save files. The reader: any bytes must parse without a fault, and whatever
// a parse finds must survive being written and read again unchanged. The writer: the
// first part of the input is a file on disk, the rest a save that writes numbers and
// texts into it; the file the save produces must stay within the size the reader takes
// and give back every value the save wrote.
#include "platform/storage/ini_store.hpp"
#include "platform/text/utf8.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

namespace {

constexpr const char* kSections[] = {"star1", "kriptonit", "bonus1", "registr2", "zvuk", "", "a b", "Юг"};
constexpr const char* kKeys[] = {"star1", "star16", "kript", "registr2", "muz", "x.y", "k=", "ключ"};

void checkWriter(std::string_view file, std::string_view ops)
{
    rt::IniStore::Sections sections = rt::IniStore::parse(file);
    rt::IniStore::Keys written;
    std::map<std::pair<std::string, std::string>, std::string> texts;
    std::map<std::pair<std::string, std::string>, double> numbers;
    while (ops.size() >= 2) {
        const unsigned op = static_cast<unsigned char>(ops[0]);
        const std::string section = kSections[op & 7], key = kKeys[(op >> 3) & 7];
        if (key.find('=') != std::string::npos) {  // not a key the game could name
            ops.remove_prefix(1);
            continue;
        }
        const auto id = std::pair(section, key);
        if (op & 0x40) {
            if (ops.size() < 9) break;
            double v;
            std::memcpy(&v, ops.data() + 1, sizeof v);
            rt::IniStore::putReal(sections, section, key, v);
            numbers[id] = std::isfinite(v) ? v : 0;
            texts.erase(id);
            ops.remove_prefix(9);
        } else {
            const std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(ops[1]), ops.size() - 2);
            const std::string_view text = ops.substr(2, n);
            rt::IniStore::putText(sections, section, key, text);
            texts[id] = rt::mendUtf8(text);
            numbers.erase(id);
            ops.remove_prefix(2 + n);
        }
        written.insert(id);
    }
    const auto out = rt::IniStore::fit(sections, written);
    if (!out) std::abort();  // a few kilobytes of writes always fit
    if (out->size() > rt::IniStore::kMaxFileSize) std::abort();
    const rt::IniStore::Sections back = rt::IniStore::parse(*out);
    for (const auto& [id, v] : numbers) {
        const auto got = rt::IniStore::getReal(back, id.first, id.second);
        if (!got || !(*got == v)) std::abort();
    }
    for (const auto& [id, t] : texts) {
        const auto got = rt::IniStore::getText(back, id.first, id.second);
        if (!got || *got != t) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const rt::IniStore::Sections first = rt::IniStore::parse(text);
    const rt::IniStore::Sections again = rt::IniStore::parse(rt::IniStore::serialize(first));
    if (again != first) std::abort();

    // "\0\0" splits the input into the file on disk and the save's writes.
    const std::size_t split = text.find(std::string_view("\0\0", 2));
    if (split != std::string_view::npos) checkWriter(text.substr(0, split), text.substr(split + 2));
    return 0;
}
