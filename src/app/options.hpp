// The command line of the jetfall executable.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::optional<std::uint64_t> seed;
    std::optional<std::filesystem::path> saveDir;
    std::optional<std::string> start;
    std::vector<std::pair<std::string, std::string>> sets;  // NAME, VALUE
    bool adsAvailable = true;
    std::filesystem::path assets;  // as given by --assets; the found folder once findAssets ran
    std::string script;            // a file, "-" for standard input, empty for none
    bool uncapped = false;         // the window without vsync or pacing, for measuring
    std::string scoreServer;                       // the score server's base address
    std::optional<std::filesystem::path> scoreCa;  // the authority to trust for it
    // The authority of the score server's package on this machine, trusted for a
    // loopback server only; found beside the program as the looks are.
    std::optional<std::filesystem::path> loopbackCa;
    std::optional<std::filesystem::path> saveRecord;  // the last tournament run's record, at the end
    std::optional<std::filesystem::path> replay;      // a record to play instead of a script
};

std::optional<Options> parseOptions(int argc, char** argv, std::string* error);
extern const char* const kUsage;
// "jetfall VERSION (commit C)", a line.
std::string versionText();

}  // namespace app
