// The three bonus buttons of a flight, in the bottom band of the view: bon1 the shield,
// bon2 the explosion, bon3 the slow-down. A press starts the bonus at once if its count
// allows and no other bonus state stands; the button's own timers end the state.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

template <int N>
class bonus_button final : public core::GameEntity {
    static_assert(N >= 1 && N <= 3);

public:
    void create() override;
    void frame() override;
    void timer(int index) override;
    void press() override;

private:
    void showLook();
};

using bon1 = bonus_button<1>;
using bon2 = bonus_button<2>;
using bon3 = bonus_button<3>;

extern template class bonus_button<1>;
extern template class bonus_button<2>;
extern template class bonus_button<3>;

}  // namespace flight
