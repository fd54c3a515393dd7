#include "tournament/controller_turnira.hpp"

#include "core/boot.hpp"
#include "core/outlined_text.hpp"
#include "tournament/fit.hpp"
#include "tournament/outbox.hpp"
#include "tournament/scores.hpp"
#include "tournament/show_leaderboard.hpp"
#include "tournament/tournament_screens.hpp"
#include "tournament/turnirbutton.hpp"

namespace tournament {

namespace {

// The nickname's room inside the frame.
constexpr double kNameWidth = 400;

}  // namespace

void controller_turnira::create()
{
    if (!exists<turnirbutton>()) make<turnirbutton>(kTurnirX, kSideY, -2);
    // The settings screen's exit leads back to the galaxy menu from here too.
    if (!room().first("exit_button11")) room().create("exit_button11", kExitX, kSideY, -2);
    if (!exists<play_buttonturnir>()) make<play_buttonturnir>(kPlayX, kPlayY, -2);
    // A fresh table on every visit.
    if (!exists<show_leaderboard>()) make<show_leaderboard>(0, 0, -2);
    name_ = fitLine(runtime().services().fonts, "font4", g().nameplayer, kNameWidth);
    // Scores kept from earlier runs go now, before the table is read.
    if (Outbox* box = state().outbox) box->sendNow();
}

void controller_turnira::draw(rt::Canvas& c)
{
    c.sprite("sprmenuturnira", 0, rt::kViewWidth / 2, rt::kViewHeight / 2);
    c.sprite("ramkaturn", 0, rt::kViewWidth / 2, kFrameY);
    c.setFont("font4");
    c.setHAlign(rt::HAlign::Center);
    c.setVAlign(rt::VAlign::Middle);
    // One line inside the frame, whatever spaces the nickname has.
    core::draw_text_ol1(c, rt::kViewWidth / 2, kFrameY, name_, core::kWhite, core::kBlack);
    if (const Outbox* box = state().outbox; box && box->waiting() > 0) {
        c.setFont("font01");
        core::draw_text_ol1(c, rt::kViewWidth / 2, kWaitingY, "Ожидают отправки: " + std::to_string(box->waiting()),
                            core::kYellow, core::kBlack);
    }
}

bool controller_turnira::back()
{
    goTo(core::kMenuScreen);
    return true;
}

void play_buttonturnir::act()
{
    g().turnir = 1;
    goTo(kTournamentRun);
}

}  // namespace tournament
