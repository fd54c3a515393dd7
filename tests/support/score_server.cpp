/*
 * Gives tests two kinds of HTTP peer: a child process running the real score program, and a thread
 * inside the test process that sends one fixed reply. Both ask for port 0, so the system picks a
 * free one, and both know the real port before their constructor returns: the child's comes from
 * the line it prints, the thread's from its own socket. The destructors end the process or the
 * thread, so a server lives as long as its object.
 */
#include "support/score_server.hpp"

#include "support/child_process.hpp"
#include "support/scenario.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace testsupport {

ScoreServer::ScoreServer(bool tls, const std::vector<std::string>& extra) : dir_(freshDir("-scores"))
{
    std::vector<std::string> words = {"--listen", "127.0.0.1:0", "--db", (dir_ / "scores.db").string()};
    if (tls) {
        const std::string cert = std::string("sh ") + JETFALL_MAKE_CERT + " '" + (dir_ / "tls").string() + "'";
        if (std::system(cert.c_str()) != 0) throw std::runtime_error("make-cert.sh failed");
        words.insert(words.end(), {"--tls-cert", (dir_ / "tls" / "server.pem").string(), "--tls-key",
                                   (dir_ / "tls" / "server.key").string()});
    }
    words.insert(words.end(), extra.begin(), extra.end());
    int out = -1;
    pid_ = spawnWithStdout(JETFALL_SCORES_BIN, words, out);
    // Sanitizer builds start slowly; a healthy server is up long before this.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string text;
    const std::string marker = "listening on ";
    while (std::chrono::steady_clock::now() < deadline) {
        const auto at = text.find(marker);
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) break;
        pollfd p{out, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[512];
        const ssize_t n = read(out, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    close(out);
    const auto at = text.find(marker);
    const auto end = at == std::string::npos ? at : text.find('\n', at);
    if (end == std::string::npos) {
        // A constructor that throws gets no destructor call, so the child is killed and reaped
        // here.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        throw std::runtime_error("the score server did not start: " + text);
    }
    url_ = text.substr(at + marker.size(), end - at - marker.size());
    if (url_.empty() || url_.back() != '/') url_ += '/';
}

ScoreServer::~ScoreServer()
{
    // kill() with 0 or -1 would signal a whole group of processes, not one child.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Allows 200 waits of 20 ms, about four seconds, for a clean exit. Once the child is reaped
    // here, the next waitpid returns -1, not 0, so SIGKILL goes only to one still running.
    for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(20000);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
}

std::vector<std::string> ScoreServer::gameArgs() const
{
    return {"--score-server", url_, "--score-ca", ca()};
}

CannedServer::CannedServer(int status, std::string body, bool silent)
    : status_(status), body_(std::move(body)), silent_(silent)
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 16) != 0)
        throw std::runtime_error("cannot listen on loopback");
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, since serve() uses the listener and the fields set above.
    thread_ = std::thread([this] { serve(); });
}

CannedServer::~CannedServer()
{
    stop_ = true;
    // serve() fills held_ without the lock, so the thread must be over before the sockets are
    // closed.
    thread_.join();
    for (int fd : held_) close(fd);
    close(listener_);
}

std::vector<std::string> CannedServer::requests() const
{
    const std::lock_guard lock(mutex_);
    return requests_;
}

void CannedServer::serve()
{
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // The request's head, as far as it comes within a second.
        std::string head;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (head.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd q{fd, POLLIN, 0};
            if (poll(&q, 1, 50) <= 0) continue;
            char buf[2048];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            head.append(buf, static_cast<std::size_t>(n));
        }
        {
            const std::lock_guard lock(mutex_);
            // With no line end in the head, find gives npos and the whole head is kept, even an
            // empty one.
            requests_.push_back(head.substr(0, head.find("\r\n")));
        }
        if (silent_) {
            // Closing the socket would end the client's wait, so it stays open until the
            // destructor.
            held_.push_back(fd);
            continue;
        }
        const std::string reply = "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Type: text/plain\r\n" +
                                  "Content-Length: " + std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" +
                                  body_;
        std::size_t sent = 0;
        while (sent < reply.size()) {
            // MSG_NOSIGNAL turns a vanished client into an error return; SIGPIPE would by default
            // kill the test process.
            const ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        close(fd);
    }
}

}  // namespace testsupport
