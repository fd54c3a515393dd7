// The score upload and the leaderboard against servers on loopback: the real
// jetfall-scores over HTTPS with a certificate of its own, and canned ones for the
// replies it never gives (an error page, "Connection error", silence).
#include "tournament/scores.hpp"
#include "core/outlined_text.hpp"
#include "tournament/score_scripts.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdlib>

using nlohmann::json;
using testsupport::CannedServer;
using testsupport::ScoreServer;
using namespace scorescripts;

namespace {

TEST(ScoreUpload, ReachesTheServerAsTypedAndShowsOnTheLeaderboard)
{
    // Each game below gets a fresh save folder, so what the last one reads on the board can only
    // have come through this server.
    ScoreServer server;
    const std::string name = "A&b=c?d+e %f Жж";
    // The points are a tenth of the height above the black hole. At y 600 that height is 800,
    // worth 80; at y 595.5 it is 804.5, worth 80.45.
    playOn(server.gameArgs(), "roomturnir", player(name, "x&y=z?@п.рф"), lostLife(595.5) + kTapYes + "await\n");
    playOn(server.gameArgs(), "roomturnir", player("Целый", "w@x"), lostLife() + kTapYes + "await\n");
    EXPECT_EQ(menuBoard(server.gameArgs()), (std::vector<std::string>{"1. " + name + " - 80.45", "2. Целый - 80"}));
}

// Pins the request line byte for byte, where the test above would also pass if client and server
// shared the same odd encoding.
TEST(ScoreUpload, SendsTheThreeKeysPercentEncodedInOrder)
{
    CannedServer canned(200, "Score saved");
    playOn({"--score-server", canned.url()}, "roomturnir", player("A&b=c?d+e %f Жж", "x@y.z"),
           lostLife(595.5) + kTapYes + "await\n");
    // An ASSERT, because indexing an empty request list on the next line would be undefined.
    ASSERT_EQ(canned.requests().size(), 1u);
    // A space becomes %20 rather than a plus, the typed plus becomes %2B, and each Cyrillic letter
    // gives its two UTF-8 bytes, so Ж is %D0%96. The dot in the address stays as it is.
    EXPECT_EQ(canned.requests()[0],
              "POST /sendscore.php?player=A%26b%3Dc%3Fd%2Be%20%25f%20%D0%96%D0%B6&score=80.45&email=x%40y.z HTTP/1.1");
}

TEST(ScoreUpload, OncePerPromptAndOnlyFromAPressOnTheTick)
{
    {
        // Pressed, slid off, pressed again and released on it: one upload.
        CannedServer canned(200, "Score saved");
        // The tick is pressed twice, with the first release far off at (0, 0), so an upload sent
        // for each press would count two. The 12 frames after the reply give the prompt time to go
        // before the dump.
        const auto run = playOn(
            {"--score-server", canned.url()}, "roomturnir", player("Ann", "a@b"),
            lostLife() + kPressYes + "move 0 0\nwait 1\nrelease 0 0\nwait 1\n" + kTapYes + "await\nwait 12\ndump\n");
        EXPECT_EQ(canned.requests().size(), 1u);
        EXPECT_TRUE(testsupport::entitiesOf(run.dumps().back(), "tablrekord").empty());
    }
    {
        // A release on it of a press begun elsewhere closes the prompt and sends nothing.
        CannedServer canned(200, "Score saved");
        // The finger is already down when it reaches the tick, so the release lands there without
        // a press of its own. The await comes before the count so that an upload wrongly begun
        // would have arrived.
        const auto run = playOn({"--score-server", canned.url()}, "roomturnir", player("Ann", "a@b"),
                                lostLife() +
                                    "press 300 300\nwait 1\nmove 210 800\nwait 1\nrelease 210 800\n"
                                    "wait 12\nawait\ndump\n");
        EXPECT_TRUE(canned.requests().empty());
        EXPECT_TRUE(testsupport::entitiesOf(run.dumps().back(), "tablrekord").empty());
    }
}

TEST(ScoreUpload, ANicknameOfAnotherEmailIsRefusedAndRegistrationOpensAgain)
{
    ScoreServer server;
    playOn(server.gameArgs(), "roomturnir", player("Ann", "first@a"), lostLife() + kTapYes + "await\n");
    // The folder is named here, not left to the default, because the stars file in it is read
    // after the game has ended.
    const auto dir = testsupport::freshDir();
    // Leaving the run before the reply comes: the tournament menu still hears it.
    const auto run = playOn(server.gameArgs(), "roomturnir", player("Ann", "second@b"),
                            lostLife() + kTapYes + "tap 210 1100\nwait 1\nawait\nwait 1\ndump\n", dir);
    ASSERT_EQ(run.having("message").size(), 1u);
    EXPECT_EQ(run.having("message")[0]["message"]["text"], tournament::kNameTaken);
    EXPECT_EQ(run.dumps().back()["room"], "roomturmenu");
    // The player started with registr=0, so a 1 here was set by the refusal. The check of the
    // stars file then shows that it was saved and will outlast this launch.
    EXPECT_EQ(run.dumps().back()["globals"]["registr"], 1);
    const std::string stars = testsupport::readFile(dir / "stars");
    EXPECT_NE(stars.find("registr1=1"), std::string::npos) << stars;
}

TEST(Leaderboard, RowsAndWhatItShowsForEachReply)
{
    struct Case {
        const char* name;
        int status;
        // The reply is read as groups of three pieces split at the bars: name, points and a third
        // piece. The first case has eight pieces, so Ann and Bob make full groups and the two left
        // over for Cut make no row.
        std::string body;
        // What boardTexts collects. An empty list means neither a row nor the loading or error
        // message was drawn. "Connection error" with a line break gives that too: it is no exact
        // match for the error text, and one piece is too short for a row.
        std::vector<std::string> shown;
    } cases[] = {
        {"rows, a short last group left out",
         200,
         "Ann|120|2026-12-24|Bob|99.5|x|Cut|7",
         {"1. Ann - 120", "2. Bob - 99.5"}},
        {"a final bar or none", 200, "Ann|1|x|", {"1. Ann - 1"}},
        {"empty", 200, "", {}},
        {"Connection error", 200, "Connection error", {"Упс... Что то пошло не так:("}},
        {"Connection error and a line break", 200, "Connection error\n", {}},
        {"an error page", 500, "Ann|1|x|", {"Упс... Что то пошло не так:("}},
        {"a refusal", 404, "Not found", {"Упс... Что то пошло не так:("}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CannedServer canned(c.status, c.body);
        EXPECT_EQ(menuBoard({"--score-server", canned.url()}), c.shown);
    }
}

TEST(Leaderboard, LoadsFirstAndFailsWithNoServer)
{
    CannedServer silent(200, "", true);
    // There is no await in this script: it would sit out the request's timeout, and the loading
    // message would be gone by the time of the draw.
    const auto waiting =
        playOn({"--score-server", silent.url()}, "roomturmenu", {"obuchenie=1"}, "wait 30\ndraws\ndump\n");
    ASSERT_EQ(waiting.draws().size(), 1u);
    EXPECT_EQ(boardTexts(waiting.draws()[0]), std::vector<std::string>{"Загружаем..."});
    EXPECT_EQ(testsupport::entityOf(waiting.dumps()[0], "show_leaderboard")["fields"]["download"], 0);

    // Nothing is expected to listen on loopback port 1, so the connection itself fails and there
    // is no long wait as with the silent server.
    const auto run = playOn({"--score-server", "http://127.0.0.1:1/"}, "roomturmenu", {"obuchenie=1"},
                            "wait 1\nawait\ndraws\ndump\n");
    ASSERT_EQ(run.draws().size(), 1u);
    EXPECT_EQ(boardTexts(run.draws()[0]), std::vector<std::string>{"Упс... Что то пошло не так:("});
    const auto view = testsupport::entityOf(run.dumps()[0], "show_leaderboard");
    EXPECT_EQ(view["fields"]["error"], 1);
    // The field is 0 while loading as well as after a failure, so a 0 here does not mean that the
    // reply is still awaited.
    EXPECT_EQ(view["fields"]["download"], 0);
}

TEST(Leaderboard, AServerThatNeverAnswersFailsAfterTenSeconds)
{
    CannedServer silent(200, "", true);
    // A steady clock, so that a change of the system time during the wait cannot bend the
    // measurement.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(menuBoard({"--score-server", silent.url()}), std::vector<std::string>{"Упс... Что то пошло не так:("});
    const auto took = std::chrono::steady_clock::now() - started;
    // The bounds are loose around ten seconds because the measured time also takes in the start
    // and end of the game process or run.
    EXPECT_GE(took, std::chrono::seconds(9));
    EXPECT_LT(took, std::chrono::seconds(15));
}

TEST(Leaderboard, EachRowIsOneLineCutInItsNameToTheView)
{
    const std::string wide(60, 'W');
    CannedServer canned(200, "Ann|1|x|" + wide + "|999999999.99|x");
    const auto rows = menuBoard({"--score-server", canned.url()});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "1. Ann - 1");
    // The name gives way to the points.
    EXPECT_TRUE(rows[1].starts_with("2. WWW"));
    EXPECT_TRUE(rows[1].ends_with("… - 999999999.99")) << rows[1];
    // Sizes are in bytes. The "2. ", the three-byte ellipsis and " - 999999999.99" take 21 of
    // them, so staying under 60 leaves room for at most 38 of the 60 letters.
    EXPECT_LT(rows[1].size(), wide.size());
}

TEST(Leaderboard, ALongCyrillicNicknameKeepsItsPointsInTheRow)
{
    // Cyrillic letters take two bytes each in UTF-8, so the byte count says little about the width
    // on screen. The checks pin both ends of the row and leave open where the cut falls.
    const std::string name = "Александр Македонский Великий Завоеватель";  // 40 characters
    CannedServer canned(200, name + "|123456.78|2026-12-24|");
    const auto rows = menuBoard({"--score-server", canned.url()});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].starts_with("1. Александр")) << rows[0];
    EXPECT_TRUE(rows[0].ends_with("… - 123456.78")) << rows[0];
}

TEST(Leaderboard, AnEmptyBoardSaysSo)
{
    CannedServer canned(200, "");
    // The draw list is searched directly because boardTexts does not collect this message; through
    // menuBoard an empty board looks like an empty list.
    const auto run = playOn({"--score-server", canned.url()}, "roomturmenu", {"obuchenie=1"}, "wait 1\nawait\ndraws\n");
    bool said = false;
    for (const auto& d : run.draws().back()["draws"])
        if (d["type"] == "text" && d["text"] == "Пока нет результатов") said = true;
    EXPECT_TRUE(said);
}

// The rows of a frame's draw list (their fills, not their outlines): texts, heights and
// whether each is the player's own colour.
struct DrawnRow {
    std::string text;
    double y;
    bool own;
};
// Takes any fill colour, unlike boardTexts, which takes one colour and would miss the player's own
// row. Colour 0 is the outline, drawn with the same text, and would double each row if let
// through.
std::vector<DrawnRow> drawnRows(const json& draws)
{
    std::vector<DrawnRow> out;
    for (const auto& d : draws["draws"])
        if (d["type"] == "text" && d["font"] == "font4" && d["halign"] == "left" && d["x"] == 55 && d["colour"] != 0)
            out.push_back({d["text"], d["y"], d["colour"] == 65535});
    return out;
}

TEST(Leaderboard, AHundredRowsScrollToTheLastInsideThePanelAndThePlayersOwnStandsOut)
{
    std::string body;
    // Points fall by one per row, so each row's text is unique: i = 3 gives "P3|997|x|", shown as
    // "3. P3 - 997".
    for (int i = 1; i <= 100; ++i) body += "P" + std::to_string(i) + "|" + std::to_string(1000 - i) + "|x|";
    CannedServer canned(200, body);
    // Dragged up by 600 px six times (more than the list), then down by a row.
    std::string drag;
    // Rows are 42 px apart, so a hundred take about 4200, of which 623 show between 187 and 810.
    // Some 3577 are left to scroll, and six drags of 600 make 3600, just past the end.
    for (int i = 0; i < 6; ++i)
        drag += "press 300 800\nwait 1\nmove 300 500\nwait 1\nmove 300 200\nwait 1\nrelease 300 200\nwait 1\n";
    // Three frames are drawn: before the drags, after them, and with the finger still down after
    // moving 42 px. The last is taken before the release so that nothing a release sets off can
    // shift the rows.
    const auto run = playOn({"--score-server", canned.url()}, "roomturmenu",
                            {"obuchenie=1", "registr=0", "nameplayer=P3", "emailplayer=a@b"},
                            "wait 1\nawait\ndraws\n" + drag +
                                "draws\npress 300 500\nwait 1\nmove 300 542\nwait 1\ndraws\nrelease 300 542\nwait 1\n");
    ASSERT_EQ(run.draws().size(), 3u);
    const auto top = drawnRows(run.draws()[0]);
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front().text, "1. P1 - 999");
    EXPECT_LT(top.size(), 20u);  // only what can show is drawn
    // Compared both ways: P3's row must have the player's colour and the other rows must not.
    for (const auto& r : top) EXPECT_EQ(r.own, r.text == "3. P3 - 997") << r.text;

    const auto bottom = drawnRows(run.draws()[1]);
    ASSERT_FALSE(bottom.empty());
    EXPECT_EQ(bottom.back().text, "100. P100 - 900");
    // The last row has come up to the panel's bottom and no further.
    EXPECT_NEAR(bottom.back().y, 810 - 21, 0.5);
    // Each clip that is switched on overwrites this, so the last one in the frame decides.
    bool clipped = false;
    for (const auto& d : run.draws()[1]["draws"])
        if (d["type"] == "clip" && d["on"] == 1) clipped = d["y1"] == 187 && d["y2"] == 810;
    EXPECT_TRUE(clipped);

    // Dragged down by a row.
    const auto back = drawnRows(run.draws()[2]);
    ASSERT_FALSE(back.empty());
    // The row goes from 789 to 831, below the panel's edge at 810, yet stays in the draw list and
    // is left to the clip. Had the drags' excess been stored, part of these 42 px would be used up
    // first.
    EXPECT_NEAR(back.back().y, bottom.back().y + 42, 0.5);
}

TEST(Leaderboard, AVerifiedScoreHasATickAfterItsPoints)
{
    // The mark comes at the end of the third piece. Bob's has none, so exactly one tick may be
    // drawn.
    CannedServer canned(200, "Ann|120|2026-12-24 ✓|Bob|99|2026-12-24|");
    const auto run = playOn({"--score-server", canned.url()}, "roomturmenu", {"obuchenie=1"}, "wait 1\nawait\ndraws\n");
    std::vector<double> ticks;
    // Starts at a value no row has, so a missing row fails the check for 55.
    double annX = 0;
    for (const auto& d : run.draws().back()["draws"]) {
        if (d["type"] == "text" && d["text"] == "✓" && d["colour"] == 65280) ticks.push_back(d["y"]);
        if (d["type"] == "text" && d["text"] == "1. Ann - 120" && d["colour"] != 0) annX = d["x"];
    }
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0], 200);
    EXPECT_EQ(annX, 55);
    // The tick is a draw call of its own, so the row's text stays free of it.
    EXPECT_EQ(menuBoard({"--score-server", canned.url()}), (std::vector<std::string>{"1. Ann - 120", "2. Bob - 99"}));
}

TEST(Leaderboard, ThePlayersPlaceOnTheWholeBoardStandsUnderTheRows)
{
    // The board lists two players; the place counts them all.
    ScoreServer server(true, {"--top", "2"});
    // The heights give Ann 90, Bob 80 and Cid 80.45. Bob is therefore third and off the two-row
    // board, which is the case that tells a place on the whole board from one among the listed
    // rows.
    playOn(server.gameArgs(), "roomturnir", player("Ann", "a@a"), lostLife(500) + kTapYes + "await\n");
    playOn(server.gameArgs(), "roomturnir", player("Bob", "b@b"), lostLife() + kTapYes + "await\n");
    playOn(server.gameArgs(), "roomturnir", player("Cid", "c@c"), lostLife(595.5) + kTapYes + "await\n");
    struct Case {
        const char* name;
        const char* place;  // none: no line
    } cases[] = {{"Ann", "Ваше место: 1 · 90"}, {"Bob", "Ваше место: 3 · 80"}, {"Dan", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The address differs from the one each score was sent with, so the place has to be found
        // by the nickname.
        const auto run = playOn(server.gameArgs(), "roomturmenu", player(c.name, std::string(c.name) + "@x"),
                                "wait 1\nawait\nawait\ndraws\n");
        std::vector<std::string> places;
        // The prefix is needed besides the colour, since the player's own row on the board is
        // drawn in 65535 too.
        for (const auto& d : run.draws().back()["draws"])
            if (d["type"] == "text" && d["colour"] == 65535 && std::string(d["text"]).starts_with("Ваше место"))
                places.push_back(d["text"]);
        EXPECT_EQ(places, c.place ? std::vector<std::string>{c.place} : std::vector<std::string>{});
    }
}

TEST(Splitter, PiecesBetweenSeparators)
{
    using tournament::splitter;
    using V = std::vector<std::string>;
    EXPECT_EQ(splitter("|", "a|b|c"), V({"a", "b", "c"}));
    EXPECT_EQ(splitter("|", "a|b|c|"), V({"a", "b", "c"}));
    // The empty piece is kept; dropping it would shift the later pieces of a leaderboard reply
    // into the wrong group.
    EXPECT_EQ(splitter("|", "a||b"), V({"a", "", "b"}));
    EXPECT_EQ(splitter("|", "|"), V({""}));
    EXPECT_EQ(splitter("||", "a||b|c"), V({"a", "b|c"}));
    // No value at all, which is different from a list holding one empty piece, as the lone
    // separator gives.
    EXPECT_FALSE(splitter("|", ""));
    EXPECT_FALSE(splitter("", "a"));
}

// A Russian numeric locale made for this test alone (glibc reads LOCPATH), so the game
// is checked under a decimal comma without touching the system.
class RussianNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testsupport::freshDir("-locale");
        const std::string make = "localedef -i ru_RU -f UTF-8 '" + (dir_ / "ru_RU.UTF-8").string() + "' 2>/dev/null";
        if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make ru_RU.UTF-8 here";
        ::setenv("LOCPATH", dir_.c_str(), 1);
        // Comes after LOCPATH is set, because glibc looks there when the locale is loaded. A skip
        // here or above keeps the test body from running, but TearDown still runs.
        if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) GTEST_SKIP() << "ru_RU.UTF-8 does not load";
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.2f", 1.5);
        // Without this check the test could pass under a decimal point and prove nothing.
        ASSERT_STREQ(buf, "1,50");  // the locale is in force for the process
    }
    void TearDown() override
    {
        // The locale belongs to the whole process, so the tests that follow would inherit the
        // decimal comma.
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }
    std::filesystem::path dir_;
};

TEST_F(RussianNumbers, TheScoreKeepsItsPointOnScreenAndOnTheWire)
{
    EXPECT_EQ(core::numberText(123.456), "123.46");
    EXPECT_EQ(core::numberText(-0.5), "-0.50");
    EXPECT_EQ(core::numberText(80), "80");
    CannedServer canned(200, "Score saved");
    playOn({"--score-server", canned.url()}, "roomturnir", player("Ann", "a@b"), lostLife(595.5) + kTapYes + "await\n");
    ASSERT_EQ(canned.requests().size(), 1u);
    // The ampersands on both sides pin the whole value, so neither "80,45" nor extra digits would
    // match.
    EXPECT_NE(canned.requests()[0].find("&score=80.45&"), std::string::npos) << canned.requests()[0];
}

}  // namespace

namespace {

// A real run, lost by the game itself (no state poked), sent from the score prompt to
// the real server: the server plays it again and confirms it, the board shows its tick,
// and a tap on the row plays it on the watch screen to its end.
TEST(VerifiedScores, ARealRunSentByTheGameIsConfirmedTickedAndWatched)
{
    ScoreServer real;
    const auto dir = testsupport::freshDir();
    const auto sent = playOn(real.gameArgs(), "roomturnir", player("Ann", "a@b"),
                             "press 300 900\nwait 600\nrelease 300 900\nwait 5\n" + std::string(kTapYes) +
                                 "await\nwait 2\ndump\n",
                             dir);
    ASSERT_FALSE(sent.dumps().empty());
    EXPECT_TRUE(sent.having("message").empty()) << sent.err;
    // The run is really flown, so its points are read from the game and not written here as a
    // fixed number.
    const std::string points = core::numberText(sent.dumps().back()["globals"]["schetturnir"].get<double>());

    // The tap at y 200 hits the first row. The three dumps are taken soon after the watch screen
    // opens, 1500 frames later, and after the back key.
    const auto menu = playOn(real.gameArgs(), "roomturmenu", {"obuchenie=1"},
                             "wait 1\nawait\ndraws\ntap 200 200\nwait 1\nawait\nwait 2\ndump\nwait 1500\ndump\nkey back\nwait 2\ndump\n");
    ASSERT_FALSE(menu.draws().empty());
    EXPECT_EQ(boardTexts(menu.draws().back()), std::vector<std::string>{"1. Ann - " + points});
    bool ticked = false;
    for (const auto& d : menu.draws().back()["draws"])
        if (d["type"] == "text" && d["text"] == "✓" && d["colour"] == 65280) ticked = true;
    EXPECT_TRUE(ticked);
    ASSERT_EQ(menu.dumps().size(), 3u);
    EXPECT_EQ(menu.dumps()[0]["room"], "prosmotrturnir");
    // Stays -1 if the second dump has no such entity, which tells a closed watch screen from a run
    // still playing.
    double ended = -1;
    for (const auto& e : menu.dumps()[1]["entities"])
        if (e["kind"] == "prosmotr") ended = e["fields"]["konec"];
    EXPECT_EQ(ended, 1) << "the watched run is played out";
    EXPECT_EQ(menu.dumps()[2]["room"], "roomturmenu");
}

}  // namespace
