// The score store's contract, run the same over SQLite and PostgreSQL.

#include "nickname.hpp"
#include "pg_schema.hpp"
#include "postgres_store.hpp"
#include "sqlite_store.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace jetfall::scores::testing {
namespace {

using namespace std::chrono_literals;

// The parameter of the suite: it picks the store that open() makes and the connection that
// scalar() uses.
enum class Kind { Sqlite, Postgres };

// GoogleTest finds this overload through the namespace of Kind and prints the name in failure
// messages in place of a bare value.
void PrintTo(Kind kind, std::ostream* os)
{
    *os << (kind == Kind::Sqlite ? "SQLite" : "PostgreSQL");
}

// Holds the place where the scores live, not a store. A test can therefore close its store and
// call open() again to find the same data, while the next test gets a fixture, and so a place, of
// its own.
class StoreTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        // Made once for a test and not in open(), or a reopened store would find an empty schema.
        // SQLite needs no step here: its file appears in dir_.
        if (GetParam() == Kind::Postgres) conninfo_ = fresh_pg_schema();
    }

    // Hands out the interface, so a test body cannot depend on which of the two stores it was
    // given. A second call within a test reaches the same file or schema as the first.
    std::unique_ptr<ScoreStore> open(PlayerAllowance allowance = {})
    {
        if (GetParam() == Kind::Sqlite) return std::make_unique<SqliteStore>(dir_ / "scores.db", 2000ms, allowance);
        return std::make_unique<PostgresStore>(conninfo_, 2000ms, 4, allowance);
    }

    // The first field of the first row of `sql`, run behind the store's back.
    std::string scalar(const std::string& sql)
    {
        if (GetParam() == Kind::Postgres) return PgSession(conninfo_).query(sql);
        sqlite3* db = nullptr;
        // A connection of its own, so it sees what the store has committed and nothing still
        // pending. It is opened and closed within the call and holds no lock between calls.
        EXPECT_EQ(sqlite3_open((dir_ / "scores.db").c_str(), &db), SQLITE_OK);
        std::string value;
        char* error = nullptr;
        // sqlite3_exec runs all the statements in the string, which lets the old schemas further
        // down be loaded with a single call.
        const int rc = sqlite3_exec(
            db, sql.c_str(),
            [](void* into, int, char** fields, char**) {
                // SQL NULL arrives as a null pointer, from which no string may be made; the value
                // then stays empty.
                if (fields[0]) *static_cast<std::string*>(into) = fields[0];
                return 0;
            },
            &value, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        // The message is allocated by SQLite and must go back through its own function; when there
        // was no error the pointer is null and this does nothing.
        sqlite3_free(error);
        sqlite3_close(db);
        return value;
    }

    static Upload up(const std::string& player, std::int64_t cents, const std::string& email = "")
    {
        return {player, nickname_key(player), email.empty() ? player + "@example.org" : email,
                cents,  1'700'000'000,        1'700'000'000.0, {}};
    }

    // Reduces the board to names and cents in board order, so that a test can compare it without
    // knowing sequence numbers or times.
    static std::vector<std::pair<std::string, std::int64_t>> ranking(ScoreStore& store, std::size_t n = 1000)
    {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const BoardEntry& e : store.top(n)) out.emplace_back(e.name, e.cents);
        return out;
    }

    TempDir dir_;
    std::string conninfo_;
};

TEST_P(StoreTest, RanksBestScoreFirstAndEarlierOfEqualScoresFirst)
{
    auto store = open();
    EXPECT_TRUE(ranking(*store).empty());

    const SubmitResult ann = store->submit(up("Ann", 700));
    // ASSERT rather than EXPECT: the lines below look into new_best, which must not be done when
    // it is empty.
    ASSERT_EQ(ann.outcome, Outcome::Accepted);
    ASSERT_TRUE(ann.new_best);
    EXPECT_EQ(ann.new_best->cents, 700);
    EXPECT_EQ(ann.new_best->at, 1'700'000'000);

    EXPECT_EQ(store->submit(up("Bob", 1250)).outcome, Outcome::Accepted);
    EXPECT_EQ(store->submit(up("Cid", 700)).outcome, Outcome::Accepted);
    const SubmitResult lower = store->submit(up("Ann", 300));
    EXPECT_EQ(lower.outcome, Outcome::Accepted);
    EXPECT_FALSE(lower.new_best) << "a lower score is kept but is no new best";
    EXPECT_FALSE(store->submit(up("Ann", 700)).new_best) << "an equal score keeps the earlier one";
    EXPECT_EQ(store->submit(up("Dan", 0)).outcome, Outcome::Accepted);

    using R = std::vector<std::pair<std::string, std::int64_t>>;
    // Ann and Cid both have 700 and Ann's came first, so she stands above him; her later 300 and
    // second 700 have not moved her. Dan's 0 counts as a score and has a row.
    EXPECT_EQ(ranking(*store), (R{{"Bob", 1250}, {"Ann", 700}, {"Cid", 700}, {"Dan", 0}}));
    EXPECT_EQ(ranking(*store, 2), (R{{"Bob", 1250}, {"Ann", 700}}));

    const SubmitResult raised = store->submit(up("Cid", 701));
    ASSERT_TRUE(raised.new_best);
    // A raised best takes the number of the upload that raised it, which puts Cid behind others
    // who reached 701 earlier and lets bests_after() report him as changed.
    EXPECT_GT(raised.new_best->seq, ann.new_best->seq);
    EXPECT_EQ(ranking(*store, 3), (R{{"Bob", 1250}, {"Cid", 701}, {"Ann", 700}}));
    // All seven uploads count, also Ann's two that brought no new best.
    EXPECT_EQ(store->upload_count(), 7);
}

TEST_P(StoreTest, NicknameBelongsToItsFirstAddressWhateverTheCase)
{
    auto store = open();
    EXPECT_EQ(store->submit(up("Ann", 100, "ann@Example.org")).outcome, Outcome::Accepted);
    EXPECT_EQ(store->submit(up("Ann", 200, "ANN@example.ORG")).outcome, Outcome::Accepted);
    EXPECT_EQ(store->submit(up("Ann", 900, "eve@example.org")).outcome, Outcome::NameTaken);
    // The case of an address is ignored beyond ASCII too, in the part before the @ as well as in
    // the domain.
    EXPECT_EQ(store->submit(up("Олег", 100, "Олег@Почта.рф")).outcome, Outcome::Accepted);
    EXPECT_EQ(store->submit(up("Олег", 150, "олег@почта.РФ")).outcome, Outcome::Accepted);
    // A final dot makes it another address: only case is evened out in the comparison.
    EXPECT_EQ(store->submit(up("Олег", 150, "олег@почта.рф.")).outcome, Outcome::NameTaken);
    EXPECT_EQ(store->submit(up("ann", 50, "eve@example.org")).outcome, Outcome::NameTaken)
        << "another case of the nickname is the same nickname";
    EXPECT_EQ(store->submit(up("ann", 50, "ANN@example.org")).outcome, Outcome::Accepted)
        << "the owner may write it in another case";

    using R = std::vector<std::pair<std::string, std::int64_t>>;
    // The two spellings share an owner but not a row: "Ann" and "ann" each keep a best of their
    // own.
    EXPECT_EQ(ranking(*store), (R{{"Ann", 200}, {"Олег", 150}, {"ann", 50}}));
    // Eight uploads were sent; the three answered NameTaken are missing from the count.
    EXPECT_EQ(store->upload_count(), 5) << "refused uploads are stored nowhere";
}

TEST_P(StoreTest, ReopenedStoreKeepsEveryScoreAndBuildsItsSchemaOnce)
{
    std::vector<BoardEntry> before;
    {
        auto store = open();
        // Ten players with three uploads each, every one higher than the last: p0 gets 0, 100 and
        // 200 cents.
        for (int i = 0; i < 30; ++i) store->submit(up("p" + std::to_string(i % 10), i * 10));
        // Taken before the scope closes the store, to be compared with what the next one reads
        // from disk or server.
        before = store->top(100);
    }
    auto again = open();
    EXPECT_EQ(again->top(100), before);
    EXPECT_EQ(again->upload_count(), 30);
    // Three version rows with 3 as the highest. Running the schema steps again on reopening would
    // add rows and change the first number.
    EXPECT_EQ(scalar("SELECT count(*) || ':' || max(version) FROM schema_version"), "3:3");
}

// Uploads sent all at once go into one transaction: here one far larger than a
// single write of the log (records of hundreds of kilobytes among hundreds of
// rows), read back whole beside the writer and again after a reopening.
TEST_P(StoreTest, ALargeTransactionIsReadBackWhole)
{
    constexpr int kPlain = 400;
    std::vector<std::string> records;
    for (int r = 0; r < 4; ++r) {
        // The lengths differ, from 300000 to 312291 bytes, and the contents are shifted by r * 7,
        // so neither a cut record nor one stored under another player can pass. The bytes run
        // through all values from 0 to 250, zero among them, which would show a record treated as
        // a C string.
        std::string record(300'000 + 4097 * r, '\0');
        for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>((i * 31 + r * 7) % 251);
        records.push_back(std::move(record));
    }
    // Run twice, on the store that did the writing and on a reopened one, so both must give the
    // same answers.
    const auto check = [&](ScoreStore& store) {
        EXPECT_EQ(store.upload_count(), kPlain + static_cast<int>(records.size()));
        for (std::size_t r = 0; r < records.size(); ++r) {
            EXPECT_EQ(store.verified_run("rec" + std::to_string(r)),
                      (VerifiedRun{static_cast<std::int64_t>(1000 + r), records[r]}));
        }
        // Asks for ten more rows than there should be, so that surplus rows would show up as well
        // as lost ones.
        EXPECT_EQ(store.top(kPlain + 10).size(), static_cast<std::size_t>(kPlain) + records.size());
    };
    {
        auto store = open();
        std::mutex mutex;
        std::condition_variable cv;
        int answered = 0;
        int accepted = 0;
        // Called once for each upload when its outcome is known, perhaps on a thread of the store,
        // hence the lock around both counters. Notifying under the lock means the waiter cannot
        // see the last answer and go on to destroy the condition variable while it is still in use
        // here.
        const auto done = [&](const SubmitResult& r) {
            const std::lock_guard lock(mutex);
            ++answered;
            accepted += r.outcome == Outcome::Accepted;
            cv.notify_one();
        };
        for (int i = 0; i < kPlain; ++i) {
            store->submit(up("plain" + std::to_string(i), i), done);
            // True for i = 0, 100, 200 and 300, which sends the four records in among the plain
            // rows as r = 0 to 3.
            if (i % 100 == 0) {
                const std::size_t r = static_cast<std::size_t>(i / 100);
                Upload u = up("rec" + std::to_string(r), static_cast<std::int64_t>(1000 + r));
                u.record = records[r];
                store->submit(std::move(u), done);
            }
        }
        const int total = kPlain + static_cast<int>(records.size());
        std::unique_lock lock(mutex);
        // The wait has to cover every answer: the callback refers to locals of this scope, which
        // are destroyed before the store is. The predicate also covers answers that came before
        // the wait began.
        cv.wait(lock, [&] { return answered == total; });
        // Released before the checks, which need only the store.
        lock.unlock();
        EXPECT_EQ(accepted, total);
        check(*store);
    }
    // The temporary store lives until the end of the full expression, so it is open for the whole
    // check.
    check(*open());
}

TEST_P(StoreTest, RefusesADatabaseOfANewerServer)
{
    // Opening builds the schema and reset() closes the store, leaving an ordinary database for the
    // next line to mark as version 99.
    open().reset();
    scalar("INSERT INTO schema_version (version) VALUES (99)");
    EXPECT_THROW(open(), StorageError);
}

TEST_P(StoreTest, ConcurrentUploadsLoseNothing)
{
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    constexpr int kPlayersEach = 25;
    auto store = open();
    std::atomic<int> accepted{0};
    std::atomic<int> contested_wins{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // One address for each thread, so its own players never clash with another thread's
            // and only "contested" can be refused.
            const std::string email = "t" + std::to_string(t) + "@example.org";
            // Every thread claims the same new nickname at once: one address wins.
            if (store->submit(up("contested", 1, email)).outcome == Outcome::Accepted) ++contested_wins;
            for (int i = 0; i < kEach; ++i) {
                const std::string player = "t" + std::to_string(t) + "-" + std::to_string(i % kPlayersEach);
                if (store->submit(up(player, i * 100 + t, email)).outcome == Outcome::Accepted) ++accepted;
            }
        });
    }
    for (std::thread& t : threads) t.join();

    // Looking up the owner and storing a new one must be a single step; if two threads could both
    // find the nickname free, more than one would win here.
    EXPECT_EQ(contested_wins.load(), 1);
    EXPECT_EQ(accepted.load(), kThreads * kEach);
    // 8 * 500 uploads and the single winning claim on "contested" make 4001.
    EXPECT_EQ(store->upload_count(), kThreads * kEach + 1);
    const auto top = store->top(1000);
    // 8 * 25 players and "contested" make 201 rows, well within the 1000 asked for.
    ASSERT_EQ(top.size(), static_cast<std::size_t>(kThreads * kPlayersEach + 1));
    std::map<std::string, std::int64_t> best;
    for (const BoardEntry& e : top) best[e.name] = e.cents;
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kPlayersEach; ++k) {
            // The scores of a player rise with i, so the best is the last one sent. For t = 3 and
            // k = 4 that is i = 479, since 479 % 25 = 4, and the score is 479 * 100 + 3 = 47903.
            const int last_i = kEach - kPlayersEach + k;
            EXPECT_EQ(best["t" + std::to_string(t) + "-" + std::to_string(k)], last_i * 100 + t);
        }
    }
}

TEST_P(StoreTest, ClaimedNicknameIsOwnedButNotOnTheBoard)
{
    auto store = open();
    const auto claim = [](const std::string& player, const std::string& email) {
        return Claim{player, nickname_key(player), email, 1'700'000'000};
    };
    EXPECT_EQ(store->claim(claim("Ann", "ann@example.org")), Outcome::Accepted);
    EXPECT_EQ(store->claim(claim("Ann", "ANN@example.org")), Outcome::Accepted) << "claimed again by its owner";
    EXPECT_EQ(store->claim(claim("Ann", "eve@example.org")), Outcome::NameTaken);
    // The key is the same for look-alike letters of different scripts, so swapping one in does not
    // free the nickname.
    EXPECT_EQ(store->claim(claim("АNN", "eve@example.org")), Outcome::NameTaken) << "Cyrillic А, Latin NN";
    EXPECT_EQ(store->submit(up("Ann", 10, "eve@example.org")).outcome, Outcome::NameTaken);
    EXPECT_TRUE(store->top(10).empty());
    // -1 is below every sequence number, 0 included, so this asks for all bests. A claim without a
    // score must be left out by the store and not by its number.
    EXPECT_TRUE(store->bests_after(-1).empty());
    EXPECT_EQ(store->upload_count(), 0);

    const SubmitResult first = store->submit(up("Ann", 0, "ann@example.org"));
    ASSERT_EQ(first.outcome, Outcome::Accepted);
    ASSERT_TRUE(first.new_best) << "a first score of 0 is a best";
    using R = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_EQ(ranking(*store), (R{{"Ann", 0}}));
    // With a single row the order by number and the order by rank are the same, so the two lists
    // can be compared directly.
    EXPECT_EQ(store->bests_after(-1), store->top(10));
    // The bound itself is excluded: a reader that passes the last number it saw is not given that
    // best again.
    EXPECT_TRUE(store->bests_after(first.new_best->seq).empty());
}

TEST_P(StoreTest, EachPlayerHasAnAllowanceOfUploads)
{
    // Thirty uploads a minute, or half an upload a second, with at most ten saved up.
    auto store = open(PlayerAllowance{30, 10});
    const auto at = [](const std::string& player, const std::string& email, double clock) {
        Upload u = up(player, 100, email);
        // The allowance is reckoned from the clock carried by the upload, so the test moves time
        // forward by passing a number and need not sleep.
        u.clock = clock;
        return u;
    };
    int accepted = 0;
    for (int i = 0; i < 15; ++i) {
        // Both spellings draw on one bucket. All fifteen carry the same clock, so nothing flows
        // back between them: the first ten empty it and the other five are refused.
        const Outcome o = store->submit(at(i % 2 ? "Ann" : "ann", "ann@x", 1000.0)).outcome;
        accepted += o == Outcome::Accepted;
        EXPECT_EQ(o, i < 10 ? Outcome::Accepted : Outcome::Limited) << i;
    }
    EXPECT_EQ(accepted, 10) << "a nickname and its other case are one player";
    EXPECT_EQ(store->submit(at("Bob", "bob@x", 1000.0)).outcome, Outcome::Accepted) << "another player";
    EXPECT_EQ(store->submit(at("ann", "ann@x", 1001.0)).outcome, Outcome::Limited) << "half an upload back";
    // A refused try costs nothing and keeps what has built up: the half from 1001.0 and another
    // half make the one upload needed. At 1002.5 only a quarter is back, which is too little.
    EXPECT_EQ(store->submit(at("ann", "ann@x", 1002.0)).outcome, Outcome::Accepted) << "two seconds: one upload";
    EXPECT_EQ(store->submit(at("ann", "ann@x", 1002.5)).outcome, Outcome::Limited);
    EXPECT_EQ(store->submit(at("ann", "eve@x", 1100.0)).outcome, Outcome::NameTaken)
        << "an impostor spends nothing of the owner's allowance";
    int later = 0;
    // Nearly 4000 seconds would bring back about 2000 uploads, but the bucket stops at ten.
    for (int i = 0; i < 15; ++i) later += store->submit(at("ann", "ann@x", 5000.0)).outcome == Outcome::Accepted;
    EXPECT_EQ(later, 10) << "a full bucket holds the burst and no more";
    // 10 at the start, 1 from Bob, 1 at 1002.0 and 10 at 5000.0.
    EXPECT_EQ(store->upload_count(), 22) << "uploads over the allowance are stored nowhere";

    // Selects by key and so removes the rows of "Ann" and "ann" together, while the store stays
    // open. The bucket was emptied at 5000.0; if it went with the rows, the next upload would find
    // a full one.
    scalar("DELETE FROM players WHERE name_key = (SELECT name_key FROM players WHERE name = 'ann')");
    EXPECT_EQ(store->submit(at("ann", "ann@x", 5000.0)).outcome, Outcome::Limited)
        << "a bucket outlives its nickname's rows taken out by hand, and is still the one spent";
    EXPECT_EQ(store->submit(at("ann", "ann@x", 5002.0)).outcome, Outcome::Accepted);
}

// The tables of the first schema, with two look-alike nicknames of two owners
// stored before nicknames had ownership keys; ID is the type of an upload's number.
constexpr std::string_view kFirstSchema = R"sql(
    CREATE TABLE schema_version (version INTEGER NOT NULL);
    INSERT INTO schema_version (version) VALUES (1);
    CREATE TABLE players (name TEXT NOT NULL PRIMARY KEY, email TEXT NOT NULL, email_key TEXT NOT NULL,
                          best_cents BIGINT NOT NULL, best_seq BIGINT NOT NULL, best_at BIGINT NOT NULL);
    CREATE INDEX players_by_rank ON players (best_cents DESC, best_seq);
    CREATE TABLE scores (id ID PRIMARY KEY, player TEXT NOT NULL, cents BIGINT NOT NULL, at BIGINT NOT NULL);
    INSERT INTO scores (player, cents, at) VALUES ('alice', 500, 1700000000), ('Аlice', 700, 1700000000),
                                                  ('bob ', 100, 1700000000), ('"Q\Z"', 50, 1700000000);
    INSERT INTO players VALUES ('alice', 'alice@x', 'alice@x', 500, 1, 1700000000),
                               ('Аlice', 'eve@x', 'eve@x', 700, 2, 1700000000),
                               ('bob ', 'bob@x', 'bob@x', 100, 3, 1700000000),
                               ('"Q\Z"', 'q@x', 'q@x', 50, 4, 1700000000);
    )sql";

TEST_P(StoreTest, NicknamesStoredBeforeOwnershipKeysKeepTheirOwners)
{
    std::string sql(kFirstSchema);
    // Puts in the column type with which each database numbers the rows itself. Both start from 1,
    // which makes the uploads 1 to 4 agree with the best_seq values written into players.
    sql.replace(sql.find("ID PRIMARY"), 2, GetParam() == Kind::Sqlite ? "INTEGER" : "bigserial");
    scalar(sql);
    auto store = open();
    EXPECT_EQ(scalar("SELECT max(version) FROM schema_version"), std::to_string(kSchemaVersion));
    // The nickname with the Cyrillic first letter gets the same key as the Latin one, so two
    // owners now share a key.
    EXPECT_EQ(scalar("SELECT count(*) FROM players WHERE name_key = 'alice'"), "2");
    // Quotes and a backslash have to survive the rewriting of the row; the expected key is worked
    // out directly from the name, without passing through the database.
    EXPECT_EQ(scalar("SELECT name_key FROM players WHERE name = '\"Q\\Z\"'"), nickname_key("\"Q\\Z\""));
    EXPECT_EQ(store->submit(up("alice", 600, "alice@x")).outcome, Outcome::Accepted);
    EXPECT_EQ(store->submit(up("Аlice", 800, "eve@x")).outcome, Outcome::Accepted)
        << "a look-alike stored exactly keeps its owner";
    // This spelling is not stored, so it is judged by its key, which already belongs to others.
    // The two uploads above matched a stored name exactly and went by that row's owner.
    EXPECT_EQ(store->submit(up("ALICE", 1, "mallory@x")).outcome, Outcome::NameTaken);
    EXPECT_EQ(store->submit(up("bob", 1, "mallory@x")).outcome, Outcome::NameTaken)
        << "an old nickname's key comes from its normal form";
    using R = std::vector<std::pair<std::string, std::int64_t>>;
    // "bob " keeps its trailing space on the board: the upgrade fills in keys and leaves the names
    // as they were.
    EXPECT_EQ(ranking(*store), (R{{"Аlice", 800}, {"alice", 600}, {"bob ", 100}, {"\"Q\\Z\"", 50}}));
}

// A player's best and best verified score side by side, and the record of the latter.
TEST_P(StoreTest, VerifiedUploadsKeepTheBestVerifiedRunBesideTheBest)
{
    auto store = open();
    const auto with = [](Upload u, std::string record) {
        u.record = std::move(record);
        return u;
    };
    // The lengths are given because the records contain zero bytes, at which a plain literal would
    // end: 7 counts the leading zero of the first and the trailing zero of the second.
    const std::string first("\0\x01\xff run", 7), second("second\0", 7), third(3000, '\xfe');

    SubmitResult r = store->submit(with(up("ann", 500), first));
    ASSERT_EQ(r.outcome, Outcome::Accepted);
    ASSERT_TRUE(r.new_best && r.new_verified_best);
    EXPECT_TRUE(r.new_best->verified);

    r = store->submit(up("ann", 900));  // better, unverified
    ASSERT_TRUE(r.new_best);
    EXPECT_FALSE(r.new_best->verified);
    EXPECT_FALSE(r.new_verified_best);

    r = store->submit(with(up("ann", 700), second));  // below the best, above the verified best
    EXPECT_FALSE(r.new_best);
    ASSERT_TRUE(r.new_verified_best);
    EXPECT_EQ(r.new_verified_best->cents, 700);
    r = store->submit(with(up("ann", 600), third));
    EXPECT_FALSE(r.new_best || r.new_verified_best);
    // The 600 came with a valid record but is below the verified 700, so the stored record is
    // still that of the 700.
    EXPECT_EQ(store->verified_run("ann"), (VerifiedRun{700, second}));

    ASSERT_EQ(store->top(10).size(), 1u);
    EXPECT_EQ(store->top(10)[0].cents, 900);
    EXPECT_FALSE(store->top(10)[0].verified);
    ASSERT_EQ(store->top(10, Board::Verified).size(), 1u);
    EXPECT_EQ(store->top(10, Board::Verified)[0].cents, 700);
    EXPECT_TRUE(store->top(10, Board::Verified)[0].verified);
    EXPECT_EQ(store->bests_after(-1, Board::Verified).size(), 1u);

    // The unverified best, played again to the same score: the best gains its tick, in
    // its place.
    const std::int64_t seq = store->top(10)[0].seq;
    // An equal score is normally no new best. Here it turns an unverified 900 into a verified one,
    // so it is reported, but with the old number: the player keeps the place earned by the first
    // 900.
    r = store->submit(with(up("ann", 900), third));
    ASSERT_TRUE(r.new_best && r.new_verified_best);
    EXPECT_TRUE(r.new_best->verified);
    EXPECT_EQ(r.new_best->seq, seq);
    EXPECT_TRUE(store->top(10)[0].verified);
    EXPECT_EQ(store->top(10)[0].seq, seq);
    EXPECT_EQ(store->verified_run("ann"), (VerifiedRun{900, third}));

    EXPECT_EQ(store->submit(up("bob", 100)).outcome, Outcome::Accepted);
    EXPECT_EQ(store->verified_run("bob"), std::nullopt);
    EXPECT_EQ(store->verified_run("nobody"), std::nullopt);
    EXPECT_EQ(store->top(10, Board::Verified).size(), 1u) << "bob has no verified score";
    // The uploads with a record were 500, 700, 600 and 900. The mark belongs to the upload and is
    // kept even where, as with 600, no best changed.
    EXPECT_EQ(scalar("SELECT count(*) FROM scores WHERE verified"), "4");
}

// The second schema's tables with players, uploads and an allowance, as a server of
// that version left them; ID is the type of an upload's number.
constexpr std::string_view kSecondSchema = R"sql(
    CREATE TABLE schema_version (version INTEGER NOT NULL);
    INSERT INTO schema_version (version) VALUES (1), (2);
    CREATE TABLE players (name TEXT NOT NULL PRIMARY KEY, email TEXT NOT NULL, email_key TEXT NOT NULL,
                          best_cents BIGINT NOT NULL, best_seq BIGINT NOT NULL, best_at BIGINT NOT NULL,
                          name_key TEXT NOT NULL DEFAULT '');
    CREATE INDEX players_by_rank ON players (best_cents DESC, best_seq);
    CREATE INDEX players_by_key ON players (name_key);
    CREATE TABLE scores (id ID PRIMARY KEY, player TEXT NOT NULL, cents BIGINT NOT NULL, at BIGINT NOT NULL);
    CREATE TABLE player_allowances (name_key TEXT NOT NULL PRIMARY KEY, tokens DOUBLE PRECISION NOT NULL,
                                    at DOUBLE PRECISION NOT NULL, granted BOOLEAN NOT NULL);
    INSERT INTO scores (player, cents, at) VALUES ('alice', 500, 1700000000), ('alice', 300, 1700000001),
                                                  ('bob', 800, 1700000002);
    INSERT INTO players VALUES ('alice', 'alice@x', 'alice@x', 500, 1, 1700000000, 'alice'),
                               ('bob', 'bob@x', 'bob@x', 800, 3, 1700000002, 'bob'),
                               ('carol', 'carol@x', 'carol@x', -1, 0, 1700000003, 'carol');
    INSERT INTO player_allowances VALUES ('alice', 3, 1700000001, TRUE);
    )sql";

TEST_P(StoreTest, ASecondSchemaDatabaseKeepsEveryRowAndLearnsVerifiedRuns)
{
    std::string sql(kSecondSchema);
    sql.replace(sql.find("ID PRIMARY"), 2, GetParam() == Kind::Sqlite ? "INTEGER" : "bigserial");
    scalar(sql);
    if (GetParam() == Kind::Postgres) scalar("SELECT setval('scores_id_seq', 3)");
    auto store = open();
    EXPECT_EQ(scalar("SELECT count(*) || ':' || max(version) FROM schema_version"), "3:3");
    EXPECT_EQ(store->upload_count(), 3);
    using R = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_EQ(ranking(*store), (R{{"bob", 800}, {"alice", 500}}));
    EXPECT_EQ(store->top(10)[0], (BoardEntry{"bob", 800, 3, 1700000002, false}));
    EXPECT_TRUE(store->top(10, Board::Verified).empty());
    // Read before anything is submitted through the store, so it shows what the upgrade itself
    // left in the bucket.
    EXPECT_EQ(scalar("SELECT count(*) FROM player_allowances WHERE name_key = 'alice' AND tokens = 3"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM scores WHERE verified"), "0");
    // carol has -1 cents and the number 0, the form of a claim without a score; she is on no
    // board, yet her nickname is still taken.
    EXPECT_EQ(store->submit(up("carol", 1, "mallory@x")).outcome, Outcome::NameTaken) << "a claim keeps its owner";

    Upload verified = up("alice", 500, "alice@x");
    verified.record = "run";
    const SubmitResult r = store->submit(verified);
    ASSERT_TRUE(r.new_best);
    // The same 500 as her unverified best, now with a record: the entry becomes verified but keeps
    // number 1, although this upload is the fourth.
    EXPECT_EQ(*r.new_best, (BoardEntry{"alice", 500, 1, 1700000000, true}));
    EXPECT_EQ(store->verified_run("alice"), (VerifiedRun{500, "run"}));
    EXPECT_EQ(store->upload_count(), 4);
}

// The third schema as its first servers left it, their verified board's index
// holding every player, verified or not.
constexpr std::string_view kThirdSchemaWholeIndex = R"sql(
    CREATE TABLE schema_version (version INTEGER NOT NULL);
    INSERT INTO schema_version (version) VALUES (1), (2), (3);
    CREATE TABLE players (name TEXT NOT NULL PRIMARY KEY, email TEXT NOT NULL, email_key TEXT NOT NULL,
                          best_cents INTEGER NOT NULL, best_seq INTEGER NOT NULL, best_at INTEGER NOT NULL,
                          name_key TEXT NOT NULL DEFAULT '', best_verified INTEGER NOT NULL DEFAULT 0,
                          verified_cents INTEGER NOT NULL DEFAULT -1, verified_seq INTEGER NOT NULL DEFAULT 0,
                          verified_at INTEGER NOT NULL DEFAULT 0, verified_record BLOB);
    CREATE INDEX players_by_rank ON players (best_cents DESC, best_seq);
    CREATE INDEX players_by_key ON players (name_key);
    CREATE TABLE player_allowances (name_key TEXT NOT NULL PRIMARY KEY, tokens REAL NOT NULL, at REAL NOT NULL,
                                    granted INTEGER NOT NULL) WITHOUT ROWID;
    CREATE TABLE scores (id INTEGER PRIMARY KEY, player TEXT NOT NULL, cents INTEGER NOT NULL, at INTEGER NOT NULL,
                         verified INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX players_by_verified_rank ON players (verified_cents DESC, verified_seq);
    INSERT INTO scores (player, cents, at, verified) VALUES ('alice', 500, 1700000000, 1), ('bob', 800, 1700000001, 0),
                                                            ('dan', 300, 1700000002, 1);
    INSERT INTO players VALUES
        ('alice', 'alice@x', 'alice@x', 500, 1, 1700000000, 'alice', 1, 500, 1, 1700000000, 'run a'),
        ('bob', 'bob@x', 'bob@x', 800, 2, 1700000001, 'bob', 0, -1, 2, 1700000001, NULL),
        ('carol', 'carol@x', 'carol@x', -1, 0, 1700000003, 'carol', 0, -1, 0, 1700000003, NULL),
        ('dan', 'dan@x', 'dan@x', 300, 3, 1700000002, 'dan', 1, 300, 3, 1700000002, 'run d');
    )sql";

// The verified board's index keeps only players with a verified score; a file
// whose index keeps everyone has it rebuilt so when opened, and serves as before.
TEST(SqliteStoreSchema, AWholeVerifiedIndexIsRebuiltForVerifiedPlayersOnly)
{
    TempDir dir;
    const auto path = dir / "scores.db";
    // The same helper as in the fixture, needed again because this test is a plain TEST for SQLite
    // alone and has no fixture to borrow it from.
    const auto scalar = [&](const std::string& sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        std::string value;
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(
                      db, sql.c_str(),
                      [](void* into, int, char** fields, char**) {
                          if (fields[0]) *static_cast<std::string*>(into) = fields[0];
                          return 0;
                      },
                      &value, &error),
                  SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        return value;
    };
    scalar(std::string(kThirdSchemaWholeIndex));
    const std::string index_sql = "SELECT sql FROM sqlite_master WHERE name = 'players_by_verified_rank'";
    // The first opening has to rebuild the index, the second finds it in its new form and must
    // leave everything as it is.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "as left by an earlier server" : "opened again");
        SqliteStore store(path, 2000ms, {});
        EXPECT_NE(scalar(index_sql).find("WHERE verified_cents >= 0"), std::string::npos) << scalar(index_sql);
        // The rebuild is no new schema version: the rows in schema_version stay at three.
        EXPECT_EQ(scalar("SELECT count(*) || ':' || max(version) FROM schema_version"), "3:3");
        // SQLite compares the entries of every index with its table here, so a partial index with
        // a player missing or one too many is reported.
        EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok") << "the index holds what its definition says";
        const std::vector<BoardEntry> verified = store.top(10, Board::Verified);
        EXPECT_EQ(verified, (std::vector<BoardEntry>{{"alice", 500, 1, 1700000000, true},
                                                      {"dan", 300, 3, 1700000002, true}}));
        // alice's verified best has number 1 and falls below the bound, dan's has 3. bob's row
        // holds -1 verified cents and must not appear.
        EXPECT_EQ(store.bests_after(2, Board::Verified), (std::vector<BoardEntry>{{"dan", 300, 3, 1700000002, true}}));
        EXPECT_EQ(store.top(10).size(), 3u) << "carol has claimed her nickname and has no score";
        EXPECT_EQ(store.verified_run("dan"), (VerifiedRun{300, "run d"}));
    }
    // A player's first verified score joins the index, one unverified does not.
    SqliteStore store(path, 2000ms, {});
    // bob had 800 unverified; the record "run b" makes this his first verified score, so his row
    // has to enter the partial index now.
    Upload bob{"bob", "bob", "bob@x", 900, 1700000005, 1700000005.0, "run b"};
    ASSERT_EQ(store.submit(bob).outcome, Outcome::Accepted);
    // The highest score of all but with an empty record: it would lead the verified board if the
    // index or the query let it in.
    Upload eve{"eve", "eve", "eve@x", 2000, 1700000006, 1700000006.0, {}};
    ASSERT_EQ(store.submit(eve).outcome, Outcome::Accepted);
    // bob with 900, alice with 500 and dan with 300.
    ASSERT_EQ(store.top(10, Board::Verified).size(), 3u);
    EXPECT_EQ(store.top(10, Board::Verified)[0].name, "bob");
    EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
}

// Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
std::string backend_name(const ::testing::TestParamInfo<Kind>& info)
{
    return info.param == Kind::Sqlite ? "sqlite" : "postgres";
}

INSTANTIATE_TEST_SUITE_P(Sqlite, StoreTest, ::testing::Values(Kind::Sqlite), backend_name);
INSTANTIATE_TEST_SUITE_P(Postgres, StoreTest, ::testing::Values(Kind::Postgres), backend_name);

}  // namespace
}  // namespace jetfall::scores::testing
