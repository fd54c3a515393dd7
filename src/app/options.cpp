#include "app/options.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace app {

const char* const kUsage =
    "usage: jetfall [--save-dir DIR] [--start SCREEN] [--set NAME=VALUE]... [--seed N]\n"
    "               [--ads available|unavailable] [--assets DIR] [--uncapped]\n"
    "               [--score-server URL] [--score-ca FILE]\n"
    "       jetfall --headless [the same options] [--save-record FILE] [SCRIPT]\n"
    "       jetfall [--headless] --replay FILE [--assets DIR]\n"
    "       jetfall --autopilot [--levels A-B] [--seeds N] [--bonuses on|off] [--jobs K] (--autopilot --help)\n"
    "       jetfall --soak MINUTES [--seed N] (--soak 1 --help)\n"
    "\n"
    "Without --headless the game opens its window. --headless plays SCRIPT (a file, or -\n"
    "for standard input) without a window and prints JSON lines; see the README.\n"
    "--uncapped (for measuring) draws without vsync or pacing, one step a frame, and\n"
    "prints the frame times, the time to the first frame and the peak memory at exit.\n"
    "--score-server gives the tournament's score server, by default\n"
    "  " JETFALL_SCORE_SERVER "\n"
    "--score-ca a PEM file of the authorities its certificate is checked against\n"
    "instead of the system's.\n"
    "--save-record writes the record of the last tournament run when the script ends\n"
    "(with --start, of the last run of that screen)\n"
    "(zlib-packed; raw if FILE ends in .raw). --replay plays a packed record in the\n"
    "window (Escape closes it), or with --headless prints how the run ended.\n";

std::optional<Options> parseOptions(int argc, char** argv, std::string* error)
{
    Options o;
    o.scoreServer = JETFALL_SCORE_SERVER;
    auto fail = [&](std::string message) -> std::optional<Options> {
        *error = std::move(message);
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&](std::string_view name) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)name;
            return argv[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--uncapped") {
            o.uncapped = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--seed") {
            const char* v = value(a);
            std::uint64_t seed = 0;
            if (!v) return fail("--seed needs a number");
            auto [end, ec] = std::from_chars(v, v + std::string_view(v).size(), seed);
            if (ec != std::errc() || *end) return fail("--seed needs a whole number");
            o.seed = seed;
        } else if (a == "--save-dir") {
            const char* v = value(a);
            if (!v || !*v) return fail("--save-dir needs a folder");
            o.saveDir = v;
        } else if (a == "--save-record" || a == "--replay") {
            const char* v = value(a);
            if (!v || !*v) return fail(std::string(a) + " needs a file");
            (a == "--replay" ? o.replay : o.saveRecord) = v;
        } else if (a == "--start") {
            const char* v = value(a);
            if (!v) return fail("--start needs a screen");
            o.start = v;
        } else if (a == "--set") {
            const char* v = value(a);
            const std::string_view s = v ? v : "";
            const std::size_t eq = s.find('=');
            if (eq == std::string_view::npos || eq == 0) return fail("--set needs NAME=VALUE");
            o.sets.emplace_back(std::string(s.substr(0, eq)), std::string(s.substr(eq + 1)));
        } else if (a == "--ads") {
            const char* v = value(a);
            const std::string_view s = v ? v : "";
            if (s == "available")
                o.adsAvailable = true;
            else if (s == "unavailable")
                o.adsAvailable = false;
            else
                return fail("--ads takes available or unavailable");
        } else if (a == "--score-server") {
            const char* v = value(a);
            const std::string_view s = v ? v : "";
            if (!(s.starts_with("https://") || s.starts_with("http://")) || s.find_first_of(" \t\r\n?#") != s.npos)
                return fail("--score-server needs an http:// or https:// address");
            o.scoreServer = std::string(s);
        } else if (a == "--score-ca") {
            const char* v = value(a);
            if (!v) return fail("--score-ca needs a file");
            o.scoreCa = v;
        } else if (a == "--assets") {
            const char* v = value(a);
            if (!v) return fail("--assets needs a folder");
            o.assets = v;
        } else if (a.size() > 1 && a.front() == '-' && a != "-") {
            return fail("unknown option " + std::string(a));
        } else {
            if (!o.script.empty()) return fail("only one script");
            o.script = std::string(a);
        }
    }
    if (!o.headless && o.saveRecord) return fail("a record is saved only with --headless");
    if (!o.headless && !o.script.empty()) return fail("a script is played only with --headless");
    return o;
}

}  // namespace app
