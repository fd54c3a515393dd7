#include "flight/bon.hpp"

#include "flight/astronavt.hpp"
#include "flight/flight_tables.hpp"

namespace flight {

template <int N>
void bonus_button<N>::create()
{
    depth = -4;
    // The tutorial drives the looks itself; until then the button shows itself enabled.
    setLook(kBonusButtons[N].enabledLook);
    // Made again after a revive, it shows at once that the shield blocks it.
    showLook();
}

template <int N>
void bonus_button<N>::showLook()
{
    const BonusButton& b = kBonusButtons[N];
    if (g().obuchenie != 1) return;
    const astronavt* a = find<astronavt>();
    const bool shielded = a && a->sshit != 0;
    const bool usable = g().*b.count > 0 && g().bon == 0 && !shielded;
    setLook(usable ? b.enabledLook : b.disabledLook);
}

template <int N>
void bonus_button<N>::frame()
{
    const BonusButton& b = kBonusButtons[N];
    showLook();
    x = viewX() + b.dx;
    y = viewY() + b.dy;
}

template <int N>
void bonus_button<N>::press()
{
    core::Profile& p = g();
    double& count = p.*kBonusButtons[N].count;
    // A running shield plays no part here: a press can work while the look is disabled.
    if (count <= 0 || p.bon != 0) return;
    count -= 1;
    if constexpr (N == 1) {
        p.bon = 1;
        setTimer(1, 5);
        setTimer(0, 700);
    } else if constexpr (N == 2) {
        p.bon = 2;
        if (p.zvuk == 1) audio().play(random().pick({"hit1", "hit2"}));
        setTimer(2, random().pick({10, 15, 20, 25, 30}));
        setTimer(1, 300);
        setTimer(0, 400);
    } else {
        p.bon = 3;
        p.zamedl = 10;
        setTimer(1, 800);
        setTimer(0, 1000);
    }
}

template <int N>
void bonus_button<N>::timer(int index)
{
    core::Profile& p = g();
    if (index == 0) {
        p.bon = 0;
        return;
    }
    if constexpr (N == 1) {
        if (index == 1) p.bon = 1.5;
    } else if constexpr (N == 2) {
        if (index == 1) p.bon = 2.5;
        if (index == 2) {
            // The bangs go on at random intervals through the explosion, one last after it.
            if (p.zvuk == 1) audio().play(random().pick({"hit1", "hit2"}));
            if (p.bon == 2) setTimer(2, random().pick({10, 15, 20, 25, 30}));
        }
    } else {
        if (index == 1) p.zamedl = 1;
    }
}

template class bonus_button<1>;
template class bonus_button<2>;
template class bonus_button<3>;

}  // namespace flight
