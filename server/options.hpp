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
    double upload_rate = 30;  // per minute and client address; 0 = no limit
    double upload_burst = 10;
    std::size_t threads = 2;   // event-loop threads
    std::size_t workers = 64;  // uploads waiting on the database at once
    std::chrono::milliseconds busy_timeout{5000};
    HttpLimits limits;
    std::string web_dir;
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
