#include "platform/web/svg_steps.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// SDL2_image's copy of the parser and the rasterizer, built here as the loader builds
// it: its functions private to this file (its sort's comparison is marked as SDL's
// callbacks are, which on this target is nothing).
#ifndef SDLCALL
#define SDLCALL
#endif
#define NSVG_EXPORT static
#define NANOSVG_IMPLEMENTATION
#include <nanosvg.h>
#define NANOSVGRAST_IMPLEMENTATION
#include <nanosvgrast.h>

namespace rt::web {

namespace {

// Rows of the picture finished (cleared, or brought out of premultiplied alpha) per step.
constexpr int kRowsPerStep = 48;

// One shape drawn onto the rasterizer's picture, as nsvgRasterize draws each in turn.
void drawShape(NSVGrasterizer* r, NSVGshape* shape, float scale)
{
    if (!(shape->flags & NSVG_FLAGS_VISIBLE)) return;
    NSVGcachedPaint cache;
    const auto place = [r] {
        for (int i = 0; i < r->nedges; i++) {
            NSVGedge* e = &r->edges[i];
            e->y0 = e->y0 * NSVG__SUBSAMPLES;
            e->y1 = e->y1 * NSVG__SUBSAMPLES;
        }
        if (r->nedges != 0) qsort(r->edges, r->nedges, sizeof(NSVGedge), nsvg__cmpEdge);
    };
    if (shape->fill.type != NSVG_PAINT_NONE) {
        nsvg__resetPool(r);
        r->freelist = nullptr;
        r->nedges = 0;
        nsvg__flattenShape(r, shape, scale);
        place();
        nsvg__initPaint(&cache, &shape->fill, shape->opacity);
        nsvg__rasterizeSortedEdges(r, 0, 0, scale, &cache, shape->fillRule);
    }
    if (shape->stroke.type != NSVG_PAINT_NONE && (shape->strokeWidth * scale) > 0.01f) {
        nsvg__resetPool(r);
        r->freelist = nullptr;
        r->nedges = 0;
        nsvg__flattenShapeStroke(r, shape, scale);
        place();
        nsvg__initPaint(&cache, &shape->stroke, shape->opacity);
        nsvg__rasterizeSortedEdges(r, 0, 0, scale, &cache, NSVG_FILLRULE_NONZERO);
    }
}

// Rows [y0, y1) out of premultiplied alpha.
void unpremultiply(std::uint8_t* image, int w, int stride, int y0, int y1)
{
    for (int y = y0; y < y1; y++) {
        std::uint8_t* row = &image[static_cast<std::ptrdiff_t>(y) * stride];
        for (int x = 0; x < w; x++) {
            const int r = row[0], g = row[1], b = row[2], a = row[3];
            if (a != 0) {
                row[0] = static_cast<std::uint8_t>(r * 255 / a);
                row[1] = static_cast<std::uint8_t>(g * 255 / a);
                row[2] = static_cast<std::uint8_t>(b * 255 / a);
            }
            row += 4;
        }
    }
}

// The clear pixels of rows [y0, y1) take the colour of their shown neighbours, as the
// rasterizer leaves them (only shown pixels are read, so the rows may go in any order).
void defringe(std::uint8_t* image, int w, int h, int stride, int y0, int y1)
{
    for (int y = y0; y < y1; y++) {
        std::uint8_t* row = &image[static_cast<std::ptrdiff_t>(y) * stride];
        for (int x = 0; x < w; x++) {
            int r = 0, g = 0, b = 0, n = 0;
            if (row[3] == 0) {
                if (x - 1 > 0 && row[-1] != 0) {
                    r += row[-4];
                    g += row[-3];
                    b += row[-2];
                    n++;
                }
                if (x + 1 < w && row[7] != 0) {
                    r += row[4];
                    g += row[5];
                    b += row[6];
                    n++;
                }
                if (y - 1 > 0 && row[-stride + 3] != 0) {
                    r += row[-stride];
                    g += row[-stride + 1];
                    b += row[-stride + 2];
                    n++;
                }
                if (y + 1 < h && row[stride + 3] != 0) {
                    r += row[stride];
                    g += row[stride + 1];
                    b += row[stride + 2];
                    n++;
                }
                if (n > 0) {
                    row[0] = static_cast<std::uint8_t>(r / n);
                    row[1] = static_cast<std::uint8_t>(g / n);
                    row[2] = static_cast<std::uint8_t>(b / n);
                }
            }
            row += 4;
        }
    }
}

}  // namespace

struct SteppedSvg::Impl {
    enum class Phase { Clear, Shapes, Unpremultiply, Defringe, Done };
    std::string text;
    NSVGimage* image = nullptr;
    NSVGrasterizer* rasterizer = nullptr;
    float scale = 1;
    int w = 0, h = 0;
    Phase phase = Phase::Clear;
    NSVGshape* next = nullptr;
    int row = 0;
    ~Impl()
    {
        if (rasterizer) nsvgDeleteRasterizer(rasterizer);
        if (image) nsvgDelete(image);
    }
};

std::unique_ptr<SteppedSvg> SteppedSvg::parse(std::string text, int width, int height)
{
    auto m = std::make_unique<Impl>();
    m->text = std::move(text);
    // The loader's units and its size: pixels at 96 dots an inch, fitted to the box.
    m->image = nsvgParse(m->text.data(), "px", 96.0f);
    if (!m->image || m->image->width <= 0.0f || m->image->height <= 0.0f) return nullptr;
    m->rasterizer = nsvgCreateRasterizer();
    if (!m->rasterizer) return nullptr;
    if (width > 0 && height > 0)
        m->scale = std::min(static_cast<float>(width) / m->image->width, static_cast<float>(height) / m->image->height);
    else if (width > 0)
        m->scale = static_cast<float>(width) / m->image->width;
    else if (height > 0)
        m->scale = static_cast<float>(height) / m->image->height;
    m->w = static_cast<int>(std::ceil(m->image->width * m->scale));
    m->h = static_cast<int>(std::ceil(m->image->height * m->scale));
    if (m->w <= 0 || m->h <= 0) return nullptr;
    m->next = m->image->shapes;
    return std::unique_ptr<SteppedSvg>(new SteppedSvg(std::move(m)));
}

SteppedSvg::SteppedSvg(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SteppedSvg::~SteppedSvg() = default;

int SteppedSvg::width() const
{
    return impl_->w;
}

int SteppedSvg::height() const
{
    return impl_->h;
}

bool SteppedSvg::step(std::uint8_t* pixels, int stride, std::chrono::steady_clock::time_point until)
{
    Impl& m = *impl_;
    NSVGrasterizer* r = m.rasterizer;
    if (m.w > r->cscanline) {
        auto* scanline = static_cast<unsigned char*>(std::realloc(r->scanline, static_cast<std::size_t>(m.w)));
        if (!scanline) return false;
        r->cscanline = m.w;
        r->scanline = scanline;
    }
    r->bitmap = pixels;
    r->width = m.w;
    r->height = m.h;
    r->stride = stride;
    do {
        switch (m.phase) {
            case Impl::Phase::Clear: {
                const int end = std::min(m.row + kRowsPerStep * 4, m.h);
                for (int y = m.row; y < end; ++y)
                    std::memset(pixels + static_cast<std::ptrdiff_t>(y) * stride, 0, static_cast<std::size_t>(m.w) * 4);
                m.row = end;
                if (m.row == m.h) m.phase = Impl::Phase::Shapes;
                break;
            }
            case Impl::Phase::Shapes:
                if (m.next) {
                    drawShape(r, m.next, m.scale);
                    m.next = m.next->next;
                }
                if (!m.next) {
                    m.phase = Impl::Phase::Unpremultiply;
                    m.row = 0;
                }
                break;
            case Impl::Phase::Unpremultiply: {
                const int end = std::min(m.row + kRowsPerStep, m.h);
                unpremultiply(pixels, m.w, stride, m.row, end);
                m.row = end;
                if (m.row == m.h) {
                    m.phase = Impl::Phase::Defringe;
                    m.row = 0;
                }
                break;
            }
            case Impl::Phase::Defringe: {
                const int end = std::min(m.row + kRowsPerStep, m.h);
                defringe(pixels, m.w, m.h, stride, m.row, end);
                m.row = end;
                if (m.row == m.h) m.phase = Impl::Phase::Done;
                break;
            }
            case Impl::Phase::Done:
                break;
        }
    } while (m.phase != Impl::Phase::Done && std::chrono::steady_clock::now() < until);
    r->bitmap = nullptr;
    return m.phase == Impl::Phase::Done;
}

}  // namespace rt::web
