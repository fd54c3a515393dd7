#include "sqlite_store.hpp"

#include "nickname.hpp"
#include "score_rules.hpp"

#include <pthread.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace jetfall::scores {
namespace {

// Each step of the schema, applied once in order; a database records the
// steps it has in schema_version.
constexpr const char* kSchemaSteps[] = {
    R"sql(
    CREATE TABLE players (
        name       TEXT    NOT NULL PRIMARY KEY,
        email      TEXT    NOT NULL,
        email_key  TEXT    NOT NULL,
        best_cents INTEGER NOT NULL,
        best_seq   INTEGER NOT NULL,
        best_at    INTEGER NOT NULL
    );
    CREATE INDEX players_by_rank ON players (best_cents DESC, best_seq);
    CREATE TABLE scores (
        id     INTEGER PRIMARY KEY,
        player TEXT    NOT NULL,
        cents  INTEGER NOT NULL,
        at     INTEGER NOT NULL
    );
    )sql",
    // Ownership keys (filled in by fill_name_keys), allowances, and claims
    // without a score, whose best_cents is kNoScore. One server owns the
    // file, so bests are read by their number only all at once, at start.
    R"sql(
    ALTER TABLE players ADD COLUMN name_key TEXT NOT NULL DEFAULT '';
    CREATE INDEX players_by_key ON players (name_key);
    CREATE TABLE player_allowances (
        name_key TEXT    NOT NULL PRIMARY KEY,
        tokens   REAL    NOT NULL,
        at       REAL    NOT NULL,
        granted  INTEGER NOT NULL
    ) WITHOUT ROWID;
    )sql",
    // Verified uploads, and each player's best verified score with its run's record.
    R"sql(
    ALTER TABLE scores ADD COLUMN verified INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE players ADD COLUMN best_verified INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE players ADD COLUMN verified_cents INTEGER NOT NULL DEFAULT -1;
    ALTER TABLE players ADD COLUMN verified_seq INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE players ADD COLUMN verified_at INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE players ADD COLUMN verified_record BLOB;
    CREATE INDEX players_by_verified_rank ON players (verified_cents DESC, verified_seq);
    )sql",
};
static_assert(std::size(kSchemaSteps) == kSchemaVersion);

// One upload from the player's bucket (?1 key, ?2 now, ?3 burst, ?4 refill per
// second): the bucket refills for the time since it was last touched, and
// `granted` tells whether a whole upload was there to take.
constexpr const char* kTakeToken = R"sql(
    INSERT INTO player_allowances (name_key, tokens, at, granted) VALUES (?1, ?3 - 1, ?2, 1)
    ON CONFLICT (name_key) DO UPDATE SET
        tokens = min(?3, tokens + max(0, ?2 - at) * ?4) - (min(?3, tokens + max(0, ?2 - at) * ?4) >= 1),
        at = max(at, ?2),
        granted = min(?3, tokens + max(0, ?2 - at) * ?4) >= 1
    RETURNING granted
    )sql";

// Uploads committed in one transaction at most; more wait for the next one.
constexpr std::size_t kMaxBatch = 512;

std::string error_of(sqlite3* db)
{
    return db ? sqlite3_errmsg(db) : "out of memory";
}

void exec_or_throw(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : error_of(db);
        sqlite3_free(message);
        throw StorageError(text);
    }
}

// Each statement of a transaction that writes more than one row keeps what
// it changed in a statement journal, by default in chunks of 64 KiB: one
// allocated and freed for nearly every statement of an upload, and a free
// that large makes the allocator give memory back to the system (and every
// core flush its page tables) each time. Held in memory in 1 KiB chunks
// instead; ours are a few pages. Only possible before SQLite's first use.
void configure_sqlite_once()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);
        return true;
    }();
    (void)configured;
}

sqlite3* open_db(const std::string& path, std::chrono::milliseconds busy_timeout)
{
    configure_sqlite_once();
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string text = "cannot open " + path + ": " + error_of(db);
        sqlite3_close(db);
        throw StorageError(text);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, static_cast<int>(busy_timeout.count()));
    return db;
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        throw StorageError(error_of(db));
    }
    return stmt;
}

void bind_text(sqlite3_stmt* stmt, int index, const std::string& text)
{
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string column_text(sqlite3_stmt* stmt, int column)
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// Rows from before ownership keys get theirs once, from their text as stored.
void fill_name_keys(sqlite3* db)
{
    std::vector<std::string> names;
    sqlite3_stmt* read = prepare(db, "SELECT name FROM players");
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) names.push_back(column_text(read, 0));
    sqlite3_finalize(read);
    if (rc != SQLITE_DONE) throw StorageError(error_of(db));
    sqlite3_stmt* set = prepare(db, "UPDATE players SET name_key = ?2 WHERE name = ?1");
    for (const std::string& name : names) {
        sqlite3_reset(set);
        bind_text(set, 1, name);
        bind_text(set, 2, nickname_key(name));
        if ((rc = sqlite3_step(set)) != SQLITE_DONE) break;
    }
    sqlite3_finalize(set);
    if (rc != SQLITE_DONE) throw StorageError(error_of(db));
}

void migrate(sqlite3* db)
{
    exec_or_throw(db, "BEGIN IMMEDIATE");
    try {
        exec_or_throw(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        sqlite3_stmt* stmt = prepare(db, "SELECT coalesce(max(version), 0) FROM schema_version");
        const int step = sqlite3_step(stmt);
        const int have = step == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        if (have < 0) throw StorageError(error_of(db));
        if (have > kSchemaVersion) {
            throw StorageError("the database has schema version " + std::to_string(have) +
                               ", newer than this server's " + std::to_string(kSchemaVersion));
        }
        for (int v = have + 1; v <= kSchemaVersion; ++v) {
            exec_or_throw(db, kSchemaSteps[v - 1]);
            if (v == 2) fill_name_keys(db);
            exec_or_throw(db, ("INSERT INTO schema_version (version) VALUES (" + std::to_string(v) + ")").c_str());
        }
        exec_or_throw(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// The columns of a board's lines: a player's best, or their best verified score.
constexpr const char* kAllColumns = "name, best_cents, best_seq, best_at, best_verified";
constexpr const char* kVerifiedColumns = "name, verified_cents, verified_seq, verified_at, 1";

// Reads rows of name, cents, seq, at, verified and finalizes the statement.
std::vector<BoardEntry> read_entries(sqlite3* db, sqlite3_stmt* stmt)
{
    std::vector<BoardEntry> entries;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        entries.push_back({column_text(stmt, 0), sqlite3_column_int64(stmt, 1), sqlite3_column_int64(stmt, 2),
                           sqlite3_column_int64(stmt, 3), sqlite3_column_int(stmt, 4) != 0});
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw StorageError(error_of(db));
    return entries;
}

}  // namespace

// An upload, or a claim whose caller waits, on its way to the writer.
struct SqliteStore::Job {
    Upload upload;
    const Claim* claim = nullptr;
    SubmitDone done;
};

struct SqliteStore::Owner {
    bool taken = false;  // by another address
    bool known = false;  // the nickname itself is stored
    std::int64_t best = kNoScore;
    std::int64_t best_seq = 0;
    std::int64_t best_at = 0;
    bool best_verified = false;
    std::int64_t verified_best = kNoScore;
};

SqliteStore::SqliteStore(const std::string& path, std::chrono::milliseconds busy_timeout, PlayerAllowance allowance)
    : allowance_(allowance)
{
    try {
        writer_ = open_db(path, busy_timeout);
        sqlite3_stmt* mode = prepare(writer_, "PRAGMA journal_mode=WAL");
        const bool wal = sqlite3_step(mode) == SQLITE_ROW && column_text(mode, 0) == "wal";
        sqlite3_finalize(mode);
        if (!wal) throw StorageError("cannot switch " + path + " to write-ahead logging");
        exec_or_throw(writer_, "PRAGMA synchronous=FULL");
        migrate(writer_);
        find_player_ = prepare(writer_,
                               "SELECT email_key, best_cents, best_seq, best_at, best_verified, verified_cents "
                               "FROM players WHERE name = ?1");
        find_owner_ = prepare(writer_, "SELECT 1 FROM players WHERE name_key = ?1 AND email_key <> ?2 LIMIT 1");
        take_token_ = prepare(writer_, kTakeToken);
        add_score_ = prepare(writer_, "INSERT INTO scores (player, cents, at, verified) VALUES (?1, ?2, ?3, ?4)");
        add_player_ = prepare(writer_,
                              "INSERT INTO players (name, name_key, email, email_key, best_cents, best_seq, best_at, "
                              "best_verified, verified_cents, verified_seq, verified_at, verified_record) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?6, ?7, ?10)");
        raise_best_ = prepare(writer_,
                              "UPDATE players SET best_cents = ?2, best_seq = ?3, best_at = ?4, best_verified = ?5 "
                              "WHERE name = ?1");
        mark_verified_ = prepare(writer_, "UPDATE players SET best_verified = 1 WHERE name = ?1");
        raise_verified_ = prepare(writer_,
                                  "UPDATE players SET verified_cents = ?2, verified_seq = ?3, verified_at = ?4, "
                                  "verified_record = ?5 WHERE name = ?1");
        reader_ = open_db(path, busy_timeout);
    } catch (...) {
        finish_statements();
        sqlite3_close(reader_);
        sqlite3_close(writer_);
        throw;
    }
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "scores-writer");
        write_loop();
    });
}

SqliteStore::~SqliteStore()
{
    {
        const std::lock_guard lock(queue_mutex_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    thread_.join();
    finish_statements();
    sqlite3_close(reader_);
    sqlite3_close(writer_);
}

void SqliteStore::finish_statements()
{
    for (sqlite3_stmt* s : {find_player_, find_owner_, take_token_, add_score_, add_player_, raise_best_,
                            mark_verified_, raise_verified_}) {
        sqlite3_finalize(s);
    }
    find_player_ = find_owner_ = take_token_ = add_score_ = add_player_ = raise_best_ = nullptr;
    mark_verified_ = raise_verified_ = nullptr;
}

void SqliteStore::enqueue(Job job)
{
    bool wake = false;
    bool closing = false;
    {
        const std::lock_guard lock(queue_mutex_);
        closing = stopping_;
        if (!closing) {
            queue_.push_back(std::move(job));
            // Only a writer that sleeps needs waking; a busy one takes the
            // whole queue when it is done.
            wake = writer_waits_;
            writer_waits_ = false;
        }
    }
    if (wake) work_ready_.notify_one();
    if (closing) job.done(SubmitResult{});
}

void SqliteStore::submit(Upload upload, SubmitDone done)
{
    enqueue(Job{std::move(upload), nullptr, std::move(done)});
}

Outcome SqliteStore::claim(const Claim& claim)
{
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<Outcome> outcome;
    enqueue(Job{{}, &claim, [&](const SubmitResult& r) {
                    const std::lock_guard lock(mutex);
                    outcome = r.outcome;
                    cv.notify_one();
                }});
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return outcome.has_value(); });
    return *outcome;
}

void SqliteStore::write_loop()
{
    std::vector<Job> batch;
    std::vector<Job> later;
    std::vector<SubmitResult> results;
    for (;;) {
        {
            std::unique_lock lock(queue_mutex_);
            if (later.empty()) {
                while (queue_.empty() && !stopping_) {
                    writer_waits_ = true;
                    work_ready_.wait(lock);
                }
                writer_waits_ = false;
                if (queue_.empty()) return;
                batch.swap(queue_);
            } else {
                // What did not fit last time goes first, before what came since.
                batch.swap(later);
                for (Job& j : queue_) batch.push_back(std::move(j));
                queue_.clear();
            }
        }
        if (batch.size() > kMaxBatch) {
            for (std::size_t i = kMaxBatch; i < batch.size(); ++i) later.push_back(std::move(batch[i]));
            batch.resize(kMaxBatch);
        }
        write_batch(batch, results);
        // Only now, with the batch durable (or failed as a whole), are the
        // outcomes told.
        for (std::size_t i = 0; i < batch.size(); ++i) {
            try {
                batch[i].done(results[i]);
            } catch (const std::exception& e) {
                // Out of memory while answering: that one player is not
                // answered, and the writer goes on.
                std::fprintf(stderr, "jetfall-scores: an upload's answer failed: %s\n", e.what());
            }
        }
        batch.clear();
    }
}

void SqliteStore::write_batch(std::vector<Job>& batch, std::vector<SubmitResult>& results)
{
    results.assign(batch.size(), SubmitResult{});
    // A refusal inside a failed transaction may rest on an upload that was
    // rolled back with it, so on any failure every upload of the batch fails.
    bool ok = sqlite3_exec(writer_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
        for (std::size_t i = 0; i < batch.size() && ok; ++i) {
            const Job& j = batch[i];
            ok = j.claim ? apply(*j.claim, results[i].outcome) : apply(j.upload, results[i]);
        }
        ok = ok && sqlite3_exec(writer_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (!ok) {
        std::fprintf(stderr, "jetfall-scores: storage failure: %s\n", sqlite3_errmsg(writer_));
        if (!sqlite3_get_autocommit(writer_)) sqlite3_exec(writer_, "ROLLBACK", nullptr, nullptr, nullptr);
        results.assign(batch.size(), SubmitResult{});
    }
}

bool SqliteStore::look_up(const std::string& player, const std::string& key, const std::string& email_key, Owner& owner)
{
    sqlite3_reset(find_player_);
    bind_text(find_player_, 1, player);
    const int found = sqlite3_step(find_player_);
    if (found != SQLITE_ROW && found != SQLITE_DONE) return false;
    owner.known = found == SQLITE_ROW;
    if (owner.known) {
        owner.taken = column_text(find_player_, 0) != email_key;
        owner.best = sqlite3_column_int64(find_player_, 1);
        owner.best_seq = sqlite3_column_int64(find_player_, 2);
        owner.best_at = sqlite3_column_int64(find_player_, 3);
        owner.best_verified = sqlite3_column_int(find_player_, 4) != 0;
        owner.verified_best = sqlite3_column_int64(find_player_, 5);
    }
    sqlite3_reset(find_player_);
    if (owner.known) return true;
    // A new nickname: free unless a look-alike belongs to another address.
    sqlite3_reset(find_owner_);
    bind_text(find_owner_, 1, key);
    bind_text(find_owner_, 2, email_key);
    const int other = sqlite3_step(find_owner_);
    sqlite3_reset(find_owner_);
    if (other != SQLITE_ROW && other != SQLITE_DONE) return false;
    owner.taken = other == SQLITE_ROW;
    return true;
}

bool SqliteStore::take_allowance(const Upload& upload, bool& granted)
{
    sqlite3_reset(take_token_);
    bind_text(take_token_, 1, upload.key);
    sqlite3_bind_double(take_token_, 2, upload.clock);
    sqlite3_bind_double(take_token_, 3, std::max(allowance_.burst, 1.0));
    sqlite3_bind_double(take_token_, 4, allowance_.per_minute / 60.0);
    const bool ok = sqlite3_step(take_token_) == SQLITE_ROW;
    granted = ok && sqlite3_column_int(take_token_, 0) != 0;
    sqlite3_reset(take_token_);
    return ok;
}

bool SqliteStore::apply(const Upload& upload, SubmitResult& result)
{
    const std::string key = email_key(upload.email);
    Owner owner;
    if (!look_up(upload.player, upload.key, key, owner)) return false;
    if (owner.taken) {
        result = {Outcome::NameTaken, std::nullopt, std::nullopt};
        return true;
    }
    if (allowance_.per_minute > 0) {
        bool granted = false;
        if (!take_allowance(upload, granted)) return false;
        if (!granted) {
            result = {Outcome::Limited, std::nullopt, std::nullopt};
            return true;
        }
    }

    const bool verified = upload.verified();
    sqlite3_reset(add_score_);
    bind_text(add_score_, 1, upload.player);
    sqlite3_bind_int64(add_score_, 2, upload.cents);
    sqlite3_bind_int64(add_score_, 3, upload.at);
    sqlite3_bind_int(add_score_, 4, verified ? 1 : 0);
    if (sqlite3_step(add_score_) != SQLITE_DONE) return false;
    const std::int64_t seq = sqlite3_last_insert_rowid(writer_);

    result = {Outcome::Accepted, std::nullopt, std::nullopt};
    const BoardEntry line{upload.player, upload.cents, seq, upload.at, verified};
    if (!owner.known) {
        sqlite3_reset(add_player_);
        bind_text(add_player_, 1, upload.player);
        bind_text(add_player_, 2, upload.key);
        bind_text(add_player_, 3, upload.email);
        bind_text(add_player_, 4, key);
        sqlite3_bind_int64(add_player_, 5, upload.cents);
        sqlite3_bind_int64(add_player_, 6, seq);
        sqlite3_bind_int64(add_player_, 7, upload.at);
        sqlite3_bind_int(add_player_, 8, verified ? 1 : 0);
        sqlite3_bind_int64(add_player_, 9, verified ? upload.cents : kNoScore);
        if (verified) {
            sqlite3_bind_blob(add_player_, 10, upload.record.data(), static_cast<int>(upload.record.size()),
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(add_player_, 10);
        }
        if (sqlite3_step(add_player_) != SQLITE_DONE) return false;
        result.new_best = line;
        if (verified) result.new_verified_best = line;
        return true;
    }
    if (upload.cents > owner.best) {
        sqlite3_reset(raise_best_);
        bind_text(raise_best_, 1, upload.player);
        sqlite3_bind_int64(raise_best_, 2, upload.cents);
        sqlite3_bind_int64(raise_best_, 3, seq);
        sqlite3_bind_int64(raise_best_, 4, upload.at);
        sqlite3_bind_int(raise_best_, 5, verified ? 1 : 0);
        if (sqlite3_step(raise_best_) != SQLITE_DONE) return false;
        result.new_best = line;
    } else if (verified && upload.cents == owner.best && !owner.best_verified) {
        // The best as it was, now played again to the same score.
        sqlite3_reset(mark_verified_);
        bind_text(mark_verified_, 1, upload.player);
        if (sqlite3_step(mark_verified_) != SQLITE_DONE) return false;
        result.new_best = BoardEntry{upload.player, owner.best, owner.best_seq, owner.best_at, true};
    }
    if (verified && upload.cents > owner.verified_best) {
        sqlite3_reset(raise_verified_);
        bind_text(raise_verified_, 1, upload.player);
        sqlite3_bind_int64(raise_verified_, 2, upload.cents);
        sqlite3_bind_int64(raise_verified_, 3, seq);
        sqlite3_bind_int64(raise_verified_, 4, upload.at);
        sqlite3_bind_blob(raise_verified_, 5, upload.record.data(), static_cast<int>(upload.record.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(raise_verified_) != SQLITE_DONE) return false;
        result.new_verified_best = line;
    }
    return true;
}

bool SqliteStore::apply(const Claim& claim, Outcome& outcome)
{
    const std::string key = email_key(claim.email);
    Owner owner;
    if (!look_up(claim.player, claim.key, key, owner)) return false;
    outcome = owner.taken ? Outcome::NameTaken : Outcome::Accepted;
    if (owner.taken || owner.known) return true;
    sqlite3_reset(add_player_);
    bind_text(add_player_, 1, claim.player);
    bind_text(add_player_, 2, claim.key);
    bind_text(add_player_, 3, claim.email);
    bind_text(add_player_, 4, key);
    sqlite3_bind_int64(add_player_, 5, kNoScore);
    sqlite3_bind_int64(add_player_, 6, 0);
    sqlite3_bind_int64(add_player_, 7, claim.at);
    sqlite3_bind_int(add_player_, 8, 0);
    sqlite3_bind_int64(add_player_, 9, kNoScore);
    sqlite3_bind_null(add_player_, 10);
    return sqlite3_step(add_player_) == SQLITE_DONE;
}

std::vector<BoardEntry> SqliteStore::top(std::size_t limit, Board board)
{
    const bool all = board == Board::All;
    const std::string sql = std::string("SELECT ") + (all ? kAllColumns : kVerifiedColumns) + " FROM players WHERE " +
                            (all ? "best_cents >= 0 ORDER BY best_cents DESC, best_seq"
                                 : "verified_cents >= 0 ORDER BY verified_cents DESC, verified_seq") +
                            " LIMIT ?1";
    const std::lock_guard lock(reader_mutex_);
    sqlite3_stmt* stmt = prepare(reader_, sql.c_str());
    sqlite3_bind_int64(stmt, 1, static_cast<sqlite3_int64>(limit));
    return read_entries(reader_, stmt);
}

std::vector<BoardEntry> SqliteStore::bests_after(std::int64_t seq, Board board)
{
    const bool all = board == Board::All;
    const std::string sql = std::string("SELECT ") + (all ? kAllColumns : kVerifiedColumns) + " FROM players WHERE " +
                            (all ? "best_seq > ?1 AND best_cents >= 0" : "verified_seq > ?1 AND verified_cents >= 0");
    const std::lock_guard lock(reader_mutex_);
    sqlite3_stmt* stmt = prepare(reader_, sql.c_str());
    sqlite3_bind_int64(stmt, 1, seq);
    return read_entries(reader_, stmt);
}

std::optional<VerifiedRun> SqliteStore::verified_run(const std::string& player)
{
    const std::lock_guard lock(reader_mutex_);
    sqlite3_stmt* stmt = prepare(reader_,
                                 "SELECT verified_cents, verified_record FROM players "
                                 "WHERE name = ?1 AND verified_cents >= 0 AND verified_record IS NOT NULL");
    bind_text(stmt, 1, player);
    const int rc = sqlite3_step(stmt);
    std::optional<VerifiedRun> run;
    if (rc == SQLITE_ROW) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, 1));
        run = VerifiedRun{sqlite3_column_int64(stmt, 0),
                          std::string(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1)))};
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw StorageError(error_of(reader_));
    return run;
}

std::int64_t SqliteStore::upload_count()
{
    const std::lock_guard lock(reader_mutex_);
    sqlite3_stmt* stmt = prepare(reader_, "SELECT count(*) FROM scores");
    const bool ok = sqlite3_step(stmt) == SQLITE_ROW;
    const std::int64_t n = ok ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    if (!ok) throw StorageError(error_of(reader_));
    return n;
}

}  // namespace jetfall::scores
