#include "platform/runtime/runtime.hpp"
#include "platform/math/exact_math.hpp"

#include "platform/looks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace rt {

Runtime::Runtime(Services services, std::uint64_t seed) : services_(services), random_(seed) {}

Runtime::~Runtime() = default;

void Runtime::addScreen(ScreenDef screen)
{
    std::string name = screen.name;
    screens_[name] = std::move(screen);
}

const ScreenDef* Runtime::findScreen(std::string_view name) const
{
    auto it = screens_.find(std::string(name));
    return it == screens_.end() ? nullptr : &it->second;
}

std::vector<std::string> Runtime::screenNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, screen] : screens_) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

bool Runtime::start(std::string_view screen)
{
    const ScreenDef* def = findScreen(screen);
    if (!def) return false;
    pendingScreen_.reset();
    enter(*def);
    return true;
}

void Runtime::enter(const ScreenDef& screen)
{
    // The old screen's entities go before the new ones are made.
    room_.reset();
    if (tap_) tap_->entering(screen.name);
    room_ = std::make_unique<Room>(*this, screen.name);
    ++screenEntries_;
    for (const Placement& p : screen.placements) room_->create(p.kind, p.x, p.y, p.depth);
}

void Runtime::step(const PointerInput& input)
{
    ++frame_;
    Room& r = *room_;

    PointerInput game = input;
    const bool dialog = services_.dialogs && services_.dialogs->holdsScreen();
    if (dialog) {
        services_.dialogs->pointer(input);
        pointerHeld_ = true;
    }
    const bool covered = std::any_of(r.entities_.begin(), r.entities_.end(),
                                     [](const auto& e) { return e->coversTouches && !e->removed_; });
    if (covered) {
        if (input.down) pointerHeld_ = true;
        // A finger that went down before the cover came lifts unseen as well.
        wasDown_ = false;
    }
    // A finger that was on a dialog or a cover stays theirs until it lifts.
    if (pointerHeld_ && !input.down && !dialog && !covered) pointerHeld_ = false;
    if (pointerHeld_) game = {false, touch_.viewX, touch_.viewY};
    if (tap_) tap_->stepping(game, backPending_);
    touch_.pressed = game.down && !wasDown_;
    touch_.released = !game.down && wasDown_;
    touch_.held = game.down;
    wasDown_ = game.down;
    touch_.viewX = game.x;
    touch_.viewY = game.y;
    touch_.x = game.x + r.viewX - kViewWidth / 2;
    touch_.y = game.y + r.viewY - kViewHeight / 2;

    runReplies(r);
    runTimers(r);
    runTouch(r);
    runBack(r);
    runFrames(r);
    runMotion(r);
    runContacts(r);
    runDraw(r);
    r.sweep();

    if (pendingScreen_) {
        std::string next = std::move(*pendingScreen_);
        pendingScreen_.reset();
        if (const ScreenDef* def = findScreen(next)) enter(*def);
        else if (services_.log && refused_.insert(next).second)
            *services_.log << "jetfall: there is no screen " << next << " yet; staying on " << r.name() << "\n";
    }
}

void Runtime::runBack(Room& r)
{
    if (!backPending_) return;
    backPending_ = false;
    // Newest first: an overlay made on top of a screen answers before the screen does.
    for (std::size_t i = r.entities_.size(); i-- > 0;) {
        Entity* e = r.entities_[i].get();
        if (!e->removed_ && e->back()) return;
    }
}

void Runtime::runReplies(Room& r)
{
    httpReplies_.clear();
    dialogReplies_.clear();
    if (services_.http) services_.http->poll(httpReplies_);
    if (services_.dialogs) services_.dialogs->poll(dialogReplies_);
    for (Resident* resident : residents_) {
        for (const HttpReply& reply : httpReplies_) resident->httpReply(reply);
        resident->frame();
    }
    if (httpReplies_.empty() && dialogReplies_.empty()) return;
    // Entities made by a reply's handler see the replies after it.
    for (const HttpReply& reply : httpReplies_) {
        const std::size_t n = r.entities_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Entity* e = r.entities_[i].get();
            if (!e->removed_) e->httpReply(reply);
        }
    }
    for (const DialogReply& reply : dialogReplies_) {
        const std::size_t n = r.entities_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Entity* e = r.entities_[i].get();
            if (!e->removed_) e->dialogReply(reply);
        }
    }
}

void Runtime::runTimers(Room& r)
{
    // Every timer counts down before any handler runs, so a handler that sets a timer,
    // its own or another entity's, sets it for k frames from the next frame whatever
    // the order of the entities, and a re-armed timer that had just reached zero waits.
    const std::size_t n = r.entities_.size();
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        Entity* e = r.entities_[i].get();
        if (e->removed_ || !e->armed_) continue;
        for (int t = 0; t < 5; ++t) {
            if (e->timers_[t] > 0 && --e->timers_[t] == 0) {
                e->timers_[t] = -1;
                e->armed_ &= static_cast<std::uint8_t>(~(1u << t));
                e->due_ |= static_cast<std::uint8_t>(1u << t);
                any = true;
            }
        }
    }
    if (!any) return;
    for (std::size_t i = 0; i < n; ++i) {
        Entity* e = r.entities_[i].get();
        for (int t = 0; t < 5 && e->due_; ++t) {
            const auto bit = static_cast<std::uint8_t>(1u << t);
            if (!(e->due_ & bit)) continue;
            e->due_ &= static_cast<std::uint8_t>(~bit);
            if (!e->removed_) e->timer(t);
        }
    }
}

void Runtime::runTouch(Room& r)
{
    const std::size_t n = r.entities_.size();
    // Enter and leave follow the pointer whether or not it is down.
    for (std::size_t i = 0; i < n; ++i) {
        Entity* e = r.entities_[i].get();
        if (e->removed_ || !e->lookInfo_) continue;
        // Beyond its shape's farthest point an entity cannot hold the pointer, as most
        // entities of a crowd do not.
        const double reach = e->lookInfo_->shape.reach * std::max(std::fabs(e->xscale), std::fabs(e->yscale));
        const double dx = touch_.x - e->x, dy = touch_.y - e->y;
        const bool inside = dx * dx + dy * dy <= reach * reach && e->contains(touch_.x, touch_.y);
        if (inside == e->hovered_) continue;
        e->hovered_ = inside;
        if (inside)
            e->enter();
        else
            e->leave();
    }
    if (touch_.pressed) {
        for (std::size_t i = 0; i < n; ++i) {
            Entity* e = r.entities_[i].get();
            if (!e->removed_ && e->lookInfo_ && e->contains(touch_.x, touch_.y)) e->press();
        }
    }
    if (touch_.released) {
        for (std::size_t i = 0; i < n; ++i) {
            Entity* e = r.entities_[i].get();
            if (!e->removed_ && e->lookInfo_ && e->contains(touch_.x, touch_.y)) e->release();
        }
    }
}

void Runtime::runFrames(Room& r)
{
    const std::size_t n = r.entities_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entity* e = r.entities_[i].get();
        if (!e->removed_) e->frame();
    }
}

void Runtime::runMotion(Room& r)
{
    const std::size_t n = r.entities_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entity* e = r.entities_[i].get();
        if (e->removed_) continue;
        if (e->speed != 0) {
            if (e->direction != e->motionDirection_) {
                const double rad = e->direction * std::numbers::pi / 180.0;
                rt::math::sincos(rad, &e->motionSin_, &e->motionCos_);
                e->motionDirection_ = e->direction;
            }
            e->x += e->speed * e->motionCos_;
            e->y -= e->speed * e->motionSin_;
        }
        if (e->animSpeed != 0 && e->lookInfo_) {
            const double frames = e->lookInfo_->frames;
            e->frameIndex += e->animSpeed;
            if (e->frameIndex >= frames)
                e->frameIndex = std::fmod(e->frameIndex, frames);
            else if (e->frameIndex < 0)
                e->frameIndex = frames + std::fmod(e->frameIndex, frames);
        }
    }
}

void Runtime::runContacts(Room& r)
{
    // A uniform grid over the shapes' reach: each shape is listed in the cells that the
    // box around its farthest point covers, and a pair is tested only in the one cell
    // that holds the top-left corner of the two boxes' overlap, so the cost grows with
    // the shapes and their neighbours, however the shapes line up in a tall view. The
    // placed shapes themselves (turned and scaled) are made only for the pairs the grid
    // finds.
    //
    // Shapes fall into a few classes by the layers they stand on and the layers they take
    // contacts from. When the largest class takes nothing from itself (a crowd of hazards,
    // which only care for the astronaut and its shield), its members stay out of the grid:
    // the grid holds the others, and each member of the crowd looks up the cells it covers.
    const std::size_t n = r.entities_.size();
    broad_.resize(n);
    std::size_t keys = 0;
    bool anyHandler = false;
    struct Class {
        std::uint8_t layers, with;
        std::uint32_t count;
    };
    constexpr std::size_t kMostClasses = 8;
    std::array<Class, kMostClasses> classes{};
    std::size_t classCount = 0, lastClass = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Entity* e = r.entities_[i].get();
        if (e->removed_ || !e->lookInfo_ || e->lookInfo_->shape.type == ShapeDef::Type::None) continue;
        const double reach = e->lookInfo_->shape.reach * std::max(std::fabs(e->xscale), std::fabs(e->yscale));
        const Box box{e->x - reach, e->y - reach, e->x + reach, e->y + reach};
        // A shape at no sensible place (not a number, or farther than any flight goes)
        // touches nothing.
        constexpr double kFar = 1e18;
        if (!(std::abs(box.x1) < kFar && std::abs(box.x2) < kFar && std::abs(box.y1) < kFar && std::abs(box.y2) < kFar))
            continue;
        const std::uint8_t with = e->handlesContacts ? e->contactsWith : 0;
        anyHandler |= with != 0;
        BroadKey& k = broad_[keys++];
        k.box = box;
        k.entity = e;
        k.layers = e->contactLayers;
        k.with = with;
        k.placed = false;
        if (classCount == 0 || classes[lastClass].layers != k.layers || classes[lastClass].with != with) {
            lastClass = 0;
            while (lastClass < classCount && (classes[lastClass].layers != k.layers || classes[lastClass].with != with))
                ++lastClass;
            if (lastClass == classCount) {
                if (classCount == kMostClasses) {
                    k.cls = kMostClasses;  // of no class: in the grid
                    lastClass = 0;
                    continue;
                }
                classes[classCount++] = {k.layers, with, 0};
            }
        }
        ++classes[lastClass].count;
        k.cls = static_cast<std::uint8_t>(lastClass);
    }
    broad_.resize(keys);
    if (!anyHandler || keys < 2) return;

    constexpr std::size_t kNoCrowd = kMostClasses + 1;
    std::size_t crowd = kNoCrowd;
    for (std::size_t c = 0; c < classCount; ++c)
        if ((classes[c].layers & classes[c].with) == 0 && (crowd == kNoCrowd || classes[c].count > classes[crowd].count))
            crowd = c;
    gridKeys_.clear();
    crowdKeys_.clear();
    for (std::uint32_t i = 0; i < keys; ++i) {
        const BroadKey& k = broad_[i];
        (k.cls == crowd ? crowdKeys_ : gridKeys_).push_back(i);
    }
    if (gridKeys_.empty()) return;
    const Box& first = broad_[gridKeys_.front()].box;
    double minX = first.x1, minY = first.y1, maxX = first.x2, maxY = first.y2;
    for (const std::uint32_t i : gridKeys_) {
        const Box& box = broad_[i].box;
        minX = std::min(minX, box.x1);
        minY = std::min(minY, box.y1);
        maxX = std::max(maxX, box.x2);
        maxY = std::max(maxY, box.y2);
    }

    // Cells as large as the middle shape (a ship or a black hole many times larger does
    // not set it), judged by at most 63 evenly taken samples, and never many more cells
    // than shapes, so that shapes far apart cost nothing.
    const std::size_t members = gridKeys_.size();
    const double spanX = maxX - minX, spanY = maxY - minY;
    const double wanted = 4.0 * static_cast<double>(members) + 16;
    const auto cellsFor = [&](double size) { return (spanX / size + 1) * (spanY / size + 1); };
    extents_.clear();
    for (std::size_t i = 0; i < members; i += members / 63 + 1) {
        const Box& box = broad_[gridKeys_[i]].box;
        extents_.push_back(box.x2 - box.x1);
    }
    const auto middle = extents_.begin() + static_cast<std::ptrdiff_t>(extents_.size() / 2);
    std::nth_element(extents_.begin(), middle, extents_.end());
    double cell = std::max(*middle, 1.0);
    if (cellsFor(cell) > wanted) cell = std::max(cell, std::sqrt(spanX * spanY / wanted));
    while (cellsFor(cell) > wanted) cell *= 2;
    // Every coordinate of the grid's shapes lies at or past the minimum, so truncation
    // is the floor; any rounding of the scale is the same for every box.
    const double perCell = 1 / cell;
    const auto column = [&](double v) { return static_cast<int>(std::min((v - minX) * perCell, wanted)); };
    const auto row = [&](double v) { return static_cast<int>(std::min((v - minY) * perCell, wanted)); };
    const int columns = column(maxX) + 1;
    const int rows = row(maxY) + 1;
    const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    const auto cellAt = [columns](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x);
    };
    // Counted two places on, so that after the fill below a cell's items run from its own
    // place to the next one's. A shape smaller than a cell often lies in one.
    cellStart_.assign(cells + 2, 0);
    for (const std::uint32_t i : gridKeys_) {
        BroadKey& k = broad_[i];
        k.c1 = column(k.box.x1), k.c2 = column(k.box.x2);
        k.r1 = row(k.box.y1), k.r2 = row(k.box.y2);
        if (k.c1 == k.c2 && k.r1 == k.r2) {
            ++cellStart_[cellAt(k.c1, k.r1) + 2];
            continue;
        }
        for (int y = k.r1; y <= k.r2; ++y)
            for (int x = k.c1; x <= k.c2; ++x) ++cellStart_[cellAt(x, y) + 2];
    }
    for (std::size_t c = 2; c < cells + 2; ++c) cellStart_[c] += cellStart_[c - 1];
    cellItems_.resize(cellStart_[cells + 1]);
    for (const std::uint32_t i : gridKeys_) {
        const BroadKey& k = broad_[i];
        if (k.c1 == k.c2 && k.r1 == k.r2) {
            cellItems_[cellStart_[cellAt(k.c1, k.r1) + 1]++] = i;
            continue;
        }
        for (int y = k.r1; y <= k.r2; ++y)
            for (int x = k.c1; x <= k.c2; ++x) cellItems_[cellStart_[cellAt(x, y) + 1]++] = i;
    }

    // A pair is taken in the cell that holds the top-left corner of the boxes' overlap
    // (the later of the two first cells on each axis, which both boxes cover), and only
    // when a partner takes contacts from the other's layers. All in one test, as in a
    // crowd the outcome is too mixed to guess.
    const auto candidate = [](const BroadKey& ka, int c1, int r1, const BroadKey& kb, int x, int y) {
        const Box& a = ka.box;
        const Box& b = kb.box;
        const auto bit = [](bool holds) { return static_cast<unsigned>(holds); };
        return ((bit((ka.with & kb.layers) != 0) | bit((kb.with & ka.layers) != 0)) & bit(a.x1 <= b.x2) &
                bit(b.x1 <= a.x2) & bit(a.y1 <= b.y2) & bit(b.y1 <= a.y2) & bit(std::max(c1, kb.c1) == x) &
                bit(std::max(r1, kb.r1) == y)) != 0;
    };
    // Keys lie in creation order, and so do a cell's items: a pair is (older, newer) by
    // its indices.
    shapes_.resize(keys);
    pairs_.clear();
    const auto test = [&](std::uint32_t ia, std::uint32_t ib) {
        BroadKey& ka = broad_[ia];
        BroadKey& kb = broad_[ib];
        // Farther apart than their reaches: no need to place the shapes.
        const double dx = (ka.box.x1 + ka.box.x2) - (kb.box.x1 + kb.box.x2);
        const double dy = (ka.box.y1 + ka.box.y2) - (kb.box.y1 + kb.box.y2);
        const double reach = (ka.box.x2 - ka.box.x1) + (kb.box.x2 - kb.box.x1);
        if (dx * dx + dy * dy > reach * reach) return;
        if (!ka.placed) ka.entity->shapeInto(shapes_[ia]), ka.placed = true;
        if (!kb.placed) kb.entity->shapeInto(shapes_[ib]), kb.placed = true;
        if (!shapes_[ia].overlaps(shapes_[ib])) return;
        pairs_.push_back(static_cast<std::uint64_t>(std::min(ia, ib)) << 32 | std::max(ia, ib));
    };
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const std::size_t c = cellAt(x, y);
            const std::uint32_t begin = cellStart_[c], end = cellStart_[c + 1];
            for (std::uint32_t i = begin; i + 1 < end; ++i) {
                const std::uint32_t ia = cellItems_[i];
                const BroadKey& ka = broad_[ia];
                for (std::uint32_t j = i + 1; j < end; ++j) {
                    const std::uint32_t ib = cellItems_[j];
                    if (candidate(ka, ka.c1, ka.r1, broad_[ib], x, y)) test(ia, ib);
                }
            }
        }
    }
    // The crowd's members, each over the cells its box covers within the grid; the
    // overlap's corner lies in the grid, so a box clipped to it takes a pair in the same
    // cell as the whole box would.
    for (const std::uint32_t ia : crowdKeys_) {
        const BroadKey& ka = broad_[ia];
        const Box& a = ka.box;
        if (a.x2 < minX || a.x1 > maxX || a.y2 < minY || a.y1 > maxY) continue;
        const int c1 = column(std::max(a.x1, minX)), c2 = column(std::min(a.x2, maxX));
        const int r1 = row(std::max(a.y1, minY)), r2 = row(std::min(a.y2, maxY));
        for (int y = r1; y <= r2; ++y) {
            for (int x = c1; x <= c2; ++x) {
                const std::size_t c = cellAt(x, y);
                for (std::uint32_t j = cellStart_[c]; j < cellStart_[c + 1]; ++j) {
                    const std::uint32_t ib = cellItems_[j];
                    if (candidate(ka, c1, r1, broad_[ib], x, y)) test(ia, ib);
                }
            }
        }
    }
    if (pairs_.empty()) return;
    // Handlers run in creation order of the pair, older partner first, whatever cell
    // found it: sorted by the newer partner, then stably by the older one.
    if (pairs_.size() < 32) {
        std::sort(pairs_.begin(), pairs_.end());
    } else {
        sortedPairs_.resize(pairs_.size());
        for (const int shift : {0, 32}) {
            pairStart_.assign(keys + 1, 0);
            for (const std::uint64_t pair : pairs_) ++pairStart_[((pair >> shift) & 0xFFFFFFFFu) + 1];
            for (std::size_t k = 1; k <= keys; ++k) pairStart_[k] += pairStart_[k - 1];
            for (const std::uint64_t pair : pairs_) sortedPairs_[pairStart_[(pair >> shift) & 0xFFFFFFFFu]++] = pair;
            pairs_.swap(sortedPairs_);
        }
    }
    // Each partner hears the other unless it takes no contacts from the other's layers.
    for (const std::uint64_t pair : pairs_) {
        const BroadKey& ka = broad_[pair >> 32];
        const BroadKey& kb = broad_[pair & 0xFFFFFFFFu];
        Entity* a = ka.entity;
        Entity* b = kb.entity;
        if (!a->removed_ && (a->contactsWith & kb.layers)) a->contact(*b);
        if (!b->removed_ && (b->contactsWith & ka.layers)) b->contact(*a);
    }
}

void Runtime::orderForDrawing(Room& r)
{
    // Greater depth first, equal depths in creation order. A screen uses a handful of
    // depths however many entities stand on it, so the live entities are counted into one
    // bucket per depth in a single stable pass instead of being sorted; a screen of many
    // depths, or a depth that is not a number, takes the stable sort.
    order_.resize(r.entities_.size());
    bucketOf_.resize(r.entities_.size());
    depths_.clear();
    constexpr std::size_t kMostDepths = 32;
    bool bucketed = true;
    std::uint32_t last = 0;
    std::size_t live = 0;
    for (auto& e : r.entities_) {
        if (e->removed_) continue;
        order_[live++] = e.get();
        if (!bucketed) continue;
        const double d = e->depth;
        if (depths_.empty() || depths_[last].depth != d) {
            last = 0;
            while (last < depths_.size() && depths_[last].depth != d) ++last;
            if (last == depths_.size()) {
                if (d != d || depths_.size() == kMostDepths) {
                    bucketed = false;
                    continue;
                }
                depths_.push_back({d, 0});
            }
        }
        ++depths_[last].count;
        bucketOf_[live - 1] = static_cast<std::uint8_t>(last);
    }
    order_.resize(live);
    if (!bucketed) {
        std::stable_sort(order_.begin(), order_.end(), [](Entity* a, Entity* b) { return a->depth > b->depth; });
        return;
    }
    if (depths_.size() < 2) return;
    // Each depth's first place in the order: the depths' counts summed greatest first.
    std::array<std::uint32_t, kMostDepths> start{};
    std::array<std::uint8_t, kMostDepths> rank{};
    for (std::size_t i = 0; i < depths_.size(); ++i) rank[i] = static_cast<std::uint8_t>(i);
    std::sort(rank.begin(), rank.begin() + static_cast<std::ptrdiff_t>(depths_.size()),
              [&](std::uint8_t a, std::uint8_t b) { return depths_[a].depth > depths_[b].depth; });
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < depths_.size(); ++i) {
        start[rank[i]] = at;
        at += depths_[rank[i]].count;
    }
    sorted_.resize(order_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) sorted_[start[bucketOf_[i]]++] = order_[i];
    order_.swap(sorted_);
}

void Runtime::runDraw(Room& r)
{
    orderForDrawing(r);
    canvas_.beginFrame();
    drawnViewX_ = r.viewX;
    drawnViewY_ = r.viewY;
    canvas_.setView(r.viewX - kViewWidth / 2, r.viewY - kViewHeight / 2, r.viewX + kViewWidth / 2,
                    r.viewY + kViewHeight / 2);
    if (!r.background.empty()) canvas_.background(r.background);
    for (Entity* e : order_)
        if (!e->removed_) e->draw(canvas_);
    if (services_.dialogs) services_.dialogs->drawOver(canvas_, r.viewX, r.viewY);
}

}  // namespace rt
