// The menu's standing scenery: the map background over the five galaxies (fonmenu), the
// scroller that stands on the menu from its start (fondviz), the astronaut floating on
// its oval with the music (astronautmenu), and the plates behind the planet's and the
// galaxy's names (tablo1, tablo2).
#pragma once
#include "core/game_entity.hpp"

namespace menu {

// The map background, one picture per galaxy side by side from its x; it travels with
// the planets during a scroll.
class fonmenu final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void draw(rt::Canvas& canvas) override;
};

// The background scroller that stands on the menu from its start: it travels 600 px in
// the scroll's direction during a scroll and is ready for the next one after.
class fondviz final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void fields(rt::FieldVisitor& v) override;

    double dviz = 0, napravl = 0, rasst = 600;
};

class astronautmenu final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void fields(rt::FieldVisitor& v) override;

    double d = 0;
};

class tablo1 final : public core::GameEntity {
public:
    void create() override;
};

class tablo2 final : public core::GameEntity {
public:
    void create() override;
};

}  // namespace menu
