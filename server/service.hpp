// The score server's requests: the upload "sendscore.php" (with the run's
// record as its body, played again before the score counts as verified), the
// leaderboard "getscore.php", a nickname claimed at registration "claim.php", a
// player's own place "rank.php", the record of a verified run on the board
// "replay.php", and, when it is given one, the game's web folder beside them on
// the same origin.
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
class Verifier;

// How the service treats the runs' records: who plays them again (none: an upload's
// record is ignored and its score stored unverified), and which bests the board lists.
struct Verification;
struct RecordPolicy {
    Verifier* verifier = nullptr;
    Board board = Board::All;
};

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
                 const ServiceClock* clock = nullptr, RecordPolicy records = {});

    bool hands_off(const HttpRequest& req) const override;
    bool waits(const HttpRequest& req) const override;
    HttpAnswer answer(const HttpRequest& req) override;
    void hand_off(HttpRequest&& req, HttpReply reply) override;

    // An upload, on its event loop: the checks that cost little (the
    // address's allowance, the fields, the nickname's rules), then, when it
    // carries its run, the verifier's threads, then the store's writer;
    // `reply` gets "Score saved" only once the score is durable.
    void upload(const HttpRequest& req, HttpReply reply);
    // The upload the request makes, or the answer that refuses it.
    std::variant<Upload, HttpAnswer> check_upload(const HttpRequest& req);
    // Hands a checked upload to the store; `reply` is called from the
    // store's thread with the answer once the outcome is durable. Safe from
    // any thread, so that work between the checks and the store which may
    // not run on an event loop can end by calling it from its own.
    void store_upload(Upload up, HttpReply reply);
    bool takes_large_body(std::string_view method, std::string_view target) const override;

    // Who sent the request: the peer, or, when the peer is one of our trusted
    // proxies, the nearest address it and the proxies before it forwarded.
    std::string client_address(const HttpRequest& req) const;

private:
    // The answer to an upload's outcome; a new best goes on the board first.
    HttpAnswer stored(const SubmitResult& result);
    HttpAnswer claim(const HttpRequest& req);
    HttpAnswer rank(const HttpRequest& req) const;
    HttpAnswer leaderboard() const;
    HttpAnswer replay(const HttpRequest& req) const;
    // The answer to a record the verifier did not confirm (none for one it did).
    static std::optional<HttpAnswer> refused(const Verification& v);

    ScoreStore& store_;
    Leaderboard& board_;
    RankIndex& ranks_;
    AddressLimits limits_;
    const ServiceClock* clock_;
    std::unordered_set<std::string> trusted_proxies_;
    WebFolder* web_;
    RecordPolicy records_;
};

}  // namespace jetfall::scores
