/*
 * Turns the command line into an Options value and holds the help and version texts. The parser
 * goes through the arguments once, left to right, and stops at the first error; rules that span
 * several options wait until all have been read. Whether a screen or a global exists is not
 * decided here: main checks that against the game afterwards.
 */
#include "app/options.hpp"

#include "jetfall_build_id.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace app {

// One literal, joined by the compiler from adjacent pieces, so JETFALL_SCORE_SERVER must itself be
// a string literal. The text is kept by hand: an option added to the parser needs its lines here
// too.
const char* const kUsage =
    "Usage: jetfall [OPTION]...                     play in a window\n"
    "       jetfall --headless [OPTION]... [SCRIPT]  play SCRIPT without a window\n"
    "       jetfall [--headless] --replay FILE        play a tournament run's record\n"
    "       jetfall --autopilot [AUTOPILOT OPTION]...\n"
    "       jetfall --soak MINUTES [SOAK OPTION]...\n"
    "\n"
    "Jetfall, a portrait arcade game: tap to jet the astronaut up to the rescue ship.\n"
    "\n"
    "Options:\n"
    "  --start SCREEN          start on SCREEN (menu, room0 a level, roomobuchenie the\n"
    "                          tutorial, magaz, ruletkaroom, roomsetting, roomturmenu...)\n"
    "                          with the profile the boot would leave, not the splash.\n"
    "  --set NAME=VALUE        set the global NAME after the start; may be repeated.\n"
    "  --seed N                seed of the random numbers (headless default 1).\n"
    "  --save-dir DIR          keep the save files in DIR instead of the user's folder.\n"
    "  --ads available|unavailable\n"
    "                          whether a rewarded video can be shown (default available).\n"
    "  --assets DIR            the folder of looks.toml and the looks.\n"
    "  --score-server URL      the tournament's score server, by default\n"
    "                          " JETFALL_SCORE_SERVER "\n"
    "  --score-ca FILE         check its certificate against the authorities in the PEM\n"
    "                          FILE instead of the system's.\n"
    "  --uncapped              (for measuring) draw without vsync or pacing, one step a\n"
    "                          frame; print the frame times, the time to the first frame\n"
    "                          and the peak memory at exit.\n"
    "  --headless              play SCRIPT (a file, or - for standard input) without a\n"
    "                          window and print JSON lines; no SCRIPT plays nothing.\n"
    "  --save-record FILE      (with --headless) write the record of the last tournament\n"
    "                          run when the script ends (with --start, of the last run\n"
    "                          of that screen); zlib-packed, raw if FILE ends in .raw.\n"
    "  --replay FILE           play a packed record in the window (Escape closes it), or\n"
    "                          with --headless print how the run ended.\n"
    "  --help, -h              show this text.\n"
    "  --version               show the version and the build's commit.\n"
    "\n"
    "Autopilot options (jetfall --autopilot --help):\n"
    "  --levels A-B            the levels to fly (default 1-16).\n"
    "  --seeds N               seeds per level (default 20), from --seed FIRST (default 1).\n"
    "  --bonuses on|off|both   fly with two of each bonus, without, or both (default both).\n"
    "  --jobs K                threads.\n"
    "  --tap-gap FRAMES        the fewest frames between two taps (default 8).\n"
    "  --chart FILE.svg        draw the summaries as a chart.\n"
    "  --shots DIR             a screenshot of each lost run.\n"
    "  --scripts DIR           each run's taps as a script for --headless.\n"
    "\n"
    "Soak options (jetfall --soak 1 --help), besides --seed, --save-dir and --assets:\n"
    "  --soak MINUTES          play the whole game by random taps for MINUTES.\n"
    "  --frames N              stop after N frames instead.\n"
    "\n"
    "Exit status: 0 done, 1 the game could not run (or a soak rule broke), 2 a wrong\n"
    "command line or script. See man jetfall.\n";

// Joined at compile time, so both macros must be string literals.
std::string versionText()
{
    return "jetfall " JETFALL_VERSION " (commit " JETFALL_COMMIT ")\n";
}

// Returns nothing exactly when it has written a message to error, which must not be null. Help and
// version only set flags, so the remaining arguments are still checked: --help followed by an
// unknown option is an error, not the help text.
std::optional<Options> parseOptions(int argc, char** argv, std::string* error)
{
    Options o;
    o.scoreServer = JETFALL_SCORE_SERVER;
    // Stores the message and returns the empty result, so that a branch can leave with a single
    // return.
    auto fail = [&](std::string message) -> std::optional<Options> {
        *error = std::move(message);
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option. It takes whatever stands there: in "--seed --headless" the second word is the
        // seed's value and fails as a number. Null means the command line ended.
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
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--seed") {
            const char* v = value(a);
            std::uint64_t seed = 0;
            if (!v) return fail("--seed needs a number");
            auto [end, ec] = std::from_chars(v, v + std::string_view(v).size(), seed);
            // Parsing must reach the terminating zero, so "12x" is refused. So are "-1", as the
            // type is unsigned, and a number too large for 64 bits, which is reported rather than
            // wrapped.
            if (ec != std::errc() || *end) return fail("--seed needs a whole number, not '" + std::string(v) + "'");
            o.seed = seed;
        } else if (a == "--save-dir") {
            const char* v = value(a);
            // An empty argument, such as an unset shell variable in quotes, is refused like a
            // missing one.
            if (!v || !*v) return fail("--save-dir needs a folder");
            o.saveDir = v;
        } else if (a == "--save-record" || a == "--replay") {
            // Both options take a file in the same way; the name decides which field receives it.
            // Given twice, the last one stands.
            const char* v = value(a);
            if (!v || !*v) return fail(std::string(a) + " needs a file");
            (a == "--replay" ? o.replay : o.saveRecord) = v;
        } else if (a == "--start") {
            const char* v = value(a);
            if (!v) return fail("--start needs a screen");
            o.start = v;
        } else if (a == "--set") {
            const char* v = value(a);
            // A missing value becomes an empty text, which has no equals sign and so fails with
            // the same message below.
            const std::string_view s = v ? v : "";
            // Split at the first equals sign, so the value may contain more of them: "a=b=c" sets
            // a to "b=c". "a=" gives an empty value, and "=5" is refused for want of a name. The
            // pairs are kept in the order given, which is the order they are applied in.
            const std::size_t eq = s.find('=');
            if (eq == std::string_view::npos || eq == 0) return fail("--set needs NAME=VALUE");
            o.sets.emplace_back(std::string(s.substr(0, eq)), std::string(s.substr(eq + 1)));
        } else if (a == "--ads") {
            const char* v = value(a);
            // A view must not be built from a null pointer; as an empty text, the missing value
            // reaches the error message.
            const std::string_view s = v ? v : "";
            if (s == "available")
                o.adsAvailable = true;
            else if (s == "unavailable")
                o.adsAvailable = false;
            else
                return fail("--ads takes available or unavailable, not '" + std::string(s) + "'");
        } else if (a == "--score-server") {
            const char* v = value(a);
            const std::string_view s = v ? v : "";
            if (!(s.starts_with("https://") || s.starts_with("http://")) || s.find_first_of(" \t\r\n?#") != s.npos)
                return fail("--score-server needs an http:// or https:// address, not '" + std::string(s) + "'");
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
            return fail("unknown option '" + std::string(a) + "'");
        } else {
            if (!o.script.empty()) return fail("only one script");
            o.script = std::string(a);
        }
    }
    // Checked only after the loop, so that the order of the arguments does not matter: a script
    // may come before --headless. A replay is not refused here, since it also plays in the window.
    if (!o.headless && o.saveRecord) return fail("a record is saved only with --headless");
    if (!o.headless && !o.script.empty()) return fail("a script is played only with --headless");
    return o;
}

}  // namespace app
