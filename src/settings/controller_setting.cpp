/*
 * Fills the room with the screen's entities, each only if the room does not hold one already, then
 * draws the backdrop first and the labels over it.
 */
#include "settings/controller_setting.hpp"

#include "settings/astronautmenu1.hpp"
#include "settings/buttoncolor.hpp"
#include "settings/buttonzvuk.hpp"
#include "settings/exit_button11.hpp"
#include "settings/settings_layout.hpp"

namespace settings {

void controller_setting::create()
{
    if (!exists<exit_button11>()) make<exit_button11>(kExitX, kExitY, -2);
    if (!exists<buttonzvuk1>()) make<buttonzvuk1>(kButtonX, kMusicY, -2);
    if (!exists<buttonzvuk2>()) make<buttonzvuk2>(kButtonX, kSoundY, -2);
    if (!exists<buttoncolor>()) make<buttoncolor>(kButtonX, kColourY, -2);
    // The start is the oval's point at 0 degrees, 300 + 20 = 320 across and 780 down, where the
    // astronaut's own d also begins.
    if (!exists<astronautmenu1>())
        make<astronautmenu1>(astronautmenu1::kCentreX + astronautmenu1::kRx, astronautmenu1::kCentreY, -4);
}

void controller_setting::draw(rt::Canvas& c)
{
    c.sprite("sprmenuturnira", 0, viewX(), viewY());
    c.sprite("sprmuz", 0, kLabelX, kMusicY);
    c.sprite("sprzvuk", 0, kLabelX, kSoundY);
    c.sprite("spro2", 0, kLabelX, kColourY);
    c.sprite("sprbuttcolor", 0, kButtonX, kColourY);
}

}  // namespace settings
