// The frame model: phase order, timers, touch, removal, creation, screen switches.
#include "platform/looks.hpp"
#include "platform/runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives the runtime one step at a time and compares the handler calls it makes with an expected
// list of strings. Probe's handlers append "tag:handler" to the vector that journal points at, so
// a test usually creates its entities, clears the log, steps, and then reads the log back. journal
// has to point at a live vector before a Probe handler runs, because note() writes straight
// through it: the fixture sets it in SetUp, and a test outside the fixture sets it itself or uses
// entities that write no notes. Positions, timers and screen changes are read from the entities
// and the runtime directly.
std::vector<std::string>* journal = nullptr;
void note(std::string s) { journal->push_back(std::move(s)); }

// A 100 x 100 box whose origin is its centre.
rt::LookTable testLooks()
{
    rt::LookTable t;
    rt::Look box;
    box.name = "box";
    box.width = box.height = 100;
    box.origin = {50, 50};
    box.shape.type = rt::ShapeDef::Type::Polygon;
    // The points are relative to the origin, not to the top left corner: an entity at 0,0 covers
    // -50 to 50 on both axes.
    box.shape.points = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    t.add(box);
    rt::Look ball = box;
    ball.name = "ball";
    // Drops the copied polygon before the shape becomes a circle; the size and the origin stay
    // those of the box.
    ball.shape = {};
    ball.shape.type = rt::ShapeDef::Type::Circle;
    ball.shape.radius = 50;
    t.add(ball);
    return t;
}

// create() runs inside room().create(), so its note carries the tag the constructor set; a tag
// assigned to the returned entity shows from the next note on.
class Probe : public rt::Entity {
public:
    std::string tag = "p";
    void create() override
    {
        // The look brings the shape that touch and contacts are tested against. A subclass that
        // overrides create() without this call does not get the box.
        setLook("box");
        note(tag + ":create");
    }
    void frame() override { note(tag + ":frame"); }
    void timer(int i) override { note(tag + ":timer" + std::to_string(i)); }
    void press() override { note(tag + ":press"); }
    void release() override { note(tag + ":release"); }
    void enter() override { note(tag + ":enter"); }
    void leave() override { note(tag + ":leave"); }
    void contact(rt::Entity& other) override { note(tag + ":contact"); }
    void draw(rt::Canvas& c) override { note(tag + ":draw"); }
};

class Toucher final : public Probe {
public:
    Toucher()
    {
        tag = "t";
        // One side with this flag is enough for a pair: Plain leaves it at its default, yet its
        // contact() runs as well when it meets a Toucher.
        handlesContacts = true;
    }
};

class Plain final : public Probe {
public:
    Plain() { tag = "q"; }
};

struct RuntimeTest : ::testing::Test {
    std::vector<std::string> log;
    // Declared before runtime, which is handed a pointer to it: members are built in this order
    // and destroyed in reverse, so the table outlives its user.
    rt::LookTable looks = testLooks();
    rt::Runtime runtime{rt::Services{&looks, nullptr, nullptr, nullptr, nullptr}, 7};

    void SetUp() override
    {
        journal = &log;
        runtime.kinds().add<Toucher>("toucher");
        runtime.kinds().add<Plain>("plain");
        runtime.addScreen({"a", {}});
        // The one screen here that brings an entity of its own; entering a or c gives an empty
        // room.
        runtime.addScreen({"b", {{"plain", 0, 0, 0}}});
        runtime.addScreen({"c", {}});
        runtime.start("a");
    }
    void TearDown() override { journal = nullptr; }
    // The default point lies clear of the boxes the tests place, so a bare step() adds no touch
    // notes to the log.
    void step(bool down = false, double x = 1000, double y = 1000) { runtime.step({down, x, y}); }
};

TEST_F(RuntimeTest, PhasesRunInOrder)
{
    // The centres are 20 apart and the boxes 100 wide, so the point 300,600 is inside both, and
    // they still overlap after t has moved by 1.
    rt::Entity* t = runtime.room().create("toucher", 300, 600, 0);
    runtime.room().create("plain", 320, 600, 0);
    t->setTimer(0, 1);
    t->speed = 1;
    log.clear();
    step(true, 300, 600);
    // A phase goes through all entities in creation order before the next phase starts, hence t
    // and q in pairs. Only t has a timer, so the timer phase has one note.
    const std::vector<std::string> expected = {"t:timer0", "t:enter", "q:enter", "t:press",   "q:press",
                                               "t:frame",  "q:frame", "t:contact", "q:contact", "t:draw",
                                               "q:draw"};
    EXPECT_EQ(log, expected);
}

TEST_F(RuntimeTest, TimerFiresKFramesLaterOnceUnlessSetAgain)
{
    struct Rearm final : Probe {
        int fired = 0;
        void timer(int i) override
        {
            ++fired;
            // Set to 2 in the handler of frame 3, the timer counts from the next frame and fires
            // in frame 5, then again in frame 7. The third firing does not set it again, so frames
            // 8 to 12 stay quiet.
            if (fired < 3) setTimer(i, 2);
        }
    };
    runtime.kinds().add<Rearm>("rearm");
    auto* e = static_cast<Rearm*>(runtime.room().create("rearm", 0, 0, 0));
    e->setTimer(3, 3);
    std::vector<int> firedAt;
    for (int f = 1; f <= 12; ++f) {
        const int before = e->fired;
        step();
        if (e->fired != before) firedAt.push_back(f);
    }
    EXPECT_EQ(firedAt, (std::vector<int>{3, 5, 7}));
    // A timer that is not running reads -1, not 0.
    EXPECT_EQ(e->timerLeft(3), -1);
}

// One timer handler re-arms (or disarms) a timer that reached zero in the same frame:
// that timer waits for its new count and fires once, wherever it belongs.
TEST_F(RuntimeTest, TimerSetAgainByAnEarlierHandlerOfTheFrameWaitsForItsNewCount)
{
    struct Setter final : Probe {
        rt::Entity* target = nullptr;
        int targetTimer = 0;
        int frames = 0;
        void timer(int i) override
        {
            note(tag + ":timer" + std::to_string(i));
            // Only timer 0 sets the target. In the cases where the target is the setter's own
            // timer 1, that timer's later firing must not set it once more.
            if (i == 0) target->setTimer(targetTimer, frames);
        }
    };
    runtime.kinds().add<Setter>("setter");
    const struct {
        const char* name;
        bool sameEntity;
        bool targetFirst;  // the target made before the setter
        int frames;        // 0 disarms
    } cases[] = {
        {"its own later timer", true, false, 3},
        {"a later entity's timer", false, false, 3},
        {"an earlier entity's timer", false, true, 3},
        {"its own timer disarmed", true, false, 0},
        {"a later entity's timer disarmed", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Entering the screen again empties the room, so the entities of the last case and their
        // timers do not run on into this one.
        runtime.start("a");
        // Creation order decides whose timers run first within a frame, so it is what makes the
        // target an earlier or a later entity.
        rt::Entity* first = runtime.room().create(c.targetFirst ? "plain" : "setter", 0, 0, 0);
        rt::Entity* second =
            c.sameEntity ? nullptr : runtime.room().create(c.targetFirst ? "setter" : "plain", 0, 0, 0);
        auto* setter = static_cast<Setter*>(c.targetFirst ? second : first);
        setter->tag = "s";
        rt::Entity* target = c.sameEntity ? setter : (c.targetFirst ? first : second);
        setter->target = target;
        // Timer 0 does the setting, so the setter's own target has to be a higher number, which
        // comes after it in the same frame.
        setter->targetTimer = c.sameEntity ? 1 : 0;
        setter->frames = c.frames;
        // Both reach zero in frame 2.
        setter->setTimer(0, 2);
        target->setTimer(setter->targetTimer, 2);
        const std::string targetNote =
            std::string(c.sameEntity ? "s" : "q") + ":timer" + std::to_string(setter->targetTimer);
        std::vector<int> firedAt;
        for (int f = 1; f <= 8; ++f) {
            log.clear();
            step();
            for (const auto& l : log)
                if (l == targetNote) firedAt.push_back(f);
        }
        // An earlier entity's timer has fired before the setter runs: it fires again.
        std::vector<int> expected;
        if (c.targetFirst) expected.push_back(2);
        // Set to 3 in frame 2, the timer is due in frame 5. A later timer therefore gives {5}, the
        // earlier entity's gives {2, 5}, and a disarmed one gives an empty list.
        if (c.frames) expected.push_back(2 + c.frames);
        EXPECT_EQ(firedAt, expected);
    }
}

TEST_F(RuntimeTest, RemovedEntityFinishesItsHandlerAndLosesItsTimers)
{
    struct Quitter final : Probe {
        void frame() override
        {
            // destroy() only marks the entity, so the rest of the handler still runs on a valid
            // object.
            destroy();
            note("after destroy");
        }
    };
    runtime.kinds().add<Quitter>("quitter");
    rt::Entity* q = runtime.room().create("quitter", 300, 600, 0);
    // Due in the second frame, while the entity goes in the first; the two further steps below
    // pass the moment it would have fired.
    q->setTimer(0, 2);
    log.clear();
    step();
    // There is no "p:draw": an entity removed in the frame phase is left out of the drawing of
    // that same frame.
    EXPECT_EQ(log, (std::vector<std::string>{"after destroy"}));
    EXPECT_EQ(runtime.room().first("quitter"), nullptr);
    log.clear();
    step();
    step();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(runtime.room().liveCount(), 0u);
}

TEST_F(RuntimeTest, EntityMadeInAPhaseSkipsTheRestOfItButNotLaterPhases)
{
    struct Maker final : Probe {
        void frame() override
        {
            // The speed is set after create() has returned, and still counts, because motion comes
            // after the frame phase. The flag keeps later frames from making another one.
            if (!made) room().create("plain", 0, 0, 0)->speed = 5;
            made = true;
        }
        bool made = false;
    };
    runtime.kinds().add<Maker>("maker");
    runtime.room().create("maker", 0, 0, 0);
    log.clear();
    step();
    // "q:frame" is missing because the frame phase does not take in an entity made during it.
    // Maker's own frame() writes no note, so no "p:frame" is expected either.
    EXPECT_EQ(log, (std::vector<std::string>{"q:create", "p:draw", "q:draw"}));
    rt::Entity* made = runtime.room().first("plain");
    ASSERT_NE(made, nullptr);
    EXPECT_DOUBLE_EQ(made->x, 5);  // it moved in the frame it was made
    log.clear();
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"q:frame", "p:draw", "q:draw"}));
}

TEST_F(RuntimeTest, LastScreenSwitchOfAFrameWinsAtItsEnd)
{
    struct Switcher final : Probe {
        void frame() override
        {
            runtime().goTo("b");
            runtime().goTo("c");
            // Noted after both goTo() calls: the name is still that of the old room, since a
            // switch waits for the end of the step.
            note(room().name());
        }
    };
    runtime.kinds().add<Switcher>("switcher");
    runtime.room().create("switcher", 0, 0, 0);
    log.clear();
    const std::uint64_t entries = runtime.screenEntries();
    step();
    EXPECT_EQ(log.front(), "a");
    EXPECT_EQ(runtime.room().name(), "c");
    EXPECT_EQ(runtime.room().liveCount(), 0u);
    // The request for b was replaced before it took effect, so b was never entered and does not
    // count.
    EXPECT_EQ(runtime.screenEntries(), entries + 1) << "one switch, one entry";
    runtime.goTo("c");
    step();
    EXPECT_EQ(runtime.screenEntries(), entries + 2) << "a restart of the same screen is an entry";
}

TEST_F(RuntimeTest, ReleaseReachesTheEntityUnderThePointerWhereverThePressBegan)
{
    runtime.room().create("plain", 300, 600, 0);
    log.clear();
    step(true, 100, 100);   // press far away
    // The pointer is already down when it reaches the box, which spans 250 to 350 by 550 to 650,
    // so the entity gets enter() but no press().
    step(true, 300, 600);   // slide onto it
    // release() depends on where the pointer is when it lifts, not on an earlier press() to the
    // same entity.
    step(false, 300, 600);  // lift over it
    // The pointer is up by now, and leave() still comes: being under the pointer is tracked
    // whether or not it is held.
    step(false, 500, 900);  // move away
    EXPECT_EQ(log, (std::vector<std::string>{"q:frame", "q:draw", "q:enter", "q:frame", "q:draw", "q:release",
                                             "q:frame", "q:draw", "q:leave", "q:frame", "q:draw"}));
}

TEST_F(RuntimeTest, TouchStateIsInRoomCoordinatesAndKeepsTheLastPoint)
{
    // viewX and viewY are the centre of the view, not its corner.
    runtime.room().viewX = 1000;
    runtime.room().viewY = -400;
    step(true, 100, 200);
    EXPECT_TRUE(runtime.touch().pressed);
    EXPECT_TRUE(runtime.touch().held);
    // The pointer counts from the view's top left corner, half a view from its centre: 1000 - 300
    // + 100 = 800 across and -400 - 600 + 200 = -800 down.
    EXPECT_DOUBLE_EQ(runtime.touch().x, 800);
    EXPECT_DOUBLE_EQ(runtime.touch().y, -800);
    step(true, 100, 200);
    // pressed is true only in the step where the pointer goes down; held stays true until it
    // lifts.
    EXPECT_FALSE(runtime.touch().pressed);
    step(false, 100, 200);
    EXPECT_TRUE(runtime.touch().released);
    EXPECT_FALSE(runtime.touch().held);
    EXPECT_DOUBLE_EQ(runtime.touch().x, 800);
}

TEST_F(RuntimeTest, ContactsRunBothHandlersOncePerFrameWhileTouching)
{
    runtime.room().create("toucher", 0, 0, 0);
    runtime.room().create("plain", 90, 0, 0);   // boxes overlap by 10
    runtime.room().create("plain", 400, 0, 0);  // far away
    log.clear();
    step();
    EXPECT_EQ(std::count(log.begin(), log.end(), "t:contact"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "q:contact"), 1);
    // Two entities that do not handle contacts are never paired.
    runtime.room().first("toucher")->destroy();
    log.clear();
    // This box spans 45 to 145 and the one at 90 spans 40 to 140, so they plainly overlap. With
    // the toucher gone, neither handles contacts, and no handler may run.
    runtime.room().create("plain", 95, 0, 0);
    step();
    EXPECT_EQ(std::count(log.begin(), log.end(), "q:contact"), 0);
}

TEST_F(RuntimeTest, DrawsGreaterDepthFirstAndEqualDepthsInCreationOrder)
{
    struct Named final : Probe {
        void frame() override {}
        // The cast makes the note "-3" instead of "-3.000000".
        void draw(rt::Canvas&) override { note(std::to_string(static_cast<int>(depth))); }
    };
    runtime.kinds().add<Named>("named");
    for (double d : {-3.0, 2.0, 0.0, 2.0, -8.0}) runtime.room().create("named", 0, 0, d);
    log.clear();
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"2", "2", "0", "-3", "-8"}));
}

TEST_F(RuntimeTest, DrawOrderOfACrowdIsTheStableOrderByDepth)
{
    struct Counted final : Probe {
        void frame() override {}
        // Notes the id rather than the depth, so the order among entities of equal depth shows
        // too.
        void draw(rt::Canvas&) override { note(std::to_string(id())); }
    };
    runtime.kinds().add<Counted>("counted");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Crowd {
        const char* what;
        int count;
        std::vector<double> depths;  // taken in turn, with a random pick among them
    } crowds[] = {
        {"one depth", 40, {-1}},
        {"a few depths, many ties", 600, {-1, 0, 5, -100, 3, 1e9, -1e9}},
        {"zero of both signs", 50, {0.0, -0.0, 1}},
        {"many depths", 300, {}},
        {"a depth that is not a number", 60, {2, nan, -4}},
    };
    for (const Crowd& c : crowds) {
        runtime.start("a");
        // Seeded anew for each crowd, so a crowd gets the same picks however many crowds come
        // before it.
        rt::Random pick(5);
        std::vector<rt::Entity*> made;
        for (int i = 0; i < c.count; ++i) {
            // An empty list stands for quarter steps from 0 to 49.75. That is 200 values for 300
            // entities, so even this crowd has ties.
            const double d = c.depths.empty() ? static_cast<double>(pick.below(200)) / 4
                                              : c.depths[pick.below(c.depths.size())];
            made.push_back(runtime.room().create("counted", 0, 0, d));
        }
        // Removed entities take no place, and some change depth before the frame.
        for (std::size_t i = 0; i < made.size(); i += 7) made[i]->destroy();
        // Changed after creation, so an order worked out when the entities were made would be
        // wrong by the time they are drawn. Negating 0.0 gives -0.0, which compares equal and so
        // still ties with it.
        for (std::size_t i = 3; i < made.size(); i += 11) made[i]->depth = -made[i]->depth;
        std::vector<rt::Entity*> expected;
        // made is in creation order, which the stable sort keeps among equal depths. removed() may
        // be asked here because the destroyed entities are swept only once the frame runs.
        for (rt::Entity* e : made)
            if (!e->removed()) expected.push_back(e);
        std::stable_sort(expected.begin(), expected.end(), [](rt::Entity* a, rt::Entity* b) { return a->depth > b->depth; });
        std::vector<std::string> order;
        for (rt::Entity* e : expected) order.push_back(std::to_string(e->id()));
        log.clear();
        step();
        EXPECT_EQ(log, order) << c.what;
        // And again on the next frame, after the sweep.
        log.clear();
        step();
        EXPECT_EQ(log, order) << c.what;
    }
}

TEST_F(RuntimeTest, ASpriteCallKeepsItsLookAfterItsEntityIsGone)
{
    struct Drawn final : rt::Entity {};  // its own look, drawn by default
    runtime.kinds().add<Drawn>("drawn");
    const auto looksDrawn = [&](const std::vector<rt::DrawCall>& calls) {
        std::vector<std::string> names;
        for (const rt::DrawCall& call : calls)
            if (const auto* s = std::get_if<rt::SpriteCall>(&call)) names.push_back(s->look);
        return names;
    };
    // Too long for the in-place storage of common string implementations, so a call that merely
    // pointed at the entity's own characters would show up once those change.
    const std::string unknown = "a look nobody drew, longer than a short string";
    rt::Entity* a = runtime.room().create("drawn", 0, 0, 0);
    rt::Entity* b = runtime.room().create("drawn", 0, 0, 0);
    a->setLook("ball");
    b->setLook(unknown);  // a look the table does not know is still drawn by its name
    step();
    // A copy of the calls, checked beside the runtime's own list, since copying must carry the
    // names along as well.
    const std::vector<rt::DrawCall> kept = runtime.draws();
    // The entities change their looks and then go with their screen: the frame's calls,
    // and a copy of them, still name what was drawn.
    a->setLook("box");
    // Exactly as long as the first name, 46 characters, so the entity's string can take it in the
    // same storage and overwrite the old characters.
    b->setLook("another look nobody drew, as long as the first");
    // Drops both entities along with screen a. No step follows, so draws() still holds the calls
    // of the last frame and nothing of the plain entity on b.
    runtime.start("b");
    const std::vector<std::string> expected{"ball", unknown};
    EXPECT_EQ(looksDrawn(runtime.draws()), expected);
    EXPECT_EQ(looksDrawn(kept), expected);
}

TEST_F(RuntimeTest, OnlySpritesThatCanBeSeenAreListed)
{
    // The 100 x 100 box about its centre, by the left edge of a view that starts at 0:
    // listed whenever a turned or scaled corner may reach into the view, left out when
    // no part of it can.
    struct Drawn final : rt::Entity {};
    runtime.kinds().add<Drawn>("drawn");
    // A sprite is judged by the circle through its corners, about 70.7 at scale 1. At x = -60 the
    // circle reaches 10.7 into the view, so it is listed even unturned, with its edge at -10. At
    // scale 3 it reaches about 212, enough from -120; at scale 0.5 only about 35, too little from
    // -60.
    struct Case {
        const char* what;
        double x, y, angle, scale;
        bool listed;
    } cases[] = {
        {"in the view", 300, 600, 0, 1, true},
        {"half in", -40, 600, 0, 1, true},
        {"out by its edge, its corner's circle in", -60, 600, 0, 1, true},
        {"turned so that its corner reaches in", -60, 600, 45, 1, true},
        {"well out", -200, 600, 0, 1, false},
        {"well out below", 300, 1400, 0, 1, false},
        {"scaled up so that it reaches in", -120, 600, 0, 3, true},
        {"mirrored and scaled up", -120, 600, 0, -3, true},
        {"scaled down and out", -60, 600, 0, 0.5, false},
    };
    // The cases assume a view whose top left corner is 0,0, so this stops the test if the default
    // view is ever moved.
    ASSERT_DOUBLE_EQ(runtime.room().viewX - rt::kViewWidth / 2, 0);
    ASSERT_DOUBLE_EQ(runtime.room().viewY - rt::kViewHeight / 2, 0);
    for (const Case& c : cases) {
        runtime.start("a");
        rt::Entity* e = runtime.room().create("drawn", c.x, c.y, 0);
        e->setLook("box");
        e->angle = c.angle;
        e->xscale = c.scale;
        // Only xscale takes the sign, so the negative case mirrors the box across one axis while
        // keeping its size.
        e->yscale = std::fabs(c.scale);
        step();
        const auto sprites = std::count_if(runtime.draws().begin(), runtime.draws().end(),
                                           [](const rt::DrawCall& d) { return std::holds_alternative<rt::SpriteCall>(d); });
        EXPECT_EQ(sprites, c.listed ? 1 : 0) << c.what;
    }
    // A canvas that was given no view lists everything.
    rt::Canvas canvas;
    EXPECT_TRUE(canvas.seen(-1e9, 1e9, 0));
}

TEST_F(RuntimeTest, MotionFollowsDirectionCounterClockwiseWithYDown)
{
    rt::Entity* e = runtime.room().create("plain", 0, 0, 0);
    e->speed = 10;
    // Degrees, with 90 pointing up the screen; since y grows downwards, 10 units up means y = -10.
    e->direction = 90;
    step();
    // Compared with a tolerance because the cosine of 90 degrees does not come out as exactly 0 in
    // floating point.
    EXPECT_NEAR(e->x, 0, 1e-9);
    EXPECT_NEAR(e->y, -10, 1e-9);
    e->direction = 180;
    step();
    EXPECT_NEAR(e->x, -10, 1e-9);
}

TEST_F(RuntimeTest, ShapesFollowAngleAndScale)
{
    rt::Entity* a = runtime.room().create("plain", 0, 0, 0);
    EXPECT_TRUE(a->shape().contains(45, 45));
    a->angle = 45;  // the corner now points along the axes
    // Turned by 45 degrees, the box covers the points where |x| + |y| is at most about 70.7. The
    // point 45,45 sums to 90 and falls outside, while 68,0 is inside. No step is needed: shape()
    // follows the fields as they are now.
    EXPECT_FALSE(a->shape().contains(45, 45));
    EXPECT_TRUE(a->shape().contains(68, 0));
    a->angle = 0;
    // Halved, the box reaches 25 from its centre, so 30 is outside and 20 inside.
    a->xscale = a->yscale = 0.5;
    EXPECT_FALSE(a->shape().contains(30, 0));
    EXPECT_TRUE(a->shape().contains(20, 0));
}

TEST_F(RuntimeTest, LookUpsFindBaseKindsAndNumberedKinds)
{
    struct Base : Probe {};
    struct Child final : Base {
        void create() override {}  // keeps the look its number gave it
    };
    runtime.kinds().addBase<Base>("base");
    runtime.kinds().add<Child>("child", "base");
    // Ties the number to a kind and a look, so createNumber(109) makes a Child that starts with
    // "ball".
    runtime.kinds().addNumber(109, "child", "ball");
    rt::Entity* e = runtime.room().createNumber(109, 0, 0, -3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->number, 109);
    EXPECT_EQ(e->look(), "ball");
    EXPECT_TRUE(e->isA("base"));
    // A lookup by C++ type also finds entities of derived classes, just as isA("base") does by
    // registered name.
    EXPECT_EQ(runtime.room().first<Base>(), e);
    int seen = 0;
    runtime.room().each<Base>([&](Base&) { ++seen; });
    EXPECT_EQ(seen, 1);
    // An unregistered number yields nullptr rather than an entity, so callers have to check the
    // result.
    EXPECT_EQ(runtime.room().createNumber(999, 0, 0, 0), nullptr);
}

TEST_F(RuntimeTest, AKindIsOfEveryKindInItsLineOfBasesHoweverLong)
{
    // Two lines from one root, the longer one past any the game has.
    std::vector<const rt::KindInfo*> longLine, shortLine;
    // Each kind names the one before it as its base, and the empty name gives long0 none. The
    // addresses are kept while more kinds are added, so add() has to return references that stay
    // valid. All of them build a Plain, so kinship here comes from registration, not from the C++
    // class.
    for (int i = 0; i < 10; ++i)
        longLine.push_back(&runtime.kinds().add("long" + std::to_string(i), i ? "long" + std::to_string(i - 1) : "",
                                                [] { return std::make_unique<Plain>(); }));
    // short0 branches off long0, and the rest of the short line hangs below it.
    for (int i = 0; i < 3; ++i)
        shortLine.push_back(&runtime.kinds().add("short" + std::to_string(i), i ? "short" + std::to_string(i - 1) : "long0",
                                                 [] { return std::make_unique<Plain>(); }));
    for (std::size_t i = 0; i < longLine.size(); ++i) {
        // True for the kind itself and for all those before it: long3 is a long0 to long3, but not
        // a long4.
        for (std::size_t j = 0; j < longLine.size(); ++j)
            EXPECT_EQ(longLine[i]->isA(*longLine[j]), j <= i) << i << " of " << j;
        for (const rt::KindInfo* k : shortLine) {
            // The root is the only kind the two lines share, so an equal depth in the other line
            // must not pass for kinship.
            EXPECT_EQ(k->isA(*longLine[i]), i == 0) << i;
            EXPECT_FALSE(longLine[i]->isA(*k)) << i;
        }
    }
    rt::Entity* e = runtime.room().create("long9", 0, 0, 0);
    EXPECT_TRUE(e->isA(longLine[0]) && e->isA(longLine[7]) && e->isA("long8"));
    EXPECT_FALSE(e->isA(shortLine[1]));
}

}  // namespace

TEST(RuntimeBack, TheBackKeyGoesToTheNewestEntityThatTakesItAfterTouchAndBeforeFrames)
{
    std::vector<std::string> log;
    journal = &log;
    struct Taker final : Probe {
        bool takes = true;
        bool back() override
        {
            note(tag + ":back");
            return takes;
        }
    };
    rt::LookTable looks = testLooks();
    rt::Runtime runtime{rt::Services{&looks, nullptr, nullptr, nullptr, nullptr}, 7};
    runtime.kinds().add<Taker>("taker");
    runtime.addScreen({"a", {}});
    runtime.start("a");
    auto* first = static_cast<Taker*>(runtime.room().create("taker", 0, 0, 0));
    auto* second = static_cast<Taker*>(runtime.room().create("taker", 0, 0, 0));
    first->tag = "first";
    second->tag = "second";
    second->takes = false;
    log.clear();
    // Only notes the key; the next step delivers it, after the touch handlers and before the frame
    // phase. The pointer at 0,0 lies in both boxes, which puts touch notes ahead of it.
    runtime.back();
    runtime.step({true, 0, 0});
    // The newest declines and passes the key on; the older one takes it.
    const std::vector<std::string> expected = {"first:enter", "second:enter", "first:press", "second:press",
                                               "second:back", "first:back",   "first:frame", "second:frame",
                                               "first:draw",  "second:draw"};
    EXPECT_EQ(log, expected);
    log.clear();
    runtime.step({true, 0, 0});
    EXPECT_EQ(std::count(log.begin(), log.end(), "first:back"), 0) << "the key is delivered once";
    // The log ends with this test, so the pointer must not be left aimed at it.
    journal = nullptr;
}

TEST(RuntimeBack, ASwitchToAnUnknownScreenKeepsTheScreenAndIsLoggedOncePerName)
{
    struct Asker final : rt::Entity {
        std::string where = "nowhere";
        // Asks again in each frame, so a line logged per request would appear three times in the
        // first loop.
        void frame() override { runtime().goTo(where); }
    };
    rt::LookTable looks = testLooks();
    std::ostringstream log;
    rt::Services services{&looks, nullptr, nullptr, nullptr, nullptr};
    // Points the runtime's messages at a stream the test can read, before the services are passed
    // on.
    services.log = &log;
    rt::Runtime runtime{services, 7};
    runtime.kinds().add<Asker>("asker");
    runtime.addScreen({"a", {{"asker", 0, 0, 0}}});
    runtime.start("a");
    for (int i = 0; i < 3; ++i) runtime.step({});
    EXPECT_EQ(runtime.room().name(), "a");
    // Screen a places one asker, and the count is still one after three refused requests.
    EXPECT_EQ(runtime.room().liveCount(), 1u) << "the screen was not entered again";
    // Changes the same entity that has been asking, which is still there because the screen was
    // kept. A new name earns a second line, while repeats of the first did not.
    static_cast<Asker*>(runtime.room().first("asker"))->where = "elsewhere";
    runtime.step({});
    EXPECT_EQ(log.str(), "jetfall: there is no screen nowhere yet; staying on a\n"
                         "jetfall: there is no screen elsewhere yet; staying on a\n");
}
