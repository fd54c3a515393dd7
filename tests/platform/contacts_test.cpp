// The contact phase finds exactly the touching pairs, in creation order of the pair,
// however the shapes are spread and whatever layers they stand on and take contacts
// from: checked against every pair tested one by one.
#include "platform/looks.hpp"
#include "platform/runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Checks the runtime's contact phase by recording its callbacks and comparing them with a plain
// double loop. The fixture points this global at its own log, and every body's contact() appends
// to that log through it while runtime.step() runs. Each round restarts the screen, fills the room
// through add(), clears the log, steps once and then compares. The reference decides overlap with
// the shapes' own overlaps(), so what is tested is which pairs are found, who is told and in what
// order, not the overlap geometry itself.
std::vector<std::pair<std::uint64_t, std::uint64_t>>* touches = nullptr;

class Body : public rt::Entity {
public:
    // The one being told comes first and its partner second, so a pair told both ways leaves two
    // mirrored entries.
    void contact(rt::Entity& other) override { touches->push_back({id(), other.id()}); }
};

class Handler final : public Body {
public:
    Handler() { handlesContacts = true; }
};

// Still inherits the recording contact(): a touch that a handler brings about is told to a
// bystander too, if it takes the partner's layers.
class Bystander final : public Body {};

rt::LookTable looks()
{
    rt::LookTable t;
    rt::Look ball;
    ball.name = "ball";
    ball.width = ball.height = 60;
    ball.origin = {30, 30};
    ball.shape.type = rt::ShapeDef::Type::Circle;
    ball.shape.radius = 30;
    t.add(ball);
    rt::Look offBall = ball;
    offBall.name = "offball";
    // About 27 units from (0, 0) with a radius of only 12, so this circle does not cover that
    // point, unlike the plain ball's.
    offBall.shape.center = {25, -10};
    offBall.shape.radius = 12;
    t.add(offBall);
    rt::Look shard = ball;
    shard.name = "shard";
    // The copy still carries the ball's circle, so the shape is reset before it becomes a polygon.
    shard.shape = {};
    shard.shape.type = rt::ShapeDef::Type::Polygon;
    shard.shape.points = {{-40, -6}, {35, -10}, {45, 4}, {-30, 12}};
    t.add(shard);
    // As large as the view, as a panel or the black hole's pull might be.
    rt::Look panel = shard;
    panel.name = "panel";
    panel.shape.points = {{-300, -600}, {300, -600}, {300, 600}, {-300, 600}};
    t.add(panel);
    return t;
}

class ContactsTest : public ::testing::Test {
protected:
    ContactsTest() : table(looks()), runtime(rt::Services{&table, nullptr, nullptr, nullptr, nullptr}, 1)
    {
        // Must be set before any step, since contact() uses the pointer unchecked.
        touches = &log;
        runtime.kinds().add<Handler>("handler");
        runtime.kinds().add<Bystander>("bystander");
        runtime.addScreen({"field", {}});
        runtime.start("field");
    }
    ~ContactsTest() override { touches = nullptr; }

    rt::Entity* add(bool handles, const char* look, double x, double y, double angle = 0, double xs = 1, double ys = 1)
    {
        rt::Entity* e = runtime.room().create(handles ? "handler" : "bystander", x, y, 0);
        e->setLook(look);
        e->angle = angle;
        e->xscale = xs;
        e->yscale = ys;
        return e;
    }

    // Every pair in which one partner handles contacts from the other's layers and whose
    // placed shapes overlap, the handlers of the partners that take the other's layers
    // in turn, pairs in creation order.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> oneByOne() const
    {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;
        const auto& all = runtime.room().entities();
        // One-way: e takes from the other if its mask has a bit of the other's layers. With mask
        // 0xFD on layer 2, two such entities take nothing from each other, as 0xFD & 2 is 0.
        const auto takes = [](const rt::Entity& e, const rt::Entity& from) { return (e.contactsWith & from.contactLayers) != 0; };
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                const rt::Entity& a = *all[i];
                const rt::Entity& b = *all[j];
                // The same partner must both handle contacts and take the other's layers; a
                // handler that takes nothing does not make a pair count because the other one
                // takes something.
                if (!(a.handlesContacts && takes(a, b)) && !(b.handlesContacts && takes(b, a))) continue;
                if (!a.shape().overlaps(b.shape())) continue;
                // Whether this partner handles contacts is not asked again, so a bystander is
                // listed here too once the pair has qualified.
                if (takes(a, b)) expected.push_back({a.id(), b.id()});
                if (takes(b, a)) expected.push_back({b.id(), a.id()});
            }
        return expected;
    }

    std::vector<std::pair<std::uint64_t, std::uint64_t>> log;
    // Declared before the runtime, which is given its address: it is built first and destroyed
    // last.
    rt::LookTable table;
    rt::Runtime runtime;
};

TEST_F(ContactsTest, FindsExactlyTheTouchingPairsHoweverTheyAreSpread)
{
    const char* kinds[] = {"ball", "offball", "shard", "ball", "shard"};
    struct Field {
        const char* what;
        int count;
        double width, height;
    } fields[] = {
        {"a tall column, most sharing x ranges", 600, 600, 20000},
        {"a dense crowd", 400, 600, 1200},
        {"a wide row", 300, 30000, 200},
        {"a few far apart", 12, 1e7, 1e7},
    };
    for (const Field& f : fields) {
        runtime.start("field");
        // Seeded anew for each field, so a layout does not depend on the fields before it.
        rt::Random place(11);
        for (int i = 0; i < f.count; ++i) {
            // Drawn in a statement of its own, as are the values below: the order in which call
            // arguments are evaluated is unspecified, so several draws inside one add() call could
            // change the layout between compilers.
            const double x = f.width * static_cast<double>(place.below(100000)) / 100000;
            const double y = f.height * static_cast<double>(place.below(100000)) / 100000;
            const double angle = static_cast<double>(place.below(720)) - 360;
            const double scale = 0.5 + static_cast<double>(place.below(200)) / 100;
            // Every seventh body is mirrored by a negative y scale. As 7 and 5 share no factor,
            // each entry of kinds gets its mirrored turn within 35 bodies.
            add(place.below(3) != 0, kinds[i % 5], x, y, angle, scale, i % 7 == 0 ? -scale : scale);
        }
        // A view-sized panel and a few copies in one place.
        add(false, "panel", f.width / 2, f.height / 2);
        // Three coinciding balls make three pairs told both ways, six entries, so even the sparse
        // field has something to find.
        for (int i = 0; i < 3; ++i) add(true, "ball", f.width / 3, f.height / 3);
        log.clear();
        runtime.step({});
        // The reference is worked out after the step from where the shapes then stand, so it fits
        // only bodies that the step itself does not move or remove.
        EXPECT_EQ(log, oneByOne()) << f.what;
        // Two empty lists would also agree, so this makes sure that the comparison had contacts in
        // it.
        EXPECT_FALSE(log.empty()) << f.what;
    }
}

TEST_F(ContactsTest, LayersDecideWhoIsToldWhateverTheCrowdIs)
{
    // Classes of layers stood on and layers taken from; a crowd of one class that takes
    // nothing from itself is looked up against the others instead of being listed.
    struct Class {
        bool handles;
        std::uint8_t layers, with;
    };
    // Hazards skip only their own layer, the gang takes from nobody but itself, and the deaf take
    // nothing though others may take from them. Picky handles nothing, yet is told of a hazard,
    // because the hazard handles contacts and takes layer 16 (0xFD & 16 is not 0).
    const Class hazards{true, 2, 0xFD}, hero{true, 1, 0xFF}, bystander{false, 1, 0xFF}, gang{true, 4, 4},
        deaf{true, 8, 0}, picky{false, 16, 2};
    struct Mix {
        const char* what;
        std::vector<Class> classes;  // taken in turn
        double width, height;
    } mixes[] = {
        {"a crowd of hazards around a few others", {hazards, hazards, hazards, hazards, hero, bystander, gang}, 600, 20000},
        {"hazards packed among others", {hazards, hazards, hero, hazards, picky, deaf}, 600, 1200},
        {"no class quiet to itself", {hero, gang}, 600, 3000},
        {"more classes than are counted",
         {hazards, hero, bystander, gang, deaf, picky, {true, 32, 0xFF}, {true, 64, 1}, {false, 128, 0}, {true, 2, 1},
          {true, 1, 2}, hazards},
         600, 4000},
        {"hazards alone, and one hero far off", {hazards}, 600, 2000},
    };
    for (const Mix& m : mixes) {
        runtime.start("field");
        rt::Random place(5);
        // Only the tallest mix goes above the minimum: 20000 / 25 gives 800 bodies, while the
        // others get 300.
        const int count = std::max(300, static_cast<int>(m.height / 25));
        for (int i = 0; i < count; ++i) {
            // Repeating a class in the list gives it more weight: hazards are four of every seven
            // bodies in the first mix.
            const Class& c = m.classes[static_cast<std::size_t>(i) % m.classes.size()];
            // Some of the crowd beyond the others' reach on every side.
            const double x = -200 + (m.width + 400) * static_cast<double>(place.below(100000)) / 100000;
            const double y = -200 + (m.height + 400) * static_cast<double>(place.below(100000)) / 100000;
            rt::Entity* e = add(c.handles, i % 3 ? "ball" : "shard", x, y, static_cast<double>(place.below(360)));
            e->contactLayers = c.layers;
            e->contactsWith = c.with;
        }
        // At x = 1800 the ball is well clear of the crowd, whose places end at x = 800, so it adds
        // a body that takes other layers but no touch.
        if (m.classes.size() == 1) add(true, "ball", m.width * 3, 0);
        log.clear();
        runtime.step({});
        EXPECT_EQ(log, oneByOne()) << m.what;
        // The log must be empty for hazards alone and must not be for any other mix, so neither
        // outcome can pass by accident.
        EXPECT_EQ(log.empty(), m.classes.size() == 1) << m.what;
    }
}

TEST_F(ContactsTest, AShapeAtNoSensiblePlaceTouchesNothingAndSpoilsNoOtherPair)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 1e300 is finite, so a check for NaN and infinity alone would let it through.
    for (double bad : {nan, inf, -inf, 1e300}) {
        runtime.start("field");
        rt::Entity* a = add(true, "ball", 100, 100);
        // The centres are 30 apart and the radii add up to 60, so these two surely touch.
        rt::Entity* b = add(true, "ball", 130, 100);
        // This ball shares its y with the good pair and the shard below shares its x, so each has
        // one sensible coordinate that could bring it into their neighbourhood.
        add(true, "ball", bad, 100);
        add(true, "shard", 100, bad, 30);
        log.clear();
        runtime.step({});
        // Written out by hand rather than taken from oneByOne(), so it does not lean on overlaps()
        // coping with such places. It also needs start() to leave no bodies from the previous
        // value, as those would add pairs.
        const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected{{a->id(), b->id()}, {b->id(), a->id()}};
        EXPECT_EQ(log, expected) << bad;
    }
}

}  // namespace
