/*
 * Answers the score server's requests: it checks an upload's fields, has its run confirmed when
 * there is one and a verifier is set, stores it, and then offers the player's best to the board
 * and the rank index. An upload that is handed off travels through callbacks, so its reply may
 * come later and from another thread, while answer() takes the same steps and waits for each.
 * Reads of the board and of a place use the structures in memory, whereas claims and replays go to
 * the store. Each refusal is an ordinary HTTP answer, passed back in place of the value a step
 * would have given.
 */
#include "service.hpp"

#include "nickname.hpp"
#include "score_rules.hpp"
#include "verifier.hpp"
#include "web_folder.hpp"

#include <arpa/inet.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstring>
#include <variant>

namespace jetfall::scores {
namespace {

HttpAnswer reply(int status, std::string text)
{
    return HttpAnswer::text(status, std::move(text));
}

// Every stored upload's answer, one text shared by them all rather than one
// made for each.
HttpAnswer saved()
{
    static const auto text = std::make_shared<const std::string>("Score saved");
    HttpAnswer a;
    a.body = text;
    return a;
}

// HTTP requires a 405 answer to name the methods that are allowed, so every such refusal is made
// here.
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

constexpr std::string_view kUpload = "/sendscore.php";
constexpr std::string_view kBoard = "/getscore.php";
constexpr std::string_view kClaim = "/claim.php";
constexpr std::string_view kRank = "/rank.php";
constexpr std::string_view kReplay = "/replay.php";

constexpr const char* kInvalidPlayer =
    "Invalid player: 1 to 30 characters of UTF-8 with a letter or digit; no control, format, unassigned or "
    "private-use characters, no |";
constexpr const char* kInvalidEmail = "Invalid email: 1 to 100 characters of UTF-8, no control characters, no |";
constexpr const char* kTaken = "This nickname belongs to another e-mail address";
constexpr const char* kNotConfirmed = "The run does not confirm this score";

// The fields `keys` of a query, each once; or the 400 answer that says what is wrong.
template <std::size_t N>
std::variant<std::array<std::string, N>, HttpAnswer> fields_of(std::string_view query,
                                                               const std::array<const char*, N>& keys)
{
    auto pairs = parse_query(query);
    if (!pairs) return reply(400, "Malformed percent-encoding in the query");
    // These point into `pairs`, which must therefore stay unchanged until the values are moved out
    // below.
    std::array<std::string*, N> found{};
    for (auto& [key, value] : *pairs) {
        for (std::size_t i = 0; i < N; ++i) {
            // Keys outside the list are passed over, so a query may carry more fields than asked
            // for.
            if (key != keys[i]) continue;
            // A second value is refused, since taking either one would be a guess at which was
            // meant.
            if (found[i]) return reply(400, std::string("Repeated field: ") + keys[i]);
            found[i] = &value;
        }
    }
    std::array<std::string, N> values;
    for (std::size_t i = 0; i < N; ++i) {
        if (!found[i]) return reply(400, std::string("Missing field: ") + keys[i]);
        values[i] = std::move(*found[i]);
    }
    return values;
}

}  // namespace

namespace {

// Dotted decimal, as inet_ntop writes it, without its trip through printf
// (every upload's address comes this way).
std::string ipv4_text(const in_addr& a)
{
    unsigned char bytes[4];
    // An in_addr is in network order, so its bytes in memory run from the leftmost number to the
    // last on any machine.
    std::memcpy(bytes, &a, 4);
    // The longest text is four numbers of three digits and three points, 15 characters. to_chars
    // adds no terminator, so the string is made from the two ends.
    char out[16];
    char* end = out;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) *end++ = '.';
        end = std::to_chars(end, out + sizeof out, bytes[i]).ptr;
    }
    return std::string(out, end);
}

// Dotted decimal as ipv4_text writes it: four numbers to 255 without leading
// zeros, the form every peer's address comes in already.
bool written_as_ipv4_text(std::string_view text)
{
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') return false;
            ++pos;
        }
        const std::size_t start = pos;
        unsigned value = 0;
        // Stopping after three digits keeps `value` at 999 or less. A fourth digit is left where a
        // point or the end must be, and fails there.
        while (pos < text.size() && pos - start < 3 && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
        }
        const std::size_t digits = pos - start;
        // "04" is turned away for its leading zero and left to inet_pton, so that only text
        // already in its final form takes the short way.
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return false;
    }
    return pos == text.size();
}

}  // namespace

// Gives an address one spelling, because limits and the proxy list compare addresses as plain
// text. An IPv4 address mapped into IPv6 becomes dotted decimal, so a client counts as the same
// one over either kind of socket. Text that is no address gives nullopt.
std::optional<std::string> canonical_address(std::string_view text)
{
    if (written_as_ipv4_text(text)) return std::string(text);
    const std::string s(text);
    in_addr v4{};
    if (inet_pton(AF_INET, s.c_str(), &v4) == 1) return ipv4_text(v4);
    in6_addr v6{};
    if (inet_pton(AF_INET6, s.c_str(), &v6) != 1) return std::nullopt;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        // A mapped address holds the IPv4 address in the last 4 of its 16 bytes, in the same
        // network order.
        std::memcpy(&v4, &v6.s6_addr[12], 4);
        return ipv4_text(v4);
    }
    char out[INET6_ADDRSTRLEN];
    return inet_ntop(AF_INET6, &v6, out, sizeof out);
}

ScoreService::ScoreService(ScoreStore& store, Leaderboard& board, RankIndex& ranks, AddressLimits limits,
                           const std::vector<std::string>& trusted_proxies, WebFolder* web, const ServiceClock* clock,
                           RecordPolicy records)
    : store_(store), board_(board), ranks_(ranks), limits_(limits), clock_(clock), web_(web), records_(records)
{
    // The clock used when the caller passes none. It is static, so the pointer kept to it stays
    // valid for as long as any service runs.
    static const ServiceClock machine;
    if (!clock_) clock_ = &machine;
    for (const std::string& p : trusted_proxies) {
        // Kept in the canonical form, the one client_address looks them up by; an entry that is
        // not an address is left out.
        if (auto a = canonical_address(p)) trusted_proxies_.insert(*a);
    }
}

std::string ScoreService::client_address(const HttpRequest& req) const
{
    // A peer that is not an IP address keeps its own text, so it still has a bucket of its own in
    // the limiters.
    std::string client = canonical_address(req.peer).value_or(req.peer);
    if (!trusted_proxies_.contains(client)) return client;
    // Each proxy appends the address it heard from, so read from the right and
    // stop at the first hop that is not ours: everything left of it is hearsay.
    std::vector<std::string_view> hops;
    // A header sent several times is read as one list, in the order received, so the last hop of
    // the last header is the nearest.
    for (const std::string& v : req.forwarded_for) {
        std::string_view rest = v;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            hops.push_back(trim(rest.substr(0, comma)));
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
    }
    // With proxies P1 and P2 listed, peer P1 and the header "A, B, P2", the walk passes P2 and
    // stops at B; A is never looked at. If every hop is a listed proxy, the leftmost one is the
    // client.
    for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
        const auto hop = canonical_address(*it);
        // An unreadable hop ends the walk, and the client is the last address that could be read.
        if (!hop) break;
        client = *hop;
        if (!trusted_proxies_.contains(client)) break;
    }
    return client;
}

bool ScoreService::hands_off(const HttpRequest& req) const
{
    return req.method == "POST" && req.path() == kUpload;
}

// An upload's answer goes through the callback once it is ready. Any other request is answered
// before this returns, which can mean waiting for the store.
void ScoreService::hand_off(HttpRequest&& req, HttpReply reply_to)
{
    if (hands_off(req)) return upload(req, std::move(reply_to));
    reply_to(answer(req));
}

// True when answer() may have to wait for the store or the web folder. The board and places come
// from memory, and a wrong method on a known path is refused without any such call, so those are
// false. A new path that reads the store has to be added here as well as in answer().
bool ScoreService::waits(const HttpRequest& req) const
{
    const std::string_view path = req.path();
    if (path == kClaim) return req.method == "POST";
    if (path == kUpload) return false;
    if (path == kReplay) return req.method == "GET" || req.head();
    return path != kBoard && path != kRank && web_ != nullptr;
}

bool ScoreService::takes_large_body(std::string_view method, std::string_view target) const
{
    // The target in origin form, or in absolute form with its scheme and authority.
    if (!target.starts_with('/')) {
        const std::size_t authority = target.find("//");
        // The search starts past the two slashes, so the first one it meets begins the path. A
        // target with no "//", or with nothing after its authority, has no path and gets no large
        // body.
        const std::size_t path = authority == std::string_view::npos ? authority : target.find('/', authority + 2);
        if (path == std::string_view::npos) return false;
        target.remove_prefix(path);
    }
    return method == "POST" && target.substr(0, target.find('?')) == kUpload;
}

HttpAnswer ScoreService::answer(const HttpRequest& req)
{
    const std::string_view path = req.path();
    const bool read = req.method == "GET" || req.head();
    if (path == kUpload) {
        if (req.method == "POST") {
            // The server hands uploads off; this waits for the store instead.
            auto checked = check_upload(req);
            if (auto* refusal = std::get_if<HttpAnswer>(&checked)) return std::move(*refusal);
            Upload& up = std::get<Upload>(checked);
            if (!req.body.empty() && records_.verifier) {
                // The same order as upload(): the score is stored only once the run has been
                // confirmed, and the record is moved out only after the verdict has been read.
                Verification v = records_.verifier->check_and_wait(req.body, up.cents);
                if (auto refusal = refused(v)) return std::move(*refusal);
                up.record = std::move(v.record);
            }
            return stored(store_.submit(up));
        }
        return not_allowed("POST", "Scores are sent with POST");
    }
    if (path == kBoard) {
        if (read) return leaderboard();
        return not_allowed("GET, HEAD", "The leaderboard is read with GET");
    }
    if (path == kClaim) {
        if (req.method == "POST") return claim(req);
        return not_allowed("POST", "Nicknames are claimed with POST");
    }
    if (path == kRank) {
        if (read) return rank(req);
        return not_allowed("GET, HEAD", "A place is read with GET");
    }
    if (path == kReplay) {
        if (read) return replay(req);
        return not_allowed("GET, HEAD", "A run is read with GET");
    }
    // The web folder comes last, so the paths above win over files of the same name.
    if (!web_) return reply(404, "Not found");
    if (!read) return not_allowed("GET, HEAD", "Files are read with GET");
    return web_->serve(req);
}

// Runs every check that needs neither the store nor the verifier, and gives either an upload ready
// to store or the answer that refuses it.
std::variant<Upload, HttpAnswer> ScoreService::check_upload(const HttpRequest& req)
{
    // The limit comes first, so a malformed upload uses up a token as well, and a client over its
    // limit costs no parsing.
    if (!limits_.uploads.allow(client_address(req), clock_->steady())) {
        return reply(429, "Too many uploads, try again later");
    }
    auto fields = fields_of<3>(req.query(), {"player", "score", "email"});
    if (auto* refusal = std::get_if<HttpAnswer>(&fields)) return std::move(*refusal);
    auto& [player, score, email] = std::get<0>(fields);
    auto nickname = parse_nickname(player);
    if (!nickname) return reply(400, kInvalidPlayer);
    const auto cents = parse_score_cents(score);
    if (!cents) return reply(400, "Invalid score: a number from 0 below 1000000000, at most two decimals");
    if (!valid_email(email)) return reply(400, kInvalidEmail);

    // The clock is read once, so the whole seconds and the fractional ones made from it describe
    // the same moment.
    const auto wall = clock_->wall().time_since_epoch();
    return Upload{std::move(nickname->text),
                  std::move(nickname->key),
                  std::move(email),
                  *cents,
                  std::chrono::duration_cast<std::chrono::seconds>(wall).count(),
                  std::chrono::duration<double>(wall).count(),
                  {}};
}

HttpAnswer ScoreService::stored(const SubmitResult& result)
{
    switch (result.outcome) {
        case Outcome::Accepted:
            // On the board before the player hears of it, so that the next
            // read shows it.
            if (const auto& best = result.best_on(records_.board)) {
                // Both get the same entry, so a place found on the board and one found in the
                // index follow the same best. There may be no best to offer, and the upload is
                // still answered as saved.
                board_.offer(*best);
                ranks_.offer(*best);
            }
            return saved();
        case Outcome::NameTaken:
            return reply(403, kTaken);
        case Outcome::Limited:
            return reply(429, "Too many uploads for this nickname, try again later");
        case Outcome::StorageFailed:
            break;
    }
    return reply(503, "Connection error");
}

void ScoreService::store_upload(Upload up, HttpReply reply_to)
{
    // The callback holds `this`, so the service must outlive every upload it has passed on.
    store_.submit(std::move(up),
                  [this, reply_to = std::move(reply_to)](const SubmitResult& result) { reply_to(stored(result)); });
}

void ScoreService::upload(const HttpRequest& req, HttpReply reply_to)
{
    auto checked = check_upload(req);
    if (auto* refusal = std::get_if<HttpAnswer>(&checked)) return reply_to(std::move(*refusal));
    Upload up = std::move(std::get<Upload>(checked));
    // Without a run, or without a verifier to play it, the score goes straight to the store.
    if (req.body.empty() || !records_.verifier) return store_upload(std::move(up), std::move(reply_to));
    // The run is played again on the verifier's own threads; the store takes the
    // score from there once it is confirmed.
    const std::int64_t cents = up.cents;
    // The score was copied out beforehand: the lambda moves `up` away, and the order in which
    // arguments are evaluated is not fixed. The lambda is mutable so that it can move the upload
    // and the reply on in turn.
    records_.verifier->check(req.body, cents,
                             [this, up = std::move(up), reply_to = std::move(reply_to)](Verification v) mutable {
                                 if (auto refusal = refused(v)) return reply_to(std::move(*refusal));
                                 up.record = std::move(v.record);
                                 store_upload(std::move(up), std::move(reply_to));
                             });
}

// Busy says nothing about the run, so it gives 503, which invites another try, while Refused is
// final for this upload and gives 400. With nullopt the caller may go on and store the score.
std::optional<HttpAnswer> ScoreService::refused(const Verification& v)
{
    if (v.verdict == Verdict::Busy) return reply(503, "Connection error");
    if (v.verdict == Verdict::Refused) return reply(400, kNotConfirmed);
    return std::nullopt;
}

HttpAnswer ScoreService::claim(const HttpRequest& req)
{
    // Claims draw on their own limiter, so they take nothing from the uploads an address has left.
    if (!limits_.claims.allow(client_address(req), clock_->steady())) {
        return reply(429, "Too many claims, try again later");
    }
    auto fields = fields_of<2>(req.query(), {"player", "email"});
    if (auto* refusal = std::get_if<HttpAnswer>(&fields)) return std::move(*refusal);
    const auto& [player, email] = std::get<0>(fields);
    const auto nickname = parse_nickname(player);
    if (!nickname) return reply(400, kInvalidPlayer);
    if (!valid_email(email)) return reply(400, kInvalidEmail);

    const auto at = std::chrono::duration_cast<std::chrono::seconds>(clock_->wall().time_since_epoch()).count();
    switch (store_.claim(Claim{nickname->text, nickname->key, email, at})) {
        case Outcome::Accepted:
            return reply(200, "Nickname is yours");
        case Outcome::NameTaken:
            return reply(403, kTaken);
        case Outcome::Limited:
        case Outcome::StorageFailed:
            break;
    }
    return reply(503, "Connection error");
}

HttpAnswer ScoreService::rank(const HttpRequest& req) const
{
    // The lambda gathers every outcome, refusals included, so that the header below is set on them
    // all in one place.
    HttpAnswer a = [&] {
        auto fields = fields_of<1>(req.query(), {"player"});
        if (auto* refusal = std::get_if<HttpAnswer>(&fields)) return std::move(*refusal);
        const auto nickname = parse_nickname(std::get<0>(fields)[0]);
        if (!nickname) return reply(400, kInvalidPlayer);
        // The board is asked first, and the index of all players only for a name the board does
        // not have.
        std::optional<Place> place = board_.place(nickname->text);
        if (!place) place = ranks_.place(nickname->text);
        if (!place) return reply(404, "No score");
        // Third place with 1250 hundredths reads "3|12.50".
        return reply(200, std::to_string(place->rank) + "|" + format_cents(place->cents));
    }();
    a.headers.emplace_back("Cache-Control", "no-store");
    return a;
}

HttpAnswer ScoreService::replay(const HttpRequest& req) const
{
    HttpAnswer a = [&] {
        auto fields = fields_of<1>(req.query(), {"rank"});
        if (auto* refusal = std::get_if<HttpAnswer>(&fields)) return std::move(*refusal);
        const std::string& text = std::get<0>(fields)[0];
        std::size_t rank = 0;
        // Nine digits at most keep stoul within range, so it cannot throw. A leading zero is
        // refused, which gives each rank one spelling and leaves "0" as rank 0, answered with 400
        // below.
        const bool digits = !text.empty() && text.size() <= 9 &&
                            text.find_first_not_of("0123456789") == std::string::npos && text.front() != '0';
        if (digits) rank = std::stoul(text);
        if (rank == 0) return reply(400, "Invalid rank: a whole number from 1");
        // One copy of the rows serves both the range check and the lookup, so the board may change
        // meanwhile without moving the row.
        const std::vector<BoardEntry> rows = board_.entries();
        if (rank > rows.size()) return reply(404, "No such row on the board");
        const BoardEntry& row = rows[rank - 1];
        if (!row.verified) return reply(404, "The score on this row is not verified");
        std::optional<VerifiedRun> run = store_.verified_run(row.name);
        // The board and the store are read at different moments, and the player may have a new run
        // by now. If the row shows 1250 and the stored run has 1300, the run is not sent, as it
        // would not match the score that was asked for.
        if (!run || run->cents != row.cents) return reply(404, "The score on this row is not verified");
        HttpAnswer found = reply(200, std::move(run->record));
        found.content_type = "application/octet-stream";
        return found;
    }();
    a.headers.emplace_back("Cache-Control", "no-store");
    return a;
}

HttpAnswer ScoreService::leaderboard() const
{
    HttpAnswer a;
    a.body = board_.text();
    // Every stored upload can change this text, so no cache may keep it.
    a.headers.emplace_back("Cache-Control", "no-store");
    return a;
}

}  // namespace jetfall::scores
