#include "menu/menu_tables.hpp"

#include "flight/planets.hpp"

#include <cmath>

namespace menu {

// Five planets a galaxy, alternating between an upper and a lower row; planet 16
// stands alone in galaxy 4 and galaxy 5 is empty.
const std::array<PlanetSpot, kPlanets> kPlanetMap{{
    {100, 340},
    {200, 490},
    {300, 340},
    {400, 490},
    {500, 340},
    {700, 340},
    {800, 490},
    {900, 340},
    {1000, 490},
    {1100, 340},
    {1300, 340},
    {1400, 490},
    {1500, 340},
    {1600, 490},
    {1700, 340},
    {1900, 340},
}};

const std::array<Galaxy, kGalaxies> kGalaxyTable{{
    {"Галактика Комета", 20,
     "Чтобы открыть следующую галактику необходимо набрать 20 звёзд и пройти последнюю планету этой галактики"},
    {"Око Саурона", 45,
     "Чтобы открыть следующую галактику необходимо набрать 45 звёзд и пройти последнюю планету этой галактики"},
    {"Объект Мейола", 70,
     "Чтобы открыть следующую галактику необходимо набрать 70 звёзд и пройти последнюю планету этой галактики"},
    // 16 planets of 5 stars make 80 at most: the last two hints promise galaxies to come.
    {"Первый Квазар", 95,
     "Чтобы открыть следующую галактику необходимо набрать 95 звёзд и пройти последнюю планету этой галактики"},
    {"Омега Центавра", 125,
     "Чтобы открыть следующую галактику необходимо набрать 125 звёзд и пройти последнюю планету этой галактики"},
}};

// Comets and UFOs fly in from a side and take their heading from it, so they belong to
// the side launches; the twinkling stars stay where they appear, inside the view.
const std::array<DecorationNumber, 7> kDecorationNumbers{{
    {145, "kometa1", "kometa1spr"},
    {146, "kometa2", "kometa2spr"},
    {147, "star", "starspr"},
    {148, "star1", "star1spr"},
    {149, "nlofon2", "nlofon2spr"},
    {150, "nlofon3", "nlofon3spr"},
    {141, "kometa2", "kometa2spr"},
}};

const Galaxy* galaxy(double lokacia)
{
    if (lokacia < 1 || lokacia > kGalaxies || lokacia != std::floor(lokacia)) return nullptr;
    return &kGalaxyTable[static_cast<std::size_t>(lokacia) - 1];
}

std::string_view planetName(double lvl)
{
    const flight::Planet* p = flight::planet(lvl);
    return p ? p->name : std::string_view{};
}

}  // namespace menu
