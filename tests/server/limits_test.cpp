// The limits on uploads as the server sets them by default, through a minute
// of a clock the test turns: a phone network's thousands of players behind
// one address, and one player sending too much.

#include "leaderboard.hpp"
#include "options.hpp"
#include "rank_index.hpp"
#include "rate_limiter.hpp"
#include "service.hpp"
#include "sqlite_store.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace jetfall::scores::testing {
namespace {

using namespace std::chrono_literals;

class TurnedClock final : public ServiceClock {
public:
    RateLimiter::Clock::time_point steady() const override { return RateLimiter::Clock::time_point{} + elapsed; }
    std::chrono::system_clock::time_point wall() const override
    {
        return std::chrono::system_clock::time_point{} + 1'800'000'000s + elapsed;
    }
    std::chrono::microseconds elapsed{0};
};

// The server as `jetfall-scores --db` builds it with its default limits,
// minus the sockets.
class DefaultLimits : public ::testing::Test {
protected:
    DefaultLimits()
        : options_(std::get<Options>(parse_options(5, kArgs))),
          store_(dir_ / "scores.db", 5000ms, PlayerAllowance{options_.player_rate, options_.player_burst}),
          board_(options_.top),
          uploads_(options_.upload_rate, options_.upload_burst),
          claims_(options_.claim_rate, options_.claim_burst),
          service_(store_, board_, ranks_, {uploads_, claims_}, {}, nullptr, &clock_)
    {
    }

    long upload(const std::string& player, const std::string& email)
    {
        HttpRequest req;
        req.method = "POST";
        req.target = "/sendscore.php?player=" + player + "&score=5&email=" + email;
        req.peer = "198.51.100.20";
        return service_.answer(req).status;
    }

    static constexpr const char* kArgs[] = {"jetfall-scores", "--listen", "127.0.0.1:0", "--db", "unused.db"};
    TempDir dir_;
    Options options_;
    TurnedClock clock_;
    SqliteStore store_;
    Leaderboard board_;
    RankIndex ranks_;
    RateLimiter uploads_;
    RateLimiter claims_;
    ScoreService service_;
};

TEST_F(DefaultLimits, TwoThousandPlayersBehindOneAddressInAMinuteAreAllServed)
{
    int saved = 0;
    for (int i = 0; i < 2000; ++i) {
        clock_.elapsed = std::chrono::microseconds(i * 30'000);
        saved += upload("p" + std::to_string(i), "p" + std::to_string(i) + "@x") == 200;
    }
    EXPECT_EQ(saved, 2000);
    EXPECT_EQ(store_.upload_count(), 2000);
}

TEST_F(DefaultLimits, OnePlayerSendingAHundredInAMinuteGetsTheAllowance)
{
    int saved = 0;
    int limited = 0;
    for (int i = 0; i < 100; ++i) {
        clock_.elapsed = std::chrono::microseconds(i * 600'000);
        const long status = upload("Ann", "ann@x");
        saved += status == 200;
        limited += status == 429;
    }
    // A burst of 10, then 30 a minute for the 59.4 s after the first.
    EXPECT_GE(saved, 38);
    EXPECT_LE(saved, 40);
    EXPECT_EQ(saved + limited, 100);
    EXPECT_EQ(store_.upload_count(), saved);
    EXPECT_EQ(upload("Bob", "bob@x"), 200) << "another player behind the same address";
}

// An address is limited under one text however it was written: the dotted
// decimal that peers come in as stays as it is, anything else is rewritten so
// or refused.
TEST(ClientAddress, EachAddressHasOneText)
{
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"127.0.0.1", "127.0.0.1"},       {"255.255.255.255", "255.255.255.255"},
        {"0.0.0.0", "0.0.0.0"},           {"10.200.3.40", "10.200.3.40"},
        {"::ffff:10.0.0.1", "10.0.0.1"},  {"::1", "::1"},
        {"2001:DB8::1", "2001:db8::1"},   {"01.2.3.4", std::nullopt},
        {"1.2.3", std::nullopt},          {"1.2.3.4.5", std::nullopt},
        {"256.1.1.1", std::nullopt},      {"1.2.3.1000", std::nullopt},
        {"1.2.3.4 ", std::nullopt},       {"", std::nullopt},
        {"1..2.3", std::nullopt},         {"a.b.c.d", std::nullopt},
    };
    for (const auto& [text, canonical] : cases) {
        EXPECT_EQ(canonical_address(text), canonical) << "'" << text << "'";
    }
}

}  // namespace
}  // namespace jetfall::scores::testing
