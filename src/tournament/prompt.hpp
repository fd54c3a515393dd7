// The score prompt after a lost life: a panel whose text the tournament controller
// draws, a tick that sends the score and a cross that declines; either closes the
// prompt 10 frames after a release on it.
#pragma once
#include "core/game_entity.hpp"

namespace tournament {

class tablrekord final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
};

class PromptButton : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void press() override;
    void release() override;
    void enter() override;
    // Timer 0: the prompt closes.
    void timer(int index) override;

protected:
    PromptButton(const char* idle, const char* pressed, double dx) : idle_(idle), pressed_(pressed), dx_(dx) {}
    virtual void pressed() {}

private:
    const char* idle_;
    const char* pressed_;
    double dx_;
};

// Sends the score on a press, once per prompt.
class buttonyes final : public PromptButton {
public:
    buttonyes() : PromptButton("sprgalka", "sprgalka1", -90) {}
    void fields(rt::FieldVisitor& v) override;

    double otpravka = 0;  // 1 once this prompt's score has been sent

private:
    void pressed() override;
};

class buttonno final : public PromptButton {
public:
    buttonno() : PromptButton("sprkrestik", "sprkrestik1", 90) {}
};

}  // namespace tournament
