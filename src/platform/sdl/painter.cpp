#include "platform/sdl/atlas.hpp"
#include "platform/sdl/backend.hpp"
#include "platform/sdl/fonts_impl.hpp"
#include "platform/sdl/letterbox.hpp"
#include "platform/sdl/text_cache.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#if defined(__linux__)
#include <sched.h>
#endif

namespace rt::sdl {

namespace {

constexpr double kViewW = 600, kViewH = 1200;
// Below this density the looks themselves are nearly as quick to make as a preview.
constexpr double kPreviewAbove = 0.6;
constexpr double kPreviewScale = 0.25;

// The close cross of the video, in view coordinates.
constexpr double kCloseX = 548, kCloseY = 52, kCloseHalf = 26, kCloseHit = 48;

SDL_Color colourOf(Colour c, double alpha)
{
    const double a = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    return SDL_Color{static_cast<Uint8>(c & 0xFF), static_cast<Uint8>((c >> 8) & 0xFF),
                     static_cast<Uint8>((c >> 16) & 0xFF), static_cast<Uint8>(std::lround(a * 255))};
}

// Room coordinates to output pixels for one painted frame.
struct Transform {
    Letterbox box;
    double left = 0, top = 0;  // the room point at the view's top-left corner
    double x(double rx) const { return box.x + (rx - left) * box.scale; }
    double y(double ry) const { return box.y + (ry - top) * box.scale; }
};

// The frame a sprite shows: its frame number's floor, modulo the look's frames.
int frameIndex(const Look& look, double frame)
{
    const double fi = std::isfinite(frame) ? std::floor(frame) : 0;
    const long long n = std::max(look.frames, 1);
    return static_cast<int>(((static_cast<long long>(std::fmod(fi, static_cast<double>(n))) % n) + n) % n);
}

// Previews are never so large that a renderer could not hold them.
constexpr int kPreviewMaxSide = 4096;

#if JETFALL_STEPPED_LOOKS
// With one thread, a new screen's previews are made for this long a frame (after the
// page's first frame, which makes all it shows); the pictures not made yet come in
// over the next frames.
constexpr auto kPreviewBudget = std::chrono::milliseconds(12);
// What a frame draws of a look whose preview is not made yet: nothing.
const AtlasFrame kNotYet{};
#endif

struct Wanted {
    const Look* look;
    int index;
};

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
// The cores this process may run on.
std::size_t usableCores()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}
#endif

// Each wanted frame's preview, made on as many threads as help (at most one per core).
std::vector<Raster> makePreviews(const std::vector<Wanted>& wanted, const std::filesystem::path& dir)
{
    std::vector<Raster> made(wanted.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t k = next++; k < wanted.size(); k = next++)
            made[k] = makeFrames(*wanted[k].look, dir, wanted[k].index, 1, kPreviewScale, kPreviewMaxSide, true);
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    work();
#else
    const std::size_t helpers = std::min<std::size_t>(wanted.size(), usableCores()) - 1;
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < helpers; ++k) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
#endif
    return made;
}

}  // namespace

struct EarlyPreviews::Impl {
    std::vector<Wanted> wanted;
    std::vector<Raster> made;
    std::thread maker;
    bool taken = false;
    void start(std::filesystem::path dir)
    {
        if (wanted.empty()) return;
        const auto make = [this, dir = std::move(dir)] { made = makePreviews(wanted, dir); };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        make();
#else
        maker = std::thread(make);
#endif
    }
    void finish()
    {
        if (maker.joinable()) maker.join();
    }
};

EarlyPreviews::EarlyPreviews(const LookTable& looks, std::filesystem::path looksDir,
                             const std::vector<std::string>& names)
    : impl_(std::make_unique<Impl>())
{
    for (const std::string& name : names) {
        if (const Look* look = looks.find(name)) {
            for (int f = 0; f < std::max(look->frames, 1); ++f) impl_->wanted.push_back({look, f});
        }
    }
    impl_->start(std::move(looksDir));
}

EarlyPreviews::EarlyPreviews() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<EarlyPreviews> EarlyPreviews::ofFrame(const LookTable& looks, std::filesystem::path looksDir,
                                                      const std::vector<DrawCall>& frame)
{
    std::unique_ptr<EarlyPreviews> early(new EarlyPreviews);
    std::vector<Wanted>& wanted = early->impl_->wanted;
    for (const DrawCall& call : frame) {
        const Look* look = nullptr;
        int index = 0;
        if (const auto* s = std::get_if<SpriteCall>(&call)) {
            look = looks.find(s->look);
            if (look) index = frameIndex(*look, s->frame);
        } else if (const auto* b = std::get_if<BackgroundCall>(&call)) {
            look = looks.find(b->look);
        }
        if (!look) continue;
        // Many sprites share a look: each frame of it once.
        const bool seen = std::any_of(wanted.begin(), wanted.end(),
                                      [&](const Wanted& w) { return w.look == look && w.index == index; });
        if (!seen) wanted.push_back({look, index});
    }
    early->impl_->start(std::move(looksDir));
    return early;
}

std::vector<std::string> EarlyPreviews::names() const
{
    std::vector<std::string> names;
    for (const Wanted& w : impl_->wanted) {
        if (std::find(names.begin(), names.end(), w.look->name) == names.end()) names.push_back(w.look->name);
    }
    return names;
}

EarlyPreviews::~EarlyPreviews()
{
    impl_->finish();
}

struct Painter::Impl {
    Impl(SDL_Renderer* r, const LookTable& l, std::filesystem::path d, TtfFonts& f, double scale)
        : renderer(r),
          looks(l),
          dir(std::move(d)),
          metrics(f),
          fonts(f.impl()),
          lines(r, f.impl()),
          atlas(std::make_unique<Atlas>(r, l, dir, scale))
    {
    }

    // From the pictures being made for a new density as soon as they are there; a
    // prepared look from its quick preview until its own pictures are made.
    const AtlasFrame& frameOf(const Look& look, int index)
    {
        if (next && next->ready(look, index)) return next->frame(look, index);
        if (atlas->ready(look, index)) return atlas->frame(look, index);
        if (preview && previewed[look.index]) return preview->frame(look, index);
        // Once the workers make the looks, a picture a frame needs before they have is
        // shown from a quick preview while they make it sharp (a screen's first frame
        // never waits for its full-view pictures); not the video's scenes, which come
        // one at a time.
        if (previewable(look)) {
            Atlas& p = previews();
#if JETFALL_STEPPED_LOOKS
            if (std::chrono::steady_clock::now() >= previewUntil && p.queued(look, index)) return kNotYet;
#endif
            previewed[look.index] = true;
            atlas->makeSoon(look, index);
            return p.frame(look, index);
        }
        return atlas->frame(look, index);
    }
    void dropPreviewWhenDone();
    Atlas& previews()
    {
        if (!preview) {
            preview = std::make_unique<Atlas>(renderer, looks, dir, kPreviewScale, true);
            previewed.assign(looks.all().size(), false);
        }
        return *preview;
    }
    // Whether a frame not ready yet is to be shown from its preview meanwhile: once the
    // workers make the looks, except the video's scenes, which come one at a time.
    bool previewable(const Look& look) const
    {
#if JETFALL_STEPPED_LOOKS
        // With one thread a screen's large pictures of several frames are made a step at
        // a time too, shown from their previews meanwhile; the video's scenes are still
        // made whole as each comes.
        if (eager && !next && look.frames > 1 && atlas->fullView(look)) return !inVideo;
#endif
        return eager && !next && !(look.frames > 1 && atlas->fullView(look));
    }
    // Makes the previews a frame is about to need all at once, side by side.
    void previewAhead(const std::vector<DrawCall>& calls, std::size_t first);
    void endFrame()
    {
        lines.endFrame();
        atlas->endFrame();
        if (next) next->endFrame();
    }
    Transform begin(double left, double top);
    void drawBackground(const Transform& t, const BackgroundCall& call);
    void drawSprite(const Transform& t, const SpriteCall& call);
    void drawTexts(const Transform& t, const TextCall* const* run, std::size_t count);
    void drawOutlined(const Transform& t, const TextCall& fill, Colour edge);
    // Whether the call covers the whole view with opaque pixels (what is under it is
    // never seen).
    bool coversView(const Transform& t, const DrawCall& call);
    // Black outside the view and, unless covered, inside it.
    void clear(const Transform& t, bool covered);
    // Counts the pixels of a quad that land in the view.
    void tally(const Transform& t, double x, double y, double w, double h);
    void drawRect(const Transform& t, const RectCall& call);
    void clip(const Transform& t, const SDL_Rect& view, const ClipCall& call);
    void unknownLook(const Transform& t, double x, double y);
    void thickLine(double x1, double y1, double x2, double y2, double width, SDL_Color c);
    const std::vector<PlacedLine>& layout(const TextCall& call, double& dx, double& dy);

    SDL_Renderer* renderer;
    const LookTable& looks;
    std::filesystem::path dir;
    const TtfFonts& metrics;
    TtfFonts::Impl& fonts;
    TextCache lines;
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<Atlas> next;  // being rasterized for a new pixel scale
    // The prepared looks at a low density, shown while the workers make them sharp, so
    // the first frame of a dense screen need not wait for a full-size splash.
    std::unique_ptr<Atlas> preview;
    std::vector<bool> previewed;

    // Most texts stand still from frame to frame: the layouts of the last few are kept.
    struct Laid {
        TextCall call;
        std::vector<PlacedLine> lines;
        std::uint64_t used = 0;  // the last frame that drew it
    };
    std::vector<Laid> laid;
    std::uint64_t paintedFrames = 0;
    bool eager = false;  // prepared: the workers make the looks
    bool plain = false;  // every call drawn as it comes (for measuring)
    std::uint64_t pixelsDrawn = 0, quadsDrawn = 0, viewPixels = 0;
    std::vector<const TextCall*> run;
    double maxScale = INFINITY;
    double lastScale = 0;  // the view's output pixels per view pixel in the last frame
    int videoScene = -1;  // the video's frame last painted
    bool laidNew = false;  // this frame has laid out a text not laid out before
    // Where warmGlyphs goes on: the face, at its view size (0) or its drawing size (1),
    // and the next glyph.
    std::size_t warmFace = 0, warmGlyph = 0;
    int warmSize = 0;
#if JETFALL_STEPPED_LOOKS
    bool inVideo = false;  // painting the video
    bool firstPainted = false;
    std::chrono::steady_clock::time_point previewUntil = std::chrono::steady_clock::time_point::max();
#endif

#if defined(__EMSCRIPTEN__)
    // A page has no black bars: each bar around the view shows the view's edge continued,
    // the edge's colours smoothed along it (drawn into a strip of a few pixels) and
    // stretched outward. Now and then (and at each new screen) the view is painted into
    // a texture of its own to read its edges from; in between it is painted straight
    // onto the screen, the bars from the last reading. The four strips share one texture,
    // so that a reading is one change of the renderer's target and back; before the
    // first reading (the first frame) the view's own edge rows are stretched outward.
    Transform intoView(Transform t);
    void barsFirst(const Letterbox& box);
    void outOfView(const Letterbox& box);
    void drawBars(const Letterbox& box);
    void readEdges();
    void dropViewTextures();
    int edgeDepth() const;
    SDL_Texture* viewTexture = nullptr;
    int viewW = 0, viewH = 0;
    SDL_Texture* edges = nullptr;  // the strips of the top, bottom, left and right edges
    bool inView = false;     // this frame's view goes into viewTexture
    bool barsDirect = false;  // this frame's bars come from the last reading
    bool haveEdges = false;
    bool edgesPending = false;  // the view's texture holds a view whose edges are not read yet
    double edgeScale = 1;
    int sinceReading = 0;
    int freshFrames = 0;  // frames of a new screen still read each (it fades in, or its pictures come)
    // The atlas and its looks pictured at the last reading: a look's first picture come in
    // since (a backdrop made late, a placeholder replaced) has the edges read once more.
    const Atlas* readAtlas = nullptr;
    std::uint64_t readPictured = 0;
#endif
};

#if defined(__EMSCRIPTEN__)
namespace {
// Samples along an edge: few enough to smooth the stars and the glints of a backdrop
// away, enough to follow its colours.
constexpr int kEdgeSamples = 24;
// The edge strip read for those colours, in view pixels.
constexpr int kEdgeDepth = 3;
// Painted frames between two readings of the edges, and the first frames of a screen,
// each of which is read.
constexpr int kReadEvery = 20;
constexpr int kFreshFrames = 12;
// The strips in their texture: each a block of its samples with one more at either end
// (the edge's first and last pixels again) and three deep, so that the stretched middle
// row of samples blends with its own block only.
constexpr int kEdgesW = kEdgeSamples + 2 + 6, kEdgesH = kEdgeSamples + 2;
constexpr SDL_Rect kEdgeBlocks[4] = {{0, 0, kEdgeSamples + 2, 3},
                                     {0, 3, kEdgeSamples + 2, 3},
                                     {kEdgeSamples + 2, 0, 3, kEdgeSamples + 2},
                                     {kEdgeSamples + 5, 0, 3, kEdgeSamples + 2}};
constexpr SDL_Rect kEdgeSampled[4] = {{1, 1, kEdgeSamples, 1},
                                      {1, 4, kEdgeSamples, 1},
                                      {kEdgeSamples + 3, 1, 1, kEdgeSamples},
                                      {kEdgeSamples + 6, 1, 1, kEdgeSamples}};
}  // namespace

void Painter::Impl::dropViewTextures()
{
    if (viewTexture) SDL_DestroyTexture(viewTexture);
    viewTexture = nullptr;
    if (edges) SDL_DestroyTexture(edges);
    edges = nullptr;
    haveEdges = false;
    edgesPending = false;
}

Transform Painter::Impl::intoView(Transform t)
{
    if (edgesPending && viewTexture) readEdges();
    inView = false;
    barsDirect = false;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    if (t.box.x <= 0 && t.box.y <= 0 && t.box.w >= ow && t.box.h >= oh) return t;
    if (!viewTexture || viewW != t.box.w || viewH != t.box.h) {
        dropViewTextures();
        viewTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, t.box.w, t.box.h);
        viewW = t.box.w;
        viewH = t.box.h;
        edges = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kEdgesW, kEdgesH);
        for (SDL_Texture* tex : {viewTexture, edges}) {
            if (!tex) {
                dropViewTextures();
                return t;
            }
            SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        }
    }
    const bool newPictures = atlas.get() != readAtlas || atlas->looksPictured() != readPictured;
    if (haveEdges && freshFrames == 0 && !newPictures && ++sinceReading < kReadEvery) {
        barsDirect = true;
        return t;
    }
    if (SDL_SetRenderTarget(renderer, viewTexture) != 0) return t;
    sinceReading = 0;
    readAtlas = atlas.get();
    readPictured = atlas->looksPictured();
    freshFrames = std::max(freshFrames - 1, 0);
    inView = true;
    t.box.x = 0;
    t.box.y = 0;
    return t;
}

// After the screen is cleared, on a frame painted straight onto it.
void Painter::Impl::barsFirst(const Letterbox& box)
{
    if (barsDirect) drawBars(box);
}

int Painter::Impl::edgeDepth() const
{
    return std::max(1, static_cast<int>(std::lround(kEdgeDepth * edgeScale)));
}

// The edges of the view last painted into its texture read into their strips.
void Painter::Impl::readEdges()
{
    edgesPending = false;
    const int depth = edgeDepth();
    const SDL_Rect strips[4] = {{0, 0, viewW, depth},
                                {0, viewH - depth, viewW, depth},
                                {0, 0, depth, viewH},
                                {viewW - depth, 0, depth, viewH}};
    if (SDL_SetRenderTarget(renderer, edges) != 0) return;
    for (int side = 0; side < 4; ++side) {
        const SDL_Rect& b = kEdgeBlocks[side];
        const SDL_Rect& strip = strips[side];
        const bool across = side < 2;
        // The samples, then the edge's first and last pixels once more beyond them.
        const SDL_Rect samples =
            across ? SDL_Rect{b.x + 1, b.y, kEdgeSamples, b.h} : SDL_Rect{b.x, b.y + 1, b.w, kEdgeSamples};
        const SDL_Rect firstPixel =
            across ? SDL_Rect{strip.x, strip.y, 1, strip.h} : SDL_Rect{strip.x, strip.y, strip.w, 1};
        const SDL_Rect lastPixel = across ? SDL_Rect{strip.x + strip.w - 1, strip.y, 1, strip.h}
                                          : SDL_Rect{strip.x, strip.y + strip.h - 1, strip.w, 1};
        const SDL_Rect before = across ? SDL_Rect{b.x, b.y, 1, b.h} : SDL_Rect{b.x, b.y, b.w, 1};
        const SDL_Rect after = across ? SDL_Rect{b.x + b.w - 1, b.y, 1, b.h} : SDL_Rect{b.x, b.y + b.h - 1, b.w, 1};
        SDL_RenderCopy(renderer, viewTexture, &strip, &samples);
        SDL_RenderCopy(renderer, viewTexture, &firstPixel, &before);
        SDL_RenderCopy(renderer, viewTexture, &lastPixel, &after);
    }
    haveEdges = true;
    SDL_SetRenderTarget(renderer, nullptr);
}

void Painter::Impl::outOfView(const Letterbox& box)
{
    if (!inView) return;
    inView = false;
    SDL_RenderSetClipRect(renderer, nullptr);
    // Reading the edges waits for the view's painting to be done: they are read when the
    // next frame begins (the bars a frame behind; the first frame's from the view itself).
    edgeScale = box.scale;
    edgesPending = true;
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    drawBars(box);
    const SDL_Rect view{box.x, box.y, box.w, box.h};
    SDL_RenderCopy(renderer, viewTexture, nullptr, &view);
}

void Painter::Impl::drawBars(const Letterbox& box)
{
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const SDL_Rect bars[4] = {{box.x, 0, box.w, box.y},
                              {box.x, box.y + box.h, box.w, oh - box.y - box.h},
                              {0, 0, box.x, oh},
                              {box.x + box.w, 0, ow - box.x - box.w, oh}};
    // The colours from the strips read, or before any reading from the view's own edges.
    SDL_Texture* from = haveEdges ? edges : viewTexture;
    const int depth = edgeDepth();
    const SDL_Rect own[4] = {
        {0, 0, viewW, depth}, {0, viewH - depth, viewW, depth}, {0, 0, depth, viewH}, {viewW - depth, 0, depth, viewH}};
    const SDL_Rect* sources = haveEdges ? kEdgeSampled : own;
    // The side bars run the whole height; the corners beyond the view take the side's
    // first and last colours, as the side strip is stretched past the view's ends.
    for (int side = 0; side < 4; ++side) {
        const SDL_Rect& bar = bars[side];
        const SDL_Rect& source = sources[side];
        if (bar.w <= 0 || bar.h <= 0) continue;
        if (side < 2) {
            SDL_RenderCopy(renderer, from, &source, &bar);
        } else {
            // The strip's samples span the view's height only.
            const SDL_Rect along{bar.x, box.y, bar.w, box.h};
            SDL_RenderCopy(renderer, from, &source, &along);
            const SDL_Rect first{source.x, source.y, source.w, 1}, last{source.x, source.y + source.h - 1, source.w, 1};
            const SDL_Rect above{bar.x, 0, bar.w, box.y}, below{bar.x, box.y + box.h, bar.w, oh - box.y - box.h};
            if (above.h > 0) SDL_RenderCopy(renderer, from, &first, &above);
            if (below.h > 0) SDL_RenderCopy(renderer, from, &last, &below);
        }
    }
}
#endif

Transform Painter::Impl::begin(double left, double top)
{
    atlas->beginFrame();
    if (next) next->beginFrame();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    Transform t;
    t.box = Letterbox::fit(ow, oh);
    t.left = left;
    t.top = top;
    lastScale = t.box.scale;
    laidNew = false;
    ++paintedFrames;
    return t;
}

void Painter::Impl::drawBackground(const Transform& t, const BackgroundCall& call)
{
    const Look* look = looks.find(call.look);
    if (!look || look->width <= 0 || look->height <= 0) return;
    const AtlasFrame& f = frameOf(*look, 0);
    if (!f.texture) return;
    SDL_SetTextureColorMod(f.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(f.texture, 255);
    // An opaque picture is copied, not blended: the same pixels for less work.
    SDL_SetTextureBlendMode(f.texture, f.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const double w = look->width, h = look->height;
    const double firstX = std::floor(t.left / w), firstY = std::floor(t.top / h);
    if (!std::isfinite(firstX) || !std::isfinite(firstY)) return;
    // Counted in whole tiles, so no view position, however far, can stall the loop.
    const int across = std::min(256, static_cast<int>(std::ceil(kViewW / w)) + 1);
    const int down = std::min(256, static_cast<int>(std::ceil(kViewH / h)) + 1);
    for (int j = 0; j < down; ++j) {
        const double ty = (firstY + j) * h;
        // Tile edges are rounded to whole pixels so neighbouring tiles meet without a seam.
        const int y0 = static_cast<int>(std::lround(t.y(ty))), y1 = static_cast<int>(std::lround(t.y(ty + h)));
        if (y0 >= t.box.y + t.box.h || y1 <= t.box.y) continue;
        for (int i = 0; i < across; ++i) {
            const double tx = (firstX + i) * w;
            const int x0 = static_cast<int>(std::lround(t.x(tx))), x1 = static_cast<int>(std::lround(t.x(tx + w)));
            if (x0 >= t.box.x + t.box.w || x1 <= t.box.x) continue;
            if (f.partW == 1 && f.partH == 1) {
                const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
                SDL_RenderCopy(renderer, f.texture, &f.rect, &dst);
                tally(t, dst.x, dst.y, dst.w, dst.h);
            } else {
                const auto tw = static_cast<float>(x1 - x0), th = static_cast<float>(y1 - y0);
                const SDL_FRect dst{static_cast<float>(x0) + f.partX * tw, static_cast<float>(y0) + f.partY * th,
                                    f.partW * tw, f.partH * th};
                SDL_RenderCopyF(renderer, f.texture, &f.rect, &dst);
                tally(t, dst.x, dst.y, dst.w, dst.h);
            }
        }
    }
}

void Painter::Impl::unknownLook(const Transform& t, double x, double y)
{
    const float half = static_cast<float>(16 * t.box.scale);
    const SDL_FRect r{static_cast<float>(t.x(x)) - half, static_cast<float>(t.y(y)) - half, 2 * half, 2 * half};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 255, 0, 255, 200);
    SDL_RenderFillRectF(renderer, &r);
}

void Painter::Impl::drawSprite(const Transform& t, const SpriteCall& call)
{
    const Look* look = looks.find(call.look);
    if (!look) {
        unknownLook(t, call.x, call.y);
        return;
    }
    if (call.alpha <= 0 || call.xscale == 0 || call.yscale == 0) return;
    if (!std::isfinite(call.x) || !std::isfinite(call.y) || !std::isfinite(call.xscale) ||
        !std::isfinite(call.yscale)) {
        return;
    }
    const double s = t.box.scale;
    const double ax = std::abs(call.xscale), ay = std::abs(call.yscale);
    const double w = look->width * ax * s, h = look->height * ay * s;
    // Mirroring flips the picture about its origin, as the game expects.
    const double ox = (call.xscale < 0 ? look->width - look->origin.x : look->origin.x) * ax * s;
    const double oy = (call.yscale < 0 ? look->height - look->origin.y : look->origin.y) * ay * s;
    const double px = t.x(call.x), py = t.y(call.y);

    // Off-screen sprites cost nothing, whatever their angle.
    const double reach = std::hypot(std::max(ox, w - ox), std::max(oy, h - oy));
    if (px + reach < t.box.x || px - reach > t.box.x + t.box.w || py + reach < t.box.y ||
        py - reach > t.box.y + t.box.h) {
        return;
    }

    const AtlasFrame& f = frameOf(*look, frameIndex(*look, call.frame));
#if JETFALL_STEPPED_LOOKS
    if (&f == &kNotYet) return;
#endif
    const SDL_FRect dst{static_cast<float>(px - ox), static_cast<float>(py - oy), static_cast<float>(w),
                        static_cast<float>(h)};
    if (!f.texture) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 255, 0, 255, 200);
        SDL_RenderFillRectF(renderer, &dst);
        return;
    }
    const SDL_Color c = colourOf(call.tint, call.alpha);
    SDL_SetTextureColorMod(f.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(f.texture, c.a);
    SDL_SetTextureBlendMode(f.texture, f.opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const double angle = std::isfinite(call.angle) ? std::fmod(call.angle, 360.0) : 0;
    const int flip = (call.xscale < 0 ? SDL_FLIP_HORIZONTAL : 0) | (call.yscale < 0 ? SDL_FLIP_VERTICAL : 0);
    // A texture that holds part of its frame covers that part of the frame's place, on
    // the other side of it when mirrored, and turns about the same point.
    SDL_FRect part = dst;
    if (f.partW != 1 || f.partH != 1) {
        part.x += (flip & SDL_FLIP_HORIZONTAL ? 1 - f.partX - f.partW : f.partX) * dst.w;
        part.y += (flip & SDL_FLIP_VERTICAL ? 1 - f.partY - f.partH : f.partY) * dst.h;
        part.w = f.partW * dst.w;
        part.h = f.partH * dst.h;
    }
    tally(t, part.x, part.y, part.w, part.h);
    if (angle == 0 && flip == 0) {
        SDL_RenderCopyF(renderer, f.texture, &f.rect, &part);
    } else {
        // The game turns counter-clockwise; SDL turns clockwise on screen.
        const SDL_FPoint centre{static_cast<float>(ox) - (part.x - dst.x), static_cast<float>(oy) - (part.y - dst.y)};
        SDL_RenderCopyExF(renderer, f.texture, &f.rect, &part, -angle, &centre, static_cast<SDL_RendererFlip>(flip));
    }
}

const std::vector<PlacedLine>& Painter::Impl::layout(const TextCall& call, double& dx, double& dy)
{
    constexpr std::size_t kKept = 32;
    const auto same = [&](const TextCall& c) {
        return c.text == call.text && c.font == call.font && c.halign == call.halign && c.valign == call.valign &&
               c.lineSpacing == call.lineSpacing && c.width == call.width;
    };
    Laid* hit = nullptr;
    for (Laid& l : laid) {
        if (same(l.call)) {
            hit = &l;
            break;
        }
    }
    if (hit) {
        hit->used = paintedFrames;
    } else {
        // The one drawn longest ago makes way.
        Laid* old = nullptr;
        if (laid.size() >= kKept) {
            old = &laid.front();
            for (Laid& l : laid) {
                if (l.used < old->used) old = &l;
            }
        }
#if JETFALL_STEPPED_LOOKS
        // Past the frame's time, one new text a frame is laid out (measuring loads each new
        // glyph of its face): the others wait for the next frames, drawn with nothing;
        // not if the kept layouts are all drawn frame after frame, as a held one would
        // then wait for good.
        if (laidNew && std::chrono::steady_clock::now() >= previewUntil && (!old || old->used + 1 < paintedFrames)) {
            static const std::vector<PlacedLine> none;
            dx = dy = 0;
            return none;
        }
        laidNew = true;
#endif
        hit = old ? old : &laid.emplace_back();
        hit->used = paintedFrames;
        hit->call = call;
        hit->lines = layoutText(metrics, call);
    }
    // The block's place is linear in the anchor, so a moved copy is the same layout shifted.
    dx = call.x - hit->call.x;
    dy = call.y - hit->call.y;
    return hit->lines;
}

namespace {

// Texts that differ only in where they stand: the outline copies of an outlined text.
bool sameLook(const TextCall& a, const TextCall& b)
{
    return a.text == b.text && a.font == b.font && a.colour == b.colour && a.alpha == b.alpha && a.halign == b.halign &&
           a.valign == b.valign && a.lineSpacing == b.lineSpacing && a.width == b.width;
}

}  // namespace

void Painter::Impl::drawTexts(const Transform& t, const TextCall* const* run, std::size_t count)
{
    const TextCall& call = *run[0];
    if (call.text.empty() || call.alpha <= 0) return;
    const int face = fonts.faceOf(call.font);
    const int px = std::max(1, static_cast<int>(std::lround(fonts.faces[face].size * t.box.scale)));
    const SDL_Color c = colourOf(call.colour, call.alpha);
    double dx = 0, dy = 0;
    const std::vector<PlacedLine>& placed = layout(call, dx, dy);
    // Copies of one colour and alpha blend alike in any order, so a run of them is drawn
    // line by line: one texture after the other instead of switching at every copy.
    for (const PlacedLine& line : placed) {
        if (line.text.empty()) continue;
        const TextCache::Line& img = lines.get(face, px, line.text);
        for (const TextCache::Piece& piece : img.pieces) {
            SDL_SetTextureColorMod(piece.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(piece.texture, c.a);
        }
        for (std::size_t k = 0; k < count; ++k) {
            const double ox = dx + run[k]->x - call.x, oy = dy + run[k]->y - call.y;
            // Rendered widths differ a little from the view-size measure: keep the aligned
            // edge (or the centre) where the layout put it, on whole pixels for sharp glyphs.
            const double left = line.x + ox;
            double x = t.x(left);
            if (call.halign == HAlign::Center)
                x = t.x(left + line.width / 2) - img.w / 2.0;
            else if (call.halign == HAlign::Right)
                x = t.x(left + line.width) - img.w;
            const int x0 = static_cast<int>(std::lround(x)), y0 = static_cast<int>(std::lround(t.y(line.y + oy)));
            for (const TextCache::Piece& piece : img.pieces) {
                const SDL_Rect dst{x0 + piece.x, y0 + piece.y, piece.src.w, piece.src.h};
                SDL_RenderCopy(renderer, piece.texture, &piece.src, &dst);
                tally(t, dst.x, dst.y, dst.w, dst.h);
            }
        }
    }
}

void Painter::Impl::clip(const Transform& t, const SDL_Rect& view, const ClipCall& call)
{
    if (!call.on) {
        SDL_RenderSetClipRect(renderer, &view);
        return;
    }
    const int x1 = static_cast<int>(std::lround(t.x(call.x1))), y1 = static_cast<int>(std::lround(t.y(call.y1)));
    const int x2 = static_cast<int>(std::lround(t.x(call.x2))), y2 = static_cast<int>(std::lround(t.y(call.y2)));
    const SDL_Rect wanted{x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1)};
    SDL_Rect shown{};
    // SDL takes an empty rectangle for no clipping at all: the least it shows is a pixel.
    if (!SDL_IntersectRect(&wanted, &view, &shown)) shown = SDL_Rect{view.x, view.y, 1, 1};
    SDL_RenderSetClipRect(renderer, &shown);
}

namespace {

// Where an outlined text's four copies stand around it.
constexpr std::pair<double, double> kOutlineOffsets[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// Whether calls [i, i + 5) are an outlined text: four copies of one colour a view pixel
// left, right, up and down of the fifth (in any order), alike but for the fifth's colour.
const TextCall* outlinedAt(const std::vector<DrawCall>& calls, std::size_t i)
{
    if (i + 5 > calls.size()) return nullptr;
    const auto* fill = std::get_if<TextCall>(&calls[i + 4]);
    if (!fill) return nullptr;
    bool seen[4] = {false, false, false, false};
    const TextCall* first = nullptr;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto* copy = std::get_if<TextCall>(&calls[i + k]);
        if (!copy || copy->text != fill->text || copy->font != fill->font || copy->alpha != fill->alpha ||
            copy->halign != fill->halign || copy->valign != fill->valign || copy->lineSpacing != fill->lineSpacing ||
            copy->width != fill->width || (first && copy->colour != first->colour))
            return nullptr;
        first = copy;
        bool placed = false;
        for (std::size_t o = 0; o < 4 && !placed; ++o) {
            if (!seen[o] && copy->x == fill->x + kOutlineOffsets[o].first &&
                copy->y == fill->y + kOutlineOffsets[o].second)
                seen[o] = placed = true;
        }
        if (!placed) return nullptr;
    }
    return first;
}

}  // namespace

void Painter::Impl::drawOutlined(const Transform& t, const TextCall& call, Colour edge)
{
    const int face = fonts.faceOf(call.font);
    const int px = std::max(1, static_cast<int>(std::lround(fonts.faces[face].size * t.box.scale)));
    TextCache::Outline outline;
    outline.fill = colourOf(call.colour, 1);
    outline.edge = colourOf(edge, 1);
    // One view pixel, on whole output pixels.
    outline.reach = std::max(1, static_cast<int>(std::lround(t.box.scale)));
    double dx = 0, dy = 0;
    const std::vector<PlacedLine>& placed = layout(call, dx, dy);
    for (const PlacedLine& line : placed) {
        if (line.text.empty()) continue;
        const TextCache::Line& img = lines.get(face, px, line.text, &outline);
        // Placed as the text's own draw would be; the picture reaches past it on every side.
        const double left = line.x + dx;
        double x = t.x(left);
        if (call.halign == HAlign::Center)
            x = t.x(left + line.width / 2) - img.w / 2.0;
        else if (call.halign == HAlign::Right)
            x = t.x(left + line.width) - img.w;
        const int x0 = static_cast<int>(std::lround(x)), y0 = static_cast<int>(std::lround(t.y(line.y + dy)));
        for (const TextCache::Piece& piece : img.pieces) {
            SDL_SetTextureColorMod(piece.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(piece.texture, 255);
            const SDL_Rect dst{x0 + piece.x, y0 + piece.y, piece.src.w, piece.src.h};
            SDL_RenderCopy(renderer, piece.texture, &piece.src, &dst);
            tally(t, dst.x, dst.y, dst.w, dst.h);
        }
    }
}

void Painter::Impl::tally(const Transform& t, double x, double y, double w, double h)
{
    const double x1 = std::max(x, static_cast<double>(t.box.x)), y1 = std::max(y, static_cast<double>(t.box.y));
    const double x2 = std::min(x + w, static_cast<double>(t.box.x + t.box.w));
    const double y2 = std::min(y + h, static_cast<double>(t.box.y + t.box.h));
    if (x2 <= x1 || y2 <= y1) return;
    pixelsDrawn += static_cast<std::uint64_t>(std::lround((x2 - x1) * (y2 - y1)));
    ++quadsDrawn;
}

bool Painter::Impl::coversView(const Transform& t, const DrawCall& any)
{
    if (const auto* bg = std::get_if<BackgroundCall>(&any)) {
        const Look* look = looks.find(bg->look);
        if (!look || look->width <= 0 || look->height <= 0) return false;
        return frameOf(*look, 0).opaque;  // tiled over the whole view
    }
    const auto* call = std::get_if<SpriteCall>(&any);
    if (!call || !(call->alpha >= 1) || !std::isfinite(call->angle) || std::fmod(call->angle, 360.0) != 0) return false;
    const Look* look = looks.find(call->look);
    if (!look || !std::isfinite(call->x) || !std::isfinite(call->y) || !std::isfinite(call->xscale) ||
        !std::isfinite(call->yscale) || call->xscale == 0 || call->yscale == 0)
        return false;
    const double s = t.box.scale, ax = std::abs(call->xscale), ay = std::abs(call->yscale);
    const double ox = (call->xscale < 0 ? look->width - look->origin.x : look->origin.x) * ax * s;
    const double oy = (call->yscale < 0 ? look->height - look->origin.y : look->origin.y) * ay * s;
    const double left = t.x(call->x) - ox, top = t.y(call->y) - oy;
    const double right = left + look->width * ax * s, bottom = top + look->height * ay * s;
    if (left > t.box.x || top > t.box.y || right < t.box.x + t.box.w || bottom < t.box.y + t.box.h) return false;
    return frameOf(*look, frameIndex(*look, call->frame)).opaque;
}

void Painter::Impl::clear(const Transform& t, bool covered)
{
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    if (!covered) {
        SDL_RenderClear(renderer);
        tally(t, t.box.x, t.box.y, t.box.w, t.box.h);
        return;
    }
    // Only the bars: the view is painted over whole.
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const SDL_Rect bars[4] = {{0, 0, ow, t.box.y},
                              {0, t.box.y + t.box.h, ow, oh - t.box.y - t.box.h},
                              {0, t.box.y, t.box.x, t.box.h},
                              {t.box.x + t.box.w, t.box.y, ow - t.box.x - t.box.w, t.box.h}};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    for (const SDL_Rect& r : bars) {
        if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer, &r);
    }
}

void Painter::Impl::drawRect(const Transform& t, const RectCall& call)
{
    const SDL_Color c = colourOf(call.colour, call.alpha);
    if (c.a == 0) return;
    const double x1 = t.x(std::min(call.x1, call.x2)), x2 = t.x(std::max(call.x1, call.x2));
    const double y1 = t.y(std::min(call.y1, call.y2)), y2 = t.y(std::max(call.y1, call.y2));
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    const auto f = [](double v) { return static_cast<float>(v); };
    if (!call.outline) {
        const SDL_FRect r{f(x1), f(y1), f(x2 - x1), f(y2 - y1)};
        SDL_RenderFillRectF(renderer, &r);
        tally(t, x1, y1, x2 - x1, y2 - y1);
        return;
    }
    // One view pixel thick, at least one output pixel.
    const double k = std::max(1.0, std::round(t.box.scale));
    const SDL_FRect sides[4] = {{f(x1), f(y1), f(x2 - x1), f(k)},
                                {f(x1), f(y2 - k), f(x2 - x1), f(k)},
                                {f(x1), f(y1 + k), f(k), f(y2 - y1 - 2 * k)},
                                {f(x2 - k), f(y1 + k), f(k), f(y2 - y1 - 2 * k)}};
    SDL_RenderFillRectsF(renderer, sides, 4);
}

void Painter::Impl::thickLine(double x1, double y1, double x2, double y2, double width, SDL_Color c)
{
    const double len = std::hypot(x2 - x1, y2 - y1);
    if (len <= 0) return;
    const double nx = -(y2 - y1) / len * width / 2, ny = (x2 - x1) / len * width / 2;
    const auto v = [&](double x, double y) {
        return SDL_Vertex{{static_cast<float>(x), static_cast<float>(y)}, c, {0, 0}};
    };
    const SDL_Vertex quad[4] = {v(x1 + nx, y1 + ny), v(x2 + nx, y2 + ny), v(x2 - nx, y2 - ny), v(x1 - nx, y1 - ny)};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, nullptr, quad, 4, order, 6);
}

Painter::Painter(SDL_Renderer* renderer, const LookTable& looks, std::filesystem::path looksDir, TtfFonts& fonts,
                 double pixelScale)
    : impl_(std::make_unique<Impl>(renderer, looks, std::move(looksDir), fonts, pixelScale))
{
}

Painter::~Painter()
{
#if defined(__EMSCRIPTEN__)
    impl_->dropViewTextures();
#endif
}

void Painter::Impl::previewAhead(const std::vector<DrawCall>& calls, std::size_t first)
{
    std::vector<Wanted> wanted;
    std::vector<bool> seen;
    for (std::size_t i = first; i < calls.size(); ++i) {
        const Look* look = nullptr;
        int index = 0;
        if (const auto* s = std::get_if<SpriteCall>(&calls[i])) {
            look = looks.find(s->look);
            if (look) index = frameIndex(*look, s->frame);
        } else if (const auto* b = std::get_if<BackgroundCall>(&calls[i])) {
            look = looks.find(b->look);
        }
        if (!look || atlas->ready(*look, index) || (next && next->ready(*look, index)) || !previewable(*look)) continue;
        Atlas& p = previews();
        if (!p.queued(*look, index)) continue;
        seen.resize(looks.all().size());
        if (seen[look->index]) continue;  // one frame a look is enough to know
        seen[look->index] = true;
        wanted.push_back({look, index});
    }
#if JETFALL_STEPPED_LOOKS
    // One at a time while the frame has time for them.
    for (const Wanted& w : wanted) {
        if (std::chrono::steady_clock::now() >= previewUntil) break;
        preview->adopt(*w.look, w.index, makeFrames(*w.look, dir, w.index, 1, kPreviewScale, kPreviewMaxSide, true));
    }
    return;
#endif
    // One alone is made where it is drawn.
    if (wanted.size() < 2) return;
    std::vector<Raster> made = makePreviews(wanted, dir);
    for (std::size_t k = 0; k < wanted.size(); ++k)
        preview->adopt(*wanted[k].look, wanted[k].index, std::move(made[k]));
}

void Painter::Impl::dropPreviewWhenDone()
{
    if (!preview) return;
    for (const Look& look : looks.all()) {
        if (!previewed[look.index]) continue;
        for (int f = 0; f < std::max(look.frames, 1); ++f) {
            if (!atlas->ready(look, f)) return;
        }
    }
    preview.reset();
}

void Painter::prepare(const std::vector<std::string>& names, EarlyPreviews* early)
{
    Impl& m = *impl_;
    std::vector<Wanted> made;
    std::vector<Raster> rasters;
    if (early && !early->impl().taken) {
        early->impl().finish();
        early->impl().taken = true;
        made = std::move(early->impl().wanted);
        rasters = std::move(early->impl().made);
    }
    std::vector<const Look*> wanted;
    for (const std::string& name : names) {
        if (const Look* look = m.looks.find(name)) wanted.push_back(look);
    }
    if (m.atlas->scale() < kPreviewAbove) {
        m.atlas->prepare(wanted, true);
        return;
    }
    m.eager = true;
    m.preview = std::make_unique<Atlas>(m.renderer, m.looks, m.dir, kPreviewScale, true);
    m.previewed.assign(m.looks.all().size(), false);
    for (const Look* look : wanted) m.previewed[look->index] = true;
    for (std::size_t k = 0; k < made.size() && k < rasters.size(); ++k)
        m.preview->adopt(*made[k].look, made[k].index, std::move(rasters[k]));
    m.atlas->prepare(wanted, false);
}

bool Painter::prepareSome(int count)
{
    impl_->dropPreviewWhenDone();
    if (impl_->next) {
        impl_->next->prepareSome(count);
        if (impl_->next->complete()) impl_->atlas = std::move(impl_->next);
        return true;
    }
    return impl_->atlas->prepareSome(count);
}

void Painter::setPixelScale(double pixelScale)
{
    if (!(pixelScale > 0)) return;
    pixelScale = std::min(pixelScale, impl_->maxScale);
    const double current = impl_->next ? impl_->next->scale() : impl_->atlas->scale();
    if (std::abs(pixelScale / current - 1) < 0.02) return;
    if (std::abs(pixelScale / impl_->atlas->scale() - 1) < 0.02) {
        impl_->next.reset();
        return;
    }
    impl_->next = std::make_unique<Atlas>(impl_->renderer, impl_->looks, impl_->dir, pixelScale);
}

void Painter::setMaxPixelScale(double maxScale)
{
    if (maxScale > 0) impl_->maxScale = maxScale;
}

double Painter::pixelScale() const
{
    return impl_->next ? impl_->next->scale() : impl_->atlas->scale();
}

void Painter::paint(const std::vector<DrawCall>& calls, double viewX, double viewY)
{
    Impl& m = *impl_;
#if defined(__EMSCRIPTEN__)
    const Transform screen = m.begin(viewX - kViewW / 2, viewY - kViewH / 2);
    const Transform t = m.intoView(screen);
#else
    const Transform t = m.begin(viewX - kViewW / 2, viewY - kViewH / 2);
#endif
    m.pixelsDrawn = m.quadsDrawn = 0;
    m.viewPixels = static_cast<std::uint64_t>(std::max(t.box.w, 0)) * static_cast<std::uint64_t>(std::max(t.box.h, 0));
#if JETFALL_STEPPED_LOOKS
    if (m.firstPainted) m.previewUntil = std::chrono::steady_clock::now() + kPreviewBudget;
    m.firstPainted = true;
    m.lines.holdNewAfter(m.previewUntil);
#endif
    if (m.eager && !m.plain) m.previewAhead(calls, 0);
    // What lies under the last call that covers the whole view is never seen; a call drawn
    // inside a clip covers only the clip.
    std::size_t first = 0;
    bool covered = false;
    if (!m.plain) {
        bool clipped = false;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (const auto* c = std::get_if<ClipCall>(&calls[i])) {
                clipped = c->on;
            } else if (!clipped && m.coversView(t, calls[i])) {
                first = i;
                covered = true;
            }
        }
    }

    m.clear(t, covered);
#if defined(__EMSCRIPTEN__)
    m.barsFirst(screen.box);
#endif
    const SDL_Rect view{t.box.x, t.box.y, t.box.w, t.box.h};
    SDL_RenderSetClipRect(m.renderer, &view);
    for (std::size_t i = first; i < calls.size(); ++i) {
        if (const TextCall* copy = m.plain ? nullptr : outlinedAt(calls, i)) {
            const auto& fill = std::get<TextCall>(calls[i + 4]);
            // Faded outlined texts blend their copies otherwise: drawn as they come.
            if (colourOf(fill.colour, fill.alpha).a == 255) {
                m.drawOutlined(t, fill, copy->colour);
                i += 4;
                continue;
            }
        }
        if (const auto* text = std::get_if<TextCall>(&calls[i])) {
            m.run.assign(1, text);
            while (i + 1 < calls.size()) {
                const auto* more = std::get_if<TextCall>(&calls[i + 1]);
                if (!more || !sameLook(*more, *text)) break;
                m.run.push_back(more);
                ++i;
            }
            m.drawTexts(t, m.run.data(), m.run.size());
            continue;
        }
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, BackgroundCall>)
                    m.drawBackground(t, c);
                else if constexpr (std::is_same_v<T, SpriteCall>)
                    m.drawSprite(t, c);
                else if constexpr (std::is_same_v<T, RectCall>)
                    m.drawRect(t, c);
                else if constexpr (std::is_same_v<T, ClipCall>)
                    m.clip(t, view, c);
            },
            calls[i]);
    }
    SDL_RenderSetClipRect(m.renderer, nullptr);
#if defined(__EMSCRIPTEN__)
    m.outOfView(screen.box);
#endif
    m.endFrame();
}

void Painter::setPlain(bool plain)
{
    impl_->plain = plain;
}

void Painter::newScreen()
{
#if defined(__EMSCRIPTEN__)
    impl_->freshFrames = kFreshFrames;
#endif
    impl_->atlas->newScreen();
    if (impl_->next) impl_->next->newScreen();
}

bool videoCloseHit(double x, double y)
{
    return std::abs(x - kCloseX) <= kCloseHit && std::abs(y - kCloseY) <= kCloseHit;
}

void Painter::paintVideo(double progress, double elapsedFrames)
{
    Impl& m = *impl_;
#if JETFALL_STEPPED_LOOKS
    m.inVideo = true;
    struct Leave {
        Impl& m;
        ~Leave() { m.inVideo = false; }
    } leave{m};
#endif
#if defined(__EMSCRIPTEN__)
    const Transform screen = m.begin(0, 0);
    const Transform t = m.intoView(screen);
#else
    const Transform t = m.begin(0, 0);
#endif
    m.pixelsDrawn = m.quadsDrawn = 0;
    m.viewPixels = static_cast<std::uint64_t>(std::max(t.box.w, 0)) * static_cast<std::uint64_t>(std::max(t.box.h, 0));
    const Look* look = m.looks.find("adsim");
    if (look && (look->width <= 0 || look->height <= 0)) look = nullptr;
    SpriteCall pic;
    // The plain colour standing in for a missing picture covers the view too.
    bool covered = true;
    if (look) {
        // The picture fills the view, cut at the sides if its shape differs.
        const double k = std::max(kViewW / look->width, kViewH / look->height);
        pic.look = look->name;
        pic.frame = elapsedFrames * (look->speed > 0 ? look->speed : 0.1);
        pic.xscale = pic.yscale = k;
        pic.x = kViewW / 2 - (look->width / 2 - look->origin.x) * k;
        pic.y = kViewH / 2 - (look->height / 2 - look->origin.y) * k;
        // The video shows one scene at a time, each for a while: the last scene is given
        // back when the next one comes, so that it never holds more than one.
        const int scene = frameIndex(*look, pic.frame);
        if (m.videoScene >= 0 && m.videoScene != scene && m.videoScene < look->frames)
            m.atlas->releaseFrame(*look, m.videoScene);
        m.videoScene = scene;
        covered = m.coversView(t, pic);
    }
    // Black goes only where the scene does not.
    m.clear(t, covered);
#if defined(__EMSCRIPTEN__)
    m.barsFirst(screen.box);
#endif
    const SDL_Rect view{t.box.x, t.box.y, t.box.w, t.box.h};
    SDL_RenderSetClipRect(m.renderer, &view);
    if (look)
        m.drawSprite(t, pic);
    else
        m.drawRect(t, {0, 0, kViewW, kViewH, 0x301D0B, 1, false});

    const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0;
    m.drawRect(t, {40, 1150, 560, 1166, 0x181008, 0.8, false});
    m.drawRect(t, {40, 1150, 40 + 520 * p, 1166, 0x3FD2FF, 1, false});
    m.drawRect(t, {40, 1150, 560, 1166, 0xFFE639, 1, true});

    m.drawRect(t, {kCloseX - kCloseHalf, kCloseY - kCloseHalf, kCloseX + kCloseHalf, kCloseY + kCloseHalf, 0x181008,
                   0.85, false});
    m.drawRect(
        t, {kCloseX - kCloseHalf, kCloseY - kCloseHalf, kCloseX + kCloseHalf, kCloseY + kCloseHalf, 0xFFFFFF, 1, true});
    const double a = kCloseHalf * 0.55, s = t.box.scale;
    const SDL_Color white{255, 255, 255, 255};
    m.thickLine(t.x(kCloseX - a), t.y(kCloseY - a), t.x(kCloseX + a), t.y(kCloseY + a), 5 * s, white);
    m.thickLine(t.x(kCloseX - a), t.y(kCloseY + a), t.x(kCloseX + a), t.y(kCloseY - a), 5 * s, white);
    SDL_RenderSetClipRect(m.renderer, nullptr);
#if defined(__EMSCRIPTEN__)
    m.outOfView(screen.box);
#endif
    m.endFrame();
}

bool Painter::openFace()
{
    TtfFonts::Impl& fonts = impl_->fonts;
    for (std::size_t k = 0; k < fonts.faces.size(); ++k) {
        const auto face = static_cast<int>(k);
        TtfFonts::Impl::Face& f = fonts.faces[k];
        if (!f.opened) {
            fonts.measuring(face);
            return true;
        }
        if (!(impl_->lastScale > 0)) continue;
        const int px = std::max(1, static_cast<int>(std::lround(f.size * impl_->lastScale)));
        if (px != f.size && f.rendering.find(px) == f.rendering.end()) {
            fonts.at(face, px);
            return true;
        }
    }
    return false;
}

namespace {
// The glyphs the game's texts are mostly made of, the most common first.
constexpr char32_t kCommonGlyphs[] = U"оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё ОЕАИНТСРВЛКМДПУЯЫЬГЗБЧЙХЖШЮЦЩЭФЪЁ"
                                     U"0123456789.,:;!?-+%()«»\"'/";
}  // namespace

bool Painter::warmGlyphs(std::chrono::steady_clock::time_point until)
{
    Impl& m = *impl_;
    TtfFonts::Impl& fonts = m.fonts;
    constexpr std::size_t kCount = std::size(kCommonGlyphs) - 1;
    while (m.warmFace < fonts.faces.size()) {
        if (std::chrono::steady_clock::now() >= until) return true;
        TtfFonts::Impl::Face& f = fonts.faces[m.warmFace];
        TTF_Font* font = nullptr;
        if (m.warmSize == 0) {
            if (!f.opened) return true;  // not open yet: openFace opens it
            font = f.measure;
        } else {
            const int px = m.lastScale > 0 ? std::max(1, static_cast<int>(std::lround(f.size * m.lastScale))) : 0;
            if (px == 0) return true;
            if (px == f.size) {
                font = f.measure;
            } else {
                auto it = f.rendering.find(px);
                if (it == f.rendering.end()) return true;
                font = it->second;
            }
        }
        if (font && m.warmGlyph < kCount) {
            const auto ch = static_cast<Uint32>(kCommonGlyphs[m.warmGlyph]);
            if (TTF_GlyphIsProvided32(font, ch)) {
                if (m.warmSize == 0) {
                    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
                    TTF_GlyphMetrics32(font, ch, &minx, &maxx, &miny, &maxy, &advance);
                } else if (SDL_Surface* g = TTF_RenderGlyph32_Blended(font, ch, SDL_Color{255, 255, 255, 255})) {
                    SDL_FreeSurface(g);
                }
            }
            ++m.warmGlyph;
            continue;
        }
        m.warmGlyph = 0;
        if (++m.warmSize == 2) {
            m.warmSize = 0;
            ++m.warmFace;
        }
    }
    return false;
}

PainterStats Painter::stats() const
{
    PainterStats s;
    s.textRasterized = impl_->lines.rasterized();
    s.textCached = impl_->lines.size();
    s.textBytes = impl_->lines.bytes();
    s.looksReady = impl_->atlas->readyLooks();
    s.looksTotal = impl_->atlas->total();
    s.atlasTextures = impl_->atlas->textures() + (impl_->next ? impl_->next->textures() : 0);
    s.placeholders = impl_->atlas->placeholders();
    s.atlasScale = impl_->atlas->scale();
    s.pixelsDrawn = impl_->pixelsDrawn;
    s.quadsDrawn = impl_->quadsDrawn;
    s.viewPixels = impl_->viewPixels;
    return s;
}

}  // namespace rt::sdl
