// The SDL side of the runtime: fonts, the painter that turns draw lists into pixels,
// screenshots, the window and its fixed-step loop, the mixer, the simulated video.
// Nothing outside src/platform/sdl includes SDL; this header only names its types.
#pragma once
#include "platform/audio/audio.hpp"
#include "platform/draw/canvas.hpp"
#include "platform/draw/text_layout.hpp"
#include "platform/looks.hpp"
#include "platform/runtime/touch.hpp"
#include "platform/video.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;

namespace rt::sdl {

// Starts the parts of SDL that work without a display (ttf, image); safe to call twice.
bool initHeadless(std::string* error);

struct FontSpec {
    std::string name;   // the game's font name, e.g. "font01"
    std::string file;   // a .ttf/.otf path
    int size = 24;      // in view pixels
};

// Named fonts through SDL2_ttf. Sizes are measured at view scale so wrapping is the
// same in every window; glyphs are rendered at the window's pixel scale and cached.
class TtfFonts final : public FontMetrics {
public:
    static std::unique_ptr<TtfFonts> open(const std::vector<FontSpec>& specs, std::string* error);
    ~TtfFonts() override;
    double width(std::string_view font, std::string_view text) const override;
    double lineHeight(std::string_view font) const override;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    explicit TtfFonts(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The pictures of every look rasterized for one renderer at one pixel scale.
class Atlas;

// Paints draw lists onto a renderer: the 600 x 1200 view centred on (viewX, viewY),
// letterboxed into the renderer's output.
class Painter {
public:
    Painter(SDL_Renderer* renderer, const LookTable& looks, std::filesystem::path looksDir, TtfFonts& fonts,
            double pixelScale);
    ~Painter();
    // Rasterizes the named looks now (the splash first); the rest may follow lazily.
    void prepare(const std::vector<std::string>& looks);
    // Rasterizes a few more looks; false once all are ready. Called between frames.
    bool prepareSome(int count);
    void paint(const std::vector<DrawCall>& calls, double viewX, double viewY);
    // A simulated video's picture over the whole output.
    void paintVideo(double progress, double frame);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A frame drawn through SDL's software renderer into a 600 x 1200 PNG.
bool saveScreenshot(const std::vector<DrawCall>& calls, double viewX, double viewY, const LookTable& looks,
                    const std::filesystem::path& looksDir, TtfFonts& fonts, const std::filesystem::path& png,
                    std::string* error);

// What the window drives: the game behind its runtime.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual void step(const PointerInput& pointer) = 0;          // one 60 Hz frame
    virtual const std::vector<DrawCall>& draws() const = 0;     // the last frame's
    virtual Point viewCentre() const = 0;
    virtual void suspend() = 0;  // the game leaves the foreground or is about to close
    virtual void resume() {}
};

struct WindowConfig {
    int width = 450, height = 900;
    std::string title = "Jetfall";
};

class Window {
public:
    static std::unique_ptr<Window> open(const WindowConfig& config, std::string* error);
    ~Window();
    SDL_Renderer* renderer() const;
    double pixelScale() const;
    // Runs whole 60 Hz steps from an accumulator and paints after them until the
    // window closes or the process is told to end; both end with host.suspend().
    // While the video covers the screen no step runs.
    void run(WindowHost& host, Painter& painter, SimulatedVideo* video);

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A sound as 16-bit mono samples at 44,100 Hz.
struct Sample {
    std::vector<std::int16_t> pcm;
};

// SDL2_mixer playing sounds made by the game; falls back to the dummy driver when
// there is no audio device, so the game always runs.
class MixerAudio final : public Audio {
public:
    static std::unique_ptr<MixerAudio> open(std::vector<std::pair<std::string, Sample>> sounds, std::string* error);
    ~MixerAudio() override;
    void play(std::string_view sound) override;
    void loop(std::string_view track) override;
    void stop(std::string_view track) override;
    bool playing(std::string_view track) const override;
    void pause(bool paused) override;

    struct Impl;

private:
    explicit MixerAudio(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt::sdl
