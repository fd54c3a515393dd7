#include "platform/sdl/atlas.hpp"
#include "platform/sdl/backend.hpp"
#include "platform/sdl/fonts_impl.hpp"
#include "platform/sdl/letterbox.hpp"
#include "platform/sdl/text_cache.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace rt::sdl {

namespace {

constexpr double kViewW = 600, kViewH = 1200;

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

}  // namespace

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
        if (preview && previewed[look.index] && !atlas->ready(look, index)) return preview->frame(look, index);
        return atlas->frame(look, index);
    }
    void dropPreviewWhenDone();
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
    void drawRect(const Transform& t, const RectCall& call);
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

    // The outlined texts draw one call five times, one pixel apart, and most texts stand
    // still from frame to frame: the last layout is kept.
    TextCall lastCall;
    std::vector<PlacedLine> lastLines;
    bool haveLast = false;
    std::vector<const TextCall*> run;
    double maxScale = INFINITY;
    int videoScene = -1;  // the video's frame last painted

#if defined(__EMSCRIPTEN__)
    // A page has no black bars: each bar around the view shows the view's edge continued,
    // the edge's colours smoothed along it (drawn into a strip of a few pixels) and
    // stretched outward. Now and then (and at each new screen) the view is painted into
    // a texture of its own to read its edges from; in between it is painted straight
    // onto the screen, the bars from the last reading.
    Transform intoView(Transform t);
    void barsFirst(const Letterbox& box);
    void outOfView(const Letterbox& box);
    void drawBars(const Letterbox& box);
    void dropViewTextures();
    SDL_Texture* viewTexture = nullptr;
    int viewW = 0, viewH = 0;
    SDL_Texture* edges[4] = {};  // top, bottom, left, right
    bool inView = false;     // this frame's view goes into viewTexture
    bool barsDirect = false;  // this frame's bars come from the last reading
    bool haveEdges = false;
    int sinceReading = 0;
    int freshFrames = 0;  // frames of a new screen still read each (it fades in, or its pictures come)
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
}  // namespace

void Painter::Impl::dropViewTextures()
{
    if (viewTexture) SDL_DestroyTexture(viewTexture);
    viewTexture = nullptr;
    for (SDL_Texture*& e : edges) {
        if (e) SDL_DestroyTexture(e);
        e = nullptr;
    }
    haveEdges = false;
}

Transform Painter::Impl::intoView(Transform t)
{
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
        for (int side = 0; side < 4; ++side) {
            const bool across = side < 2;
            edges[side] = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                            across ? kEdgeSamples : 1, across ? 1 : kEdgeSamples);
        }
        for (SDL_Texture* tex : {viewTexture, edges[0], edges[1], edges[2], edges[3]}) {
            if (!tex) {
                dropViewTextures();
                return t;
            }
            SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        }
    }
    if (haveEdges && freshFrames == 0 && ++sinceReading < kReadEvery) {
        barsDirect = true;
        return t;
    }
    if (SDL_SetRenderTarget(renderer, viewTexture) != 0) return t;
    sinceReading = 0;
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

void Painter::Impl::outOfView(const Letterbox& box)
{
    if (!inView) return;
    inView = false;
    SDL_RenderSetClipRect(renderer, nullptr);
    const int depth = std::max(1, static_cast<int>(std::lround(kEdgeDepth * box.scale)));
    const SDL_Rect strips[4] = {{0, 0, viewW, depth},
                                {0, viewH - depth, viewW, depth},
                                {0, 0, depth, viewH},
                                {viewW - depth, 0, depth, viewH}};
    for (int side = 0; side < 4; ++side) {
        SDL_SetRenderTarget(renderer, edges[side]);
        SDL_RenderCopy(renderer, viewTexture, &strips[side], nullptr);
    }
    haveEdges = true;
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
    // The side bars run the whole height; the corners beyond the view take the side's
    // first and last colours, as the side strip is stretched past the view's ends.
    for (int side = 0; side < 4; ++side) {
        const SDL_Rect& bar = bars[side];
        if (bar.w <= 0 || bar.h <= 0) continue;
        if (side < 2) {
            SDL_RenderCopy(renderer, edges[side], nullptr, &bar);
        } else {
            // The strip's samples span the view's height only.
            const SDL_Rect along{bar.x, box.y, bar.w, box.h};
            SDL_RenderCopy(renderer, edges[side], nullptr, &along);
            const SDL_Rect first{0, 0, 1, 1}, last{0, kEdgeSamples - 1, 1, 1};
            const SDL_Rect above{bar.x, 0, bar.w, box.y}, below{bar.x, box.y + box.h, bar.w, oh - box.y - box.h};
            if (above.h > 0) SDL_RenderCopy(renderer, edges[side], &first, &above);
            if (below.h > 0) SDL_RenderCopy(renderer, edges[side], &last, &below);
        }
    }
}
#endif

Transform Painter::Impl::begin(double left, double top)
{
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    Transform t;
    t.box = Letterbox::fit(ow, oh);
    t.left = left;
    t.top = top;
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
            } else {
                const auto tw = static_cast<float>(x1 - x0), th = static_cast<float>(y1 - y0);
                const SDL_FRect dst{static_cast<float>(x0) + f.partX * tw, static_cast<float>(y0) + f.partY * th,
                                    f.partW * tw, f.partH * th};
                SDL_RenderCopyF(renderer, f.texture, &f.rect, &dst);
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
    const bool same = haveLast && call.text == lastCall.text && call.font == lastCall.font &&
                      call.halign == lastCall.halign && call.valign == lastCall.valign &&
                      call.lineSpacing == lastCall.lineSpacing && call.width == lastCall.width;
    if (!same) {
        lastCall = call;
        lastLines = layoutText(metrics, call);
        haveLast = true;
    }
    // The block's place is linear in the anchor, so a moved copy is the same layout shifted.
    dx = call.x - lastCall.x;
    dy = call.y - lastCall.y;
    return lastLines;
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
                const SDL_Rect dst{x0 + piece.x, y0, piece.src.w, piece.src.h};
                SDL_RenderCopy(renderer, piece.texture, &piece.src, &dst);
            }
        }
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

namespace {
// Below this density the looks themselves are nearly as quick to make as a preview.
constexpr double kPreviewAbove = 0.6;
constexpr double kPreviewScale = 0.25;
}  // namespace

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

void Painter::prepare(const std::vector<std::string>& names)
{
    Impl& m = *impl_;
    std::vector<const Look*> wanted;
    for (const std::string& name : names) {
        if (const Look* look = m.looks.find(name)) wanted.push_back(look);
    }
    if (m.atlas->scale() < kPreviewAbove) {
        m.atlas->prepare(wanted, true);
        return;
    }
    m.preview = std::make_unique<Atlas>(m.renderer, m.looks, m.dir, kPreviewScale, true);
    m.previewed.assign(m.looks.all().size(), false);
    for (const Look* look : wanted) m.previewed[look->index] = true;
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
    SDL_RenderSetClipRect(m.renderer, nullptr);
    SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
    SDL_RenderClear(m.renderer);
#if defined(__EMSCRIPTEN__)
    m.barsFirst(screen.box);
#endif
    const SDL_Rect view{t.box.x, t.box.y, t.box.w, t.box.h};
    SDL_RenderSetClipRect(m.renderer, &view);
    for (std::size_t i = 0; i < calls.size(); ++i) {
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
            },
            calls[i]);
    }
    SDL_RenderSetClipRect(m.renderer, nullptr);
#if defined(__EMSCRIPTEN__)
    m.outOfView(screen.box);
#endif
    m.endFrame();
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
#if defined(__EMSCRIPTEN__)
    const Transform screen = m.begin(0, 0);
    const Transform t = m.intoView(screen);
#else
    const Transform t = m.begin(0, 0);
#endif
    SDL_RenderSetClipRect(m.renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(m.renderer, nullptr);
#if defined(__EMSCRIPTEN__)
    m.barsFirst(screen.box);
#endif
    const SDL_Rect view{t.box.x, t.box.y, t.box.w, t.box.h};
    SDL_RenderSetClipRect(m.renderer, &view);

    if (const Look* look = m.looks.find("adsim"); look && look->width > 0 && look->height > 0) {
        // The picture fills the view, cut at the sides if its shape differs.
        const double k = std::max(kViewW / look->width, kViewH / look->height);
        SpriteCall pic;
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
        m.drawSprite(t, pic);
    } else {
        m.drawRect(t, {0, 0, kViewW, kViewH, 0x301D0B, 1, false});
    }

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
    return s;
}

}  // namespace rt::sdl
