// The score server's two requests: the upload "sendscore.php" and the
// leaderboard "getscore.php", and, when it is given one, the game's web
// folder beside them on the same origin.
#pragma once

#include "http_server.hpp"
#include "leaderboard.hpp"
#include "rate_limiter.hpp"
#include "store.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace jetfall::scores {

class WebFolder;

// The canonical text of an IPv4 or IPv6 address (an IPv4 address mapped into
// IPv6 reads as IPv4), or nullopt when the text is no address.
std::optional<std::string> canonical_address(std::string_view text);

class ScoreService final : public RequestHandler {
public:
    ScoreService(ScoreStore& store, Leaderboard& board, RateLimiter& limiter,
                 const std::vector<std::string>& trusted_proxies, WebFolder* web = nullptr);

    bool waits(const HttpRequest& req) const override;
    HttpAnswer answer(const HttpRequest& req) override;

    // Who sent the request: the peer, or, when the peer is one of our trusted
    // proxies, the nearest address it and the proxies before it forwarded.
    std::string client_address(const HttpRequest& req) const;

private:
    HttpAnswer upload(const HttpRequest& req);
    HttpAnswer leaderboard() const;

    ScoreStore& store_;
    Leaderboard& board_;
    RateLimiter& limiter_;
    std::unordered_set<std::string> trusted_proxies_;
    WebFolder* web_;
};

}  // namespace jetfall::scores
