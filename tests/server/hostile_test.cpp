// The score server against clients that do not play fair, on loopback: floods
// of idle and trickling connections while a real player reads and uploads,
// bodies that never end, requests framed two ways at once, pipelines, and the
// deadlines and connection limits that hold them off.

#include "http_client.hpp"
#include "stored_uploads.hpp"
#include "raw_http.hpp"
#include "server_process.hpp"
#include "temp_dir.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

namespace jetfall::scores::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kUploadLine = "POST /sendscore.php?player=";

std::string upload_request(const std::string& player, const std::string& extra_headers = {})
{
    return kUploadLine + player + "&score=1&email=" + player + " HTTP/1.1\r\nHost: x\r\n" + extra_headers + "\r\n";
}

class HostileClientTest : public ::testing::Test {
protected:
    void start(std::vector<std::string> extra = {})
    {
        std::vector<std::string> a{"--listen",      "127.0.0.1:0", "--db",          dir_ / "scores.db",
                                   "--upload-rate", "0",           "--player-rate", "0"};
        a.insert(a.end(), extra.begin(), extra.end());
        server_.emplace(a);
    }
    int port() const { return server_->port(); }

    long stored_uploads() const { return static_cast<long>(stored_uploads_in(dir_ / "scores.db")); }

    // Descriptors the server holds open: its accepted connections and a few of its own.
    long server_descriptors() const
    {
        DIR* d = opendir(("/proc/" + std::to_string(server_->pid()) + "/fd").c_str());
        if (!d) return -1;
        long n = 0;
        while (readdir(d)) ++n;
        closedir(d);
        return n - 2;
    }

    // The database lives in memory where the machine has a memory file
    // system: the latencies measured are the server's, not those of a disk
    // that every other program on the machine shares.
    static std::filesystem::path memory_folder()
    {
        std::error_code ec;
        return std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                   ? std::filesystem::path("/dev/shm")
                   : std::filesystem::temp_directory_path();
    }

    TempDir dir_{memory_folder()};
    std::optional<ServerProcess> server_;
};

// Connections spread over loopback addresses 127.0.1.1, 127.0.1.2, ..., as
// from many machines: held idle, or trickling a header that never ends, one
// byte per connection at every tick. Closed ones are opened again.
class Flood {
public:
    enum class Kind { Idle, Trickle };

    Flood(int port, int count, int addresses, Kind kind, std::chrono::milliseconds tick = 200ms)
        : port_(port), kind_(kind), tick_(tick), fds_(static_cast<std::size_t>(count), -1), sent_(fds_.size(), 0)
    {
        for (int i = 0; i < count; ++i) from_.push_back("127.0.1." + std::to_string(1 + i % addresses));
        for (std::size_t i = 0; i < fds_.size(); ++i) open(i);
        thread_ = std::thread([this] { loop(); });
    }
    ~Flood()
    {
        stop_ = true;
        thread_.join();
        for (int fd : fds_) {
            if (fd >= 0) close(fd);
        }
    }

    int open_now() const { return open_.load(); }
    long reopened() const { return reopened_.load(); }

private:
    void open(std::size_t i)
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from_[i].c_str(), &local.sin_addr);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            if (fd >= 0) close(fd);
            return;
        }
        fds_[i] = fd;
        sent_[i] = 0;
        ++open_;
    }

    void drop(std::size_t i)
    {
        close(fds_[i]);
        fds_[i] = -1;
        --open_;
    }

    void loop()
    {
        static const std::string header = "GET /getscore.php HTTP/1.1\r\nHost: x\r\n";
        static const std::string filler = "X-Slow: y\r\n";
        std::vector<pollfd> polls;
        while (!stop_) {
            const auto next = Clock::now() + tick_;
            for (std::size_t i = 0; i < fds_.size(); ++i) {
                if (fds_[i] < 0) {
                    open(i);
                    ++reopened_;
                    continue;
                }
                if (kind_ != Kind::Trickle) continue;
                const std::size_t at = sent_[i]++;
                const char byte = at < header.size() ? header[at] : filler[(at - header.size()) % filler.size()];
                if (::send(fds_[i], &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) drop(i);
            }
            polls.clear();
            for (int fd : fds_) polls.push_back({fd, POLLIN, 0});
            poll(polls.data(), polls.size(), 0);
            for (std::size_t i = 0; i < polls.size(); ++i) {
                if (polls[i].fd < 0 || !(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buf[1024];
                if (recv(polls[i].fd, buf, sizeof buf, MSG_DONTWAIT) <= 0) drop(i);
            }
            std::this_thread::sleep_until(next);
        }
    }

    const int port_;
    const Kind kind_;
    const std::chrono::milliseconds tick_;
    std::vector<std::string> from_;
    std::vector<int> fds_;
    std::vector<std::size_t> sent_;
    std::atomic<int> open_{0};
    std::atomic<long> reopened_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Played {
    std::vector<double> ms;
    std::vector<double> upload_ms;
    int uploads_ok = 0;
    int failures = 0;

    static double pct(std::vector<double> v, int p)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[(v.size() - 1) * static_cast<std::size_t>(p) / 100];
    }
    double p99() const { return pct(ms, 99); }
    std::string summary() const
    {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%zu requests: p50 %.1f ms, p99 %.1f ms, max %.1f ms; uploads p99 %.1f ms",
                      ms.size(), pct(ms, 50), pct(ms, 99), pct(ms, 100), pct(upload_ms, 99));
        return buf;
    }
};

// A real player on 127.0.0.1 reading the leaderboard and uploading now and then.
Played play(const std::string& base_url, std::chrono::milliseconds how_long, const std::string& tag)
{
    Played p;
    HttpClient client(base_url);
    const auto end = Clock::now() + how_long;
    for (int i = 0; Clock::now() < end; ++i) {
        const auto t0 = Clock::now();
        const Reply r = i % 3 == 2 ? client.upload(tag + std::to_string(i), std::to_string(i), tag + "@example.org")
                                   : client.get("/getscore.php");
        p.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (i % 3 == 2) p.upload_ms.push_back(p.ms.back());
        if (r.status != 200) ++p.failures;
        if (r.status == 200 && i % 3 == 2) ++p.uploads_ok;
        std::this_thread::sleep_for(5ms);
    }
    return p;
}

TEST_F(HostileClientTest, PlayersAreServedWhileAThousandConnectionsTrickle)
{
    start({"--header-timeout", "2"});
    Flood flood(port(), 1000, 20, Flood::Kind::Trickle);
    std::this_thread::sleep_for(300ms);
    const int held = flood.open_now();
    Played p = play(server_->base_url(), 3500ms, "trickled");
    EXPECT_GE(held, 950);
    EXPECT_GT(flood.reopened(), 500) << "the header deadline cut the trickles off and they came back";
    EXPECT_EQ(p.failures, 0);
    EXPECT_GE(p.ms.size(), 100U);
    EXPECT_LT(p.p99(), 50.0) << p.summary();
    EXPECT_EQ(stored_uploads(), p.uploads_ok);
    std::printf("player beside 1000 trickles: %s\n", p.summary().c_str());
}

TEST_F(HostileClientTest, PlayersAreServedWhileTenThousandConnectionsIdle)
{
    ASSERT_GE(raise_descriptor_limit(), 10500) << "this test needs 10,500 open descriptors";
    start({"--idle-timeout", "60", "--max-connections", "10100"});
    const long before = memory_kib(server_->pid());
    Flood flood(port(), 10000, 40, Flood::Kind::Idle);
    // All of them accepted, not waiting in the listen queue.
    for (int i = 0; i < 100 && server_descriptors() < 10000; ++i) std::this_thread::sleep_for(50ms);
    ASSERT_GE(server_descriptors(), 10000);
    const long held = memory_kib(server_->pid());
    Played p = play(server_->base_url(), 3000ms, "idled");
    EXPECT_EQ(flood.open_now(), 10000);
    EXPECT_EQ(flood.reopened(), 0);
    EXPECT_EQ(p.failures, 0);
    EXPECT_GE(p.ms.size(), 100U);
    EXPECT_LT(p.p99(), 50.0) << p.summary();
    EXPECT_EQ(stored_uploads(), p.uploads_ok);
    std::printf("server memory: %ld KiB at start, %ld KiB holding 10,000 idle connections\n", before, held);
    std::printf("player beside 10,000 idle connections: %s\n", p.summary().c_str());
}

TEST_F(HostileClientTest, EndlessChunkedBodiesAreRefusedAtTheLimit)
{
    start();
    // The program's own pages (the game's simulation, for the replays, among them) are
    // there before any body: what the bodies may add is counted beyond them.
    const long at_start = memory_kib(server_->pid());
    constexpr std::size_t kTotal = 64u << 20;
    constexpr int kAtOnce = 4;
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    std::atomic<std::size_t> most_sent{0};
    std::vector<std::thread> senders;
    std::atomic<int> refused{0};
    for (int s = 0; s < kAtOnce; ++s) {
        senders.emplace_back([&, s] {
            RawConnection c(port());
            ASSERT_TRUE(c.send(kUploadLine + "big" + std::to_string(s) +
                               "&score=1&email=b HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
            std::atomic<bool> done{false};
            std::size_t sent = 0;
            std::thread pump([&] {
                while (!done && sent < kTotal && c.send(chunk)) sent += chunk.size();
            });
            const auto r = c.read_response(20s);
            if (r && r->status == 413) ++refused;
            done = true;
            shutdown(c.fd(), SHUT_RDWR);
            pump.join();
            std::size_t prev = most_sent;
            while (sent > prev && !most_sent.compare_exchange_weak(prev, sent)) {
            }
        });
    }
    for (std::thread& t : senders) t.join();
    EXPECT_EQ(refused.load(), kAtOnce);
    EXPECT_LT(most_sent.load(), kTotal / 4) << "refused long before the body ended";

    const auto declared = raw_exchange(port(), upload_request("big", "Content-Length: 67108864\r\n"));
    ASSERT_TRUE(declared);
    EXPECT_EQ(declared->status, 413) << "a declared length past the limit is refused before any of it is read";

    EXPECT_LT(memory_kib(server_->pid(), "VmHWM:") - at_start, 100 * 1024);
    EXPECT_EQ(stored_uploads(), 0);
}

// A claim reads its body and takes no notice of it.
std::string claim_request(const std::string& player, const std::string& extra_headers = {})
{
    return "POST /claim.php?player=" + player + "&email=" + player + " HTTP/1.1\r\nHost: x\r\n" + extra_headers +
           "\r\n";
}

TEST_F(HostileClientTest, RequestsAreFramedOneWayOnly)
{
    // An upload's body (a run's record) held to the limit of other requests' bodies.
    start({"--record-limit", "1024"});
    const std::string small_chunks = "5\r\nhello\r\n3\r\nabc\r\n0\r\n\r\n";
    const std::string too_many_chunks = "400\r\n" + std::string(0x400, 'x') + "\r\n1\r\nx\r\n0\r\n\r\n";
    const struct {
        const char* why;
        std::string request;
        int status;
    } cases[] = {
        {"both lengths", upload_request("a1", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n") + small_chunks,
         400},
        {"both lengths, coding first",
         upload_request("a2", "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n") + small_chunks, 400},
        {"two lengths", upload_request("a3", "Content-Length: 1\r\nContent-Length: 2\r\n") + "xy", 400},
        {"a coding that is not chunked", upload_request("a4", "Transfer-Encoding: gzip\r\n"), 400},
        {"chunked after another coding", upload_request("a5", "Transfer-Encoding: gzip, chunked\r\n") + small_chunks,
         501},
        {"no Host", kUploadLine + "a6&score=1&email=a HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", upload_request("a7", "Host: y\r\n"), 400},
        {"HTTP/2 in text", "GET /getscore.php HTTP/2.0\r\nHost: x\r\n\r\n", 505},
        {"not HTTP", "HELLO\r\n\r\n", 400},
        {"length past the limit", upload_request("a8", "Content-Length: 1025\r\n") + std::string(1025, 'x'), 413},
        {"chunks past the limit", upload_request("a9", "Transfer-Encoding: chunked\r\n") + too_many_chunks, 413},
        {"POST with no length has no body", upload_request("b1"), 200},
        {"chunks within the limit", claim_request("b2", "Transfer-Encoding: chunked\r\n") + small_chunks, 200},
        {"waits for 100 Continue", claim_request("b3", "Content-Length: 4\r\nExpect: 100-continue\r\n") + "abcd", 200},
        {"claim's length past the limit", claim_request("b4", "Content-Length: 1025\r\n") + std::string(1025, 'x'),
         413},
        {"HTTP/1.0 needs no Host", "GET /getscore.php HTTP/1.0\r\n\r\n", 200},
        {"absolute form", "GET http://x/getscore.php HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"bare LF line ends", "GET /getscore.php HTTP/1.1\nHost: x\n\n", 400},
        {"a folded field", "GET /getscore.php HTTP/1.1\r\nHost: x\r\nX-A: b\r\n c\r\n\r\n", 400},
        {"a folded coding", upload_request("c1", "Transfer-Encoding:\r\n chunked\r\n") + small_chunks, 400},
        {"a folded length", upload_request("c2", "Content-Length:\r\n\t5\r\n") + "hello", 400},
        {"a 9 KB field", "GET /getscore.php HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n",
         431},
        {"a 9 KB target", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
    };
    for (const auto& c : cases) {
        const auto r = raw_exchange(port(), c.request);
        ASSERT_TRUE(r) << c.why;
        EXPECT_EQ(r->status, c.status) << c.why << ": " << r->body;
        if (c.status != 200) {
            EXPECT_EQ(r->header("connection"), "close") << c.why;
        }
    }
    EXPECT_EQ(stored_uploads(), 1);

    const auto plain = raw_exchange(port(), "GET /getscore.php HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string ranges = "Range: bytes=0-";
    for (int i = 0; i < 200; ++i) ranges += ",0-";
    const auto ranged = raw_exchange(port(), "GET /getscore.php HTTP/1.1\r\nHost: x\r\n" + ranges + "\r\n\r\n");
    ASSERT_TRUE(plain && ranged);
    EXPECT_EQ(ranged->status, 200) << "ranges are not served: the whole table comes back";
    EXPECT_EQ(ranged->body, plain->body);
    EXPECT_EQ(ranged->header("content-type"), "text/plain; charset=utf-8");
    EXPECT_EQ(ranged->header("accept-ranges"), "");
}

TEST_F(HostileClientTest, PipelinedRequestsAreAnsweredInOrderAndEachActedOn)
{
    start();
    std::string pipeline;
    for (int i = 0; i < 50; ++i) {
        pipeline += upload_request("p" + std::to_string(i));
        pipeline += "GET /getscore.php HTTP/1.1\r\nHost: x\r\n\r\n";
    }
    RawConnection c(port());
    ASSERT_TRUE(c.send(pipeline));
    for (int i = 0; i < 50; ++i) {
        const auto stored = c.read_response();
        ASSERT_TRUE(stored) << i;
        EXPECT_EQ(stored->status, 200) << i;
        EXPECT_EQ(stored->body, "Score saved");
        const auto board = c.read_response();
        ASSERT_TRUE(board) << i;
        EXPECT_EQ(std::count(board->body.begin(), board->body.end(), '|'), 3 * (i + 1))
            << "the table read after upload " << i << " holds it and every one before";
    }
    EXPECT_EQ(stored_uploads(), 50);
}

TEST_F(HostileClientTest, DeadlinesCountFromTheFirstByteAndTricklesDoNotExtendThem)
{
    start({"--header-timeout", "2", "--idle-timeout", "1"});
    const auto timed = [](const std::function<bool()>& closed) {
        const auto t0 = Clock::now();
        const bool c = closed();
        return c ? std::chrono::duration<double>(Clock::now() - t0).count() : -1.0;
    };
    double silent = 0, trickled = 0, kept_alive = 0;
    std::thread a([&] {
        RawConnection c(port());
        silent = timed([&] { return c.closed_within(6s); });
    });
    std::thread b([&] {
        RawConnection c(port());
        const std::string request = "GET /getscore.php HTTP/1.1\r\nHost: x\r\nX-Slow: abcdefghijklmnopqrstuvwxyz\r\n";
        trickled = timed([&] {
            for (char byte : request) {
                if (!c.send(std::string_view(&byte, 1))) return true;
                if (c.closed_within(250ms)) return true;
            }
            return c.closed_within(6s);
        });
    });
    std::thread k([&] {
        RawConnection c(port());
        ASSERT_TRUE(c.send("GET /getscore.php HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_TRUE(c.read_response());
        kept_alive = timed([&] { return c.closed_within(6s); });
    });
    a.join();
    b.join();
    k.join();
    EXPECT_GT(silent, 0.5);
    EXPECT_LT(silent, 3.0);
    EXPECT_GT(trickled, 1.5);
    EXPECT_LT(trickled, 4.0) << "a byte every 250 ms would take 16 s to finish the header";
    EXPECT_GT(kept_alive, 0.5);
    EXPECT_LT(kept_alive, 3.0);
}

TEST_F(HostileClientTest, ConnectionsBeyondTheLimitsAreTurnedAway)
{
    start({"--max-per-address", "3", "--max-connections", "5"});
    const auto served = [&](RawConnection& c) {
        if (!c.send("GET /getscore.php HTTP/1.1\r\nHost: x\r\n\r\n")) return false;
        const auto r = c.read_response(5s);
        return r && r->status == 200;
    };
    // Turned away: answered 503 at once, or closed, but never served.
    const auto turned_away = [&](RawConnection& c) {
        const auto r = c.read_response(5s);
        if (r && r->status != 503) return false;
        return !served(c) && c.closed_within(5s);
    };
    std::vector<std::unique_ptr<RawConnection>> same;
    for (int i = 0; i < 3; ++i) {
        same.push_back(std::make_unique<RawConnection>(port(), "127.0.0.7"));
        ASSERT_TRUE(served(*same.back())) << i;
    }
    RawConnection fourth(port(), "127.0.0.7");
    EXPECT_TRUE(turned_away(fourth)) << "a fourth from one address";
    RawConnection other1(port(), "127.0.0.8");
    RawConnection other2(port(), "127.0.0.8");
    EXPECT_TRUE(served(other1));
    EXPECT_TRUE(served(other2));
    // A full house makes room: the sixth is served, and an idle kept-alive
    // connection is closed for it. Under pressure the idle deadline drops to a
    // second, so on a slow machine more of them may go by then.
    RawConnection sixth(port(), "127.0.0.9");
    EXPECT_TRUE(served(sixth)) << "a sixth in all";
    int closed = 0;
    for (RawConnection* c : {same[0].get(), same[1].get(), same[2].get(), &other1, &other2}) {
        closed += c->closed_within(500ms) ? 1 : 0;
    }
    EXPECT_GE(closed, 1);

    same.pop_back();
    bool again = false;
    for (int i = 0; i < 40 && !again; ++i) {
        std::this_thread::sleep_for(50ms);
        RawConnection c(port(), "127.0.0.9");
        again = served(c);
    }
    EXPECT_TRUE(again) << "a closed connection frees its place";
}

TEST_F(HostileClientTest, TrustedProxiesAreNotLimitedPerAddress)
{
    start({"--max-per-address", "2", "--trusted-proxy", "127.0.0.10"});
    std::vector<std::unique_ptr<RawConnection>> held;
    for (const char* from : {"127.0.0.10", "127.0.0.10", "127.0.0.10", "127.0.0.10", "127.0.0.11", "127.0.0.11"}) {
        held.push_back(std::make_unique<RawConnection>(port(), from));
        ASSERT_TRUE(held.back()->send("GET /getscore.php HTTP/1.1\r\nHost: x\r\n\r\n"));
        const auto r = held.back()->read_response(5s);
        ASSERT_TRUE(r) << from;
        EXPECT_EQ(r->status, 200) << from;
    }
    RawConnection third(port(), "127.0.0.11");
    ASSERT_TRUE(third.connected());
    third.send("GET /getscore.php HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto r = third.read_response(5s);
    EXPECT_TRUE(!r || r->status == 503);
}

}  // namespace
}  // namespace jetfall::scores::testing

namespace jetfall::scores::testing {
namespace {

// The house full twice over: 10,000 idle and 10,000 trickling connections
// from 50 addresses while the server holds 10,000. The ones that give least
// make room, so a real player's every read and upload gets through.
TEST_F(HostileClientTest, PlayersAreServedBesideTwentyThousandIdleAndTricklingConnections)
{
    ASSERT_GE(raise_descriptor_limit(), 10500) << "this test needs 10,500 open descriptors";
    start({"--idle-timeout", "60", "--max-per-address", "1000"});
    // The trickles come from a process of their own, with descriptors of its own.
    const pid_t trickler = fork();
    if (trickler == 0) {
        {
            // Until the test is over (the reaper ends it), however long the house takes to fill.
            Flood trickle(port(), 10000, 50, Flood::Kind::Trickle);
            std::this_thread::sleep_for(60s);
        }
        _exit(0);
    }
    ASSERT_GT(trickler, 0);
    struct Reaper {
        pid_t pid;
        ~Reaper()
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{trickler};
    Flood idle(port(), 10000, 50, Flood::Kind::Idle);
    // A slow build on a busy machine takes a while to accept twenty thousand. Once
    // full, the count dips and fills again as the server closes connections to make
    // room, so the fullest it was seen is what tells.
    long fullest = 0;
    for (int i = 0; i < 600 && fullest < 9900; ++i) {
        fullest = std::max(fullest, server_descriptors());
        if (fullest < 9900) std::this_thread::sleep_for(50ms);
    }
    ASSERT_GE(fullest, 9900) << "the house is full";
    std::this_thread::sleep_for(500ms);
    Played p = play(server_->base_url(), 3000ms, "besieged");
    EXPECT_EQ(p.failures, 0) << p.summary();
    EXPECT_GE(p.ms.size(), 100U);
    EXPECT_LT(p.p99(), 50.0) << p.summary();
    EXPECT_GT(idle.reopened(), 1000) << "idle connections were closed to make room";
    EXPECT_EQ(stored_uploads(), p.uploads_ok);
    std::printf("player beside 10,000 idle and 10,000 trickling connections: %s\n", p.summary().c_str());
}

// A TLS client that writes and reads on one thread, as a phone's browser does.
class TlsConnection {
public:
    explicit TlsConnection(int port, const std::string& from = "127.0.0.1") : raw_(port, from)
    {
        // A write to a connection the server has closed fails, not kills.
        signal(SIGPIPE, SIG_IGN);
        ctx_ = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_verify(ctx_, SSL_VERIFY_NONE, nullptr);
        ssl_ = SSL_new(ctx_);
        SSL_set_fd(ssl_, raw_.fd());
        ok_ = raw_.connected() && SSL_connect(ssl_) == 1;
    }
    ~TlsConnection()
    {
        SSL_free(ssl_);
        SSL_CTX_free(ctx_);
    }
    bool ok() const { return ok_; }
    int fd() const { return raw_.fd(); }
    // What SSL_read gives: bytes, or 0 or less at the end.
    int read(char* buf, int size) { return SSL_read(ssl_, buf, size); }
    bool send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const int n = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // An answer has come (not only a session ticket, which TLS 1.3 sends
    // after the handshake).
    bool readable()
    {
        pollfd p{raw_.fd(), POLLIN, 0};
        if (SSL_pending(ssl_) > 0) return true;
        if (poll(&p, 1, 0) <= 0) return false;
        const int flags = fcntl(raw_.fd(), F_GETFL);
        fcntl(raw_.fd(), F_SETFL, flags | O_NONBLOCK);
        char byte = 0;
        const int n = SSL_peek(ssl_, &byte, 1);
        const bool answer = n > 0 || SSL_get_error(ssl_, n) != SSL_ERROR_WANT_READ;
        fcntl(raw_.fd(), F_SETFL, flags);
        return answer;
    }
    // The status of the answer, 0 when the connection ended (or was reset) first.
    int status()
    {
        std::string got;
        char buf[4096];
        while (got.find("\r\n") == std::string::npos) {
            const int n = SSL_read(ssl_, buf, sizeof buf);
            if (n <= 0) return 0;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got.starts_with("HTTP/1.1 ") ? std::atoi(got.c_str() + 9) : 0;
    }

private:
    RawConnection raw_;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    bool ok_ = false;
};

class TlsHostileClientTest : public HostileClientTest {
protected:
    void start_tls(std::vector<std::string> extra = {})
    {
        const Finished f = run_to_end({dir_ / "tls"}, std::chrono::seconds(60), JETFALL_MAKE_CERT);
        ASSERT_EQ(f.exit_code, 0) << f.output;
        extra.insert(extra.end(), {"--tls-cert", dir_ / "tls/server.pem", "--tls-key", dir_ / "tls/server.key"});
        start(extra);
    }
};

// Each oversize chunked upload gets its 413, whether or not its client is
// still sending when the answer comes: the connection closes gracefully.
TEST_F(TlsHostileClientTest, OversizeChunkedUploadsGetTheirAnswerBeforeTheClose)
{
    start_tls();
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    std::atomic<int> refused{0};
    std::vector<std::thread> senders;
    for (int s = 0; s < 30; ++s) {
        senders.emplace_back([&, s] {
            TlsConnection c(port());
            if (!c.ok()) return;
            c.send(kUploadLine + "big" + std::to_string(s) +
                   "&score=1&email=b HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
            // It looks for an answer between pieces of 256 KiB, as a browser
            // between the writes it gives the system.
            for (int i = 0; i < 64 && !c.readable(); ++i) {
                if (!c.send(chunk + chunk + chunk + chunk)) break;
            }
            if (c.status() == 413) ++refused;
        });
    }
    for (std::thread& t : senders) t.join();
    EXPECT_EQ(refused.load(), 30);
    EXPECT_EQ(stored_uploads(), 0);
}

// A TLS connection whose client says nothing, or only the start of its
// ClientHello, holds no TLS state.
TEST_F(TlsHostileClientTest, StalledHandshakesCostLittle)
{
    ASSERT_GE(raise_descriptor_limit(), 5500) << "this test needs 5,500 open descriptors";
    start_tls({"--io-timeout", "60"});
    const long before = memory_kib(server_->pid());
    const std::string part_of_hello("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11);
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 5000; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(port(), "127.0.2." + std::to_string(1 + i % 25)));
        if (i % 2) stalled.back()->send(part_of_hello);
    }
    for (int i = 0; i < 100 && server_descriptors() < 5000; ++i) std::this_thread::sleep_for(50ms);
    ASSERT_GE(server_descriptors(), 5000);
    const long held = memory_kib(server_->pid());
    EXPECT_LT((held - before) * 1024 / 5000, 8 * 1024) << before << " KiB before, " << held << " KiB holding them";
    HttpClient trusting(server_->base_url(), dir_ / "tls/ca.pem");
    EXPECT_EQ(trusting.get("/getscore.php").status, 200);
    std::printf("server memory: %ld KiB at start, %ld KiB holding 5,000 stalled handshakes\n", before, held);
}

// A ClientHello that comes in pieces, a while apart, still makes a
// handshake and a request.
TEST_F(TlsHostileClientTest, AHelloInPiecesStillMakesAHandshake)
{
    start_tls();
    RawConnection raw(port());
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL* ssl = SSL_new(ctx);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl, in, out);
    SSL_set_connect_state(ssl);
    const auto pending = [&] {
        char* data = nullptr;
        const long n = BIO_get_mem_data(out, &data);
        std::string bytes(data, static_cast<std::size_t>(std::max(0L, n)));
        (void)BIO_reset(out);
        return bytes;
    };
    SSL_do_handshake(ssl);
    const std::string hello = pending();
    ASSERT_GT(hello.size(), 30U);
    ASSERT_TRUE(raw.send(hello.substr(0, 3)));
    std::this_thread::sleep_for(150ms);
    ASSERT_TRUE(raw.send(hello.substr(3, 20)));
    std::this_thread::sleep_for(150ms);
    ASSERT_TRUE(raw.send(hello.substr(23)));
    std::string answer;
    bool asked = false;
    const auto until = Clock::now() + 5s;
    while (Clock::now() < until && answer.find("\r\n\r\n") == std::string::npos) {
        if (SSL_is_init_finished(ssl) && !asked) {
            const std::string request = "GET /getscore.php HTTP/1.1\r\nHost: x\r\n\r\n";
            SSL_write(ssl, request.data(), static_cast<int>(request.size()));
            asked = true;
        }
        if (const std::string bytes = pending(); !bytes.empty()) {
            ASSERT_TRUE(raw.send(bytes));
        }
        pollfd p{raw.fd(), POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[4096];
        const ssize_t n = recv(raw.fd(), buf, sizeof buf, 0);
        if (n <= 0) break;
        BIO_write(in, buf, static_cast<int>(n));
        if (!SSL_is_init_finished(ssl)) {
            SSL_do_handshake(ssl);
            continue;
        }
        for (int got; (got = SSL_read(ssl, buf, sizeof buf)) > 0;) answer.append(buf, static_cast<std::size_t>(got));
    }
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer;
}

// The first flight of a real client's handshake: its ClientHello.
std::string client_hello()
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL* ssl = SSL_new(ctx);
    BIO* out = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl, BIO_new(BIO_s_mem()), out);
    SSL_set_connect_state(ssl);
    SSL_do_handshake(ssl);
    char* data = nullptr;
    const long n = BIO_get_mem_data(out, &data);
    std::string hello(data, static_cast<std::size_t>(std::max(0L, n)));
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    return hello;
}

// Clients that say their whole hello and then nothing more hold a place
// among the handshakes a loop makes at once for a moment only: a player's
// handshake beside hundreds of them goes ahead long before their deadline,
// and those that hang up mid-handshake free their connections at once.
TEST_F(TlsHostileClientTest, HandshakesStalledAfterTheirHelloHoldUpNobody)
{
    start_tls({"--io-timeout", "30"});
    // The database's files are open once a first request has read it.
    {
        TlsConnection first(port());
        ASSERT_TRUE(first.send("GET /getscore.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        ASSERT_EQ(first.status(), 200);
    }
    long before = server_descriptors();
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(50ms);
        before = std::min(before, server_descriptors());
    }
    const std::string hello = client_hello();
    ASSERT_GT(hello.size(), 30U);
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 200; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(port()));
        ASSERT_TRUE(stalled.back()->send(hello));
    }
    // Each has had the server's answer to its hello: its handshake has begun.
    for (const auto& c : stalled) {
        pollfd p{c->fd(), POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 10000), 1);
    }
    const auto asked = Clock::now();
    TlsConnection player(port());
    ASSERT_TRUE(player.ok());
    ASSERT_TRUE(player.send("GET /getscore.php HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(player.status(), 200);
    EXPECT_LT(Clock::now() - asked, 10s) << "the player waited for the stalled handshakes' deadline";
    stalled.clear();
    for (int i = 0; i < 100 && server_descriptors() > before + 1; ++i) std::this_thread::sleep_for(50ms);
    EXPECT_LE(server_descriptors(), before + 1) << "connections closed mid-handshake are still held";
}

// A file far larger than what the sockets hold, to a client that takes it
// slowly: it goes out a record at a time as the client makes room, and
// arrives whole.
TEST_F(TlsHostileClientTest, ALargeAnswerToASlowReaderArrivesWhole)
{
    const std::filesystem::path web = dir_ / "web";
    std::filesystem::create_directories(web);
    std::string file(12 << 20, '\0');
    std::uint32_t x = 12345;
    for (char& c : file) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    std::ofstream(web / "big.data", std::ios::binary) << file;
    start_tls({"--web", web});
    TlsConnection c(port());
    ASSERT_TRUE(c.ok());
    const int small = 32 * 1024;
    setsockopt(c.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_TRUE(c.send("GET /big.data HTTP/1.1\r\nHost: x\r\n\r\n"));
    std::string got;
    char buf[16384];
    std::size_t header_end = std::string::npos;
    std::size_t length = 0;
    for (int n; (n = c.read(buf, sizeof buf)) > 0;) {
        got.append(buf, static_cast<std::size_t>(n));
        if (header_end == std::string::npos && (header_end = got.find("\r\n\r\n")) != std::string::npos) {
            const std::size_t field = got.find("Content-Length: ");
            ASSERT_LT(field, header_end) << got.substr(0, header_end);
            length = std::stoul(got.substr(field + 16));
        }
        if (header_end != std::string::npos && got.size() >= header_end + 4 + length) break;
        // A slow phone: the server's writes stop on a full socket again and again.
        if (got.size() % (256 * 1024) < sizeof buf) std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(header_end, std::string::npos);
    EXPECT_TRUE(got.starts_with("HTTP/1.1 200 ")) << got.substr(0, header_end);
    ASSERT_EQ(length, file.size());
    ASSERT_EQ(got.size(), header_end + 4 + length);
    EXPECT_TRUE(got.compare(header_end + 4, length, file) == 0) << "the file came changed";
}

// Uploads waiting on a locked database fill every worker; files and the
// leaderboard are answered all the same, long before the uploads give up.
TEST_F(HostileClientTest, ALockedDatabaseDelaysNeitherFilesNorTheLeaderboard)
{
    const std::filesystem::path web = dir_ / "web";
    std::filesystem::create_directories(web);
    std::ofstream(web / "index.html") << "<!doctype html><title>Jetfall</title>";
    start({"--web", web, "--busy-timeout", "3000"});
    ASSERT_EQ(raw_exchange(port(), upload_request("first"))->status, 200);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "scores.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<std::unique_ptr<RawConnection>> uploads;
    for (int i = 0; i < 70; ++i) {
        uploads.push_back(std::make_unique<RawConnection>(port()));
        ASSERT_TRUE(uploads.back()->send(upload_request("locked" + std::to_string(i))));
    }
    std::this_thread::sleep_for(200ms);
    const auto page = raw_exchange(port(), "GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto board = raw_exchange(port(), "GET /getscore.php HTTP/1.1\r\nHost: x\r\n\r\n");
    int waiting = 0;
    for (const auto& u : uploads) {
        pollfd p{u->fd(), POLLIN, 0};
        waiting += poll(&p, 1, 0) == 0 ? 1 : 0;
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_TRUE(page && board);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(board->status, 200);
    EXPECT_EQ(board->body.substr(0, 6), "first|");
    EXPECT_EQ(waiting, 70) << "the page and the table came while every upload still waited";
    for (const auto& u : uploads) {
        const auto r = u->read_response(10s);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->status == 503 || r->status == 200) << r->status;
    }
}

}  // namespace
}  // namespace jetfall::scores::testing
