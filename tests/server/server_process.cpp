#include "server_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

extern char** environ;

namespace jetfall::scores::testing {
namespace {

// Sanitizer builds start slowly; nothing here waits this long when healthy.
constexpr auto kStartLimit = std::chrono::seconds(30);

int spawn(const std::string& program, const std::vector<std::string>& args, int& out_fd, bool merge_stderr)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (merge_stderr) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<std::string> full{program};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + full[0]);
    }
    out_fd = fds[0];
    return pid;
}

// Reads what is there within the deadline; false at the end of the stream.
bool read_some(int fd, std::string& into, std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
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
    pid_ = spawn(program, args, out, false);
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    std::string text;
    const std::string marker = "listening on ";
    const auto listening = [&] {
        const std::size_t at = text.find(marker);
        return at != std::string::npos && text.find('\n', at) != std::string::npos;
    };
    while (!listening() && std::chrono::steady_clock::now() < deadline) {
        if (!read_some(out, text, deadline)) break;
    }
    close(out);
    if (!listening()) {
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
    if (pid_ <= 0) return -1;
    kill(pid_, signal_number);
    const int status = wait_for(pid_, std::chrono::steady_clock::now() + std::chrono::seconds(20));
    pid_ = -1;
    return status;
}

Finished run_to_end(const std::vector<std::string>& args, std::chrono::seconds limit, const std::string& program)
{
    int out = -1;
    const int pid = spawn(program, args, out, true);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Finished f;
    while (std::chrono::steady_clock::now() < deadline && read_some(out, f.output, deadline)) {
    }
    close(out);
    const int status = wait_for(pid, deadline + std::chrono::seconds(1));
    f.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return f;
}

}  // namespace jetfall::scores::testing
