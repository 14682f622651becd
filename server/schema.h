// The contest's schema, as steps from an empty database: each one brings a
// database from the version before it to its own, and the statements that
// read and write it. The two dialects spell the same tables, columns and
// index; a statement is written once where both take it ($1.. numbers its
// values in both, each first used in order).
#pragma once

#include <string>

namespace server::schema {

struct Migration {
    int version;
    const char* sqlite;
    const char* postgres;
};

// The table that holds the schema's version: one row.
constexpr const char* VersionTable =
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)";
constexpr const char* ReadVersion = "SELECT version FROM schema_version";
constexpr const char* ClearVersion = "DELETE FROM schema_version";
constexpr const char* WriteVersion = "INSERT INTO schema_version (version) VALUES ($1)";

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

// Stores an entry ($1 level, $2 name, $3 code, $4 score, $5 verified, $6
// replay, $7 submitted_at); an unverified entry of the same name and code
// becomes verified. A row comes back only when it stored something.
constexpr const char* Store =
    "INSERT INTO submissions (level, name, code, score, verified, replay, submitted_at)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7)"
    " ON CONFLICT (name, code) DO UPDATE SET verified = excluded.verified,"
    " replay = excluded.replay WHERE submissions.verified < excluded.verified";

// Lines of level $1's table, $2 of them from $3, in the index's order:
// verified entries first, then by score, the earlier submission first
// among equal scores.
constexpr const char* Table = "SELECT name, score, submitted_at, verified FROM submissions"
                              " WHERE level = $1 ORDER BY verified DESC, score DESC, id"
                              " LIMIT $2 OFFSET $3";
constexpr const char* Count = "SELECT count(*) FROM submissions WHERE level = $1";

// SQLite: Store giving the new row's id, then how many entries of level $1
// stand before one of verified $2, score $3 and id $4.
inline const std::string StoreGivingId = std::string(Store) + " RETURNING id";
constexpr const char* EntriesBefore =
    "SELECT count(*) FROM submissions WHERE level = $1 AND (verified > $2 OR"
    " (verified = $2 AND (score > $3 OR (score = $3 AND id < $4))))";

// PostgreSQL: Store and the stored entry's rank in one round trip; the count
// sees the table as it was before this statement, without the new entry.
inline const std::string StoreGivingRank =
    "WITH stored AS (" + std::string(Store) +
    " RETURNING id, level, verified, score)"
    " SELECT 1 + (SELECT count(*) FROM submissions s WHERE s.level = stored.level AND"
    " (s.verified > stored.verified OR (s.verified = stored.verified AND"
    " (s.score > stored.score OR (s.score = stored.score AND s.id < stored.id)))))"
    " FROM stored";

}  // namespace server::schema
