/*
 * Raises the free-shield flag, which controller::frame turns into a shield.
 */
#include "flight/button_pereigrat.hpp"

namespace flight {

void button_pereigrat::act()
{
    g().ssshit = 1;
    goTo("room0");
}

}  // namespace flight
