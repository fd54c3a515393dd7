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
    if (onEnter) onEnter(*room_);
    for (auto& e : room_->entities_) e->hovered_ = false;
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
    runFrames(r);
    runMotion(r);
    runContacts(r);
    runDraw(r);
    r.sweep();

    if (pendingScreen_) {
        std::string next = std::move(*pendingScreen_);
        pendingScreen_.reset();
        if (const ScreenDef* def = findScreen(next)) enter(*def);
    }
}

void Runtime::runTimers(Room& r)
{
    const std::size_t n = r.entities_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entity* e = r.entities_[i].get();
        if (e->removed_) continue;
        bool fired[5] = {};
        bool any = false;
        for (int t = 0; t < 5; ++t) {
            if (e->timers_[t] > 0 && --e->timers_[t] == 0) {
                e->timers_[t] = -1;
                fired[t] = any = true;
            }
        }
        if (!any) continue;
        for (int t = 0; t < 5 && !e->removed_; ++t)
            if (fired[t]) e->timer(t);
    }
}

void Runtime::runTouch(Room& r)
{
    const std::size_t n = r.entities_.size();
    // Enter and leave follow the pointer whether or not it is down.
    for (std::size_t i = 0; i < n; ++i) {
        Entity* e = r.entities_[i].get();
        if (e->removed_ || !e->lookInfo_) continue;
        const bool inside = e->shape().contains(touch_.x, touch_.y);
        if (inside == e->hovered_) continue;
        e->hovered_ = inside;
        if (inside) e->enter();
        else e->leave();
    }
    if (touch_.pressed) {
        for (std::size_t i = 0; i < n; ++i) {
            Entity* e = r.entities_[i].get();
            if (!e->removed_ && e->lookInfo_ && e->shape().contains(touch_.x, touch_.y)) e->press();
        }
    }
    if (touch_.released) {
        for (std::size_t i = 0; i < n; ++i) {
            Entity* e = r.entities_[i].get();
            if (!e->removed_ && e->lookInfo_ && e->shape().contains(touch_.x, touch_.y)) e->release();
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
            const double rad = e->direction * std::numbers::pi / 180.0;
            e->x += e->speed * std::cos(rad);
            e->y -= e->speed * std::sin(rad);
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
    // Sweep and prune along x over every entity that has a shape.
    shaped_.clear();
    const std::size_t n = r.entities_.size();
    bool anyHandler = false;
    for (std::size_t i = 0; i < n; ++i) {
        Entity* e = r.entities_[i].get();
        if (e->removed_ || !e->lookInfo_ || e->lookInfo_->shape.type == ShapeDef::Type::None) continue;
        anyHandler |= e->handlesContacts;
        shaped_.emplace_back(e->shape(), e);
    }
    if (!anyHandler) return;
    std::sort(shaped_.begin(), shaped_.end(), [](const auto& a, const auto& b) {
        if (a.first.bounds().x1 != b.first.bounds().x1) return a.first.bounds().x1 < b.first.bounds().x1;
        return a.second->id_ < b.second->id_;
    });
    contacts_.clear();
    for (std::size_t i = 0; i < shaped_.size(); ++i) {
        const auto& [sa, a] = shaped_[i];
        for (std::size_t j = i + 1; j < shaped_.size(); ++j) {
            const auto& [sb, b] = shaped_[j];
            if (sb.bounds().x1 > sa.bounds().x2) break;
            if (!a->handlesContacts && !b->handlesContacts) continue;
            if (!sa.overlaps(sb)) continue;
            contacts_.push_back(a->id_ < b->id_ ? Contact{a, b} : Contact{b, a});
        }
    }
    // Handlers run in creation order of the pair, whatever the sweep found first.
    std::sort(contacts_.begin(), contacts_.end(), [](const Contact& x, const Contact& y) {
        return x.a->id_ != y.a->id_ ? x.a->id_ < y.a->id_ : x.b->id_ < y.b->id_;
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
    if (!r.background.empty()) canvas_.background(r.background);
    for (Entity* e : order_)
        if (!e->removed_) e->draw(canvas_);
}

}  // namespace rt
