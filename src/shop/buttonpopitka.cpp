/*
 * Keeps the look in step with whether a video can be shown, and turns a release into a bought spin
 * by setting kruti, which frame() then reads to remove the button.
 */
#include "shop/buttonpopitka.hpp"

#include "ads/rewarded.hpp"

namespace shop {

bool buttonpopitka::videoReady() const
{
    return ads::canShow(runtime().services().video);
}

void buttonpopitka::create()
{
    ads::init(runtime().services().video);
    setLook(videoReady() ? "polpopspr" : "polpopspr2");
}

void buttonpopitka::frame()
{
    if (g().kruti == 1) destroy();
    // Readiness can change while the screen is open, so it is asked anew here.
    if (!videoReady())
        setLook("polpopspr2");
    else if (!touch().held)
        setLook("polpopspr");
}

void buttonpopitka::press()
{
    if (videoReady()) setLook("polpopspr1");
}

void buttonpopitka::release()
{
    setLook("polpopspr");
    if (!videoReady()) return;
    // The spin is the reward, granted right away whatever becomes of the video.
    ads::show(runtime().services().video);
    g().kruti = 1;
}

void buttonpopitka::leave()
{
    if (videoReady()) setLook("polpopspr");
}

}  // namespace shop
