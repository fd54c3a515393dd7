/*
 * Builds the table of looks from a TOML manifest and answers lookups by name. load turns each
 * top-level table into a Look, filling gaps with defaults, and passes it to add, which computes
 * the derived distances and the index. The looks lie in a vector, and a map from name to index
 * serves find, so both must change together.
 */
#include "platform/looks.hpp"
#include "platform/math/exact_math.hpp"

#include <toml++/toml.h>

#include <cmath>

namespace rt {

namespace {

Point pointOf(const toml::array* a, Point fallback)
{
    // A missing array or one of the wrong length gives the whole fallback; a single unusable
    // element falls back only for its own coordinate.
    if (!a || a->size() != 2) return fallback;
    return {a->get(0)->value_or(fallback.x), a->get(1)->value_or(fallback.y)};
}

}  // namespace

std::optional<LookTable> LookTable::load(const std::filesystem::path& manifest, std::string* error)
{
    toml::table doc;
    try {
        doc = toml::parse_file(manifest.string());
    } catch (const toml::parse_error& e) {
        if (error) *error = manifest.string() + ": " + std::string(e.description());
        return std::nullopt;
    }
    LookTable table;
    // toml::table iterates in key order, so the indices follow the sorted names, not the order in
    // the file.
    for (auto&& [key, node] : doc) {
        const toml::table* t = node.as_table();
        if (!t) continue;
        Look look;
        look.name = std::string(key.str());
        Point size = pointOf((*t)["size"].as_array(), {0, 0});
        look.width = size.x;
        look.height = size.y;
        // The default origin is the frame's centre, so size has to be read first.
        look.origin = pointOf((*t)["origin"].as_array(), {size.x / 2, size.y / 2});
        look.frames = std::max<int>(1, static_cast<int>((*t)["frames"].value_or(1)));
        look.speed = (*t)["speed"].value_or(0.0);
        // Any other shape name leaves the type at None.
        const std::string shape = (*t)["shape"].value_or(std::string("none"));
        if (shape == "circle") {
            look.shape.type = ShapeDef::Type::Circle;
            look.shape.radius = (*t)["radius"].value_or(std::min(size.x, size.y) / 2);
            look.shape.center = pointOf((*t)["center"].as_array(), {0, 0});
        } else if (shape == "box") {
            look.shape.type = ShapeDef::Type::Polygon;
            // The frame's corners relative to the origin: size 40 by 24 with origin (20, 12) gives
            // (-20, -12) to (20, 12).
            const double l = -look.origin.x, tp = -look.origin.y;
            look.shape.points = {{l, tp}, {l + size.x, tp}, {l + size.x, tp + size.y}, {l, tp + size.y}};
        } else if (shape == "polygon") {
            look.shape.type = ShapeDef::Type::Polygon;
            if (const toml::array* pts = (*t)["points"].as_array()) {
                for (auto&& p : *pts) look.shape.points.push_back(pointOf(p.as_array(), {0, 0}));
            }
            // Missing points end here too, and one bad polygon fails the whole load.
            if (look.shape.points.size() < 3) {
                if (error) *error = manifest.string() + ": look " + look.name + " has a polygon of fewer than 3 points";
                return std::nullopt;
            }
        }
        table.add(std::move(look));
    }
    return table;
}

void LookTable::add(Look look)
{
    ShapeDef& shape = look.shape;
    // A circle centred at (3, 4) with radius 5 reaches 5 + 5 = 10. For a polygon the farthest
    // point is always a vertex, so checking the vertices is enough.
    shape.reach = rt::math::hypot(shape.center.x, shape.center.y) + shape.radius;
    for (const Point& p : shape.points) shape.reach = std::max(shape.reach, rt::math::hypot(p.x, p.y));
    look.extent = 0;
    for (const double cx : {0.0, look.width})
        for (const double cy : {0.0, look.height})
            look.extent = std::max(look.extent, rt::math::hypot(cx - look.origin.x, cy - look.origin.y));
    // Taken before the push, so it equals the slot the look is about to fill. On a repeated name
    // the map points to the newer look, while the older one keeps its place in the vector.
    look.index = static_cast<int>(looks_.size());
    byName_[look.name] = look.index;
    looks_.push_back(std::move(look));
}

const Look* LookTable::find(std::string_view name) const
{
    auto it = byName_.find(std::string(name));
    // The pointer leads into the vector, so a later add may invalidate it.
    return it == byName_.end() ? nullptr : &looks_[it->second];
}

}  // namespace rt
