/*
 * Turns the command line into an Options value or a one-line error text, and holds the help and
 * version texts. parse_options() walks the arguments once from left to right and stops at the
 * first error. Options alike in shape are looked up in tables that point into the Options being
 * filled; the others have a branch of their own. Single values are checked as they are read, and
 * the rules that tie options together after the walk, so these do not depend on the order of the
 * arguments. Nothing here prints or exits: the caller chooses the stream and the exit code.
 */
#include "options.hpp"

#include "jetfall_build_id.hpp"
#include "service.hpp"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>

namespace jetfall::scores {
namespace {

// Reads the whole text as one number from min to max, both included. std::from_chars ignores the
// locale and skips no white space, and the end check refuses leftovers: "10" passes, while "10s",
// " 10" and an empty text give nullopt. For an unsigned T a minus sign is refused rather than
// wrapped to a huge value.
template <typename T>
std::optional<T> number(std::string_view text, T min, T max)
{
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The range test is written as a negation for the sake of doubles: from_chars reads "nan", and
    // a NaN fails every comparison, so asking for value < min or value > max would let it through.
    if (ec != std::errc{} || end != text.data() + text.size() || !(value >= min && value <= max)) return std::nullopt;
    return value;
}

// Splits HOST:PORT at the last colon, since an IPv6 host has colons of its own: "[::1]:8443" gives
// host ::1 and port 8443. The Options are written only once both halves have passed, so a refused
// text leaves them as they were.
bool split_listen(std::string_view text, Options& o)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view host = text.substr(0, colon);
    // The brackets only set an IPv6 address apart from the port; the host is kept without them,
    // the form is_loopback() compares. The size test leaves "[]" alone instead of making an empty
    // host of it.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // Port 0 is let through, as HttpServer::listen() then picks a free one. An empty port, as in
    // "localhost:", is refused by number().
    const auto port = number<int>(text.substr(colon + 1), 0, 65535);
    if (!port) return false;
    o.host = std::string(host);
    o.port = *port;
    return true;
}

}  // namespace

std::string usage()
{
    // The defaults and limits in this text are written by hand, so a change to the tables or
    // ranges in parse_options(), or to the defaults in HttpLimits, needs the same change here. The
    // raw literal ends at the first closing parenthesis directly followed by a double quote, a
    // pair the wording must therefore not contain.
    return R"(Usage: jetfall-scores --listen HOST:PORT (--db PATH | --postgres CONNINFO) [options]

The Jetfall tournament score server. It answers five requests:
  POST /sendscore.php?player=P&score=S&email=E   store a score; the body, when there is
                                                 one, is the run's record (zlib-packed or
                                                 raw), played again first: a score it
                                                 confirms is stored verified, one it does
                                                 not is refused 400 "The run does not
                                                 confirm this score"; with no body the
                                                 score is stored unverified
  GET  /getscore.php                             the leaderboard as name|points|date|...,
                                                 the date of a verified score followed
                                                 by " ✓" (2026-12-26 ✓)
  POST /claim.php?player=P&email=E               claim a nickname before its first score
                                                 (empty body): 200 "Nickname is yours" when
                                                 free or already this address's, 403 when
                                                 another address owns it or a look-alike
  GET  /rank.php?player=P                        the player's place on the whole board,
                                                 RANK|POINTS; 404 "No score" without one
  GET  /replay.php?rank=N                        the record (zlib-packed) of the verified
                                                 score on row N of the board, from 1; 404
                                                 when the row is missing or not verified
and, with --web DIR, the game's web build from DIR on the same origin.

Nicknames are stored in Unicode's NFC with white space trimmed and each inner
run of it one space, at most 30 characters so; a nickname needs a letter or a
digit and may hold no control, format (bidi, zero-width), unassigned, surrogate
or private-use character. A nickname belongs to the first address that sends or
claims it, and so do its look-alikes: names equal once case-folded and reduced
to their confusable skeleton (Unicode's UTS #39) are one name.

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
  --player-rate N         uploads per minute allowed to one player, counted per
                          nickname and its look-alikes in the database, so that
                          servers sharing one share it (default 30; 0 turns the
                          limit off).
  --player-burst N        uploads one player may send at once (default 10).
  --upload-rate N         uploads per minute allowed to one client address, a guard
                          against floods that the thousands of players behind one
                          phone network's address pass (default 6000; 0 turns it off).
  --upload-burst N        uploads one client address may send at once (default 1000).
  --claim-rate N          claims per minute allowed to one client address (default
                          600; 0 turns the limit off).
  --claim-burst N         claims one client address may send at once (default 100).
  --busy-timeout MS       how long a write waits for a locked database before the
                          upload fails with "Connection error" (default 5000).
  --web DIR               also serve the files of DIR (the game's web build) on the
                          same origin: GET and HEAD, "/" is DIR/index.html. Files are
                          gzipped for clients that accept it, compressed once and kept
                          in memory while they stay unchanged; ETag and Last-Modified
                          for revalidation; "Cache-Control: no-cache" for pages and
                          unversioned files, a year for versioned ones (a name part of
                          8 or more hex digits, "app.3f9a0c12.js", or a query "?v=...").
                          Paths that leave DIR (.., %2e%2e, //, NUL, links that lead
                          out) and names starting with a dot (/.env, /.git/config)
                          are answered 404; links that stay inside DIR are followed.

Verified runs (an upload's record is played again on threads of the server's own,
a tournament run of this build's simulation that ends lost at the score claimed):
  --verified-only         the board (getscore.php, rank.php) lists each player's best
                          verified score alone.
  --assets DIR            the folder of the game's looks.toml, which a replay reads
                          (default: the package's share/jetfall-scores beside the
                          program, or the source tree's assets for a program in its
                          build tree).
  --verify-threads N      threads that play the records again (default 2).
  --verify-queue N        records waiting for one of them (default 64); beyond it an
                          upload with a record is answered 503 "Connection error".
  --verify-cpu MS         CPU time one replay may take, on its thread's own clock,
                          before the run is refused (default 5000); a replay holds
                          at most an hour of play.
  --record-limit BYTES    the body of an upload, a run's record (default 1048576, at
                          most 16777216); 413 beyond. Other requests keep --max-body.
  --max-record-uploads N  uploads whose record (a body longer than --max-body) is
                          being read or waits for its answer, at once (default 64);
                          beyond, 503 "Connection error". Their memory is bounded by
                          this many times --record-limit.
  --scratch DIR           where each replay thread makes its folder for the run's
                          saves, removed at exit (default $TMPDIR, or /tmp).

Connections and limits (each request that breaks one is refused and its
connection closed):
  --threads N             event-loop threads holding the connections (default 2).
  --workers N             claims waiting on the database at once
                          (default 64); more wait in a queue.
  --max-connections N     connections held in all (default 10000); beyond it a new
                          connection is answered 503 and closed (over HTTPS closed).
  --max-per-address N     connections held per client address (default 256); our
                          trusted proxies are exempt.
  --header-timeout S      from a request's first byte until its header and body are
                          read, however slowly they come (default 5).
  --idle-timeout S        a kept-alive connection waiting for its next request (default 5).
  --io-timeout S          the TLS handshake, and a client taking each 256 KiB of its
                          answer (default 5).
  --max-target BYTES      request target, 414 beyond (default 4096).
  --max-header BYTES      request line and header fields together, 431 beyond (default 8192).
  --max-header-fields N   header fields, 431 beyond (default 64).
  --max-body BYTES        request body, by Content-Length or chunked, 413 as soon as
                          it is known to be longer (default 1024).
  --help, -h              show this text.
  --version               show the version and the build's commit.

HTTP/1.1 with keep-alive and pipelining (answers in order). No ranges, no
multipart answers; a request with both Content-Length and Transfer-Encoding,
or a transfer coding other than chunked, is refused with 400; a POST with
neither has an empty body.

Refusals: 400 malformed or invalid values or a record that does not confirm
its score, 403 nickname owned by another e-mail address, 429 too many uploads
or claims, 503 "Connection error" when the database fails or too many records
wait to be played. No answer ever holds an e-mail address. SIGINT or
SIGTERM stops the server after the current requests; SIGUSR1 prints a status
line to the standard error: connections held (idle, sending, in a handshake,
being answered) and, since the start, accepted, evicted and refused.
)";
}

std::string version_text()
{
    // Neighbouring literals are joined when compiling, so both macros must expand to string
    // literals; a number or an expression would not build.
    return "jetfall-scores " JETFALL_VERSION " (commit " JETFALL_COMMIT ")\n";
}

bool is_loopback(const std::string& host)
{
    if (host == "localhost") return true;
    const auto a = canonical_address(host);
    return a && (*a == "::1" || a->starts_with("127."));
}

// Gives the filled Options, or the error as a string. After --help or --version the Options come
// back at once, without the checks at the end: --listen and the database may be missing, so the
// caller must look at help and version before using the rest.
std::variant<Options, std::string> parse_options(int argc, const char* const argv[])
{
    Options o;
    // Records that --listen was given and understood, whatever host and port the Options start out
    // with.
    bool listen = false;
    // Where a whole number goes and the range it must lie in, both ends included.
    struct Count {
        std::size_t* into;
        std::size_t min, max;
    };
    // The rows point into the local o, so the tables serve only while this call fills it. A new
    // option of this kind needs a row here and its lines in usage(). The ranges are in the
    // option's own unit: --record-limit goes up to 16 << 20, the 16777216 bytes the help names,
    // and --max-body may be 0, which allows no body at all.
    const std::map<std::string_view, Count> counts = {
        {"--threads", {&o.threads, 1, 256}},
        {"--workers", {&o.workers, 1, 4096}},
        {"--max-connections", {&o.limits.max_connections, 1, 1'000'000}},
        {"--max-per-address", {&o.limits.per_address, 1, 1'000'000}},
        {"--max-target", {&o.limits.max_target, 64, 1 << 20}},
        {"--max-header", {&o.limits.max_header, 256, 1 << 20}},
        {"--max-header-fields", {&o.limits.max_header_fields, 1, 10000}},
        {"--max-body", {&o.limits.max_body, 0, 1 << 20}},
        {"--record-limit", {&o.limits.max_large_body, 1024, 16 << 20}},
        {"--max-record-uploads", {&o.limits.max_large_bodies, 1, 100000}},
        {"--verify-threads", {&o.verify_threads, 1, 256}},
        {"--verify-queue", {&o.verify_queue, 1, 100000}},
    };
    // Rates and bursts are doubles, so a fraction such as 0.5 uploads per minute can be given.
    // They share one range, applied where the table is searched.
    const std::map<std::string_view, double*> rates = {
        {"--upload-rate", &o.upload_rate}, {"--upload-burst", &o.upload_burst}, {"--claim-rate", &o.claim_rate},
        {"--claim-burst", &o.claim_burst}, {"--player-rate", &o.player_rate},   {"--player-burst", &o.player_burst},
    };
    const std::map<std::string_view, std::chrono::seconds*> seconds = {
        {"--header-timeout", &o.limits.header_timeout},
        {"--idle-timeout", &o.limits.idle_timeout},
        {"--io-timeout", &o.limits.io_timeout},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Wins over whatever follows it but not over an error before it: "--help --threads 0"
        // gives the help, "--threads 0 --help" the complaint about --threads.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return o;
        }
        if (arg == "--version") {
            o.version = true;
            return o;
        }
        // Options without a value must be handled above the line that takes one; further down, the
        // next argument would already have been used up as theirs.
        if (arg == "--verified-only") {
            o.verified_only = true;
            continue;
        }
        // An option there is none of is named as such, with or without a value after it.
        const bool missing = i + 1 >= argc;
        // Stepping i here keeps the loop from reading the value as an option. The next argument is
        // taken as the value even when it begins with a dash.
        const std::string_view value = missing ? std::string_view() : std::string_view(argv[++i]);
        // Words the error for the current option. A missing value is told apart from an empty one,
        // though both leave value empty: "--top" at the end of the line is missing its value,
        // while --top with an empty argument has an invalid one.
        const auto bad = [&] {
            if (missing) return "missing value after " + std::string(arg);
            return "invalid value for " + std::string(arg) + ": " + std::string(value);
        };
        if (arg == "--listen") {
            // The assignment is meant: a good value sets listen, a bad one returns at once. When
            // --listen is repeated the last one counts, as for the other options that hold a
            // single value.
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
            // The canonical form only serves as the test here; the address is stored as it was
            // typed, and run() converts it for the HTTP layer. Repeated options add to the list
            // instead of replacing its content.
            if (!canonical_address(value)) return bad();
            o.trusted_proxies.emplace_back(value);
        } else if (const auto rate = rates.find(arg); rate != rates.end()) {
            // Zero is inside the range because the help gives it a meaning, the limit turned off.
            // The upper bound also refuses "inf", which from_chars accepts as a double.
            const auto n = number<double>(value, 0, 1e9);
            if (!n) return bad();
            *rate->second = *n;
        } else if (arg == "--busy-timeout") {
            // From one millisecond to an hour. Zero is refused, so a write cannot be told to give
            // up without waiting.
            const auto n = number<long>(value, 1, 3'600'000);
            if (!n) return bad();
            o.busy_timeout = std::chrono::milliseconds(*n);
        } else if (arg == "--web") {
            o.web_dir = value;
        } else if (arg == "--assets") {
            o.assets = value;
        } else if (arg == "--scratch") {
            o.scratch = value;
        } else if (arg == "--verify-cpu") {
            const auto n = number<long>(value, 1, 3'600'000);
            if (!n) return bad();
            o.verify_cpu = std::chrono::milliseconds(*n);
        } else if (const auto count = counts.find(arg); count != counts.end()) {
            // The range comes from the option's own row, so --threads 0 is refused while
            // --max-body 0 passes.
            const auto n = number<std::size_t>(value, count->second.min, count->second.max);
            if (!n) return bad();
            *count->second.into = *n;
        } else if (const auto secs = seconds.find(arg); secs != seconds.end()) {
            // Whole seconds up to an hour. As zero is refused, none of these three deadlines can
            // be switched off from the command line.
            const auto n = number<long>(value, 1, 3600);
            if (!n) return bad();
            *secs->second = std::chrono::seconds(*n);
        } else {
            return "unknown option " + std::string(arg);
        }
        // Reached without a value by the options that take any text, such as --db: they have
        // stored an empty string by now. The numeric ones have already returned, since number()
        // refuses an empty text.
        if (missing) return bad();
    }
    if (!listen) return std::string("--listen HOST:PORT is required");
    // Equal means both empty or both given, and either is an error: exactly one database must be
    // named. An empty argument counts as not given, so --db with an empty path ends here too.
    if (o.db_path.empty() == o.postgres.empty()) return std::string("give one of --db PATH or --postgres CONNINFO");
    // Unequal means one without the other. Past this line the certificate and key are both set or
    // both empty.
    if (o.tls_cert.empty() != o.tls_key.empty()) return std::string("--tls-cert and --tls-key go together");
    if (!o.tls() && !is_loopback(o.host)) {
        return "plain HTTP is served on loopback addresses only; give --tls-cert and --tls-key to listen on " + o.host;
    }
    return o;
}

}  // namespace jetfall::scores
