// One line of text kept inside a width: cut at a character boundary, with an ellipsis.
#pragma once
#include "platform/draw/text_layout.hpp"

#include <string>
#include <string_view>

namespace tournament {

// Without metrics (a runner that measures nothing) a character counts as half the
// font's nominal size.
double lineWidth(const rt::FontMetrics* metrics, std::string_view font, std::string_view text);
std::string fitLine(const rt::FontMetrics* metrics, std::string_view font, std::string_view text, double width);

}  // namespace tournament
