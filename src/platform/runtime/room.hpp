// One screen while it is shown: its entities, looked up by kind, and its view.
#pragma once
#include "platform/runtime/entity.hpp"
#include "platform/runtime/kinds.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class Room {
public:
    Room(Runtime& runtime, std::string name);
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    const std::string& name() const { return name_; }

    // Each creation runs the new entity's create() at once. nullptr for an unknown kind.
    Entity* create(std::string_view kind, double x, double y, double depth);
    Entity* createNumber(int number, double x, double y, double depth);
    template <class T>
    T* create(double x, double y, double depth)
    {
        return static_cast<T*>(create(*kindOf<T>(), x, y, depth));
    }

    // The first (oldest) live entity of a kind or of a kind derived from it.
    template <class T>
    T* first() const
    {
        return static_cast<T*>(first(*kindOf<T>()));
    }
    template <class T>
    bool exists() const
    {
        return first<T>() != nullptr;
    }
    template <class T, class F>
    void each(F&& f) const
    {
        const auto& list = byKind_[kindOf<T>()->slot];
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!list[i]->removed()) f(*static_cast<T*>(list[i]));
    }
    // Asked by many entities in every frame: the oldest of a kind is nearly always live.
    Entity* first(const KindInfo& kind) const
    {
        if (kind.slot >= static_cast<int>(byKind_.size())) return nullptr;
        const auto& list = byKind_[kind.slot];
        if (!list.empty() && !list.front()->removed()) return list.front();
        return firstLive(list);
    }
    Entity* first(std::string_view kindName) const;
    std::size_t count(std::string_view kindName) const;

    // Every entity, removed or not, in creation order.
    const std::vector<std::unique_ptr<Entity>>& entities() const { return entities_; }
    std::size_t liveCount() const;

    // The view: the 600 x 1200 rectangle centred on (viewX, viewY).
    double viewX = 300, viewY = 600;
    // The background layer's look; empty for none.
    std::string background;

private:
    friend class Runtime;
    friend class Entity;
    template <class T>
    const KindInfo* kindOf() const;
    Entity* create(const KindInfo& kind, double x, double y, double depth, const NumberedKind* numbered = nullptr);
    void sweep();
    static Entity* firstLive(const std::vector<Entity*>& list);

    Runtime& runtime_;
    std::string name_;
    std::vector<std::unique_ptr<Entity>> entities_;
    std::vector<std::vector<Entity*>> byKind_;
    bool dirty_ = false;
};

}  // namespace rt
