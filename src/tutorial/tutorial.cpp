/*
 * Registers the tutorial's kinds by name and lays out its screen from such names. The layout also
 * uses objCamera and dira, which are not registered here, so their registration must come from
 * elsewhere. The ship is not in the layout, because controllerobuchenie makes it on creation; the
 * guides, buttons and warnings are likewise made during play.
 */
#include "tutorial/tutorial.hpp"

#include "tutorial/alarmL1.hpp"
#include "tutorial/alarmR1.hpp"
#include "tutorial/asteroid1obuch.hpp"
#include "tutorial/astronavt1.hpp"
#include "tutorial/bon1obuch.hpp"
#include "tutorial/controller2obuchenie.hpp"
#include "tutorial/controllerobuchenie.hpp"
#include "tutorial/dalee.hpp"
#include "tutorial/palets.hpp"
#include "tutorial/shit1.hpp"

namespace tutorial {

void registerKinds(rt::KindRegistry& k)
{
    k.add<astronavt1>("astronavt1");
    k.add<controllerobuchenie>("controllerobuchenie");
    k.add<controller2obuchenie>("controller2obuchenie");
    k.add<dalee>("dalee");
    k.add<palets>("palets");
    k.add<palets1>("palets1");
    k.add<bon1obuch>("bon1obuch");
    k.add<shit1>("shit1");
    k.add<alarmL1>("alarmL1");
    k.add<alarmR1>("alarmR1");
    // The "vragi" base lets astronavt1::contact recognise the asteroid through isA("vragi") and
    // take the hit.
    k.add<asteroid1obuch>("asteroid1obuch", "vragi");
}

void addScreen(rt::Runtime& r)
{
    // Placed as on a campaign level; the astronaut first, as the script reads its
    // position on creation.
    r.addScreen({kScreen,
                 {{"astronavt1", 300, 700, 1},
                  {"objCamera", 300, 600, 0},
                  {"dira", 300, 1400, 0},
                  {"controllerobuchenie", 0, 0, -5},
                  {"controller2obuchenie", 0, 0, -6}}});
}

}  // namespace tutorial
