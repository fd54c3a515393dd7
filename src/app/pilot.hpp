// The pilot: a player that flies the astronaut. Every frame it looks at the screen's
// entities as the last frame left them (what a player sees: positions, speeds and
// shapes of the astronaut, the hazards, the ship, the black hole and the view) and
// answers with one finger: at most one press or release a frame, always inside the
// view. It never writes the game's state and never draws from its random numbers.
#pragma once
#include "platform/runtime/runtime.hpp"

#include <cstdint>
#include <vector>

namespace app {

// The finger on the glass: a press goes down at a view point and comes up in the next
// frame, where it stays as the last touched point. It refuses anything a finger cannot
// do: a second change in one frame, a point outside the view.
class Finger {
public:
    // Down at a view point in the coming frame; false (and nothing done) when the finger
    // is down already, has changed in this frame, or the point lies outside the view.
    bool press(double viewX, double viewY);
    // The input for the coming frame; a finger pressed in the frame before comes up.
    rt::PointerInput frame();
    bool down() const { return input_.down; }
    std::uint64_t presses() const { return presses_; }

    static bool inView(double viewX, double viewY)
    {
        return viewX >= 0 && viewX <= rt::kViewWidth && viewY >= 0 && viewY <= rt::kViewHeight;
    }

private:
    rt::PointerInput input_;
    bool changed_ = false;
    bool pressedLast_ = false;
    std::uint64_t presses_ = 0;
};

class Pilot {
public:
    struct Settings {
        // Whether the pilot spends the bonus counts through their buttons.
        bool bonuses = false;
        // The quickest a person taps again, in frames: 8 is seven and a half taps a second.
        int minTapGap = 8;
    };

    explicit Pilot(Settings settings) : settings_(settings) {}

    // The finger for the next frame, after looking at the screen as it stands.
    rt::PointerInput next(const rt::Runtime& runtime);

    std::uint64_t presses() const { return finger_.presses(); }
    int bonusesUsed() const { return bonusesUsed_; }

    // What the pilot sees of one hazard, and where it will be.
    struct Hazard {
        double x, y, vx, vy;
        double radius;  // of a circle around the whole shape
        const rt::ShapeDef* shape;
        double xscale, yscale, angle;
    };
    // The astronaut's flight as far as a player can tell it from watching it: its place,
    // its fall speed and how much of the current jet is left.
    struct Flight {
        double x, y, skor, rivok, rasst, a;
        double camX, camY, camToX, camToY;
        double pointerX, pointerY;  // the finger's view point, where it last touched
        bool down;
    };

private:
    struct Plan {
        double heading;  // degrees from straight up, clockwise on screen
        int delay;       // frames of waiting before the first tap
        int gap;         // frames between taps
        bool thenGoal;   // after a while, turn toward the ship
    };
    struct Scene;

    bool see(const rt::Runtime& runtime, Scene& scene) const;
    double score(const Scene& scene, const Plan& plan, double* hitCost) const;
    // The view point to press for a jet along a heading, or false when none lies in the
    // tap area far enough from the astronaut.
    static bool aim(double astroViewX, double astroViewY, double heading, double* px, double* py);
    void pressBonus(const Scene& scene);

    Settings settings_;
    Finger finger_;
    std::int64_t lastTap_ = -1000;
    std::int64_t frame_ = 0;
    std::int64_t explosionUntil_ = -1, slowUntil_ = -1;
    int bonusesUsed_ = 0;
    rt::PointerInput lastInput_;
    mutable std::vector<Hazard> hazards_;
    std::vector<double> track_;                // predicted hazard places, frame by frame
    mutable std::vector<double> hitsScratch_;  // per hazard while a plan is scored
};

}  // namespace app
