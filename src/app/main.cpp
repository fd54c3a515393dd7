// Jetfall: the window by default, the headless runner with --headless.
#include "app/assets.hpp"
#include "app/autopilot.hpp"
#include "app/options.hpp"
#include "app/soak.hpp"
#include "app/runner.hpp"
#include "app/window_app.hpp"

#include <iostream>
#include <sstream>
#include <string_view>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--autopilot") return app::runAutopilot(argc, argv, std::cout, std::cerr);
        else if (std::string_view(argv[i]) == "--soak") return app::runSoak(argc, argv, std::cout, std::cerr);
    std::string error;
    auto options = app::parseOptions(argc, argv, &error);
    if (!options) {
        std::cerr << "jetfall: " << error << "\n" << app::kUsage;
        return 2;
    }
    if (options->help) {
        std::cout << app::kUsage;
        return 0;
    }
    auto assets = app::findAssets(*options, &error);
    if (!assets) {
        std::cerr << "jetfall: " << error << "\n";
        return 1;
    }
    options->assets = *assets;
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
