#include "tournament/fit.hpp"

#include "platform/dialogs/overlay.hpp"

namespace tournament {

namespace {

constexpr const char* kEllipsis = "…";
// What a character measures when nothing can measure it: about the width of a letter
// of the 30-pixel list font.
constexpr double kGuessedWidth = 15;

}  // namespace

double lineWidth(const rt::FontMetrics* metrics, std::string_view font, std::string_view text)
{
    return metrics ? metrics->width(font, text) : static_cast<double>(rt::utf8Length(text)) * kGuessedWidth;
}

std::string fitLine(const rt::FontMetrics* metrics, std::string_view font, std::string_view text, double width)
{
    const auto fits = [&](const std::string& s) { return lineWidth(metrics, font, s) <= width; };
    std::string whole(text);
    if (fits(whole)) return whole;
    std::size_t n = rt::utf8Length(text);
    while (n > 0) {
        --n;
        std::string cut = rt::utf8Prefix(text, n);
        while (!cut.empty() && cut.back() == ' ') cut.pop_back();
        cut += kEllipsis;
        if (fits(cut)) return cut;
    }
    return kEllipsis;
}

}  // namespace tournament
