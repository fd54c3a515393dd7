// The score server against clients that do not play fair, on loopback: floods
// of idle and trickling connections while a real player reads and uploads,
// bodies that never end, requests framed two ways at once, pipelines, and the
// deadlines and connection limits that hold them off.

#include "http_client.hpp"
#include "raw_http.hpp"
#include "server_process.hpp"
#include "temp_dir.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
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
        std::vector<std::string> a{"--listen", "127.0.0.1:0", "--db", dir_ / "scores.db", "--upload-rate", "0"};
        a.insert(a.end(), extra.begin(), extra.end());
        server_.emplace(a);
    }
    int port() const { return server_->port(); }

    long stored_uploads() const
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2((dir_ / "scores.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM scores", -1, &stmt, nullptr);
        const long n = sqlite3_step(stmt) == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(stmt, 0)) : -1;
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return n;
    }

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

    EXPECT_LT(memory_kib(server_->pid(), "VmHWM:"), 100 * 1024);
    EXPECT_EQ(stored_uploads(), 0);
}

TEST_F(HostileClientTest, RequestsAreFramedOneWayOnly)
{
    start();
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
        {"chunks within the limit", upload_request("b2", "Transfer-Encoding: chunked\r\n") + small_chunks, 200},
        {"waits for 100 Continue", upload_request("b3", "Content-Length: 4\r\nExpect: 100-continue\r\n") + "abcd", 200},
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
    EXPECT_EQ(stored_uploads(), 3);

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
    // A full house makes room: the sixth is served, and one of the idle
    // kept-alive connections is closed for it.
    RawConnection sixth(port(), "127.0.0.9");
    EXPECT_TRUE(served(sixth)) << "a sixth in all";
    int closed = 0;
    for (RawConnection* c : {same[0].get(), same[1].get(), same[2].get(), &other1, &other2}) {
        closed += c->closed_within(500ms) ? 1 : 0;
    }
    EXPECT_EQ(closed, 1);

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
