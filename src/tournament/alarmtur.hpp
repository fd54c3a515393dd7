// The tournament's side warnings: one stands over the view while the astronaut is
// beyond a side limit, and the tournament controller counts down while it does; the
// astronaut back inside resets the countdown to 3.
#pragma once
#include "core/game_entity.hpp"

namespace tournament {

class SideWarning : public core::GameEntity {
public:
    void create() override;
    void frame() override;

protected:
    SideWarning(const char* look, bool left) : look_(look), left_(left) {}

private:
    const char* look_;
    bool left_;
};

class alarmLtur final : public SideWarning {
public:
    alarmLtur() : SideWarning("alarmL", true) {}
};

class alarmRtur final : public SideWarning {
public:
    alarmRtur() : SideWarning("alarmR", false) {}
};

}  // namespace tournament
