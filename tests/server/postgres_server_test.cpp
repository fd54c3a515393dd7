// The score server program on the PostgreSQL store: servers sharing one
// database, and a database that cannot be written.

#include "http_client.hpp"
#include "pg_schema.hpp"
#include "server_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <thread>

namespace jetfall::scores::testing {
namespace {

// The extra options come last and may repeat one given here: a test that passes --player-rate 30
// after the 0 counts on the later value.
std::vector<std::string> pg_args(const std::string& conninfo, std::vector<std::string> extra = {})
{
    std::vector<std::string> a{"--listen",      "127.0.0.1:0", "--postgres",    conninfo,
                               "--upload-rate", "0",           "--player-rate", "0"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// Reads the leaderboard until it shows `want` (another server's upload
// reaches this one with its next reload) or a few seconds pass.
std::vector<Row> board_once_it_shows(HttpClient& c, const std::vector<Row>& want)
{
    // Fifty tries 100 ms apart make about five seconds. The last board read is returned even if it
    // never matched, so the caller's comparison prints the difference.
    std::vector<Row> rows;
    for (int i = 0; i < 50; ++i) {
        if ((rows = c.board()) == want) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return rows;
}

TEST(PostgresServer, ServersSharingOneDatabaseShareNicknamesAndScores)
{
    const std::string conninfo = fresh_pg_schema();
    ServerProcess a(pg_args(conninfo));
    ServerProcess b(pg_args(conninfo));
    // Held by pointer so that the clients can be dropped before their servers are stopped.
    auto ca = std::make_unique<HttpClient>(a.base_url());
    auto cb = std::make_unique<HttpClient>(b.base_url());

    EXPECT_EQ(ca->upload("Юля & Co", "12.5", "yulia@example.org").status, 200);
    // The owner was recorded through the other server. The refusal must come at once, without
    // waiting for a reload.
    EXPECT_EQ(cb->upload("Юля & Co", "99", "eve@example.org").status, 403);
    EXPECT_EQ(cb->upload("Юля & Co", "13", "YULIA@example.org").status, 200);
    EXPECT_EQ(cb->upload("Bob", "3", "bob@example.org").status, 200);

    const std::string today = utc_today();
    const std::vector<Row> want = {{"Юля & Co", "13", today}, {"Bob", "3", today}};
    EXPECT_EQ(board_once_it_shows(*ca, want), want);
    // This server took the last two uploads itself, so its board is read without waiting.
    EXPECT_EQ(cb->board(), want);

    ca.reset();
    cb.reset();
    a.stop(SIGTERM);
    // SIGKILL leaves no time to write anything at exit, so the scores the restarted server shows
    // were already in the database.
    b.stop(SIGKILL);
    ServerProcess restarted(pg_args(conninfo));
    HttpClient cr(restarted.base_url());
    EXPECT_EQ(cr.board(), want);
}

TEST(PostgresServer, ServersSharingOneDatabaseShareEachPlayersAllowance)
{
    const std::string conninfo = fresh_pg_schema();
    const std::vector<std::string> limited{"--player-rate", "30", "--player-burst", "10"};
    ServerProcess a(pg_args(conninfo, limited));
    ServerProcess b(pg_args(conninfo, limited));
    HttpClient ca(a.base_url());
    HttpClient cb(b.base_url());
    const auto began = std::chrono::steady_clock::now();
    int saved = 0;
    for (int i = 0; i < 40; ++i) {
        // Uploads alternate between the servers. With an allowance each, both could save a burst
        // of 10, 20 in all; one shared allowance over 2 s permits at most 10 + 1 + 1 = 12.
        const Reply r = (i % 2 ? cb : ca).upload("Ann", std::to_string(i), "ann@x");
        saved += r.status == 200;
        if (r.status != 200) {
            EXPECT_EQ(r.status, 429) << r.body;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_GE(saved, 10);
    EXPECT_LE(saved, 10 + static_cast<int>(seconds * 0.5) + 1) << "two servers, one allowance";
    // Each accepted upload leaves one row, and Ann is the only player so far.
    EXPECT_EQ(PgSession(conninfo).query("SELECT count(*) FROM scores"), std::to_string(saved));

    // Claims and places cross between the servers too.
    EXPECT_EQ(ca.post("/claim.php?player=Bob&email=bob@x").status, 200);
    EXPECT_EQ(cb.post("/claim.php?player=B%D0%BEb&email=eve@x").status, 403) << "Cyrillic о";
    EXPECT_EQ(cb.upload("Cid", "1", "cid@x").status, 200);
    Reply place;
    for (int i = 0; i < 50 && (place = ca.get("/rank.php?player=Cid")).status != 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Ann's best is above 1, and Bob's claim without a score takes no place, so Cid is second.
    EXPECT_EQ(place.body, "2|1");
}

TEST(PostgresServer, LockedDatabaseAnswersConnectionError)
{
    const std::string conninfo = fresh_pg_schema();
    ServerProcess server(pg_args(conninfo, {"--busy-timeout", "300"}));
    HttpClient c(server.base_url());
    ASSERT_EQ(c.upload("Ann", "5", "ann@x").status, 200);

    PgSession other(conninfo);
    other.query("BEGIN");
    // The lock lasts as long as this session's transaction. Bob's upload gives up after the 300 ms
    // timeout, while the board can still be read.
    other.query("LOCK TABLE players IN ACCESS EXCLUSIVE MODE");
    const Reply failed = c.upload("Bob", "50", "bob@x");
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(failed.body, "Connection error");
    EXPECT_EQ(c.get("/getscore.php").status, 200);
    other.query("ROLLBACK");

    EXPECT_EQ(c.upload("Cid", "7", "cid@x").status, 200);
    const std::string today = utc_today();
    EXPECT_EQ(c.board(), (std::vector<Row>{{"Cid", "7", today}, {"Ann", "5", today}}));
    // Ann's and Cid's rows only: the failed upload left nothing behind.
    EXPECT_EQ(other.query("SELECT count(*) FROM scores"), "2");
}

}  // namespace
}  // namespace jetfall::scores::testing
