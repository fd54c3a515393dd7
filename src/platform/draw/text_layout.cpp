/*
 * Splits a text into lines and turns them into positioned ones. wrapText cuts the text at line
 * breaks, then fills each line greedily, measuring through FontMetrics. layoutText runs it first,
 * derives the block's height from the number of lines, shifts the top by the vertical alignment,
 * and then trims, measures and places each line.
 */
#include "platform/draw/text_layout.hpp"

namespace rt {

std::vector<std::string> wrapText(const FontMetrics& metrics, std::string_view font, std::string_view text,
                                  double width)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With <=, an empty text still yields one empty line, and "a\n" yields "a" and "".
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        if (width < 0) {
            lines.emplace_back(paragraph);
        } else {
            std::string line;
            bool lineHasWord = false;
            std::size_t pos = 0;
            while (pos <= paragraph.size()) {
                std::size_t space = paragraph.find(' ', pos);
                if (space == std::string_view::npos) space = paragraph.size();
                const std::string_view word = paragraph.substr(pos, space - pos);
                // An empty word means two spaces in a row: for "a  b" the line grows to "a ", and
                // the next word's own separator restores both spaces.
                if (word.empty() && lineHasWord) {
                    // A space never starts a line; trailing ones are left out when placing.
                    if (space < paragraph.size()) line += ' ';
                } else if (!lineHasWord) {
                    line = word;
                    lineHasWord = true;
                } else {
                    std::string candidate = line + " " + std::string(word);
                    // The whole candidate is measured, not a sum of word widths. A first word is
                    // taken without this test, so one that is too wide still gets its line.
                    if (metrics.width(font, candidate) > width) {
                        lines.push_back(std::move(line));
                        line = word;
                    } else {
                        line = std::move(candidate);
                    }
                }
                // At the last word space equals the size, so this passes the end and stops the
                // loop.
                pos = space + 1;
            }
            lines.push_back(std::move(line));
        }
        start = end + 1;
    }
    return lines;
}

std::vector<PlacedLine> layoutText(const FontMetrics& metrics, const TextCall& call)
{
    std::vector<std::string> lines = wrapText(metrics, call.font, call.text, call.width);
    const double lineHeight = metrics.lineHeight(call.font);
    const double spacing = call.lineSpacing < 0 ? lineHeight : call.lineSpacing;
    // wrapText returns at least one line, so size() - 1 can't wrap around. Three lines of height
    // 16 spaced by 20 make 2 * 20 + 16 = 56.
    const double blockHeight = spacing * static_cast<double>(lines.size() - 1) + lineHeight;
    double top = call.y;
    if (call.valign == VAlign::Middle) top -= blockHeight / 2;
    else if (call.valign == VAlign::Bottom) top -= blockHeight;

    std::vector<PlacedLine> placed;
    placed.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string& line = lines[i];
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // Measured after the trim, so that trailing spaces don't push centred or right-aligned
        // text to the left, and before the string is moved out.
        const double w = metrics.width(call.font, line);
        double left = call.x;
        if (call.halign == HAlign::Center) left -= w / 2;
        else if (call.halign == HAlign::Right) left -= w;
        placed.push_back({std::move(line), left, top + spacing * static_cast<double>(i), w});
    }
    return placed;
}

}  // namespace rt
