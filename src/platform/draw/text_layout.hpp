// Breaking a text into lines and placing the block by its alignment, shared by the
// window, the screenshot painter and the tests so that all of them wrap alike.
#pragma once
#include "platform/draw/canvas.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Sizes of texts in view pixels, by font name.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual double width(std::string_view font, std::string_view text) const = 0;
    virtual double lineHeight(std::string_view font) const = 0;
};

// Breaks at every line break, and before any word that would make its line wider
// than width (width < 0: never); a word wider than width stands alone, unsplit.
std::vector<std::string> wrapText(const FontMetrics& metrics, std::string_view font, std::string_view text,
                                  double width);

struct PlacedLine {
    std::string text;
    double x, y;  // top-left corner of the line
    double width;
};

// The lines of a text call placed by its alignment: lines lineSpacing apart from top
// to top, the block aligned as a whole on the anchor, each line aligned within it.
std::vector<PlacedLine> layoutText(const FontMetrics& metrics, const TextCall& call);

}  // namespace rt
