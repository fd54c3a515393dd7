// The game's button pattern: the pressed look on a press over it, the idle look back on
// a release over it or when the pointer leaves. A button acts on a release over it:
// either only after a press that began on it (its field nazatie is 1 while that press
// lasts), or on any release, wherever the press began. A button that is its screen's
// way back also acts on the Back key (Escape, the phone's Back).
#pragma once
#include "core/game_entity.hpp"

namespace core {

class Button : public GameEntity {
public:
    enum class Acts { AfterOwnPress, OnAnyRelease };
    enum class Back { No, WayBack };

    void create() override;
    void press() override;
    void release() override;
    void leave() override;
    bool back() override;
    void fields(rt::FieldVisitor& v) override;

    double nazatie = 0;

protected:
    Button(const char* idle, const char* pressed, Acts acts, Back back = Back::No)
        : idle_(idle), pressed_(pressed), acts_(acts), back_(back)
    {
    }
    // What the button does when it acts.
    virtual void act() = 0;

private:
    const char* idle_;
    const char* pressed_;
    Acts acts_;
    Back back_;
};

}  // namespace core
