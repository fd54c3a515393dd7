/*
 * Keeps the kinds behind stable pointers and finds them by name, number or C++ type. Bases are
 * resolved as each kind is added, so a base has to be registered before the kinds built on it.
 */
#include "platform/runtime/kinds.hpp"

#include <atomic>

namespace rt {

const KindInfo& KindRegistry::addNamed(std::string name, std::string_view base,
                                       std::function<std::unique_ptr<Entity>()> make)
{
    auto info = std::make_unique<KindInfo>();
    info->name = std::move(name);
    // An unknown base name gives null too, and the kind then stands as a root.
    info->base = base.empty() ? nullptr : find(base);
    info->make = std::move(make);
    info->slot = static_cast<int>(kinds_.size());
    KindInfo* raw = info.get();
    if (info->base) {
        info->line = info->base->line;
        info->depth = info->base->depth + 1;
    }
    // A kind with six or more bases has no place here; isA walks its base chain instead.
    if (info->depth < KindInfo::kLine) info->line[info->depth] = raw;
    byName_[raw->name] = raw;
    kinds_.push_back(std::move(info));
    return *raw;
}

void KindRegistry::addNumber(int number, std::string_view kind, std::string look)
{
    byNumber_[number] = NumberedKind{number, find(kind), std::move(look)};
}

const KindInfo* KindRegistry::find(std::string_view name) const
{
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const NumberedKind* KindRegistry::findNumber(int number) const
{
    auto it = byNumber_.find(number);
    // A number whose kind name was unknown at registration counts as unknown.
    return it == byNumber_.end() || !it->second.kind ? nullptr : &it->second;
}

std::size_t KindRegistry::nextTypeNumber()
{
    static std::atomic<std::size_t> next{0};
    return next++;
}

void KindRegistry::bindType(std::size_t number, const KindInfo& kind)
{
    // Type numbers are shared by the whole process, so this table can have null gaps.
    if (number >= byType_.size()) byType_.resize(number + 1, nullptr);
    // The first name registered for a type is the one its look-ups use.
    if (!byType_[number]) byType_[number] = &kind;
}

}  // namespace rt
