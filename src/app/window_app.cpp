#include "app/window_app.hpp"

#include "app/fonts.hpp"
#include "app/game_host.hpp"
#include "core/quit_save.hpp"
#include "core/sounds.hpp"
#include "platform/sdl/backend.hpp"
#include "platform/storage/ini_store.hpp"
#include "platform/video.hpp"

#include <iostream>
#include <random>

namespace app {

namespace {

// How long the desktop's stand-in for a rewarded video lasts.
constexpr double kVideoSeconds = 4.0;

class Host final : public rt::sdl::WindowHost {
public:
    explicit Host(GameHost& game) : game_(game) {}
    void step(const rt::PointerInput& pointer) override { game_.runtime().step(pointer); }
    const std::vector<rt::DrawCall>& draws() const override { return game_.runtime().draws(); }
    rt::Point viewCentre() const override { return {game_.runtime().drawnViewX(), game_.runtime().drawnViewY()}; }
    void suspend() override { core::quitSave(game_.runtime()); }
    void back() override { game_.runtime().back(); }
    bool closing() const override { return game_.runtime().closing(); }

private:
    GameHost& game_;
};

}  // namespace

int runWindow(const Options& options)
{
    std::string error;
    auto window = rt::sdl::Window::open({}, &error);
    if (!window) {
        std::cerr << "jetfall: cannot open the window: " << error << "\n";
        return 1;
    }
    auto looks = rt::LookTable::load(options.assets / "looks.toml", &error);
    if (!looks) {
        std::cerr << "jetfall: " << error << "\n";
        return 1;
    }
    auto fonts = rt::sdl::TtfFonts::open(fontSpecs(), &error);
    if (!fonts) {
        std::cerr << "jetfall: no font opens: " << error << "\n";
        return 1;
    }
    for (const auto& w : fonts->warnings()) std::cerr << "jetfall: " << w << "\n";

    rt::sdl::Painter painter(window->renderer(), *looks, options.assets / "looks", *fonts, window->pixelScale());
    // The splash is the first thing on screen: its picture first, the rest during it.
    painter.prepare({"zastavka"});

    std::vector<std::pair<std::string, rt::sdl::Sample>> effects;
    for (auto& [name, pcm] : core::soundEffects()) effects.emplace_back(name, rt::sdl::Sample{std::move(pcm)});
    std::vector<rt::sdl::LaterSample> later{{"fon1", [] { return rt::sdl::Sample{core::musicLoop()}; }}};
    auto audio = rt::sdl::MixerAudio::open(std::move(effects), std::move(later), &error);
    if (!audio) std::cerr << "jetfall: no sound: " << error << "\n";
    rt::RecordedAudio silence;

    rt::SimulatedVideo video(options.adsAvailable, kVideoSeconds);
    rt::IniStore store(saveFolder(options));
    rt::Services services;
    services.looks = &*looks;
    services.fonts = fonts.get();
    services.audio = audio ? static_cast<rt::Audio*>(audio.get()) : &silence;
    services.storage = &store;
    services.video = &video;
    services.log = &std::cerr;

    GameHost game(options, services, options.seed.value_or(std::random_device{}()));
    if (!game.start(&error)) {
        std::cerr << "jetfall: " << error << "\n";
        return 1;
    }
    Host host(game);
    window->run(host, painter, &video, audio.get());
    return 0;
}

}  // namespace app
