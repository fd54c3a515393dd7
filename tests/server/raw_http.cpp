/*
 * Talks HTTP/1.1 over a plain loopback socket, so that tests decide each byte sent and see the
 * response as it came. Reading goes through buffer_: fill adds what the socket delivers before a
 * deadline, and read_response cuts one response off the front, leaving later bytes for the next
 * call, so pipelined responses come out in order. Two helpers besides read a process's memory
 * figures and raise this process's descriptor limit.
 */
#include "raw_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace jetfall::scores::testing {

// Binding to `from` before connecting sets the address the server sees; the port stays 0, so the
// system picks one. After a failure fd_ is -1 and the destructor closes nothing.
RawConnection::RawConnection(int port, const std::string& from)
{
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    // Without this, small pieces of a request could be held back and joined.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection()
{
    if (fd_ >= 0) close(fd_);
}

bool RawConnection::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // If the peer has closed, MSG_NOSIGNAL makes this return false instead of ending the test
        // process with SIGPIPE. A send may take only part, hence the loop.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Waits for one read at most. False means deadline, close or error alike.
bool RawConnection::fill(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[65536];
    const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

std::optional<RawResponse> RawConnection::read_response(std::chrono::milliseconds limit, bool head)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
        if (!fill(deadline)) return std::nullopt;
    }
    RawResponse r;
    std::istringstream lines(buffer_.substr(0, end));
    std::string line;
    std::getline(lines, line);
    // "HTTP/1.1 " is nine characters and the status three more, so the number starts at offset 9.
    if (line.size() < 12 || !line.starts_with("HTTP/1.1 ")) return std::nullopt;
    r.status = std::atoi(line.c_str() + 9);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::size_t value = colon + 1;
        while (value < line.size() && line[value] == ' ') ++value;
        r.headers[name] = line.substr(value);
    }
    std::size_t length = 0;
    // These responses have no body even when they state a length; waiting for one would run into
    // the deadline.
    if (!head && r.status != 304 && r.status >= 200)
        length = std::strtoul(r.header("content-length").c_str(), nullptr, 10);
    while (buffer_.size() < end + 4 + length) {
        if (!fill(deadline)) return std::nullopt;
    }
    r.body = buffer_.substr(end + 4, length);
    buffer_.erase(0, end + 4 + length);
    // 100 is an interim answer; the final one follows, with the full time limit again.
    if (r.status == 100) return read_response(limit, head);
    return r;
}

// Reads and drops whatever still arrives until the peer closes, so wanted responses must be read
// first. A receive error counts as closed.
bool RawConnection::closed_within(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        // Less than a millisecond left would round to 0 and make the loop spin.
        if (poll(&p, 1, static_cast<int>(std::max<long>(1, left.count()))) <= 0) continue;
        char chunk[4096];
        const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return true;
    }
    return false;
}

std::optional<RawResponse> raw_exchange(int port, std::string_view request, bool head)
{
    RawConnection c(port);
    if (!c.connected() || !c.send(request)) return std::nullopt;
    return c.read_response(std::chrono::seconds(10), head);
}

long memory_kib(int pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = field;
    while (std::getline(in, line)) {
        // The number is read right after the field, so `field` needs its colon: "VmRSS:" on
        // "VmRSS:  1234 kB" gives 1234.
        if (line.starts_with(key)) return std::atol(line.c_str() + key.size());
    }
    return -1;
}

long raise_descriptor_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // Read again, to report the limit that really holds.
    getrlimit(RLIMIT_NOFILE, &limit);
    return static_cast<long>(limit.rlim_cur);
}

}  // namespace jetfall::scores::testing
