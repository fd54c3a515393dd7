// The menu's ways out at the bottom of the screen: play (the chosen opened level, or
// the tutorial on a first play), the shop (once the tutorial is done) and the settings.
// Each acts on a release over it after a press that began on it. Play with no planet
// chosen does nothing but say so on the empty planet plate for two seconds.
#pragma once
#include "core/button.hpp"

namespace menu {

class play_button final : public core::Button {
public:
    play_button() : Button("play_button_spr", "play_button_spr1", Acts::AfterOwnPress) {}
    void create() override;
    void frame() override;
    void fields(rt::FieldVisitor& v) override;

    double aktiv = 1;

    // The hint of a press with no planet chosen, on the planet's plate.
    static constexpr const char* kChooseHint = "Выберите планету";
    static constexpr int kHintFrames = 120;

private:
    void act() override;
    void draw(rt::Canvas& c) override;

    int hintLeft_ = 0;  // frames the hint still shows
};

class buttonmagaz final : public core::Button {
public:
    buttonmagaz() : Button("buttonmagazspr1", "buttonmagazspr2", Acts::AfterOwnPress) {}

private:
    void act() override;
};

class settingbutton final : public core::Button {
public:
    settingbutton() : Button("settingbuttonspr1", "settingbuttonspr2", Acts::AfterOwnPress) {}

private:
    void act() override;
};

}  // namespace menu
