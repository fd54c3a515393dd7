// The score store's contract, run the same over SQLite and PostgreSQL.

#include "pg_schema.hpp"
#include "postgres_store.hpp"
#include "sqlite_store.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>

namespace jetfall::scores::testing {
namespace {

using namespace std::chrono_literals;

enum class Kind { Sqlite, Postgres };

void PrintTo(Kind kind, std::ostream* os)
{
    *os << (kind == Kind::Sqlite ? "SQLite" : "PostgreSQL");
}

class StoreTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        if (GetParam() == Kind::Postgres) conninfo_ = fresh_pg_schema();
    }

    std::unique_ptr<ScoreStore> open()
    {
        if (GetParam() == Kind::Sqlite) return std::make_unique<SqliteStore>(dir_ / "scores.db", 2000ms);
        return std::make_unique<PostgresStore>(conninfo_, 2000ms, 4);
    }

    // The first field of the first row of `sql`, run behind the store's back.
    std::string scalar(const std::string& sql)
    {
        if (GetParam() == Kind::Postgres) return PgSession(conninfo_).query(sql);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open((dir_ / "scores.db").c_str(), &db), SQLITE_OK);
        std::string value;
        char* error = nullptr;
        const int rc = sqlite3_exec(
            db, sql.c_str(),
            [](void* into, int, char** fields, char**) {
                if (fields[0]) *static_cast<std::string*>(into) = fields[0];
                return 0;
            },
            &value, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        return value;
    }

    static Upload up(const std::string& player, std::int64_t cents, const std::string& email = "")
    {
        return {player, email.empty() ? player + "@example.org" : email, cents, 1'700'000'000};
    }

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
    EXPECT_EQ(ranking(*store), (R{{"Bob", 1250}, {"Ann", 700}, {"Cid", 700}, {"Dan", 0}}));
    EXPECT_EQ(ranking(*store, 2), (R{{"Bob", 1250}, {"Ann", 700}}));

    const SubmitResult raised = store->submit(up("Cid", 701));
    ASSERT_TRUE(raised.new_best);
    EXPECT_GT(raised.new_best->seq, ann.new_best->seq);
    EXPECT_EQ(ranking(*store, 3), (R{{"Bob", 1250}, {"Cid", 701}, {"Ann", 700}}));
    EXPECT_EQ(store->upload_count(), 7);
}

TEST_P(StoreTest, NicknameBelongsToItsFirstAddressWhateverTheCase)
{
    auto store = open();
    EXPECT_EQ(store->submit(up("Ann", 100, "ann@Example.org")).outcome, Outcome::Accepted);
    EXPECT_EQ(store->submit(up("Ann", 200, "ANN@example.ORG")).outcome, Outcome::Accepted);
    EXPECT_EQ(store->submit(up("Ann", 900, "eve@example.org")).outcome, Outcome::NameTaken);
    EXPECT_EQ(store->submit(up("Олег", 100, "Олег@Почта.рф")).outcome, Outcome::Accepted);
    EXPECT_EQ(store->submit(up("Олег", 150, "олег@почта.РФ")).outcome, Outcome::Accepted);
    EXPECT_EQ(store->submit(up("Олег", 150, "олег@почта.рф.")).outcome, Outcome::NameTaken);
    EXPECT_EQ(store->submit(up("ann", 50, "eve@example.org")).outcome, Outcome::Accepted)
        << "nicknames themselves are told apart by case";

    using R = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_EQ(ranking(*store), (R{{"Ann", 200}, {"Олег", 150}, {"ann", 50}}));
    EXPECT_EQ(store->upload_count(), 5) << "refused uploads are stored nowhere";
}

TEST_P(StoreTest, ReopenedStoreKeepsEveryScoreAndBuildsItsSchemaOnce)
{
    std::vector<BoardEntry> before;
    {
        auto store = open();
        for (int i = 0; i < 30; ++i) store->submit(up("p" + std::to_string(i % 10), i * 10));
        before = store->top(100);
    }
    auto again = open();
    EXPECT_EQ(again->top(100), before);
    EXPECT_EQ(again->upload_count(), 30);
    EXPECT_EQ(scalar("SELECT count(*) || ':' || max(version) FROM schema_version"), "1:1");
}

TEST_P(StoreTest, RefusesADatabaseOfANewerServer)
{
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

    EXPECT_EQ(contested_wins.load(), 1);
    EXPECT_EQ(accepted.load(), kThreads * kEach);
    EXPECT_EQ(store->upload_count(), kThreads * kEach + 1);
    const auto top = store->top(1000);
    ASSERT_EQ(top.size(), static_cast<std::size_t>(kThreads * kPlayersEach + 1));
    std::map<std::string, std::int64_t> best;
    for (const BoardEntry& e : top) best[e.name] = e.cents;
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kPlayersEach; ++k) {
            const int last_i = kEach - kPlayersEach + k;
            EXPECT_EQ(best["t" + std::to_string(t) + "-" + std::to_string(k)], last_i * 100 + t);
        }
    }
}

std::string backend_name(const ::testing::TestParamInfo<Kind>& info)
{
    return info.param == Kind::Sqlite ? "sqlite" : "postgres";
}

INSTANTIATE_TEST_SUITE_P(Sqlite, StoreTest, ::testing::Values(Kind::Sqlite), backend_name);
INSTANTIATE_TEST_SUITE_P(Postgres, StoreTest, ::testing::Values(Kind::Postgres), backend_name);

}  // namespace
}  // namespace jetfall::scores::testing
