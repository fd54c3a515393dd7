// Players as the server knows them, over HTTP on loopback: nicknames that
// cannot pass for another's, claimed at registration before any score, each
// player's allowance of uploads, and a player's own place on the board.

#include "http_client.hpp"
#include "raw_http.hpp"
#include "server_process.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <optional>

namespace jetfall::scores::testing {
namespace {

// The body sent with a 403 for uploads and claims alike, compared whole.
constexpr const char* kTaken = "This nickname belongs to another e-mail address";

class PlayersTest : public ::testing::Test {
protected:
    // Starts the server, or on a second call restarts it on the same database file, so a test can
    // see what survives. The client goes before the server it talks to, and the old server goes
    // before the new one opens the file.
    void start(std::vector<std::string> extra = {})
    {
        client_.reset();
        server_.reset();
        std::vector<std::string> a{"--listen", "127.0.0.1:0", "--db", dir_ / "scores.db", "--upload-rate", "0"};
        a.insert(a.end(), extra.begin(), extra.end());
        server_.emplace(a);
        client_.emplace(server_->base_url());
    }

    Reply claim(std::string_view player, std::string_view email)
    {
        // Escaping keeps spaces, '&' and non-ASCII bytes of a nickname inside its own parameter.
        return client_->post("/claim.php?player=" + HttpClient::escape(player) + "&email=" + HttpClient::escape(email));
    }
    Reply rank(std::string_view player) { return client_->get("/rank.php?player=" + HttpClient::escape(player)); }

    // Members are destroyed in reverse order: first the client, then the server, and last the
    // directory that holds the server's database.
    TempDir dir_;
    std::optional<ServerProcess> server_;
    std::optional<HttpClient> client_;
};

// Two owned nicknames are tried in many spellings by a stranger. A 403 means the spelling has the
// key of an owned name, a 400 that it is no valid nickname at all, and a 200 that it is a
// different name.
TEST_F(PlayersTest, LookAlikesOfAnOwnedNicknameAreRefused)
{
    start();
    ASSERT_EQ(client_->upload("alice", "10", "alice@example.org").status, 200);
    ASSERT_EQ(client_->upload("josé", "10", "jose@example.org").status, 200);  // é as one character
    const struct {
        const char* why;
        std::string player;
        long status;
    } cases[] = {
        {"another case", "Alice", 403},
        {"Cyrillic а", "\xD0\xB0lice", 403},
        {"fullwidth letters", "\xEF\xBD\x81\xEF\xBD\x8C\xEF\xBD\x89\xEF\xBD\x83\xEF\xBD\x85", 403},
        {"trailing space", "alice ", 403},
        {"leading space", " alice", 403},
        {"no-break space around",
         "\xC2\xA0"
         "alice\xE2\x80\x83",
         403},
        {"decomposed é", "jose\xCC\x81", 403},
        {"an inner space makes another name", "al ice", 200},
        {"no accent is another name", "jose", 200},
        {"right-to-left override",
         "ali\xE2\x80\xAE"
         "ce",
         400},
        {"zero-width space inside", "al\xE2\x80\x8Bice", 400},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "alice",
         400},
        {"private use", "alice\xEE\x80\x80", 400},
        {"unassigned", "alice\xCD\xB8", 400},  // U+0378
        {"a lone space", " ", 400},
        {"no letter or digit", "---", 400},
        {"only white space of several kinds", "\xE3\x80\x80 \xC2\xA0", 400},
    };
    for (const auto& c : cases) {
        const Reply up = client_->upload(c.player, "99", "eve@example.org");
        EXPECT_EQ(up.status, c.status) << c.why << ": " << up.body;
        if (c.status == 403) {
            EXPECT_EQ(up.body, kTaken) << c.why;
        }
        // Refused spellings are tried as claims too, since both ways in must apply the same rule.
        // Accepted ones are left out: the upload has just made them Eve's, so Mallory's claim
        // would get 403 instead of 200.
        if (c.status != 200) {
            EXPECT_EQ(claim(c.player, "mallory@example.org").status, c.status) << c.why;
        }
    }
    // Eve's two accepted 99s come before the two 10s, and equal scores stand in the order they
    // were reached. Alice still at 10 shows that the refused 99s changed nothing.
    const auto rows = client_->board();
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0].name, "al ice");
    EXPECT_EQ(rows[1].name, "jose");
    EXPECT_EQ(rows[2].name, "alice");
    EXPECT_EQ(rows[3].name, "josé");
    EXPECT_EQ(rows[2].points, "10");

    // The owner's own variants are one player: the same row when the text is the same.
    EXPECT_EQ(client_->upload(" alice  ", "20", "ALICE@example.org").status, 200);
    EXPECT_EQ(client_->upload("jose\xCC\x81", "30", "jose@example.org").status, 200);
    EXPECT_EQ(client_->board().size(), 4U);
    // Behind the two 99s and josé's 30, alice's new best of 20 is fourth.
    EXPECT_EQ(rank("alice").body, "4|20");
}

TEST_F(PlayersTest, NicknamesAreStoredInTheirNormalForm)
{
    start();
    ASSERT_EQ(client_->upload("  Ann \t", "1", "ann@x").status, 400) << "a tab is a control character";
    // The spaces at both ends go, and the run of spaces around the em space becomes one space,
    // which leaves "Ann Lee".
    ASSERT_EQ(client_->upload("  Ann \xE2\x80\x83  Lee  ", "1", "ann@x").status, 200);
    ASSERT_EQ(client_->upload("Zoe\xCC\x88", "2", "zoe@x").status, 200);  // e and a combining diaeresis
    const std::string today = utc_today();
    EXPECT_EQ(client_->board(), (std::vector<Row>{{"Zo\xC3\xAB", "2", today}, {"Ann Lee", "1", today}}));
    // 30 characters once normalized: decomposed letters and spaces round the edges do not count.
    std::string thirty;
    // Each round adds two code points, an e and a combining acute, that compose to one é. So 60
    // code points count as 30 characters and pass, and one more e makes 31, which is refused.
    for (int i = 0; i < 30; ++i) thirty += "e\xCC\x81";
    EXPECT_EQ(client_->upload("  " + thirty + "  ", "3", "e@x").status, 200);
    EXPECT_EQ(client_->upload(thirty + "e", "3", "e@x").status, 400);
}

// The first name of each pair is uploaded and the second claimed from another address. A 200 for
// the claim shows that the two names have different keys, so folding look-alikes must not merge
// these letters.
TEST_F(PlayersTest, CyrillicNicknamesStayApart)
{
    start();
    const char* pairs[][2] = {
        {"Пётр", "Петр"}, {"Ёжик", "Ежик"}, {"Иван", "Йван"}, {"Шура", "Щура"}, {"Саша", "Маша"}, {"Юля", "Юлия"},
    };
    for (const auto& [one, other] : pairs) {
        EXPECT_EQ(client_->upload(one, "1", std::string(one) + "@x").status, 200) << one;
        EXPECT_EQ(claim(other, std::string(other) + "@x").status, 200) << other << " beside " << one;
    }
    EXPECT_EQ(claim("иван", "someone@x").status, 403) << "the same name in lower case";
    // Both the nickname and the address differ in case from what the upload sent, and still name
    // the same owner.
    EXPECT_EQ(claim("ИВАН", "Иван@X").status, 200) << "the owner in other cases";
}

TEST_F(PlayersTest, ClaimMakesTheNicknameTheAddresssOwn)
{
    // A claim alone decides who owns the nickname: a stranger's claim, look-alike and upload are
    // all refused before any score exists.
    start();
    const Reply first = claim("Ann", "ann@example.org");
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "Nickname is yours");
    EXPECT_EQ(claim("Ann", "ANN@example.org").status, 200) << "the owner claims it again";
    const Reply other = claim("Ann", "eve@example.org");
    EXPECT_EQ(other.status, 403);
    EXPECT_EQ(other.body, kTaken);
    EXPECT_EQ(claim("\xD0\x90nn", "eve@example.org").status, 403) << "a look-alike (Cyrillic А)";
    EXPECT_EQ(client_->upload("ann", "5", "eve@example.org").status, 403) << "uploads keep to the claim";
    EXPECT_EQ(client_->get("/getscore.php").body, "") << "a claim has no score and no row";
    EXPECT_EQ(rank("Ann").status, 404);

    // Zero is a score like any other, so the claimed nickname now gets its row on the board.
    EXPECT_EQ(client_->upload("Ann", "0", "ann@example.org").status, 200);
    EXPECT_EQ(client_->board(), (std::vector<Row>{{"Ann", "0", utc_today()}}));
    EXPECT_EQ(claim("Ann", "ann@example.org").status, 200) << "a nickname with a score is claimed by its owner";

    const struct {
        const char* why;
        std::string query;
    } bad[] = {
        {"no player", "email=a@x"},
        {"no email", "player=Bob"},
        {"player twice", "player=Bob&player=Cid&email=a@x"},
        {"empty email", "player=Bob&email="},
        {"invalid nickname", "player=---&email=a@x"},
        {"separator in email", "player=Bob&email=a%7Cb"},
        {"broken escape", "player=Bob%zz&email=a@x"},
    };
    for (const auto& c : bad) {
        const Reply r = client_->post("/claim.php?" + c.query);
        EXPECT_EQ(r.status, 400) << c.why << ": " << r.body;
        // A refusal must not repeat an e-mail address back to the sender.
        EXPECT_EQ(r.body.find('@'), std::string::npos) << c.why;
    }
    EXPECT_EQ(client_->get("/claim.php?player=Bob&email=b@x").status, 405);
    EXPECT_EQ(client_->post("/rank.php?player=Bob").status, 405);
    // Most of the bad requests named Bob, some with another address. Had one of them taken the
    // nickname, this claim would get 403.
    EXPECT_EQ(claim("Bob", "b@x").status, 200) << "refusals claimed nothing";
}

TEST_F(PlayersTest, ClaimsFromOneAddressAreLimited)
{
    // The burst of 2 is used up by Ann and Bob, so Cid's claim is refused as long as it arrives
    // before the allowance refills by one.
    start({"--claim-rate", "1", "--claim-burst", "2"});
    EXPECT_EQ(claim("Ann", "a@x").status, 200);
    EXPECT_EQ(claim("Bob", "b@x").status, 200);
    EXPECT_EQ(claim("Cid", "c@x").status, 429);
    EXPECT_EQ(client_->upload("Cid", "1", "c@x").status, 200) << "uploads have their own guard";
}

TEST_F(PlayersTest, ClaimWhenTheDatabaseIsLockedIsAConnectionError)
{
    start({"--busy-timeout", "200"});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "scores.db").c_str(), &other), SQLITE_OK);
    // An exclusive transaction on a second connection keeps the server from writing. Its claim
    // waits out the 200 ms busy timeout and then fails.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Reply failed = claim("Ann", "ann@x");
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(failed.body, "Connection error");
    // The lock has to be released before the last claim, which shows that the same server goes on
    // working after the failure.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(claim("Ann", "ann@x").status, 200);
}

TEST_F(PlayersTest, OnePlayerIsLimitedToTheAllowanceWhateverTheAddress)
{
    start({"--player-rate", "30", "--player-burst", "10"});
    const auto began = std::chrono::steady_clock::now();
    int saved = 0;
    for (int i = 0; i < 100; ++i) {
        // The two spellings take turns because they share a key, and so must draw on one
        // allowance.
        const Reply r = client_->upload(i % 2 ? "Ann" : "ann", std::to_string(i), "ann@x");
        saved += r.status == 200;
        if (r.status != 200) {
            EXPECT_EQ(r.status, 429) << r.body;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_GE(saved, 10);
    // Thirty a minute is 0.5 a second, on top of the burst of 10, with one more for rounding. A
    // loop that takes 4 s may save up to 10 + 2 + 1 = 13. Measuring the time keeps the bound right
    // on a slow machine.
    EXPECT_LE(saved, 10 + static_cast<int>(seconds * 0.5) + 1);
    EXPECT_EQ(client_->upload("Bob", "1", "bob@x").status, 200) << "another player is not held back";
}

TEST_F(PlayersTest, RankTellsAPlayersPlaceOnTheWholeBoard)
{
    // With a board of three, places four to six can only come from the index of all players.
    start({"--top", "3"});
    // Ann's 7 and Cid's 7.00 are equal, so Ann, who was first, ranks third and Cid fourth. Scores
    // come back in one form: 7.00 as "7" and 12.5 as "12.50".
    const struct {
        const char* name;
        const char* score;
    } ups[] = {{"Ann", "7"}, {"Bob", "12.5"}, {"Cid", "7.00"}, {"Dan", "0.05"}, {"Eve", "0"}, {"Fay", "99"}};
    for (const auto& u : ups) ASSERT_EQ(client_->upload(u.name, u.score, std::string(u.name) + "@x").status, 200);
    const struct {
        const char* player;
        long status;
        const char* body;
    } cases[] = {
        {"Fay", 200, "1|99"},   {"Bob", 200, "2|12.50"}, {"Ann", 200, "3|7"},      {"Cid", 200, "4|7"},
        {"Dan", 200, "5|0.05"}, {"Eve", 200, "6|0"},     {"Zed", 404, "No score"}, {"---", 400, nullptr},
    };
    // A null body in a case is not compared. A failed ASSERT leaves only this lambda, and the test
    // goes on after it.
    const auto check = [&] {
        for (const auto& c : cases) {
            const auto r = raw_exchange(server_->port(), "GET /rank.php?player=" + HttpClient::escape(c.player) +
                                                             " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            ASSERT_TRUE(r) << c.player;
            EXPECT_EQ(r->status, c.status) << c.player;
            if (c.body) {
                EXPECT_EQ(r->body, c.body) << c.player;
            }
            // Places change with other players' uploads, so no answer may be cached, the 404 and
            // the 400 included.
            EXPECT_EQ(r->header("cache-control"), "no-store") << c.player;
        }
    };
    check();
    EXPECT_EQ(client_->get("/rank.php").status, 400);

    // Eve goes from sixth to first, which moves the five others down by one: Dan from 5 to 6, Cid
    // from 4 to 5.
    ASSERT_EQ(client_->upload("Eve", "100", "eve@x").status, 200);
    EXPECT_EQ(rank("Eve").body, "1|100");
    EXPECT_EQ(rank("Dan").body, "6|0.05") << "a place below the board moves when a player passes it";
    // A lower score is accepted but does not replace the best, so Eve is still first with 100
    // after the restart.
    ASSERT_EQ(client_->upload("Eve", "0", "eve@x").status, 200);

    start({"--top", "3"});
    EXPECT_EQ(rank("Eve").body, "1|100") << "places are read back from the database at start";
    EXPECT_EQ(rank("Dan").body, "6|0.05");
    EXPECT_EQ(rank("Cid").body, "5|7");
    EXPECT_EQ(rank(" Cid ").body, "5|7") << "the nickname as the upload normalizes it";
}

}  // namespace
}  // namespace jetfall::scores::testing
