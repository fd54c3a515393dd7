#include "menu/planeta.hpp"

#include "menu/menu_tables.hpp"

#include <cmath>

namespace menu {

namespace {

constexpr double kBadgeDy = -50;

// Planets 1 to 5 wait for the tutorial; the later ones can be chosen (never opened)
// before it.
bool waitsForTutorial(int n)
{
    return n <= 5;
}

}  // namespace

std::string planetKind(int n)
{
    return "planeta" + std::to_string(n);
}
std::string badgeKind(int n)
{
    return "sstar" + std::to_string(n);
}

const rt::Entity* findPlanet(const rt::Room& room, double n)
{
    if (n < 1 || n > kPlanets || n != std::floor(n)) return nullptr;
    return room.first(planetKind(static_cast<int>(n)));
}

void planeta::create()
{
    dostup = n_ == 1 ? g().dostup1 : 0;
    showLook();
}

void planeta::showLook()
{
    setLook(dostup == 1 ? "planet" + std::to_string(n_) + "_spr" : "planet0_spr");
}

void planeta::frame()
{
    showLook();
    if (n_ >= 2 && g().stepen[n_ - 1] > 0) dostup = 1;
    if (dostup == 1 && !room().first(badgeKind(n_))) room().create(badgeKind(n_), x, y + kBadgeDy, -2);
    if (g().sdvig == 1)
        x -= 5;
    else if (g().sdvig == 2)
        x += 5;
}

void planeta::press()
{
    if (waitsForTutorial(n_) && g().dostup1 != 1) return;
    if (g().blok != 0) return;
    g().lvl = n_;
    // A fresh choice is not confirmed until the finger comes up over it.
    g().ok = 0;
    if (!exists<kolco>()) make<kolco>(x, y, -3);
}

void planeta::release()
{
    // Only the release over the chosen planet confirms it; anywhere else the choice
    // stays unconfirmed, so a locked planet can never be started.
    g().ok = g().lvl == n_ && dostup == 1 ? 1 : 0;
}

void planeta::fields(rt::FieldVisitor& v)
{
    v.field("dostup", dostup);
}

void sstar::create()
{
    frame();
}

void sstar::frame()
{
    if (const rt::Entity* p = room().first(planetKind(n_))) {
        x = p->x;
        y = p->y + kBadgeDy;
    }
    const double stars = g().stepen[n_];
    if (stars >= 0 && stars <= 5 && stars == std::floor(stars))
        setLook("sstar" + std::to_string(static_cast<int>(stars)) + "_spr");
}

void kolco::create()
{
    setLook("kolcospr");
    frame();
}

void kolco::frame()
{
    if (g().lvl == 0) {
        destroy();
        return;
    }
    if (const rt::Entity* p = findPlanet(room(), g().lvl)) {
        x = p->x;
        y = p->y;
    }
}

}  // namespace menu
