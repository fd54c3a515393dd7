// The real jetfall-scores program run as a child of a test, on a free port of
// 127.0.0.1, and a helper that runs it to its end.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace jetfall::scores::testing {

class ServerProcess {
public:
    // Starts the server (or a script that ends in it) with `args` and waits
    // until it is listening.
    explicit ServerProcess(const std::vector<std::string>& args, const std::string& program = JETFALL_SCORES_BIN);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    int pid() const { return pid_; }
    // "http://127.0.0.1:PORT" or "https://...", as the server printed it.
    const std::string& base_url() const { return base_url_; }

    // Sends the signal and waits for the end; returns the wait status.
    int stop(int signal_number);

private:
    int pid_ = -1;
    int port_ = 0;
    std::string base_url_;
};

struct Finished {
    int exit_code = -1;
    std::string output;  // stdout and stderr together
};

// Runs the server with `args` to its end (for command lines it must refuse).
Finished run_to_end(const std::vector<std::string>& args, std::chrono::seconds limit = std::chrono::seconds(20),
                    const std::string& program = JETFALL_SCORES_BIN);

}  // namespace jetfall::scores::testing
