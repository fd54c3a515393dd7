// The pictures of every look rasterized from their SVGs for one renderer at one pixel
// scale: each animation frame packed with a border into a few large textures. Looks
// are rasterized on worker threads ahead of need (between frames where there are no
// threads), or at once when a frame needs one that is not ready yet. A missing or
// unreadable SVG becomes a striped placeholder.
#pragma once
#include "platform/looks.hpp"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A browser build without threads: a large picture is made a few shapes at a time,
// between frames, so that no frame waits for all of it.
#define JETFALL_STEPPED_LOOKS 1
#else
#define JETFALL_STEPPED_LOOKS 0
#endif

namespace rt::sdl {

// Where one animation frame of a look lies in the atlas.
struct AtlasFrame {
    SDL_Texture* texture = nullptr;  // null if no texture could be made
    SDL_Rect rect{};
    // The part of the frame the texture holds, as fractions of its width and height: a
    // large frame's clear margins are left out of its texture.
    float partX = 0, partY = 0, partW = 1, partH = 1;
    // Every pixel of the frame is fully opaque: what it covers need not be drawn.
    bool opaque = false;
};

// Frames of a look on the CPU (ARGB), each with its border: made by any thread.
struct Raster {
    struct Frame {
        int w = 0, h = 0;  // inside the border
        std::vector<std::uint32_t> pixels;
        // A frame bound for a texture of its own is kept as the surface it was
        // rasterized into (ARGB), edge to edge with no border, and uploaded from there:
        // the texture's clamping repeats its edges as the border would, and a large
        // picture is never held twice on its way to the screen.
        std::shared_ptr<SDL_Surface> surface;
        // The part of the whole frame (fw x fh pixels) the surface holds, from (px, py):
        // a frame bound for a texture of its own loses its clear margins.
        int px = 0, py = 0, fw = 0, fh = 0;
        bool opaque = false;  // every pixel of the whole frame fully opaque
    };
    std::vector<Frame> frames;
    bool placeholder = false;
};

constexpr int kAtlasBorder = 2;

// Rasterizes frames [first, first + count) of a look from its SVG text at a pixel scale.
// Never fails: a missing or unreadable picture gives placeholders.
// With alone, a single frame bound for a texture of its own is kept as its surface.
Raster rasterizeFrames(const Look& look, const std::string& svg, int first, int count, double scale, int maxFrameSide,
                       bool alone = false);

// Frames [first, first + count) of a look read from its SVG in dir, their opaque ones
// marked: what a worker makes for a job.
Raster makeFrames(const Look& look, const std::filesystem::path& dir, int first, int count, double scale,
                  int maxFrameSide, bool alone);

// The browser version's pictures made at build time: the loader's pixels of frames
// [first, first + count) of a look at a scale, as rasterizeFrames would make them,
// written into outDir; makeFrames takes them from the folder "prerendered" beside the
// looks' folder instead of rasterizing them. False if they could not be made or written.
bool writePrerendered(const Look& look, const std::filesystem::path& dir, int first, int count, double scale,
                      int maxFrameSide, const std::filesystem::path& outDir, std::string* error);

class Atlas {
public:
    // With eachFrameAlone, every frame is made on its own, into a texture of its own, when
    // first drawn (a quick preview of a few looks: no page, nothing made for nothing).
    Atlas(SDL_Renderer* renderer, const LookTable& looks, std::filesystem::path dir, double scale,
          bool eachFrameAlone = false);
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // One frame of a look of this table (index already within its frames), rasterized
    // now if it is not ready yet.
    const AtlasFrame& frame(const Look& look, int index);
    bool ready(const Look& look, int index) const { return uploaded_[firstJob_[look.index] + jobOf(look, index)]; }
    // Puts these looks first in the workers' queue (the workers start with the first
    // prepareSome); if wait, also makes them here and returns once they are in.
    void prepare(const std::vector<const Look*>& looks, bool wait);
    // The first call starts the workers; each moves at most count finished jobs in.
    // False once every look is in.
    bool prepareSome(int count);
    // Every look that shares pages is in (full-view ones come when shown).
    bool complete() const { return uploadedJobs_ == residentJobs_; }
    // Begins a painted frame (what is made between frames keeps to the frame's time).
    void beginFrame();
    // Ends a painted frame: full-view pictures unused for a while are given back.
    void endFrame();
    // The frames painted from now on show another screen: before its first full-view
    // picture is made, those the last screens drew and this one has not are given back,
    // so that two screens' pictures are never held at once.
    void newScreen();
    // Puts one frame first in the workers' queue (waking a worker if all have finished)
    // rather than making it here: a frame drawn from elsewhere until it is ready. A
    // full-view one first gives back the last screens' pictures, as frame() would.
    void makeSoon(const Look& look, int index);
    // A frame made elsewhere (as makeFrames makes it for this atlas), taken in when it is
    // first drawn; ignored if the frame is made or being made already.
    void adopt(const Look& look, int index, Raster raster);
    // Whether the frame is waiting for a worker: nobody makes it yet.
    bool queued(const Look& look, int index);
    int maxFrameSide() const { return maxSide_; }
    // Whether the look's pictures are full-view ones, made when shown.
    bool fullView(const Look& look) const { return onDemand_[firstJob_[look.index]]; }
    // Gives one frame of a large look back at once: a look shown one frame at a time,
    // whose next frame is made when it is first drawn.
    void releaseFrame(const Look& look, int index);

    double scale() const { return scale_; }
    // Of the looks that share pages: those in, and all of them.
    int readyLooks() const;
    int total() const;
    int textures() const { return static_cast<int>(pages_.size() + own_.size()); }
    int pageSide() const { return pageSize_; }
    int placeholders() const { return placeholders_; }
    // Looks whose first real picture (not a placeholder) has come in since they were last
    // let go: a count that only grows, as a screen's pictures come.
    std::uint64_t looksPictured() const { return looksPictured_; }

private:
    enum class State : std::uint8_t { Queued, Working, Done, Taken };
    // Frames [first, first + count) of one look: a whole strip, or one large frame.
    struct Job {
        int look, first, count;
    };
    struct Shelf {
        int y, h, x;
    };
    struct Page {
        SDL_Texture* texture;
        std::vector<Shelf> shelves;
        int used;  // height taken by shelves
    };

    int jobOf(const Look& look, int index) const { return perFrame_[look.index] ? index : 0; }
    void startWorkers();
    void work();
    void makeHere();  // without workers: makes queued jobs on this thread for a while
    Raster make(int job) const;
    void take(int job, std::unique_lock<std::mutex>& lock);
    void upload(int job, Raster raster);
    void release(int job);
    void releaseLastScreens();
    AtlasFrame place(const Raster::Frame& frame, bool own);
    SDL_Texture* newTexture(int w, int h);
#if JETFALL_STEPPED_LOOKS
    // Works on a job here until the time is up: its frames once it is made.
    std::optional<Raster> stepOn(int job, std::chrono::steady_clock::time_point until);
#endif

    SDL_Renderer* renderer_;
    const LookTable& looks_;
    std::filesystem::path dir_;
    double scale_;
    int pageSize_;
    int maxSide_;
    std::vector<Job> jobs_;
    std::vector<int> firstJob_;   // by look
    std::vector<bool> perFrame_;  // by look: one job per frame
    std::vector<bool> onDemand_;  // by job: full-view, made when shown
    int residentJobs_ = 0;

    // Main thread only.
    std::vector<std::vector<AtlasFrame>> frames_;
    std::vector<bool> uploaded_;            // by job
    std::vector<std::uint64_t> lastDrawn_;  // by job: the painted frame that last drew it
    std::vector<bool> counted_;             // by look: its placeholder is counted
    std::uint64_t painted_ = 1;
    std::uint64_t screenStart_ = 0;  // the painted frame the current screen began with
    bool screenSwept_ = true;        // its first full-view picture has been made
    int uploadedJobs_ = 0;  // of those that share pages
    std::vector<bool> pictured_;            // by look: a real picture of it has come in
    std::uint64_t looksPictured_ = 0;
    int placeholders_ = 0;
    std::vector<Page> pages_;
    std::vector<SDL_Texture*> own_;  // frames too large to share a page
    bool started_ = false;
    std::chrono::steady_clock::time_point frameStart_{};
    // The job being made here a step at a time (main thread only).
    struct Stepping;
    std::unique_ptr<Stepping> stepping_;

    // Shared with the workers.
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<State> state_;
    std::vector<Raster> rasters_;
    std::deque<int> queue_;
    std::deque<int> finished_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    int running_ = 0;  // workers still in work()
};

}  // namespace rt::sdl
