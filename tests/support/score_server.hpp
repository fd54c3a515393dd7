// Score servers on loopback for the game's tests: the real jetfall-scores with a
// throw-away SQLite file (and certificate), and a canned one that answers every request
// alike or not at all.
#pragma once
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ScoreServer {
public:
    // tls: HTTPS with a certificate made for it by server/make-cert.sh (ca() trusts it).
    explicit ScoreServer(bool tls = true, const std::vector<std::string>& extra = {});
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    // "https://127.0.0.1:PORT/".
    const std::string& url() const { return url_; }
    std::string ca() const { return (dir_ / "tls" / "ca.pem").string(); }
    // The game's options that point it at this server.
    std::vector<std::string> gameArgs() const;

private:
    std::filesystem::path dir_;
    std::string url_;
    int pid_ = -1;
};

// Plain HTTP on loopback: each request gets the same status and body, or, with
// silent, an open connection that is never answered.
class CannedServer {
public:
    CannedServer(int status, std::string body, bool silent = false);
    ~CannedServer();
    CannedServer(const CannedServer&) = delete;
    CannedServer& operator=(const CannedServer&) = delete;
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The request lines ("POST /sendscore.php?... HTTP/1.1") seen so far.
    std::vector<std::string> requests() const;

private:
    void serve();
    int listener_ = -1;
    int port_ = 0;
    int status_;
    std::string body_;
    bool silent_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> held_;
    std::thread thread_;
};

}  // namespace testsupport
