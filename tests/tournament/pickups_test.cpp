// The four pickups: each one's timeline from the frame it is taken, what they are not
// (hazards), and the cases where a pickup's life, a second pickup or a lost astronaut
// would leave a bonus stuck.
#include "tournament/tournament_sim.hpp"

#include "flight/shit.hpp"
#include "flight/vragi.hpp"
#include "tournament/bonnus.hpp"

using tourtest::Sim;
using namespace tournament;

namespace {

// A run with nothing spawned but what the test makes: the spawner's timers disarmed.
struct Quiet : Sim {
    Quiet()
    {
        stepHeld(1);
        room().first("controller2turnir")->setTimer(0, 0);
        room().first("controller2turnir")->setTimer(1, 0);
        room().first("controller2turnir")->setTimer(2, 0);
    }
    // A pickup by its kind number, falling straight onto the held astronaut.
    rt::Entity* drop(int number, double y = 520)
    {
        rt::Entity* p = room().createNumber(number, 300, y, -3);
        p->direction = 270;
        return p;
    }
    double bon() { return g().bon; }
};

TEST(Pickups, ShieldTimeline)
{
    Quiet r;
    auto* p = static_cast<bonnus1*>(r.drop(126, 600));
    r.stepHeld(1);
    EXPECT_EQ(p->stop, 1);
    EXPECT_EQ(p->speed, 0);
    r.stepHeld(1);
    // Parked in the bar's right-hand slot.
    EXPECT_EQ(p->x, 300 + 220);
    EXPECT_EQ(p->y, 600 + 505);
    r.stepHeld(3);
    EXPECT_EQ(r.bon(), 0);
    r.stepHeld(1);
    EXPECT_EQ(r.bon(), 1);
    EXPECT_TRUE(r.find<flight::shit>());
    r.stepHeld(4);
    EXPECT_EQ(r.bon(), 1);
    EXPECT_EQ(p->aktiv, 300);
    r.stepHeld(1);
    EXPECT_EQ(r.bon(), 1.5);
    EXPECT_EQ(p->aktiv, 299);
    r.stepHeld(298);
    EXPECT_EQ(r.bon(), 1.5);
    EXPECT_EQ(p->aktiv, 1);
    r.stepHeld(1);
    EXPECT_EQ(r.bon(), 0);
    EXPECT_EQ(r.hero().sshit, 0);
    EXPECT_EQ(r.count<ParkingPickup>(), 0u);
}

TEST(Pickups, ExplosionAndSlowDownTimelines)
{
    struct Case {
        int number;
        double running;
        int span;
        double zamedl;
    } cases[] = {{127, 2, 300, 1}, {128, 3, 500, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Quiet r;
        r.g().zamedl = 4;
        r.hero().sshit = 1;
        r.stepHeld(2);
        ASSERT_TRUE(r.find<flight::shit>());
        r.drop(c.number, 600);
        r.stepHeld(1);
        // Taking it ends the shield at once.
        EXPECT_EQ(r.hero().sshit, 0);
        EXPECT_FALSE(r.find<flight::shit>());
        EXPECT_EQ(r.bon(), 0);
        r.stepHeld(4);
        EXPECT_EQ(r.bon(), 0);
        r.stepHeld(1);
        EXPECT_EQ(r.bon(), c.running);
        EXPECT_EQ(r.g().zamedl, c.zamedl);
        // Hazards explode on sight during the explosion, crawl during the slow-down.
        auto* h = static_cast<flight::vragi*>(r.room().createNumber(112, 0, -2000, -3));
        r.stepHeld(1);
        if (c.running == 2)
            EXPECT_EQ(h->look(), "vzriv");
        else
            EXPECT_NEAR(h->speed, h->skor / 10, 1e-9);
        r.stepHeld(c.span - 3);
        EXPECT_EQ(r.bon(), c.running);
        r.stepHeld(1);
        EXPECT_EQ(r.bon(), 0);
        EXPECT_EQ(r.g().zamedl, 1);
        EXPECT_EQ(r.count<ParkingPickup>(), 0u);
    }
}

TEST(Pickups, TheHitPointPickupGivesOneWithoutLimitAndIsGone)
{
    Quiet r;
    r.hero().hp = 5;
    r.drop(129, 600);
    r.stepHeld(1);
    EXPECT_EQ(r.hero().hp, 6);
    EXPECT_EQ(r.room().first("bonnus4"), nullptr);
}

TEST(Pickups, AreNoHazards)
{
    Quiet r;
    r.hero().sshit = 1;
    r.stepHeld(2);
    r.g().bon = 2;
    // Under a shield and an explosion in force, a falling pickup keeps its look and
    // its flag, and the astronaut its hit points.
    rt::Entity* p = r.drop(129, 400);
    const std::string look = p->look();
    r.stepHeld(1);
    EXPECT_EQ(p->look(), look);
    EXPECT_EQ(static_cast<Pickup*>(p)->b, 1);
    r.g().bon = 0;
    const double hp = r.hero().hp;
    r.drop(126, 600);
    r.stepHeld(1);
    EXPECT_EQ(r.hero().hp, hp);
}

TEST(Pickups, ALostAstronautTakesNothing)
{
    Quiet r;
    r.hero().hp = 0;
    r.stepHeld(1);
    const auto heartId = r.drop(129, 600)->id();
    rt::Entity* slow = r.drop(128, 600);
    r.stepHeld(1);
    EXPECT_EQ(r.hero().hp, 0);
    EXPECT_TRUE(r.alive(heartId));
    EXPECT_EQ(static_cast<bonnus3*>(slow)->stop, 0);
}

TEST(Pickups, OnlyAFallingPickupRunsOutOfLife)
{
    // Untouched, it goes 1000 frames after it was made.
    {
        Quiet r;
        const auto id = r.drop(128, -5000)->id();
        r.stepHeld(999);
        EXPECT_TRUE(r.alive(id));
        r.stepHeld(1);
        EXPECT_FALSE(r.alive(id));
    }
    // Taken 800 frames after it was made, it runs its 500 frames to the end and puts the
    // hazards back to full speed: its life does not cut the bonus short.
    {
        Quiet r;
        rt::Entity* p = r.drop(128, -5000);
        const auto id = p->id();
        p->speed = 0;
        r.stepHeld(800);
        p->x = 300;
        p->y = 600;
        r.stepHeld(1);
        r.stepHeld(5 + 300);
        EXPECT_TRUE(r.alive(id));
        EXPECT_EQ(r.bon(), 3);
        r.stepHeld(200);
        EXPECT_EQ(r.bon(), 0);
        EXPECT_EQ(r.g().zamedl, 1);
        EXPECT_FALSE(r.alive(id));
    }
}

TEST(Pickups, AParkedPickupTakesNoMoreContactsAndANewOneEndsTheOld)
{
    Quiet r;
    auto* first = static_cast<bonnus2*>(r.drop(127, 600));
    const auto firstId = first->id();
    r.stepHeld(7);
    EXPECT_EQ(r.bon(), 2);
    // The astronaut meets its parked pickup in the bar: nothing starts again.
    r.hero().y = first->y;
    r.hero().x = first->x;
    r.step();
    EXPECT_EQ(r.bon(), 2);
    EXPECT_EQ(first->timerLeft(0), -1);
    // A second explosion pickup, falling while the first runs, does not count; once
    // taken, the first goes at once and the new one runs its full span.
    auto* second = static_cast<bonnus2*>(r.drop(127, -3000));
    const auto secondId = second->id();
    r.stepHeld(100);
    EXPECT_EQ(second->aktiv, 300);
    second->x = 300;
    second->y = 600;
    r.stepHeld(1);
    EXPECT_FALSE(r.alive(firstId));
    EXPECT_EQ(r.bon(), 0);
    r.stepHeld(5 + 298);
    EXPECT_EQ(r.bon(), 2);
    r.stepHeld(1);
    EXPECT_EQ(r.bon(), 0);
    EXPECT_FALSE(r.alive(secondId));
}

TEST(Pickups, ARevivePutsOutTheBonusAndItsPickup)
{
    Quiet r;
    r.drop(128, 600);
    r.stepHeld(10);
    EXPECT_EQ(r.bon(), 3);
    r.hero().hp = 0;
    r.stepHeld(2);
    r.tap(300, 950);
    EXPECT_EQ(r.hero().hp, 1);
    r.stepHeld(1);
    EXPECT_EQ(r.count<ParkingPickup>(), 0u);
    EXPECT_EQ(r.bon(), 0);
    EXPECT_EQ(r.g().zamedl, 1);
}

}  // namespace
