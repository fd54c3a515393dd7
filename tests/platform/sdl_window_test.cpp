// The window's loop on SDL's dummy video driver: taps reach the game once and in order,
// stalls never spiral, leaving the foreground suspends the game, the video holds the
// game still, and closing or a termination signal ends the loop with a suspend.
#include "platform/sdl/letterbox.hpp"
#include "platform/sdl/pointer_queue.hpp"
#include "platform/sdl_fixture.hpp"

#include <csignal>

using namespace sdltest;
using rt::PointerInput;

namespace {

class CountingAudio final : public rt::Audio {
public:
    void play(std::string_view) override {}
    void loop(std::string_view) override {}
    void stop(std::string_view) override {}
    bool playing(std::string_view) const override { return false; }
    void pause(bool p) override { pauses.push_back(p); }
    std::vector<bool> pauses;
};

// A game that records what it was given and runs a script of its own at given steps.
class ScriptHost final : public rt::sdl::WindowHost {
public:
    void step(const PointerInput& p) override
    {
        EXPECT_FALSE(suspended) << "stepped while suspended";
        if (video) {
            EXPECT_FALSE(video->showing()) << "stepped under the video";
        }
        seen.push_back(p);
        ++stepsSincePaint;
        maxStepsPerPaint = std::max(maxStepsPerPaint, stepsSincePaint);
        if (onStep) onStep(static_cast<int>(seen.size()) - 1);
    }
    const std::vector<rt::DrawCall>& draws() const override
    {
        stepsSincePaint = 0;
        return calls;
    }
    rt::Point viewCentre() const override { return {300, 600}; }
    void suspend() override
    {
        ++suspends;
        suspended = true;
    }
    void resume() override
    {
        ++resumes;
        suspended = false;
    }
    void back() override { backs.push_back(static_cast<int>(seen.size())); }
    bool closing() const override { return closeAfter >= 0 && static_cast<int>(seen.size()) > closeAfter; }

    std::function<void(int)> onStep;
    std::vector<PointerInput> seen;
    std::vector<rt::DrawCall> calls;
    rt::SimulatedVideo* video = nullptr;
    int suspends = 0, resumes = 0;
    std::vector<int> backs;  // the steps taken before each Back key
    int closeAfter = -1;     // the game asks to close after this step
    bool suspended = false;
    mutable int stepsSincePaint = 0;
    int maxStepsPerPaint = 0;
};

void pushMouse(Uint32 type, int x, int y, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void pushFinger(Uint32 type, float x, float y, SDL_FingerID id)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
}

void pushWindowEvent(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

void pushKey(SDL_Scancode code, bool repeat = false)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
}

void pushQuit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// A window of 450 x 900: one view pixel is 0.75 window pixels.
class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        window = rt::sdl::Window::open({}, &error);
        ASSERT_NE(window, nullptr) << error;
        painter = std::make_unique<rt::sdl::Painter>(window->renderer(), scene.looks, scene.dir.path(), *scene.fonts,
                                                     window->pixelScale());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        painter.reset();
        window.reset();
    }

    Scene scene;
    std::unique_ptr<rt::sdl::Window> window;
    std::unique_ptr<rt::sdl::Painter> painter;
    ScriptHost host;
};

bool same(const PointerInput& a, const PointerInput& b)
{
    return a.down == b.down && std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6;
}

}  // namespace

TEST(SdlPointer, ATapShorterThanAStepIsAPressInOneStepAndAReleaseInTheNext)
{
    rt::sdl::PointerQueue q;
    q.press(10, 20);
    q.move(30, 40);
    q.release(50, 60);
    q.move(70, 80);
    EXPECT_TRUE(same(q.next(), {true, 10, 20}));   // where the press happened
    EXPECT_TRUE(same(q.next(), {false, 50, 60}));  // where the release happened
    EXPECT_TRUE(same(q.next(), {false, 70, 80}));  // then the pointer as it stands
    EXPECT_TRUE(same(q.next(), {false, 70, 80}));

    // Held over several steps, then moved: the game follows the finger.
    q.press(1, 1);
    EXPECT_TRUE(same(q.next(), {true, 1, 1}));
    q.move(2, 2);
    EXPECT_TRUE(same(q.next(), {true, 2, 2}));

    // The tap that closed the video stays the video's, even while still held.
    q.swallowUntilRelease();
    EXPECT_FALSE(q.next().down);
    q.move(3, 3);
    EXPECT_FALSE(q.next().down);
    q.release(3, 3);
    q.press(4, 4);
    EXPECT_TRUE(same(q.next(), {true, 4, 4}));
    q.reset();
    EXPECT_FALSE(q.next().down);
}

TEST(SdlLetterbox, MapsOutputPixelsIntoTheViewAndKeepsThemInside)
{
    struct Case {
        int w, h;
        double px, py;
        double vx, vy;
    };
    const Case cases[] = {
        {600, 1200, 300, 600, 300, 600},
        {450, 900, 225, 450, 300, 600},
        {450, 900, 0, 0, 0, 0},
        {1200, 1200, 600, 600, 300, 600},  // bars left and right: the view is 600 wide at x 300
        {1200, 1200, 300, 0, 0, 0},
        {1200, 1200, 100, 1300, 0, 1200},
        {600, 1500, 300, 150, 300, 0},  // bars above and below
        {900, 1800, 450, 1800, 300, 1200},
    };
    for (const Case& c : cases) {
        const PointerInput p = rt::sdl::Letterbox::fit(c.w, c.h).toView(c.px, c.py, true);
        EXPECT_NEAR(p.x, c.vx, 0.5) << c.w << "x" << c.h << " at " << c.px << "," << c.py;
        EXPECT_NEAR(p.y, c.vy, 0.5) << c.w << "x" << c.h << " at " << c.px << "," << c.py;
    }
}

TEST_F(SdlWindow, TakesEachTapOnceInOrderAndEndsWithASuspendWhenClosed)
{
    // Each move waits until the game has seen the one before: a loaded machine may run
    // several steps before it polls the events again.
    int fingerSeen = -1, liftSeen = -1;
    host.onStep = [&](int step) {
        const PointerInput& now = host.seen.back();
        if (step == 0) {
            // Press and release between two steps, and a mouse click made up from a touch.
            pushMouse(SDL_MOUSEBUTTONDOWN, 225, 450);
            pushMouse(SDL_MOUSEBUTTONUP, 225, 450);
            pushMouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);
        }
        if (step > 0 && fingerSeen < 0 && !now.down && same(host.seen[step - 1], {true, 300, 600})) {
            pushFinger(SDL_FINGERDOWN, 0.5f, 0.25f, 7);
            pushFinger(SDL_FINGERDOWN, 0.9f, 0.9f, 8);  // a second finger is not the pointer
            fingerSeen = 0;
        }
        if (fingerSeen == 0 && now.down) fingerSeen = step;
        if (fingerSeen > 0 && step == fingerSeen + 1) pushFinger(SDL_FINGERUP, 0.5f, 0.25f, 7);
        if (fingerSeen > 0 && liftSeen < 0 && step > fingerSeen && !now.down) {
            liftSeen = step;
            pushQuit();
        }
    };
    window->run(host, *painter, nullptr, nullptr);
    // The pointer as the game saw it, one entry for each run of equal steps.
    std::vector<PointerInput> runs;
    std::vector<int> lengths;
    for (const PointerInput& p : host.seen) {
        if (runs.empty() || !same(runs.back(), p)) {
            runs.push_back(p);
            lengths.push_back(0);
        }
        ++lengths.back();
    }
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_FALSE(runs[0].down);
    EXPECT_TRUE(same(runs[1], {true, 300, 600}));
    EXPECT_EQ(lengths[1], 1);  // the click: a press in one step, its release in the next
    EXPECT_TRUE(same(runs[2], {false, 300, 600}));
    EXPECT_TRUE(same(runs[3], {true, 300, 300}));
    EXPECT_GE(lengths[3], 2);  // the finger, held over steps
    EXPECT_TRUE(same(runs[4], {false, 300, 300}));
    EXPECT_EQ(host.suspends, 1);
}

TEST_F(SdlWindow, EscapeAndThePhonesBackKeyReachTheGameOnceAndItsCloseEndsTheLoopWithASuspend)
{
    host.onStep = [&](int step) {
        if (step == 2) {
            pushKey(SDL_SCANCODE_ESCAPE);
            pushKey(SDL_SCANCODE_ESCAPE, true);  // a held key repeats: not a second Back
            pushKey(SDL_SCANCODE_SPACE);
        }
        if (step == 5) pushKey(SDL_SCANCODE_AC_BACK);
        if (step == 7) host.closeAfter = 8;
    };
    window->run(host, *painter, nullptr, nullptr);
    // Each key once, at the first poll after the step it came in (a loaded machine may
    // catch up on several steps before polling).
    ASSERT_EQ(host.backs.size(), 2u);
    EXPECT_GE(host.backs[0], 3);
    EXPECT_GE(host.backs[1], 6);
    EXPECT_LE(host.backs[0], host.backs[1]);
    // The step that asked to close is the last one.
    EXPECT_EQ(host.seen.size(), 9u);
    EXPECT_EQ(host.suspends, 1);
}

TEST_F(SdlWindow, AStallCostsAtMostFiveStepsBeforeTheNextPaint)
{
    host.onStep = [](int step) {
        if (step == 3) SDL_Delay(400);  // 24 steps' worth
        if (step == 20) pushQuit();
    };
    window->run(host, *painter, nullptr, nullptr);
    EXPECT_LE(host.maxStepsPerPaint, 5);
    EXPECT_GE(host.maxStepsPerPaint, 2);
}

TEST_F(SdlWindow, LeavingTheForegroundSuspendsOnceAndPausesTheAudioUntilBack)
{
    CountingAudio audio;
    bool quitting = false;
    host.onStep = [&](int step) {
        if (step == 2) {
            pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
            SDL_AddTimer(
                120,
                [](Uint32, void*) -> Uint32 {
                    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
                    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
                    return 0;
                },
                nullptr);
        }
        // Closed once back: a loaded machine may run several steps before it polls.
        if (host.resumes == 1 && !quitting) {
            quitting = true;
            pushQuit();
        }
    };
    window->run(host, *painter, nullptr, &audio);
    EXPECT_GE(host.seen.size(), 4u);
    EXPECT_EQ(host.resumes, 1);
    EXPECT_EQ(host.suspends, 2);  // leaving, and closing
    EXPECT_EQ(audio.pauses, (std::vector<bool>{true, false}));
}

TEST_F(SdlWindow, TheVideoHoldsTheGameForItsLengthOfRealTime)
{
    rt::SimulatedVideo video(true, 0.2);
    host.video = &video;
    Uint64 shownAt = 0, backAt = 0;
    host.onStep = [&](int step) {
        if (step == 2) {
            video.show();
            shownAt = SDL_GetTicks64();
        }
        if (step == 3) {
            backAt = SDL_GetTicks64();
            pushQuit();
        }
    };
    window->run(host, *painter, &video, nullptr);
    EXPECT_FALSE(video.showing());
    EXPECT_GE(backAt - shownAt, 190u);
}

TEST_F(SdlWindow, ATapOnTheCloseCrossEndsTheVideoAndIsNotTheGames)
{
    rt::SimulatedVideo video(true, 60);
    host.video = &video;
    int videoSteps = -1;
    host.onStep = [&](int step) {
        if (step == 2) {
            video.show();
            // The cross is at view (548, 52): window (411, 39).
            pushMouse(SDL_MOUSEBUTTONDOWN, 411, 39);
            SDL_AddTimer(
                100,
                [](Uint32, void*) -> Uint32 {
                    pushMouse(SDL_MOUSEBUTTONUP, 411, 39);
                    return 0;
                },
                nullptr);
        }
        if (step == 3) videoSteps = step;
        if (step == 12) pushQuit();
    };
    window->run(host, *painter, &video, nullptr);
    EXPECT_EQ(videoSteps, 3);
    EXPECT_LT(video.elapsed(), 1.0);
    for (std::size_t i = 3; i < host.seen.size(); ++i) EXPECT_FALSE(host.seen[i].down) << "step " << i;
}

TEST_F(SdlWindow, TheBackKeyOverTheVideoClosesItAndIsNotTheGames)
{
    for (const SDL_Scancode key : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK}) {
        SCOPED_TRACE(SDL_GetScancodeName(key));
        rt::SimulatedVideo video(true, 5);
        ScriptHost h;
        h.video = &video;
        h.onStep = [&](int step) {
            if (step == 2) {
                video.show();
                pushKey(key);
            }
            if (step == 12) pushQuit();
        };
        window->run(h, *painter, &video, nullptr);
        EXPECT_FALSE(video.showing());
        EXPECT_LT(video.elapsed(), 1.0);
        EXPECT_TRUE(h.backs.empty()) << "the game got a Back before step " << h.backs.front();
        EXPECT_GE(h.seen.size(), 13u);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

TEST_F(SdlWindow, ATerminationSignalClosesLikeTheWindowDoes)
{
    host.onStep = [](int step) {
        if (step == 2) std::raise(SIGTERM);
    };
    window->run(host, *painter, nullptr, nullptr);
    EXPECT_EQ(host.suspends, 1);
    // At the next poll: at most the rest of a catch-up of five steps after the signal.
    EXPECT_LE(host.seen.size(), 8u);
}
