// The score server's two requests over HTTP: the upload "sendscore.php" and
// the leaderboard "getscore.php", with the limits every request meets first.
#pragma once

#include "leaderboard.hpp"
#include "rate_limiter.hpp"
#include "store.hpp"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace jetfall::scores {

struct ServiceLimits {
    std::size_t max_headers = 64;
    std::size_t max_body = 1024;
    std::chrono::seconds io_timeout{5};
    std::size_t keep_alive_requests = 1000;
};

// The canonical text of an IPv4 or IPv6 address (an IPv4 address mapped into
// IPv6 reads as IPv4), or nullopt when the text is no address.
std::optional<std::string> canonical_address(std::string_view text);

class ScoreService {
public:
    ScoreService(ScoreStore& store, Leaderboard& board, RateLimiter& limiter,
                 const std::vector<std::string>& trusted_proxies);

    void attach(httplib::Server& server, const ServiceLimits& limits);

    // Who sent the request: the peer, or, when the peer is one of our trusted
    // proxies, the nearest address it and the proxies before it forwarded.
    std::string client_address(const httplib::Request& req) const;

private:
    void upload(const httplib::Request& req, httplib::Response& res);
    void leaderboard(httplib::Response& res) const;

    ScoreStore& store_;
    Leaderboard& board_;
    RateLimiter& limiter_;
    std::unordered_set<std::string> trusted_proxies_;
};

}  // namespace jetfall::scores
