// The game's sounds made once at build time for the browser version, which has one
// thread and would otherwise stop for a while in its first seconds to make them:
//   jetfall_music DIR
// writes DIR/fon1.pcm, core::musicLoop() at half its rate (22,050 Hz: the music's notes
// and their overtones all lie far below that rate's limit), each sample the mean of two,
// which the page doubles back (src/app/web/main.cpp); and each of core::soundEffects()
// as it is, DIR/effects/NAME.pcm. 16-bit little-endian mono. Built for node.
#include "core/sounds.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void put(std::vector<std::uint8_t>& out, std::int16_t s)
{
    const auto v = static_cast<std::uint16_t>(s);
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

bool write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "jetfall_music: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir / "effects", ec);
    const core::Pcm pcm = core::musicLoop();
    std::vector<std::uint8_t> out;
    out.reserve(pcm.size());
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) put(out, static_cast<std::int16_t>((pcm[i] + pcm[i + 1]) / 2));
    if (!write(dir / "fon1.pcm", out)) return 1;
    for (const auto& [name, effect] : core::soundEffects()) {
        out.clear();
        for (std::int16_t s : effect) put(out, s);
        if (!write(dir / "effects" / (name + ".pcm"), out)) return 1;
    }
    return 0;
}
