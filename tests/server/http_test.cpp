// The score server program on loopback, driven over HTTP the way the game
// drives it: uploads, the leaderboard text, refusals, limits and failures.

#include "http_client.hpp"
#include "stored_uploads.hpp"
#include "server_process.hpp"
#include "temp_dir.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <optional>
#include <thread>

namespace jetfall::scores::testing {
namespace {

// Each test gets its own directory and so its own database. A test calls start() itself, with the
// options it needs, and may call it again to restart the server on the same file.
class ScoreServerTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, so the real address is known only once the server
    // runs. The zero rates keep limits out of tests that upload in bulk. Extra options come last,
    // so a test that sets "--upload-rate" again relies on the later value winning.
    std::vector<std::string> args(std::vector<std::string> extra = {}) const
    {
        std::vector<std::string> a{"--listen",      "127.0.0.1:0", "--db",          dir_ / "scores.db",
                                   "--upload-rate", "0",           "--player-rate", "0"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }

    // The old process has to be gone before a new one opens the same database. The client is
    // rebuilt too, because the new server may listen on another port.
    void start(std::vector<std::string> extra = {})
    {
        stop();
        server_.emplace(args(std::move(extra)));
        client_.emplace(server_->base_url());
    }

    // Hangs up first, so that the server need not wait for an idle connection.
    int stop(int signal_number = SIGTERM)
    {
        client_.reset();
        // Gives 0 when no server was running, so the first start() can call stop() freely;
        // otherwise it is the status that the stopped process left.
        const int status = server_ ? server_->stop(signal_number) : 0;
        server_.reset();
        return status;
    }

    // Valid only between start() and stop(): outside that span the optional is empty and must not
    // be dereferenced.
    HttpClient& client() { return *client_; }

    // Stored uploads, counted in the database file itself.
    std::string stored_uploads() const
    {
        // A negative count becomes "?", which matches no expected number and so fails the
        // comparison with a readable message.
        const std::int64_t n = stored_uploads_in(dir_ / "scores.db");
        return n < 0 ? "?" : std::to_string(n);
    }

    // Members are destroyed in reverse order: the client hangs up first, then the server goes, and
    // the directory holding its database goes last.
    TempDir dir_;
    std::optional<ServerProcess> server_;
    std::optional<HttpClient> client_;
};

// A repeated name overwrites the earlier row, so a caller that cares about duplicates or missing
// players must also compare the size.
std::map<std::string, std::string> points_by_name(const std::vector<Row>& rows)
{
    std::map<std::string, std::string> m;
    for (const Row& r : rows) m[r.name] = r.points;
    return m;
}

TEST_F(ScoreServerTest, NicknamesAndAddressesArriveUnchanged)
{
    start();
    struct Case {
        std::string player, email, score;
    };
    // The values mix multi-byte text with characters that have a meaning in a query. "100% pure
    // %41" also catches double decoding, which would turn it into "100% pure A". Every score
    // differs, so a mixed-up row would show.
    const std::vector<Case> cases = {
        {"a&b=c?d", "me&you=x?y@mail.example", "1"},
        {"Ann Lee", "ann lee@example.org", "2"},
        {"1+1=2", "plus+tag@example.org", "3"},
        {"100% pure %41", "%41%2B@example.org", "4"},
        {"Юрий Гагарин", "гагарин@почта.рф", "5"},
        {"&=?+% Ёж", "&=?+% ёж@example.org", "6.5"},
        {"ЪъЁё-😀", "x@y", "7"},
    };
    for (const Case& c : cases) {
        const Reply r = client().upload(c.player, c.score, c.email);
        EXPECT_EQ(r.status, 200) << c.player << ": " << r.body;
    }
    const auto got = points_by_name(client().board());
    EXPECT_EQ(got.size(), cases.size());
    for (const Case& c : cases) {
        EXPECT_EQ(got.count(c.player), 1U) << c.player;
        // The count guards at(), which would throw for a missing name and end the test early. A
        // whole score comes back without decimals and any other with two, hence 6.5 as "6.50".
        EXPECT_EQ(got.count(c.player) ? got.at(c.player) : "", c.score == "6.5" ? "6.50" : c.score);
    }
    // Each address came back whole: the same one in another case still owns its nickname.
    EXPECT_EQ(client().upload("a&b=c?d", "9", "ME&YOU=x?y@mail.example").status, 200);
    // "me" is all that would be left of the address if its '&' had ended the parameter. The 403
    // shows that this shortened form is not the stored owner.
    EXPECT_EQ(client().upload("a&b=c?d", "9", "me").status, 403);
}

// Calls post with hand-written queries, because upload would percent-encode every '+' and the raw
// form would never reach the server.
TEST_F(ScoreServerTest, RawPlusIsASpaceAndEncodedPlusIsAPlus)
{
    start();
    EXPECT_EQ(client().post("/sendscore.php?player=Ivan+Petrov&score=5&email=ivan%2Btag%40example.org").status, 200);
    EXPECT_EQ(client().board(), (std::vector<Row>{{"Ivan Petrov", "5", utc_today()}}));
    // The owner's address holds a '+'; the same letters with a raw '+' mean a space.
    EXPECT_EQ(client().post("/sendscore.php?player=Ivan%20Petrov&score=6&email=ivan+tag@example.org").status, 403);
    // Lower-case hex digits and a raw '@' must decode to the same address as "%2B" and "%40" did
    // in the first upload.
    EXPECT_EQ(client().post("/sendscore.php?player=Ivan%20Petrov&score=6&email=ivan%2btag@example.org").status, 200);
    EXPECT_EQ(client().board().at(0).points, "6");
}

TEST_F(ScoreServerTest, LeaderboardTextForNoneOneAndManyPlayers)
{
    start();
    EXPECT_EQ(client().get("/getscore.php").body, "");
    const std::string today = utc_today();

    ASSERT_EQ(client().upload("Ann", "7", "ann@x").status, 200);
    EXPECT_EQ(client().get("/getscore.php").body, "Ann|7|" + today + "|");

    ASSERT_EQ(client().upload("Bob", "12.5", "bob@x").status, 200);
    ASSERT_EQ(client().upload("Cid", "7.00", "cid@x").status, 200);  // ties with Ann, later
    ASSERT_EQ(client().upload("Dan", "0.05", "dan@x").status, 200);
    ASSERT_EQ(client().upload("Eve", "0", "eve@x").status, 200);
    ASSERT_EQ(client().upload("Ann", "3", "ann@x").status, 200);  // lower: Ann keeps 7
    ASSERT_EQ(client().upload("Ann", "7", "ann@x").status, 200);  // equal: Ann keeps her earlier 7
    ASSERT_EQ(client().upload("Fay", "999999999.99", "fay@x").status, 200);
    ASSERT_EQ(client().upload("Gus", "12.34", "gus@x").status, 200);
    // Highest points come first, and among equals whoever reached the score first. Ann's repeated
    // 7 must not renew her place, or Cid would move ahead of her. Scores are shown in one form
    // however they were sent: 12.5 as "12.50", 7.00 as "7".
    const std::vector<Row> expected = {
        {"Fay", "999999999.99", today},
        {"Bob", "12.50", today},
        {"Gus", "12.34", today},
        {"Ann", "7", today},
        {"Cid", "7", today},
        {"Dan", "0.05", today},
        {"Eve", "0", today},
    };
    EXPECT_EQ(client().board(), expected);

    ASSERT_EQ(client().upload("Cid", "7.01", "cid@x").status, 200);
    // 7.01 now beats Ann's 7, so Cid moves up from index 4 to index 3.
    EXPECT_EQ(client().board().at(3), (Row{"Cid", "7.01", today}));
    // Nine uploads before the first board check and one after it. Ann's 3 and her second 7 count
    // as well: an accepted upload is stored even if it doesn't improve the player's best.
    EXPECT_EQ(stored_uploads(), "10");
}

// The option limits what is shown, not what is kept. Players p1 to p6 score 1 to 6, so the table
// holds p6, p5 and p4, while p1 must still be able to return with a better score.
TEST_F(ScoreServerTest, TopLimitsThePlayersShown)
{
    start({"--top", "3"});
    for (int i = 1; i <= 6; ++i) {
        ASSERT_EQ(client().upload("p" + std::to_string(i), std::to_string(i), "p@x" + std::to_string(i)).status, 200);
    }
    const auto rows = client().board();
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].name, "p6");
    EXPECT_EQ(rows[2].name, "p4");
    ASSERT_EQ(client().upload("p1", "100", "p@x1").status, 200);
    EXPECT_EQ(client().board().at(0).name, "p1") << "a player from below the table climbs into it";
}

TEST_F(ScoreServerTest, BadUploadsAreRefusedAndStoredNowhere)
{
    start();
    // Each letter is one character but two bytes, so 30 of them make 60 bytes: a limit counted in
    // bytes would wrongly refuse this name. It is already percent-encoded because post sends the
    // target without escaping it.
    const std::string thirty_cyrillic = [] {
        std::string s;
        for (int i = 0; i < 30; ++i) s += "%D0%AF";  // Я
        return s;
    }();
    const std::string hundred = std::string(100, 'e');
    // Most rows spoil one thing in the valid "player=a&score=1&email=a", so a refusal points at
    // that one rule. Two rows look alike but differ: "%2B1" decodes to "+1", while a raw "+1"
    // decodes to a space and 1. The limits are probed from just above, with 31 and 101 characters;
    // the accepted upload at the end uses exactly 30 and 100.
    const struct {
        const char* why;
        std::string query;
        long status;
    } cases[] = {
        {"no query", "", 400},
        {"no player", "score=1&email=a", 400},
        {"no score", "player=a&email=a", 400},
        {"no email", "player=a&score=1", 400},
        {"empty player", "player=&score=1&email=a", 400},
        {"empty email", "player=a&score=1&email=", 400},
        {"empty score", "player=a&score=&email=a", 400},
        {"player twice", "player=a&player=b&score=1&email=a", 400},
        {"31 characters", "player=" + thirty_cyrillic + "%D0%AF&score=1&email=a", 400},
        {"101 characters", "player=a&score=1&email=" + hundred + "e", 400},
        {"invalid UTF-8", "player=%FF&score=1&email=a", 400},
        {"cut UTF-8", "player=%D0&score=1&email=a", 400},
        {"overlong UTF-8", "player=%C0%AF&score=1&email=a", 400},
        {"surrogate", "player=%ED%A0%80&score=1&email=a", 400},
        {"NUL", "player=a%00b&score=1&email=a", 400},
        {"line break", "player=a%0Ab&score=1&email=a", 400},
        {"DEL", "player=a&score=1&email=a%7F", 400},
        {"C1 control", "player=a%C2%85&score=1&email=a", 400},
        {"separator in player", "player=a%7Cb&score=1&email=a", 400},
        {"separator in email", "player=a&score=1&email=a|b", 400},
        {"broken escape", "player=a%zz&score=1&email=a", 400},
        {"cut escape", "player=a&score=1&email=a%4", 400},
        {"negative", "player=a&score=-1&email=a", 400},
        {"plus sign", "player=a&score=%2B1&email=a", 400},
        {"three decimals", "player=a&score=1.234&email=a", 400},
        {"exponent", "player=a&score=1e3&email=a", 400},
        {"not a number", "player=a&score=nan&email=a", 400},
        {"infinity", "player=a&score=inf&email=a", 400},
        {"one billion", "player=a&score=1000000000&email=a", 400},
        {"huge", "player=a&score=99999999999999999999999&email=a", 400},
        {"trailing point", "player=a&score=1.&email=a", 400},
        {"leading point", "player=a&score=.5&email=a", 400},
        {"comma", "player=a&score=1,5&email=a", 400},
        {"space", "player=a&score=+1&email=a", 400},
        {"hex", "player=a&score=0x10&email=a", 400},
    };
    for (const auto& c : cases) {
        const Reply r = client().post("/sendscore.php?" + c.query);
        EXPECT_EQ(r.status, c.status) << c.why << ": " << r.body;
        // A refusal must also carry some text for the player, not just a status.
        EXPECT_FALSE(r.body.empty()) << c.why;
    }
    // Looks in both places a refused upload could leave a trace: the served leaderboard and the
    // database file.
    EXPECT_EQ(client().get("/getscore.php").body, "");
    EXPECT_EQ(stored_uploads(), "0");

    // The limits themselves are allowed.
    EXPECT_EQ(client().post("/sendscore.php?player=" + thirty_cyrillic + "&score=999999999.99&email=" + hundred).status,
              200);
    // size() counts bytes: 30 letters of two bytes each.
    EXPECT_EQ(client().board().at(0).name.size(), 60U);
}

TEST_F(ScoreServerTest, NicknameBelongsToTheFirstAddress)
{
    start();
    ASSERT_EQ(client().upload("Ann", "10", "ann@example.org").status, 200);
    const Reply stolen = client().upload("Ann", "99", "eve@example.org");
    EXPECT_EQ(stolen.status, 403);
    EXPECT_FALSE(stolen.body.empty());
    // Addresses are compared without regard to case, and the upload with the Cyrillic address
    // below shows that this holds beyond ASCII.
    EXPECT_EQ(client().upload("Ann", "20", "ANN@Example.ORG").status, 200);
    ASSERT_EQ(client().upload("Пётр", "5", "Пётр@Почта.РФ").status, 200);
    EXPECT_EQ(client().upload("Пётр", "6", "пётр@почта.рф").status, 200);
    // Here the address has "е" where the owner's has "ё". That is another letter, not another
    // case, so it counts as a stranger's address.
    EXPECT_EQ(client().upload("Пётр", "7", "петр@почта.рф").status, 403);
    const auto got = points_by_name(client().board());
    EXPECT_EQ(got.at("Ann"), "20");
    EXPECT_EQ(got.at("Пётр"), "6");
    const std::string body = client().get("/getscore.php").body;
    EXPECT_EQ(body.find('@'), std::string::npos) << "addresses are never sent back";
}

TEST_F(ScoreServerTest, RestartKeepsEveryScore)
{
    start();
    for (int i = 0; i < 60; ++i) {
        // Sixty uploads go to twenty players, three each. Player p0, for instance, sends 0.25,
        // 20.25 and 40.25 and should be listed with the last one.
        ASSERT_EQ(client()
                      .upload("p" + std::to_string(i % 20), std::to_string(i) + ".25", "e" + std::to_string(i % 20))
                      .status,
                  200);
    }
    const auto before = client().board();
    ASSERT_EQ(before.size(), 20U);
    // An ordinary stop must end with exit status 0, and the restarted server must then rebuild the
    // same table from the file alone.
    EXPECT_EQ(stop(SIGTERM), 0);
    start();
    EXPECT_EQ(client().board(), before);

    // Killed outright right after its answers, the server has still kept them.
    ASSERT_EQ(client().upload("late", "1000", "late@x").status, 200);
    const auto with_late = client().board();
    // SIGKILL can't be caught, so the server gets no chance to save anything on its way out; only
    // what was stored before the answer survives.
    stop(SIGKILL);
    start();
    EXPECT_EQ(client().board(), with_late);
    // The sixty uploads of the loop plus the one from "late".
    EXPECT_EQ(stored_uploads(), "61");
}

TEST_F(ScoreServerTest, EightClientsUploadingAtOnceLoseNothing)
{
    constexpr int kClients = 8;
    constexpr int kEach = 500;
    constexpr int kPlayersEach = 50;
    // The final table has 8 * 50 + 1 = 401 players, so the limit has to be at least that for the
    // check to see them all.
    start({"--top", "1000"});
    std::atomic<int> ok{0};
    std::atomic<int> contested{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kClients; ++t) {
        threads.emplace_back([&, t] {
            // A libcurl handle must not be used by two threads at once, so each thread makes its
            // own client instead of sharing the fixture's.
            HttpClient c(server_->base_url());
            const std::string email = "client" + std::to_string(t) + "@example.org";
            // All threads race for one nickname, each with its own address. The first to be stored
            // owns it and the others are refused, so exactly one 200 is expected whatever the
            // order.
            if (c.upload("contested", "1", email).status == 200) ++contested;
            for (int i = 0; i < kEach; ++i) {
                const std::string player = "c" + std::to_string(t) + "-" + std::to_string(i % kPlayersEach);
                if (c.upload(player, std::to_string(i) + "." + std::to_string(t), email).status == 200) ++ok;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(ok.load(), kClients * kEach);
    EXPECT_EQ(contested.load(), 1);
    // 8 * 500 uploads plus the single accepted "contested" one, 4001 in all.
    EXPECT_EQ(stored_uploads(), std::to_string(kClients * kEach + 1));

    // Used before and after a restart. The ASSERT inside leaves only this lambda, not the whole
    // test, but it does stop the loops from looking up names in a table of the wrong size.
    const auto check = [&](const std::vector<Row>& rows) {
        const auto got = points_by_name(rows);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(kClients * kPlayersEach + 1));
        for (int t = 0; t < kClients; ++t) {
            for (int k = 0; k < kPlayersEach; ++k) {
                // Player k of a client is used whenever i % 50 equals k, last at i = 450 + k,
                // which is also the best score. Client 3's player 7 ends at 457.3, listed as
                // "457.30"; client 0 sends "457.0", which is listed as plain "457".
                const std::string points =
                    std::to_string(kEach - kPlayersEach + k) + (t ? "." + std::to_string(t) + "0" : "");
                EXPECT_EQ(got.at("c" + std::to_string(t) + "-" + std::to_string(k)), points);
            }
        }
    };
    check(client().board());
    // Restarts on the same file, so the second check compares what was stored rather than what the
    // first process held in memory.
    start({"--top", "1000"});
    check(client().board());
}

// Killed outright in the middle of a stream of uploads from many clients at
// once: every upload answered 200 is in the file, with its score, afterwards.
TEST_F(ScoreServerTest, EveryAnsweredUploadSurvivesAKillUnderLoad)
{
    constexpr int kClients = 8;
    start();
    std::atomic<bool> stopped{false};
    // Sized before the threads start, and each thread appends only to its own element, so no lock
    // is needed. The main thread reads the lists only after joining.
    std::vector<std::vector<int>> answered(kClients);
    std::vector<std::thread> threads;
    for (int t = 0; t < kClients; ++t) {
        threads.emplace_back([&, t] {
            HttpClient c(server_->base_url());
            // Ends at the flag or at the first answer that isn't 200. Once the server is dead,
            // requests fail with status 0, so the threads stop by themselves.
            for (int i = 0; !stopped; ++i) {
                const std::string n = std::to_string(i);
                // Each upload uses a new nickname with its number as the score, so every single
                // answer can be matched to its own row later.
                const Reply r = c.upload("k" + std::to_string(t) + "-" + n, n, "k" + std::to_string(t) + "@x");
                if (r.status == 200) answered[t].push_back(i);
                if (r.status != 200) break;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // Kills through server_ directly, not through the fixture's stop(), which would also destroy
    // the object while threads may still be reading its address. It is reset only after the joins.
    server_->stop(SIGKILL);
    stopped = true;
    for (std::thread& t : threads) t.join();
    server_.reset();
    client_.reset();

    std::map<std::string, std::int64_t> kept;
    sqlite3* db = nullptr;
    // Opened for writing because SQLite may first have to recover from the journal that a killed
    // process leaves behind. Without the create flag, a missing file is an error instead of a new,
    // empty database.
    ASSERT_EQ(sqlite3_open_v2((dir_ / "scores.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT player, cents FROM scores", -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        kept[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = sqlite3_column_int64(stmt, 1);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    std::size_t total = 0;
    for (int t = 0; t < kClients; ++t) {
        for (const int i : answered[t]) {
            const std::string player = "k" + std::to_string(t) + "-" + std::to_string(i);
            const auto it = kept.find(player);
            ASSERT_NE(it, kept.end()) << player << " was answered 200 but is not stored";
            // The column holds hundredths of a point, so a score of 7 is stored as 700.
            EXPECT_EQ(it->second, i * 100) << player;
        }
        total += answered[t].size();
    }
    // Without this lower bound the test would pass even if hardly any upload had been answered
    // before the kill.
    EXPECT_GT(total, 100U) << "uploads were answered before the kill";
    // The file may hold more than was answered: an upload can be stored just before the kill cuts
    // off its reply.
    EXPECT_LE(total, kept.size());
}

TEST_F(ScoreServerTest, UploadsPerAddressAreLimited)
{
    start({"--upload-rate", "1", "--upload-burst", "3"});
    // Uses up the burst of three with the scores 0, 1 and 2, so the next upload sent right away is
    // over the limit.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(client().upload("Ann", std::to_string(i), "a@x").status, 200);
    const Reply limited = client().upload("Ann", "9", "a@x");
    EXPECT_EQ(limited.status, 429);
    EXPECT_FALSE(limited.body.empty());
    // Bob is a new player with a new address but connects from the same machine as Ann, so he
    // shares her used-up allowance.
    EXPECT_EQ(client().upload("Bob", "9", "b@x", {"X-Forwarded-For: 203.0.113.7"}).status, 429)
        << "a peer that is no trusted proxy cannot pick its own address";
    for (int i = 0; i < 20; ++i) EXPECT_EQ(client().get("/getscore.php").status, 200) << "reads are not limited";
    // Ann's best is the last accepted score; the 9 that was answered 429 must not have counted.
    EXPECT_EQ(points_by_name(client().board()).at("Ann"), "2");
}

TEST_F(ScoreServerTest, ForwardedAddressesCountOnlyFromTrustedProxies)
{
    start({"--upload-rate", "1", "--upload-burst", "2", "--trusted-proxy", "127.0.0.1"});
    // The header is read from its right end, skipping trusted proxies. "one" and "via_proxy"
    // therefore both lead to the address ending in .7 and share one burst of two, so the third
    // upload is refused. "other" leads to the one ending in .8, which has a burst of its own.
    const std::vector<std::string> one{"X-Forwarded-For: 203.0.113.7"};
    const std::vector<std::string> other{"X-Forwarded-For: 198.51.100.1, 203.0.113.8"};
    const std::vector<std::string> via_proxy{"X-Forwarded-For: 203.0.113.7, 127.0.0.1"};
    EXPECT_EQ(client().upload("a", "1", "a", one).status, 200);
    EXPECT_EQ(client().upload("a", "1", "a", via_proxy).status, 200);
    EXPECT_EQ(client().upload("a", "1", "a", one).status, 429) << "the same player behind two of our proxies";
    EXPECT_EQ(client().upload("b", "1", "b", other).status, 200);
    EXPECT_EQ(client().upload("b", "1", "b", other).status, 200);
    EXPECT_EQ(client().upload("b", "1", "b", other).status, 429);
    // The first entry is the same as in "other", whose burst is spent, but the last one is new.
    // Getting 200 shows that the last entry picks the allowance.
    EXPECT_EQ(client().upload("b", "1", "b", {"X-Forwarded-For: 198.51.100.1, 203.0.113.9"}).status, 200)
        << "only the hop our proxy heard from counts, not what the client wrote before it";
}

TEST_F(ScoreServerTest, OversizedAndStrangeRequestsAreRefused)
{
    start();
    std::vector<std::string> many;
    for (int i = 0; i < 100; ++i) many.push_back("X-Filler-" + std::to_string(i) + ": x");
    // The query itself is valid, so the 431 can only come from the hundred extra header lines.
    EXPECT_EQ(client().upload("a", "1", "a", many).status, 431);
    // 64 KiB is already too much for a claim, while an upload may carry far more: the next request
    // needs 2 MiB to go over its limit.
    EXPECT_EQ(client().post("/claim.php?player=a&email=a", {}, std::string(64 * 1024, 'x')).status, 413);
    EXPECT_EQ(client().post("/sendscore.php?player=a&score=1&email=a", {}, std::string(2 << 20, 'x')).status, 413)
        << "an upload's body is a run's record, 1 MiB at most";
    EXPECT_EQ(client().post("/sendscore.php?player=" + std::string(20000, 'a') + "&score=1&email=a").status, 414);
    // Each path takes only its own method: uploads must be POST and the leaderboard GET.
    EXPECT_EQ(client().get("/sendscore.php?player=a&score=1&email=a").status, 405);
    EXPECT_EQ(client().post("/getscore.php").status, 405);
    EXPECT_EQ(client().get("/scores.db").status, 404);
    EXPECT_EQ(client().get("/../scores.db").status, 404);
    // None of the refused requests may have left a row, including those whose query alone would
    // have been a valid upload.
    EXPECT_EQ(stored_uploads(), "0");
    EXPECT_EQ(client().upload("a", "1", "a").status, 200) << "still serving";
}

TEST_F(ScoreServerTest, SilentConnectionsAreClosedAfterTheTimeout)
{
    start({"--io-timeout", "1"});
    // Uses a plain socket because libcurl would always send a complete request.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(server_->port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The blank line that ends the headers is missing, so the server keeps waiting for the rest,
    // although the request line alone already names a valid upload.
    const std::string half = "POST /sendscore.php?player=a&score=1&email=a HTTP/1.1\r\nHost: x\r\n";
    ASSERT_EQ(send(fd, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
    pollfd p{fd, POLLIN, 0};
    // Waits up to 8 seconds for a timeout of 1, which leaves room for a slow machine. A closed
    // connection also counts as readable, so poll returns 1 with or without an answer.
    ASSERT_EQ(poll(&p, 1, 8000), 1) << "the server still holds the connection";
    char buf[512];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    const std::string answer(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    // Either ending is fine: a silent close, which leaves the answer empty, or a 4xx status before
    // it.
    EXPECT_TRUE(answer.empty() || answer.rfind("HTTP/1.1 4", 0) == 0) << answer;
    close(fd);
    EXPECT_EQ(stored_uploads(), "0");
}

TEST_F(ScoreServerTest, UnwritableDatabaseAnswersConnectionError)
{
    // A short wait for the lock makes the server give up well before the client's own limit of 30
    // seconds.
    start({"--busy-timeout", "200"});
    ASSERT_EQ(client().upload("Ann", "5", "ann@x").status, 200);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "scores.db").c_str(), &other), SQLITE_OK);
    // Holds the database's write lock from a second connection, so the server can't store Bob's
    // upload until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Reply failed = client().upload("Bob", "50", "bob@x");
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(failed.body, "Connection error");
    const Reply read = client().get("/getscore.php");
    EXPECT_EQ(read.status, 200) << "the leaderboard is served from memory";
    EXPECT_EQ(read.body, "Ann|5|" + utc_today() + "|");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(client().upload("Cid", "7", "cid@x").status, 200) << "writes work again once the lock is gone";
    // Bob must be missing here too: an upload that failed to reach the file may not stay behind in
    // the table served from memory.
    EXPECT_EQ(points_by_name(client().board()), (std::map<std::string, std::string>{{"Ann", "5"}, {"Cid", "7"}}));
    EXPECT_EQ(stored_uploads(), "2");
}

// Needs no fixture, since every run here is expected to end by itself instead of serving.
TEST(ScoreServerCommandLine, RefusesUnsafeOrIncompleteSetups)
{
    TempDir dir;
    const std::string db = dir / "s.db";
    // Exit status 2 stands for a refused command line, 1 for options that were accepted but
    // couldn't be put to use, such as a missing folder, and 0 for the help text. Listening on all
    // interfaces shows the difference: without TLS it is refused with 2, while with a certificate
    // and key it gets further and fails with 1, because those files don't exist.
    const struct {
        std::vector<std::string> args;
        int exit_code;
        const char* says;
    } cases[] = {
        {{"--help"}, 0, "--trusted-proxy"},
        {{"--help"}, 0, "--max-per-address"},
        {{"--help"}, 0, "--player-rate"},
        {{"--help"}, 0, "/claim.php?player=P&email=E"},
        {{"--help"}, 0, "/rank.php?player=P"},
        {{"--listen", "127.0.0.1:0", "--db", db, "--player-rate", "-1"}, 2, "--player-rate"},
        {{"--listen", "127.0.0.1:0", "--db", db, "--claim-burst", "many"}, 2, "--claim-burst"},
        {{"--listen", "0.0.0.0:0", "--db", db}, 2, "loopback"},
        {{"--listen", "192.0.2.1:0", "--db", db}, 2, "loopback"},
        {{"--listen", "127.0.0.1:0"}, 2, "--db"},
        {{"--listen", "127.0.0.1:0", "--db", db, "--postgres", "host=/nowhere"}, 2, "one of"},
        {{"--listen", "127.0.0.1:0", "--db", db, "--tls-cert", dir / "c.pem"}, 2, "go together"},
        {{"--listen", "127.0.0.1:99999", "--db", db}, 2, "--listen"},
        {{"--listen", "127.0.0.1:0", "--db", db, "--top", "0"}, 2, "--top"},
        {{"--listen", "127.0.0.1:0", "--db", db, "--trusted-proxy", "proxy.example"}, 2, "--trusted-proxy"},
        {{"--listen", "127.0.0.1:0", "--db", db, "--frobnicate", "1"}, 2, "unknown"},
        {{"--listen", "127.0.0.1:0", "--db", dir / "missing/dir/s.db"}, 1, "cannot open"},
        {{"--listen", "127.0.0.1:0", "--db", db, "--web", dir / "no-such-folder"}, 1, "web folder"},
        {{"--listen", "127.0.0.1:0", "--db", db, "--max-body", "-1"}, 2, "--max-body"},
        {{"--listen", "127.0.0.1:0", "--db", db, "--header-timeout", "0"}, 2, "--header-timeout"},
        {{"--listen", "0.0.0.0:0", "--db", db, "--tls-cert", dir / "c.pem", "--tls-key", dir / "k.pem"},
         1,
         "certificate"},
    };
    for (const auto& c : cases) {
        const Finished f = run_to_end(c.args);
        EXPECT_EQ(f.exit_code, c.exit_code) << c.args.at(0) << " ... " << f.output;
        // The status alone would not tell one refusal from another, so the output must also
        // contain the words that belong to the expected reason.
        EXPECT_NE(f.output.find(c.says), std::string::npos) << f.output;
    }
}

}  // namespace
}  // namespace jetfall::scores::testing
