// The score store in one SQLite file: WAL, one writer thread that takes every
// upload waiting at that moment into one transaction and commits it, and only
// then tells each its outcome, so each upload is on disk before its answer
// while thousands a second still fit through one fsync at a time.
#pragma once

#include "store.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace jetfall::scores {

class SqliteStore final : public ScoreStore {
public:
    // Opens or creates the database and brings its schema up to date.
    // `busy_timeout`: how long a write waits for a database locked by another
    // program before the upload fails. Throws StorageError.
    SqliteStore(const std::string& path, std::chrono::milliseconds busy_timeout, PlayerAllowance allowance = {});
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    using ScoreStore::submit;
    void submit(Upload upload, SubmitDone done) override;
    Outcome claim(const Claim& claim) override;
    std::vector<BoardEntry> top(std::size_t limit, Board board = Board::All) override;
    std::vector<BoardEntry> bests_after(std::int64_t seq, Board board = Board::All) override;
    std::optional<VerifiedRun> verified_run(const std::string& player) override;
    std::int64_t upload_count() override;

private:
    struct Job;
    struct Owner;
    void enqueue(Job job);
    void write_loop();
    void write_batch(std::vector<Job>& batch, std::vector<SubmitResult>& results);
    bool look_up(const std::string& player, const std::string& key, const std::string& email_key, Owner& owner);
    bool apply(const Upload& upload, SubmitResult& result);
    bool apply(const Claim& claim, Outcome& outcome);
    bool take_allowance(const Upload& upload, bool key_unused, bool& granted);
    void finish_statements();

    const PlayerAllowance allowance_;
    sqlite3* writer_ = nullptr;
    sqlite3* reader_ = nullptr;
    std::mutex reader_mutex_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* find_player_ = nullptr;
    sqlite3_stmt* read_allowance_ = nullptr;
    sqlite3_stmt* add_allowance_ = nullptr;
    sqlite3_stmt* set_allowance_ = nullptr;
    sqlite3_stmt* add_score_ = nullptr;
    sqlite3_stmt* add_player_ = nullptr;
    sqlite3_stmt* raise_best_ = nullptr;
    sqlite3_stmt* mark_verified_ = nullptr;
    sqlite3_stmt* raise_verified_ = nullptr;

    std::mutex queue_mutex_;
    std::condition_variable work_ready_;
    std::vector<Job> queue_;
    bool writer_waits_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace jetfall::scores
