// The boot: the splash screen's kontr gives the profile its defaults and loads the
// main save file; the counter-load screen's controller4 loads the attempt counters.
// The loading covers that screens carry are here too.
#pragma once
#include "core/game_entity.hpp"
#include "core/saves.hpp"

#include <optional>

namespace core {

inline constexpr const char* kSplashScreen = "splash";
inline constexpr const char* kCounterLoadScreen = "counterload";
inline constexpr const char* kMenuScreen = "menu";

class kontr final : public GameEntity {
public:
    void create() override;
    void frame() override;
    void timer(int index) override;
    void draw(rt::Canvas& canvas) override;

private:
    std::optional<StoredStars> stored_;  // "stars" as the first frame read it
};

class controller4 final : public GameEntity {
public:
    void frame() override;
};

// The big cover: the splash picture right after the boot, the loading picture later.
class loadingbig final : public GameEntity {
public:
    void create() override;
    void timer(int index) override;
};

class loading final : public GameEntity {
public:
    void create() override;
    void timer(int index) override;
};

// The profile as the boot leaves it: defaults, then "stars", then the counters.
void bootProfile(Profile& g, rt::IniStore& store);

}  // namespace core
