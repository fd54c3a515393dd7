#include "service.hpp"

#include "score_rules.hpp"
#include "web_folder.hpp"

#include <arpa/inet.h>

#include <chrono>
#include <cstring>

namespace jetfall::scores {
namespace {

HttpAnswer reply(int status, std::string text)
{
    return HttpAnswer::text(status, std::move(text));
}

HttpAnswer not_allowed(const char* allow, std::string text)
{
    HttpAnswer a = reply(405, std::move(text));
    a.headers.emplace_back("Allow", allow);
    return a;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::int64_t now_unix()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

constexpr std::string_view kUpload = "/sendscore.php";
constexpr std::string_view kBoard = "/getscore.php";

}  // namespace

std::optional<std::string> canonical_address(std::string_view text)
{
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
                           const std::vector<std::string>& trusted_proxies, WebFolder* web)
    : store_(store), board_(board), limiter_(limiter), web_(web)
{
    for (const std::string& p : trusted_proxies) {
        if (auto a = canonical_address(p)) trusted_proxies_.insert(*a);
    }
}

std::string ScoreService::client_address(const HttpRequest& req) const
{
    std::string client = canonical_address(req.peer).value_or(req.peer);
    if (!trusted_proxies_.contains(client)) return client;
    // Each proxy appends the address it heard from, so read from the right and
    // stop at the first hop that is not ours: everything left of it is hearsay.
    std::vector<std::string_view> hops;
    for (const std::string& v : req.forwarded_for) {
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

bool ScoreService::waits(const HttpRequest& req) const
{
    const std::string_view path = req.path();
    if (path == kUpload) return req.method == "POST";
    return path != kBoard && web_ != nullptr;
}

HttpAnswer ScoreService::answer(const HttpRequest& req)
{
    const std::string_view path = req.path();
    const bool read = req.method == "GET" || req.head();
    if (path == kUpload) {
        if (req.method == "POST") return upload(req);
        return not_allowed("POST", "Scores are sent with POST");
    }
    if (path == kBoard) {
        if (read) return leaderboard();
        return not_allowed("GET, HEAD", "The leaderboard is read with GET");
    }
    if (!web_) return reply(404, "Not found");
    if (!read) return not_allowed("GET, HEAD", "Files are read with GET");
    return web_->serve(req);
}

HttpAnswer ScoreService::upload(const HttpRequest& req)
{
    if (!limiter_.allow(client_address(req))) return reply(429, "Too many uploads, try again later");

    const auto pairs = parse_query(req.query());
    if (!pairs) return reply(400, "Malformed percent-encoding in the query");
    const std::string* fields[3] = {};
    constexpr const char* kKeys[3] = {"player", "score", "email"};
    for (const auto& [key, value] : *pairs) {
        for (int i = 0; i < 3; ++i) {
            if (key != kKeys[i]) continue;
            if (fields[i]) return reply(400, std::string("Repeated field: ") + kKeys[i]);
            fields[i] = &value;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (!fields[i]) return reply(400, std::string("Missing field: ") + kKeys[i]);
    }
    const std::string& player = *fields[0];
    const std::string& email = *fields[2];
    if (!valid_player(player)) {
        return reply(400, "Invalid player: 1 to 30 characters of UTF-8, no control characters, no |");
    }
    const auto cents = parse_score_cents(*fields[1]);
    if (!cents) return reply(400, "Invalid score: a number from 0 below 1000000000, at most two decimals");
    if (!valid_email(email)) {
        return reply(400, "Invalid email: 1 to 100 characters of UTF-8, no control characters, no |");
    }

    const SubmitResult result = store_.submit(Upload{player, email, *cents, now_unix()});
    switch (result.outcome) {
        case Outcome::Accepted:
            if (result.new_best) board_.offer(*result.new_best);
            return reply(200, "Score saved");
        case Outcome::NameTaken:
            return reply(403, "This nickname belongs to another e-mail address");
        case Outcome::StorageFailed:
            break;
    }
    return reply(503, "Connection error");
}

HttpAnswer ScoreService::leaderboard() const
{
    HttpAnswer a;
    a.body = board_.text();
    a.headers.emplace_back("Cache-Control", "no-store");
    return a;
}

}  // namespace jetfall::scores
