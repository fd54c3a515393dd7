// The tournament run's controller: dresses the screen, runs the side countdown, hands
// out the free shield, raises the game-over set with the score prompt once per life,
// and draws the run's HUD and the prompt's text.
#pragma once
#include "core/game_entity.hpp"
#include "core/outlined_text.hpp"

namespace tournament {

class controllerturnir final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void timer(int index) override;
    void draw(rt::Canvas& canvas) override;
    void fields(rt::FieldVisitor& v) override;

    void resetCountdown()
    {
        taimer = 3;
        c = 1;
    }

    double g = 1;       // 1 while the score prompt is still to be shown for this life
    double taimer = 3;  // seconds left of the side countdown
    double c = 1;       // 1 while the countdown is idle

private:
    void raiseGameOver();

    // The HUD's and the prompt's texts, each made again only when its number changes.
    struct Texts {
        core::NumberText hp, hole, countdown, shield;
        core::NumberText prompt{"ваш счет ", ". Отправить на сервер?"};
    };
    Texts texts_;
};

}  // namespace tournament
