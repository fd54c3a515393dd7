// jetfall-scores: the tournament's score server (see --help).

#include "leaderboard.hpp"
#include "options.hpp"
#include "postgres_store.hpp"
#include "rank_index.hpp"
#include "rate_limiter.hpp"
#include "service.hpp"
#include "sqlite_store.hpp"
#include "verifier.hpp"
#include "web_folder.hpp"

#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace jetfall::scores;

namespace {

constexpr std::size_t kPostgresConnections = 8;
// With the ten marks of kRereadReloads, this pause gives a late commit about ten seconds to be
// picked up; a shorter one narrows that window along with the board's delay.
constexpr auto kReloadInterval = std::chrono::seconds(1);

// Bests are read again from this many reloads back: an upload's number is
// drawn when its transaction starts, so one may commit after higher ones
// were already read.
constexpr std::size_t kRereadReloads = 10;

// Reloads the leaderboard and the players' places from a database that
// other servers write to as well.
class Reloader {
public:
    // The thread works on references, so store, board and ranks must outlive this object; run()
    // ends it before resetting the store.
    Reloader(ScoreStore& store, Leaderboard& board, RankIndex& ranks, std::size_t top, std::int64_t seen, Board which)
        : thread_([this, &store, &board, &ranks, top, seen, which] {
              // The front is where each read begins, the back the newest number seen. From ten
              // marks of 100, a reload that meets seq 107 leaves nine of 100 and one of 107: the
              // next nine reloads still read after 100, the one following them after 107.
              std::deque<std::int64_t> marks(kRereadReloads, seen);
              std::unique_lock lock(mutex_);
              while (!cv_.wait_for(lock, kReloadInterval, [this] { return stop_; })) {
                  // The database is read without the mutex, so ~Reloader() can set stop_
                  // meanwhile; its join still waits for the read to end.
                  lock.unlock();
                  try {
                      board.merge(store.top(top, which));
                      std::int64_t newest = marks.back();
                      const std::vector<BoardEntry> bests = store.bests_after(marks.front(), which);
                      for (const BoardEntry& e : bests) newest = std::max(newest, e.seq);
                      ranks.offer(bests);
                      // Reached only when both reads succeeded: after a StorageError the marks
                      // stay put and the next reload covers the same span again.
                      marks.pop_front();
                      marks.push_back(newest);
                  } catch (const StorageError& e) {
                      std::fprintf(stderr, "jetfall-scores: leaderboard reload failed: %s\n", e.what());
                  }
                  lock.lock();
              }
          })
    {
    }
    ~Reloader()
    {
        {
            // Set under the mutex, or the thread could test stop_, miss the notification and sleep
            // out a whole interval.
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    // Declared last: members are initialised in this order, and the thread uses the three above as
    // soon as it starts.
    std::thread thread_;
};

// The folder of the game's looks.toml: --assets, else the package's copy beside the
// program, else the source tree's for a program in its build tree.
std::optional<std::filesystem::path> find_assets(const Options& o, std::string& tried)
{
    std::vector<std::filesystem::path> places;
    if (!o.assets.empty()) {
        places.emplace_back(o.assets);
    } else {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
        if (!ec) {
            places.push_back((exe / JETFALL_SCORES_DATA_FROM_BIN).lexically_normal());
            const auto build = std::filesystem::weakly_canonical(JETFALL_BUILD_DIR, ec);
            // Whole path components are compared, so a build folder /src/build is a prefix of
            // /src/build/server but not of /src/build2. When b reaches the end, every component of
            // the build folder has matched.
            const auto [b, e] = std::mismatch(build.begin(), build.end(), exe.begin(), exe.end());
            if (!ec && !build.empty() && b == build.end()) places.emplace_back(JETFALL_ASSETS_DIR);
        }
    }
    for (const auto& folder : places) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder / "looks.toml", ec)) return folder;
        tried += " " + (folder / "looks.toml").string();
    }
    return std::nullopt;
}

// Returns the process's exit code: 1 when something fails at startup, 0 after a stop. The early
// returns all lie before the stopper and reloader threads start, so none of them leaves one of
// these to be joined.
int run(const Options& o)
{
    std::unique_ptr<ScoreStore> store;
    Leaderboard board(o.top);
    RankIndex ranks;
    // Lies below any sequence number from 0 up; the highest number the first load yields is then
    // where the Reloader starts.
    std::int64_t seen = -1;
    const PlayerAllowance allowance{o.player_rate, o.player_burst};
    const Board which = o.verified_only ? Board::Verified : Board::All;
    std::string tried;
    const auto assets = find_assets(o, tried);
    if (!assets) {
        std::fprintf(stderr, "jetfall-scores: the game's looks, which replays read, are missing; looked for%s\n"
                     "give their folder with --assets DIR\n", tried.empty() ? " them nowhere" : tried.c_str());
        return 1;
    }
    std::optional<Verifier> verifier;
    try {
        verifier.emplace(VerifierSettings{*assets / "looks.toml", o.verify_threads, o.verify_queue, o.verify_cpu, 0,
                                          o.scratch});
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "jetfall-scores: %s\n", e.what());
        return 1;
    }
    try {
        if (o.postgres.empty()) {
            store = std::make_unique<SqliteStore>(o.db_path, o.busy_timeout, allowance);
        } else {
            store = std::make_unique<PostgresStore>(o.postgres, o.busy_timeout, kPostgresConnections, allowance);
        }
        board.merge(store->top(o.top, which));
        const std::vector<BoardEntry> bests = store->bests_after(seen, which);
        for (const BoardEntry& e : bests) seen = std::max(seen, e.seq);
        ranks.offer(bests);
    } catch (const StorageError& e) {
        std::fprintf(stderr, "jetfall-scores: cannot open the score database: %s\n", e.what());
        return 1;
    }

    std::optional<WebFolder> web;
    if (!o.web_dir.empty()) {
        try {
            web.emplace(o.web_dir);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "jetfall-scores: %s\n", e.what());
            return 1;
        }
    }
    const long open_files = raise_open_file_limit();
    // A warning alone, the server starts regardless. The 64 leaves room for descriptors other than
    // client connections: at 10000 connections the warning appears below 10064.
    if (open_files > 0 && static_cast<std::size_t>(open_files) < o.limits.max_connections + 64) {
        std::fprintf(stderr,
                     "jetfall-scores: only %ld open files allowed; fewer than --max-connections %zu can be held\n",
                     open_files, o.limits.max_connections);
    }

    RateLimiter upload_limiter(o.upload_rate, o.upload_burst);
    RateLimiter claim_limiter(o.claim_rate, o.claim_burst);
    ScoreService service(*store, board, ranks, {upload_limiter, claim_limiter}, o.trusted_proxies,
                         web ? &*web : nullptr, nullptr, RecordPolicy{&*verifier, which});
    const TlsFiles tls{o.tls_cert, o.tls_key};
    std::vector<std::string> proxies;
    // HttpRequest::peer is in canonical form, so the proxies are put in it too. parse_options()
    // has already refused addresses without one.
    for (const std::string& p : o.trusted_proxies) proxies.push_back(canonical_address(p).value_or(p));
    std::unique_ptr<HttpServer> server;
    try {
        server =
            std::make_unique<HttpServer>(service, o.limits, o.threads, o.workers, o.tls() ? &tls : nullptr, proxies);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "jetfall-scores: %s\n", e.what());
        return 1;
    }
    const int port = server->listen(o.host, o.port);
    if (port <= 0) {
        std::fprintf(stderr, "jetfall-scores: cannot listen on %s:%d\n", o.host.c_str(), o.port);
        return 1;
    }
    const bool v6 = o.host.find(':') != std::string::npos;
    std::printf("jetfall-scores: listening on %s://%s%s%s:%d\n", o.tls() ? "https" : "http", v6 ? "[" : "",
                o.host.c_str(), v6 ? "]" : "", port);
    // Into a pipe or file stdout is buffered in full; without the flush, a program waiting to read
    // the chosen port would not see this line yet.
    std::fflush(stdout);

    // SIGUSR1 prints the connections' status line; SIGINT or SIGTERM stops.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    std::thread stopper([&] {
        int sig = 0;
        // Each SIGUSR1 goes round again; another signal of the set, or an error from sigwait(),
        // falls through to stop(), which lets run() return.
        while (sigwait(&signals, &sig) == 0 && sig == SIGUSR1) {
            std::fprintf(stderr, "jetfall-scores: %s\n", server->status().c_str());
        }
        server->stop();
    });
    std::optional<Reloader> reloader;
    if (!o.postgres.empty()) reloader.emplace(*store, board, ranks, o.top, seen, which);

    server->run();
    // Joined before the server is reset, since the stopper calls it through a captured reference.
    // Then users go before what they use: the server, the reloader and the verifier, with the
    // store last.
    stopper.join();
    server.reset();
    reloader.reset();
    verifier.reset();
    store.reset();
    std::fprintf(stderr, "jetfall-scores: stopped\n");
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    const auto parsed = parse_options(argc, argv);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "jetfall-scores: %s\nTry 'jetfall-scores --help' for more information.\n", error->c_str());
        return 2;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(version_text().c_str(), stdout);
        return 0;
    }
    // The stop and status signals go to the stopper thread only; a peer that
    // hangs up mid-reply must not end the process.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    // Done before run() starts any thread, because new threads inherit the mask; one without it
    // could receive SIGTERM and end the process by the default action.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    return run(options);
}
