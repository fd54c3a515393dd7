// Scores that did not reach the server: kept in the outbox file, told to the player,
// and sent again from the tournament menu, at the next start and while the game runs,
// against the real jetfall-scores and canned servers on loopback.
#include "tournament/outbox.hpp"
#include "tournament/record.hpp"
#include "tournament/score_scripts.hpp"
#include "tournament/scores.hpp"
#include "tournament/tournament_sim.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

using testsupport::CannedServer;
using testsupport::ScoreServer;
using namespace scorescripts;

namespace {

std::string outboxOf(const std::filesystem::path& dir)
{
    return testsupport::readFile(dir / tournament::Outbox::kFile);
}

std::vector<std::string> messages(const testsupport::Run& run)
{
    std::vector<std::string> out;
    for (const auto& l : run.having("message")) out.push_back(l["message"]["text"]);
    return out;
}

void writeOutbox(const std::filesystem::path& dir, const std::string& player, const std::string& score)
{
    std::ofstream(dir / tournament::Outbox::kFile) << "[outbox]\ncount=1\n[score1]\nplayer=\"" << player
                                                   << "\"\nemail=\"a@b\"\nscore=" << score << "\nat=0\ntaken=0\n";
}

TEST(Outbox, AScoreTheServerDidNotTakeIsKeptToldAndSentFromTheTournamentMenu)
{
    ScoreServer real;
    struct Case {
        const char* name;
        std::unique_ptr<CannedServer> canned;  // none: nothing listens
    };
    Case cases[] = {
        {"no server", nullptr},
        {"too many uploads", std::make_unique<CannedServer>(429, "Too many uploads, try again later")},
        {"a busy server", std::make_unique<CannedServer>(503, "Connection error")},
        {"a failure under a 200", std::make_unique<CannedServer>(200, "Connection error")},
        {"a server that never answers", std::make_unique<CannedServer>(0, "", true)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Игрок" + std::to_string(++n);
        const auto dir = testsupport::freshDir();
        const std::vector<std::string> down = {"--score-server", c.canned ? c.canned->url() : "http://127.0.0.1:1/"};
        const auto lost = playOn(down, "roomturnir", player(name, "a@b"), lostLife() + kTapYes + "await\nwait 2\n", dir);
        EXPECT_EQ(messages(lost), std::vector<std::string>{tournament::kKeptForLater});
        EXPECT_NE(outboxOf(dir).find("player=\"" + name + "\""), std::string::npos) << outboxOf(dir);
        EXPECT_NE(outboxOf(dir).find("score=80"), std::string::npos) << outboxOf(dir);

        // The network is back: entering the tournament menu sends it.
        const auto back = playOn(real.gameArgs(), "roomturmenu", player(name, "a@b"), "wait 1\nawait\nawait\nwait 1\n", dir);
        EXPECT_TRUE(messages(back).empty());
        EXPECT_NE(outboxOf(dir).find("count=0"), std::string::npos) << outboxOf(dir);
    }
    const auto board = menuBoard(real.gameArgs());
    for (int i = 1; i <= n; ++i)
        EXPECT_NE(std::find(board.begin(), board.end(), std::to_string(i) + ". Игрок" + std::to_string(i) + " - 80"),
                  board.end());
}

TEST(Outbox, TheMenuShowsHowManyWait)
{
    const auto dir = testsupport::freshDir();
    writeOutbox(dir, "Ann", "12.5");
    const auto run = playOn({"--score-server", "http://127.0.0.1:1/"}, "roomturmenu", player("Ann", "a@b"),
                            "wait 1\nawait\nwait 1\ndraws\n", dir);
    bool shown = false;
    for (const auto& d : run.draws().back()["draws"])
        if (d["type"] == "text" && d["text"] == "Ожидают отправки: 1") shown = true;
    EXPECT_TRUE(shown);
}

TEST(Outbox, AGameClosedWithAScoreUnderWaySendsItAtItsNextStart)
{
    CannedServer silent(0, "", true);
    const auto dir = testsupport::freshDir();
    // The game ends while the upload waits for its reply.
    playOn({"--score-server", silent.url()}, "roomturnir", player("Ann", "a@b"), lostLife() + kTapYes + "wait 5\n", dir);
    EXPECT_NE(outboxOf(dir).find("player=\"Ann\""), std::string::npos) << outboxOf(dir);

    ScoreServer real;
    playOn(real.gameArgs(), "menu", player("Ann", "a@b"), "wait 1\nawait\nwait 1\n", dir);
    EXPECT_NE(outboxOf(dir).find("count=0"), std::string::npos) << outboxOf(dir);
    EXPECT_EQ(menuBoard(real.gameArgs()), std::vector<std::string>{"1. Ann - 80"});
}

// Answers every request alike, in the frame after it was made.
class FakeHttp final : public rt::HttpClient {
public:
    int status = 503;
    std::vector<std::string> urls;
    std::vector<std::string> bodies;  // of the posts
    rt::Handle get(std::string_view url) override { return add(url); }
    rt::Handle post(std::string_view url, std::string_view body) override
    {
        bodies.emplace_back(body);
        return add(url);
    }
    void poll(std::vector<rt::HttpReply>& out) override
    {
        for (rt::Handle h : due_) out.push_back({h, status, status == 200 ? "Score saved" : "Connection error"});
        due_.clear();
    }
    std::size_t pending() const override { return due_.size(); }

private:
    rt::Handle add(std::string_view url)
    {
        urls.emplace_back(url);
        due_.push_back(++last_);
        return last_;
    }
    std::vector<rt::Handle> due_;
    rt::Handle last_ = 0;
};

std::size_t uploads(const FakeHttp& http)
{
    return static_cast<std::size_t>(std::count_if(http.urls.begin(), http.urls.end(), [](const std::string& u) {
        return u.find("sendscore.php") != std::string::npos;
    }));
}

TEST(Outbox, WhileTheGameRunsItTriesAgainAfterAPauseThatGrows)
{
    FakeHttp http;
    tourtest::Sim s({{"registr", "0"}, {"nameplayer", "Ann"}, {"emailplayer", "a@b"}}, "menu", true, &http);
    tournament::Outbox& box = *s.state().outbox;
    box.send(80);
    s.step(2);
    ASSERT_EQ(uploads(http), 1u);
    // 30 s, then 60 s, then 120 s, each within a quarter either side; then ten minutes
    // at the most.
    const int pauses[] = {1800, 3600, 7200, 14400, 28800, 36000, 36000};
    for (std::size_t i = 0; i < std::size(pauses); ++i) {
        SCOPED_TRACE(i);
        int waited = 0;
        while (uploads(http) == i + 1 && waited < pauses[i] * 2) {
            s.step();
            ++waited;
        }
        // The failure came a frame after the try, and the retry a frame before it is seen.
        EXPECT_GE(waited, pauses[i] * 3 / 4);
        EXPECT_LE(waited, pauses[i] * 5 / 4 + 1);
        s.step();
    }
    // The server takes it: the pause starts again from 30 s for the next score.
    http.status = 200;
    box.sendNow();
    s.step(2);
    EXPECT_EQ(box.waiting(), 0u);
    http.status = 503;
    box.send(90);
    s.step(2);
    const std::size_t before = uploads(http);
    s.step(1800 * 5 / 4 + 2);
    EXPECT_EQ(uploads(http), before + 1);
}

TEST(Outbox, AFailureIsToldOnlyOnceTheAstronautIsNoLongerFlying)
{
    FakeHttp http;
    tourtest::Sim s({{"registr", "0"}, {"nameplayer", "Ann"}, {"emailplayer", "a@b"}}, "roomturnir", true, &http);
    s.stepHeld(2);
    // An upload of an earlier life fails while the player flies again: a message box
    // now would take the taps that keep the astronaut alive.
    s.state().outbox->send(80);
    s.stepHeld(3);
    EXPECT_EQ(s.dialogs().front(), nullptr);
    s.hero().hp = 0;
    s.stepHeld(2);
    ASSERT_NE(s.dialogs().front(), nullptr);
    EXPECT_EQ(s.dialogs().front()->prompt, tournament::kKeptForLater);
}

TEST(Outbox, ARefusedScoreIsDroppedAndTold)
{
    // The astronaut lost by the game itself, so that the run goes with its record.
    const std::string lostByItself = "press 300 900\nwait 600\nrelease 300 900\nwait 5\n";
    struct Case {
        const char* reply;
        std::string script;
        const char* told;
    };
    const Case cases[] = {
        {"Invalid score", lostLife(), "Сервер не принял счёт 80."},
        // The server played the run sent with the score again and it ended otherwise.
        {"The run does not confirm this score", lostByItself, "Сервер не смог подтвердить счёт 18.50 по записи забега."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        CannedServer refusing(400, c.reply);
        const auto dir = testsupport::freshDir();
        const auto run = playOn({"--score-server", refusing.url()}, "roomturnir", player("Ann", "a@b"),
                                c.script + kTapYes + "await\nwait 2\n", dir);
        EXPECT_EQ(messages(run), std::vector<std::string>{c.told});
        EXPECT_NE(outboxOf(dir).find("count=0"), std::string::npos) << outboxOf(dir);
    }
}

TEST(Outbox, AScoreUnderATakenNicknameWaitsForTheNextOneAndGoesUnderIt)
{
    ScoreServer real;
    playOn(real.gameArgs(), "roomturnir", player("Ann", "first@a"), lostLife(500) + kTapYes + "await\n");
    const auto dir = testsupport::freshDir();
    const auto taken = playOn(real.gameArgs(), "roomturnir", player("Ann", "second@b"),
                              lostLife() + kTapYes + "await\nwait 2\nanswer ok \"\"\nwait 1\ndump\n", dir);
    EXPECT_EQ(messages(taken), std::vector<std::string>{tournament::kNameTaken});
    EXPECT_EQ(taken.dumps().back()["globals"]["registr"], 1);
    EXPECT_NE(outboxOf(dir).find("taken=1"), std::string::npos) << outboxOf(dir);

    // Registered again as Bob: the score goes under the new nickname.
    playOn(real.gameArgs(), "roomturmenu", {"obuchenie=1"},
           "wait 1\ntap 495 1085\nanswer ok \"Bob\"\nwait 1\nanswer ok \"second@b\"\nwait 1\nawait\nwait 1\nawait\n"
           "await\nwait 1\n",
           dir);
    EXPECT_NE(outboxOf(dir).find("count=0"), std::string::npos) << outboxOf(dir);
    EXPECT_EQ(menuBoard(real.gameArgs()), (std::vector<std::string>{"1. Ann - 90", "2. Bob - 80"}));
}

// The run the score came from goes as the upload's body, packed, and is kept with the
// score in the file until the server takes it.
TEST(Outbox, TheRunGoesWithItsScoreAndIsKeptWithIt)
{
    FakeHttp http;
    tourtest::Sim s({{"registr", "0"}, {"nameplayer", "Ann"}, {"emailplayer", "a@b"}}, "roomturnir", true, &http);
    s.pointer = {true, 300, 900};
    s.step(30);
    s.pointer.down = false;
    s.step(10);
    const tournament::RunRecord* live = s.state().recorder->record();
    ASSERT_TRUE(live);
    const std::string played = tournament::encodeRecord(*live);
    tournament::Outbox& box = *s.state().outbox;
    box.send(12);
    s.step(2);
    ASSERT_EQ(http.bodies.size(), 1u);
    std::string error;
    const auto sent = tournament::unpackRecord(http.bodies[0], &error);
    ASSERT_TRUE(sent) << error;
    EXPECT_EQ(tournament::encodeRecord(*sent), played);
    EXPECT_EQ(sent->frames, 40u);

    // Kept after the failure, and read back whole at the next start.
    tournament::Outbox reread(s.state(), s.runtime(), nullptr);
    reread.load();
    ASSERT_EQ(reread.waiting(), 1u);
    EXPECT_EQ(reread.scores()[0].record, http.bodies[0]);

    // A score from an older version's file has no run and goes without one.
    const auto dir = testsupport::freshDir();
    writeOutbox(dir, "Bob", "7");
    FakeHttp later;
    tourtest::Sim menu({{"registr", "0"}, {"nameplayer", "Bob"}, {"emailplayer", "a@b"}}, "roomturmenu", true, &later);
    tournament::Outbox old(menu.state(), menu.runtime(), nullptr);
    std::filesystem::copy_file(dir / tournament::Outbox::kFile, menu.dir() / tournament::Outbox::kFile,
                               std::filesystem::copy_options::overwrite_existing);
    old.load();
    ASSERT_EQ(old.waiting(), 1u);
    EXPECT_TRUE(old.scores()[0].record.empty());
}

TEST(Outbox, KeepsFiftyAndTheLowestGoesFirst)
{
    tourtest::Sim s({{"registr", "0"}, {"nameplayer", "Ann"}, {"emailplayer", "a@b"}}, "roomturmenu");
    tournament::Outbox& box = *s.state().outbox;
    for (int i = 0; i < 51; ++i) box.send(i == 20 ? 0.5 : 100 + i);
    ASSERT_EQ(box.waiting(), tournament::Outbox::kMaxKept);
    for (const auto& kept : box.scores()) EXPECT_NE(kept.score, 0.5);

    // What the file holds comes back whole.
    tournament::Outbox reread(s.state(), s.runtime(), nullptr);
    reread.load();
    ASSERT_EQ(reread.waiting(), tournament::Outbox::kMaxKept);
    EXPECT_EQ(reread.scores().front().score, 100);
    EXPECT_EQ(reread.scores().back().score, 150);
    EXPECT_EQ(reread.scores().back().player, "Ann");
}

}  // namespace
