// The boot's splash, all 150 frames, with a "stars" at the size limit: the splash reads
// the file once and takes its values from memory afterwards.
#include "app/game_host.hpp"
#include "platform/looks.hpp"
#include "platform/storage/ini_store.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace {

void SplashWithFullStars(benchmark::State& state)
{
    const auto dir = std::filesystem::temp_directory_path() / ("jetfall-boot-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner scope closes the stream, so the whole file is on disk before a store opens it.
        std::ofstream f(dir / "stars", std::ios::binary);
        f << "[star1]\nstar1=5\n[kriptonit]\nkript=1234\n[pad]\n";
        // The size is checked before each line, and a line takes 43 bytes plus the digits of k (47
        // for k = 1234). The 64 bytes held back therefore leave room for the last one, and the
        // file ends just under the limit.
        for (int k = 0; f.tellp() < static_cast<std::streamoff>(rt::IniStore::kMaxFileSize - 64); ++k)
            f << "p" << k << "=" << std::string(40, 'x') << "\n";
    }
    std::string error;
    auto looks = rt::LookTable::load(std::filesystem::path(JETFALL_ASSETS_DIR) / "looks.toml", &error);
    if (!looks) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        // Store and host are made anew in each iteration, so their set-up is timed with the 150
        // steps. The host is declared last and destroyed first, while the store that services
        // points to still exists.
        rt::IniStore store(dir);
        rt::Services services;
        services.looks = &*looks;
        services.storage = &store;
        app::Options options;
        app::GameHost host(options, services, 1);
        host.start(&error);
        rt::PointerInput none;
        for (int f = 0; f < 150; ++f) host.runtime().step(none);
        benchmark::DoNotOptimize(host.state().g.stepen[1]);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(SplashWithFullStars)->Unit(benchmark::kMillisecond);

}  // namespace
