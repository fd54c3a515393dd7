/*
 * Keeps players, uploads and upload allowances in PostgreSQL through a fixed pool of connections.
 * The constructor opens the pool and brings the schema up to date before it prepares statements,
 * since these name the tables. An upload is queued by submit, taken by one of the runner threads,
 * stored in one transaction and answered through its callback. Claims and reads run on the calling
 * thread instead and wait for a connection from the same pool. One mutex guards the upload queue
 * and the stopping flag, another the idle connections, and neither is held while the database
 * works.
 */
#include "postgres_store.hpp"

#include "nickname.hpp"
#include "score_rules.hpp"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace jetfall::scores {
namespace {

// Step v sits at index v - 1, and migrate runs just the steps above the version the database has
// recorded. A change to a step therefore never reaches a database that is already past it; a
// schema change needs a new step at the end.
constexpr const char* kSchemaSteps[] = {
    R"sql(
    CREATE TABLE players (
        name       text   NOT NULL PRIMARY KEY,
        email      text   NOT NULL,
        email_key  text   NOT NULL,
        best_cents bigint NOT NULL,
        best_seq   bigint NOT NULL,
        best_at    bigint NOT NULL
    );
    CREATE INDEX players_by_rank ON players (best_cents DESC, best_seq);
    CREATE TABLE scores (
        id     bigserial PRIMARY KEY,
        player text      NOT NULL,
        cents  bigint    NOT NULL,
        at     bigint    NOT NULL
    );
    )sql",
    // Ownership keys (filled in by fill_name_keys), allowances, and claims
    // without a score, whose best_cents is kNoScore.
    R"sql(
    ALTER TABLE players ADD COLUMN name_key text NOT NULL DEFAULT '';
    CREATE INDEX players_by_key ON players (name_key);
    CREATE INDEX players_by_seq ON players (best_seq);
    CREATE TABLE player_allowances (
        name_key text             NOT NULL PRIMARY KEY,
        tokens   double precision NOT NULL,
        at       double precision NOT NULL,
        granted  boolean          NOT NULL
    );
    )sql",
    // Verified uploads, and each player's best verified score with its run's record.
    R"sql(
    ALTER TABLE scores ADD COLUMN verified boolean NOT NULL DEFAULT false;
    ALTER TABLE players ADD COLUMN best_verified boolean NOT NULL DEFAULT false,
                        ADD COLUMN verified_cents bigint NOT NULL DEFAULT -1,
                        ADD COLUMN verified_seq bigint NOT NULL DEFAULT 0,
                        ADD COLUMN verified_at bigint NOT NULL DEFAULT 0,
                        ADD COLUMN verified_record bytea;
    CREATE INDEX players_by_verified_rank ON players (verified_cents DESC, verified_seq);
    CREATE INDEX players_by_verified_seq ON players (verified_seq);
    )sql",
};
// migrate indexes the steps by version number up to kSchemaVersion, so a missing step would be a
// read past the array.
static_assert(std::size(kSchemaSteps) == kSchemaVersion);

// Any number the schema's migrations lock on, so that servers starting
// together build the schema once.
constexpr const char* kMigrationLock = "4713209";

// Uploads racing for the same new nickname on several servers, or a
// deadlock the database broke, are tried again this many times.
constexpr int kAttempts = 5;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A null result counts as a failure too, because PQresultStatus reports a fatal error for it.
bool ok(const Result& r)
{
    const ExecStatusType s = PQresultStatus(r.get());
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// Empty when there is no result or when libpq raised the error itself, as it does for a lost
// connection, since only the server sends a SQLSTATE.
std::string sqlstate(const Result& r)
{
    const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}

bool worth_retrying(const Result& r)
{
    // These are PostgreSQL's codes for a serialization failure, a deadlock and a unique violation.
    // The transaction surely did not commit in these cases, so running it again cannot store an
    // upload twice. A lost connection has no code and is not retried, since a COMMIT may have gone
    // through before the answer was lost.
    const std::string state = sqlstate(r);
    return state == "40001" || state == "40P01" || state == "23505";
}

// A number as text that reads back as the same double.
std::string real(double value)
{
    // Seventeen significant digits are enough to restore any finite double, and the longest such
    // text, with sign and exponent, is 24 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Results arrive as text. A NULL reads as an empty string and so as 0, which is why callers test
// nullable columns with PQgetisnull first.
std::int64_t int_at(const Result& r, int row, int column)
{
    return std::strtoll(PQgetvalue(r.get(), row, column), nullptr, 10);
}

// PostgreSQL writes booleans as "t" or "f"; a NULL gives an empty string and reads as false.
bool bool_at(const Result& r, int row, int column)
{
    return PQgetvalue(r.get(), row, column)[0] == 't';
}

// Bytes as bytea's text input (hex), and back from its text output.
std::string bytea(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\\x";
    out.reserve(2 + bytes.size() * 2);
    for (const char ch : bytes) {
        // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
        // Byte 0xA7 gives index 10, then 7, and is written as "a7".
        const auto b = static_cast<unsigned char>(ch);
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

std::string bytes_at(const Result& r, int row, int column)
{
    std::size_t n = 0;
    // libpq allocates this buffer, so it has to go back through PQfreemem. The length comes from n
    // because the bytes may contain zeros.
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r.get(), row, column)), &n);
    if (!raw) return {};
    std::string out(reinterpret_cast<const char*>(raw), n);
    PQfreemem(raw);
    return out;
}

}  // namespace

// One libpq connection with the server's statements prepared on it; it
// reconnects by itself after the database went away.
class PostgresStore::Connection {
public:
    // PQconnectdb hands back an object even when connecting failed, so the constructor reports
    // nothing; callers must ask connected() or ready() before running a statement.
    Connection(const std::string& conninfo, std::chrono::milliseconds timeout)
        : conn_(PQconnectdb(conninfo.c_str())), timeout_(timeout)
    {
    }
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    std::string error() const { return conn_ ? PQerrorMessage(conn_) : "out of memory"; }

    // Connected, reconnecting first if the database went away.
    bool connected()
    {
        if (!conn_) return false;
        // PQstatus tells only what the last use of the connection found. A database that went away
        // is noticed when a statement fails, and the next call here reconnects.
        if (PQstatus(conn_) != CONNECTION_OK) {
            PQreset(conn_);
            // Prepared statements and session settings die with the old session, so ready() has to
            // set them up again.
            prepared_ = false;
        }
        return PQstatus(conn_) == CONNECTION_OK;
    }

    // Connected and with the server's statements prepared (the schema must exist).
    bool ready()
    {
        if (!connected()) return false;
        if (!prepared_) prepared_ = prepare();
        return prepared_;
    }

    // PQexec accepts several statements in one string, which the schema steps rely on; run() can
    // send just one.
    Result exec(const char* sql) { return Result(PQexec(conn_, sql)); }

    // Runs a prepared statement by name or, with prepared false, a single SQL text. The pointers
    // refer to the caller's strings, which live until the call returns. The arrays hold 12
    // parameters, and a statement with more needs them enlarged; add_player, the longest, passes
    // ten.
    Result run(const char* sql_or_name, std::initializer_list<std::string> params, bool prepared = true)
    {
        const char* values[12];
        int lengths[12];
        int n = 0;
        for (const std::string& p : params) {
            values[n] = p.c_str();
            lengths[n] = static_cast<int>(p.size());
            ++n;
        }
        // The null formats argument makes each parameter text. libpq then ignores the lengths and
        // reads up to the first zero byte, so binary data has to go through bytea() first.
        return Result(prepared ? PQexecPrepared(conn_, sql_or_name, n, values, lengths, nullptr, 0)
                               : PQexecParams(conn_, sql_or_name, n, nullptr, values, lengths, nullptr, 0));
    }

    void rollback()
    {
        // Does nothing when no transaction is open, so it may be called after any failure, even a
        // failed BEGIN. Ending the transaction also releases its advisory lock.
        if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) exec("ROLLBACK");
    }

private:
    bool prepare()
    {
        const std::string ms = std::to_string(timeout_.count());
        // The false arguments make the settings last for the session rather than for one
        // transaction. The schema is built before this runs, so these timeouts do not cut a long
        // migration short.
        if (!ok(run("SELECT set_config('statement_timeout', $1, false), set_config('lock_timeout', $1, false), "
                    "set_config('client_encoding', 'UTF8', false)",
                    {ms}, false))) {
            return false;
        }
        // find_player returns one row even for an unknown nickname, so the lock is taken either
        // way and a NULL email_key marks the player as new. In add_score_allowed, with burst 10
        // and refill 0.5 a second, a bucket with 0.2 tokens two seconds ago now holds 1.2; the
        // upload is granted and 0.2 stays. A first upload leaves 9. An upload whose clock is
        // behind the bucket's refills nothing, and a refused one yields a NULL id.
        const std::pair<const char*, const char*> statements[] = {
            // Every write of a nickname or of a look-alike first takes the lock
            // of their key, so that servers deciding at once about one name take
            // turns. The row is read before the lock is granted and may be stale:
            // an owner never changes, a raise is checked again as it is written,
            // and a nickname new a moment ago is caught when it is added.
            {"find_player",
             "SELECT pg_advisory_xact_lock(hashtextextended($2, 0)), p.email_key, p.best_cents, "
             "p.best_verified, p.verified_cents "
             "FROM (VALUES (1)) AS one LEFT JOIN players p ON p.name = $1"},
            // Read after the lock, so it sees what the last holder committed.
            {"find_owner", "SELECT 1 FROM players WHERE name_key = $1 AND email_key <> $2 LIMIT 1"},
            // The upload stored only when the player's bucket holds one ($1
            // player, $2 cents, $3 at, $4 key, $5 now, $6 burst, $7 refill per
            // second, $8 verified), atomically however many servers share the bucket.
            {"add_score_allowed",
             "WITH t AS ("
             "INSERT INTO player_allowances AS a (name_key, tokens, at, granted) VALUES ($4, $6::float8 - 1, $5, true) "
             "ON CONFLICT (name_key) DO UPDATE SET "
             "tokens = least($6, a.tokens + greatest(0, $5 - a.at) * $7) "
             "- CASE WHEN least($6, a.tokens + greatest(0, $5 - a.at) * $7) >= 1 THEN 1 ELSE 0 END, "
             "at = greatest(a.at, $5), "
             "granted = least($6, a.tokens + greatest(0, $5 - a.at) * $7) >= 1 "
             "RETURNING granted), "
             "s AS (INSERT INTO scores (player, cents, at, verified) "
             "SELECT $1::text, $2::bigint, $3::bigint, $8::boolean FROM t "
             "WHERE t.granted RETURNING id) "
             "SELECT s.id FROM t LEFT JOIN s ON true"},
            {"add_score", "INSERT INTO scores (player, cents, at, verified) VALUES ($1, $2, $3, $4) RETURNING id"},
            // $10 the record of a verified first score, empty for none.
            {"add_player",
             "INSERT INTO players (name, name_key, email, email_key, best_cents, best_seq, best_at, best_verified, "
             "verified_cents, verified_seq, verified_at, verified_record) "
             "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $6, $7, nullif($10::bytea, ''::bytea)) "
             "ON CONFLICT (name) DO NOTHING"},
            {"raise_best",
             "UPDATE players SET best_cents = $2, best_seq = $3, best_at = $4, best_verified = $5 "
             "WHERE name = $1 AND best_cents < $2"},
            // The best as it was, now played again to the same score.
            {"mark_verified",
             "UPDATE players SET best_verified = true WHERE name = $1 AND best_cents = $2 AND NOT best_verified "
             "RETURNING best_seq, best_at"},
            {"raise_verified",
             "UPDATE players SET verified_cents = $2, verified_seq = $3, verified_at = $4, verified_record = $5 "
             "WHERE name = $1 AND verified_cents < $2"},
            {"top",
             "SELECT name, best_cents, best_seq, best_at, best_verified FROM players WHERE best_cents >= 0 "
             "ORDER BY best_cents DESC, best_seq LIMIT $1"},
            {"bests_after",
             "SELECT name, best_cents, best_seq, best_at, best_verified FROM players "
             "WHERE best_seq > $1 AND best_cents >= 0"},
            {"top_verified",
             "SELECT name, verified_cents, verified_seq, verified_at, true FROM players WHERE verified_cents >= 0 "
             "ORDER BY verified_cents DESC, verified_seq LIMIT $1"},
            {"bests_after_verified",
             "SELECT name, verified_cents, verified_seq, verified_at, true FROM players "
             "WHERE verified_seq > $1 AND verified_cents >= 0"},
            {"verified_run",
             "SELECT verified_cents, verified_record FROM players "
             "WHERE name = $1 AND verified_cents >= 0 AND verified_record IS NOT NULL"},
            {"count", "SELECT count(*) FROM scores"},
        };
        for (const auto& [name, sql] : statements) {
            // With no parameter types given, the server infers them from the SQL, which is why
            // some parameters carry explicit casts.
            if (!ok(Result(PQprepare(conn_, name, sql, 0, nullptr)))) return false;
        }
        return true;
    }

    PGconn* conn_;
    std::chrono::milliseconds timeout_;
    bool prepared_ = false;
};

// A connection taken from the pool for one piece of work.
class PostgresStore::Lease {
public:
    // Blocks until a connection is idle, with no time limit. A thread that holds a lease must not
    // take a second one: with a pool of one it would wait for itself.
    explicit Lease(PostgresStore& store) : store_(store)
    {
        std::unique_lock lock(store_.mutex_);
        store_.returned_.wait(lock, [&] { return !store_.idle_.empty(); });
        conn_ = std::move(store_.idle_.back());
        store_.idle_.pop_back();
    }
    // The connection goes back in whatever state it is in, so a holder has to commit or roll back
    // first, or the next one would start inside its transaction.
    ~Lease()
    {
        {
            const std::lock_guard lock(store_.mutex_);
            store_.idle_.push_back(std::move(conn_));
        }
        store_.returned_.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection* operator->() { return conn_.get(); }

private:
    PostgresStore& store_;
    std::unique_ptr<Connection> conn_;
};

namespace {

// A text[] literal: each element quoted, with its quotes and backslashes escaped.
std::string array_literal(const std::vector<std::string>& items)
{
    std::string out = "{";
    for (const std::string& item : items) {
        // A size above 1 means an element already follows the brace. The items a"b and c become
        // {"a\"b","c"}; the quotes also keep commas, braces, empty strings and the word NULL as
        // plain text.
        if (out.size() > 1) out += ',';
        out += '"';
        for (const char ch : item) {
            if (ch == '"' || ch == '\\') out += '\\';
            out += ch;
        }
        out += '"';
    }
    return out + "}";
}

// Rows from before ownership keys get theirs once, from their text as stored,
// a few thousand rows to a statement.
bool fill_name_keys(PostgresStore::Connection& c, Result& r)
{
    constexpr int kRowsAtOnce = 5000;
    if (!ok(r = c.exec("SELECT name FROM players"))) return false;
    // The names move out of r because each batch below reuses it, and r has to hold the failed
    // result when this returns false, since migrate reports from it. With 12000 rows the batches
    // are 5000, 5000 and 2000.
    const Result names = std::move(r);
    const int rows = PQntuples(names.get());
    for (int first = 0; first < rows; first += kRowsAtOnce) {
        std::vector<std::string> batch;
        std::vector<std::string> keys;
        for (int i = first; i < std::min(rows, first + kRowsAtOnce); ++i) {
            batch.emplace_back(PQgetvalue(names.get(), i, 0));
            keys.push_back(nickname_key(batch.back()));
        }
        // unnest pairs the two arrays by position, so batch and keys must stay the same length and
        // in the same order.
        if (!ok(r = c.run("UPDATE players SET name_key = v.key FROM unnest($1::text[], $2::text[]) AS v(name, key) "
                          "WHERE players.name = v.name",
                          {array_literal(batch), array_literal(keys)}, false))) {
            return false;
        }
    }
    return true;
}

// Runs the pending steps and their version rows in one transaction. PostgreSQL rolls back table
// changes as well, so a failure leaves the schema as it was.
void migrate(PostgresStore::Connection& c)
{
    // Always throws, so code after a call to it can rely on r being good. The message is copied
    // before the rollback, which may replace the connection's own error text.
    const auto fail = [&](const Result& r) {
        std::string text = r ? PQresultErrorMessage(r.get()) : c.error();
        c.rollback();
        throw StorageError("cannot build the schema: " + text);
    };
    Result r = c.exec("SELECT current_setting('server_encoding')");
    if (!ok(r)) fail(r);
    const std::string encoding = PQgetvalue(r.get(), 0, 0);
    if (encoding != "UTF8" && encoding != "SQL_ASCII") {
        throw StorageError("the database's encoding is " + encoding + "; nicknames need UTF8");
    }
    if (!ok(r = c.exec("BEGIN"))) fail(r);
    // Taken before the version is read and held until COMMIT. A second server waits here, then
    // reads the version the first one committed and finds no steps left to run.
    if (!ok(r = c.run("SELECT pg_advisory_xact_lock($1::bigint)", {kMigrationLock}, false))) fail(r);
    if (!ok(r = c.exec("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)"))) fail(r);
    if (!ok(r = c.exec("SELECT coalesce(max(version), 0) FROM schema_version"))) fail(r);
    const int have = static_cast<int>(int_at(r, 0, 0));
    if (have > kSchemaVersion) {
        c.rollback();
        throw StorageError("the database has schema version " + std::to_string(have) + ", newer than this server's " +
                           std::to_string(kSchemaVersion));
    }
    // An empty version table counts as 0 and runs each step; a database at version 1 runs steps 2
    // and 3. Step 2 has just added the name_key column, so the keys are filled right after it and
    // in the same transaction.
    for (int v = have + 1; v <= kSchemaVersion; ++v) {
        if (!ok(r = c.exec(kSchemaSteps[v - 1]))) fail(r);
        if (v == 2 && !fill_name_keys(c, r)) fail(r);
        if (!ok(r = c.run("INSERT INTO schema_version (version) VALUES ($1::integer)", {std::to_string(v)}, false))) {
            fail(r);
        }
    }
    if (!ok(r = c.exec("COMMIT"))) fail(r);
}

}  // namespace

PostgresStore::PostgresStore(const std::string& conninfo, std::chrono::milliseconds timeout, std::size_t connections,
                             PlayerAllowance allowance)
    : conninfo_(conninfo), allowance_(allowance), timeout_(timeout)
{
    for (std::size_t i = 0; i < std::max<std::size_t>(connections, 1); ++i) {
        auto c = std::make_unique<Connection>(conninfo_, timeout_);
        if (!c->connected()) throw StorageError("cannot connect to PostgreSQL: " + c->error());
        // Only the first connection migrates, and it does so before ready(), because preparing a
        // statement fails while its tables or columns do not exist.
        if (i == 0) migrate(*c);
        if (!c->ready()) throw StorageError("cannot prepare the server's statements: " + c->error());
        idle_.push_back(std::move(c));
    }
    // One runner for each connection, started last so that a failure above leaves no thread to
    // join. No upload can arrive before the constructor returns, so idle_ is still full while it
    // is counted.
    for (std::size_t i = 0; i < idle_.size(); ++i) runners_.emplace_back([this] { run_uploads(); });
}

// Uploads already queued are still stored and answered, since a runner leaves only once the queue
// is empty. Destruction therefore waits for the database.
PostgresStore::~PostgresStore()
{
    {
        const std::lock_guard lock(uploads_mutex_);
        stopping_ = true;
    }
    uploads_ready_.notify_all();
    for (std::thread& t : runners_) t.join();
}

// The callback runs on a runner's thread, or at once on the caller's own thread when the store is
// closing. It is called outside the lock.
void PostgresStore::submit(Upload upload, SubmitDone done)
{
    {
        const std::lock_guard lock(uploads_mutex_);
        if (!stopping_) {
            uploads_.emplace_back(std::move(upload), std::move(done));
            uploads_ready_.notify_one();
            return;
        }
    }
    done(SubmitResult{});  // the store is closing
}

// Each runner takes the next upload and holds a connection for it; the
// pool's size bounds how many are in the database at once.
void PostgresStore::run_uploads()
{
    std::unique_lock lock(uploads_mutex_);
    for (;;) {
        uploads_ready_.wait(lock, [&] { return stopping_ || !uploads_.empty(); });
        // The wait ends on an empty queue only when the store is stopping.
        if (uploads_.empty()) return;
        auto [upload, done] = std::move(uploads_.front());
        uploads_.pop_front();
        lock.unlock();
        SubmitResult result;  // StorageFailed unless stored
        // An exception that left the thread function would end the process, so storing and
        // answering are each caught. The callback still gets its answer when storing threw.
        try {
            result = store(upload);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "jetfall-scores: storage failure: %s\n", e.what());
        }
        try {
            done(result);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "jetfall-scores: an upload's answer failed: %s\n", e.what());
        }
        lock.lock();
    }
}

// Each attempt is a whole transaction: lock and look up the name, decide who owns it, spend the
// allowance, add the score row, then update the bests. A result is returned as accepted only after
// COMMIT succeeded.
SubmitResult PostgresStore::store(const Upload& upload)
{
    const std::string key = email_key(upload.email);
    const std::string cents = std::to_string(upload.cents);
    const std::string at = std::to_string(upload.at);
    Lease c(*this);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!c->ready()) break;
        Result r;
        // Rolls back and tells whether to try again. It reads r, so r must still hold the failed
        // result when it is called.
        const auto failed = [&] {
            const bool retry = worth_retrying(r);
            if (!retry)
                std::fprintf(stderr, "jetfall-scores: storage failure: %s", r ? PQresultErrorMessage(r.get()) : "");
            c->rollback();
            return retry;
        };
        // The || stops at the first failure, which leaves that statement's result in r for
        // failed().
        if (!ok(r = c->exec("BEGIN")) || !ok(r = c->run("find_player", {upload.player, upload.key}))) {
            if (failed()) continue;
            break;
        }
        const bool known = !PQgetisnull(r.get(), 0, 1);
        bool taken = known && PQgetvalue(r.get(), 0, 1) != key;
        const std::int64_t best = known ? int_at(r, 0, 2) : kNoScore;
        const bool best_verified = known && bool_at(r, 0, 3);
        const std::int64_t verified_best = known ? int_at(r, 0, 4) : kNoScore;
        const bool verified = upload.verified();
        // Only a new nickname needs the search for a look-alike held under another email; a known
        // one is settled by its own row.
        if (!known) {
            if (!ok(r = c->run("find_owner", {upload.key, key}))) {
                if (failed()) continue;
                break;
            }
            taken = PQntuples(r.get()) > 0;
        }
        if (taken) {
            c->rollback();
            return {Outcome::NameTaken, std::nullopt, std::nullopt};
        }
        // The rate is turned into tokens per second, so 30 a minute becomes 0.5. Burst is raised
        // to at least 1, as a smaller bucket could never hold the whole token an upload costs.
        r = allowance_.per_minute > 0
                ? c->run("add_score_allowed",
                         {upload.player, cents, at, upload.key, real(upload.clock),
                          real(std::max(allowance_.burst, 1.0)), real(allowance_.per_minute / 60.0),
                          verified ? "true" : "false"})
                : c->run("add_score", {upload.player, cents, at, verified ? "true" : "false"});
        if (!ok(r)) {
            if (failed()) continue;
            break;
        }
        // A NULL id means the bucket had no whole token. The rollback also undoes the bucket's
        // update, which loses nothing: the next upload works out the refill from the older time.
        if (PQgetisnull(r.get(), 0, 0)) {
            c->rollback();
            return {Outcome::Limited, std::nullopt, std::nullopt};
        }
        // The score row's id doubles as the sequence number. Equal scores rank by it, lower first,
        // so the earlier upload stays ahead.
        const std::int64_t seq = int_at(r, 0, 0);
        const std::string seq_text = std::to_string(seq);
        const BoardEntry line{upload.player, upload.cents, seq, upload.at, verified};
        SubmitResult result{Outcome::Accepted, std::nullopt, std::nullopt};
        bool stored = true;
        if (!known) {
            r = c->run("add_player", {upload.player, upload.key, upload.email, key, cents, seq_text, at,
                                      verified ? "true" : "false", verified ? cents : std::to_string(kNoScore),
                                      verified ? bytea(upload.record) : std::string()});
            // ON CONFLICT DO NOTHING succeeds with "0" rows, so the row count has to be checked.
            // The rollback takes back the score row and the spent token, and the next attempt does
            // not count twice.
            if (ok(r) && std::strcmp(PQcmdTuples(r.get()), "1") != 0) {
                // Another server registered this nickname a moment ago: look again.
                c->rollback();
                continue;
            }
            stored = ok(r);
            result.new_best = line;
            if (verified) result.new_verified_best = line;
        } else {
            if (upload.cents > best) {
                r = c->run("raise_best", {upload.player, cents, seq_text, at, verified ? "true" : "false"});
                stored = ok(r);
                // The row may have risen since it was read. If best was 500, the upload is 700 and
                // another server has written 800, no row changes: the upload is still kept, but it
                // is not announced as a new best.
                if (stored && std::strcmp(PQcmdTuples(r.get()), "1") == 0) result.new_best = line;
            } else if (verified && upload.cents == best && !best_verified) {
                r = c->run("mark_verified", {upload.player, cents});
                stored = ok(r);
                if (stored && PQntuples(r.get()) == 1) {
                    // The entry keeps the sequence and time of the earlier upload, so being
                    // verified later does not cost the player a place among equal scores.
                    result.new_best = BoardEntry{upload.player, upload.cents, int_at(r, 0, 0), int_at(r, 0, 1), true};
                }
            }
            // The verified best is tracked apart from the best. With an unverified best of 900 and
            // a verified best of 400, a verified 600 changes only the verified one.
            if (stored && verified && upload.cents > verified_best) {
                r = c->run("raise_verified", {upload.player, cents, seq_text, at, bytea(upload.record)});
                stored = ok(r);
                if (stored && std::strcmp(PQcmdTuples(r.get()), "1") == 0) result.new_verified_best = line;
            }
        }
        if (!stored || !ok(r = c->exec("COMMIT"))) {
            if (failed()) continue;
            break;
        }
        return result;
    }
    return {};
}

// Reserves a nickname for an email without adding a score row or spending allowance. Claiming a
// name again with the same email is accepted and writes nothing.
Outcome PostgresStore::claim(const Claim& claim)
{
    const std::string key = email_key(claim.email);
    Lease c(*this);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!c->ready()) break;
        Result r;
        const auto failed = [&] {
            const bool retry = worth_retrying(r);
            if (!retry)
                std::fprintf(stderr, "jetfall-scores: storage failure: %s", r ? PQresultErrorMessage(r.get()) : "");
            c->rollback();
            return retry;
        };
        if (!ok(r = c->exec("BEGIN")) || !ok(r = c->run("find_player", {claim.player, claim.key}))) {
            if (failed()) continue;
            break;
        }
        if (!PQgetisnull(r.get(), 0, 1)) {
            const bool own = PQgetvalue(r.get(), 0, 1) == key;
            c->rollback();
            return own ? Outcome::Accepted : Outcome::NameTaken;
        }
        if (!ok(r = c->run("find_owner", {claim.key, key}))) {
            if (failed()) continue;
            break;
        }
        if (PQntuples(r.get()) > 0) {
            c->rollback();
            return Outcome::NameTaken;
        }
        // The row starts with kNoScore for both bests and sequence 0, below the ids that scores
        // get. A later upload finds the player known and goes through raise_best instead of
        // add_player.
        r = c->run("add_player", {claim.player, claim.key, claim.email, key, std::to_string(kNoScore), "0",
                                  std::to_string(claim.at), "false", std::to_string(kNoScore), std::string()});
        // Another server added the name first; the next attempt finds its row and compares the
        // emails.
        if (ok(r) && std::strcmp(PQcmdTuples(r.get()), "1") != 0) {
            c->rollback();
            continue;
        }
        if (!ok(r) || !ok(r = c->exec("COMMIT"))) {
            if (failed()) continue;
            break;
        }
        return Outcome::Accepted;
    }
    return Outcome::StorageFailed;
}

// The statement must take one parameter and return name, cents, sequence, time and verified in
// that order. Unlike store and claim, the reads throw StorageError when the database fails, and
// they do not retry.
std::vector<BoardEntry> PostgresStore::entries(const char* statement, const std::string& param)
{
    Lease c(*this);
    if (!c->ready()) throw StorageError("PostgreSQL: " + c->error());
    const Result r = c->run(statement, {param});
    if (!ok(r)) throw StorageError(std::string("PostgreSQL: ") + PQresultErrorMessage(r.get()));
    std::vector<BoardEntry> entries;
    entries.reserve(static_cast<std::size_t>(PQntuples(r.get())));
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        entries.push_back(
            {PQgetvalue(r.get(), i, 0), int_at(r, i, 1), int_at(r, i, 2), int_at(r, i, 3), bool_at(r, i, 4)});
    }
    return entries;
}

std::vector<BoardEntry> PostgresStore::top(std::size_t limit, Board board)
{
    return entries(board == Board::All ? "top" : "top_verified", std::to_string(limit));
}

std::vector<BoardEntry> PostgresStore::bests_after(std::int64_t seq, Board board)
{
    return entries(board == Board::All ? "bests_after" : "bests_after_verified", std::to_string(seq));
}

std::optional<VerifiedRun> PostgresStore::verified_run(const std::string& player)
{
    Lease c(*this);
    if (!c->ready()) throw StorageError("PostgreSQL: " + c->error());
    const Result r = c->run("verified_run", {player});
    if (!ok(r)) throw StorageError(std::string("PostgreSQL: ") + PQresultErrorMessage(r.get()));
    // No row means the player is unknown, has no verified score or has no record kept with it; the
    // caller cannot tell these apart.
    if (PQntuples(r.get()) != 1) return std::nullopt;
    return VerifiedRun{int_at(r, 0, 0), bytes_at(r, 0, 1)};
}

// Counts the stored score rows, so claims and uploads refused by the allowance are not included.
std::int64_t PostgresStore::upload_count()
{
    Lease c(*this);
    if (!c->ready()) throw StorageError("PostgreSQL: " + c->error());
    const Result r = c->run("count", {});
    if (!ok(r)) throw StorageError(std::string("PostgreSQL: ") + PQresultErrorMessage(r.get()));
    return int_at(r, 0, 0);
}

}  // namespace jetfall::scores
