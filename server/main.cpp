// jetfall-scores: the tournament's score server (see --help).

#include "leaderboard.hpp"
#include "options.hpp"
#include "postgres_store.hpp"
#include "rate_limiter.hpp"
#include "service.hpp"
#include "sqlite_store.hpp"

#include <httplib.h>
#include <openssl/ssl.h>
#include <signal.h>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

using namespace jetfall::scores;

namespace {

constexpr std::size_t kPostgresConnections = 8;
constexpr auto kReloadInterval = std::chrono::seconds(1);

// Reloads the leaderboard from a database that other servers write to as well.
class Reloader {
public:
    Reloader(ScoreStore& store, Leaderboard& board, std::size_t top)
        : thread_([this, &store, &board, top] {
              std::unique_lock lock(mutex_);
              while (!cv_.wait_for(lock, kReloadInterval, [this] { return stop_; })) {
                  lock.unlock();
                  try {
                      board.merge(store.top(top));
                  } catch (const StorageError& e) {
                      std::fprintf(stderr, "jetfall-scores: leaderboard reload failed: %s\n", e.what());
                  }
                  lock.lock();
              }
          }) {}
    ~Reloader() {
        {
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
    std::thread thread_;
};

int run(const Options& o) {
    std::unique_ptr<ScoreStore> store;
    Leaderboard board(o.top);
    try {
        if (o.postgres.empty()) {
            store = std::make_unique<SqliteStore>(o.db_path, o.busy_timeout);
        } else {
            store = std::make_unique<PostgresStore>(o.postgres, o.busy_timeout, kPostgresConnections);
        }
        board.merge(store->top(o.top));
    } catch (const StorageError& e) {
        std::fprintf(stderr, "jetfall-scores: cannot open the score database: %s\n", e.what());
        return 1;
    }

    std::unique_ptr<httplib::Server> server;
    if (o.tls()) {
        auto tls = std::make_unique<httplib::SSLServer>(o.tls_cert.c_str(), o.tls_key.c_str());
        if (!tls->is_valid()) {
            std::fprintf(stderr, "jetfall-scores: cannot load the certificate %s with the key %s\n", o.tls_cert.c_str(),
                         o.tls_key.c_str());
            return 1;
        }
        SSL_CTX_set_min_proto_version(tls->ssl_context(), TLS1_2_VERSION);
        server = std::move(tls);
    } else {
        server = std::make_unique<httplib::Server>();
    }
    const std::size_t threads = o.threads;
    server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };

    RateLimiter limiter(o.upload_rate, o.upload_burst);
    ScoreService service(*store, board, limiter, o.trusted_proxies);
    ServiceLimits limits;
    limits.io_timeout = o.io_timeout;
    service.attach(*server, limits);

    const int port = o.port == 0 ? server->bind_to_any_port(o.host) : (server->bind_to_port(o.host, o.port) ? o.port : -1);
    if (port <= 0) {
        std::fprintf(stderr, "jetfall-scores: cannot listen on %s:%d\n", o.host.c_str(), o.port);
        return 1;
    }
    const bool v6 = o.host.find(':') != std::string::npos;
    std::printf("jetfall-scores: listening on %s://%s%s%s:%d\n", o.tls() ? "https" : "http", v6 ? "[" : "",
                o.host.c_str(), v6 ? "]" : "", port);
    std::fflush(stdout);

    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stop_signals, &sig);
        server->stop();
    });
    std::optional<Reloader> reloader;
    if (!o.postgres.empty()) reloader.emplace(*store, board, o.top);

    const bool served = server->listen_after_bind();
    if (!served) std::fprintf(stderr, "jetfall-scores: the listening socket failed\n");
    // Wakes the stopper if the server ended by itself; a stop signal that
    // arrives now stays pending and blocked, which is harmless on the way out.
    kill(getpid(), SIGTERM);
    stopper.join();
    reloader.reset();
    store.reset();
    std::fprintf(stderr, "jetfall-scores: stopped\n");
    return served ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    const auto parsed = parse_options(argc, argv);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "jetfall-scores: %s\n\n%s", error->c_str(), usage().c_str());
        return 2;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    // The stop signals go to the stopper thread only; a peer that hangs up
    // mid-reply must not end the process.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    return run(options);
}
