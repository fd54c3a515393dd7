#include "options.hpp"

#include "service.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace jetfall::scores {
namespace {

template <typename T>
std::optional<T> number(std::string_view text, T min, T max) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !(value >= min && value <= max)) return std::nullopt;
    return value;
}

bool split_listen(std::string_view text, Options& o) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const auto port = number<int>(text.substr(colon + 1), 0, 65535);
    if (!port) return false;
    o.host = std::string(host);
    o.port = *port;
    return true;
}

}  // namespace

std::string usage() {
    return R"(Usage: jetfall-scores --listen HOST:PORT (--db PATH | --postgres CONNINFO) [options]

The Jetfall tournament score server. It answers two requests:
  POST /sendscore.php?player=P&score=S&email=E   store a score (empty body)
  GET  /getscore.php                             the leaderboard as name|points|date|...

Options:
  --listen HOST:PORT      address to serve on; port 0 picks a free port. The
                          chosen address is printed on the first line of output.
  --db PATH               SQLite database file, created with its schema if missing.
  --postgres CONNINFO     a libpq connection string ("host=... dbname=...") to use
                          PostgreSQL instead; several servers may share one database,
                          each reloading the leaderboard from it every second.
  --tls-cert FILE         PEM certificate chain; serve HTTPS (with --tls-key).
  --tls-key FILE          PEM private key of the certificate.
                          Without a certificate the server speaks plain HTTP and
                          only on a loopback address.
  --top N                 players on the leaderboard (default 100, at most 10000).
  --trusted-proxy ADDR    a reverse proxy whose X-Forwarded-For is believed; may be
                          repeated. Other peers' X-Forwarded-For is ignored.
  --upload-rate N         uploads per minute allowed to one client address
                          (default 30; 0 turns the limit off).
  --upload-burst N        uploads one client address may send at once (default 10).
  --threads N             connections served at once (default 64).
  --busy-timeout MS       how long a write waits for a locked database before the
                          upload fails with "Connection error" (default 5000).
  --io-timeout SECONDS    read, write and keep-alive timeout per connection (default 5).
  --help                  show this text.

Refusals: 400 malformed or invalid values, 403 nickname owned by another
e-mail address, 429 too many uploads, 503 "Connection error" when the
database fails. SIGINT or SIGTERM stops the server after the current requests.
)";
}

bool is_loopback(const std::string& host) {
    if (host == "localhost") return true;
    const auto a = canonical_address(host);
    return a && (*a == "::1" || a->starts_with("127."));
}

std::variant<Options, std::string> parse_options(int argc, const char* const argv[]) {
    Options o;
    bool listen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return o;
        }
        if (i + 1 >= argc) return "missing value after " + std::string(arg);
        const std::string_view value = argv[++i];
        const auto bad = [&] { return "invalid value for " + std::string(arg) + ": " + std::string(value); };
        if (arg == "--listen") {
            if (!(listen = split_listen(value, o))) return bad();
        } else if (arg == "--db") {
            o.db_path = value;
        } else if (arg == "--postgres") {
            o.postgres = value;
        } else if (arg == "--tls-cert") {
            o.tls_cert = value;
        } else if (arg == "--tls-key") {
            o.tls_key = value;
        } else if (arg == "--top") {
            const auto n = number<std::size_t>(value, 1, 10000);
            if (!n) return bad();
            o.top = *n;
        } else if (arg == "--trusted-proxy") {
            if (!canonical_address(value)) return bad();
            o.trusted_proxies.emplace_back(value);
        } else if (arg == "--upload-rate" || arg == "--upload-burst") {
            const auto n = number<double>(value, 0, 1e9);
            if (!n) return bad();
            (arg == "--upload-rate" ? o.upload_rate : o.upload_burst) = *n;
        } else if (arg == "--threads") {
            const auto n = number<std::size_t>(value, 1, 4096);
            if (!n) return bad();
            o.threads = *n;
        } else if (arg == "--busy-timeout") {
            const auto n = number<long>(value, 1, 3'600'000);
            if (!n) return bad();
            o.busy_timeout = std::chrono::milliseconds(*n);
        } else if (arg == "--io-timeout") {
            const auto n = number<long>(value, 1, 3600);
            if (!n) return bad();
            o.io_timeout = std::chrono::seconds(*n);
        } else {
            return "unknown option " + std::string(arg);
        }
    }
    if (!listen) return std::string("--listen HOST:PORT is required");
    if (o.db_path.empty() == o.postgres.empty()) return std::string("give one of --db PATH or --postgres CONNINFO");
    if (o.tls_cert.empty() != o.tls_key.empty()) return std::string("--tls-cert and --tls-key go together");
    if (!o.tls() && !is_loopback(o.host)) {
        return "plain HTTP is served on loopback addresses only; give --tls-cert and --tls-key to listen on " + o.host;
    }
    return o;
}

}  // namespace jetfall::scores
