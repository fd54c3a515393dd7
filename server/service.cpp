#include "service.hpp"

#include "score_rules.hpp"

#include <arpa/inet.h>
#include <httplib.h>

#include <chrono>
#include <cstring>

namespace jetfall::scores {
namespace {

constexpr const char* kText = "text/plain; charset=utf-8";

void reply(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, kText);
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The short reason for refusals the HTTP library makes itself.
std::string status_text(int status) {
    switch (status) {
        case 400: return "Bad request";
        case 404: return "Not found";
        case 413: return "Request too large";
        case 414: return "Request target too long";
        case 431: return "Header fields too large";
        default: return "Refused";
    }
}

std::int64_t now_unix() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<std::string> canonical_address(std::string_view text) {
    const std::string s(text);
    char out[INET6_ADDRSTRLEN];
    in_addr v4{};
    if (inet_pton(AF_INET, s.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, out, sizeof out);
    in6_addr v6{};
    if (inet_pton(AF_INET6, s.c_str(), &v6) != 1) return std::nullopt;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::memcpy(&v4, &v6.s6_addr[12], 4);
        return inet_ntop(AF_INET, &v4, out, sizeof out);
    }
    return inet_ntop(AF_INET6, &v6, out, sizeof out);
}

ScoreService::ScoreService(ScoreStore& store, Leaderboard& board, RateLimiter& limiter,
                           const std::vector<std::string>& trusted_proxies)
    : store_(store), board_(board), limiter_(limiter) {
    for (const std::string& p : trusted_proxies) {
        if (auto a = canonical_address(p)) trusted_proxies_.insert(*a);
    }
}

std::string ScoreService::client_address(const httplib::Request& req) const {
    std::string client = canonical_address(req.remote_addr).value_or(req.remote_addr);
    if (!trusted_proxies_.contains(client)) return client;
    // Each proxy appends the address it heard from, so read from the right and
    // stop at the first hop that is not ours: everything left of it is hearsay.
    const std::size_t n = req.get_header_value_count("X-Forwarded-For");
    std::vector<std::string> values;
    for (std::size_t i = 0; i < n; ++i) values.push_back(req.get_header_value("X-Forwarded-For", i));
    std::vector<std::string_view> hops;
    for (const std::string& v : values) {
        std::string_view rest = v;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            hops.push_back(trim(rest.substr(0, comma)));
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
    }
    for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
        const auto hop = canonical_address(*it);
        if (!hop) break;
        client = *hop;
        if (!trusted_proxies_.contains(client)) break;
    }
    return client;
}

void ScoreService::attach(httplib::Server& server, const ServiceLimits& limits) {
    server.set_payload_max_length(limits.max_body);
    server.set_read_timeout(limits.io_timeout);
    server.set_write_timeout(limits.io_timeout);
    server.set_keep_alive_timeout(limits.io_timeout.count());
    server.set_keep_alive_max_count(limits.keep_alive_requests);
    server.set_tcp_nodelay(true);

    const std::size_t max_headers = limits.max_headers;
    server.set_pre_routing_handler([max_headers](const httplib::Request& req, httplib::Response& res) {
        if (req.headers.size() <= max_headers) return httplib::Server::HandlerResponse::Unhandled;
        reply(res, 431, "Too many header fields");
        return httplib::Server::HandlerResponse::Handled;
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) reply(res, res.status, status_text(res.status));
    });

    server.Post("/sendscore.php", [this](const httplib::Request& req, httplib::Response& res) { upload(req, res); });
    server.Get("/getscore.php", [this](const httplib::Request&, httplib::Response& res) { leaderboard(res); });
    server.Get("/sendscore.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Allow", "POST");
        reply(res, 405, "Scores are sent with POST");
    });
    server.Post("/getscore.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Allow", "GET, HEAD");
        reply(res, 405, "The leaderboard is read with GET");
    });
}

void ScoreService::upload(const httplib::Request& req, httplib::Response& res) {
    if (!limiter_.allow(client_address(req))) return reply(res, 429, "Too many uploads, try again later");

    const std::size_t q = req.target.find('?');
    const auto pairs = parse_query(q == std::string::npos ? std::string_view{} : std::string_view(req.target).substr(q + 1));
    if (!pairs) return reply(res, 400, "Malformed percent-encoding in the query");

    const std::string* fields[3] = {};
    constexpr const char* kKeys[3] = {"player", "score", "email"};
    for (const auto& [key, value] : *pairs) {
        for (int i = 0; i < 3; ++i) {
            if (key != kKeys[i]) continue;
            if (fields[i]) return reply(res, 400, std::string("Repeated field: ") + kKeys[i]);
            fields[i] = &value;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (!fields[i]) return reply(res, 400, std::string("Missing field: ") + kKeys[i]);
    }
    const std::string& player = *fields[0];
    const std::string& email = *fields[2];
    if (!valid_player(player)) {
        return reply(res, 400, "Invalid player: 1 to 30 characters of UTF-8, no control characters, no |");
    }
    const auto cents = parse_score_cents(*fields[1]);
    if (!cents) return reply(res, 400, "Invalid score: a number from 0 below 1000000000, at most two decimals");
    if (!valid_email(email)) {
        return reply(res, 400, "Invalid email: 1 to 100 characters of UTF-8, no control characters, no |");
    }

    const SubmitResult result = store_.submit(Upload{player, email, *cents, now_unix()});
    switch (result.outcome) {
        case Outcome::Accepted:
            if (result.new_best) board_.offer(*result.new_best);
            return reply(res, 200, "Score saved");
        case Outcome::NameTaken:
            return reply(res, 403, "This nickname belongs to another e-mail address");
        case Outcome::StorageFailed:
            break;
    }
    reply(res, 503, "Connection error");
}

void ScoreService::leaderboard(httplib::Response& res) const {
    res.set_header("Cache-Control", "no-store");
    res.set_content(*board_.text(), kText);
}

}  // namespace jetfall::scores
