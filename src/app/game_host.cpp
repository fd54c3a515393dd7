/*
 * Wires the game state, the runtime, the outbox and the recorder together and brings the game to
 * its first screen. The constructor links the parts and registers kinds and screens; start then
 * loads the outbox, prepares the profile if a screen was named, and applies the requested globals.
 * Globals are found by name by walking the state's fields with a visitor.
 */
#include "app/game_host.hpp"

#include "core/boot.hpp"
#include "game/game.hpp"
#include "platform/sdl/paths.hpp"

#include <charconv>
#include <chrono>
#include <cmath>

namespace app {

namespace {

// Sees each field in turn and acts only on the one with the wanted name. The overload chosen tells
// the global's type; ok stays false if the name never matched or the value did not suit a number.
class GlobalSetter final : public rt::FieldVisitor {
public:
    GlobalSetter(std::string_view name, std::string_view value, bool quoted) : name_(name), value_(value), quoted_(quoted) {}
    void field(std::string_view name, double& v) override
    {
        if (name != name_) return;
        found = true;
        if (quoted_) return;
        double d = 0;
        auto [end, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), d);
        // The whole text must be a finite number: "12abc" stops early, "1e999" is out of range and
        // "inf" parses but is not finite. The global then keeps its old value.
        if (ec == std::errc() && end == value_.data() + value_.size() && std::isfinite(d)) {
            v = d;
            ok = true;
        }
    }
    void field(std::string_view name, std::string& v) override
    {
        if (name != name_) return;
        found = ok = true;
        v = value_;
    }
    bool found = false, ok = false;

private:
    std::string_view name_, value_;
    bool quoted_;
};

}  // namespace

// Keeps a reference to options, so they must outlive the host. The command line check builds a
// host with empty services, so nothing here may call on one.
GameHost::GameHost(const Options& options, rt::Services services, std::uint64_t seed)
    : options_(options), runtime_(services, seed), outbox_(state_, runtime_, [] {
          return std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
              .count();
      }),
      recorder_(runtime_, state_, services.video)
{
    runtime_.user = &state_;
    state_.outbox = &outbox_;
    // Every tournament run is recorded, its video answers too.
    runtime_.setInputTap(&recorder_);
    // The recorder was built with the video service passed in, before it takes that service's
    // place in the runtime.
    runtime_.services().video = &recorder_;
    state_.recorder = &recorder_;
    if (options.saveRecord && options.start) recorder_.recordScreen(*options.start);
    state_.scoreServer = options.scoreServer;
    game::registerKinds(runtime_.kinds());
    game::addScreens(runtime_);
}

bool GameHost::setGlobal(std::string_view name, std::string_view value, bool quoted)
{
    GlobalSetter setter(name, value, quoted);
    state_.g.fields(setter);
    return setter.ok;
}

bool GameHost::start(std::string* error)
{
    // What the last session could not send goes in the first frames of this one.
    outbox_.load();
    if (!options_.start) {
        if (!runtime_.start(core::kSplashScreen)) {
            *error = "the splash screen is missing";
            return false;
        }
    } else {
        if (!runtime_.findScreen(*options_.start)) {
            *error = "unknown screen " + *options_.start;
            return false;
        }
        core::bootProfile(state_.g, *runtime_.services().storage);
    }
    for (const auto& [name, value] : options_.sets) {
        if (!setGlobal(name, value, false) && !setGlobal(name, value, true)) {
            *error = "cannot set " + name + " to " + value;
            return false;
        }
    }
    // Entered last, so that the screen starts with the booted profile and the set globals already
    // in place. On the splash path the globals are set after the start instead.
    if (options_.start) runtime_.start(*options_.start);
    return true;
}

std::filesystem::path saveFolder(const Options& options)
{
    if (options.saveDir) return *options.saveDir;
    return rt::sdl::preferenceFolder("jetfall", "jetfall");
}

}  // namespace app
