/*
 * Opens a PostgreSQL session per PgSession object and gives tests their own schema: the base
 * connection string is read from a file, a short-lived session creates the schema, and the string
 * returned sets search_path to it, so unqualified table names land there.
 */
#include "pg_schema.hpp"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <unistd.h>
#include <atomic>
#include <fstream>

namespace jetfall::scores::testing {

std::string fresh_pg_schema()
{
    static std::atomic<int> counter{0};
    std::ifstream file(JETFALL_PG_CONNINFO_FILE);
    std::string base;
    std::getline(file, base);
    EXPECT_FALSE(base.empty()) << "the PostgreSQL test server is not running (" << JETFALL_PG_CONNINFO_FILE
                               << " missing): run the tests through ctest";
    // The process id tells test processes apart and the counter tells calls within one apart, as
    // in jf_4711_0 and jf_4711_1.
    const std::string schema = "jf_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    PgSession(base).query("DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema);
    return base + " options='-csearch_path=" + schema + "'";
}

PgSession::PgSession(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str()))
{
    EXPECT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
}

PgSession::~PgSession()
{
    PQfinish(conn_);
}

std::string PgSession::query(const std::string& sql)
{
    PGresult* r = PQexec(conn_, sql.c_str());
    const ExecStatusType s = PQresultStatus(r);
    EXPECT_TRUE(s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK) << sql << ": " << PQresultErrorMessage(r);
    // PQgetvalue points into the result, so the text is copied before PQclear frees it.
    std::string value = s == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return value;
}

}  // namespace jetfall::scores::testing
