/*
 * Moves and draws the scenery behind the menu. The map background shifts 5 px a frame while
 * g().sdvig is 1 or 2, in step with the planets. The scroller instead counts down its own
 * distance, and the floating astronaut derives its position from an angle.
 */
#include "menu/backdrop.hpp"
#include "platform/math/exact_math.hpp"

#include "menu/menu_tables.hpp"

#include <cmath>
#include <numbers>
#include <string>

namespace menu {

void fonmenu::create()
{
    setLook("fonmenu1");
}

void fonmenu::frame()
{
    if (g().sdvig == 1)
        x -= 5;
    else if (g().sdvig == 2)
        x += 5;
}

void fonmenu::draw(rt::Canvas& c)
{
    // Only the galaxies that overlap the view.
    for (int k = 0; k < kGalaxies; ++k) {
        const double left = x + kGalaxyWidth * k;
        // With viewX() at 300 and x at -600, only k = 1 (left edge 0) is drawn.
        if (left >= viewX() + 300 || left + kGalaxyWidth <= viewX() - 300) continue;
        c.sprite("fonmenu" + std::to_string(k + 1), 0, left + kGalaxyWidth / 2, 600);
    }
}

void fondviz::create()
{
    dviz = 0;
    napravl = 0;
    rasst = 600;
}

void fondviz::frame()
{
    if (dviz == 1 && rasst > 0) {
        x += 5 * napravl;
        rasst -= 5;
    }
    // Steps of 5 bring 600 to exactly 0 after 120 frames, which this equality test relies on.
    if (rasst == 0) {
        dviz = 0;
        rasst = 600;
    }
}

void fondviz::fields(rt::FieldVisitor& v)
{
    v.field("dviz", dviz);
    v.field("napravl", napravl);
    v.field("rasst", rasst);
}

void astronautmenu::create()
{
    setLook("astronautmenu");
    d = 0;
    if (g().muz == 1 && !audio().playing("fon1")) audio().loop("fon1");
}

void astronautmenu::frame()
{
    d += 0.3;
    const double rad = d * std::numbers::pi / 180;
    // At 0.3 degrees a frame one lap takes 1200 frames.
    x = 300 + 20 * rt::math::cos(rad);
    y = 950 - 50 * rt::math::sin(rad);
}

void astronautmenu::fields(rt::FieldVisitor& v)
{
    v.field("d", d);
}

void tablo1::create()
{
    setLook("tablo1spr");
    depth = -1;
}

void tablo2::create()
{
    setLook("tablo2spr");
    // Under the galaxy name the controller draws at -2.
    depth = -1;
}

}  // namespace menu
