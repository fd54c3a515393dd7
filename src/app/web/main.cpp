// Jetfall in a browser page: the window's loop driven by the browser's animation
// frames, the saves in the page's IndexedDB, the options from the page's address.
#include "app/game_host.hpp"
#include "app/options.hpp"
#include "app/web/looks_lines.hpp"
#include "core/fonts.hpp"
#include "core/quit_save.hpp"
#include "core/sounds.hpp"
#include "platform/sdl/backend.hpp"
#include "platform/sdl/letterbox.hpp"
#include "platform/storage/ini_store.hpp"
#include "platform/video.hpp"
#include "platform/web/dom_dialogs.hpp"
#include "platform/web/fetch_http.hpp"

#include <SDL.h>
#include <emscripten.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Where the data bundle puts the art and the fonts, and where the saves are kept.
constexpr const char* kAssets = "/assets";
constexpr const char* kFonts = "/fonts";
constexpr const char* kSaves = "/saves";
// The sounds as the build made them (music.cpp), 16-bit little-endian: the music at half
// its rate, and the effects, one file each.
constexpr const char* kMusic = "/sounds/fon1.pcm";
constexpr const char* kEffects = "/sounds/effects";
constexpr double kVideoSeconds = 4.0;
// The looks are rasterized for at most this many output pixels per view pixel, and
// drawn scaled up beyond: a phone at three device pixels a point would otherwise hold
// a few hundred MB of pictures and spend its first seconds rasterizing them on the one
// thread the page has.
constexpr double kMaxLookScale = 1.25;
// What a frame spends loading the font faces' common glyphs ahead of the texts.
constexpr auto kGlyphsPerFrame = std::chrono::milliseconds(4);

// The JavaScript of the page's side is kept as written: the formatter would break it.
// clang-format off
// The page address's start, set, seed and ads parameters as command-line words,
// separated by the unit separator (which no value may hold).
EM_JS(char*, jetfall_url_words, (), {
    const separator = String.fromCharCode(31);
    const words = [];
    new URLSearchParams(location.search).forEach(function(value, key) {
        if (["start", "set", "seed", "ads"].includes(key)) words.push("--" + key, value.split(separator).join(""));
    });
    return allocateUTF8(words.join(separator));
});

// The folder of the page: the score server that serves it answers the score requests too.
EM_JS(char*, jetfall_page_folder, (), { return allocateUTF8(new URL(".", location.href).href); });

// The page shows why the game cannot start.
EM_JS(void, jetfall_fail, (const char* why), { Module.jetfallFail(UTF8ToString(why)); });
// The first frame is on screen: the page drops its loading bar.
EM_JS(void, jetfall_started, (), { Module.jetfallStarted(); });
// Copies the save folder into IndexedDB (one copy at a time, the last change always included).
EM_JS(void, jetfall_sync_saves, (), { Module.jetfallSyncSaves(); });
// How the loop keeps up, for the page and its tests: passes run, game frames stepped,
// the time spent in the passes, and of the looks every screen shares, those made.
EM_JS(void, jetfall_stats, (int passes, int steps, double busyMs, int looksReady, int looksTotal), {
    Module.jetfallStats = {passes : passes, steps : steps, busyMs : busyMs, looksReady : looksReady, looksTotal : looksTotal};
});
// A level or a tournament run came on screen (1) or went (0): the page keeps the
// screen on meanwhile.
EM_JS(void, jetfall_flight, (int on), { Module.jetfallFlight(on); });
// The margin of the canvas (0 top, 1 right, 2 bottom, 3 left) the phone's notch or home
// bar covers, in canvas pixels.
EM_JS(double, jetfall_safe_margin, (int side), { return Module.jetfallInset(side); });
// Whether the rest of the game's files (all but what the splash's first frames need)
// are in its file system, put there now if they have come (pre.js).
EM_JS(int, jetfall_more_in, (), { return jetfallTakeMore() ? 1 : 0; });
// Where the last touch went down in the view, for the page's tests.
EM_JS(void, jetfall_touched, (double x, double y), { Module.jetfallLastTouch = {x : x, y : y}; });
// clang-format on

// The screens on which the player flies: a level, the tutorial's flight, a tournament run.
constexpr std::array<const char*, 3> kFlightScreens{"room0", "roomobuchenie", "roomturnir"};

class Host final : public rt::sdl::WindowHost {
public:
    explicit Host(app::GameHost& game) : game_(game) {}
    void step(const rt::PointerInput& pointer) override
    {
        // A step draws the screen it began on, whichever it ends on.
        drawnScreen_ = game_.runtime().screenEntries();
        if (pointer.down && !wasDown_) jetfall_touched(pointer.x, pointer.y);
        wasDown_ = pointer.down;
        game_.runtime().step(rt::onSixteenths(pointer));
        ++steps;
    }
    // Whether a flight is on screen now.
    bool flying() const
    {
        const std::string& name = game_.runtime().room().name();
        for (const char* f : kFlightScreens) {
            if (name == f) return true;
        }
        return false;
    }
    std::uint64_t drawnScreen() const override { return drawnScreen_; }
    const std::vector<rt::DrawCall>& draws() const override { return game_.runtime().draws(); }
    rt::Point viewCentre() const override { return {game_.runtime().drawnViewX(), game_.runtime().drawnViewY()}; }
    void suspend() override { core::quitSave(game_.runtime()); }
    int steps = 0;
    // Escape; a page cannot close itself, so the game's wish to close is not followed.
    void back() override { game_.runtime().back(); }

private:
    app::GameHost& game_;
    std::uint64_t drawnScreen_ = 0;
    bool wasDown_ = false;
};

// The whole of a file (empty if it is not there).
std::string fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size <= 0) return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    return in ? bytes : std::string{};
}

// The effects from the files the build made; made here if they are not there.
std::vector<std::pair<std::string, rt::sdl::Sample>> shippedEffects()
{
    std::vector<std::pair<std::string, rt::sdl::Sample>> effects;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kEffects, ec)) {
        if (entry.path().extension() != ".pcm") continue;
        const std::string bytes = fileBytes(entry.path());
        rt::sdl::Sample s;
        s.pcm.resize(bytes.size() / 2);
        for (std::size_t i = 0; i < s.pcm.size(); ++i) {
            const auto lo = static_cast<unsigned char>(bytes[2 * i]), hi = static_cast<unsigned char>(bytes[2 * i + 1]);
            s.pcm[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
        }
        effects.emplace_back(entry.path().stem().string(), std::move(s));
    }
    if (effects.empty()) {
        for (auto& [n, pcm] : core::soundEffects()) effects.emplace_back(n, rt::sdl::Sample{std::move(pcm)});
    }
    return effects;
}

// The sound once it is there: the device is opened and the sounds are made after the
// first frame is up, a piece a frame, so the page shows the game sooner. Until then the
// tracks asked to loop are noted (and counted as playing, as the mixer counts a track
// whose sound is not made yet) and the sounds asked for are not heard.
class LateAudio final : public rt::Audio {
public:
    void open(std::unique_ptr<rt::sdl::MixerAudio> mixer)
    {
        mixer_ = std::move(mixer);
        if (!mixer_) return;
        if (paused_) mixer_->pause(true);
        for (const std::string& t : looping_) mixer_->loop(t);
    }
    rt::sdl::MixerAudio* mixer() const { return mixer_.get(); }
    void play(std::string_view sound) override
    {
        if (mixer_) mixer_->play(sound);
    }
    void loop(std::string_view track) override
    {
        if (mixer_)
            mixer_->loop(track);
        else
            looping_.insert(std::string(track));
    }
    void stop(std::string_view track) override
    {
        if (mixer_)
            mixer_->stop(track);
        else if (auto it = looping_.find(track); it != looping_.end())
            looping_.erase(it);
    }
    bool playing(std::string_view track) const override
    {
        return mixer_ ? mixer_->playing(track) : looping_.find(track) != looping_.end();
    }
    void pause(bool paused) override
    {
        paused_ = paused;
        if (mixer_) mixer_->pause(paused);
    }

private:
    std::unique_ptr<rt::sdl::MixerAudio> mixer_;
    std::set<std::string, std::less<>> looping_;
    bool paused_ = false;
};

// The music from the file the build made, doubled back to its rate (each new sample
// halfway between its neighbours, the last one's neighbour the first, as it loops),
// a stretch a frame, straight into the layout the device plays (or, for a device of
// another rate, into a sound the mixer converts); made whole from the game's own if the
// file is not there.
class MusicMaker {
public:
    explicit MusicMaker(rt::sdl::MixerAudio& mixer) : mixer_(mixer) {}
    ~MusicMaker() { SDL_free(laidOut_); }
    MusicMaker(const MusicMaker&) = delete;
    MusicMaker& operator=(const MusicMaker&) = delete;
    // Makes the next stretch (the first reads the file); true once the mixer has the music.
    bool step()
    {
        if (!read_) {
            read_ = true;
            bytes_ = fileBytes(kMusic);
            n_ = bytes_.size() / 2;
            channels_ = mixer_.deviceChannels();
            if (n_ == 0) {
                mixer_.add("fon1", rt::sdl::Sample{core::musicLoop()});
                return true;
            }
            if (channels_ > 0) {
                laidOut_ = static_cast<std::int16_t*>(
                    SDL_malloc(2 * n_ * static_cast<std::size_t>(channels_) * sizeof(std::int16_t)));
            }
            if (!laidOut_) channels_ = 0;
            return false;
        }
        if (channels_ == 0 && sample_.pcm.empty()) {
            sample_.pcm.resize(2 * n_);
            return false;
        }
        const std::size_t end = std::min(done_ + kStretch, n_);
        for (std::size_t i = done_; i < end; ++i) {
            const std::int16_t a = at(i), b = at((i + 1) % n_);
            const auto mid = static_cast<std::int16_t>((a + b) / 2);
            if (channels_ > 0) {
                std::int16_t* out = laidOut_ + 2 * i * static_cast<std::size_t>(channels_);
                for (int c = 0; c < channels_; ++c) out[c] = a;
                for (int c = 0; c < channels_; ++c) out[channels_ + c] = mid;
            } else {
                sample_.pcm[2 * i] = a;
                sample_.pcm[2 * i + 1] = mid;
            }
        }
        done_ = end;
        if (done_ < n_) return false;
        if (channels_ > 0)
            mixer_.addLaidOut("fon1", std::exchange(laidOut_, nullptr), 2 * n_ * static_cast<std::size_t>(channels_));
        else
            mixer_.add("fon1", std::move(sample_));
        return true;
    }

private:
    static constexpr std::size_t kStretch = 1 << 17;
    std::int16_t at(std::size_t i) const
    {
        const auto lo = static_cast<unsigned char>(bytes_[2 * i]), hi = static_cast<unsigned char>(bytes_[2 * i + 1]);
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    rt::sdl::MixerAudio& mixer_;
    bool read_ = false;
    std::string bytes_;
    std::size_t n_ = 0, done_ = 0;
    int channels_ = 0;
    std::int16_t* laidOut_ = nullptr;
    rt::sdl::Sample sample_;
};

// Everything the page's game is made of; it lives until the page goes.
struct Game {
    app::Options options;
    std::unique_ptr<rt::sdl::Window> window;
    std::optional<rt::LookTable> looks;
    std::unique_ptr<rt::sdl::TtfFonts> fonts;
    bool facesOpen = false;  // the font faces, opened a frame each once the first is up
    bool glyphsIn = false;  // their common glyphs loaded, a few a frame
    std::unique_ptr<rt::sdl::Painter> painter;
    LateAudio audio;
    std::vector<std::pair<std::string, rt::sdl::Sample>> effects;  // read, not yet given to the mixer
    std::unique_ptr<MusicMaker> music;
    std::unique_ptr<rt::SimulatedVideo> video;
    std::unique_ptr<rt::IniStore> store;
    rt::web::FetchHttp http;
    rt::web::DomDialogs dialogs;
    std::unique_ptr<app::GameHost> game;
    std::unique_ptr<Host> host;
    std::unique_ptr<rt::sdl::Window::Loop> loop;
    int passes = 0;
    double busyMs = 0;
    bool flying = false;
    bool moreIn = false;  // the rest of the files
};

Game* theGame = nullptr;

void fail(const std::string& why)
{
    std::cerr << "jetfall: " << why << "\n";
    jetfall_fail(why.c_str());
}

void pass()
{
    Game& g = *theGame;
    // The first frame may come before the rest of the files: the game goes on once they
    // are in, the first frame staying on screen meanwhile, as nothing it makes or plays
    // after that frame may be read from them before.
    if (g.passes >= 1 && !g.moreIn) {
        if (!jetfall_more_in()) return;
        g.moreIn = true;
    }
    const double start = emscripten_get_now();
    // The notch and the home bar, read now and then (and at once after a resize).
    if (g.passes % 30 == 0) {
        rt::sdl::Letterbox::setSafeMargins(jetfall_safe_margin(0), jetfall_safe_margin(1), jetfall_safe_margin(2),
                                           jetfall_safe_margin(3));
    }
    if (!g.loop->pass()) {
        emscripten_cancel_main_loop();
        return;
    }
    ++g.passes;
    g.busyMs += emscripten_get_now() - start;
    const rt::sdl::PainterStats looks = g.painter->stats();
    jetfall_stats(g.passes, g.host->steps, g.busyMs, looks.looksReady, looks.looksTotal);
    if (const bool flying = g.host->flying(); flying != g.flying) {
        g.flying = flying;
        jetfall_flight(flying ? 1 : 0);
    }
    if (g.passes == 1) jetfall_started();
    // The font faces, which the splash does not draw with, opened every other frame once
    // the files are in (at their view size for measuring, then at the size the texts are
    // drawn at; the first measure or text opens one sooner), so the first text screen,
    // which may come a second after the first frame, need not: each takes a frame some
    // 40 ms on a phone. Not in the frame that opens the sound.
    if (g.passes >= 3 && g.passes % 2 == 1 && !g.facesOpen) g.facesOpen = !g.painter->openFace();
    // In the other frames, the glyphs texts are mostly made of loaded into the faces
    // opened, a few milliseconds' worth a frame.
    if (g.passes >= 4 && g.passes % 2 == 0 && !g.glyphsIn)
        g.glyphsIn = !g.painter->warmGlyphs(std::chrono::steady_clock::now() + kGlyphsPerFrame);
    // The sound once the first frame is up, while the first screen shows: the device,
    // then the effects, then the music, a piece a frame.
    if (g.passes == 2) {
        std::string error;
        g.audio.open(rt::sdl::MixerAudio::open({}, {}, &error));
        if (!g.audio.mixer()) std::cerr << "jetfall: no sound: " << error << "\n";
    } else if (g.passes == 3 && g.audio.mixer()) {
        g.effects = shippedEffects();
    } else if (!g.effects.empty()) {
        g.audio.mixer()->add(g.effects.back().first, std::move(g.effects.back().second));
        g.effects.pop_back();
        if (g.effects.empty()) g.music = std::make_unique<MusicMaker>(*g.audio.mixer());
    } else if (g.music && g.music->step()) {
        g.music.reset();
    }
}

bool start(Game& g, std::vector<std::string> words)
{
    std::vector<char*> argv;
    static char name[] = "jetfall";
    argv.push_back(name);
    for (std::string& w : words) argv.push_back(w.data());
    std::string error;
    auto options = app::parseOptions(static_cast<int>(argv.size()), argv.data(), &error);
    if (!options) {
        fail("неверный адрес страницы: " + error);
        return false;
    }
    g.options = std::move(*options);
    g.options.assets = kAssets;
    g.options.saveDir = kSaves;
    char* folder = jetfall_page_folder();
    g.options.scoreServer = folder ? folder : "";
    std::free(folder);

    g.window = rt::sdl::Window::open({}, &error);
    if (!g.window) {
        fail("не открылось окно игры: " + error);
        return false;
    }
    // The table as the build wrote it out in lines (looks_lines.hpp), the TOML if they are
    // not there.
    if (const std::string lines = fileBytes(g.options.assets / "looks.lines"); !lines.empty())
        g.looks = web::looksFromLines(lines);
    if (!g.looks) g.looks = rt::LookTable::load(g.options.assets / "looks.toml", &error);
    if (!g.looks) {
        fail(error);
        return false;
    }
    std::vector<rt::sdl::FontSpec> faces;
    // The faces come with the rest of the files, after the game has started.
    for (const core::FontFace& f : core::shippedFonts(kFonts)) faces.push_back({f.name, f.file, f.size});
    g.fonts = rt::sdl::TtfFonts::open(faces, &error);
    if (!g.fonts) {
        fail("нет шрифтов: " + error);
        return false;
    }
    for (const auto& w : g.fonts->warnings()) std::cerr << "jetfall: " << w << "\n";

    g.painter = std::make_unique<rt::sdl::Painter>(g.window->renderer(), *g.looks, g.options.assets / "looks", *g.fonts,
                                                   std::min(g.window->pixelScale(), kMaxLookScale));
    g.painter->setMaxPixelScale(kMaxLookScale);
    g.painter->prepare({"zastavka"});

    g.video = std::make_unique<rt::SimulatedVideo>(g.options.adsAvailable, kVideoSeconds);
    g.store = std::make_unique<rt::IniStore>(kSaves);
    g.store->onCommit([] { jetfall_sync_saves(); });

    rt::Services services;
    services.looks = &*g.looks;
    services.fonts = g.fonts.get();
    services.audio = &g.audio;
    services.storage = g.store.get();
    services.video = g.video.get();
    services.http = &g.http;
    services.dialogs = &g.dialogs;

    g.game = std::make_unique<app::GameHost>(g.options, services, g.options.seed.value_or(std::random_device{}()));
    if (!g.game->start(&error)) {
        fail("неверный адрес страницы: " + error);
        return false;
    }
    g.host = std::make_unique<Host>(*g.game);
    g.loop = g.window->loop(*g.host, *g.painter, g.video.get(), &g.audio);
    return true;
}

std::vector<std::string> urlWords()
{
    char* joined = jetfall_url_words();
    std::vector<std::string> words;
    std::string all = joined ? joined : "";
    std::free(joined);
    if (all.empty()) return words;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = all.find('\x1f', from);
        words.push_back(all.substr(from, at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return words;
}

}  // namespace

// The page was hidden (1) or shown again (0): the progress is saved at once, since a
// hidden page may be closed without another frame.
extern "C" EMSCRIPTEN_KEEPALIVE void jetfall_page_hidden(int hidden)
{
    if (theGame && theGame->loop) theGame->loop->setHidden(hidden != 0);
}

int main()
{
    theGame = new Game;
    if (!start(*theGame, urlWords())) return 1;
    emscripten_set_main_loop(pass, 0, 0);
    return 0;
}
