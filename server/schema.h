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

// The daily challenges' tables: the server's secret, the players' names,
// each accepted game's hash and the challenges' tables; a player is the
// SHA-256 of its key, never the key.
constexpr const char* DailyTables =
    "CREATE TABLE server_secret (id SMALLINT PRIMARY KEY, secret TEXT NOT NULL);"
    "CREATE TABLE player_names (name TEXT PRIMARY KEY, player TEXT NOT NULL);"
    "CREATE TABLE games (hash TEXT PRIMARY KEY, name TEXT NOT NULL, player TEXT NOT NULL);"
    "CREATE TABLE daily_entries ("
    " challenge BIGINT NOT NULL,"
    " player TEXT NOT NULL,"
    " day BIGINT NOT NULL,"
    " name TEXT NOT NULL,"
    " score BIGINT NOT NULL,"
    " submitted_at BIGINT NOT NULL,"
    " streak INTEGER NOT NULL,"
    " PRIMARY KEY (challenge, player));"
    "CREATE INDEX daily_standing ON daily_entries (challenge, score DESC, submitted_at, player);"
    "CREATE INDEX daily_days ON daily_entries (player, day);";
// One ranked attempt a player a challenge.
constexpr const char* RankedAttempts =
    "CREATE UNIQUE INDEX attempts_ranked ON attempts (player, challenge) WHERE ranked = 1";
constexpr const char* AnsweredRequests =
    "CREATE TABLE answered_requests (key TEXT PRIMARY KEY, status INTEGER NOT NULL,"
    " answer TEXT NOT NULL, answered_at BIGINT NOT NULL)";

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
    // The daily challenges (above), the same in both dialects; then the
    // attempts, whose numbers each dialect spells its own way, and their index.
    {2, DailyTables, DailyTables},
    {3,
     "CREATE TABLE attempts (id INTEGER PRIMARY KEY, player TEXT NOT NULL,"
     " challenge BIGINT NOT NULL, started_at BIGINT NOT NULL, ranked SMALLINT NOT NULL)",
     "CREATE TABLE attempts (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
     " player TEXT NOT NULL, challenge BIGINT NOT NULL, started_at BIGINT NOT NULL,"
     " ranked SMALLINT NOT NULL)"},
    {4, RankedAttempts, RankedAttempts},
    // The answers given to requests sent with an idempotency key, so that a
    // request sent again is answered as the first was; status 0 while the
    // first is being answered (since answered_at).
    {5, AnsweredRequests, AnsweredRequests},
};

// Stores an entry ($1 level, $2 name, $3 code, $4 score, $5 verified, $6
// replay, $7 submitted_at); an unverified entry of the same name and code
// becomes verified. A row comes back only when it stored something.
constexpr const char* Store =
    "INSERT INTO submissions (level, name, code, score, verified, replay, submitted_at)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7)"
    " ON CONFLICT (name, code) DO UPDATE SET verified = excluded.verified,"
    " replay = excluded.replay WHERE submissions.verified < excluded.verified";

// Lines of level $1's table in the index's order:
// verified entries first, then by score, the earlier submission first
// among equal scores; only entries verified at least $2 (1: code only left
// out), $3 of them from $4.
constexpr const char* Table = "SELECT name, score, submitted_at, verified FROM submissions"
                              " WHERE level = $1 AND verified >= $2"
                              " ORDER BY verified DESC, score DESC, id LIMIT $3 OFFSET $4";
constexpr const char* Count =
    "SELECT count(*) FROM submissions WHERE level = $1 AND verified >= $2";

// The server's secret, and its first start's keeping one ($1).
constexpr const char* ReadSecret = "SELECT secret FROM server_secret WHERE id = 1";
constexpr const char* KeepSecret =
    "INSERT INTO server_secret (id, secret) VALUES (1, $1) ON CONFLICT (id) DO NOTHING";

// An attempt of player $1 at challenge $2 begun at $3: the ranked one when
// the player has none there yet (a row comes back), else practice.
constexpr const char* StartRankedAttempt =
    "INSERT INTO attempts (player, challenge, started_at, ranked) VALUES ($1, $2, $3, 1)"
    " ON CONFLICT (player, challenge) WHERE ranked = 1 DO NOTHING RETURNING id";
constexpr const char* StartPracticeAttempt =
    "INSERT INTO attempts (player, challenge, started_at, ranked) VALUES ($1, $2, $3, 0)"
    " RETURNING id";
constexpr const char* ReadAttempt =
    "SELECT player, challenge, started_at, ranked FROM attempts WHERE id = $1";

// Name $1 claimed by player $2 when no one has it; then whose it is.
constexpr const char* ClaimName =
    "INSERT INTO player_names (name, player) VALUES ($1, $2) ON CONFLICT (name) DO NOTHING";
constexpr const char* NameOwner = "SELECT player FROM player_names WHERE name = $1";

// Game $1 kept for name $2 and player $3 when it is new (a row comes back);
// then whose it is.
constexpr const char* KeepGame = "INSERT INTO games (hash, name, player) VALUES ($1, $2, $3)"
                                 " ON CONFLICT (hash) DO NOTHING RETURNING hash";
constexpr const char* GameOwner = "SELECT name, player FROM games WHERE hash = $1";

// A ranked daily result ($1 challenge, $2 player, $3 day, $4 name, $5
// score, $6 submitted_at, $7 streak); a row comes back when it is the
// player's first there.
constexpr const char* StoreDaily =
    "INSERT INTO daily_entries (challenge, player, day, name, score, submitted_at, streak)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (challenge, player) DO NOTHING"
    " RETURNING score";
// How many of challenge $1's entries stand before score $2, submitted at $3 by player $4.
constexpr const char* DailyBefore =
    "SELECT count(*) FROM daily_entries WHERE challenge = $1 AND (score > $2 OR (score = $2 AND"
    " (submitted_at < $3 OR (submitted_at = $3 AND player < $4))))";
// Player $1's days with a ranked daily result, newest first, from day $2 back.
constexpr const char* PlayerDays =
    "SELECT DISTINCT day FROM daily_entries WHERE player = $1 AND day <= $2"
    " ORDER BY day DESC LIMIT 4000";
// Lines of challenge $1's table, $2 of them from $3.
constexpr const char* DailyTable =
    "SELECT name, score, submitted_at, streak FROM daily_entries WHERE challenge = $1"
    " ORDER BY score DESC, submitted_at, player LIMIT $2 OFFSET $3";
constexpr const char* DailyCount = "SELECT count(*) FROM daily_entries WHERE challenge = $1";

// Request key $1 claimed at $2 when no request had it, or when its first
// was left unanswered for a minute (its server stopped); a row comes back
// when this one claimed it. Then its answer, the answer kept ($1 status, $2
// body, $3 key), or a claim given up.
constexpr const char* ClaimRequest =
    "INSERT INTO answered_requests (key, status, answer, answered_at) VALUES ($1, 0, '', $2)"
    " ON CONFLICT (key) DO UPDATE SET answered_at = excluded.answered_at"
    " WHERE answered_requests.status = 0 AND answered_requests.answered_at < excluded.answered_at - 60"
    " RETURNING key";
constexpr const char* ReadAnswer = "SELECT status, answer FROM answered_requests WHERE key = $1";
constexpr const char* KeepAnswer =
    "UPDATE answered_requests SET status = $1, answer = $2 WHERE key = $3";
constexpr const char* ForgetRequest =
    "DELETE FROM answered_requests WHERE key = $1 AND status = 0";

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

// The daily challenges' and the answered requests' statements, which each
// database prepares once (daily_store.h runs them).
constexpr const char* const DailyStatements[] = {
    ReadSecret,  KeepSecret, StartRankedAttempt, StartPracticeAttempt, ReadAttempt,
    ClaimName,   NameOwner,  KeepGame,           GameOwner,            StoreDaily,
    DailyBefore, PlayerDays, DailyTable,         DailyCount,
    ClaimRequest, ReadAnswer, KeepAnswer, ForgetRequest,
};

}  // namespace server::schema
