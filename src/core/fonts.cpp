#include "core/fonts.hpp"

#include <system_error>

namespace core {

namespace {

struct Entry {
    const char* name;
    const char* face;
    int size;
    bool bold;
};

// Comfortaa's round letters for the big numbers and titles, DejaVu where a text is
// long or must stay narrow (HUD lines, tutorial, leaderboard rows).
constexpr Entry kFonts[] = {
    {"font0", "Comfortaa-Bold.ttf", 64, true},             // the side countdown
    {"font01", "DejaVuSans-Bold.ttf", 26, true},           // HUD lines, counters, hints
    {"font3", "Comfortaa-Bold.ttf", 30, true},             // shield digit, bonus counts, score prompt
    {"font4", "DejaVuSansCondensed.ttf", 30, false},       // nickname, leaderboard, shop texts
    {"font5", "Comfortaa-Bold.ttf", 36, true},             // loading text, shop counts
    {"font41", "DejaVuSansCondensed-Bold.ttf", 26, true},  // tutorial texts
    {"font011", "Comfortaa-Bold.ttf", 40, true},           // the roulette's prize line
};

std::string find(const std::vector<std::filesystem::path>& folders, const char* face)
{
    for (const std::filesystem::path& folder : folders) {
        std::error_code ec;
        const std::filesystem::path p = folder / face;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

}  // namespace

std::vector<FontFace> gameFonts(const std::vector<std::filesystem::path>& folders)
{
    std::vector<FontFace> out;
    for (const Entry& e : kFonts) {
        std::string file = find(folders, e.face);
        if (file.empty() && e.bold) file = find(folders, "DejaVuSans-Bold.ttf");
        if (file.empty()) file = find(folders, "DejaVuSans.ttf");
        // Nothing at all: keep the usual path, so the error names a real place.
        if (file.empty()) file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        out.push_back({e.name, file, e.size});
    }
    return out;
}

std::vector<FontFace> shippedFonts(const std::filesystem::path& folder)
{
    std::vector<FontFace> out;
    for (const Entry& e : kFonts) out.push_back({e.name, (folder / e.face).string(), e.size});
    return out;
}

std::vector<FontFace> gameFonts()
{
    return gameFonts({"/usr/share/fonts/truetype/comfortaa", "/usr/share/fonts/truetype/dejavu",
                      "/usr/local/share/fonts", "/usr/share/fonts/truetype"});
}

}  // namespace core
