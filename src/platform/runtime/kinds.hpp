// The kinds the runtime can make: by name, by C++ type (for look-ups such as
// room.first<astronavt>()) and, for the numbered pools, by kind number.
#pragma once
#include "platform/string_map.hpp"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rt {

class Entity;

struct KindInfo {
    std::string name;
    const KindInfo* base = nullptr;
    std::function<std::unique_ptr<Entity>()> make;  // empty for an abstract base kind
    int slot = 0;                                   // index in the registry
    // The kind and its first bases, the root first, and how many bases it has: a kind
    // is of another when that one stands at its own place in this line. Lines longer
    // than any the game has are walked.
    static constexpr std::size_t kLine = 6;
    std::array<const KindInfo*, kLine> line{};
    std::size_t depth = 0;

    bool isA(const KindInfo& other) const
    {
        if (other.depth < kLine) return other.depth <= depth && line[other.depth] == &other;
        for (const KindInfo* k = this; k; k = k->base)
            if (k == &other) return true;
        return false;
    }
};

// A kind number and what it stands for: a kind and the look it carries.
struct NumberedKind {
    int number = 0;
    const KindInfo* kind = nullptr;
    std::string look;
};

class KindRegistry {
public:
    // A concrete kind made by T's default constructor. The first name registered for a
    // type is the one its look-ups by type use.
    template <class T>
    const KindInfo& add(std::string name, std::string_view base = {})
    {
        const KindInfo& k = addNamed(std::move(name), base, [] { return std::unique_ptr<Entity>(new T()); });
        bindType(typeNumber<T>(), k);
        return k;
    }
    // A concrete kind with its own factory (a numbered family of one class).
    const KindInfo& add(std::string name, std::string_view base, std::function<std::unique_ptr<Entity>()> make)
    {
        return addNamed(std::move(name), base, std::move(make));
    }
    // An abstract base kind, such as the hazard base; T is the C++ base class.
    template <class T>
    const KindInfo& addBase(std::string name, std::string_view base = {})
    {
        const KindInfo& k = addNamed(std::move(name), base, nullptr);
        bindType(typeNumber<T>(), k);
        return k;
    }
    void addNumber(int number, std::string_view kind, std::string look);

    const KindInfo* find(std::string_view name) const;
    const NumberedKind* findNumber(int number) const;
    // By C++ type: an index into a table, as handlers ask it every frame.
    template <class T>
    const KindInfo* ofType() const
    {
        const std::size_t n = typeNumber<T>();
        return n < byType_.size() ? byType_[n] : nullptr;
    }
    std::size_t size() const { return kinds_.size(); }

private:
    const KindInfo& addNamed(std::string name, std::string_view base, std::function<std::unique_ptr<Entity>()> make);
    // Every C++ type asked about gets a number of its own, once per process.
    static std::size_t nextTypeNumber();
    template <class T>
    static std::size_t typeNumber()
    {
        static const std::size_t n = nextTypeNumber();
        return n;
    }
    void bindType(std::size_t number, const KindInfo& kind);

    std::vector<std::unique_ptr<KindInfo>> kinds_;
    StringMap<KindInfo*> byName_;          // searched every frame by name: without a copy of it
    std::vector<const KindInfo*> byType_;  // by type number
    std::unordered_map<int, NumberedKind> byNumber_;
};

}  // namespace rt
