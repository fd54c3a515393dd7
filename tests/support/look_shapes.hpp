// Where a look's SVG draws a given shape, for tests that check texts against the art
// they are written on.
#pragma once
#include <string>

namespace testsupport {

struct Box {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    void add(double x, double y);
    bool empty() const { return left > right; }
};

// The bounds of the first path of look LOOK filled with FILL (e.g. "#050920"), in the
// look's own pixels, read from its M, H and V commands and the ends of its arcs and
// lines; empty when there is none.
Box pathBounds(const std::string& look, const std::string& fill);

}  // namespace testsupport
