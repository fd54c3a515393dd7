// The menu's controller: on every entry it clears the choice of planet and the scroll
// lock and gives the next run its attempt counters and free shield; every frame it
// keeps each entity of its table on the screen, counts the stars and draws the top bar
// with the kryptonite and the stars, the chosen planet's name and the galaxy's name.
// Its four timers launch the backdrop's comets, twinkling stars and UFOs.
#pragma once
#include "core/game_entity.hpp"
#include "platform/looks.hpp"

#include <vector>

namespace menu {

class controlmenu final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void timer(int index) override;
    void draw(rt::Canvas& canvas) override;
    bool back() override;
    void fields(rt::FieldVisitor& v) override;

    double kolvoplanet = 0;

private:
    // The table's kinds as registered now; null for a kind the game does not have yet.
    std::vector<const rt::KindInfo*> kinds_;
};

// Where the controller draws what it shows, for the kinds placed beside it.
inline constexpr rt::Point kKryptoniteFrame{150, 70};
inline constexpr rt::Point kStarFrame{450, 70};
inline constexpr rt::Point kPlanetPlate{235, 182};
inline constexpr double kMiddleRowY = 680;

}  // namespace menu
