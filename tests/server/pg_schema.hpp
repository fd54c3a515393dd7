// Fresh, empty PostgreSQL schemas on the tests' throw-away server, one per
// test, so that tests sharing the server never see each other's scores.
#pragma once

#include <string>

struct pg_conn;

namespace jetfall::scores::testing {

// A connection string whose tables land in a new schema of their own.
// Fails the test when the throw-away server is not running.
std::string fresh_pg_schema();

// Runs SQL on the throw-away server with a separate connection, for tests
// that lock tables or inspect them behind the server's back.
class PgSession {
public:
    explicit PgSession(const std::string& conninfo);
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;
    // The first field of the first row ("" when none); fails the test on error.
    std::string query(const std::string& sql);

private:
    pg_conn* conn_;
};

}  // namespace jetfall::scores::testing
