/*
 * Finds a path in a look's SVG by its fill and measures it: pathBounds gathers the numbers behind
 * each command letter, and flush turns them into points by which Box::add widens the bounds.
 */
#include "support/look_shapes.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace testsupport {

void Box::add(double x, double y)
{
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
}

Box pathBounds(const std::string& look, const std::string& fill)
{
    std::ifstream in(std::string(JETFALL_ASSETS_DIR) + "/looks/" + look + ".svg");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string svg = ss.str();
    Box box;
    std::smatch m;
    if (!std::regex_search(svg, m, std::regex("<path d=\"([^\"]*)\" fill=\"" + fill + "\""))) return box;
    std::string d = m[1].str();
    for (char& c : d)
        if (c == ',') c = ' ';
    std::istringstream path(d);
    char cmd = 0;
    std::string tok;
    std::vector<double> args;
    // H and V give one coordinate, so an edge of the box stands in for the other and leaves that
    // axis unchanged. This needs an earlier M, as an empty box has its edges at 1e9.
    const auto flush = [&] {
        if ((cmd == 'M' || cmd == 'L') && args.size() >= 2) box.add(args[0], args[1]);
        if (cmd == 'H')
            for (double x : args) box.add(x, box.top);
        if (cmd == 'V')
            for (double y : args) box.add(box.left, y);
        if (cmd == 'A' && args.size() >= 7) box.add(args[5], args[6]);
        args.clear();
    };
    while (path >> tok) {
        if (std::isalpha(static_cast<unsigned char>(tok[0]))) {
            flush();
            cmd = tok[0];
            tok.erase(0, 1);
            if (tok.empty()) continue;
        }
        args.push_back(std::stod(tok));
    }
    // No letter follows the last command, so its numbers are still waiting here.
    flush();
    return box;
}

}  // namespace testsupport
