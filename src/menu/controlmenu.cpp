#include "menu/controlmenu.hpp"

#include "core/outlined_text.hpp"
#include "menu/menu_tables.hpp"

#include <string>

namespace menu {

namespace {

struct Row {
    std::string kind;
    double x, y;  // a map point for the map's entities, else a screen point
    bool onMap;
    double depth;
    bool (*when)(const core::Profile& g, const controlmenu& c, int n);
    int n = 0;  // the planet's number on a planet's row
};

bool always(const core::Profile&, const controlmenu&, int)
{
    return true;
}
bool planetPlaced(const core::Profile&, const controlmenu& c, int n)
{
    return c.kolvoplanet > n - 1;
}
bool galaxyShown(const core::Profile& g, const controlmenu&, int)
{
    return g.lokacia > 0;
}
bool galaxyOnMap(const core::Profile& g, const controlmenu&, int)
{
    return g.lokacia > 0 && g.lokacia < 6;
}
bool rouletteDue(const core::Profile& g, const controlmenu&, int)
{
    return g.rulpop == 5;
}

// Every entity the controller keeps on the menu, in the order it looks for them each
// frame. A kind the game has not registered (yet) is left out.
const std::vector<Row>& table()
{
    static const std::vector<Row> rows = [] {
        std::vector<Row> t;
        t.push_back({"fonmenu", 0, 0, true, 0, always});
        for (int n = 1; n <= kPlanets; ++n) {
            const PlanetSpot& p = kPlanetMap[n - 1];
            t.push_back({"planeta" + std::to_string(n), p.mapX, p.mapY, true, -1, planetPlaced, n});
        }
        t.push_back({"astronautmenu", 320, 950, false, -4, always});
        t.push_back({"buttonmagaz", 105, 925, false, -2, always});
        t.push_back({"play_button", 105, 1085, false, -2, always});
        t.push_back({"strelka1", 550, kMiddleRowY, false, -4, galaxyShown});
        t.push_back({"strelka2", 50, kMiddleRowY, false, -4, galaxyOnMap});
        t.push_back({"settingbutton", 495, 925, false, -4, always});
        t.push_back({"turnirbutton", 495, 1085, false, -4, always});
        t.push_back({"tablo1", kPlanetPlate.x, kPlanetPlate.y, false, -4, always});
        t.push_back({"tablo2", 300, kMiddleRowY, false, -4, always});
        t.push_back({"bonusbutton", 520, 185, false, -4, rouletteDue});
        return t;
    }();
    return rows;
}

// The decoration launches: timer i launches one of its kind numbers from a side (x
// -100 or 700) or anywhere inside the view, and is armed again for one of its delays.
struct Launch {
    int first;
    std::vector<int> numbers;
    bool fromSide;
    std::vector<double> ys;  // the rows to pick from; empty for any real in [0, yRange)
    double yRange;
    std::vector<int> rearm;
};

const Launch kLaunches[4] = {
    {300, {145}, true, {0, 100, 200, 300, 400, 500, 600, 700}, 0, {200, 300, 400, 500}},
    {250, {146}, true, {150, 250, 350, 450, 550, 650, 750}, 0, {200, 300, 400, 500}},
    {50, {147, 148}, false, {}, 1200, {20, 30, 40, 50}},
    {400, {149, 150, 141}, true, {}, 1100, {400, 500, 600, 700}},
};

constexpr double kSignDx = -62;
constexpr double kFigureDx = 30;

}  // namespace

void controlmenu::create()
{
    depth = -2;
    core::Profile& p = g();
    p.lvl = 0;
    p.ok = 0;
    p.blok = 0;
    p.smeshenie = 0;
    p.popitka = 1;
    p.popitka1 = 25;
    p.ssshit = 1;
    kolvoplanet = 25;
    for (int i = 0; i < 4; ++i) setTimer(i, kLaunches[i].first);
    kinds_.clear();
    for (const Row& row : table()) kinds_.push_back(runtime().kinds().find(row.kind));
}

void controlmenu::frame()
{
    core::Profile& p = g();
    if (galaxy(p.lokacia)) p.smeshenie = kGalaxyWidth * (p.lokacia - 1);

    const auto& rows = table();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const rt::KindInfo* kind = kinds_[i];
        if (!kind || !row.when(p, *this, row.n) || room().first(*kind)) continue;
        const double px = row.onMap ? row.x - p.smeshenie : row.x;
        room().create(row.kind, px, row.y, row.depth);
    }

    double total = 0;
    for (int n = 1; n <= 25; ++n) total += p.stepen[n];
    p.kolvostar = total;
}

void controlmenu::timer(int index)
{
    if (index < 0 || index > 3) return;
    const Launch& l = kLaunches[index];
    rt::Random& r = random();
    const int number = r.pick(l.numbers);
    const double px = l.fromSide ? r.pick({-100.0, 700.0}) : r.real(600);
    const double py = l.ys.empty() ? r.real(l.yRange) : r.pick(l.ys);
    room().createNumber(number, px, py, -1);
    setTimer(index, r.pick(l.rearm));
}

void controlmenu::draw(rt::Canvas& c)
{
    c.sprite("sprramka1", 0, kKryptoniteFrame.x, kKryptoniteFrame.y);
    c.sprite("sprramka2", 0, kStarFrame.x, kStarFrame.y);
    c.sprite("znakkriptonit", 0, kKryptoniteFrame.x + kSignDx, kKryptoniteFrame.y);
    c.sprite("znakstar", 0, kStarFrame.x + kSignDx, kStarFrame.y);

    c.setFont("font01");
    c.setHAlign(rt::HAlign::Center);
    c.setVAlign(rt::VAlign::Middle);
    const core::Profile& p = g();
    core::draw_text_ol(c, kKryptoniteFrame.x + kFigureDx, kKryptoniteFrame.y, p.kolvokriptonit, core::kCounterColour,
                       core::kBlack);
    core::draw_text_ol(c, kStarFrame.x + kFigureDx, kStarFrame.y, p.kolvostar, core::kCounterColour, core::kBlack);
    core::draw_text_ol(c, kPlanetPlate.x, kPlanetPlate.y, planetName(p.lvl), core::kCounterColour, core::kBlack);
    if (const Galaxy* gal = galaxy(p.lokacia))
        core::draw_text_ol(c, 300, kMiddleRowY, gal->name, core::kCounterColour, core::kBlack);
}

bool controlmenu::back()
{
    // The menu is the hub: its way back is out of the game.
    runtime().close();
    return true;
}

void controlmenu::fields(rt::FieldVisitor& v)
{
    v.field("kolvoplanet", kolvoplanet);
}

}  // namespace menu
