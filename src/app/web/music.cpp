// The game's music made at build time for the browser version, which has one thread and
// would otherwise stop for a second of its first ones to make it:
//   jetfall_music OUT.pcm
// writes core::musicLoop() at half its rate (22,050 Hz: the music's notes and their
// overtones all lie far below that rate's limit), 16-bit little-endian mono, each sample
// the mean of two. The page doubles it back (src/app/web/main.cpp). Built for node.
#include "core/sounds.hpp"

#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.pcm\n", argv[0]);
        return 2;
    }
    const core::Pcm pcm = core::musicLoop();
    std::vector<std::uint8_t> out;
    out.reserve(pcm.size());
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>((pcm[i] + pcm[i + 1]) / 2));
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "jetfall_music: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
