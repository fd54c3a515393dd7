// The score store in a PostgreSQL database that several score servers may
// share: each upload is one transaction on a connection from a small pool,
// run by threads of the store's own, one for each connection.
#pragma once

#include "store.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace jetfall::scores {

class PostgresStore final : public ScoreStore {
public:
    // Connects with a libpq connection string and brings the schema up to
    // date. `timeout` bounds each statement, lock waits included. Throws StorageError.
    PostgresStore(const std::string& conninfo, std::chrono::milliseconds timeout, std::size_t connections,
                  PlayerAllowance allowance = {});
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    using ScoreStore::submit;
    void submit(Upload upload, SubmitDone done) override;
    Outcome claim(const Claim& claim) override;
    std::vector<BoardEntry> top(std::size_t limit, Board board = Board::All) override;
    std::vector<BoardEntry> bests_after(std::int64_t seq, Board board = Board::All) override;
    std::optional<VerifiedRun> verified_run(const std::string& player) override;
    std::int64_t upload_count() override;

    class Connection;

private:
    class Lease;

    std::vector<BoardEntry> entries(const char* statement, const std::string& param);
    SubmitResult store(const Upload& upload);
    void run_uploads();

    std::string conninfo_;
    PlayerAllowance allowance_;
    std::chrono::milliseconds timeout_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;

    std::mutex uploads_mutex_;
    std::condition_variable uploads_ready_;
    std::deque<std::pair<Upload, SubmitDone>> uploads_;
    bool stopping_ = false;
    std::vector<std::thread> runners_;
};

}  // namespace jetfall::scores
