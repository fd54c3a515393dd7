#include "sqlite_store.hpp"

#include "nickname.hpp"
#include "score_rules.hpp"

#include <pthread.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <new>
#include <optional>
#include <string_view>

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
    CREATE INDEX players_by_verified_rank ON players (verified_cents DESC, verified_seq)
        WHERE verified_cents >= 0;
    )sql",
};
static_assert(std::size(kSchemaSteps) == kSchemaVersion);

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
// Nor does anything here read SQLite's count of the memory it holds, which
// costs a lock taken and given back around every one of its allocations.
// SQLite's small blocks (a statement's cursors and cells, allocated at each
// step and freed at each reset: some seventeen for an upload) come from a
// few blocks kept per thread for each size rather than from malloc, whose
// own cache keeps seven of a size and so hands most of a statement's back
// to its slower lists. A block carries its size in front of it, so any
// thread may free it; a thread keeps at most kKept of each size and gives
// the rest, and all it keeps when it ends, back to malloc. Built for the
// address sanitizer, SQLite keeps malloc's own so that its blocks are
// checked.
#if defined(__SANITIZE_ADDRESS__)
#define JETFALL_SQLITE_OWN_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JETFALL_SQLITE_OWN_BLOCKS 0
#endif
#endif
#ifndef JETFALL_SQLITE_OWN_BLOCKS
#define JETFALL_SQLITE_OWN_BLOCKS 1
#endif

#if JETFALL_SQLITE_OWN_BLOCKS
namespace blocks {

constexpr std::size_t kHeader = 8;  // SQLite asks for 8-byte alignment, as malloc's less its header gives
constexpr std::size_t kStep = 64;
constexpr std::size_t kSizes = 16;  // kept sizes: 64, 128, ... 1024 bytes
constexpr unsigned kKept = 16;

struct Free {
    Free* next;
};

// Plain data, so that it is there (empty) whenever a thread frees a block,
// even while the thread ends; the Reaper gives back what it keeps then.
struct Kept {
    Free* first[kSizes];
    unsigned count[kSizes];
    bool armed;   // the thread's Reaper is made
    bool ending;  // and has run: keep nothing more
};

thread_local Kept kept;

struct Reaper {
    ~Reaper()
    {
        kept.ending = true;
        for (Free*& f : kept.first) {
            while (f) std::free(reinterpret_cast<char*>(std::exchange(f, f->next)) - kHeader);
        }
    }
};

void arm()
{
    thread_local Reaper reaper;
    (void)reaper;
    kept.armed = true;
}

std::size_t rounded(std::size_t n)
{
    return n <= kStep * kSizes ? (n + kStep - 1) / kStep * kStep : (n + 7) & ~std::size_t{7};
}

std::size_t& size_of(void* p)
{
    return *reinterpret_cast<std::size_t*>(static_cast<char*>(p) - kHeader);
}

void* allocate(int n)
{
    if (n <= 0) return nullptr;
    const std::size_t size = rounded(static_cast<std::size_t>(n));
    if (size <= kStep * kSizes) {
        const std::size_t i = size / kStep - 1;
        if (Free* f = kept.first[i]) {
            kept.first[i] = f->next;
            --kept.count[i];
            return f;
        }
    }
    char* p = static_cast<char*>(std::malloc(size + kHeader));
    if (!p) return nullptr;
    *reinterpret_cast<std::size_t*>(p) = size;
    return p + kHeader;
}

void release(void* p)
{
    if (!p) return;
    const std::size_t size = size_of(p);
    if (size <= kStep * kSizes && !kept.ending) {
        if (!kept.armed) arm();
        const std::size_t i = size / kStep - 1;
        if (kept.count[i] < kKept) {
            Free* f = static_cast<Free*>(p);
            f->next = kept.first[i];
            kept.first[i] = f;
            ++kept.count[i];
            return;
        }
    }
    std::free(static_cast<char*>(p) - kHeader);
}

int block_size(void* p)
{
    return p ? static_cast<int>(size_of(p)) : 0;
}

void* reallocate(void* p, int n)
{
    if (!p) return allocate(n);
    const std::size_t had = size_of(p);
    if (n > 0 && static_cast<std::size_t>(n) <= had) return p;
    void* q = allocate(n);
    if (!q) return nullptr;
    std::memcpy(q, p, had);
    release(p);
    return q;
}

int roundup(int n)
{
    return static_cast<int>(rounded(static_cast<std::size_t>(n)));
}

int start(void*)
{
    return SQLITE_OK;
}

void stop(void*) {}

}  // namespace blocks
#endif

void configure_sqlite_once()
{
    static const bool configured = [] {
#if JETFALL_SQLITE_OWN_BLOCKS
        static const sqlite3_mem_methods methods = {blocks::allocate,  blocks::release, blocks::reallocate,
                                                    blocks::block_size, blocks::roundup, blocks::start,
                                                    blocks::stop,       nullptr};
        sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
#endif
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

// The write-ahead log's frames are written by SQLite in two pieces each (the
// frame's header, then its page), a system call apiece, and a commit is
// nothing but frames one after the other and a sync. This file system
// passes everything through to the system's own but gathers the log's
// writes that follow on from each other in memory and writes them out in one
// call, before the log is synced, read, truncated, measured or closed: what
// reaches the disk, and when it is durable, is as before.
namespace gathered {

// The system's own file system writes at most 128 KiB less a byte in one
// call (its writes are never larger than a page); more would be cut short.
constexpr std::size_t kMaxGathered = 120 << 10;

struct File {
    sqlite3_file base;
    sqlite3_file* real;
    // Only the log's writes are gathered; null for the other files.
    std::vector<char>* pending;
    sqlite3_int64 pending_at;
};

sqlite3_vfs* system_vfs()
{
    static sqlite3_vfs* const vfs = sqlite3_vfs_find(nullptr);
    return vfs;
}

sqlite3_file* real_of(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->real;
}

int flush(File* f)
{
    if (!f->pending || f->pending->empty()) return SQLITE_OK;
    const int rc = f->real->pMethods->xWrite(f->real, f->pending->data(), static_cast<int>(f->pending->size()),
                                             f->pending_at);
    f->pending->clear();
    return rc;
}

int flush_of(sqlite3_file* f)
{
    return flush(reinterpret_cast<File*>(f));
}

int close_file(sqlite3_file* base)
{
    File* f = reinterpret_cast<File*>(base);
    const int flushed = flush(f);
    delete f->pending;
    f->pending = nullptr;
    const int closed = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    return flushed != SQLITE_OK ? flushed : closed;
}

int read_file(sqlite3_file* f, void* out, int n, sqlite3_int64 at)
{
    const int rc = flush_of(f);
    return rc != SQLITE_OK ? rc : real_of(f)->pMethods->xRead(real_of(f), out, n, at);
}

int write_file(sqlite3_file* base, const void* data, int n, sqlite3_int64 at)
{
    File* f = reinterpret_cast<File*>(base);
    if (!f->pending) return f->real->pMethods->xWrite(f->real, data, n, at);
    std::vector<char>& pending = *f->pending;
    const auto size = static_cast<std::size_t>(n);
    if (!pending.empty() && (f->pending_at + static_cast<sqlite3_int64>(pending.size()) != at ||
                             pending.size() + size > kMaxGathered)) {
        if (const int rc = flush(f); rc != SQLITE_OK) return rc;
    }
    if (size > kMaxGathered) return f->real->pMethods->xWrite(f->real, data, n, at);
    try {
        if (pending.empty()) f->pending_at = at;
        const char* bytes = static_cast<const char*>(data);
        pending.insert(pending.end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        // No room to gather in: what is gathered goes out, then this piece.
        if (const int rc = flush(f); rc != SQLITE_OK) return rc;
        return f->real->pMethods->xWrite(f->real, data, n, at);
    }
    return SQLITE_OK;
}

int truncate_file(sqlite3_file* f, sqlite3_int64 size)
{
    const int rc = flush_of(f);
    return rc != SQLITE_OK ? rc : real_of(f)->pMethods->xTruncate(real_of(f), size);
}

int sync_file(sqlite3_file* f, int flags)
{
    const int rc = flush_of(f);
    return rc != SQLITE_OK ? rc : real_of(f)->pMethods->xSync(real_of(f), flags);
}

int file_size(sqlite3_file* f, sqlite3_int64* size)
{
    const int rc = flush_of(f);
    return rc != SQLITE_OK ? rc : real_of(f)->pMethods->xFileSize(real_of(f), size);
}

int lock(sqlite3_file* f, int level)
{
    return real_of(f)->pMethods->xLock(real_of(f), level);
}

int unlock(sqlite3_file* f, int level)
{
    return real_of(f)->pMethods->xUnlock(real_of(f), level);
}

int check_reserved(sqlite3_file* f, int* out)
{
    return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
}

int file_control(sqlite3_file* f, int op, void* arg)
{
    const int rc = flush_of(f);
    return rc != SQLITE_OK ? rc : real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}

int sector_size(sqlite3_file* f)
{
    return real_of(f)->pMethods->xSectorSize(real_of(f));
}

int device_characteristics(sqlite3_file* f)
{
    return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f));
}

int shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return real_of(f)->pMethods->xShmMap(real_of(f), region, size, extend, out);
}

int shm_lock(sqlite3_file* f, int offset, int n, int flags)
{
    return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}

void shm_barrier(sqlite3_file* f)
{
    real_of(f)->pMethods->xShmBarrier(real_of(f));
}

int shm_unmap(sqlite3_file* f, int delete_flag)
{
    return real_of(f)->pMethods->xShmUnmap(real_of(f), delete_flag);
}

int fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out)
{
    *out = nullptr;
    const int rc = flush_of(f);
    return rc != SQLITE_OK ? rc : real_of(f)->pMethods->xFetch(real_of(f), at, n, out);
}

int unfetch(sqlite3_file* f, sqlite3_int64 at, void* p)
{
    return real_of(f)->pMethods->xUnfetch(real_of(f), at, p);
}

const sqlite3_io_methods* methods_for(int version)
{
    static const sqlite3_io_methods v3 = {3,
                                          close_file,
                                          read_file,
                                          write_file,
                                          truncate_file,
                                          sync_file,
                                          file_size,
                                          lock,
                                          unlock,
                                          check_reserved,
                                          file_control,
                                          sector_size,
                                          device_characteristics,
                                          shm_map,
                                          shm_lock,
                                          shm_barrier,
                                          shm_unmap,
                                          fetch,
                                          unfetch};
    static const sqlite3_io_methods v2 = [] {
        sqlite3_io_methods m = v3;
        m.iVersion = 2;
        m.xFetch = nullptr;
        m.xUnfetch = nullptr;
        return m;
    }();
    static const sqlite3_io_methods v1 = [] {
        sqlite3_io_methods m = v2;
        m.iVersion = 1;
        m.xShmMap = nullptr;
        m.xShmLock = nullptr;
        m.xShmBarrier = nullptr;
        m.xShmUnmap = nullptr;
        return m;
    }();
    return version >= 3 ? &v3 : version == 2 ? &v2 : &v1;
}

int open_file(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* base, int flags, int* out_flags)
{
    File* f = reinterpret_cast<File*>(base);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->pending = nullptr;
    f->pending_at = 0;
    sqlite3_vfs* system = system_vfs();
    const int rc = system->xOpen(system, name, f->real, flags, out_flags);
    if (!f->real->pMethods) return rc;
    f->base.pMethods = methods_for(f->real->pMethods->iVersion);
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_WAL)) {
        f->pending = new (std::nothrow) std::vector<char>();
    }
    return rc;
}

// Registered once, beside the system's own (which stays the default).
const char* name()
{
    static const char* const registered = [] {
        static sqlite3_vfs vfs = *system_vfs();
        vfs.szOsFile = static_cast<int>(sizeof(File)) + system_vfs()->szOsFile;
        vfs.zName = "jetfall-gathered";
        vfs.pNext = nullptr;
        vfs.xOpen = open_file;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
    }();
    return registered;
}

}  // namespace gathered

sqlite3* open_db(const std::string& path, std::chrono::milliseconds busy_timeout)
{
    configure_sqlite_once();
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        gathered::name());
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

// Bound in place, not copied: every text bound lives until the statement
// has been stepped and reset, and each statement's values are all bound again
// before its next step.
void bind_text(sqlite3_stmt* stmt, int index, std::string_view text)
{
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void bind_blob(sqlite3_stmt* stmt, int index, std::string_view data)
{
    sqlite3_bind_blob(stmt, index, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
}

std::string_view column_view(sqlite3_stmt* stmt, int column)
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return data ? std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string_view();
}

// A statement that returns no rows, run once and made ready for the next time.
bool run(sqlite3_stmt* stmt)
{
    const bool done = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
    return done;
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
        const std::string key = nickname_key(name);
        bind_text(set, 1, name);
        bind_text(set, 2, key);
        if ((rc = sqlite3_step(set)) != SQLITE_DONE) break;
    }
    sqlite3_finalize(set);
    if (rc != SQLITE_DONE) throw StorageError(error_of(db));
}

// The verified board's index holds only the players who have a verified
// score, the only ones its queries ask for (verified_cents >= 0): a player
// without one, as most new players are, costs an upload no write to it.
// Files from servers that kept every player in it have theirs rebuilt so,
// in the transaction that brings their schema up to date. Either index
// answers the same queries, so a file with either serves any server.
void keep_verified_index_partial(sqlite3* db)
{
    sqlite3_stmt* stmt =
        prepare(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'players_by_verified_rank'");
    const int step = sqlite3_step(stmt);
    const bool whole = step == SQLITE_ROW && column_view(stmt, 0).find("WHERE") == std::string_view::npos;
    sqlite3_finalize(stmt);
    if (step != SQLITE_ROW && step != SQLITE_DONE) throw StorageError(error_of(db));
    if (!whole) return;
    exec_or_throw(db, R"sql(
        DROP INDEX players_by_verified_rank;
        CREATE INDEX players_by_verified_rank ON players (verified_cents DESC, verified_seq)
            WHERE verified_cents >= 0;
    )sql");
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
        keep_verified_index_partial(db);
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
    bool taken = false;       // by another address
    bool known = false;       // the nickname itself is stored
    bool key_unused = false;  // nor is any nickname with its ownership key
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
        // The log is copied into the database every 4,000 pages (16 MiB at
        // 4 KiB a page) rather than every 1,000: the pages of the board's
        // indexes that many uploads touch are copied once for more of them,
        // and the copy's two syncs come a quarter as often. The log on disk
        // is that size at most between copies; durability is the log's own.
        exec_or_throw(writer_, "PRAGMA wal_autocheckpoint=4000");
        migrate(writer_);
        begin_ = prepare(writer_, "BEGIN IMMEDIATE");
        commit_ = prepare(writer_, "COMMIT");
        rollback_ = prepare(writer_, "ROLLBACK");
        // The nickname's row when it is stored (its first column 1, the
        // second whether another address owns it); when not, a row whose
        // first column is 0 and whose second is NULL when no nickname has its
        // key, else whether one that has belongs to another address. One
        // statement for both, so that a new nickname's upload runs one
        // fewer; a stored one's is answered by its first row.
        find_player_ = prepare(writer_,
                               "SELECT 1, email_key <> ?3, best_cents, best_seq, best_at, best_verified, "
                               "verified_cents FROM players WHERE name = ?1 "
                               "UNION ALL "
                               "SELECT 0, max(email_key <> ?3), 0, 0, 0, 0, 0 FROM players WHERE name_key = ?2");
        read_allowance_ = prepare(writer_, "SELECT tokens, at FROM player_allowances WHERE name_key = ?1");
        add_allowance_ = prepare(writer_,
                                 "INSERT INTO player_allowances (name_key, tokens, at, granted) "
                                 "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (name_key) DO NOTHING");
        set_allowance_ = prepare(writer_,
                                 "UPDATE player_allowances SET tokens = ?2, at = ?3, granted = ?4 WHERE name_key = ?1");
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
    for (sqlite3_stmt* s : {begin_, commit_, rollback_, find_player_, read_allowance_, add_allowance_,
                            set_allowance_, add_score_, add_player_, raise_best_, mark_verified_, raise_verified_}) {
        sqlite3_finalize(s);
    }
    begin_ = commit_ = rollback_ = nullptr;
    find_player_ = read_allowance_ = add_allowance_ = set_allowance_ = add_score_ = add_player_ =
        raise_best_ = nullptr;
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
    bool ok = run(begin_);
    if (ok) {
        for (std::size_t i = 0; i < batch.size() && ok; ++i) {
            const Job& j = batch[i];
            ok = j.claim ? apply(*j.claim, results[i].outcome) : apply(j.upload, results[i]);
        }
        ok = ok && run(commit_);
    }
    if (!ok) {
        std::fprintf(stderr, "jetfall-scores: storage failure: %s\n", sqlite3_errmsg(writer_));
        if (!sqlite3_get_autocommit(writer_)) run(rollback_);
        results.assign(batch.size(), SubmitResult{});
    }
}

bool SqliteStore::look_up(const std::string& player, const std::string& key, const std::string& email_key, Owner& owner)
{
    sqlite3_reset(find_player_);
    bind_text(find_player_, 1, player);
    bind_text(find_player_, 2, key);
    bind_text(find_player_, 3, email_key);
    const int found = sqlite3_step(find_player_);
    if (found == SQLITE_ROW) {
        owner.known = sqlite3_column_int(find_player_, 0) != 0;
        if (owner.known) {
            owner.taken = sqlite3_column_int(find_player_, 1) != 0;
            owner.best = sqlite3_column_int64(find_player_, 2);
            owner.best_seq = sqlite3_column_int64(find_player_, 3);
            owner.best_at = sqlite3_column_int64(find_player_, 4);
            owner.best_verified = sqlite3_column_int(find_player_, 5) != 0;
            owner.verified_best = sqlite3_column_int64(find_player_, 6);
        } else {
            // A new nickname: free unless a look-alike belongs to another address.
            owner.key_unused = sqlite3_column_type(find_player_, 1) == SQLITE_NULL;
            owner.taken = !owner.key_unused && sqlite3_column_int(find_player_, 1) != 0;
        }
    }
    sqlite3_reset(find_player_);
    return found == SQLITE_ROW;
}

// One upload from the player's bucket: the bucket refills for the time since
// it was last touched, and `granted` tells whether a whole upload was there to
// take. Read and written back within the writer's transaction, so nothing
// comes between; the sums are the ones PostgreSQL's store makes in SQL, in the
// same order.
bool SqliteStore::take_allowance(const Upload& upload, bool key_unused, bool& granted)
{
    const double burst = std::max(allowance_.burst, 1.0);
    const double per_second = allowance_.per_minute / 60.0;
    const double now = upload.clock;
    if (key_unused) {
        // A bucket is only ever filled beside a score stored under its key, so
        // a key no nickname has has none yet: it starts full, less this
        // upload, without being looked for. Should one be there after all,
        // the insert leaves it alone and it is read as any other.
        sqlite3_reset(add_allowance_);
        bind_text(add_allowance_, 1, upload.key);
        sqlite3_bind_double(add_allowance_, 2, burst - 1);
        sqlite3_bind_double(add_allowance_, 3, now);
        sqlite3_bind_int(add_allowance_, 4, 1);
        const bool ok = sqlite3_step(add_allowance_) == SQLITE_DONE;
        sqlite3_reset(add_allowance_);
        if (!ok) return false;
        granted = true;
        if (sqlite3_changes(writer_) == 1) return true;
    }
    sqlite3_reset(read_allowance_);
    bind_text(read_allowance_, 1, upload.key);
    const int found = sqlite3_step(read_allowance_);
    if (found != SQLITE_ROW && found != SQLITE_DONE) return false;
    double tokens = burst - 1;
    double at = now;
    granted = true;
    if (found == SQLITE_ROW) {
        const double had = sqlite3_column_double(read_allowance_, 0);
        const double then = sqlite3_column_double(read_allowance_, 1);
        const double there = std::min(burst, had + std::max(0.0, now - then) * per_second);
        granted = there >= 1;
        tokens = there - (granted ? 1 : 0);
        at = std::max(then, now);
    }
    sqlite3_reset(read_allowance_);
    sqlite3_stmt* write = found == SQLITE_ROW ? set_allowance_ : add_allowance_;
    sqlite3_reset(write);
    bind_text(write, 1, upload.key);
    sqlite3_bind_double(write, 2, tokens);
    sqlite3_bind_double(write, 3, at);
    sqlite3_bind_int(write, 4, granted ? 1 : 0);
    const bool ok = sqlite3_step(write) == SQLITE_DONE;
    sqlite3_reset(write);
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
        if (!take_allowance(upload, owner.key_unused, granted)) return false;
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
            bind_blob(add_player_, 10, upload.record);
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
        bind_blob(raise_verified_, 5, upload.record);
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
