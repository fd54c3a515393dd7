#include "app/window_app.hpp"

#include "app/dialog_style.hpp"
#include "app/fonts.hpp"
#include "app/game_host.hpp"
#include "app/runner.hpp"
#include "core/quit_save.hpp"
#include "core/sounds.hpp"
#include "platform/net/curl_http.hpp"
#include "platform/sdl/backend.hpp"
#include "platform/storage/ini_store.hpp"
#include "platform/video.hpp"
#include "tournament/replay.hpp"

#include <functional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <iostream>
#include <optional>
#include <random>
#include <utility>

namespace app {

namespace {

// How long the desktop's stand-in for a rewarded video lasts.
constexpr double kVideoSeconds = 4.0;

class Host final : public rt::sdl::WindowHost {
public:
    Host(GameHost& game, rt::OverlayDialogs& dialogs, std::function<void()> shown)
        : game_(game), dialogs_(dialogs), shown_(std::move(shown))
    {
    }
    void step(const rt::PointerInput& pointer) override
    {
        // The window's first step was taken before it opened.
        if (std::exchange(stepped_, false)) return;
        // A step draws the screen it began on, whichever it ends on.
        drawnScreen_ = game_.runtime().screenEntries();
        game_.runtime().step(rt::onSixteenths(pointer));
    }
    // The first frame's step, with the pointer up where a window's starts, taken before
    // there is a window: the window's first step is then this one.
    void stepBeforeTheWindow()
    {
        step({});
        stepped_ = true;
    }
    std::uint64_t drawnScreen() const override { return drawnScreen_; }
    const std::vector<rt::DrawCall>& draws() const override { return game_.runtime().draws(); }
    rt::Point viewCentre() const override { return {game_.runtime().drawnViewX(), game_.runtime().drawnViewY()}; }
    void suspend() override { core::quitSave(game_.runtime()); }
    // A dialog in front takes the Back key as its cancel.
    void back() override
    {
        if (dialogs_.holdsScreen())
            dialogs_.key(rt::TextKey::Escape);
        else
            game_.runtime().back();
    }
    bool closing() const override { return game_.runtime().closing(); }
    void shown() override
    {
        if (shown_) std::exchange(shown_, nullptr)();
    }
    bool wantsText() const override { return dialogs_.front() && dialogs_.front()->asksText; }
    void text(std::string_view utf8) override { dialogs_.type(utf8); }
    void textKey(rt::TextKey key) override { dialogs_.key(key); }

private:
    GameHost& game_;
    rt::OverlayDialogs& dialogs_;
    std::function<void()> shown_;
    std::uint64_t drawnScreen_ = 0;
    bool stepped_ = false;
};

// A record played in the window at the game's own pace; the finger and the keys do
// nothing to it, Escape closes the window, and the last frame stays once it is over.
class ReplayHost final : public rt::sdl::WindowHost {
public:
    explicit ReplayHost(tournament::Replay& replay) : replay_(replay) {}
    void step(const rt::PointerInput&) override
    {
        drawnScreen_ = replay_.runtime().screenEntries();
        replay_.step();
    }
    std::uint64_t drawnScreen() const override { return drawnScreen_; }
    const std::vector<rt::DrawCall>& draws() const override { return replay_.runtime().draws(); }
    rt::Point viewCentre() const override { return {replay_.runtime().drawnViewX(), replay_.runtime().drawnViewY()}; }
    void suspend() override {}
    void back() override { closing_ = true; }
    bool closing() const override { return closing_; }

private:
    tournament::Replay& replay_;
    std::uint64_t drawnScreen_ = 0;
    bool closing_ = false;
};

}  // namespace

int runWindow(const Options& options)
{
#if defined(__GLIBC__)
    // Large buffers (pictures being made, the music being synthesized) are mapped and
    // given back when freed, rather than kept in the heap for a later that never comes;
    // and two heaps are enough for the few threads there are.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_ARENA_MAX, 2);
#endif
    std::string error;
    auto looks = rt::LookTable::load(options.assets / "looks.toml", &error);
    if (!looks) {
        std::cerr << "jetfall: " << error << "\n";
        return 1;
    }
    const std::filesystem::path looksDir = options.assets / "looks";
    // A record played back starts on the splash's picture; the game starts on the
    // first frame of its first screen, stepped before the window opens (below).
    std::unique_ptr<rt::sdl::EarlyPreviews> early;
    if (options.replay && !options.start)
        early = std::make_unique<rt::sdl::EarlyPreviews>(*looks, looksDir, std::vector<std::string>{"zastavka"});
    // The fonts need no window: the game measures its texts with them from its first step.
    if (!rt::sdl::initHeadless(&error)) {
        std::cerr << "jetfall: " << error << "\n";
        return 1;
    }
    auto fonts = rt::sdl::TtfFonts::open(fontSpecs(), &error);
    if (!fonts) {
        std::cerr << "jetfall: no font opens: " << error << "\n";
        return 1;
    }
    for (const auto& w : fonts->warnings()) std::cerr << "jetfall: " << w << "\n";

    // Made once the game's first frame is stepped, the window and the painter are
    // declared here so that the game and the sound are gone before them, as when they
    // were made first.
    std::unique_ptr<rt::sdl::Window> window;
    std::optional<rt::sdl::Painter> painter;
    // Opens the window and paints with the previews made meanwhile, their looks first.
    const auto openWindow = [&] {
        rt::sdl::WindowConfig config;
        config.uncapped = options.uncapped;
        window = rt::sdl::Window::open(config, &error);
        if (!window) {
            std::cerr << "jetfall: cannot open the window: " << error << "\n";
            return false;
        }
        painter.emplace(window->renderer(), *looks, looksDir, *fonts, window->pixelScale());
        // The first frame's pictures first, the rest while it shows.
        painter->prepare(early ? early->names() : std::vector<std::string>{"zastavka"}, early.get());
        return true;
    };

    // The sound device and the sounds come once the first frame is on screen.
    rt::LateAudio audio;
    std::unique_ptr<rt::sdl::MixerAudio> mixer;
    const auto openAudio = [&] {
        std::vector<std::pair<std::string, rt::sdl::Sample>> effects;
        for (auto& [name, pcm] : core::soundEffects()) effects.emplace_back(name, rt::sdl::Sample{std::move(pcm)});
        std::vector<rt::sdl::LaterSample> later{{"fon1", [] { return rt::sdl::Sample{core::musicLoop()}; }}};
        std::string why;
        mixer = rt::sdl::MixerAudio::open(std::move(effects), std::move(later), &why);
        if (!mixer) std::cerr << "jetfall: no sound: " << why << "\n";
        audio.attach(mixer.get());
    };

    if (options.replay) {
        if (!openWindow()) return 1;
        std::string text;
        if (!readScript(*options.replay, &text, &error)) {
            std::cerr << "jetfall: " << error << "\n";
            return 2;
        }
        auto record = tournament::unpackRecord(text, &error);
        if (!record) {
            std::cerr << "jetfall: " << options.replay->string() << ": " << error << "\n";
            return 1;
        }
        tournament::Replay replay(*record, *looks, saveFolder(options) / "replay", fonts.get(), &audio);
        if (!replay.start(&error)) {
            std::cerr << "jetfall: " << options.replay->string() << ": " << error << "\n";
            return 1;
        }
        ReplayHost host(replay);
        openAudio();
        window->run(host, *painter, nullptr, &audio);
        audio.attach(nullptr);
        return 0;
    }

    rt::SimulatedVideo video(options.adsAvailable, kVideoSeconds);
    rt::IniStore store(saveFolder(options));
    rt::CurlHttp http({.caFile = options.scoreCa, .loopbackCaFile = options.loopbackCa});
    rt::OverlayDialogs dialogs(dialogStyle(), fonts.get());
    rt::Services services;
    services.looks = &*looks;
    services.fonts = fonts.get();
    services.audio = &audio;
    services.storage = &store;
    services.video = &video;
    services.log = &std::cerr;
    services.http = &http;
    services.dialogs = &dialogs;

    GameHost game(options, services, options.seed.value_or(std::random_device{}()));
    if (!game.start(&error)) {
        std::cerr << "jetfall: " << error << "\n";
        return 1;
    }
    Host host(game, dialogs, openAudio);
    // The first frame is stepped now, and the previews of what it draws (the splash, a
    // level's backdrop, its hole and its buttons) are made while the window opens.
    host.stepBeforeTheWindow();
    early = rt::sdl::EarlyPreviews::ofFrame(*looks, looksDir, host.draws());
    if (!openWindow()) return 1;
    window->run(host, *painter, &video, &audio);
    // The mixer goes before the stand-in that forwards to it.
    audio.attach(nullptr);
    return 0;
}

}  // namespace app
