// The tournament run played in the test's own process, frame by frame, with the
// game's real kinds and screens, so a test can place a pickup or the astronaut exactly
// where it wants them and read every entity between two frames.
#pragma once
#include "app/game_host.hpp"
#include "core/profile.hpp"
#include "flight/astronavt.hpp"
#include "flight/objCamera.hpp"
#include "platform/audio/audio.hpp"
#include "platform/dialogs/overlay.hpp"
#include "platform/looks.hpp"
#include "platform/storage/ini_store.hpp"
#include "platform/video.hpp"
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tourtest {

using Sets = std::vector<std::pair<std::string, std::string>>;

// The game's look table, read once for the whole test program.
inline const rt::LookTable& looks()
{
    static const rt::LookTable table = [] {
        std::string error;
        auto t = rt::LookTable::load(std::filesystem::path(JETFALL_ASSETS_DIR) / "looks.toml", &error);
        EXPECT_TRUE(t) << error;
        return std::move(*t);
    }();
    return table;
}

class Sim {
public:
    explicit Sim(Sets sets = {}, std::string start = "roomturnir", bool ads = true, rt::HttpClient* http = nullptr)
        : dir_(testsupport::freshDir()), store_(dir_), video_(ads, 0)
    {
        options_.start = std::move(start);
        options_.saveDir = dir_;
        options_.sets = std::move(sets);
        options_.sets.insert(options_.sets.begin(), {{"obuchenie", "1"}, {"turnir", "1"}});
        options_.scoreServer = "http://127.0.0.1:1/";
        std::string error;
        auto looks = rt::LookTable::load(std::filesystem::path(JETFALL_ASSETS_DIR) / "looks.toml", &error);
        if (!looks) ADD_FAILURE() << error;
        looks_ = std::make_unique<rt::LookTable>(std::move(*looks));
        rt::Services s;
        s.looks = looks_.get();
        s.audio = &audio_;
        s.storage = &store_;
        s.video = &video_;
        s.dialogs = &dialogs_;
        s.http = http;
        host_ = std::make_unique<app::GameHost>(options_, s, 11);
        if (!host_->start(&error)) ADD_FAILURE() << error;
    }

    rt::Runtime& runtime() { return host_->runtime(); }
    rt::Room& room() { return runtime().room(); }
    core::Profile& g() { return host_->state().g; }
    core::GameState& state() { return host_->state(); }
    template <class T>
    T* find()
    {
        return room().first<T>();
    }
    template <class T>
    std::size_t count()
    {
        std::size_t n = 0;
        room().each<T>([&](T&) { ++n; });
        return n;
    }
    flight::astronavt& hero() { return *find<flight::astronavt>(); }
    // Whether the entity is still on the screen; a removed one is freed after its frame.
    bool alive(std::uint64_t id)
    {
        for (const auto& x : room().entities())
            if (x->id() == id) return !x->removed();
        return false;
    }

    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i) runtime().step(pointer);
    }
    void tap(double x, double y)
    {
        pointer = {true, x, y};
        step();
        pointer.down = false;
        step();
    }
    // The astronaut neither falls nor jets, and the camera and the view stand still on
    // it at (300, 600), so view and room coordinates agree.
    void hold()
    {
        auto& a = hero();
        a.a = 1;
        a.rasst = 0;
        a.x = 300;
        a.y = 600;
        if (auto* cam = find<flight::objCamera>()) {
            cam->xTo = 300;
            cam->yTo = 600;
            cam->x = 300;
            cam->y = 600;
        }
    }
    // Every frame held, for n frames.
    void stepHeld(int n)
    {
        for (int i = 0; i < n; ++i) {
            hold();
            step();
        }
    }
    const std::vector<rt::DrawCall>& draws() { return runtime().draws(); }
    bool drawsText(const std::string& text)
    {
        for (const auto& c : draws())
            if (const auto* t = std::get_if<rt::TextCall>(&c); t && t->text == text) return true;
        return false;
    }
    rt::SimulatedVideo& video() { return video_; }
    rt::OverlayDialogs& dialogs() { return dialogs_; }
    const std::filesystem::path& dir() const { return dir_; }

    rt::PointerInput pointer;

private:
    std::filesystem::path dir_;
    app::Options options_;
    std::unique_ptr<rt::LookTable> looks_;
    rt::RecordedAudio audio_;
    rt::IniStore store_;
    rt::SimulatedVideo video_;
    rt::OverlayDialogs dialogs_;
    std::unique_ptr<app::GameHost> host_;
};

}  // namespace tourtest
