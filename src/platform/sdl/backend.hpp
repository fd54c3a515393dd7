// The SDL side of the runtime: fonts, the painter that turns draw lists into pixels,
// screenshots, the window and its fixed-step loop, the mixer, the simulated video.
// Nothing outside src/platform/sdl includes SDL; this header only names its types.
#pragma once
#include "platform/audio/audio.hpp"
#include "platform/dialogs/overlay.hpp"
#include "platform/draw/canvas.hpp"
#include "platform/draw/text_layout.hpp"
#include "platform/looks.hpp"
#include "platform/runtime/touch.hpp"
#include "platform/video.hpp"

#include <chrono>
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
    std::string name;  // the game's font name, e.g. "font01"
    std::string file;  // a .ttf/.otf path
    int size = 24;     // in view pixels
};

// Named fonts through SDL2_ttf. Sizes are measured at view scale so wrapping is the
// same in every window; glyphs are rendered at the window's pixel scale and cached by
// the painter. A name that is not in the table is measured and drawn in the first font.
class TtfFonts final : public FontMetrics {
public:
    // Null (with the reason) only when no font at all opens; a font whose file does
    // not open is replaced by the first one that did and named in warnings().
    static std::unique_ptr<TtfFonts> open(const std::vector<FontSpec>& specs, std::string* error);
    ~TtfFonts() override;
    double width(std::string_view font, std::string_view text) const override;
    double lineHeight(std::string_view font) const override;
    const std::vector<std::string>& warnings() const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    explicit TtfFonts(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// What the painter holds, for the benchmarks and the tests.
struct PainterStats {
    std::uint64_t textRasterized = 0;  // lines rendered by SDL2_ttf so far
    int textCached = 0;                // line textures held now
    std::size_t textBytes = 0;         // their pixels
    int looksReady = 0, looksTotal = 0;
    int atlasTextures = 0;
    int placeholders = 0;  // looks whose picture is missing or unreadable
    double atlasScale = 1;
    // The last painted frame: the pixels its quads covered in the view (rotated ones by
    // their size), the quads, and the view's own pixels.
    std::uint64_t pixelsDrawn = 0, quadsDrawn = 0, viewPixels = 0;
};

// Quick previews of a few looks (every frame of each), made on a thread of their own
// before there is a painter, e.g. while the window opens, and handed to it by prepare.
class EarlyPreviews {
public:
    EarlyPreviews(const LookTable& looks, std::filesystem::path looksDir, const std::vector<std::string>& names);
    // Of the frames a draw list shows (a screen's first, drawn before the window opens):
    // each sprite's and background's picture as drawn.
    static std::unique_ptr<EarlyPreviews> ofFrame(const LookTable& looks, std::filesystem::path looksDir,
                                                  const std::vector<DrawCall>& frame);
    // The looks previewed, in the order they are first wanted: what prepare is given.
    std::vector<std::string> names() const;
    ~EarlyPreviews();
    EarlyPreviews(const EarlyPreviews&) = delete;
    EarlyPreviews& operator=(const EarlyPreviews&) = delete;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    EarlyPreviews();
    std::unique_ptr<Impl> impl_;
};

// Paints draw lists onto a renderer: the 600 x 1200 view centred on (viewX, viewY),
// letterboxed into the renderer's output with black bars. The painter must go before
// its renderer does.
class Painter {
public:
    // pixelScale: the output pixels per view pixel the looks are rasterized for.
    Painter(SDL_Renderer* renderer, const LookTable& looks, std::filesystem::path looksDir, TtfFonts& fonts,
            double pixelScale);
    ~Painter();
    // Starts the worker threads on the named looks (the splash) first, then on every
    // other look. At a pixel scale of 0.6 or less it returns once the named looks are
    // made; above, it returns at once, and until the workers have made them sharp the
    // named looks, and from then on any picture a frame needs before the workers have
    // made it (a screen's full-view pictures), are drawn from a quick quarter-density
    // preview, so no first frame waits for a full-size picture. Without it (screenshots)
    // a look is rasterized the first time a frame needs it.
    // Previews made early (of these looks or others) are taken over rather than made again.
    void prepare(const std::vector<std::string>& looks, EarlyPreviews* early = nullptr);
    // Starts the workers if prepare did not; each call moves at most count finished
    // pictures into the atlas. False once all are ready. Called between frames (the
    // window's loop does it after every present).
    bool prepareSome(int count);
    // A new output density (the window was resized): the looks are rasterized again in
    // the background through prepareSome and drawn from the old pictures until then.
    void setPixelScale(double pixelScale);
    // The looks are never rasterized denser than this (drawn scaled up beyond it), to
    // keep the pictures of a very dense screen within a phone's memory.
    void setMaxPixelScale(double maxScale);
    double pixelScale() const;
    void paint(const std::vector<DrawCall>& calls, double viewX, double viewY);
    // The next paint shows another screen: the last screen's full-view pictures are given
    // back before the new one's are made.
    void newScreen();
    // A simulated video's picture over the whole output, instead of the screen's draw
    // list: the look adsim filling the view, animated by the game frames elapsed, a
    // progress bar (0..1) and a close cross in the top-right corner.
    void paintVideo(double progress, double elapsedFrames);
    PainterStats stats() const;
    // Opens the next font face not open yet: at its view size for measuring, then at the
    // pixel size the last frame drew its texts at (opening one parses the face file: the
    // browser version opens them between frames before the first text screen needs them).
    // False once every face is open at both.
    bool openFace();
    // Loads the glyphs a text is most likely made of (the Russian letters, the digits, the
    // marks) into the faces already open, at both sizes, until the time is up: a new
    // screen's texts then measure and draw without loading them. False once all are in.
    bool warmGlyphs(std::chrono::steady_clock::time_point until);
    // For measuring only: every call drawn as it comes (each outlined text as its five
    // draws, whatever covers it), as the painter did before it learnt better.
    void setPlain(bool plain);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether a tap at view coordinates (0..600, 0..1200) falls on the video's close cross.
bool videoCloseHit(double x, double y);

// Frames drawn through SDL's software renderer into 600 x 1200 PNGs; keeps the looks it
// has rasterized from one shot to the next. Works with no display.
class Screenshotter {
public:
    Screenshotter(const LookTable& looks, std::filesystem::path looksDir, TtfFonts& fonts);
    ~Screenshotter();
    bool save(const std::vector<DrawCall>& calls, double viewX, double viewY, const std::filesystem::path& png,
              std::string* error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One frame drawn through SDL's software renderer into a 600 x 1200 PNG.
bool saveScreenshot(const std::vector<DrawCall>& calls, double viewX, double viewY, const LookTable& looks,
                    const std::filesystem::path& looksDir, TtfFonts& fonts, const std::filesystem::path& png,
                    std::string* error);

// What the window drives: the game behind its runtime.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual void step(const PointerInput& pointer) = 0;      // one 60 Hz frame
    virtual const std::vector<DrawCall>& draws() const = 0;  // the last frame's
    virtual Point viewCentre() const = 0;
    virtual void suspend() = 0;  // the game leaves the foreground or is about to close
    virtual void resume() {}
    virtual void back() {}                          // the Back key (Escape) went down
    virtual bool closing() const { return false; }  // the game asked to close
    // The first frame is on screen: the moment to start what could wait for it.
    virtual void shown() {}
    // Changes whenever draws() come from another screen than before.
    virtual std::uint64_t drawnScreen() const { return 0; }
    // While true, a text field is in front: the window takes text input (the system's
    // input methods, the phone's on-screen keyboard) and hands it to text().
    virtual bool wantsText() const { return false; }
    // Typed or pasted UTF-8 text.
    virtual void text(std::string_view utf8) {}
    // Backspace and Enter, whether or not text is wanted (Escape and the phone's Back
    // key come as back(): a dialog in front takes them as its cancel).
    virtual void textKey(TextKey key) {}
};

struct WindowConfig {
    int width = 450, height = 900;
    std::string title = "Jetfall";
    // For measuring only: no vsync and no pacing, one step a frame as fast as frames
    // come, and a report of the frame times on standard error at the end.
    bool uncapped = false;
};

class Window {
public:
    static std::unique_ptr<Window> open(const WindowConfig& config, std::string* error);
    ~Window();
    SDL_Renderer* renderer() const;
    // Output pixels per view pixel of the letterboxed view, as the window stands now.
    double pixelScale() const;
    // Runs whole 60 Hz steps from an accumulator and paints after them until the
    // window closes, the process is told to end or the game asks to close; each ends
    // with host.suspend().
    // While the video covers the screen no step runs. Leaving the foreground suspends
    // the host once and pauses the audio (either may be null) until the game returns.
    void run(WindowHost& host, Painter& painter, SimulatedVideo* video, Audio* audio);

    // The same loop for a host whose platform calls it once per display frame (a
    // browser's animation frame): pass() runs one turn of it, never sleeping, and is
    // false once the loop has ended as run() would (after host.suspend()).
    class Loop {
    public:
        ~Loop();
        bool pass();
        // The page was hidden or shown again, told at once: a hidden page gets no more
        // passes in which the window could notice, so suspending happens here.
        void setHidden(bool hidden);

        struct State;

    private:
        friend class Window;
        explicit Loop(std::unique_ptr<State> state);
        std::unique_ptr<State> state_;
    };
    std::unique_ptr<Loop> loop(WindowHost& host, Painter& painter, SimulatedVideo* video, Audio* audio);

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A sound as 16-bit mono samples at 44,100 Hz.
struct Sample {
    std::vector<std::int16_t> pcm;
};

// A sound that takes a while to make (the music): made on a worker thread after open.
struct LaterSample {
    std::string name;
    std::function<Sample()> make;
};

// SDL2_mixer playing sounds made by the game; falls back to the dummy driver when
// there is no audio device, so the game always runs. A track asked to loop before its
// sound is made starts as soon as it is, and counts as playing meanwhile.
class MixerAudio final : public Audio {
public:
    // Null (with the reason) only when not even the dummy driver opens.
    static std::unique_ptr<MixerAudio> open(std::vector<std::pair<std::string, Sample>> sounds,
                                            std::vector<LaterSample> later, std::string* error);
    ~MixerAudio() override;
    void play(std::string_view sound) override;
    // Starts a track looping on a channel of its own; a track already looping goes on.
    void loop(std::string_view track) override;
    void stop(std::string_view track) override;
    bool playing(std::string_view track) const override;
    void pause(bool paused) override;
    // A sound made by the caller, after open: a track already asked to loop starts.
    void add(std::string name, Sample sample);
    // The channels of a sound laid out as the device plays it (44,100 Hz, 16-bit, each
    // sample once per channel), or 0 when the device plays another rate or format.
    int deviceChannels() const;
    // A sound already laid out so (frames * deviceChannels() samples, from SDL_malloc),
    // taken over as it is.
    void addLaidOut(std::string name, std::int16_t* samples, std::size_t count);
    // Blocks until every later sound is made (tests, benchmarks; without threads, makes
    // them here).
    void waitForLater();

    struct Impl;

private:
    explicit MixerAudio(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt::sdl
