#include "flight/button_vozr1.hpp"

#include "ads/rewarded.hpp"
#include "flight/astronavt.hpp"
#include "flight/button_restart.hpp"
#include "flight/controller.hpp"
#include "flight/exit_button.hpp"
#include "flight/gameover.hpp"

namespace flight {

void button_vozr1::create()
{
    depth = -6;
    setLook("vozr1_spr");
    ads::init(runtime().services().video);
}

void button_vozr1::frame()
{
    x = viewX() + kDx;
    y = viewY() + kDy;
    if (!ads::canShow(runtime().services().video)) setLook("vozr3_spr");
    else if (!touch().pressed) setLook("vozr1_spr");
}

void button_vozr1::press()
{
    setLook("vozr2_spr");
    rt::RewardedVideo* video = runtime().services().video;
    if (!ads::canShow(video)) return;
    ads::show(video);
    // The reward comes at once; how the video ended is never asked.
    if (astronavt* a = find<astronavt>()) a->revive();
    // An expired countdown would kill the revived astronaut again in this same frame;
    // it starts afresh instead.
    if (controller* c = find<controller>(); c && c->taimer < 1) c->resetCountdown();
    room().each<gameover>([](gameover& e) { e.destroy(); });
    room().each<exit_button>([](exit_button& e) { e.destroy(); });
    room().each<button_restart>([](button_restart& e) { e.destroy(); });
    room().each<button_vozr1>([](button_vozr1& e) { e.destroy(); });
}

void button_vozr1::release() { setLook("vozr1_spr"); }

void button_vozr1::leave() { setLook("vozr1_spr"); }

}  // namespace flight
