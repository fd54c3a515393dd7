// What the browser version's first frame needs, made once at build time: the page has
// one thread, and parsing the look table or rasterizing the splash's quick preview
// there would hold that frame.
//   jetfall_prebuilt LOOKS_TOML LOOKS_DIR TABLE OUT_DIR SCALE MAX_SIDE LOOK:FRAME...
// writes the look table read from LOOKS_TOML into TABLE, a line a look (see
// looks_lines.hpp; no table for a TABLE of "-"), and into OUT_DIR each named frame at SCALE (its sides at most
// MAX_SIDE) as the painter's atlas makes it, the loader's own pixels (see
// writePrerendered). Built for node with the page's own libraries, so the pixels are
// the page's.
#include "app/web/looks_lines.hpp"
#include "platform/looks.hpp"
#include "platform/sdl/atlas.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 7) {
        std::fprintf(stderr,
                     "usage: jetfall_prebuilt LOOKS_TOML LOOKS_DIR TABLE OUT_DIR SCALE MAX_SIDE LOOK:FRAME...\n");
        return 2;
    }
    std::string error;
    const auto looks = rt::LookTable::load(argv[1], &error);
    if (!looks) {
        std::fprintf(stderr, "jetfall_prebuilt: %s\n", error.c_str());
        return 1;
    }
    if (std::string(argv[3]) != "-") {
        std::ofstream table(argv[3], std::ios::binary | std::ios::trunc);
        table << web::looksLines(*looks);
        table.close();
        if (!table) {
            std::fprintf(stderr, "jetfall_prebuilt: cannot write %s\n", argv[3]);
            return 1;
        }
        // The table read back must be the table itself, to the last bit.
        std::ifstream in(argv[3], std::ios::binary);
        const std::string lines{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto back = web::looksFromLines(lines);
        if (!back || web::looksLines(*back) != lines) {
            std::fprintf(stderr, "jetfall_prebuilt: the look table does not read back as written\n");
            return 1;
        }
    }
    const std::filesystem::path dir = argv[2], out = argv[4];
    const double scale = std::strtod(argv[5], nullptr);
    const int maxSide = std::atoi(argv[6]);
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    std::filesystem::create_directories(out, ec);
    for (int i = 7; i < argc; ++i) {
        const std::string item = argv[i];
        const std::size_t colon = item.find(':');
        const rt::Look* look = looks->find(item.substr(0, colon));
        const int frame = colon == std::string::npos ? 0 : std::atoi(item.c_str() + colon + 1);
        if (!look || frame < 0 || frame >= look->frames) {
            std::fprintf(stderr, "jetfall_prebuilt: no such look frame: %s\n", item.c_str());
            return 1;
        }
        if (!rt::sdl::writePrerendered(*look, dir, frame, 1, scale, maxSide, out, &error)) {
            std::fprintf(stderr, "jetfall_prebuilt: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
