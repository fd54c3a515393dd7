/*
 * Places a shape definition in the world and answers whether it holds a point or meets another
 * placed shape. Placing scales, turns and moves the definition once and stores the resulting
 * circle or corners with a bounding box, so the queries work on world coordinates alone. An
 * overlap test goes from the cheap box check to a test chosen by the two types. Polygons are taken
 * to be convex throughout. A shape must be placed again after its position, scale or angle
 * changes, since nothing here looks back at the definition.
 */
#include "platform/runtime/shape.hpp"
#include "platform/math/exact_math.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt {

namespace {

// Scale comes before rotation, so xs and ys act along the shape's own axes. At 90 degrees (c = 0,
// s = 1) the point (1, 0) becomes (0, -1), which is up on the screen.
Point rotateScale(Point p, double xs, double ys, double c, double s)
{
    const double x = p.x * xs, y = p.y * ys;
    // Counter-clockwise on a y-down screen.
    return {x * c + y * s, -x * s + y * c};
}

template <class A, class B>
double dot(A a, B b)
{
    return a.x * b.x + a.y * b.y;
}

}  // namespace

void WorldShape::set(const ShapeDef& def, double x, double y, double xscale, double yscale, double angle)
{
    WorldShape& w = *this;
    // Clearing the type first makes an object that is placed again forget its last shape. A
    // definition that is neither circle nor polygon stays None, which contains and overlaps answer
    // with false.
    w.type_ = Type::None;
    w.count_ = 0;
    w.bounds_ = {0, 0, 0, 0};
    double c = 1, s = 0;
    // At angle 0 the identity values c = 1 and s = 0 stand, which skips the trigonometry and keeps
    // unrotated corners free of its rounding.
    const auto turn = [&] {
        if (angle != 0) {
            const double rad = angle * std::numbers::pi / 180.0;
            rt::math::sincos(rad, &s, &c);
        }
    };
    if (def.type == ShapeDef::Type::Circle) {
        w.type_ = Type::Circle;
        // A circle about the origin stays where it is however it turns: most hazards
        // spin, and a sine and a cosine cost more than the rest of the placing. A turn or
        // scale that is not a finite number still spoils the centre as it would.
        if (def.center.x == 0 && def.center.y == 0 && std::isfinite(angle) && std::isfinite(xscale) &&
            std::isfinite(yscale)) {
            w.center_ = {x, y};
        } else {
            turn();
            const Point off = rotateScale(def.center, xscale, yscale, c, s);
            w.center_ = {x + off.x, y + off.y};
        }
        // Uneven scaling does not make an ellipse: the larger magnitude wins, so radius 10 at
        // scales -2 and 1 gives 20. The absolute value keeps a mirrored shape's radius from
        // turning negative.
        w.radius_ = def.radius * std::max(std::fabs(xscale), std::fabs(yscale));
        w.bounds_ = {w.center_.x - w.radius_, w.center_.y - w.radius_, w.center_.x + w.radius_,
                     w.center_.y + w.radius_};
    } else if (def.type == ShapeDef::Type::Polygon) {
        turn();
        w.type_ = Type::Polygon;
        // Corners beyond kMaxPoints are dropped, which keeps the writes within pts_.
        w.count_ = static_cast<int>(std::min<std::size_t>(def.points.size(), kMaxPoints));
        // The box starts inside out so that the first corner replaces all four sides.
        w.bounds_ = {1e300, 1e300, -1e300, -1e300};
        for (int i = 0; i < w.count_; ++i) {
            const Point p = rotateScale(def.points[i], xscale, yscale, c, s);
            w.pts_[i] = {x + p.x, y + p.y};
            w.bounds_.x1 = std::min(w.bounds_.x1, w.pts_[i].x);
            w.bounds_.y1 = std::min(w.bounds_.y1, w.pts_[i].y);
            w.bounds_.x2 = std::max(w.bounds_.x2, w.pts_[i].x);
            w.bounds_.y2 = std::max(w.bounds_.y2, w.pts_[i].y);
        }
    }
}

bool WorldShape::contains(double px, double py) const
{
    if (type_ == Type::Circle) {
        const double dx = px - center_.x, dy = py - center_.y;
        return dx * dx + dy * dy <= radius_ * radius_;
    }
    if (type_ == Type::Polygon) {
        // Inside a convex polygon when on the same side of every edge, whatever its winding.
        int sign = 0;
        for (int i = 0; i < count_; ++i) {
            const Corner a = pts_[i], b = pts_[(i + 1) % count_];
            const double cross = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
            // A point on an edge's line has no side there, so the other edges decide and a point
            // on the border counts as inside.
            if (cross == 0) continue;
            const int s = cross > 0 ? 1 : -1;
            if (sign == 0) sign = s;
            else if (s != sign) return false;
        }
        return true;
    }
    return false;
}

bool WorldShape::overlaps(const WorldShape& other) const
{
    if (type_ == Type::None || other.type_ == Type::None) return false;
    if (!bounds_.overlaps(other.bounds_)) return false;
    if (type_ == Type::Circle && other.type_ == Type::Circle) {
        const double dx = center_.x - other.center_.x, dy = center_.y - other.center_.y;
        const double r = radius_ + other.radius_;
        // Comparing squares avoids a root, and touching counts: radii 2 and 3 with centres 3 and 4
        // apart give 25 <= 25.
        return dx * dx + dy * dy <= r * r;
    }
    if (type_ == Type::Polygon && other.type_ == Type::Polygon) return polygonOverlaps(other);
    // The helper must run on the polygon with the circle as its argument, so the operands swap
    // when this shape is the circle.
    return type_ == Type::Polygon ? circleOverlapsPolygon(other) : other.circleOverlapsPolygon(*this);
}

bool WorldShape::polygonOverlaps(const WorldShape& other) const
{
    // Separating axes: the edge normals of both polygons.
    for (const WorldShape* shape : {this, &other}) {
        for (int i = 0; i < shape->count_; ++i) {
            const Corner a = shape->pts_[i], b = shape->pts_[(i + 1) % shape->count_];
            // The normal is left unnormalised because its length stretches both projections alike
            // and cannot change their order.
            const Point axis{-(b.y - a.y), b.x - a.x};
            double min1 = 1e300, max1 = -1e300, min2 = 1e300, max2 = -1e300;
            for (int k = 0; k < count_; ++k) {
                const double d = dot(axis, pts_[k]);
                min1 = std::min(min1, d);
                max1 = std::max(max1, d);
            }
            for (int k = 0; k < other.count_; ++k) {
                const double d = dot(axis, other.pts_[k]);
                min2 = std::min(min2, d);
                max2 = std::max(max2, d);
            }
            // One axis with a gap proves the polygons apart. The strict comparison lets ranges
            // that merely touch count as overlapping.
            if (max1 < min2 || max2 < min1) return false;
        }
    }
    return true;
}

bool WorldShape::circleOverlapsPolygon(const WorldShape& circle) const
{
    // Catches a circle lying well inside the polygon, whose centre may be farther than the radius
    // from every edge.
    if (contains(circle.center_.x, circle.center_.y)) return true;
    const double r2 = circle.radius_ * circle.radius_;
    for (int i = 0; i < count_; ++i) {
        const Corner a = pts_[i], b = pts_[(i + 1) % count_];
        const Point ab{b.x - a.x, b.y - a.y};
        const Point ac{circle.center_.x - a.x, circle.center_.y - a.y};
        const double len2 = dot(ab, ab);
        // The clamp keeps the nearest point on the edge itself. For an edge from (0, 0) to (10, 0)
        // and a centre at (13, 4), 1.3 becomes 1, leaving an offset of (3, 4) from the end corner.
        // A zero-length edge uses its first corner instead of dividing by zero.
        const double t = len2 > 0 ? std::clamp(dot(ac, ab) / len2, 0.0, 1.0) : 0.0;
        const double dx = ac.x - ab.x * t, dy = ac.y - ab.y * t;
        if (dx * dx + dy * dy <= r2) return true;
    }
    return false;
}

}  // namespace rt
