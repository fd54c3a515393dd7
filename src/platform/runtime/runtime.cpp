#include "platform/runtime/runtime.hpp"

#include "platform/looks.hpp"

#include <algorithm>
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
    room_ = std::make_unique<Room>(*this, screen.name);
    for (const Placement& p : screen.placements) room_->create(p.kind, p.x, p.y, p.depth);
}

void Runtime::step(const PointerInput& input)
{
    ++frame_;
    Room& r = *room_;

    touch_.pressed = input.down && !wasDown_;
    touch_.released = !input.down && wasDown_;
    touch_.held = input.down;
    wasDown_ = input.down;
    touch_.viewX = input.x;
    touch_.viewY = input.y;
    touch_.x = input.x + r.viewX - kViewWidth / 2;
    touch_.y = input.y + r.viewY - kViewHeight / 2;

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

void Runtime::runTimers(Room& r)
{
    // Every timer counts down before any handler runs, so a handler that sets a timer,
    // its own or another entity's, sets it for k frames from the next frame whatever
    // the order of the entities, and a re-armed timer that had just reached zero waits.
    const std::size_t n = r.entities_.size();
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        Entity* e = r.entities_[i].get();
        if (e->removed_) continue;
        for (int t = 0; t < 5; ++t) {
            if (e->timers_[t] > 0 && --e->timers_[t] == 0) {
                e->timers_[t] = -1;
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
        const bool inside = e->contains(touch_.x, touch_.y);
        if (inside == e->hovered_) continue;
        e->hovered_ = inside;
        if (inside) e->enter();
        else e->leave();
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
                e->motionCos_ = std::cos(rad);
                e->motionSin_ = std::sin(rad);
                e->motionDirection_ = e->direction;
            }
            e->x += e->speed * e->motionCos_;
            e->y -= e->speed * e->motionSin_;
        }
        if (e->animSpeed != 0 && e->lookInfo_) {
            const double frames = e->lookInfo_->frames;
            e->frameIndex += e->animSpeed;
            if (e->frameIndex >= frames) e->frameIndex = std::fmod(e->frameIndex, frames);
            else if (e->frameIndex < 0) e->frameIndex = frames + std::fmod(e->frameIndex, frames);
        }
    }
}

void Runtime::runContacts(Room& r)
{
    // Sweep and prune along x over every entity that has a shape; the sweep sorts small
    // keys and leaves the shapes where they were made.
    shapes_.clear();
    sweep_.clear();
    const std::size_t n = r.entities_.size();
    bool anyHandler = false;
    for (std::size_t i = 0; i < n; ++i) {
        Entity* e = r.entities_[i].get();
        if (e->removed_ || !e->lookInfo_ || e->lookInfo_->shape.type == ShapeDef::Type::None) continue;
        anyHandler |= e->handlesContacts;
        shapes_.emplace_back();
        e->shapeInto(shapes_.back());
        const Box& box = shapes_.back().bounds();
        sweep_.push_back({box.x1, box.x2, box.y1, box.y2, e, static_cast<std::uint32_t>(shapes_.size() - 1),
                          e->handlesContacts});
    }
    if (!anyHandler) return;
    // The pairs are put in order below, so ties here need no order of their own.
    std::sort(sweep_.begin(), sweep_.end(), [](const SweepKey& a, const SweepKey& b) { return a.x1 < b.x1; });
    contacts_.clear();
    for (std::size_t i = 0; i < sweep_.size(); ++i) {
        const SweepKey& ka = sweep_[i];
        for (std::size_t j = i + 1; j < sweep_.size(); ++j) {
            const SweepKey& kb = sweep_[j];
            if (kb.x1 > ka.x2) break;
            if (kb.y1 > ka.y2 || ka.y1 > kb.y2) continue;
            if (!ka.handles && !kb.handles) continue;
            if (!shapes_[ka.shape].overlaps(shapes_[kb.shape])) continue;
            const std::uint64_t ia = ka.entity->id_, ib = kb.entity->id_;
            contacts_.push_back(ia < ib ? Contact{ia, ib, ka.entity, kb.entity} : Contact{ib, ia, kb.entity, ka.entity});
        }
    }
    // Handlers run in creation order of the pair, whatever the sweep found first.
    std::sort(contacts_.begin(), contacts_.end(), [](const Contact& x, const Contact& y) {
        return x.ida != y.ida ? x.ida < y.ida : x.idb < y.idb;
    });
    for (const Contact& c : contacts_) {
        if (!c.a->removed_) c.a->contact(*c.b);
        if (!c.b->removed_) c.b->contact(*c.a);
    }
}

void Runtime::runDraw(Room& r)
{
    order_.clear();
    for (auto& e : r.entities_)
        if (!e->removed_) order_.push_back(e.get());
    std::stable_sort(order_.begin(), order_.end(), [](Entity* a, Entity* b) { return a->depth > b->depth; });
    canvas_.beginFrame();
    drawnViewX_ = r.viewX;
    drawnViewY_ = r.viewY;
    if (!r.background.empty()) canvas_.background(r.background);
    for (Entity* e : order_)
        if (!e->removed_) e->draw(canvas_);
}

}  // namespace rt
