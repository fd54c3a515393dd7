// The galaxy arrows of the middle row: strelka1 scrolls the map to the next galaxy once
// the star total allows it (and shows the hint panel when it does not), strelka2 back
// to the previous one. A scroll moves the map 600 px in 120 frames; the galaxy number
// changes when the arrow's timer ends it.
#pragma once
#include "core/game_entity.hpp"

namespace menu {

inline constexpr int kScrollFrames = 120;

class strelka1 final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void press() override;
    void release() override;
    void leave() override;
    void timer(int index) override;
    void fields(rt::FieldVisitor& v) override;

    double nazatie = 0;

private:
    void showLook();
};

class strelka2 final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void press() override;
    void release() override;
    void leave() override;
    void timer(int index) override;
    void fields(rt::FieldVisitor& v) override;

    double nazatie = 0;
};

// The unlock hint: shown for 100 frames, then faded out in 25 steps, one every two
// frames, and gone at the 26th.
class podskazka final : public core::GameEntity {
public:
    void create() override;
    void timer(int index) override;
    void frame() override;
    void draw(rt::Canvas& canvas) override;
    void fields(rt::FieldVisitor& v) override;

private:
    void showAlpha();
    double steps_ = 0;  // fade steps taken; the opacity is 1 - 0.04 per step
};

}  // namespace menu
