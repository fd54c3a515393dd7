// The game's font table: every font the screens name, Cyrillic faces that exist, a
// fallback when a face is missing, and sizes at which the longest texts fit the view.
#include "core/fonts.hpp"
#include "platform/sdl/backend.hpp"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <map>

namespace {

std::map<std::string, core::FontFace> byName(const std::vector<core::FontFace>& faces)
{
    std::map<std::string, core::FontFace> out;
    for (const core::FontFace& f : faces) out[f.name] = f;
    return out;
}

}  // namespace

TEST(FontTable, NamesEveryFontInAFaceThatDrawsCyrillic)
{
    ASSERT_TRUE(rt::sdl::initHeadless(nullptr));
    const auto fonts = byName(core::gameFonts());
    for (const char* name : {"font0", "font01", "font3", "font4", "font5", "font41", "font011"}) {
        ASSERT_TRUE(fonts.contains(name)) << name;
        const core::FontFace& f = fonts.at(name);
        TTF_Font* font = TTF_OpenFont(f.file.c_str(), f.size);
        ASSERT_NE(font, nullptr) << name << ": " << f.file;
        for (Uint32 ch : {U'Б', U'ж', U'ё', U'Я', U'щ', U'7', U'!'}) {
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, ch)) << name << " lacks U+" << std::hex << ch;
        }
        TTF_CloseFont(font);
    }
}

TEST(FontTable, AMissingFaceFallsBackToDejaVuSans)
{
    // Only the DejaVu folder: the Comfortaa faces become DejaVu Sans Bold.
    const auto fonts = byName(core::gameFonts({"/usr/share/fonts/truetype/dejavu"}));
    EXPECT_EQ(std::filesystem::path(fonts.at("font0").file).filename(), "DejaVuSans-Bold.ttf");
    EXPECT_EQ(std::filesystem::path(fonts.at("font4").file).filename(), "DejaVuSansCondensed.ttf");
    EXPECT_EQ(fonts.at("font0").size, core::gameFonts()[0].size);
    // No folder has anything: the usual DejaVu Sans path, so the error names a real place.
    for (const core::FontFace& f : core::gameFonts({"/no/such/folder"})) {
        EXPECT_EQ(f.file, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") << f.name;
    }
}

TEST(FontTable, TheShippedFacesAreTheTablesInTheirFolderLookedUpOrNot)
{
    // The faces of the system's table, each named in the folder whatever is there now.
    const auto found = core::gameFonts({"/usr/share/fonts/truetype/comfortaa", "/usr/share/fonts/truetype/dejavu"});
    const auto shipped = core::shippedFonts("/no/such/folder");
    ASSERT_EQ(shipped.size(), found.size());
    for (std::size_t i = 0; i < shipped.size(); ++i) {
        EXPECT_EQ(shipped[i].name, found[i].name);
        EXPECT_EQ(shipped[i].size, found[i].size);
        EXPECT_EQ(std::filesystem::path(shipped[i].file),
                  std::filesystem::path("/no/such/folder") / std::filesystem::path(found[i].file).filename())
            << shipped[i].name;
    }
}

TEST(FontTable, TheLongestTextsOfTheScreensFitTheView)
{
    ASSERT_TRUE(rt::sdl::initHeadless(nullptr));
    std::vector<rt::sdl::FontSpec> specs;
    for (const core::FontFace& f : core::gameFonts()) specs.push_back({f.name, f.file, f.size});
    std::string error;
    auto fonts = rt::sdl::TtfFonts::open(specs, &error);
    ASSERT_NE(fonts, nullptr) << error;
    struct Case {
        const char* font;
        const char* text;
        double wrap;
        double room;  // the width it has on its screen
        std::size_t maxLines;
    };
    const Case cases[] = {
        {"font01", "до корабля: 1234.56", 480, 480, 1},  // the HUD's top-left line, left of the hit points
        {"font01", "попыток: 12345", -1, 290, 1},        // right of the view's middle
        {"font011", "Бонус получен!", 470, 470, 1},
        {"font4", "10. Космонавт_2000 - 123456", 480, 545, 1},  // a leaderboard row from x 55
        {"font3", "ваш счет 12345.67. Отправить на сервер?", 480, 480, 2},
        {"font41", "Нажимай на экран, и космонавт полетит в противоположную сторону от места нажатия.", 470, 470, 4},
        {"font5", "Загружаем...", 480, 480, 1},
        {"font0", "10", -1, 290, 1},
    };
    for (const Case& c : cases) {
        const auto lines = rt::wrapText(*fonts, c.font, c.text, c.wrap);
        EXPECT_LE(lines.size(), c.maxLines) << c.font << ": " << c.text;
        for (const std::string& line : lines) EXPECT_LE(fonts->width(c.font, line), c.room) << c.font << ": " << line;
    }
}
