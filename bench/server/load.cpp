// jetfall-scores-load: a load generator for the score server. Keeps one
// HTTP/1.1 keep-alive connection per thread, sends a fixed number of
// leaderboard reads or score uploads, and prints the rate and the latency
// percentiles as one JSON line.
//   jetfall-scores-load PORT read|new|again|rank CONNECTIONS REQUESTS [PLAYERS]
//   jetfall-scores-load PORT idle CONNECTIONS SECONDS
//   jetfall-scores-load PORT flood idle|trickle|hello CONNECTIONS SECONDS [ADDRESS_BLOCK]
//   jetfall-scores-load PORT player SECONDS
// "new" uploads REQUESTS players never seen before (p0, p1, ...); "again"
// uploads new scores of the PLAYERS players already there; "rank" asks the
// places of players among p0 ... p(PLAYERS-1). "idle" opens
// CONNECTIONS connections from 127.0.1.1, 127.0.1.2, ... (200 per address),
// sends nothing on them for SECONDS and tells how many the server kept.
// "flood" holds hostile connections from 127.0.ADDRESS_BLOCK.x and opens
// again the ones the server closes; "player" is a real player beside them.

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

// Hostile connections from 127.0.B.1, 127.0.B.2, ... (200 per address):
// "idle" ones send nothing, "trickle" ones a byte of a header that never ends
// at every tick, "hello" ones the first 11 bytes of a TLS ClientHello and then
// nothing. Closed ones are opened again at the next tick. Ends by itself.
int flood(int port, const std::string& kind, int connections, int seconds, int block)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    static const std::string header = "GET /getscore.php HTTP/1.1\r\nHost: x\r\n";
    static const std::string filler = "X-Slow: y\r\n";
    static const std::string hello("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11);
    std::vector<int> fds(static_cast<std::size_t>(connections), -1);
    std::vector<std::size_t> sent(fds.size(), 0);
    std::vector<std::string> from;
    for (int i = 0; i < connections; ++i) {
        from.push_back("127.0." + std::to_string(block) + "." + std::to_string(1 + i / 200));
    }
    long opened = 0;
    const auto open_one = [&](std::size_t i) {
        fds[i] = connect_to(port, from[i].c_str());
        sent[i] = 0;
        if (fds[i] < 0) return;
        ++opened;
        if (kind == "hello") send(fds[i], hello.data(), hello.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    };
    for (std::size_t i = 0; i < fds.size(); ++i) open_one(i);
    const long first = opened;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::vector<pollfd> polls;
    while (Clock::now() < end) {
        const auto next = Clock::now() + std::chrono::milliseconds(200);
        for (std::size_t i = 0; i < fds.size() && Clock::now() < end; ++i) {
            if (fds[i] < 0) {
                open_one(i);
                continue;
            }
            if (kind != "trickle") continue;
            const std::size_t at = sent[i]++;
            const char byte = at < header.size() ? header[at] : filler[(at - header.size()) % filler.size()];
            if (send(fds[i], &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
                close(fds[i]);
                fds[i] = -1;
            }
        }
        polls.clear();
        for (int fd : fds) polls.push_back({fd, POLLIN, 0});
        poll(polls.data(), polls.size(), 0);
        for (std::size_t i = 0; i < polls.size(); ++i) {
            if (polls[i].fd < 0 || !(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[1024];
            if (recv(polls[i].fd, buf, sizeof buf, MSG_DONTWAIT) <= 0) {
                close(fds[i]);
                fds[i] = -1;
            }
        }
        std::this_thread::sleep_until(std::min(next, end));
    }
    long held = 0;
    for (int fd : fds) {
        if (fd >= 0) {
            ++held;
            close(fd);
        }
    }
    std::printf("{\"mode\":\"flood\",\"kind\":\"%s\",\"connections\":%d,\"first_opened\":%ld,\"reopened\":%ld,"
                "\"held_at_end\":%ld}\n",
                kind.c_str(), connections, first, opened - first, held);
    return 0;
}

// A real player on 127.0.0.1: a kept-alive connection, a leaderboard read
// every 5 ms and an upload every third request, a new connection when the
// server closes one. Counts what was answered 200 and what was not.
int player(int port, int seconds)
{
    std::string buf;
    int fd = connect_to(port);
    long reads = 0, reads_ok = 0, uploads = 0, uploads_ok = 0;
    std::vector<double> ms;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (long i = 0; Clock::now() < end; ++i) {
        const bool upload = i % 3 == 2;
        const std::string request =
            upload ? "POST /sendscore.php?player=player" + std::to_string(i) + "&score=1&email=player" +
                         std::to_string(i) + "%40bench.example HTTP/1.1\r\nHost: bench\r\nContent-Length: 0\r\n\r\n"
                   : std::string("GET /getscore.php HTTP/1.1\r\nHost: bench\r\n\r\n");
        bool closing = false;
        const auto t0 = Clock::now();
        int status = fd >= 0 ? exchange(fd, request, buf, closing) : 0;
        if (status == 0) {
            // A kept-alive connection closed between requests: once more on a new one.
            if (fd >= 0) close(fd);
            fd = connect_to(port);
            status = fd >= 0 ? exchange(fd, request, buf, closing) : 0;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        (upload ? uploads : reads) += 1;
        if (status == 200) (upload ? uploads_ok : reads_ok) += 1;
        if (closing || status != 200) {
            if (fd >= 0) close(fd);
            fd = connect_to(port);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fd >= 0) close(fd);
    std::sort(ms.begin(), ms.end());
    const auto pct = [&](double p) { return ms.empty() ? 0.0 : ms[static_cast<std::size_t>(p * (ms.size() - 1))]; };
    std::printf("{\"mode\":\"player\",\"reads\":%ld,\"reads_ok\":%ld,\"uploads\":%ld,\"uploads_ok\":%ld,"
                "\"p50_ms\":%.2f,\"p99_ms\":%.2f,\"max_ms\":%.2f}\n",
                reads, reads_ok, uploads, uploads_ok, pct(0.5), pct(0.99), ms.empty() ? 0.0 : ms.back());
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s PORT read|new|again|rank CONNECTIONS REQUESTS [PLAYERS]\n       %s PORT idle "
                     "CONNECTIONS SECONDS\n       %s PORT flood idle|trickle|hello CONNECTIONS SECONDS "
                     "[ADDRESS_BLOCK]\n       %s PORT player SECONDS\n",
                     argv[0], argv[0], argv[0], argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const std::string mode = argv[2];
    if (mode == "player") return player(port, std::atoi(argv[3]));
    if (mode == "flood" && argc >= 6) {
        return flood(port, argv[3], std::atoi(argv[4]), std::atoi(argv[5]), argc > 6 ? std::atoi(argv[6]) : 1);
    }
    if (argc < 5) {
        std::fprintf(stderr, "%s: %s needs CONNECTIONS and a count\n", argv[0], mode.c_str());
        return 2;
    }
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
