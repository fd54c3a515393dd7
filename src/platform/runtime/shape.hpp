// Collision shapes placed in the room: a look's circle or convex polygon moved to the
// entity's position and turned and scaled with it.
#pragma once
#include "platform/looks.hpp"

#include <array>

namespace rt {

struct Box {
    double x1, y1, x2, y2;
    bool overlaps(const Box& o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
};

class WorldShape {
public:
    WorldShape() {}  // user-provided, so the corners are not zeroed on every frame
    enum class Type { None, Circle, Polygon };

    // angle in degrees, counter-clockwise on screen (y grows downward).
    static WorldShape place(const ShapeDef& def, double x, double y, double xscale, double yscale, double angle)
    {
        WorldShape w;
        w.set(def, x, y, xscale, yscale, angle);
        return w;
    }
    // The same in place, for the contact phase's shapes of every frame.
    void set(const ShapeDef& def, double x, double y, double xscale, double yscale, double angle);

    Type type() const { return type_; }
    const Box& bounds() const { return bounds_; }
    bool contains(double px, double py) const;
    bool overlaps(const WorldShape& other) const;

private:
    static constexpr int kMaxPoints = 12;
    Type type_ = Type::None;
    double radius_ = 0;     // circles; an unevenly scaled circle keeps the larger radius
    // Left unset until placed: a shape is made for every entity in every frame.
    struct Corner {
        double x, y;
    };
    Corner pts_[kMaxPoints];
    Corner center_{0, 0};
    int count_ = 0;
    Box bounds_{0, 0, 0, 0};

    bool polygonOverlaps(const WorldShape& other) const;
    bool circleOverlapsPolygon(const WorldShape& circle) const;
};

}  // namespace rt
