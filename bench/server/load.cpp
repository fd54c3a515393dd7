// jetfall-scores-load: a load generator for the score server. Keeps one
// HTTP/1.1 keep-alive connection per thread, sends a fixed number of
// leaderboard reads or score uploads, and prints the rate and the latency
// percentiles as one JSON line.
//   jetfall-scores-load PORT read|new|again|rank CONNECTIONS REQUESTS [PLAYERS]
//   jetfall-scores-load PORT idle CONNECTIONS SECONDS
// "new" uploads REQUESTS players never seen before (p0, p1, ...); "again"
// uploads new scores of the PLAYERS players already there; "rank" asks the
// places of players among p0 ... p(PLAYERS-1). "idle" opens
// CONNECTIONS connections from 127.0.1.1, 127.0.1.2, ... (200 per address),
// sends nothing on them for SECONDS and tells how many the server kept.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int connect_to(int port, const char* from = nullptr)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(fd);
            return -1;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Sends one request and reads its whole answer; returns the status (0 when
// the connection failed) and tells whether the server will close it.
int exchange(int fd, const std::string& request, std::string& buf, bool& closing)
{
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return 0;
    buf.clear();
    std::size_t header_end = std::string::npos;
    std::size_t need = 0;
    char chunk[16384];
    for (;;) {
        if (header_end == std::string::npos) {
            header_end = buf.find("\r\n\r\n");
            if (header_end != std::string::npos) {
                const std::size_t cl = buf.find("Content-Length: ");
                need =
                    header_end + 4 +
                    (cl != std::string::npos && cl < header_end ? std::strtoul(buf.c_str() + cl + 16, nullptr, 10) : 0);
                closing = buf.find("Connection: close") < header_end;
            }
        }
        if (header_end != std::string::npos && buf.size() >= need) break;
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return 0;
        buf.append(chunk, static_cast<std::size_t>(n));
    }
    return buf.size() > 12 ? std::atoi(buf.c_str() + 9) : 0;
}

int hold_idle(int port, int connections, int seconds)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<pollfd> fds;
    for (int i = 0; i < connections; ++i) {
        const std::string from = "127.0.1." + std::to_string(1 + i / 200);
        const int fd = connect_to(port, from.c_str());
        if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    }
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::size_t open = fds.size();
    while (Clock::now() < end && open > 0) {
        poll(fds.data(), fds.size(), 100);
        for (pollfd& p : fds) {
            if (p.fd < 0 || !p.revents) continue;
            char buf[512];
            if (recv(p.fd, buf, sizeof buf, MSG_DONTWAIT) <= 0) {
                close(p.fd);
                p.fd = -1;
                --open;
            }
        }
    }
    std::printf("{\"mode\":\"idle\",\"connections\":%d,\"opened\":%zu,\"held\":%zu,\"seconds\":%d}\n", connections,
                fds.size(), open, seconds);
    for (pollfd& p : fds) {
        if (p.fd >= 0) close(p.fd);
    }
    return open == static_cast<std::size_t>(connections) ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: %s PORT read|new|again|rank CONNECTIONS REQUESTS [PLAYERS]\n       %s PORT idle "
                     "CONNECTIONS SECONDS\n",
                     argv[0], argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const std::string mode = argv[2];
    const int connections = std::max(1, std::atoi(argv[3]));
    if (mode == "idle") return hold_idle(port, connections, std::atoi(argv[4]));
    const long requests = std::max(1L, std::atol(argv[4]));
    const long players = argc > 5 ? std::max(1L, std::atol(argv[5])) : 1;

    std::atomic<long> next{0};
    std::atomic<long> failures{0};
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < connections; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937_64 rng(static_cast<std::uint64_t>(t) * 7919 + 1);
            std::string buf;
            std::string request;
            int fd = connect_to(port);
            auto& mine = latencies[static_cast<std::size_t>(t)];
            for (long i; (i = next.fetch_add(1)) < requests;) {
                if (mode == "read") {
                    request = "GET /getscore.php HTTP/1.1\r\nHost: bench\r\n\r\n";
                } else if (mode == "rank") {
                    const auto id = rng() % static_cast<std::uint64_t>(players);
                    request = "GET /rank.php?player=p" + std::to_string(id) + " HTTP/1.1\r\nHost: bench\r\n\r\n";
                } else {
                    const long id = mode == "new" ? i : static_cast<long>(rng() % static_cast<std::uint64_t>(players));
                    const std::string player = "p" + std::to_string(id);
                    const std::string score = std::to_string(rng() % 100000) + "." + std::to_string(10 + rng() % 90);
                    request = "POST /sendscore.php?player=" + player + "&score=" + score + "&email=" + player +
                              "%40bench.example HTTP/1.1\r\nHost: bench\r\nContent-Length: 0\r\n\r\n";
                }
                bool closing = false;
                const auto t0 = Clock::now();
                int status = fd >= 0 ? exchange(fd, request, buf, closing) : 0;
                if (status == 0) {
                    // The server closed a kept-alive connection between requests: once more on a new one.
                    if (fd >= 0) close(fd);
                    fd = connect_to(port);
                    status = fd >= 0 ? exchange(fd, request, buf, closing) : 0;
                }
                mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                if (status != 200) ++failures;
                if (closing || status == 0) {
                    if (fd >= 0) close(fd);
                    fd = connect_to(port);
                }
            }
            if (fd >= 0) close(fd);
        });
    }
    for (std::thread& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    const auto pct = [&](double p) { return all.empty() ? 0.0 : all[static_cast<std::size_t>(p * (all.size() - 1))]; };
    std::printf(
        "{\"mode\":\"%s\",\"connections\":%d,\"requests\":%ld,\"failures\":%ld,\"seconds\":%.3f,\"per_second\":%.0f,"
        "\"p50_us\":%.0f,\"p99_us\":%.0f,\"max_us\":%.0f}\n",
        mode.c_str(), connections, requests, failures.load(), seconds, static_cast<double>(requests) / seconds,
        pct(0.5), pct(0.99), all.empty() ? 0.0 : all.back());
    return failures.load() == 0 ? 0 : 1;
}
