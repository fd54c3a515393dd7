#include "tutorial/dalee.hpp"

#include "core/boot.hpp"
#include "core/saves.hpp"
#include "tutorial/steps.hpp"

namespace tutorial {

void dalee::create()
{
    Button::create();
    depth = -7;
}

void dalee::frame()
{
    // At a step without a place of its own (a step 8 overtaken by step 7) it stays put.
    if (const Step* s = stepOf(g().shagobuch); s && s->dalee) {
        x = viewX() + s->dalee->dx;
        y = viewY() + s->dalee->dy;
    }
}

void dalee::act()
{
    core::Profile& p = g();
    if (p.shagobuch == kLastStep) {
        finishTutorial();
        return;
    }
    p.shagobuch += 1;
    destroy();
}

void dalee::finishTutorial()
{
    core::Profile& p = g();
    p.obuchenie = 1;
    p.zamedl = 1;
    p.bonus1 = 2;
    p.bonus2 = 2;
    p.bonus3 = 2;
    p.dostup1 = 1;
    core::tutorialEndSave(p, store());
    goTo(core::kMenuScreen);
}

}  // namespace tutorial
