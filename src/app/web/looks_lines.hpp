// The look table as the browser version ships it beside looks.toml: a line a look, in
// the table's order, its numbers written to the last bit (%.17g), so the page reads it
// in a few milliseconds where parsing the TOML would hold its first frame:
//   NAME WIDTH HEIGHT ORIGIN_X ORIGIN_Y FRAMES SPEED SHAPE RADIUS CENTRE_X CENTRE_Y N X1 Y1 ... XN YN
// SHAPE is 0 (none), 1 (circle) or 2 (polygon). The table's own figures (reach, extent)
// are worked out again as the look is added, as when the TOML is read.
#pragma once
#include "platform/looks.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace web {

inline std::string looksLines(const rt::LookTable& table)
{
    std::string out;
    char buf[64];
    const auto put = [&](double v) {
        std::snprintf(buf, sizeof buf, " %.17g", v);
        out += buf;
    };
    for (const rt::Look& l : table.all()) {
        out += l.name;
        put(l.width);
        put(l.height);
        put(l.origin.x);
        put(l.origin.y);
        out += " " + std::to_string(l.frames);
        put(l.speed);
        out += " " + std::to_string(static_cast<int>(l.shape.type));
        put(l.shape.radius);
        put(l.shape.center.x);
        put(l.shape.center.y);
        out += " " + std::to_string(l.shape.points.size());
        for (const rt::Point& p : l.shape.points) {
            put(p.x);
            put(p.y);
        }
        out += "\n";
    }
    return out;
}

// The table back from its lines; nothing if a line is not as looksLines writes it.
inline std::optional<rt::LookTable> looksFromLines(const std::string& text)
{
    rt::LookTable table;
    const char* at = text.c_str();
    const char* const end = at + text.size();
    bool ok = true;
    const auto number = [&]() {
        char* after = nullptr;
        const double v = std::strtod(at, &after);
        if (after == at) ok = false;
        at = after;
        return v;
    };
    const auto whole = [&]() {
        char* after = nullptr;
        const long v = std::strtol(at, &after, 10);
        if (after == at || v < 0 || v > 1 << 20) ok = false;
        at = after;
        return static_cast<int>(v);
    };
    while (at < end && ok) {
        const char* nameEnd = at;
        while (nameEnd < end && *nameEnd != ' ' && *nameEnd != '\n') ++nameEnd;
        if (nameEnd == at || nameEnd == end || *nameEnd != ' ') return std::nullopt;
        rt::Look look;
        look.name.assign(at, nameEnd);
        at = nameEnd;
        look.width = number();
        look.height = number();
        look.origin.x = number();
        look.origin.y = number();
        look.frames = whole();
        look.speed = number();
        const int shape = whole();
        if (shape > 2) return std::nullopt;
        look.shape.type = static_cast<rt::ShapeDef::Type>(shape);
        look.shape.radius = number();
        look.shape.center.x = number();
        look.shape.center.y = number();
        const int n = whole();
        for (int k = 0; k < n && ok; ++k) {
            const double x = number();
            look.shape.points.push_back({x, number()});
        }
        if (!ok || at >= end || *at != '\n') return std::nullopt;
        ++at;
        table.add(std::move(look));
    }
    if (!ok) return std::nullopt;
    return table;
}

}  // namespace web
