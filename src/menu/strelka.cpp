/*
 * Runs the two arrows that scroll the map between galaxies and the panel that explains a locked
 * way forward. A press marks the arrow, a release starts the scroll through startScroll(), and the
 * arrow's own timer ends it 120 frames later by changing g().lokacia. Both arrows share
 * g().nazatie, which is 1 at rest and 0 during a scroll, when neither acts on a release. The
 * member nazatie is separate and marks the arrow's own press.
 */
#include "menu/strelka.hpp"

#include "core/outlined_text.hpp"
#include "menu/backdrop.hpp"
#include "menu/menu_tables.hpp"

namespace menu {

namespace {

constexpr int kHintShown = 100;
constexpr int kFadeEvery = 2;
constexpr double kFadeStep = 0.04;
constexpr double kFadeSteps = 25;  // the opacity reaches 0 at the 25th step

// Whether the galaxy in view still needs stars to be left forward.
bool belowThreshold(const core::Profile& g)
{
    // A galaxy that is not in the table counts as not below, so callers that need its entry check
    // for it themselves.
    const Galaxy* gal = galaxy(g.lokacia);
    return gal && g.kolvostar < gal->starsToLeave;
}

void startScroll(core::GameEntity& arrow, rt::Room& room, core::Profile& g, double napravl, double sdvig)
{
    g.nazatie = 0;
    // With no fondviz found the flags and the timer still run, so the galaxy number changes all
    // the same.
    if (fondviz* f = room.first<fondviz>()) {
        f->dviz = 1;
        f->napravl = napravl;
    }
    g.sdvig = sdvig;
    g.blok = 1;
    arrow.setTimer(0, kScrollFrames);
}

}  // namespace

// -- next -------------------------------------------------------------------

void strelka1::create()
{
    g().sdvig = 0;
    g().nazatie = 1;
    nazatie = 0;
    setLook("strelkaspr1");
    showLook();
}

// The open look is set only while no finger is held; otherwise it would overwrite strelkaspr3
// during a press, and release() would not start the scroll.
void strelka1::showLook()
{
    if (!galaxy(g().lokacia)) return;
    if (belowThreshold(g()))
        setLook("strelkaspr1");
    else if (!touch().held)
        setLook("strelkaspr2");
}

void strelka1::frame()
{
    showLook();
}

void strelka1::press()
{
    if (look() == "strelkaspr2") setLook("strelkaspr3");
    nazatie = 1;
    g().lvl = 0;
    if (g().dostup1 == 1 && belowThreshold(g()) && !exists<podskazka>()) make<podskazka>(300, 600, -8);
}

void strelka1::release()
{
    if (look() != "strelkaspr3" || g().nazatie != 1) return;
    if (nazatie == 1) {
        setLook("strelkaspr2");
        startScroll(*this, room(), g(), -1, 1);
    }
    nazatie = 0;
}

void strelka1::leave()
{
    // Takes the press back, so that a later release() starts nothing.
    if (look() == "strelkaspr3") setLook("strelkaspr2");
    nazatie = 0;
}

void strelka1::timer(int index)
{
    if (index != 0) return;
    g().lokacia += 1;
    g().sdvig = 0;
    g().blok = 0;
    g().nazatie = 1;
}

void strelka1::fields(rt::FieldVisitor& v)
{
    v.field("nazatie", nazatie);
}

// -- previous ---------------------------------------------------------------

void strelka2::create()
{
    nazatie = 0;
    // Entered beyond galaxy 1 the way back is open at once.
    setLook(g().lokacia >= 2 ? "strelkaspr2left" : "strelkaspr11");
}

// At rest from galaxy 2 on neither branch applies, which keeps strelkaspr3left through a press. A
// scroll forward from galaxy 1 shows this arrow open before the number changes, as g().nazatie is
// already 0.
void strelka2::frame()
{
    if (g().lokacia < 2 && g().nazatie == 1)
        setLook("strelkaspr11");
    else if (g().nazatie == 0)
        setLook("strelkaspr2left");
}

void strelka2::press()
{
    if (look() == "strelkaspr2left") setLook("strelkaspr3left");
    g().lvl = 0;
    nazatie = 1;
}

void strelka2::release()
{
    if (look() != "strelkaspr3left" || g().nazatie != 1) return;
    if (nazatie == 1) {
        setLook("strelkaspr2left");
        startScroll(*this, room(), g(), +1, 2);
    }
    nazatie = 0;
}

void strelka2::leave()
{
    if (look() == "strelkaspr3left") setLook("strelkaspr2left");
    nazatie = 0;
}

void strelka2::timer(int index)
{
    if (index != 0) return;
    g().lokacia -= 1;
    g().sdvig = 0;
    g().blok = 0;
    g().nazatie = 1;
}

void strelka2::fields(rt::FieldVisitor& v)
{
    v.field("nazatie", nazatie);
}

// -- hint -------------------------------------------------------------------

void podskazka::create()
{
    setLook("sprtablreit1");
    frameIndex = 1;
    animSpeed = 0;
    steps_ = 0;
    showAlpha();
    setTimer(0, kHintShown);
}

void podskazka::showAlpha()
{
    // Step 1 gives 0.96 and step 24 gives 0.04; from step 25 on the opacity is set to 0 outright,
    // since step 26 would otherwise give -0.04.
    alpha = steps_ >= kFadeSteps ? 0 : 1 - kFadeStep * steps_;
}

void podskazka::timer(int index)
{
    if (index != 0) return;
    steps_ += 1;
    showAlpha();
    // Each step arms the next: the first comes after 100 frames, the 25th 48 frames later, and the
    // 26th, on which frame() destroys the panel, 2 after that.
    setTimer(0, kFadeEvery);
}

void podskazka::frame()
{
    // Counted in steps: 25 subtractions of 0.04 would pass below zero one step early.
    if (steps_ > kFadeSteps) destroy();
}

void podskazka::draw(rt::Canvas& c)
{
    c.sprite("sprtablreit1", 1, x, y, 1, 1, 0, rt::kWhite, alpha);
    const Galaxy* gal = galaxy(g().lokacia);
    if (!gal || g().kolvostar >= gal->starsToLeave) return;
    // The controller's font and centring, set again in case a kind drawn between the
    // two changed them.
    c.setFont("font01");
    c.setHAlign(rt::HAlign::Center);
    c.setVAlign(rt::VAlign::Middle);
    c.setAlpha(alpha);
    core::draw_text_ol12(c, x, y, gal->hint, core::kRed, core::kBlack);
}

void podskazka::fields(rt::FieldVisitor& v)
{
    v.field("shagi", steps_);
}

}  // namespace menu
