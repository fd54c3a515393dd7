// Replies of HTTP requests and dialogs in the frame: when they arrive, who sees them,
// and what a dialog that holds the screen leaves of the pointer.
#include "platform/looks.hpp"
#include "platform/runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The runtime builds the listeners itself from their registered kind, so they reach the log
// through this pointer rather than a constructor argument. SetUp must aim it at the current
// fixture's log before anything calls note, which does not check for null.
std::vector<std::string>* journal = nullptr;
void note(std::string s)
{
    journal->push_back(std::move(s));
}

class FakeHttp final : public rt::HttpClient {
public:
    rt::Handle get(std::string_view) override { return ++last; }
    rt::Handle post(std::string_view, std::string_view) override { return ++last; }
    // Appends to the caller's list in the order of ready, then empties ready, so each reply is
    // handed over once. The journal line marks where in the frame the poll falls.
    void poll(std::vector<rt::HttpReply>& out) override
    {
        note("http:poll");
        for (auto& r : ready) out.push_back(r);
        ready.clear();
    }
    std::size_t pending() const override { return ready.size(); }
    std::vector<rt::HttpReply> ready;
    rt::Handle last = 0;
};

class FakeDialogs final : public rt::Dialogs {
public:
    rt::Handle askText(std::string_view, std::string_view) override { return ++last; }
    rt::Handle message(std::string_view) override { return ++last; }
    void poll(std::vector<rt::DialogReply>& out) override
    {
        for (auto& r : ready) out.push_back(r);
        ready.clear();
    }
    bool holdsScreen() const override { return holding; }
    void pointer(const rt::PointerInput& input) override
    {
        note(std::string("dialog:pointer ") + (input.down ? "down" : "up"));
        // Only a press closes the dialog. Its reply is queued inside this call, so a dialog poll
        // that follows in the same frame already finds it.
        if (closeOnPointer && input.down) {
            holding = false;
            ready.push_back({last, true, "closed"});
        }
    }
    void drawOver(rt::Canvas& c, double, double) const override
    {
        if (holding) c.rect(0, 0, 1, 1);
    }
    std::vector<rt::DialogReply> ready;
    // Handles count up from 101 here and from 1 in FakeHttp, which keeps the two kinds apart in
    // the journal.
    rt::Handle last = 100;
    bool holding = false;
    bool closeOnPointer = false;
};

// One look, a 100 by 100 square whose corners lie 50 either side of zero, so that a listener has
// an area the pointer can hit.
rt::LookTable boxLooks()
{
    rt::LookTable t;
    rt::Look box;
    box.name = "box";
    box.width = box.height = 100;
    box.origin = {50, 50};
    box.shape.type = rt::ShapeDef::Type::Polygon;
    box.shape.points = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    t.add(box);
    return t;
}

class Listener final : public rt::Entity {
public:
    void create() override { setLook("box"); }
    void timer(int) override { note("timer"); }
    void frame() override { note("frame"); }
    void press() override { note("press"); }
    void release() override { note("release"); }
    void httpReply(const rt::HttpReply& r) override
    {
        note("http " + std::to_string(r.handle) + " " + std::to_string(r.status) + " " + r.text);
        // One made by a reply sees the replies after it, not this one.
        if (r.text == "spawn") room().create("listener", 0, 0, 0);
    }
    void dialogReply(const rt::DialogReply& r) override
    {
        note("dialog " + std::to_string(r.handle) + (r.ok ? " ok " : " cancel ") + r.text);
    }
};

struct RepliesTest : ::testing::Test {
    std::vector<std::string> log;
    rt::LookTable looks = boxLooks();
    FakeHttp http;
    FakeDialogs dialogs;
    // Must stay below looks, http and dialogs: services() hands out their addresses, and members
    // are built in declaration order and destroyed in reverse, so the three outlive the runtime.
    rt::Runtime runtime{services(), 3};
    rt::Services services()
    {
        rt::Services s;
        s.looks = &looks;
        s.http = &http;
        s.dialogs = &dialogs;
        return s;
    }

    void SetUp() override
    {
        journal = &log;
        runtime.kinds().add<Listener>("listener");
        runtime.addScreen({"a", {{"listener", 300, 600, 0}}});
        runtime.start("a");
    }
};

TEST_F(RepliesTest, RepliesComeBeforeTimersToEveryEntityInArrivalOrder)
{
    runtime.room().first("listener")->setTimer(0, 1);
    // Handle 2 stands before handle 1 on purpose, to tell arrival order from handle order.
    http.ready = {{2, 200, "spawn"}, {1, -1, ""}};
    dialogs.ready = {{101, false, ""}};
    runtime.step({});
    // The lone listener gets "spawn" and creates a second one, so the next HTTP reply and the
    // dialog reply are each noted twice. Only the first listener had a timer set, hence one
    // "timer" but two "frame" lines.
    const std::vector<std::string> want = {
        "http:poll",
        "http 2 200 spawn",
        "http 1 -1 ",
        "http 1 -1 ",
        "dialog 101 cancel ",
        "dialog 101 cancel ",
        "timer",
        "frame",
        "frame",
    };
    EXPECT_EQ(log, want);
}

TEST_F(RepliesTest, AHeldScreenTakesThePointerAndLiftsItForTheEntities)
{
    // The finger is down on the entity when a dialog opens over it.
    runtime.step({true, 300, 600});
    dialogs.holding = true;
    runtime.step({true, 300, 600});
    runtime.step({false, 300, 600});
    runtime.step({true, 300, 600});
    std::vector<std::string> touches;
    for (const auto& s : log)
        if (s == "press" || s == "release" || s.rfind("dialog:", 0) == 0) touches.push_back(s);
    // The dialog's first "down" comes with a "release" for the entity, though the finger has not
    // moved. The later up and down reach the dialog alone.
    const std::vector<std::string> want = {"press", "dialog:pointer down", "release", "dialog:pointer up",
                                           "dialog:pointer down"};
    EXPECT_EQ(touches, want);
    // The dialog is drawn over everything.
    ASSERT_FALSE(runtime.draws().empty());
    EXPECT_TRUE(std::holds_alternative<rt::RectCall>(runtime.draws().back()));
}

TEST_F(RepliesTest, ADialogClosedByThePointerRepliesInThatFrame)
{
    dialogs.holding = true;
    dialogs.closeOnPointer = true;
    runtime.step({true, 10, 10});
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "dialog:pointer down");
    // Index 1 is left to the HTTP poll, which is noted between the pointer and the dialog's reply.
    // The handle is 100 because no dialog was asked for, so last keeps its starting value.
    EXPECT_EQ(log[2], "dialog 100 ok closed");
    // The press that closed it is the dialog's: the entity sees it only as a new press.
    runtime.step({true, 300, 600});
    // The dialog no longer holds the screen in this second step, but the pointer has stayed down
    // since the first, so reaching the listener's square is no new press.
    EXPECT_EQ(std::count(log.begin(), log.end(), "press"), 0);
}

}  // namespace
