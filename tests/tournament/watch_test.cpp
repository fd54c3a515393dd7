// Watching a run from the leaderboard: a tap on a row the server confirmed fetches the
// run's record and plays it in a game of its own, drawn into the watch screen with the
// finger shown; it ends as the player's own run did, and the player's profile and saves
// are untouched by it.
#include "app/run_maker.hpp"
#include "support/scenario.hpp"
#include "tournament/prosmotr.hpp"
#include "tournament/record.hpp"
#include "tournament/replay.hpp"
#include "tournament/show_leaderboard.hpp"
#include "tournament/tournament_screens.hpp"
#include "tournament/tournament_sim.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tourtest::looks;

// A score server in the test's process: the board, and the record of its first row.
class BoardHttp final : public rt::HttpClient {
public:
    std::string board;
    std::string record;  // packed; empty answers 404
    std::vector<std::string> urls;

    rt::Handle get(std::string_view url) override
    {
        urls.emplace_back(url);
        rt::HttpReply r{++last_, 404, "No score"};
        if (url.find("getscore.php") != std::string_view::npos) r = {last_, 200, board};
        if (url.ends_with("replay.php?rank=1") && !record.empty()) r = {last_, 200, record};
        due_.push_back(std::move(r));
        return last_;
    }
    rt::Handle post(std::string_view url, std::string_view) override { return get(url); }
    void poll(std::vector<rt::HttpReply>& out) override
    {
        for (auto& r : due_) out.push_back(std::move(r));
        due_.clear();
    }
    std::size_t pending() const override { return due_.size(); }
    std::size_t asked(std::string_view what) const
    {
        return static_cast<std::size_t>(
            std::count_if(urls.begin(), urls.end(), [&](const std::string& u) { return u.find(what) != u.npos; }));
    }

private:
    std::vector<rt::HttpReply> due_;
    rt::Handle last_ = 0;
};

// Where the board's row k (from 0) stands on the screen.
double rowY(std::size_t k)
{
    return tournament::show_leaderboard::kTop + tournament::show_leaderboard::kStep * static_cast<double>(k);
}

struct PlayersRun {
    app::PilotResult live;
    std::string packed;
};

const PlayersRun& playersRun()
{
    static const PlayersRun run = [] {
        app::PilotRun pilot;
        // Steered for 25 s, lost off the side, revived, lost again.
        pilot.seed = 1;
        pilot.maxFrames = 3 * 60 * 60;
        pilot.steerFrames = 1500;
        pilot.back = false;
        const auto dir = testsupport::freshDir();
        auto live = app::playPilotRun(pilot, looks(), dir);
        EXPECT_TRUE(live);
        EXPECT_GT(live->lossFrame, 0u) << live->frames << " frames, score " << live->score;
        return PlayersRun{*live, tournament::packRecord(live->record)};
    }();
    return run;
}

TEST(WatchRun, ATapOnAConfirmedRowPlaysItsRunToTheSameLossAndBackReturns)
{
    const PlayersRun& run = playersRun();
    BoardHttp http;
    http.board = "Pilot|" + std::to_string(static_cast<long>(run.live.score)) + "|2026-12-26 ✓|Ann|5|2026-12-25|";
    http.record = run.packed;
    tourtest::Sim s({{"registr", "0"}, {"nameplayer", "Ann"}, {"emailplayer", "a@b"}, {"kolvokriptonit", "7"}},
                    tournament::kTournamentMenu, true, &http);
    s.step(3);
    const double kriptonit = s.g().kolvokriptonit;

    // A tap on the unconfirmed row, and a drag across the confirmed one, watch nothing.
    s.tap(200, rowY(1));
    s.pointer = {true, 200, rowY(0)};
    s.step();
    s.pointer.y += 40;
    s.step(2);
    s.pointer.down = false;
    s.step(3);
    EXPECT_EQ(http.asked("replay.php"), 0u);
    EXPECT_EQ(s.room().name(), tournament::kTournamentMenu);

    s.tap(200, rowY(0));
    s.step(3);
    EXPECT_EQ(http.asked("replay.php?rank=1"), 1u);
    ASSERT_EQ(s.room().name(), tournament::kWatchScreen);
    auto* watch = s.find<tournament::prosmotr>();
    ASSERT_TRUE(watch && watch->replay());

    // The recorded finger is shown while it is down, the watched run's own pictures under it.
    bool fingerShown = false;
    for (int i = 0; i < 200000 && watch->konec == 0; ++i) {
        s.step();
        for (const auto& c : s.draws())
            if (const auto* sp = std::get_if<rt::SpriteCall>(&c); sp && sp->look == "sprkasanie") fingerShown = true;
    }
    ASSERT_EQ(watch->konec, 1);
    EXPECT_TRUE(fingerShown);
    const tournament::RunEnd& end = watch->replay()->end();
    EXPECT_EQ(end.frames, run.live.frames);
    EXPECT_EQ(end.lossFrame, run.live.lossFrame);
    EXPECT_EQ(end.score, run.live.score);
    EXPECT_TRUE(s.drawsText("Запись окончена"));
    // The watched game's profile is its own.
    EXPECT_EQ(s.g().kolvokriptonit, kriptonit);
    EXPECT_EQ(s.g().nameplayer, "Ann");

    s.runtime().back();
    s.step(2);
    EXPECT_EQ(s.room().name(), tournament::kTournamentMenu);
}

TEST(WatchRun, ARecordThatCannotBeHadOrPlayedIsToldAndTheMenuStays)
{
    const PlayersRun& run = playersRun();
    struct Case {
        const char* name;
        std::string record;
    };
    tournament::RunRecord otherVersion = run.live.record;
    otherVersion.simulation += 1;
    const Case cases[] = {{"no record", ""},
                          {"not a record", "garbage"},
                          {"another version of the game", tournament::packRecord(otherVersion)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHttp http;
        http.board = "Pilot|100|2026-12-26 ✓|";
        http.record = c.record;
        tourtest::Sim s({{"registr", "0"}, {"nameplayer", "Ann"}, {"emailplayer", "a@b"}},
                        tournament::kTournamentMenu, true, &http);
        s.step(3);
        s.tap(200, rowY(0));
        s.step(4);
        EXPECT_EQ(s.room().name(), tournament::kTournamentMenu);
        EXPECT_TRUE(s.dialogs().holdsScreen()) << "the player is told";
    }
}

}  // namespace
