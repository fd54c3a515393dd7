/*
 * Starts a program as a child with its output on a pipe, then ends and reaps it. The constructor
 * reads the pipe until a whole line with the address has come, and cuts the URL and port out of
 * it. stop() and run_to_end() both finish in wait_for, which polls for the exit and kills a child
 * that outstays its deadline.
 */
#include "server_process.hpp"

#include "../support/child_process.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace jetfall::scores::testing {
namespace {

// Sanitizer builds start slowly; nothing here waits this long when healthy.
constexpr auto kStartLimit = std::chrono::seconds(30);

// Reads what is there within the deadline; false at the end of the stream.
bool read_some(int fd, std::string& into, std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    // Running out of time returns true as well, since the stream has not ended; callers must check
    // the deadline themselves or they would loop for good.
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return true;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    into.append(buf, static_cast<std::size_t>(n));
    return true;
}

int wait_for(int pid, std::chrono::steady_clock::time_point deadline)
{
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            throw std::runtime_error("the server did not end in time");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& args, const std::string& program)
{
    int out = -1;
    pid_ = testsupport::spawnWithStdout(program, args, out);
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    std::string text;
    const std::string marker = "listening on ";
    const auto listening = [&] {
        const std::size_t at = text.find(marker);
        // The line may arrive in pieces, so without the newline a port could be read half printed.
        return at != std::string::npos && text.find('\n', at) != std::string::npos;
    };
    while (!listening() && std::chrono::steady_clock::now() < deadline) {
        if (!read_some(out, text, deadline)) break;
    }
    close(out);
    if (!listening()) {
        // A constructor that throws gets no destructor call, so the child has to be ended here.
        stop(SIGKILL);
        throw std::runtime_error("the server did not start: " + text);
    }
    const std::size_t at = text.find(marker) + marker.size();
    const std::size_t end = text.find('\n', at);
    base_url_ = text.substr(at, end - at);
    port_ = std::stoi(base_url_.substr(base_url_.rfind(':') + 1));
}

ServerProcess::~ServerProcess()
{
    if (pid_ > 0) {
        try {
            stop(SIGTERM);
        } catch (const std::exception&) {
        }
    }
}

int ServerProcess::stop(int signal_number)
{
    // kill() with -1 would signal every process this user may signal.
    if (pid_ <= 0) return -1;
    kill(pid_, signal_number);
    const int status = wait_for(pid_, std::chrono::steady_clock::now() + std::chrono::seconds(20));
    pid_ = -1;
    return status;
}

Finished run_to_end(const std::vector<std::string>& args, std::chrono::seconds limit, const std::string& program)
{
    int out = -1;
    const int pid = testsupport::spawnWithStdout(program, args, out, true);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Finished f;
    while (std::chrono::steady_clock::now() < deadline && read_some(out, f.output, deadline)) {
    }
    close(out);
    // One second past the limit, for a child that closes its output just before it exits.
    const int status = wait_for(pid, deadline + std::chrono::seconds(1));
    f.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return f;
}

}  // namespace jetfall::scores::testing
