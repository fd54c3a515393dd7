#include "platform/sdl/backend.hpp"
#include "platform/sdl/letterbox.hpp"
#include "platform/sdl/pointer_queue.hpp"
#include "platform/sdl/process_clock.hpp"

#include <SDL.h>

#include <sys/resource.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace rt::sdl {

namespace {

constexpr double kStep = 1.0 / 60;
// A stall (a dragged window, a slow disk) costs at most this many steps at once.
constexpr double kMaxBacklog = 5 * kStep;
// Looks moved into the atlas after each present while the rest are rasterized.
constexpr int kLooksPerFrame = 6;
// A new size is rasterized for once the window has stopped changing for this long.
constexpr double kResizeSettle = 0.25;

}  // namespace

struct Window::Impl {
    ~Impl()
    {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    Letterbox box() const
    {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        return Letterbox::fit(ow, oh);
    }

    // Window coordinates (points) to output pixels: they differ on HiDPI screens.
    void toOutput(double& x, double& y) const
    {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        if (ww > 0) x *= static_cast<double>(ow) / ww;
        if (wh > 0) y *= static_cast<double>(oh) / wh;
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool vsync = false;
    bool uncapped = false;
};

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string* error)
{
    // One tap, one event: touches do not also arrive as mouse clicks, nor clicks as touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The phone's Back key reaches the game as a key, which decides what it means.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (!initHeadless(error)) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#if defined(__EMSCRIPTEN__)
    // A page draws with WebGL only: its window is made for OpenGL at once, or SDL's
    // renderer makes it again for that (the canvas sized and measured once more).
    flags |= SDL_WINDOW_OPENGL;
#endif
    impl->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(config.width, 1), std::max(config.height, 1), flags);
    if (!impl->window) {
        if (error) *error = std::string("window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(impl->window, 120, 240);
    impl->uncapped = config.uncapped;
    impl->renderer = SDL_CreateRenderer(impl->window, -1,
                                        SDL_RENDERER_ACCELERATED | (config.uncapped ? 0 : SDL_RENDERER_PRESENTVSYNC));
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        if (error) *error = std::string("renderer: ") + SDL_GetError();
        return nullptr;
    }
    // Text input is on only while a text field is in front, so a phone shows its
    // keyboard only then.
    SDL_StopTextInput();
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(impl->renderer, &info) == 0) impl->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

SDL_Renderer* Window::renderer() const
{
    return impl_->renderer;
}

double Window::pixelScale() const
{
    return impl_->box().scale;
}

// The window's loop, one pass at a time: run() repeats passes, and a host that owns
// the frame callback (the browser) calls them from it.
struct Window::Loop::State {
    State(Window::Impl& window, WindowHost& h, Painter& p, SimulatedVideo* v, Audio* a, bool byDisplay)
        : w(window), host(h), painter(p), video(v), audio(a), paced(byDisplay)
    {
        freq = static_cast<double>(SDL_GetPerformanceFrequency());
        prev = seconds();
        // Without a working vsync the loop sleeps instead of presenting frames nobody asked for.
        throttle = !w.vsync && !paced && !w.uncapped;
        SDL_GetRendererOutputSize(w.renderer, &ow, &oh);
    }

    double seconds() const { return static_cast<double>(SDL_GetPerformanceCounter()) / freq; }

    void press(double x, double y)
    {
        const PointerInput p = w.box().toView(x, y, true);
        if (video && video->showing() && videoCloseHit(p.x, p.y)) video->close();
        pointer.press(p.x, p.y);
    }
    void release(double x, double y)
    {
        const PointerInput p = w.box().toView(x, y, false);
        pointer.release(p.x, p.y);
    }
    void move(double x, double y)
    {
        const PointerInput p = w.box().toView(x, y, false);
        pointer.move(p.x, p.y);
    }

    void handle(const SDL_Event& e)
    {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                quit = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                background = true;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                background = false;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        focusLost = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focusLost = false;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        minimized = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        minimized = false;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        repaint = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                double x = e.button.x, y = e.button.y;
                w.toOutput(x, y);
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    press(x, y);
                else
                    release(x, y);
                break;
            }
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                double x = e.motion.x, y = e.motion.y;
                w.toOutput(x, y);
                move(x, y);
                break;
            }
            case SDL_TEXTINPUT:
                if (textOn) host.text(e.text.text);
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode k = e.key.keysym.sym;
                const Uint16 mod = e.key.keysym.mod;
                if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
                    // Escape on the desktop, the Back key on a phone. Over the video it is
                    // the video's: it closes it, as the cross does, and the game never sees
                    // it (kept for later it would act on the screen the video was paid from).
                    if (video && video->showing())
                        video->close();
                    else if (!e.key.repeat)
                        host.back();
                } else if (k == SDLK_BACKSPACE) {
                    host.textKey(TextKey::Backspace);
                } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
                    host.textKey(TextKey::Enter);
                } else if (textOn && ((k == SDLK_v && (mod & KMOD_CTRL)) || (k == SDLK_INSERT && (mod & KMOD_SHIFT)))) {
                    if (char* clip = SDL_GetClipboardText()) {
                        host.text(clip);
                        SDL_free(clip);
                    }
                }
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // The first finger down is the pointer until it lifts; others are ignored.
                int fw = 0, fh = 0;
                SDL_GetRendererOutputSize(w.renderer, &fw, &fh);
                const double x = e.tfinger.x * fw, y = e.tfinger.y * fh;
                if (e.type == SDL_FINGERDOWN && !fingerDown) {
                    fingerDown = true;
                    finger = e.tfinger.fingerId;
                    press(x, y);
                } else if (fingerDown && e.tfinger.fingerId == finger) {
                    if (e.type == SDL_FINGERUP) {
                        fingerDown = false;
                        release(x, y);
                    } else if (e.type == SDL_FINGERMOTION) {
                        move(x, y);
                    }
                }
                break;
            }
            default:
                break;
        }
    }

    void present()
    {
        const Point c = host.viewCentre();
        // The video covers the whole window: while it plays, the screen under it is not
        // drawn, and its large pictures make way for the video's, as at a change of screen.
        const bool videoShown = video && video->showing();
        if (const std::uint64_t screen = host.drawnScreen(); screen != lastScreen || videoShown != lastVideo) {
            lastScreen = screen;
            lastVideo = videoShown;
            painter.newScreen();
        }
        if (videoShown)
            painter.paintVideo(video->progress(), video->elapsed() * 60);
        else
            painter.paint(host.draws(), c.x, c.y);
        SDL_RenderPresent(w.renderer);
        const double now = seconds();
        if (presented == 0) {
            firstFrameMs = millisecondsSinceProcessStart();
            host.shown();
        } else if (w.uncapped) {
            frameMs.push_back((now - lastPresent) * 1000);
        }
        lastPresent = now;
        ++presented;
    }

    // Moves finished pictures in; once all are, what their making freed goes back to
    // the system rather than waiting in the allocator.
    void prepareLooks()
    {
        const bool more = painter.prepareSome(kLooksPerFrame);
        if (!more && !trimmed) {
            trimmed = true;
#if defined(__GLIBC__)
            malloc_trim(0);
#endif
        }
    }

    // The measurement the uncapped window ends with.
    void report() const
    {
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) {
            return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
        };
        double sum = 0;
        for (double v : sorted) sum += v;
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        std::fprintf(
            stderr, "first-frame-ms %.1f frames %ld fps %.1f frame-ms-median %.3f frame-ms-p99 %.3f peak-rss-kib %ld\n",
            firstFrameMs, presented, sum > 0 ? 1000.0 * static_cast<double>(sorted.size()) / sum : 0.0, at(0.5),
            at(0.99), use.ru_maxrss);
    }

    // Enters or leaves the state of a game that is not in front.
    void setSuspended(bool away)
    {
        if (away == suspended) return;
        suspended = away;
        pointer.reset();
        if (suspended) {
            host.suspend();
            if (audio) audio->pause(true);
        } else {
            if (audio) audio->pause(false);
            host.resume();
            backlog = 0;
            prev = seconds();
        }
    }

    bool pass()
    {
        if (quit) return false;
        // Taps made while the video is up are the video's, even if it closes on the first.
        if (video && video->showing()) videoShown = true;
        if (host.wantsText() != textOn) {
            textOn = !textOn;
            if (textOn)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        }
        SDL_Event e;
        if (suspended && !paced && SDL_WaitEventTimeout(&e, 100)) handle(e);
        while (SDL_PollEvent(&e)) handle(e);
        if (quit) {
            if (!suspended) host.suspend();
            return false;
        }

        setSuspended(background || minimized || focusLost || hidden);
        const double now = seconds();
        double dt = now - prev;
        prev = now;
        if (suspended) {
            // Still on screen behind another window: keep the last frame there.
            if (!minimized && !background && !hidden && repaint) present();
            repaint = false;
            return true;
        }

        int nw = 0, nh = 0;
        SDL_GetRendererOutputSize(w.renderer, &nw, &nh);
        if (nw != ow || nh != oh) {
            ow = nw;
            oh = nh;
            resizedAt = now;
            repaint = true;
        }
        if (resizedAt >= 0 && now - resizedAt > kResizeSettle) {
            painter.setPixelScale(Letterbox::fit(ow, oh).scale);
            resizedAt = -1;
        }

        if (video && video->showing()) {
            // The video holds the screen: the game waits and its music with it.
            if (!videoPaused && audio) audio->pause(true);
            videoPaused = true;
            pointer.swallowUntilRelease();
            video->advance(std::min(dt, 0.1));
            backlog = 0;
            present();
            prepareLooks();
            if (throttle) SDL_Delay(1);
            return true;
        }
        if (videoShown) {
            videoShown = false;
            pointer.swallowUntilRelease();
            if (videoPaused && audio) audio->pause(false);
            videoPaused = false;
            dt = 0;
        }

        // A vsync period close to a step is taken as exactly one, so steps do not beat
        // against the display.
        if (!throttle && std::abs(dt - kStep) < 0.0005) dt = kStep;
        backlog = std::min(backlog + dt, kMaxBacklog);
        // Uncapped, a frame is one step however long it took.
        if (w.uncapped) backlog = kStep;
        int steps = 0;
        while (backlog >= kStep && !(video && video->showing()) && !host.closing()) {
            host.step(pointer.next());
            backlog -= kStep;
            ++steps;
        }
        if (host.closing()) {
            // The game asked to close (Back on the menu): as a closed window does.
            quit = true;
            if (!suspended) host.suspend();
            return false;
        }
        if (steps > 0 || repaint || !throttle) {
            present();
            repaint = false;
        } else {
            SDL_Delay(1);
        }
        prepareLooks();

        if (!throttle && !paced) {
            // Presents that do not wait for the display mean vsync is not there after all.
            fastLoops = seconds() - now < 0.004 ? fastLoops + 1 : 0;
            if (fastLoops > 30) throttle = true;
        }
        return true;
    }

    Window::Impl& w;
    WindowHost& host;
    Painter& painter;
    SimulatedVideo* video;
    Audio* audio;
    // Called once per display frame by whoever owns the frame callback: never sleeps.
    const bool paced;

    PointerQueue pointer;
    bool quit = false;
    bool background = false, minimized = false, focusLost = false, hidden = false, suspended = false;
    bool fingerDown = false;
    SDL_FingerID finger = 0;
    bool videoShown = false, videoPaused = false;
    bool repaint = false;
    bool textOn = false;  // SDL text input is on: a text field is in front
    double freq = 1, prev = 0;
    double backlog = kStep;  // the first frame is stepped before it is shown
    bool throttle = true;
    int fastLoops = 0;
    int ow = 0, oh = 0;
    double resizedAt = -1;
    long presented = 0;
    std::uint64_t lastScreen = 0;
    bool lastVideo = false;
    bool trimmed = false;
    double lastPresent = 0, firstFrameMs = -1;
    std::vector<double> frameMs;  // between presents, uncapped
};

Window::Loop::Loop(std::unique_ptr<State> state) : state_(std::move(state)) {}
Window::Loop::~Loop() = default;

bool Window::Loop::pass()
{
    return state_->pass();
}

void Window::Loop::setHidden(bool hidden)
{
    state_->hidden = hidden;
    state_->setSuspended(state_->background || state_->minimized || state_->focusLost || hidden);
}

std::unique_ptr<Window::Loop> Window::loop(WindowHost& host, Painter& painter, SimulatedVideo* video, Audio* audio)
{
    return std::unique_ptr<Loop>(new Loop(std::make_unique<Loop::State>(*impl_, host, painter, video, audio, true)));
}

void Window::run(WindowHost& host, Painter& painter, SimulatedVideo* video, Audio* audio)
{
    Loop::State state(*impl_, host, painter, video, audio, false);
    while (state.pass()) {
    }
    if (impl_->uncapped) state.report();
}

}  // namespace rt::sdl
