// jetfall-scores-raw-sqlite: what SQLite alone does on this disk, for the
// score server's uploads to be measured against: one row a transaction into
// a table like the server's scores, WAL, synchronous=FULL as the server sets
// it (or another setting, to compare), one thread. Prints the rate and the
// CPU per row as one JSON line.
//   jetfall-scores-raw-sqlite FILE ROWS [FULL|NORMAL|OFF]

#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double cpu_seconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    std::fprintf(stderr, "jetfall-scores-raw-sqlite: %s: %s\n", sql, message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s FILE ROWS [FULL|NORMAL|OFF]\n", argv[0]);
        return 2;
    }
    const long rows = std::atol(argv[2]);
    const std::string sync = argc == 4 ? argv[3] : "FULL";
    if (sync != "FULL" && sync != "NORMAL" && sync != "OFF") {
        std::fprintf(stderr, "jetfall-scores-raw-sqlite: synchronous is FULL, NORMAL or OFF\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) {
        std::fprintf(stderr, "jetfall-scores-raw-sqlite: cannot open %s\n", argv[1]);
        return 1;
    }
    if (!exec(db, "PRAGMA journal_mode=WAL") || !exec(db, ("PRAGMA synchronous=" + sync).c_str()) ||
        !exec(db,
              "CREATE TABLE IF NOT EXISTS scores (id INTEGER PRIMARY KEY, player TEXT NOT NULL, "
              "cents INTEGER NOT NULL, at INTEGER NOT NULL)")) {
        return 1;
    }
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO scores (player, cents, at) VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    const double cpu0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < rows; ++i) {
        const std::string player = "p" + std::to_string(i);
        if (!exec(db, "BEGIN IMMEDIATE")) return 1;
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, player.data(), static_cast<int>(player.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, i);
        sqlite3_bind_int64(insert, 3, 1'700'000'000);
        if (sqlite3_step(insert) != SQLITE_DONE || !exec(db, "COMMIT")) return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpu_seconds() - cpu0;
    sqlite3_finalize(insert);
    sqlite3_close(db);
    std::printf("{\"rows\":%ld,\"synchronous\":\"%s\",\"seconds\":%.3f,\"per_second\":%.0f,\"cpu_us\":%.1f}\n", rows,
                sync.c_str(), seconds, static_cast<double>(rows) / seconds, cpu * 1e6 / static_cast<double>(rows));
    return 0;
}
