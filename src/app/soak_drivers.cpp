// What the soak taps on each screen. A screen that lands gets its line here: the kinds
// a player would press on it, and whether the pilot flies it.
#include "app/soak.hpp"

namespace app {

const std::vector<ScreenDriver> kScreenDrivers = {
    {"splash", {}},
    {"counterload", {}},
    {"menu", {"planeta1",  "planeta2",    "planeta3",      "planeta4",     "planeta5",    "planeta6",
              "planeta7",  "planeta8",    "planeta9",      "planeta10",    "planeta11",   "planeta12",
              "planeta13", "planeta14",   "planeta15",     "planeta16",    "play_button", "strelka1",
              "strelka2",  "buttonmagaz", "settingbutton", "turnirbutton", "bonusbutton"}},
    {"room0", {"button_restart", "exit_button", "button_vozr1"}, true, {"bon1", "bon2", "bon3"}},
    {"room1", {"button_menu", "nextlvl", "button_pereigrat"}},
    {"roomobuchenie", {"dalee"}, true, {"bon1obuch", "bon2", "bon3"}},
    {"roomturmenu", {"play_buttonturnir", "show_leaderboard", "exit_button11"}},
    {"roomturnir",
     {"button_restartturnir", "button_vozr2", "buttonyes", "buttonno", "exit_buttonturnir1"},
     true,
     {"exit_buttonturnir"}},
    {"magaz", {"cena1", "cena2", "cena3", "cena4", "info1", "info2", "info3", "info4", "exit_button1"}},
    {"roomsetting", {"buttonzvuk1", "buttonzvuk2", "buttoncolor", "exit_button11"}},
    {"ruletkaroom", {"gorulet", "buttonpopitka", "exit_button1"}},
};

}  // namespace app
