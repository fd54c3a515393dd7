// The score server's requests: the upload "sendscore.php", the leaderboard
// "getscore.php", a nickname claimed at registration "claim.php", a player's
// own place "rank.php", and, when it is given one, the game's web folder
// beside them on the same origin.
#pragma once

#include "http_server.hpp"
#include "leaderboard.hpp"
#include "rank_index.hpp"
#include "rate_limiter.hpp"
#include "store.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

namespace jetfall::scores {

class WebFolder;

// The canonical text of an IPv4 or IPv6 address (an IPv4 address mapped into
// IPv6 reads as IPv4), or nullopt when the text is no address.
std::optional<std::string> canonical_address(std::string_view text);

// Where the service reads the time: the machine's clocks, or a test's.
class ServiceClock {
public:
    virtual ~ServiceClock() = default;
    virtual RateLimiter::Clock::time_point steady() const { return RateLimiter::Clock::now(); }
    virtual std::chrono::system_clock::time_point wall() const { return std::chrono::system_clock::now(); }
};

// The per-address guards: uploads, and claims apart from them.
struct AddressLimits {
    RateLimiter& uploads;
    RateLimiter& claims;
};

class ScoreService final : public RequestHandler {
public:
    ScoreService(ScoreStore& store, Leaderboard& board, RankIndex& ranks, AddressLimits limits,
                 const std::vector<std::string>& trusted_proxies, WebFolder* web = nullptr,
                 const ServiceClock* clock = nullptr);

    bool hands_off(const HttpRequest& req) const override;
    bool waits(const HttpRequest& req) const override;
    HttpAnswer answer(const HttpRequest& req) override;
    void hand_off(HttpRequest req, HttpReply reply) override;

    // An upload, on its event loop: the checks that cost little (the
    // address's allowance, the fields, the nickname's rules), then the store's
    // writer; `reply` gets "Score saved" only once the score is durable.
    void upload(const HttpRequest& req, HttpReply reply);
    // The upload the request makes, or the answer that refuses it.
    std::variant<Upload, HttpAnswer> check_upload(const HttpRequest& req);
    // Hands a checked upload to the store; `reply` is called from the
    // store's thread with the answer once the outcome is durable. Safe from
    // any thread, so that work between the checks and the store which may
    // not run on an event loop can end by calling it from its own.
    void store_upload(Upload up, HttpReply reply);

    // Who sent the request: the peer, or, when the peer is one of our trusted
    // proxies, the nearest address it and the proxies before it forwarded.
    std::string client_address(const HttpRequest& req) const;

private:
    // The answer to an upload's outcome; a new best goes on the board first.
    HttpAnswer stored(const SubmitResult& result);
    HttpAnswer claim(const HttpRequest& req);
    HttpAnswer rank(const HttpRequest& req) const;
    HttpAnswer leaderboard() const;

    ScoreStore& store_;
    Leaderboard& board_;
    RankIndex& ranks_;
    AddressLimits limits_;
    const ServiceClock* clock_;
    std::unordered_set<std::string> trusted_proxies_;
    WebFolder* web_;
};

}  // namespace jetfall::scores
