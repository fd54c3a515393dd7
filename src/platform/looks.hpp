// The table of looks: every picture's frame size, origin, frames, animation rate and
// collision shape, read from assets/looks.toml. Both backends share it; only the
// window and the screenshot painter also rasterize the pictures themselves.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rt {

struct Point {
    double x = 0, y = 0;
};

struct ShapeDef {
    enum class Type { None, Circle, Polygon } type = Type::None;
    Point center;               // circle centre, relative to the origin
    double radius = 0;          // circle
    std::vector<Point> points;  // convex polygon, relative to the origin
    double reach = 0;           // the farthest the shape goes from the origin (set by the table)
};

struct Look {
    std::string name;
    double width = 0, height = 0;  // one frame, view pixels
    Point origin;                  // from the frame's top-left corner
    int frames = 1;
    double speed = 0;  // animation frames per game frame
    ShapeDef shape;
    double extent = 0;  // the frame's farthest corner from the origin, view pixels
    int index = -1;     // position in the table
};

class LookTable {
public:
    // Reads the manifest; returns an error text instead of throwing.
    static std::optional<LookTable> load(const std::filesystem::path& manifest, std::string* error);

    const Look* find(std::string_view name) const;
    const std::vector<Look>& all() const { return looks_; }
    void add(Look look);

private:
    std::vector<Look> looks_;
    std::unordered_map<std::string, int> byName_;
};

}  // namespace rt
