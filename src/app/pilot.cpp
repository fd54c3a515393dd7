/*
 * Picks the finger for each frame by simulating the flight ahead. Pilot::next has see() fill a
 * Scene and hazards_, lays the hazards' straight paths into track_, then lets score() fly each
 * candidate plan over the same 45 frames. The best plan's first tap, or a bonus button when even
 * that plan is hit soon, goes to Finger, which releases it one frame later. score() also reads
 * frame_ and lastTap_, so its order after see() and track_ is fixed. frame_ counts calls, so
 * next() must be called once for each frame stepped.
 */
#include "app/pilot.hpp"

#include "core/game_entity.hpp"
#include "platform/looks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace app {

// Together with frame() this allows a press every second frame at most: down in one, up in the
// next, free to go down again in the one after.
bool Finger::press(double viewX, double viewY)
{
    if (input_.down || changed_ || pressedLast_ || !inView(viewX, viewY)) return false;
    input_.down = true;
    input_.x = viewX;
    input_.y = viewY;
    changed_ = true;
    ++presses_;
    return true;
}

// Call it once a frame, after any press(). A press sets changed_, so the first call leaves the
// finger down; the second finds changed_ clear and lifts it.
rt::PointerInput Finger::frame()
{
    // A finger that went down in the frame before comes up where it touched.
    if (!changed_ && input_.down) {
        // x and y stay as they were, so the release carries the point of the press.
        input_.down = false;
        changed_ = true;
    }
    pressedLast_ = input_.down;
    changed_ = false;
    return input_;
}

namespace {

// The game's rules as a player learns them from playing.
constexpr double kFallGain = 0.04;
// A jet moves 9, 8.7, 8.4 and so on away from the finger and uses 3 of its 100 a frame. It ends
// after 34 frames, when 100 - 102 falls below 0.
constexpr double kJetFirstStep = 9, kJetStepLoss = 0.3, kJetLength = 100, kJetUse = 3;
constexpr double kTapBand = 450;  // presses this far below the view centre never jet
constexpr double kCameraEaseX = 25, kCameraEaseY = 15;
constexpr double kLeftLimit = -480, kRightLimit = 1120;
constexpr double kAstronautRadius = 20;  // the astronaut is drawn at half size
constexpr double kExplosionFrames = 300, kSlowFrames = 800, kSlowDivisor = 10;

// How far ahead the pilot looks and what it weighs.
constexpr int kHorizon = 45;
// A hit j frames ahead costs 1500 * 0.97^j: about 1140 at frame 9 and 381 at frame 45, so a later
// hit is preferred to a sooner one.
constexpr double kHitCost = 1500, kHitFade = 0.97;
constexpr double kNearMargin = 18, kNearCost = 60;
constexpr double kSideMargin = 120;
constexpr double kHoleCost = 20000, kWinValue = 20000;
// Small beside the other costs: it settles near-equal plans for the one with fewer taps.
constexpr double kTapCost = 0.5;
// A bonus is spent when every plan runs into a hit this costly.
constexpr double kEmergency = kHitCost * 0.75;

// Degrees from straight up, clockwise. With the delays, the gaps and thenGoal these make 159 plans
// after the skips in next().
constexpr double kHeadings[] = {-90, -67.5, -45, -30, -15, 0, 15, 30, 45, 67.5, 90};
constexpr int kDelays[] = {0, 10, 20};
// A full jet lasts 34 frames, so the last gap lets each one run out; the shorter gaps cut it off
// with a new tap.
constexpr int kGaps[] = {8, 16, 34};

// Radius of a circle around the entity's own origin that holds the whole shape at any angle. A
// circle centred at (3, 4) with radius 10 gives 5 + 10 = 15, and 30 at scale 2; the larger of the
// two scales counts.
double shapeRadius(const rt::ShapeDef& s, double xscale, double yscale)
{
    const double k = std::max(std::abs(xscale), std::abs(yscale));
    if (s.type == rt::ShapeDef::Type::Circle) return (std::hypot(s.center.x, s.center.y) + s.radius) * k;
    double r = 0;
    for (const rt::Point& p : s.points) r = std::max(r, std::hypot(p.x, p.y));
    return r * k;
}

// Copies one numeric field, chosen by name; value stays 0 when no field matches. name_ is a view,
// so the text passed in must outlive the reader.
class FieldReader final : public rt::FieldVisitor {
public:
    explicit FieldReader(std::string_view name) : name_(name) {}
    void field(std::string_view name, double& v) override
    {
        if (name == name_) value = v;
    }
    void field(std::string_view, std::string&) override {}
    double value = 0;

private:
    std::string_view name_;
};

// The entity is not const because fields() hands out references; the reader only copies from them.
// A missing field reads as 0.
double readField(rt::Entity& e, std::string_view name)
{
    FieldReader r(name);
    e.fields(r);
    return r.value;
}

}  // namespace

// What one look at the room gives score() and pressBonus(), made anew each frame. What see() does
// not find stays at none or 0. flight has no defaults and holds values only once see() has
// returned true.
struct Pilot::Scene {
    Flight flight;
    double hp = 0;
    double shieldLeft = 0;  // frames
    bool ship = false;
    double shipX = 0, shipY = 0;
    rt::WorldShape shipShape;
    bool hole = false;
    double holeY = 0, holeRadius = 0;
    // Bonus buttons in the view, by number 1..3: view point, or none; and the counts
    // shown beside them.
    bool bonus[4] = {};
    double bonusX[4] = {}, bonusY[4] = {};
    double count[4] = {};
    // No bonus running: the buttons would take a press.
    bool bonusIdle = false;
    bool exploding = false;
};

// False when the room lacks an astronaut or a camera; the scene must not be used then. Though
// const, it refills the mutable hazards_, whose shape pointers lead into the look data of the
// entities seen in this frame.
bool Pilot::see(const rt::Runtime& runtime, Scene& scene) const
{
    const rt::Room& room = runtime.room();
    rt::Entity* astro = room.first("astronavt");
    if (!astro) astro = room.first("astronavt1");
    const rt::Entity* camera = room.first("objCamera");
    if (!astro || !camera) return false;
    Flight& f = scene.flight;
    f.x = astro->x;
    f.y = astro->y;
    f.skor = readField(*astro, "skor");
    f.rivok = readField(*astro, "rivok");
    f.rasst = readField(*astro, "rasst");
    f.a = readField(*astro, "a");
    scene.hp = readField(*astro, "hp");
    f.camX = camera->x;
    f.camY = camera->y;
    // The camera eases toward where the astronaut stood at the end of the last frame.
    f.camToX = astro->x;
    f.camToY = astro->y;
    // What next() answered last time: a jet already under way keeps steering by that point in the
    // simulation.
    const rt::PointerInput& finger = lastInput_;
    f.pointerX = finger.x;
    f.pointerY = finger.y;
    f.down = finger.down;

    rt::Entity* shield = room.first("shit");
    if (!shield) shield = room.first("shit1");  // the tutorial's
    if (shield) scene.shieldLeft = readField(*shield, "hpp");
    if (const rt::Entity* ship = room.first("korabl"); ship && ship->lookInfo()) {
        scene.ship = true;
        scene.shipX = ship->x;
        scene.shipY = ship->y;
        scene.shipShape = ship->shape();
    }
    if (const rt::Entity* hole = room.first("dira"); hole && hole->lookInfo()) {
        scene.hole = true;
        scene.holeY = hole->y;
        scene.holeRadius = shapeRadius(hole->lookInfo()->shape, hole->xscale, hole->yscale);
    }

    // Only what shows in the view: a hazard is seen once any part of it is on the glass.
    const double left = room.viewX - rt::kViewWidth / 2, right = room.viewX + rt::kViewWidth / 2;
    const double top = room.viewY - rt::kViewHeight / 2, bottom = room.viewY + rt::kViewHeight / 2;
    std::vector<Hazard>& hazards = hazards_;
    hazards.clear();
    for (const auto& e : room.entities()) {
        if (e->removed() || !e->lookInfo() || !e->isA("vragi")) continue;
        if (e->look() == "vzriv") continue;  // blown up: harmless
        const rt::ShapeDef& shape = e->lookInfo()->shape;
        if (shape.type == rt::ShapeDef::Type::None) continue;
        const double r = shapeRadius(shape, e->xscale, e->yscale);
        if (e->x + r < left || e->x - r > right || e->y + r < top || e->y - r > bottom) continue;
        const double rad = e->direction * std::numbers::pi / 180;
        // Room y grows downward while directions turn counter-clockwise, hence the minus:
        // direction 90 gives a vy of -speed, which is up.
        hazards.push_back({e->x, e->y, e->speed * std::cos(rad), -e->speed * std::sin(rad), r, &shape, e->xscale,
                           e->yscale, e->angle});
    }

    // The counts and the bonus state as the HUD and the buttons' looks show them.
    const core::Profile& g = static_cast<const core::GameState*>(runtime.user)->g;
    scene.count[1] = g.bonus1;
    scene.count[2] = g.bonus2;
    scene.count[3] = g.bonus3;
    scene.bonusIdle = g.bon == 0;
    scene.exploding = g.bon == 2;
    for (int n = 1; n <= 3; ++n) {
        const std::string kind = "bon" + std::to_string(n);
        const rt::Entity* b = room.first(kind);
        if (!b || !b->lookInfo()) continue;
        scene.bonus[n] = true;
        // viewX and viewY are the view's centre in the room, while a press counts from the view's
        // top left corner.
        scene.bonusX[n] = b->x - room.viewX + rt::kViewWidth / 2;
        scene.bonusY[n] = b->y - room.viewY + rt::kViewHeight / 2;
    }
    return true;
}

bool Pilot::aim(double ax, double ay, double heading, double* px, double* py)
{
    // The astronaut jets away from the pressed point: press on the far side, as far out
    // as the tap area allows, so the heading holds while the astronaut moves.
    const double rad = heading * std::numbers::pi / 180;
    // Heading 0 gives (0, -1), so the press lies straight below; heading 90 gives (1, 0) and a
    // press to the left.
    const double ux = std::sin(rad), uy = -std::cos(rad);  // the jet's way on screen
    constexpr double kLeft = 2, kRight = rt::kViewWidth - 2, kTop = 2;
    constexpr double kBottom = rt::kViewHeight / 2 + kTapBand - 2;
    // Cut down to the nearest edge the press would cross. With the astronaut at 300 across and
    // heading 90, (300 - 2) / 1 leaves 298 and the press lands at x = 2. The 1e-9 tests avoid
    // dividing by a component of about 0.
    double reach = 420;
    if (ux > 1e-9) reach = std::min(reach, (ax - kLeft) / ux);
    if (ux < -1e-9) reach = std::min(reach, (ax - kRight) / ux);
    if (uy > 1e-9) reach = std::min(reach, (ay - kTop) / uy);
    if (uy < -1e-9) reach = std::min(reach, (ay - kBottom) / uy);
    // An astronaut beyond the edge gives a negative reach, which is refused here too.
    if (reach < 60) return false;
    *px = ax - reach * ux;
    *py = ay - reach * uy;
    // A direction whose component is about 0 was not bounded above, so an astronaut off the side
    // with heading 0 is caught only here.
    return Finger::inView(*px, *py) && *py < rt::kViewHeight / 2 + kTapBand;
}

// Flies a copy of the flight under one plan and returns its worth: distance gained toward the
// goal, plus a win, less the costs met on the way. hitCost receives the hits alone, which next()
// holds against kEmergency.
double Pilot::score(const Scene& scene, const Plan& plan, double* hitCost) const
{
    Flight s = scene.flight;
    const std::size_t n = hazards_.size();
    // The first allowed tap: a person needs a moment between two taps.
    int nextTap = std::max<int>(1 + plan.delay, static_cast<int>(lastTap_ + settings_.minTapGap - frame_));
    // With no ship in view the goal lies 100000 above the start, so the distance gained is in
    // effect the height climbed.
    const double goalX = scene.ship ? scene.shipX : s.x;
    const double goalY = scene.ship ? scene.shipY : s.y - 100000;
    const double startDistance = std::hypot(s.x - goalX, s.y - goalY);
    double cost = 0, hits = 0;
    int taps = 0;
    bool won = false;
    // For each hazard the largest near-miss share charged so far, or 1 once it has hit.
    hitsScratch_.assign(n, 0);
    rt::ShapeDef me;
    me.type = rt::ShapeDef::Type::Circle;
    me.radius = kAstronautRadius;

    for (int j = 1; j <= kHorizon; ++j) {
        bool pressed = false;
        if (j == nextTap) {
            double heading = plan.heading;
            // With delay 0 and gap 8 the taps fall at frames 1, 9 and 17; the third is the first
            // past 16 and heads for the goal, at most 35 degrees off straight up.
            if (plan.thenGoal && j > plan.delay + 16) {
                const double toGoal = std::atan2(goalX - s.x, s.y - goalY) * 180 / std::numbers::pi;
                heading = std::clamp(toGoal, -35.0, 35.0);
            }
            double px = 0, py = 0;
            if (!s.down &&
                aim(s.x - s.camX + rt::kViewWidth / 2, s.y - s.camY + rt::kViewHeight / 2, heading, &px, &py)) {
                s.pointerX = px;
                s.pointerY = py;
                s.down = true;
                pressed = true;
                ++taps;
            }
            // Moves on even when aim() found no point: that tap is dropped until a gap later.
            nextTap += plan.gap;
        } else {
            s.down = false;
        }
        // The pointer in the room, through the view the last frame was drawn with.
        const double tx = s.pointerX + s.camX - rt::kViewWidth / 2;
        // The touched point is fixed on the glass, so it travels through the room with the camera
        // and the jet's direction shifts with it.
        const double ty = s.pointerY + s.camY - rt::kViewHeight / 2;
        // The order of the steps shapes the result: the frame of a tap still falls once, then the
        // tap stops the fall and the jet takes its first step, and the camera moves last.
        if (s.a == 0) {
            s.skor += kFallGain;
            s.y += s.skor;
        }
        if (pressed && scene.hp > 0 && ty < s.camY + kTapBand) {
            s.skor = 0;
            s.rivok = kJetFirstStep;
            s.rasst = kJetLength;
            s.a = 1;
        }
        if (s.a == 1 && s.rasst > 0) {
            // On the very point of the finger d would be 0 and the division below would have no
            // direction.
            if (tx != s.x || ty != s.y) {
                // Negative for most of a jet, which turns the move toward the finger into one away
                // from it. It rises above 0 only in the last few frames.
                const double step = -s.rivok;
                const double dx = tx - s.x, dy = ty - s.y;
                const double d = std::hypot(dx, dy);
                if (d <= step) {
                    s.x = tx;
                    s.y = ty;
                } else {
                    s.x += step * dx / d;
                    s.y += step * dy / d;
                }
            }
            s.rasst -= kJetUse;
            s.rivok -= kJetStepLoss;
        }
        if (s.rasst < 0) {
            s.a = 0;
            s.rasst = kJetLength;
        }
        // Closes 1/25 of the gap across and 1/15 down, toward the astronaut's place one frame
        // earlier, as camToX and camToY are renewed only afterwards.
        s.camX += (s.camToX - s.camX) / kCameraEaseX;
        s.camY += (s.camToY - s.camY) / kCameraEaseY;
        s.camToX = s.x;
        s.camToY = s.y;

        const double fade = std::pow(kHitFade, j);
        // Counts on two frames less than the shield shows: with 30 left, frames 1 to 27 are
        // covered.
        const bool shielded = j < scene.shieldLeft - 2;
        const bool blownUp = frame_ + j < explosionUntil_;
        if (!shielded && !blownUp) {
            const double* at = track_.data() + static_cast<std::size_t>(j) * n * 2;
            for (std::size_t i = 0; i < n; ++i) {
                const Hazard& h = hazards_[i];
                const double dx = at[2 * i] - s.x, dy = at[2 * i + 1] - s.y;
                const double reach = h.radius + kAstronautRadius + kNearMargin;
                const double d2 = dx * dx + dy * dy;
                // Tests the surrounding circles in squares first; only hazards within the near
                // margin go on to the exact shapes.
                if (d2 > reach * reach) continue;
                const double clearance = std::sqrt(d2) - h.radius - kAstronautRadius;
                double& worst = hitsScratch_[i];
                if (worst >= 1) continue;  // this one has hit already
                const rt::WorldShape hs =
                    rt::WorldShape::place(*h.shape, at[2 * i], at[2 * i + 1], h.xscale, h.yscale, h.angle);
                const rt::WorldShape ms = rt::WorldShape::place(me, s.x, s.y, 1, 1, 0);
                if (hs.overlaps(ms)) {
                    hits += kHitCost * fade;
                    cost += kHitCost * fade;
                    worst = 1;
                } else {
                    // Only the rise over what this hazard has cost already is charged, so a long
                    // close pass is paid once, at its dearest moment. At clearance 9 and frame 10
                    // near is 60 * 0.737 * 0.5, about 22. The circles may cross where the shapes
                    // do not, so a negative clearance counts as 0.
                    const double near = kNearCost * fade * (1 - std::max(0.0, clearance) / kNearMargin);
                    if (near > worst * kNearCost) {
                        cost += near - worst * kNearCost;
                        worst = near / kNearCost;
                    }
                }
            }
        }
        // Only heights are compared, so the hole bars the full width of the room. The plan ends
        // here.
        if (scene.hole && std::abs(s.y - scene.holeY) < scene.holeRadius + kAstronautRadius + 40) {
            cost += kHoleCost * fade;
            break;
        }
        if (scene.ship) {
            const rt::WorldShape ms = rt::WorldShape::place(me, s.x, s.y, 1, 1, 0);
            if (scene.shipShape.overlaps(ms)) {
                won = true;
                // Fades as well, so a sooner arrival is worth more.
                cost -= kWinValue * fade;
                break;
            }
        }
    }
    const double endDistance = std::hypot(s.x - goalX, s.y - goalY);
    double value = startDistance - endDistance - cost - taps * kTapCost;
    if (won) value += startDistance;
    // Keep well inside the side limits, where the countdown never starts.
    const double inside = std::min(s.x - kLeftLimit, kRightLimit - s.x);
    // At x = 1060 the nearer limit is 60 away, which takes off (120 - 60) * 20 = 1200.
    if (inside < kSideMargin) value -= (kSideMargin - inside) * 20;
    if (hitCost) *hitCost = hits;
    return value;
}

// Presses the first button that is in view with a count left. If the finger refuses, nothing is
// counted as used and no other button is tried.
void Pilot::pressBonus(const Scene& scene)
{
    // The shield lasts longest; the explosion clears the field; the slow-down buys time.
    for (int n : {1, 2, 3}) {
        if (!scene.bonus[n] || scene.count[n] <= 0) continue;
        if (!finger_.press(scene.bonusX[n], scene.bonusY[n])) return;
        ++bonusesUsed_;
        // The press lands in the coming frame, so the time runs from frame_ + 1.
        if (n == 2) explosionUntil_ = frame_ + 1 + static_cast<std::int64_t>(kExplosionFrames);
        if (n == 3) slowUntil_ = frame_ + 1 + static_cast<std::int64_t>(kSlowFrames);
        return;
    }
}

// Plans nothing while the finger is down, the astronaut is missing or hp is 0; the frame is still
// counted and the finger still lifted.
rt::PointerInput Pilot::next(const rt::Runtime& runtime)
{
    Scene scene;
    if (see(runtime, scene) && scene.hp > 0 && !finger_.down()) {
        // Where each hazard it sees will be, frame by frame, flying straight at its speed;
        // a slow-down that ends within the horizon lets them go at full speed again.
        const std::size_t n = hazards_.size();
        track_.assign(static_cast<std::size_t>(kHorizon + 1) * n * 2, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const Hazard& h = hazards_[i];
            double x = h.x, y = h.y;
            for (int j = 0; j <= kHorizon; ++j) {
                track_[(static_cast<std::size_t>(j) * n + i) * 2] = x;
                track_[(static_cast<std::size_t>(j) * n + i) * 2 + 1] = y;
                // With frame_ 100 and slowUntil_ 120, the move out of j = 19 is the first at ten
                // times the speed seen now.
                const double k = frame_ + j + 1 >= slowUntil_ && frame_ < slowUntil_ ? kSlowDivisor : 1;
                x += h.vx * k;
                y += h.vy * k;
            }
        }
        const bool mayTap = frame_ + 1 - lastTap_ >= settings_.minTapGap;
        if (scene.exploding && explosionUntil_ <= frame_) explosionUntil_ = frame_ + 1;
        const bool mayBonus = settings_.bonuses && scene.bonusIdle && scene.shieldLeft <= 0;
        if (mayTap || mayBonus) {
            double best = -std::numeric_limits<double>::infinity(), bestHits = 0;
            // The plan of not tapping: its first tap, at frame 47, lies past the horizon. Others
            // must beat it strictly, so a tie leaves the finger alone.
            Plan bestPlan{0, kHorizon + 1, kHorizon, false};
            {
                double hits = 0;
                best = score(scene, bestPlan, &hits);
                bestHits = hits;
            }
            for (double heading : kHeadings)
                for (int delay : kDelays)
                    for (int gap : kGaps)
                        for (bool thenGoal : {false, true}) {
                            if (thenGoal && (heading == 0 || gap == kGaps[2])) continue;
                            // Between taps only a bonus is in question: whether even the
                            // next tap the moment it is allowed runs into a hit.
                            if (!mayTap && delay != 0) continue;
                            const Plan plan{heading, delay, gap, thenGoal};
                            double hits = 0;
                            const double v = score(scene, plan, &hits);
                            if (v > best) {
                                best = v;
                                bestHits = hits;
                                bestPlan = plan;
                            }
                        }
            // 1125 is reached by one hit within 9 frames, or by later ones together, such as two
            // at frame 30 (about 1203).
            if (mayBonus && bestHits >= kEmergency) {
                pressBonus(scene);
            } else if (mayTap && bestPlan.delay == 0 && frame_ + 1 - lastTap_ >= settings_.minTapGap) {
                // Only a plan whose first tap is due now gets here. One that waits is dropped, and
                // the next frame plans afresh.
                double px = 0, py = 0;
                const Flight& f = scene.flight;
                if (aim(f.x - f.camX + rt::kViewWidth / 2, f.y - f.camY + rt::kViewHeight / 2, bestPlan.heading, &px,
                        &py) &&
                    finger_.press(px, py))
                    lastTap_ = frame_ + 1;
            }
        }
    }
    ++frame_;
    lastInput_ = finger_.frame();
    return lastInput_;
}

}  // namespace app
