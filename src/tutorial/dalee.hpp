// The tutorial's next button: any release over it moves the script on a step, wherever
// the press began; at the last step it ends the tutorial and leads to the menu.
#pragma once
#include "core/button.hpp"

namespace tutorial {

class dalee final : public core::Button {
public:
    dalee() : Button("sprdalee", "sprdalee1", Acts::OnAnyRelease) {}
    void create() override;
    void frame() override;

protected:
    void act() override;

private:
    // The tutorial done, planet 1 opened, the starting bonuses granted and written.
    void finishTutorial();
};

}  // namespace tutorial
