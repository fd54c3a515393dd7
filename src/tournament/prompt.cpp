/*
 * Keeps the score prompt fixed to the view and turns touches on its buttons into a sent score and
 * a closed prompt. Positions are worked out again in frame(), so the prompt follows a moving view.
 * A press runs the button's own pressed(); a release starts timer 0, which removes the panel and
 * both buttons together.
 */
#include "tournament/prompt.hpp"

#include "tournament/outbox.hpp"

namespace tournament {

namespace {

constexpr double kPanelDy = 20, kButtonsDy = 200;
constexpr int kCloseAfter = 10;

}  // namespace

void tablrekord::create()
{
    depth = -6;
    setLook("sprtablrekord");
}

void tablrekord::frame()
{
    x = viewX();
    y = viewY() + kPanelDy;
}

void PromptButton::create()
{
    depth = -7;
    setLook(idle_);
}

void PromptButton::frame()
{
    x = viewX() + dx_;
    y = viewY() + kButtonsDy;
}

void PromptButton::press()
{
    setLook(pressed_);
    pressed();
}

void PromptButton::release()
{
    setLook(idle_);
    setTimer(0, kCloseAfter);
}

void PromptButton::enter()
{
    setLook(idle_);
}

void PromptButton::timer(int index)
{
    if (index != 0) return;
    room().each<tablrekord>([](tablrekord& e) { e.destroy(); });
    room().each<buttonyes>([](buttonyes& e) { e.destroy(); });
    room().each<buttonno>([](buttonno& e) { e.destroy(); });
}

void buttonyes::pressed()
{
    // One upload a prompt: a second press would only meet the server's rate limit.
    if (otpravka == 1) return;
    // Set before the outbox is looked up, so a second press does nothing even when state().outbox
    // is null.
    otpravka = 1;
    if (Outbox* box = state().outbox) box->send(g().schetturnir);
}

void buttonyes::fields(rt::FieldVisitor& v)
{
    v.field("otpravka", otpravka);
}

}  // namespace tournament
