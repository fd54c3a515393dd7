// The HTTP layer's hand-off, in this process with a handler of the test's:
// a request answered later from another thread, in order on its connection,
// and the ways a handler can fail it (throwing, dropping the reply) without
// hanging the connection or the server's end.

#include "http_server.hpp"
#include "raw_http.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace jetfall::scores::testing {
namespace {

using namespace std::chrono_literals;

// "/later?TEXT" is answered TEXT from a thread of the handler's a little
// later; "/throw" throws on the loop; "/drop" lets its reply go unsent;
// anything else is answered at once.
class LaterHandler final : public RequestHandler {
public:
    LaterHandler()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              for (;;) {
                  cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                  if (queue_.empty()) return;
                  auto [text, reply] = std::move(queue_.front());
                  queue_.pop_front();
                  lock.unlock();
                  std::this_thread::sleep_for(20ms);
                  reply(HttpAnswer::text(200, text));
                  lock.lock();
              }
          })
    {
    }
    ~LaterHandler() override
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

    bool hands_off(const HttpRequest& req) const override { return req.path() != "/now"; }
    bool waits(const HttpRequest&) const override { return false; }
    HttpAnswer answer(const HttpRequest&) override { return HttpAnswer::text(200, "now"); }
    void hand_off(HttpRequest&& req, HttpReply reply) override
    {
        if (req.path() == "/throw") throw std::runtime_error("the handler failed");
        if (req.path() == "/drop") return;
        {
            const std::lock_guard lock(mutex_);
            queue_.emplace_back(std::string(req.query()), std::move(reply));
        }
        cv_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::pair<std::string, HttpReply>> queue_;
    bool stop_ = false;
    std::thread thread_;
};

TEST(HandOff, AnswersComeBackInOrderAndFailuresEndOnlyTheirRequest)
{
    LaterHandler handler;
    HttpServer server(handler, HttpLimits{}, 2, 4, nullptr, {});
    const int port = server.listen("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    std::thread runner([&] { server.run(); });

    {
        // Pipelined: the one answered later still comes first.
        RawConnection c(port);
        ASSERT_TRUE(c.send("GET /later?first HTTP/1.1\r\nHost: x\r\n\r\nGET /now HTTP/1.1\r\nHost: x\r\n\r\n"));
        const auto first = c.read_response(5s);
        const auto second = c.read_response(5s);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->body, "first");
        EXPECT_EQ(second->body, "now");

        ASSERT_TRUE(c.send("GET /throw HTTP/1.1\r\nHost: x\r\n\r\n"));
        const auto failed = c.read_response(5s);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->status, 503);
        EXPECT_EQ(failed->body, "Connection error");
        ASSERT_TRUE(c.send("GET /later?again HTTP/1.1\r\nHost: x\r\n\r\n"));
        const auto again = c.read_response(5s);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->body, "again");
    }
    {
        // A reply dropped unsent closes its connection rather than holding it.
        RawConnection c(port);
        ASSERT_TRUE(c.send("GET /drop HTTP/1.1\r\nHost: x\r\n\r\n"));
        EXPECT_TRUE(c.closed_within(5s));
    }
    // One still being answered when the server stops: it ends all the same.
    RawConnection pending(port);
    ASSERT_TRUE(pending.send("GET /later?late HTTP/1.1\r\nHost: x\r\n\r\n"));
    std::this_thread::sleep_for(5ms);
    const auto t0 = std::chrono::steady_clock::now();
    server.stop();
    runner.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
}

}  // namespace
}  // namespace jetfall::scores::testing
