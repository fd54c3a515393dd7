#include "platform/runtime/entity.hpp"

#include "platform/looks.hpp"
#include "platform/runtime/runtime.hpp"

#include <algorithm>
#include <cmath>

namespace rt {

const std::string& Entity::kind() const
{
    return kind_->name;
}

bool Entity::isA(std::string_view kindName) const
{
    for (const KindInfo* k = kind_; k; k = k->base)
        if (k->name == kindName) return true;
    return false;
}

Room& Entity::room() const
{
    return runtime_->room();
}

void Entity::destroy()
{
    if (removed_) return;
    removed_ = true;
    timers_.fill(-1);
    armed_ = 0;
    runtime_->room().dirty_ = true;
}

void Entity::setLook(std::string_view name)
{
    if (name == look_) return;
    look_ = name;
    lookInfo_ = runtime_->looks().find(name);
    frameIndex = 0;
    animSpeed = lookInfo_ ? lookInfo_->speed : 0;
}

WorldShape Entity::shape() const
{
    if (!lookInfo_) return {};
    return WorldShape::place(lookInfo_->shape, x, y, xscale, yscale, angle);
}

void Entity::shapeInto(WorldShape& out) const
{
    if (lookInfo_) out.set(lookInfo_->shape, x, y, xscale, yscale, angle);
}

bool Entity::contains(double px, double py) const
{
    if (!lookInfo_) return false;
    const ShapeDef& def = lookInfo_->shape;
    if (def.type == ShapeDef::Type::Circle && def.center.x == 0 && def.center.y == 0) {
        // The common case without building the placed shape.
        const double r = def.radius * std::max(std::fabs(xscale), std::fabs(yscale));
        const double dx = px - x, dy = py - y;
        return dx * dx + dy * dy <= r * r;
    }
    // Beyond the shape's farthest point it cannot hold the point: most entities are
    // far from the finger, and placing a turned shape costs a sine and a cosine.
    const double reach = def.reach * std::max(std::fabs(xscale), std::fabs(yscale));
    const double dx = px - x, dy = py - y;
    if (!(dx * dx + dy * dy <= reach * reach)) return false;
    return shape().contains(px, py);
}

void Entity::drawSelf(Canvas& canvas) const
{
    // A look the table knows is drawn by the table's own name, which outlives the entity
    // and is read without reading the entity's own copy; one wholly out of view, by its
    // farthest corner and a pixel or two of smoothing, is not listed.
    if (lookInfo_ && !lookInfo_->name.empty()) {
        if (!canvas.seen(x, y, lookInfo_->extent * std::max(std::fabs(xscale), std::fabs(yscale)) + 2)) return;
        canvas.sprite(LookName::lasting(lookInfo_->name), frameIndex, x, y, xscale, yscale, angle, tint, alpha);
    } else if (!lookInfo_ && !look_.empty())
        canvas.sprite(LookName(look_), frameIndex, x, y, xscale, yscale, angle, tint, alpha);
}

}  // namespace rt
