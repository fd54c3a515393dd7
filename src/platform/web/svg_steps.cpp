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

// Rows of one shape's sweep drawn per step.
constexpr int kSweepRows = 8;

// One shape's fill or outline being drawn onto the picture row by row, as
// nsvg__rasterizeSortedEdges draws it in one go: its edges flattened and sorted, the
// edges crossing the row reached, and the next row.
struct Sweep {
    NSVGcachedPaint cache;
    char fillRule = NSVG_FILLRULE_NONZERO;
    NSVGactiveEdge* active = nullptr;
    int e = 0;
    int y = 0;
};

// Flattens a shape's fill (or its outline) into the rasterizer's edges for a sweep, as
// nsvgRasterize does; false if there is nothing to draw.
bool startSweep(NSVGrasterizer* r, NSVGshape* shape, bool outline, float scale, Sweep& s)
{
    if (!(shape->flags & NSVG_FLAGS_VISIBLE)) return false;
    if (!outline && shape->fill.type == NSVG_PAINT_NONE) return false;
    if (outline && !(shape->stroke.type != NSVG_PAINT_NONE && (shape->strokeWidth * scale) > 0.01f)) return false;
    nsvg__resetPool(r);
    r->freelist = nullptr;
    r->nedges = 0;
    if (outline)
        nsvg__flattenShapeStroke(r, shape, scale);
    else
        nsvg__flattenShape(r, shape, scale);
    for (int i = 0; i < r->nedges; i++) {
        NSVGedge* e = &r->edges[i];
        e->y0 = e->y0 * NSVG__SUBSAMPLES;
        e->y1 = e->y1 * NSVG__SUBSAMPLES;
    }
    if (r->nedges != 0) qsort(r->edges, r->nedges, sizeof(NSVGedge), nsvg__cmpEdge);
    s = Sweep{};
    nsvg__initPaint(&s.cache, outline ? &shape->stroke : &shape->fill, shape->opacity);
    s.fillRule = outline ? static_cast<char>(NSVG_FILLRULE_NONZERO) : shape->fillRule;
    return true;
}

// The next rows of a sweep, drawn as nsvg__rasterizeSortedEdges draws them (rows above
// its first edge and below its last have nothing to draw); true once it is done.
bool sweepRows(NSVGrasterizer* r, Sweep& s, float scale, int rows)
{
    const int maxWeight = (255 / NSVG__SUBSAMPLES);
    if (!s.active) {
        while (s.e < r->nedges && s.y < r->height &&
               static_cast<float>(s.y * NSVG__SUBSAMPLES + NSVG__SUBSAMPLES - 1) + 0.5f < r->edges[s.e].y0)
            ++s.y;
    }
    const int end = std::min(s.y + rows, r->height);
    for (; s.y < end; s.y++) {
        if (!s.active && s.e >= r->nedges) {
            s.y = r->height;
            break;
        }
        const int y = s.y;
        std::memset(r->scanline, 0, static_cast<std::size_t>(r->width));
        int xmin = r->width;
        int xmax = 0;
        for (int sub = 0; sub < NSVG__SUBSAMPLES; ++sub) {
            // The centre of the pixel for this scanline.
            const float scany = static_cast<float>(y * NSVG__SUBSAMPLES + sub) + 0.5f;
            NSVGactiveEdge** step = &s.active;
            // Edges that end before it leave; the others move on to it.
            while (*step) {
                NSVGactiveEdge* z = *step;
                if (z->ey <= scany) {
                    *step = z->next;
                    nsvg__freeActive(r, z);
                } else {
                    z->x += z->dx;
                    step = &((*step)->next);
                }
            }
            // Sorted again where they crossed.
            for (;;) {
                int changed = 0;
                step = &s.active;
                while (*step && (*step)->next) {
                    if ((*step)->x > (*step)->next->x) {
                        NSVGactiveEdge* t = *step;
                        NSVGactiveEdge* q = t->next;
                        t->next = q->next;
                        q->next = t;
                        *step = q;
                        changed = 1;
                    }
                    step = &(*step)->next;
                }
                if (!changed) break;
            }
            // Edges that start before it come in, those that also end on it aside.
            while (s.e < r->nedges && r->edges[s.e].y0 <= scany) {
                if (r->edges[s.e].y1 > scany) {
                    NSVGactiveEdge* z = nsvg__addActive(r, &r->edges[s.e], scany);
                    if (z == nullptr) break;
                    if (s.active == nullptr) {
                        s.active = z;
                    } else if (z->x < s.active->x) {
                        z->next = s.active;
                        s.active = z;
                    } else {
                        NSVGactiveEdge* p = s.active;
                        while (p->next && p->next->x < z->x) p = p->next;
                        z->next = p->next;
                        p->next = z;
                    }
                }
                s.e++;
            }
            if (s.active != nullptr)
                nsvg__fillActiveEdges(r->scanline, r->width, s.active, maxWeight, &xmin, &xmax, s.fillRule);
        }
        if (xmin < 0) xmin = 0;
        if (xmax > r->width - 1) xmax = r->width - 1;
        if (xmin <= xmax) {
            nsvg__scanlineSolid(&r->bitmap[y * r->stride] + xmin * 4, xmax - xmin + 1, &r->scanline[xmin], xmin, y, 0,
                                0, scale, &s.cache);
        }
    }
    return s.y >= r->height;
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
    int part = 0;  // of the next shape: 0 its fill, 1 its outline, 2 done
    bool sweeping = false;
    Sweep sweep;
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
                if (m.sweeping) {
                    m.sweeping = !sweepRows(r, m.sweep, m.scale, kSweepRows);
                } else if (!m.next) {
                    m.phase = Impl::Phase::Unpremultiply;
                    m.row = 0;
                } else if (m.part < 2) {
                    m.sweeping = startSweep(r, m.next, m.part == 1, m.scale, m.sweep);
                    ++m.part;
                } else {
                    m.next = m.next->next;
                    m.part = 0;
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
