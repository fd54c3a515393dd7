#include "platform/sdl/atlas.hpp"

#include <SDL_image.h>

#if JETFALL_STEPPED_LOOKS
#include "platform/web/svg_steps.hpp"
#endif

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <utility>

namespace rt::sdl {

namespace {

// Pages as large as the density asks for: a quarter of the pixels at the default
// window's density than at a phone's.
int pageSideFor(double scale)
{
    return scale <= 1 ? 1024 : 2048;
}
// Frames of more pixels than a square of this side get a texture of their own.
constexpr double kOwnAbove = 256;
// A picture of its own not drawn for this many painted frames gives its texture back.
constexpr std::uint64_t kIdleFrames = 120;

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A browser build without threads: the main thread rasterizes between frames instead.
constexpr unsigned kMaxWorkers = 0;
#else
constexpr unsigned kMaxWorkers = 4;
#endif
#if JETFALL_STEPPED_LOOKS
// What prepareSome may spend making pictures before it returns, and the size below which
// a picture is made in one go (its steps would cost most of it).
constexpr auto kMakeBudget = std::chrono::milliseconds(10);
// What a frame as a whole may take before prepareSome makes no more than a step: the
// display shows a frame every 16.7 ms, and one that takes much past twice that is
// shown a display frame later still.
constexpr auto kFrameBudget = std::chrono::milliseconds(22);
constexpr int kSteppedAbove = 128 * 128;
#else
// Without workers, what prepareSome may spend making pictures before it returns.
constexpr auto kMakeBudget = std::chrono::milliseconds(5);
#endif

// The loader's pixels are R, G, B, A in memory; the atlas's are ARGB words.
constexpr std::uint32_t fromLoaded(std::uint32_t abgr)
{
    return (abgr & 0xFF00FF00u) | ((abgr & 0xFFu) << 16) | ((abgr >> 16) & 0xFFu);
}

// One frame out of a strip surface (ARGB, or the loader's ABGR when swap), with its
// edge pixels repeated into the border so that linear filtering never pulls in a
// neighbour or a transparent seam.
Raster::Frame cutFrame(const SDL_Surface* strip, int x0, int x1, bool swap)
{
    Raster::Frame f;
    f.w = std::max(x1 - x0, 1);
    f.h = std::max(strip->h, 1);
    const int b = kAtlasBorder, pw = f.w + 2 * b, ph = f.h + 2 * b;
    f.pixels.resize(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph));
    const auto* base = static_cast<const std::uint8_t*>(strip->pixels);
    for (int y = 0; y < ph; ++y) {
        const int sy = std::clamp(y - b, 0, strip->h - 1);
        const auto* row = reinterpret_cast<const std::uint32_t*>(base + static_cast<std::ptrdiff_t>(sy) * strip->pitch);
        std::uint32_t* out = &f.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pw)];
        for (int x = 0; x < pw; ++x) out[x] = row[std::clamp(x0 + x - b, x0, std::max(x1 - 1, x0))];
        if (swap)
            for (int x = 0; x < pw; ++x) out[x] = fromLoaded(out[x]);
    }
    return f;
}

// A whole frame's surface (ARGB) as a frame of its own, its clear margins cut off when
// they are a good part of it (a glow along one edge, a panel in the middle of the view),
// one clear pixel kept around what shows so that its edges are smoothed as before.
Raster::Frame trimmed(SDL_Surface* whole)
{
    Raster::Frame f;
    f.fw = whole->w;
    f.fh = whole->h;
    const auto rowOf = [](SDL_Surface* s, int y) {
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                                static_cast<std::ptrdiff_t>(y) * s->pitch);
    };
    int x0 = whole->w, y0 = whole->h, x1 = -1, y1 = -1;
    for (int y = 0; y < whole->h; ++y) {
        const std::uint32_t* row = rowOf(whole, y);
        int first = 0;
        while (first < whole->w && (row[first] >> 24) == 0) ++first;
        if (first == whole->w) continue;
        int last = whole->w - 1;
        while ((row[last] >> 24) == 0) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (x1 < 0) x0 = y0 = x1 = y1 = 0;  // nothing shows: one clear pixel
    x0 = std::max(x0 - 1, 0), y0 = std::max(y0 - 1, 0);
    x1 = std::min(x1 + 1, whole->w - 1), y1 = std::min(y1 + 1, whole->h - 1);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    SDL_Surface* part = nullptr;
    if (static_cast<double>(w) * h < 0.75 * whole->w * whole->h)
        part = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!part) {
        f.w = whole->w;
        f.h = whole->h;
        f.surface.reset(whole, SDL_FreeSurface);
        return f;
    }
    for (int y = 0; y < h; ++y) std::copy_n(rowOf(whole, y0 + y) + x0, w, rowOf(part, y));
    SDL_FreeSurface(whole);
    f.w = w;
    f.h = h;
    f.px = x0;
    f.py = y0;
    f.surface.reset(part, SDL_FreeSurface);
    return f;
}

// Whether every pixel of a whole frame is fully opaque (its border, repeated edge
// pixels, aside).
bool opaqueFrame(const Raster::Frame& f)
{
    const auto solid = [](const std::uint32_t* row, int n) {
        for (int x = 0; x < n; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
        return true;
    };
    if (f.surface) {
        if (f.px != 0 || f.py != 0 || f.w != f.fw || f.h != f.fh) return false;  // clear margins cut off
        const SDL_Surface* s = f.surface.get();
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                                     static_cast<std::ptrdiff_t>(y) * s->pitch);
            if (!solid(row, s->w)) return false;
        }
        return s->w > 0 && s->h > 0;
    }
    const int b = kAtlasBorder, pw = f.w + 2 * b;
    if (f.w <= 0 || f.h <= 0 || f.pixels.size() < static_cast<std::size_t>(pw) * static_cast<std::size_t>(f.h + 2 * b))
        return false;
    for (int y = 0; y < f.h; ++y) {
        if (!solid(&f.pixels[static_cast<std::size_t>(y + b) * static_cast<std::size_t>(pw) + b], f.w)) return false;
    }
    return true;
}

// Magenta stripes in a magenta frame with a cross: plainly not art.
Raster placeholder(const Look& look, int count, double scale, int maxSide)
{
    Raster r;
    r.placeholder = true;
    const int w = std::clamp(static_cast<int>(std::lround(look.width * scale)), 4, maxSide);
    const int h = std::clamp(static_cast<int>(std::lround(look.height * scale)), 4, maxSide);
    const int b = kAtlasBorder, pw = w + 2 * b, ph = h + 2 * b;
    const int edge = std::max(2, static_cast<int>(std::lround(3 * scale)));
    for (int i = 0; i < count; ++i) {
        Raster::Frame f;
        f.w = w;
        f.h = h;
        f.pixels.assign(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph), 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool border = x < edge || y < edge || x >= w - edge || y >= h - edge;
                const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
                const bool cross =
                    std::abs(u - v) * std::min(w, h) < edge || std::abs(u + v - 1) * std::min(w, h) < edge;
                const bool stripe = ((x + y) / std::max(edge * 3, 6)) % 2 == 0;
                std::uint32_t c = 0;
                if (border || cross)
                    c = 0xFFFF00FF;
                else if (stripe)
                    c = 0x90FF00FF;
                else
                    c = 0x60200020;
                f.pixels[static_cast<std::size_t>(y + b) * static_cast<std::size_t>(pw) +
                         static_cast<std::size_t>(x + b)] = c;
            }
        }
        r.frames.push_back(std::move(f));
    }
    return r;
}

std::string number(double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

double parseNumber(std::string_view s, std::size_t& pos)
{
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == ',' || s[pos] == '\t' || s[pos] == '\n')) ++pos;
    double v = 0;
    const auto r = std::from_chars(s.data() + pos, s.data() + s.size(), v);
    if (r.ec != std::errc()) return NAN;
    pos = static_cast<std::size_t>(r.ptr - s.data());
    return v;
}

// The value of an attribute of a tag, and where the attribute (with the space before it) lies.
std::optional<std::string> attribute(const std::string& tag, const char* name, std::size_t* from, std::size_t* to)
{
    const std::string key = std::string(name) + "=";
    for (std::size_t at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        const std::size_t q = at + key.size();
        if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) continue;
        const std::size_t end = tag.find(tag[q], q + 1);
        if (end == std::string::npos) return std::nullopt;
        if (from) *from = at - 1;
        if (to) *to = end + 1;
        return tag.substr(q + 1, end - q - 1);
    }
    return std::nullopt;
}

// A strip whose frames each sit in a group of their own (<g data-frame="k">) without
// the groups of frames outside [first, first + count): the loader would otherwise read
// and flatten every frame's shapes only to clip them away. A group whose end cannot be
// found stays, as does everything outside the groups.
std::string withoutOtherFrames(std::string svg, int first, int count)
{
    static constexpr std::string_view kOpen = "<g data-frame=";
    std::size_t at = 0;
    while ((at = svg.find(kOpen, at)) != std::string::npos) {
        std::size_t pos = at + kOpen.size();
        if (pos < svg.size() && (svg[pos] == '"' || svg[pos] == '\'')) ++pos;
        const double k = parseNumber(svg, pos);
        if (std::isfinite(k) && k >= first && k < first + count) {
            at += kOpen.size();
            continue;
        }
        // The matching end: groups nest, and nothing else in our pictures is named g.
        std::size_t scan = at + 1;
        int depth = 1;
        while (depth > 0) {
            const std::size_t next = svg.find("<", scan);
            if (next == std::string::npos) break;
            if (svg.compare(next, 4, "</g>") == 0)
                --depth;
            else if (svg.compare(next, 3, "<g ") == 0 || svg.compare(next, 3, "<g>") == 0)
                ++depth;
            scan = next + 1;
        }
        if (depth > 0) break;
        svg.erase(at, scan - 1 + 4 - at);
    }
    return svg;
}

// The SVG of a strip narrowed to frames [first, first + count): its root's size and
// view box cut to them, so the loader rasterizes nothing else.
std::optional<std::string> narrowed(const std::string& svg, int first, int count, int frames)
{
    const std::size_t open = svg.find("<svg");
    if (open == std::string::npos) return std::nullopt;
    const std::size_t close = svg.find('>', open);
    if (close == std::string::npos) return std::nullopt;
    std::string tag = svg.substr(open, close - open);
    double vb[4] = {0, 0, NAN, NAN};
    if (auto box = attribute(tag, "viewBox", nullptr, nullptr)) {
        std::size_t pos = 0;
        for (double& v : vb) v = parseNumber(*box, pos);
    } else {
        std::size_t pos = 0;
        if (auto w = attribute(tag, "width", nullptr, nullptr)) vb[2] = parseNumber(*w, pos);
        pos = 0;
        if (auto h = attribute(tag, "height", nullptr, nullptr)) vb[3] = parseNumber(*h, pos);
    }
    for (double v : vb) {
        if (!std::isfinite(v)) return std::nullopt;
    }
    if (vb[2] <= 0 || vb[3] <= 0) return std::nullopt;
    for (const char* name : {"width", "height", "viewBox"}) {
        std::size_t from = 0, to = 0;
        if (attribute(tag, name, &from, &to)) tag.erase(from, to - from);
    }
    const double fw = vb[2] / frames;
    const std::string size = " width=\"" + number(fw * count) + "\" height=\"" + number(vb[3]) + "\" viewBox=\"" +
                             number(vb[0] + fw * first) + " " + number(vb[1]) + " " + number(fw * count) + " " +
                             number(vb[3]) + "\"";
    tag.insert(4, size);
    return withoutOtherFrames(svg.substr(0, open) + tag + svg.substr(close), first, count);
}

}  // namespace

namespace {

// What a strip's rasterizing is made of: the SVG (narrowed to the wanted frames where
// its root can be read), the frames it holds and the size it is made at.
struct StripPlan {
    std::optional<std::string> part;  // the narrowed SVG; the whole one when empty
    int count = 0;   // frames wanted
    int across = 0;  // frames the SVG holds side by side
    int skip = 0;    // frames of those before the wanted ones
    int w = 0, h = 0;
    double scale = 1;  // fitted to the largest frame side
    const std::string& text(const std::string& svg) const { return part ? *part : svg; }
};

// Null when the look cannot be rasterized at all (a placeholder stands in for it).
std::optional<StripPlan> planStrip(const Look& look, const std::string& svg, int first, int count, double scale,
                                   int maxFrameSide, int* placeholderCount, double* placeholderScale)
{
    const int frames = std::max(look.frames, 1);
    count = std::clamp(count, 1, frames - std::clamp(first, 0, frames - 1));
    *placeholderCount = count;
    *placeholderScale = scale;
    if (look.width <= 0 || look.height <= 0 || svg.empty()) return std::nullopt;
    // A frame larger than a texture may be is rasterized smaller and drawn scaled up.
    const double fit = std::min({1.0, (maxFrameSide - 2 * kAtlasBorder) / (look.width * scale),
                                 (maxFrameSide - 2 * kAtlasBorder) / (look.height * scale)});
    scale *= fit;
    *placeholderScale = scale;

    StripPlan p;
    p.count = count;
    p.scale = scale;
    // The strip narrowed to the wanted frames, or all of it when its root cannot be read.
    p.part = count == frames ? std::nullopt : narrowed(svg, first, count, frames);
    p.across = p.part ? count : frames;
    p.skip = p.part ? 0 : first;
    p.w = std::max(1, static_cast<int>(std::lround(look.width * p.across * scale)));
    p.h = std::max(1, static_cast<int>(std::lround(look.height * scale)));
    return p;
}

// The frames out of the loader's surface of a strip (taken over, null if it could not
// be made).
Raster fromStrip(const Look& look, SDL_Surface* loaded, const StripPlan& p, int maxFrameSide, bool alone)
{
    if (!loaded) return placeholder(look, p.count, p.scale, maxFrameSide);
    // The loader's own pixels are read as they are, turned to ARGB on the way; a surface
    // of any other format is converted first.
    const Uint32 format = loaded->format->format;
    const bool swap = format == SDL_PIXELFORMAT_ABGR8888;
    SDL_Surface* strip = loaded;
    if (!swap && format != SDL_PIXELFORMAT_ARGB8888) {
        strip = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
    }
    if (!strip || strip->w < p.across || strip->h < 1) {
        if (strip) SDL_FreeSurface(strip);
        return placeholder(look, p.count, p.scale, maxFrameSide);
    }

    Raster r;
    if (alone && p.across == 1) {
        if (swap) {
            for (int y = 0; y < strip->h; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(strip->pixels) +
                                                             static_cast<std::ptrdiff_t>(y) * strip->pitch);
                for (int x = 0; x < strip->w; ++x) row[x] = fromLoaded(row[x]);
            }
        }
        r.frames.push_back(trimmed(strip));
        return r;
    }
    for (int i = p.skip; i < p.skip + p.count; ++i) {
        const int x0 = static_cast<int>(std::lround(static_cast<double>(strip->w) * i / p.across));
        const int x1 = static_cast<int>(std::lround(static_cast<double>(strip->w) * (i + 1) / p.across));
        r.frames.push_back(cutFrame(strip, x0, x1, swap));
    }
    SDL_FreeSurface(strip);
    return r;
}

void markOpaque(Raster& r)
{
    for (Raster::Frame& f : r.frames) f.opaque = !r.placeholder && opaqueFrame(f);
}

// The whole file in one read (empty if it cannot be read).
std::string readSvg(const std::filesystem::path& dir, const Look& look)
{
    std::ifstream in(dir / (look.name + ".svg"), std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size <= 0) return {};
    std::string svg(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(svg.data(), size);
    return in ? svg : std::string{};
}

// Where a strip made at build time is kept: its look, its frames and its size name it,
// so a picture of another size (another density, another plan) is never taken for it.
std::filesystem::path prerenderedFile(const std::filesystem::path& folder, const Look& look, int first,
                                      const StripPlan& p)
{
    return folder / (look.name + "." + std::to_string(first) + "." + std::to_string(p.count) + "." +
                     std::to_string(p.w) + "x" + std::to_string(p.h) + ".rgba");
}

#if defined(__EMSCRIPTEN__)
// The strip made at build time, as the loader made it (RGBA bytes, row after row); null
// if there is none of this size.
SDL_Surface* readPrerendered(const std::filesystem::path& dir, const Look& look, int first, const StripPlan& p)
{
    std::ifstream in(prerenderedFile(dir.parent_path() / "prerendered", look, first, p), std::ios::binary);
    if (!in) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < p.h && in; ++y)
        in.read(static_cast<char*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                static_cast<std::streamsize>(p.w) * 4);
    if (!in || in.peek() != std::ifstream::traits_type::eof()) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}
#endif

}  // namespace

Raster rasterizeFrames(const Look& look, const std::string& svg, int first, int count, double scale, int maxFrameSide,
                       bool alone)
{
    int placeholderCount = 0;
    double placeholderScale = scale;
    const std::optional<StripPlan> p =
        planStrip(look, svg, first, count, scale, maxFrameSide, &placeholderCount, &placeholderScale);
    if (!p) return placeholder(look, placeholderCount, placeholderScale, maxFrameSide);
    const std::string& text = p->text(svg);
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* loaded = rw ? IMG_LoadSizedSVG_RW(rw, p->w, p->h) : nullptr;
    if (rw) SDL_RWclose(rw);
    return fromStrip(look, loaded, *p, maxFrameSide, alone);
}

#if JETFALL_STEPPED_LOOKS
namespace {
// A surface in the loader's format whose pixels are not cleared (the stepped picture
// clears its rows itself, a few a step: clearing a full-view picture at once costs a
// frame some 15 ms on a phone); freed with it.
SDL_Surface* uncleared(int w, int h)
{
    if (w <= 0 || h <= 0 || w > (1 << 14) || h > (1 << 14)) return nullptr;
    void* pixels = SDL_malloc(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    if (!pixels) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        SDL_free(pixels);
        return nullptr;
    }
    // Its own pixels: SDL_FreeSurface gives them back with SDL_free.
    s->flags &= ~static_cast<Uint32>(SDL_PREALLOC);
    return s;
}
}  // namespace

struct Atlas::Stepping {
    int job = -1;
    std::string svg;
    StripPlan plan;
    std::unique_ptr<web::SteppedSvg> picture;
    SDL_Surface* surface = nullptr;  // the loader's format, RGBA bytes
    Stepping() = default;
    Stepping(const Stepping&) = delete;
    Stepping& operator=(const Stepping&) = delete;
    ~Stepping()
    {
        if (surface) SDL_FreeSurface(surface);
    }
};

std::optional<Raster> Atlas::stepOn(int job, std::chrono::steady_clock::time_point until)
{
    const Job& j = jobs_[job];
    const Look& look = looks_.all()[j.look];
    if (!stepping_ || stepping_->job != job) {
        stepping_.reset();
        auto s = std::make_unique<Stepping>();
        s->job = job;
        s->svg = readSvg(dir_, look);
        int placeholderCount = 0;
        double placeholderScale = scale_;
        std::optional<StripPlan> plan =
            planStrip(look, s->svg, j.first, j.count, scale_, maxSide_, &placeholderCount, &placeholderScale);
        if (!plan) return placeholder(look, placeholderCount, placeholderScale, maxSide_);
        // Small ones are made in one go, and those the build made are read whole.
        if (plan->w * plan->h < kSteppedAbove ||
            std::filesystem::exists(prerenderedFile(dir_.parent_path() / "prerendered", look, j.first, *plan)))
            return make(job);
        s->plan = std::move(*plan);
        stepping_ = std::move(s);
        // Reading, parsing and drawing a large picture's shapes each start a frame of
        // their own if the one before has had its time.
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    }
    if (!stepping_->picture) {
        Stepping& s = *stepping_;
        s.picture = web::SteppedSvg::parse(s.plan.text(s.svg), s.plan.w, s.plan.h);
        if (s.picture) s.surface = uncleared(s.picture->width(), s.picture->height());
        if (!s.surface) {
            Raster r = fromStrip(look, nullptr, s.plan, maxSide_, onDemand_[job]);
            stepping_.reset();
            return r;
        }
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    }
    Stepping& s = *stepping_;
    if (!s.picture->step(static_cast<std::uint8_t*>(s.surface->pixels), s.surface->pitch, until)) return std::nullopt;
    Raster r = fromStrip(look, std::exchange(s.surface, nullptr), s.plan, maxSide_, onDemand_[job]);
    markOpaque(r);
    stepping_.reset();
    return r;
}
#else
struct Atlas::Stepping {};
#endif

Atlas::Atlas(SDL_Renderer* renderer, const LookTable& looks, std::filesystem::path dir, double scale,
             bool eachFrameAlone)
    : renderer_(renderer), looks_(looks), dir_(std::move(dir)), scale_(scale > 0 ? scale : 1)
{
    SDL_RendererInfo info{};
    int maxSide = 16384;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0) {
        maxSide = std::min(info.max_texture_width, info.max_texture_height);
    }
    maxSide_ = maxSide;
    pageSize_ = std::min(pageSideFor(scale_), maxSide);
    const std::size_t n = looks_.all().size();
    frames_.resize(n);
    firstJob_.resize(n);
    perFrame_.resize(n);
    for (const Look& l : looks_.all()) {
        const int frames = std::max(l.frames, 1);
        frames_[l.index].resize(frames);
        firstJob_[l.index] = static_cast<int>(jobs_.size());
        // Large frames are jobs of their own: made in parallel, and none made for nothing.
        perFrame_[l.index] = frames > 1 && (eachFrameAlone || l.width * l.height * scale_ * scale_ > 256.0 * 256.0);
        // A large frame (a background, a cover, the splash, a planet's big picture) gets
        // a texture of its own, made when a screen shows it and given back when none
        // has for a while; the pages hold the small ones every screen draws from.
        const double fw = l.width * scale_ + 2 * kAtlasBorder, fh = l.height * scale_ + 2 * kAtlasBorder;
        const bool full =
            eachFrameAlone || fw * fh > kOwnAbove * kOwnAbove || fw > pageSize_ / 2.0 || fh > pageSize_ / 2.0;
        const int count = perFrame_[l.index] ? frames : 1;
        for (int f = 0; f < count; ++f) {
            jobs_.push_back(perFrame_[l.index] ? Job{l.index, f, 1} : Job{l.index, 0, frames});
            onDemand_.push_back(full);
            residentJobs_ += !full;
        }
    }
    uploaded_.assign(jobs_.size(), false);
    lastDrawn_.assign(jobs_.size(), 0);
    counted_.assign(n, false);
    pictured_.assign(n, false);
    state_.assign(jobs_.size(), State::Queued);
    rasters_.resize(jobs_.size());
}

Atlas::~Atlas()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    for (std::thread& t : workers_) t.join();
    for (Page& p : pages_) {
        if (p.texture) SDL_DestroyTexture(p.texture);
    }
    for (SDL_Texture* t : own_) SDL_DestroyTexture(t);
}

void Atlas::endFrame()
{
    ++painted_;
    if (painted_ % 30 != 0) return;
    for (std::size_t job = 0; job < jobs_.size(); ++job) {
        if (onDemand_[job] && uploaded_[job] && lastDrawn_[job] + kIdleFrames < painted_) {
            release(static_cast<int>(job));
            pictured_[jobs_[job].look] = false;
        }
    }
}

void Atlas::beginFrame()
{
    frameStart_ = std::chrono::steady_clock::now();
}

void Atlas::newScreen()
{
    screenStart_ = painted_;
    screenSwept_ = false;
}

void Atlas::releaseLastScreens()
{
    screenSwept_ = true;
    for (std::size_t job = 0; job < jobs_.size(); ++job) {
        if (onDemand_[job] && uploaded_[job] && lastDrawn_[job] < screenStart_) {
            release(static_cast<int>(job));
            pictured_[jobs_[job].look] = false;
        }
    }
}

void Atlas::releaseFrame(const Look& look, int index)
{
    if (look.index < 0 || look.index >= static_cast<int>(firstJob_.size()) || !perFrame_[look.index]) return;
    const int job = firstJob_[look.index] + jobOf(look, index);
    if (onDemand_[job] && uploaded_[job]) release(job);
}

void Atlas::release(int job)
{
    const Job& j = jobs_[job];
    for (int k = 0; k < j.count; ++k) {
        AtlasFrame& f = frames_[j.look][j.first + k];
        if (f.texture) {
            std::erase(own_, f.texture);
            SDL_DestroyTexture(f.texture);
        }
        f = {};
    }
    uploaded_[job] = false;
    std::lock_guard lock(mutex_);
    state_[job] = State::Queued;
}

Raster makeFrames(const Look& look, const std::filesystem::path& dir, int first, int count, double scale,
                  int maxFrameSide, bool alone)
{
    const std::string svg = readSvg(dir, look);
#if defined(__EMSCRIPTEN__)
    int placeholderCount = 0;
    double placeholderScale = scale;
    if (const std::optional<StripPlan> p =
            planStrip(look, svg, first, count, scale, maxFrameSide, &placeholderCount, &placeholderScale)) {
        if (SDL_Surface* made = readPrerendered(dir, look, first, *p)) {
            Raster r = fromStrip(look, made, *p, maxFrameSide, alone);
            markOpaque(r);
            return r;
        }
    }
#endif
    Raster r = rasterizeFrames(look, svg, first, count, scale, maxFrameSide, alone);
    markOpaque(r);
    return r;
}

bool writePrerendered(const Look& look, const std::filesystem::path& dir, int first, int count, double scale,
                      int maxFrameSide, const std::filesystem::path& outDir, std::string* error)
{
    const std::string svg = readSvg(dir, look);
    int placeholderCount = 0;
    double placeholderScale = scale;
    const std::optional<StripPlan> p =
        planStrip(look, svg, first, count, scale, maxFrameSide, &placeholderCount, &placeholderScale);
    if (!p) {
        if (error) *error = look.name + ": no picture to make";
        return false;
    }
    const std::string& text = p->text(svg);
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* loaded = rw ? IMG_LoadSizedSVG_RW(rw, p->w, p->h) : nullptr;
    if (rw) SDL_RWclose(rw);
    SDL_Surface* rgba = loaded && loaded->format->format != SDL_PIXELFORMAT_RGBA32
                            ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0)
                            : loaded;
    if (rgba != loaded && loaded) SDL_FreeSurface(loaded);
    if (!rgba || rgba->w != p->w || rgba->h != p->h) {
        if (rgba) SDL_FreeSurface(rgba);
        if (error) *error = look.name + ": the loader made no picture of " + std::to_string(p->w) + "x" +
                            std::to_string(p->h);
        return false;
    }
    std::ofstream out(prerenderedFile(outDir, look, first, *p), std::ios::binary | std::ios::trunc);
    for (int y = 0; y < rgba->h && out; ++y)
        out.write(static_cast<const char*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                  static_cast<std::streamsize>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    out.close();
    if (!out) {
        if (error) *error = prerenderedFile(outDir, look, first, *p).string() + ": cannot be written";
        return false;
    }
    return true;
}

Raster Atlas::make(int job) const
{
    const Job& j = jobs_[job];
    return makeFrames(looks_.all()[j.look], dir_, j.first, j.count, scale_, maxSide_, onDemand_[job]);
}

void Atlas::adopt(const Look& look, int index, Raster raster)
{
    const int job = firstJob_[look.index] + jobOf(look, index);
    std::lock_guard lock(mutex_);
    if (uploaded_[job] || state_[job] != State::Queued) return;
    rasters_[job] = std::move(raster);
    state_[job] = State::Done;
    finished_.push_back(job);
    done_.notify_all();
}

bool Atlas::queued(const Look& look, int index)
{
    const int job = firstJob_[look.index] + jobOf(look, index);
    std::lock_guard lock(mutex_);
    return !uploaded_[job] && state_[job] == State::Queued;
}

// With the lock held: makes the job here if nobody has, or waits for the worker that
// does, then uploads it.
void Atlas::take(int job, std::unique_lock<std::mutex>& lock)
{
#if JETFALL_STEPPED_LOOKS
    // Being made here a step at a time: finished now.
    if (state_[job] == State::Working && stepping_ && stepping_->job == job) {
        lock.unlock();
        std::optional<Raster> r = stepOn(job, std::chrono::steady_clock::time_point::max());
        lock.lock();
        rasters_[job] = r ? std::move(*r) : Raster{};
        state_[job] = State::Done;
    }
#endif
    if (state_[job] == State::Queued) {
        state_[job] = State::Working;
        lock.unlock();
        Raster r = make(job);
        lock.lock();
        rasters_[job] = std::move(r);
        state_[job] = State::Done;
    }
    done_.wait(lock, [&] { return state_[job] == State::Done || state_[job] == State::Taken; });
    if (state_[job] == State::Taken) return;
    Raster r = std::move(rasters_[job]);
    rasters_[job] = {};
    state_[job] = State::Taken;
    std::erase(finished_, job);
    lock.unlock();
    upload(job, std::move(r));
    lock.lock();
}

const AtlasFrame& Atlas::frame(const Look& look, int index)
{
    const int job = firstJob_[look.index] + jobOf(look, index);
    if (!uploaded_[job]) {
        if (onDemand_[job] && !screenSwept_) releaseLastScreens();
        std::unique_lock lock(mutex_);
        take(job, lock);
    }
    lastDrawn_[job] = painted_;
    return frames_[look.index][index];
}

void Atlas::prepare(const std::vector<const Look*>& looks, bool wait)
{
    std::vector<int> wanted;
    for (const Look* l : looks) {
        const int count = perFrame_[l->index] ? std::max(l->frames, 1) : 1;
        for (int k = 0; k < count; ++k) wanted.push_back(firstJob_[l->index] + k);
    }
    // The workers start with the first prepareSome, after the first frame is shown:
    // until then they would only compete with it for the cores.
    std::unique_lock lock(mutex_);
    // To the front of the queue, so the workers start on them while this thread helps.
    for (auto it = wanted.rbegin(); it != wanted.rend(); ++it) queue_.push_front(*it);
    if (!wait) return;
    for (int job : wanted) {
        if (!uploaded_[job]) take(job, lock);
    }
}

void Atlas::makeSoon(const Look& look, int index)
{
    const int job = firstJob_[look.index] + jobOf(look, index);
    if (uploaded_[job]) return;
    if (onDemand_[job] && !screenSwept_) releaseLastScreens();
    std::unique_lock lock(mutex_);
    if (state_[job] != State::Queued) return;
    queue_.push_front(job);
    if (!started_ || running_ > 0 || workers_.empty()) return;  // no workers: prepareSome makes it
    lock.unlock();
    // Every worker has run out of work: they have left, or are leaving, work().
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    lock.lock();
    ++running_;
    workers_.emplace_back([this] { work(); });
}

void Atlas::startWorkers()
{
    started_ = true;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < state_.size(); ++i) {
            if (state_[i] == State::Queued && !onDemand_[i]) queue_.push_back(static_cast<int>(i));
        }
        if (queue_.empty()) return;
    }
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const unsigned count = std::min(kMaxWorkers, cores - 1);
    {
        std::lock_guard lock(mutex_);
        running_ += static_cast<int>(count);
    }
    for (unsigned k = 0; k < count; ++k) workers_.emplace_back([this] { work(); });
}

void Atlas::work()
{
#if defined(__linux__)
    // Pictures for later screens yield to the frame being drawn now.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
    std::unique_lock lock(mutex_);
    while (!stopping_ && !queue_.empty()) {
        const int job = queue_.front();
        queue_.pop_front();
        if (state_[job] != State::Queued) continue;
        state_[job] = State::Working;
        lock.unlock();
        Raster r = make(job);
        lock.lock();
        rasters_[job] = std::move(r);
        state_[job] = State::Done;
        finished_.push_back(job);
        done_.notify_all();
    }
    --running_;
}

bool Atlas::prepareSome(int count)
{
    if (!started_) startWorkers();
    if (workers_.empty()) makeHere();
    for (int k = 0; k < count; ++k) {
        std::unique_lock lock(mutex_);
        if (finished_.empty()) break;
        const int job = finished_.front();
        finished_.pop_front();
        if (state_[job] != State::Done) continue;
        Raster r = std::move(rasters_[job]);
        rasters_[job] = {};
        state_[job] = State::Taken;
        lock.unlock();
        upload(job, std::move(r));
    }
    return !complete();
}

void Atlas::makeHere()
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
#if JETFALL_STEPPED_LOOKS
    // The first frame goes up before anything is made for the later ones: the page shows
    // it only once the whole pass is done.
    if (painted_ <= 2) return;
    // The frame's painting took its share first.
    const auto until = std::min(start + kMakeBudget, std::max(frameStart_ + kFrameBudget, start));
    // A step at least, however long the frame took.
    for (bool first = true; first || std::chrono::steady_clock::now() < until; first = false) {
        int job = stepping_ ? stepping_->job : -1;
        while (job < 0 && !queue_.empty()) {
            const int next = queue_.front();
            queue_.pop_front();
            if (state_[next] != State::Queued) continue;
            job = next;
            state_[job] = State::Working;
        }
        if (job < 0) return;
        lock.unlock();
        std::optional<Raster> r = stepOn(job, until);
        lock.lock();
        if (!r) return;
        rasters_[job] = std::move(*r);
        state_[job] = State::Done;
        finished_.push_back(job);
    }
#else
    while (!queue_.empty() && std::chrono::steady_clock::now() - start < kMakeBudget) {
        const int job = queue_.front();
        queue_.pop_front();
        if (state_[job] != State::Queued) continue;
        lock.unlock();
        Raster r = make(job);
        lock.lock();
        rasters_[job] = std::move(r);
        state_[job] = State::Done;
        finished_.push_back(job);
    }
#endif
}

int Atlas::total() const
{
    int n = 0;
    for (const Look& l : looks_.all()) n += !onDemand_[firstJob_[l.index]];
    return n;
}

int Atlas::readyLooks() const
{
    int n = 0;
    for (const Look& l : looks_.all()) {
        const int first = firstJob_[l.index];
        if (onDemand_[first]) continue;
        const int count = perFrame_[l.index] ? std::max(l.frames, 1) : 1;
        bool all = true;
        for (int k = 0; k < count && all; ++k) all = uploaded_[first + k];
        n += all;
    }
    return n;
}

SDL_Texture* Atlas::newTexture(int w, int h)
{
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

AtlasFrame Atlas::place(const Raster::Frame& f, bool own)
{
    AtlasFrame out;
    if (f.surface) {
        SDL_Texture* t = newTexture(f.w, f.h);
        if (!t) return out;
        own_.push_back(t);
        SDL_UpdateTexture(t, nullptr, f.surface->pixels, f.surface->pitch);
        out.texture = t;
        out.rect = {0, 0, f.w, f.h};
        out.partX = static_cast<float>(f.px) / static_cast<float>(f.fw);
        out.partY = static_cast<float>(f.py) / static_cast<float>(f.fh);
        out.partW = static_cast<float>(f.w) / static_cast<float>(f.fw);
        out.partH = static_cast<float>(f.h) / static_cast<float>(f.fh);
        out.opaque = f.opaque;
        return out;
    }
    const int b = kAtlasBorder, pw = f.w + 2 * b, ph = f.h + 2 * b;
    SDL_Rect slot{0, 0, pw, ph};
    SDL_Texture* target = nullptr;
    if (own || pw > pageSize_ / 2 || ph > pageSize_ / 2) {
        target = newTexture(pw, ph);
        if (target) own_.push_back(target);
    } else {
        for (Page& page : pages_) {
            for (Shelf& s : page.shelves) {
                if (ph <= s.h && ph * 4 >= s.h * 3 && s.x + pw <= pageSize_) {
                    slot.x = s.x;
                    slot.y = s.y;
                    s.x += pw;
                    target = page.texture;
                    break;
                }
            }
            if (!target && page.used + ph <= pageSize_) {
                page.shelves.push_back({page.used, ph, pw});
                slot.y = page.used;
                page.used += ph;
                target = page.texture;
            }
            if (target) break;
        }
        if (!target) {
            Page page{newTexture(pageSize_, pageSize_), {{0, ph, pw}}, ph};
            if (page.texture) {
                pages_.push_back(page);
                target = page.texture;
            }
        }
    }
    if (!target) return out;
    SDL_UpdateTexture(target, &slot, f.pixels.data(), pw * 4);
    out.texture = target;
    out.rect = {slot.x + b, slot.y + b, f.w, f.h};
    out.opaque = f.opaque;
    return out;
}

void Atlas::upload(int job, Raster raster)
{
    const Job& j = jobs_[job];
    std::vector<AtlasFrame>& out = frames_[j.look];
    for (int k = 0; k < j.count && k < static_cast<int>(raster.frames.size()); ++k) {
        out[j.first + k] = place(raster.frames[k], onDemand_[job]);
    }
    // The first job of a look counts its placeholder once.
    if (raster.placeholder && j.first == 0 && !counted_[j.look]) {
        counted_[j.look] = true;
        ++placeholders_;
    }
    uploaded_[job] = true;
    lastDrawn_[job] = painted_;
    if (!onDemand_[job]) ++uploadedJobs_;
    if (!raster.placeholder && !pictured_[j.look]) {
        pictured_[j.look] = true;
        ++looksPictured_;
    }
}

}  // namespace rt::sdl
