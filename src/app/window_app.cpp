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
        // A step draws the screen it began on, whichever it ends on.
        drawnScreen_ = game_.runtime().screenEntries();
        game_.runtime().step(rt::onSixteenths(pointer));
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
    // The splash, when the game boots, is the first thing on screen: its quick preview
    // is made while the window opens.
    rt::sdl::EarlyPreviews early(*looks, options.assets / "looks",
                                 options.start ? std::vector<std::string>{} : std::vector<std::string>{"zastavka"});
    rt::sdl::WindowConfig config;
    config.uncapped = options.uncapped;
    auto window = rt::sdl::Window::open(config, &error);
    if (!window) {
        std::cerr << "jetfall: cannot open the window: " << error << "\n";
        return 1;
    }
    auto fonts = rt::sdl::TtfFonts::open(fontSpecs(), &error);
    if (!fonts) {
        std::cerr << "jetfall: no font opens: " << error << "\n";
        return 1;
    }
    for (const auto& w : fonts->warnings()) std::cerr << "jetfall: " << w << "\n";

    rt::sdl::Painter painter(window->renderer(), *looks, options.assets / "looks", *fonts, window->pixelScale());
    // The splash's picture first, the rest during it.
    painter.prepare({"zastavka"}, &early);

    // The sound device and the sounds come once the splash is on screen.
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
        window->run(host, painter, nullptr, &audio);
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
    window->run(host, painter, &video, &audio);
    // The mixer goes before the stand-in that forwards to it.
    audio.attach(nullptr);
    return 0;
}

}  // namespace app
