/*
 * Owns a screen's entities in creation order and lists each one, by raw pointer, under its kind
 * and every base of that kind. Destroying an entity only marks it, so look-ups skip marked ones
 * until the sweep at the end of the frame frees them.
 */
#include "platform/runtime/room.hpp"

#include "platform/looks.hpp"
#include "platform/runtime/runtime.hpp"

#include <algorithm>

namespace rt {

Room::Room(Runtime& runtime, std::string name) : runtime_(runtime), name_(std::move(name))
{
    byKind_.resize(runtime_.kinds().size());
}

Room::~Room() = default;

Entity* Room::create(std::string_view kind, double x, double y, double depth)
{
    const KindInfo* k = runtime_.kinds().find(kind);
    // An abstract base kind is found but has no factory.
    if (!k || !k->make) return nullptr;
    return create(*k, x, y, depth);
}

Entity* Room::createNumber(int number, double x, double y, double depth)
{
    const NumberedKind* n = runtime_.kinds().findNumber(number);
    if (!n || !n->kind->make) return nullptr;
    return create(*n->kind, x, y, depth, n);
}

Entity* Room::create(const KindInfo& kind, double x, double y, double depth, const NumberedKind* numbered)
{
    std::unique_ptr<Entity> e = kind.make();
    e->runtime_ = &runtime_;
    e->kind_ = &kind;
    e->id_ = runtime_.nextId_++;
    e->x = x;
    e->y = y;
    e->depth = depth;
    if (numbered) e->number = numbered->number;
    Entity* raw = e.get();
    // Kinds registered since the room was made have slots past the end of the table.
    if (byKind_.size() < runtime_.kinds().size()) byKind_.resize(runtime_.kinds().size());
    for (const KindInfo* k = &kind; k; k = k->base) byKind_[k->slot].push_back(raw);
    // Listed before create() runs, so that handler can already find its own entity. Entities it
    // makes in turn may grow the vector, which moves the owners but leaves raw valid.
    entities_.push_back(std::move(e));
    // Set before create(), so the handler sees the numbered look and can replace it.
    if (numbered) raw->setLook(numbered->look);
    raw->create();
    return raw;
}

Entity* Room::firstLive(const std::vector<Entity*>& list)
{
    for (Entity* e : list)
        if (!e->removed()) return e;
    return nullptr;
}

Entity* Room::first(std::string_view kindName) const
{
    const KindInfo* k = runtime_.kinds().find(kindName);
    return k ? first(*k) : nullptr;
}

std::size_t Room::count(std::string_view kindName) const
{
    const KindInfo* k = runtime_.kinds().find(kindName);
    if (!k || k->slot >= static_cast<int>(byKind_.size())) return 0;
    return static_cast<std::size_t>(
        std::count_if(byKind_[k->slot].begin(), byKind_[k->slot].end(), [](Entity* e) { return !e->removed(); }));
}

std::size_t Room::liveCount() const
{
    return static_cast<std::size_t>(
        std::count_if(entities_.begin(), entities_.end(), [](const auto& e) { return !e->removed(); }));
}

void Room::sweep()
{
    if (!dirty_) return;
    dirty_ = false;
    // The raw pointers go first, as the test reads the entities freed below. Both passes keep the
    // order, so the front of a list stays its oldest entity.
    for (auto& list : byKind_)
        list.erase(std::remove_if(list.begin(), list.end(), [](Entity* e) { return e->removed(); }), list.end());
    entities_.erase(std::remove_if(entities_.begin(), entities_.end(), [](const auto& e) { return e->removed(); }),
                    entities_.end());
}

}  // namespace rt
