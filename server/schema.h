// The contest's schema, as steps from an empty database: each one brings a
// database from the version before it to its own. The two dialects spell
// the same tables, columns and index.
#pragma once

namespace server::schema {

struct Migration {
    int version;
    const char* sqlite;
    const char* postgres;
};

// The table that holds the schema's version: one row.
constexpr const char* VersionTable =
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)";

constexpr Migration Migrations[] = {
    {1,
     "CREATE TABLE submissions ("
     " id INTEGER PRIMARY KEY,"
     " level SMALLINT NOT NULL,"
     " name TEXT NOT NULL,"
     " code TEXT NOT NULL,"
     " score BIGINT NOT NULL,"
     " verified SMALLINT NOT NULL,"
     " replay BLOB,"
     " submitted_at BIGINT NOT NULL,"
     " UNIQUE (name, code));"
     "CREATE INDEX submissions_standing ON submissions (level, verified DESC, score DESC, id);",
     "CREATE TABLE submissions ("
     " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
     " level SMALLINT NOT NULL,"
     " name TEXT NOT NULL,"
     " code TEXT NOT NULL,"
     " score BIGINT NOT NULL,"
     " verified SMALLINT NOT NULL,"
     " replay BYTEA,"
     " submitted_at BIGINT NOT NULL,"
     " UNIQUE (name, code));"
     "CREATE INDEX submissions_standing ON submissions (level, verified DESC, score DESC, id);"},
};

}  // namespace server::schema
