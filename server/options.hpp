// The score server's command line.
#pragma once

#include "http_server.hpp"

#include <chrono>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace jetfall::scores {

struct Options {
    std::string host;
    int port = 0;
    std::string db_path;
    std::string postgres;
    std::string tls_cert;
    std::string tls_key;
    std::size_t top = 100;
    std::vector<std::string> trusted_proxies;
    // Per client address, a guard against floods that thousands of players
    // behind one carrier-grade NAT pass; 0 = no limit.
    double upload_rate = 6000;  // per minute
    double upload_burst = 1000;
    double claim_rate = 600;
    double claim_burst = 100;
    // Per player (nickname key), kept in the database; 0 = no limit.
    double player_rate = 30;
    double player_burst = 10;
    std::size_t threads = 2;   // event-loop threads
    std::size_t workers = 64;  // claims waiting on the database at once
    std::chrono::milliseconds busy_timeout{5000};
    HttpLimits limits;
    std::string web_dir;
    // The replays of uploaded runs.
    std::string assets;   // the game's looks.toml is read from here; empty: found
    std::string scratch;  // the replay threads' folders go here; empty: $TMPDIR or /tmp
    std::size_t verify_threads = 2;
    std::size_t verify_queue = 64;
    std::chrono::milliseconds verify_cpu{5000};
    bool verified_only = false;
    bool help = false;
    bool version = false;

    bool tls() const { return !tls_cert.empty(); }
};

// Parsed options, or the reason the command line is wrong.
std::variant<Options, std::string> parse_options(int argc, const char* const argv[]);

std::string usage();
// "jetfall-scores VERSION (commit C)", a line.
std::string version_text();

// 127.0.0.0/8, ::1 or "localhost": the only places plain HTTP is served on.
bool is_loopback(const std::string& host);

}  // namespace jetfall::scores
