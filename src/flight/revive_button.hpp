// The revive button of a lost run: after a rewarded video the astronaut lives again
// where it lay, once per run. It acts on the press and shows its unavailable look while
// no video can be shown. The campaign's and the tournament's differ in their place and
// in the game-over set they clear.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class ReviveButton : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void press() override;
    void release() override;
    void leave() override;

protected:
    ReviveButton(double dx, double dy) : dx_(dx), dy_(dy) {}
    // After the astronaut is back: clears the screen's game-over set, this button
    // included, and restarts a side countdown that has run out (it would kill the
    // revived astronaut again at once).
    virtual void revived() = 0;

private:
    double dx_, dy_;  // from the view centre
};

}  // namespace flight
