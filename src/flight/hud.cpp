/*
 * Draws the flight figures from pointers that may each be null, leaving out the part whose object
 * is absent. drawHud sets font and alignment before each group of its own, because the two helpers
 * change both and restore only the colour. Each number goes through a text kept by the caller
 * between frames.
 */
#include "flight/hud.hpp"
#include "platform/math/exact_math.hpp"

#include "core/outlined_text.hpp"
#include "flight/astronaut.hpp"
#include "flight/flight_tables.hpp"
#include "flight/shit.hpp"

#include <cmath>
#include <string>

namespace flight {

namespace {

// Where the HUD's lines stand, from the view centre: the black hole's distance in the
// bottom corner, left of the bonus buttons, clear of the tutorial's lower texts.
constexpr double kHudLeft = -280, kHudRight = 280, kHudTop = -560, kHudBottom = 540;
// The bonus counts sit this far right of and below their button's centre.
constexpr double kCountOffset = 35;

double distance(const rt::Entity& a, const rt::Entity& b)
{
    return rt::math::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

void drawHud(rt::Canvas& canvas, double vx, double vy, const Hud& hud, HudTexts& texts, const core::Profile& g)
{
    const Astronaut* a = hud.astronaut;

    canvas.setFont("font01");
    canvas.setVAlign(rt::VAlign::Middle);
    if (a) {
        canvas.setHAlign(rt::HAlign::Left);
        // Ten pixels count as one unit: a ship 2500 pixels straight above passes 250 to the text.
        if (hud.ship)
            core::draw_text_ol1(canvas, vx + kHudLeft, vy + kHudTop, texts.ship(distance(*a, *hud.ship) / 10),
                                core::kYellow, core::kBlack);
        canvas.setHAlign(rt::HAlign::Right);
        core::draw_text_ol1(canvas, vx + kHudRight, vy + kHudTop, texts.hp(a->hp), core::kYellow, core::kBlack);
        canvas.setHAlign(rt::HAlign::Left);
        if (hud.hole)
            core::draw_text_ol1(canvas, vx + kHudLeft, vy + kHudBottom, texts.hole(distance(*a, *hud.hole) / 10),
                                core::kYellow, core::kBlack);
    }

    if (hud.countdown) drawCountdown(canvas, vx, vy, *hud.countdown, texts.countdown);
    if (hud.shield) drawShieldSeconds(canvas, *hud.shield, texts.shield);

    // With no hit points left the bonus counts vanish, while the distances above are still drawn.
    if (a && a->hp > 0) {
        canvas.setFont("font3");
        canvas.setHAlign(rt::HAlign::Center);
        for (int n = 1; n <= 3; ++n) {
            const BonusButton& b = kBonusButtons[n];
            // Buttons are numbered from 1 but the kept texts from 0, hence n - 1.
            core::draw_text_ol(canvas, vx + b.dx + kCountOffset, vy + b.dy + kCountOffset,
                               texts.counts[n - 1](g.*b.count), core::kYellow, core::kBlack);
        }
    }
}

// Sets no vertical alignment, so the caller's stays in force; drawHud has chosen Middle by then.
void drawCountdown(rt::Canvas& canvas, double vx, double vy, double seconds, core::NumberText& kept)
{
    const rt::Colour remembered = canvas.colour();
    canvas.setFont("font0");
    canvas.setHAlign(rt::HAlign::Left);
    canvas.setColour(core::kRed);
    canvas.text(vx, vy, kept(seconds));
    canvas.setColour(remembered);
}

void drawShieldSeconds(rt::Canvas& canvas, const Shield& s, core::NumberText& kept)
{
    const rt::Colour remembered = canvas.colour();
    // Rounding up keeps a digit until its hundred frames are used up: 500 to 401 show 5, 400 shows
    // 4, and 1 still shows 1.
    const double digit = std::ceil(s.hpp / 100);
    const rt::Text& text = kept(digit);
    // From digit 3 up the fill is red on a yellow edge; at 200 frames or fewer the colours swap.
    const bool early = digit >= 3;
    canvas.setFont("font3");
    canvas.setHAlign(rt::HAlign::Center);
    canvas.setColour(early ? core::kYellow : core::kRed);
    // Four copies shifted by one pixel form the edge, so the fill has to be drawn after them.
    canvas.text(s.x + 1, s.y, text);
    canvas.text(s.x - 1, s.y, text);
    canvas.text(s.x, s.y + 1, text);
    canvas.text(s.x, s.y - 1, text);
    canvas.setColour(early ? core::kRed : core::kYellow);
    canvas.text(s.x, s.y, text);
    canvas.setColour(remembered);
}

}  // namespace flight
