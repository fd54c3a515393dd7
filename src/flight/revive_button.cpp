/*
 * Follows the view and refreshes its look each frame; a press asks for the video, revives the
 * astronaut and then hands over to revived(), in that order.
 */
#include "flight/revive_button.hpp"

#include "ads/rewarded.hpp"
#include "flight/astronavt.hpp"

namespace flight {

void ReviveButton::create()
{
    depth = -6;
    setLook("vozr1_spr");
    ads::init(runtime().services().video);
}

void ReviveButton::frame()
{
    x = viewX() + dx_;
    y = viewY() + dy_;
    // A held touch keeps the pressed look, unless no video can be shown.
    if (!ads::canShow(runtime().services().video))
        setLook("vozr3_spr");
    else if (!touch().pressed)
        setLook("vozr1_spr");
}

void ReviveButton::press()
{
    setLook("vozr2_spr");
    rt::RewardedVideo* v = runtime().services().video;
    if (!ads::canShow(v)) return;
    ads::show(v);
    // The reward comes at once; how the video ended is never asked.
    if (astronavt* a = find<astronavt>()) a->revive();
    revived();
}

void ReviveButton::release()
{
    setLook("vozr1_spr");
}

void ReviveButton::leave()
{
    setLook("vozr1_spr");
}

}  // namespace flight
