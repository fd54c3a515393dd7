// Jetfall: the window by default, the headless runner with --headless.
#include "app/assets.hpp"
#include "app/autopilot.hpp"
#include "app/game_host.hpp"
#include "app/options.hpp"
#include "app/soak.hpp"
#include "app/runner.hpp"
#include "app/window_app.hpp"
#include "platform/sdl/paths.hpp"

#include <iostream>
#include <sstream>
#include <string_view>

namespace {

// A wrong command line: what was wrong and where to read more, status 2.
int usageError(const std::string& what)
{
    std::cerr << "jetfall: " << what << "\nTry 'jetfall --help' for more information.\n";
    return 2;
}

// The screen of --start and the globals of --set, checked against the game's own tables
// before anything opens, so that a typo is a usage error and names what there is.
std::string checkAgainstTheGame(const app::Options& options)
{
    app::GameHost probe(options, {}, 0);
    if (options.start && !probe.runtime().findScreen(*options.start)) {
        std::string names;
        for (const std::string& name : probe.runtime().screenNames()) names += (names.empty() ? "" : ", ") + name;
        return "--start: there is no screen '" + *options.start + "'; the screens are " + names;
    }
    for (const auto& [name, value] : options.sets)
        if (!probe.setGlobal(name, value, false) && !probe.setGlobal(name, value, true))
            return "--set: '" + name + "' is not a global of the game, or does not take '" + value + "'";
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--autopilot") return app::runAutopilot(argc, argv, std::cout, std::cerr);
        else if (std::string_view(argv[i]) == "--soak") return app::runSoak(argc, argv, std::cout, std::cerr);
    std::string error;
    auto options = app::parseOptions(argc, argv, &error);
    if (!options) return usageError(error);
    if (options->help) {
        std::cout << app::kUsage;
        return 0;
    }
    if (options->version) {
        std::cout << app::versionText();
        return 0;
    }
    if (error = checkAgainstTheGame(*options); !error.empty()) return usageError(error);
    auto assets = app::findAssets(*options, &error);
    if (!assets) {
        std::cerr << "jetfall: " << error << "\n";
        return 1;
    }
    options->assets = *assets;
#ifdef JETFALL_LOCAL_CA_FROM_BIN
    if (const std::filesystem::path exe = rt::sdl::basePath(); !exe.empty())
        options->loopbackCa = (exe / JETFALL_LOCAL_CA_FROM_BIN).lexically_normal();
#endif
    if (!options->headless) return app::runWindow(*options);
    if (options->script == "-") return app::runHeadless(*options, std::cin, std::cout, std::cerr);
    if (options->script.empty()) {
        std::istringstream none;
        return app::runHeadless(*options, none, std::cout, std::cerr);
    }
    std::string text;
    if (!app::readScript(options->script, &text, &error)) {
        std::cerr << "jetfall: " << error << "\n";
        return 2;
    }
    std::istringstream file(text);
    return app::runHeadless(*options, file, std::cout, std::cerr);
}
