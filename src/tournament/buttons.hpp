// The tournament run's buttons: the exit in the top corner (saves the progress), and
// the game-over set's exit, restart and revive.
#pragma once
#include "core/button.hpp"
#include "flight/revive_button.hpp"

namespace tournament {

// Back to the tournament menu during the run or after a loss, with the progress save;
// the run's way back.
class exit_buttonturnir final : public core::Button {
public:
    static constexpr double kDx = 250, kDy = -550;  // from the view centre
    // The menu button's look is 150 px; at full size in the corner it would stand a
    // quarter outside the view.
    static constexpr double kScale = 0.6;
    exit_buttonturnir() : Button("sprbuttonmenu", "sprbuttonmenu1", Acts::AfterOwnPress, Back::WayBack) {}
    void create() override;
    void frame() override;

private:
    void act() override;
};

// Back to the tournament menu after a loss, saving nothing; the way back of a revived
// run, which has lost its in-run exit.
class exit_buttonturnir1 final : public core::Button {
public:
    static constexpr double kDx = -90, kDy = 500;
    exit_buttonturnir1() : Button("sprbuttonmenu", "sprbuttonmenu1", Acts::AfterOwnPress, Back::WayBack) {}
    void frame() override;

private:
    void act() override;
};

// A new run with a free shield, on a release that ends a press on it (a jet's press
// lifted over it would otherwise throw the score prompt away); no limit, nothing saved.
class button_restartturnir final : public core::Button {
public:
    static constexpr double kDx = 90, kDy = 500;
    button_restartturnir() : Button("restart1_spr", "restart2_spr", Acts::AfterOwnPress) {}
    void create() override;
    void frame() override;

private:
    void act() override;
};

// The campaign's revive under the tournament's game-over set; the score and the prompt
// come again for the revived life.
class button_vozr2 final : public flight::ReviveButton {
public:
    static constexpr double kDx = 0, kDy = 350;
    button_vozr2() : ReviveButton(kDx, kDy) {}

private:
    void revived() override;
};

}  // namespace tournament
