// Each tutorial step's text, wrapped with the game's own fonts, lies inside the calm
// panel its step picture draws for it, clear of the panel's border, and the step's next
// button stands clear of the text: a text that runs over the border or out of the
// panel, or under the button, is hard to read over the flight.
#include "app/fonts.hpp"
#include "platform/draw/text_layout.hpp"
#include "support/look_shapes.hpp"
#include "tutorial/tutorial_run.hpp"

using namespace tutorialtest;

namespace {

using testsupport::Box;

// The text panel of a step picture: the rounded rectangle filled with its ground colour.
Box panelOf(const std::string& look)
{
    const Box box = testsupport::pathBounds(look, "#050920");
    if (box.empty()) ADD_FAILURE() << look << ": no text panel";
    return box;
}

struct StepCase {
    const char* name;
    double step;
    const char* picture;
    std::string script;  // from the screen's start to the step
};

}  // namespace

TEST(TutorialPanels, EveryStepsTextStandsInsideItsPanelClearOfTheBorder)
{
    const std::string s1 = "wait 51\n";
    const std::string s5 = kToStep5;
    const std::string s65 = s5 + kToStep65;
    const std::string s7 = s65 + "tap 450 600\nwait 501\n";
    std::string s8 = s7 + "tap 220 1105\nwait 1\n";
    for (int i = 0; i < 60; ++i) s8 += "tap 300 1000\nwait 20\n";
    const std::vector<StepCase> cases = {
        {"welcome", 1, "shag1", s1},
        {"distance to the ship", 2, "shag2", s1 + "tap 440 445\nwait 1\n"},
        {"hit points", 3, "shag3", s1 + "tap 440 445\nwait 1\ntap 400 295\nwait 1\n"},
        {"distance to the black hole", 4, "shag4", s5.substr(0, s5.rfind("tap 400 880"))},
        {"press to fly", 5, "shag5", s5},
        {"the asteroid", 6.5, "shag6", s65},
        {"the bonus bar", 7, "shag7", s7},
        {"the ship reached", 8, "shag8", s8},
    };

    std::string error;
    ASSERT_TRUE(rt::sdl::initHeadless(&error)) << error;
    const auto fonts = rt::sdl::TtfFonts::open(app::fontSpecs(), &error);
    ASSERT_NE(fonts, nullptr) << error;
    // Inside the panel's outline and its inner accent line, with a little air.
    constexpr double kClear = 10;

    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = tutorial().play(c.script + "dump\ndraws\n");
        ASSERT_EQ(run.dumps().size(), 1u);
        ASSERT_EQ(step(run.dumps()[0]), c.step);
        const json& draws = run.draws().at(0)["draws"];

        // The picture is drawn centred on the view: its pixels are view pixels.
        const json* picture = nullptr;
        const json* text = nullptr;
        for (const json& d : draws) {
            if (d.value("look", "") == c.picture) picture = &d;
            if (d["type"] == "text" && d["colour"] == 16777215 && d.value("font", "") == "font41") text = &d;
        }
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(text, nullptr);
        const double dx = num((*picture)["x"]) - 300, dy = num((*picture)["y"]) - 600;

        rt::TextCall call;
        call.text = (*text)["text"].get<std::string>();
        call.x = num((*text)["x"]) - dx;
        call.y = num((*text)["y"]) - dy;
        call.font = (*text)["font"].get<std::string>();
        call.halign = rt::HAlign::Center;
        call.valign = rt::VAlign::Middle;
        call.lineSpacing = num((*text)["sep"]);
        call.width = num((*text)["width"]);
        ASSERT_EQ((*text)["halign"], "center");
        ASSERT_EQ((*text)["valign"], "middle");

        Box block;
        for (const rt::PlacedLine& l : rt::layoutText(*fonts, call)) {
            block.add(l.x, l.y);
            block.add(l.x + l.width, l.y + fonts->lineHeight(call.font));
        }
        const Box panel = panelOf(c.picture);
        EXPECT_GE(block.top, panel.top + kClear) << call.text;
        EXPECT_LE(block.bottom, panel.bottom - kClear) << call.text;
        EXPECT_GE(block.left, panel.left + kClear) << call.text;
        EXPECT_LE(block.right, panel.right - kClear) << call.text;

        // The next button's whole box (its look is 220 x 100, centred), where the steps
        // that have one draw it.
        for (const json& d : draws) {
            if (d["type"] != "sprite" || !d.value("look", "").starts_with("sprdalee")) continue;
            const double bx = num(d["x"]) - dx, by = num(d["y"]) - dy;
            const bool apart = bx + 110 + kClear <= block.left || bx - 110 - kClear >= block.right ||
                               by + 50 + kClear <= block.top || by - 50 - kClear >= block.bottom;
            EXPECT_TRUE(apart) << "the next button at (" << bx << ", " << by << ") covers " << call.text;
        }
    }
}
