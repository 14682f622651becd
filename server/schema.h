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

// Both dialects': the address a submission came from, and the bans: of a
// name, an address, a replay (its digest) or an entry (name, newline, code).
#define ORBSHIFT_SCHEMA_MODERATION                                              \
    "ALTER TABLE submissions ADD COLUMN address TEXT;"                          \
    "CREATE TABLE bans (kind TEXT NOT NULL, value TEXT NOT NULL,"               \
    " banned_at BIGINT NOT NULL, PRIMARY KEY (kind, value));"

// Both dialects' but for how the generated standing is kept: the hidden
// mark, the standing and its index, the counts by bucket (see below).
#define ORBSHIFT_SCHEMA_STANDING(STORAGE)                                                  \
    ORBSHIFT_SCHEMA_MODERATION                                                             \
    "ALTER TABLE submissions ADD COLUMN hidden SMALLINT NOT NULL DEFAULT 0;"               \
    "ALTER TABLE submissions ADD COLUMN standing BIGINT GENERATED ALWAYS AS"               \
    " (CASE WHEN hidden = 0 THEN verified * 4294967296 + score END) " STORAGE ";"          \
    "DROP INDEX submissions_standing;"                                                     \
    "CREATE INDEX submissions_standing ON submissions (level, standing DESC, id);"         \
    "CREATE TABLE standing_counts (level SMALLINT NOT NULL, bucket BIGINT NOT NULL,"       \
    " entries BIGINT NOT NULL, PRIMARY KEY (level, bucket));"                              \
    "INSERT INTO standing_counts (level, bucket, entries) SELECT level, standing / 1024,"  \
    " count(*) FROM submissions WHERE standing IS NOT NULL GROUP BY level, standing / 1024;"

// SQLite's triggers that keep standing_counts as the standing of a line
// comes, goes or moves (an update of COLUMNS); KEY is the counts' key.
#define ORBSHIFT_SCHEMA_SQLITE_COUNTING(COLUMNS, KEY)                                           \
    "CREATE TRIGGER standing_added AFTER INSERT ON submissions WHEN new.standing IS NOT NULL"   \
    " BEGIN INSERT INTO standing_counts (level, bucket, entries)"                               \
    " VALUES (new.level, new.standing / 1024, 1)"                                               \
    " ON CONFLICT (" KEY ") DO UPDATE SET entries = entries + 1; END;"                         \
    "CREATE TRIGGER standing_removed AFTER DELETE ON submissions WHEN old.standing IS NOT NULL" \
    " BEGIN UPDATE standing_counts SET entries = entries - 1"                                   \
    " WHERE level = old.level AND bucket = old.standing / 1024; END;"                          \
    "CREATE TRIGGER standing_moved AFTER UPDATE OF " COLUMNS " ON submissions"                 \
    " BEGIN UPDATE standing_counts SET entries = entries - 1"                                   \
    " WHERE old.standing IS NOT NULL AND level = old.level AND bucket = old.standing / 1024;"  \
    " INSERT INTO standing_counts (level, bucket, entries)"                                     \
    " SELECT new.level, new.standing / 1024, 1 WHERE new.standing IS NOT NULL"                  \
    " ON CONFLICT (" KEY ") DO UPDATE SET entries = entries + 1; END;"
// PostgreSQL's, on its function standing_count.
#define ORBSHIFT_SCHEMA_POSTGRES_COUNTING(COLUMNS)                                     \
    "CREATE TRIGGER standing_count AFTER INSERT OR DELETE OR UPDATE OF " COLUMNS       \
    " ON submissions FOR EACH ROW EXECUTE FUNCTION standing_count();"

// A name's results but its best (by standing's order, among those not
// hidden) are superseded: kept, left out of the tables and their counts.
// The standing is made again to say so, in each dialect's storage
// (STORAGE); the results already kept are marked, the counts made again.
#define ORBSHIFT_SCHEMA_SUPERSEDED(STORAGE)                                                       \
    "ALTER TABLE submissions DROP COLUMN standing;"                                                \
    "ALTER TABLE submissions ADD COLUMN superseded SMALLINT NOT NULL DEFAULT 0;"                 \
    "CREATE INDEX submissions_player ON submissions (level, name);"                               \
    "UPDATE submissions SET superseded = 1 WHERE hidden = 0 AND EXISTS (SELECT 1 FROM"            \
    " submissions AS better WHERE better.level = submissions.level AND"                           \
    " better.name = submissions.name AND better.hidden = 0 AND (better.verified >"               \
    " submissions.verified OR (better.verified = submissions.verified AND (better.score >"       \
    " submissions.score OR (better.score = submissions.score AND better.id < submissions.id)))));" \
    "ALTER TABLE submissions ADD COLUMN standing BIGINT GENERATED ALWAYS AS (CASE WHEN"           \
    " hidden = 0 AND superseded = 0 THEN verified * 4294967296 + score END) " STORAGE ";"        \
    "CREATE INDEX submissions_standing ON submissions (level, standing DESC, id);"               \
    "DELETE FROM standing_counts;"                                                                \
    "INSERT INTO standing_counts (level, bucket, entries) SELECT level, standing / 1024,"        \
    " count(*) FROM submissions WHERE standing IS NOT NULL GROUP BY level, standing / 1024;"

// The counts of a bucket kept in any number of rows (shards), made again
// from the entries. SQLite, one writer, keeps shard 0 only; PostgreSQL's
// count_standing changes a shard no other transaction holds, the first
// free one (or one it holds itself), or adds a shard of its own (its
// transaction's number, which no other can hold) when all are held: a
// count never waits for another transaction, a bucket has as many shards
// as submissions ever counted in it at once, and one while they come one
// at a time.
#define ORBSHIFT_SCHEMA_SHARDED_COUNTS                                                     \
    "DROP TABLE standing_counts;"                                                          \
    "CREATE TABLE standing_counts (level SMALLINT NOT NULL, bucket BIGINT NOT NULL,"       \
    " shard BIGINT NOT NULL DEFAULT 0, entries BIGINT NOT NULL,"                           \
    " PRIMARY KEY (level, bucket, shard));"                                                \
    "INSERT INTO standing_counts (level, bucket, entries) SELECT level, standing / 1024,"  \
    " count(*) FROM submissions WHERE standing IS NOT NULL GROUP BY level, standing / 1024;"
// The entries of each challenge by bucket of 1024 scores, in shards as the
// standing counts are, made from the entries there are, so that a place is
// found by adding the buckets above and searching the index within one
// (see StoreDaily).
#define ORBSHIFT_SCHEMA_DAILY_COUNTS                                                         \
    "CREATE TABLE daily_counts (challenge BIGINT NOT NULL, bucket BIGINT NOT NULL,"         \
    " shard BIGINT NOT NULL DEFAULT 0, entries BIGINT NOT NULL,"                             \
    " PRIMARY KEY (challenge, bucket, shard));"                                              \
    "INSERT INTO daily_counts (challenge, bucket, entries) SELECT challenge, score / 1024,"  \
    " count(*) FROM daily_entries GROUP BY challenge, score / 1024;"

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
    // A line's standing as one indexed number (see below), a hidden mark,
    // the counts of each level's entries by bucket, kept by triggers; the
    // address each came from and what the moderators banned.
    {2,
     ORBSHIFT_SCHEMA_STANDING("VIRTUAL")
     ORBSHIFT_SCHEMA_SQLITE_COUNTING("level, score, verified, hidden", "level, bucket"),
     ORBSHIFT_SCHEMA_STANDING("STORED")
     "CREATE FUNCTION standing_count() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
     " IF TG_OP <> 'INSERT' AND OLD.standing IS NOT NULL THEN"
     " UPDATE standing_counts SET entries = entries - 1"
     " WHERE level = OLD.level AND bucket = OLD.standing / 1024; END IF;"
     " IF TG_OP <> 'DELETE' AND NEW.standing IS NOT NULL THEN"
     " INSERT INTO standing_counts (level, bucket, entries)"
     " VALUES (NEW.level, NEW.standing / 1024, 1) ON CONFLICT (level, bucket)"
     " DO UPDATE SET entries = standing_counts.entries + 1; END IF;"
     " RETURN NULL; END $$;"
     ORBSHIFT_SCHEMA_POSTGRES_COUNTING("level, score, verified, hidden")},
    // The daily challenges (above), the same in both dialects; then the
    // attempts, whose numbers each dialect spells its own way, and their index.
    {3, DailyTables, DailyTables},
    {4,
     "CREATE TABLE attempts (id INTEGER PRIMARY KEY, player TEXT NOT NULL,"
     " challenge BIGINT NOT NULL, started_at BIGINT NOT NULL, ranked SMALLINT NOT NULL)",
     "CREATE TABLE attempts (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
     " player TEXT NOT NULL, challenge BIGINT NOT NULL, started_at BIGINT NOT NULL,"
     " ranked SMALLINT NOT NULL)"},
    {5, RankedAttempts, RankedAttempts},
    // Each name's best once (above); the triggers, which name the standing,
    // are made again with the superseded mark among what moves it.
    {6,
     "DROP TRIGGER standing_added; DROP TRIGGER standing_removed; DROP TRIGGER standing_moved;"
     "DROP INDEX submissions_standing;"
     ORBSHIFT_SCHEMA_SUPERSEDED("VIRTUAL")
     ORBSHIFT_SCHEMA_SQLITE_COUNTING("level, score, verified, hidden, superseded", "level, bucket"),
     "DROP TRIGGER standing_count ON submissions;"
     ORBSHIFT_SCHEMA_SUPERSEDED("STORED")
     ORBSHIFT_SCHEMA_POSTGRES_COUNTING("level, score, verified, hidden, superseded")},
    // The answers given to requests sent with an idempotency key, so that a
    // request sent again is answered as the first was; status 0 while the
    // first is being answered (since answered_at).
    {7, AnsweredRequests, AnsweredRequests},
    // A bucket's count in shards, so that submissions at once to one bucket
    // do not wait on one row to the end of each other's transaction: see
    // ORBSHIFT_SCHEMA_SHARDED_COUNTS.
    {8,
     "DROP TRIGGER standing_added; DROP TRIGGER standing_removed; DROP TRIGGER standing_moved;"
     ORBSHIFT_SCHEMA_SHARDED_COUNTS
     ORBSHIFT_SCHEMA_SQLITE_COUNTING("level, score, verified, hidden, superseded",
                                     "level, bucket, shard"),
     ORBSHIFT_SCHEMA_SHARDED_COUNTS
     "CREATE OR REPLACE FUNCTION standing_count() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
     " IF TG_OP <> 'INSERT' AND OLD.standing IS NOT NULL THEN"
     " PERFORM count_standing(OLD.level, OLD.standing / 1024, -1); END IF;"
     " IF TG_OP <> 'DELETE' AND NEW.standing IS NOT NULL THEN"
     " PERFORM count_standing(NEW.level, NEW.standing / 1024, 1); END IF;"
     " RETURN NULL; END $$;"
     "CREATE FUNCTION count_standing(counted SMALLINT, within BIGINT, change INTEGER)"
     " RETURNS void LANGUAGE plpgsql AS $$ BEGIN"
     " UPDATE standing_counts SET entries = entries + change WHERE level = counted AND"
     " bucket = within AND shard = (SELECT shard FROM standing_counts WHERE level = counted"
     " AND bucket = within ORDER BY shard LIMIT 1 FOR UPDATE SKIP LOCKED);"
     " IF NOT FOUND THEN INSERT INTO standing_counts (level, bucket, shard, entries)"
     " VALUES (counted, within, txid_current(), change); END IF; END $$;"},
    // The daily counts (above), kept by triggers as the standing counts are.
    {9,
     ORBSHIFT_SCHEMA_DAILY_COUNTS
     "CREATE TRIGGER daily_added AFTER INSERT ON daily_entries BEGIN"
     " INSERT INTO daily_counts (challenge, bucket, entries)"
     " VALUES (new.challenge, new.score / 1024, 1)"
     " ON CONFLICT (challenge, bucket, shard) DO UPDATE SET entries = entries + 1; END;"
     "CREATE TRIGGER daily_removed AFTER DELETE ON daily_entries BEGIN"
     " UPDATE daily_counts SET entries = entries - 1"
     " WHERE challenge = old.challenge AND bucket = old.score / 1024; END;",
     ORBSHIFT_SCHEMA_DAILY_COUNTS
     "CREATE FUNCTION count_daily(counted BIGINT, within BIGINT, change INTEGER)"
     " RETURNS void LANGUAGE plpgsql AS $$ BEGIN"
     " UPDATE daily_counts SET entries = entries + change WHERE challenge = counted AND"
     " bucket = within AND shard = (SELECT shard FROM daily_counts WHERE challenge = counted"
     " AND bucket = within ORDER BY shard LIMIT 1 FOR UPDATE SKIP LOCKED);"
     " IF NOT FOUND THEN INSERT INTO daily_counts (challenge, bucket, shard, entries)"
     " VALUES (counted, within, txid_current(), change); END IF; END $$;"
     "CREATE FUNCTION daily_count() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
     " IF TG_OP = 'DELETE' THEN PERFORM count_daily(OLD.challenge, OLD.score / 1024, -1);"
     " ELSE PERFORM count_daily(NEW.challenge, NEW.score / 1024, 1); END IF;"
     " RETURN NULL; END $$;"
     "CREATE TRIGGER daily_count AFTER INSERT OR DELETE ON daily_entries"
     " FOR EACH ROW EXECUTE FUNCTION daily_count();"},
};

// A name's line is found by its index (level, name): "standing IS NOT NULL"
// would lead SQLite to the standing's index, a scan of the level.
// Stores an entry ($1 level, $2 name, $3 code, $4 score, $5 verified, $6
// replay, $7 submitted_at, $8 address); an unverified entry of the same name and code
// becomes verified. It comes superseded when the name's line in the level
// stands as high or higher. A row comes back only when it stored something.
constexpr const char* Store =
    "INSERT INTO submissions (level, name, code, score, verified, replay, submitted_at, address,"
    " superseded) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, CASE WHEN EXISTS (SELECT 1 FROM"
    " submissions WHERE level = $1 AND name = $2 AND hidden = 0 AND superseded = 0 AND"
    " (verified > $5 OR (verified = $5 AND score >= $4))) THEN 1 ELSE 0 END)"
    " ON CONFLICT (name, code) DO UPDATE SET verified = excluded.verified,"
    " replay = excluded.replay, superseded = excluded.superseded"
    " WHERE submissions.verified < excluded.verified";
// Supersedes the line of name $2 in level $1 other than submission $3.
constexpr const char* Supersede =
    "UPDATE submissions SET superseded = 1 WHERE level = $1 AND name = $2 AND id <> $3"
    " AND hidden = 0 AND superseded = 0";
// The line of name $2 in level $1: its standing and id.
constexpr const char* LineOfName = "SELECT standing, id FROM submissions"
                                   " WHERE level = $1 AND name = $2 AND hidden = 0 AND superseded = 0";
// Name $2's best result in level $1 not hidden stands again, when the name
// has no line there (its line was withdrawn).
constexpr const char* StandAgain =
    "UPDATE submissions SET superseded = 0 WHERE id = (SELECT id FROM submissions WHERE"
    " level = $1 AND name = $2 AND hidden = 0 ORDER BY verified DESC, score DESC, id LIMIT 1)"
    " AND NOT EXISTS (SELECT 1 FROM submissions WHERE level = $1 AND name = $2 AND"
    " hidden = 0 AND superseded = 0)";

// A line's place in its table's order, as one number: verified entries
// above unverified ones, then the higher score; NULL for a hidden entry.
// Lines are ordered by standing, then the earlier submission (lower id).
// The counts of each level's entries are kept per bucket of 1024
// standings, so that a rank and a page's start are found by adding a few
// buckets and searching the index within one, never by a scan.
#define ORBSHIFT_SCHEMA_BUCKET "1024"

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

// A daily entry's player is not banned (its results leave the challenges' tables).
#define ORBSHIFT_SCHEMA_UNBANNED \
    "NOT EXISTS (SELECT 1 FROM bans WHERE kind = 'key' AND value = daily_entries.player)"

// Key-banned players' entries of challenge $1 from SCORE up (they are in
// the counts, not in the tables), taken ban by ban: there are few, and a
// challenge's entries many.
#define ORBSHIFT_SCHEMA_BANNED_FROM(SCORE)                                                   \
    "(SELECT count(*) FROM bans WHERE kind = 'key' AND EXISTS (SELECT 1 FROM daily_entries" \
    " AS banned WHERE banned.challenge = $1 AND banned.player = bans.value AND"            \
    " banned.score >= " SCORE "))"
// A ranked daily result ($1 challenge, $2 player, $3 day, $4 name, $5
// score, $6 submitted_at, $7 streak); when it is the player's first there
// a row comes back: how many of the challenge's entries stand before it
// (a higher score, or the same sent earlier, or at once by a lower
// player): the counts of the buckets above its own and those above it in
// its bucket, but the banned.
constexpr const char* StoreDaily =
    "INSERT INTO daily_entries (challenge, player, day, name, score, submitted_at, streak)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (challenge, player) DO NOTHING"
    " RETURNING CAST(COALESCE((SELECT sum(entries) FROM daily_counts WHERE challenge = $1"
    " AND bucket > $5 / 1024), 0) - " ORBSHIFT_SCHEMA_BANNED_FROM("($5 / 1024 + 1) * 1024")
    " + (SELECT count(*) FROM daily_entries AS other WHERE other.challenge = $1 AND"
    " other.score < ($5 / 1024 + 1) * 1024 AND (other.score > $5 OR (other.score = $5 AND"
    " (other.submitted_at < $6 OR (other.submitted_at = $6 AND other.player < $2)))) AND"
    " NOT EXISTS (SELECT 1 FROM bans WHERE kind = 'key' AND value = other.player)) AS BIGINT)";
// Player $1's days with a ranked daily result, newest first, from day $2 back.
constexpr const char* PlayerDays =
    "SELECT DISTINCT day FROM daily_entries WHERE player = $1 AND day <= $2"
    " ORDER BY day DESC LIMIT 4000";
// Lines of challenge $1's table, $2 of them from $3.
constexpr const char* DailyTable =
    "SELECT name, score, submitted_at, streak FROM daily_entries WHERE challenge = $1"
    " AND " ORBSHIFT_SCHEMA_UNBANNED " ORDER BY score DESC, submitted_at, player LIMIT $2 OFFSET $3";
constexpr const char* DailyCount =
    "SELECT CAST(COALESCE(sum(entries), 0) - " ORBSHIFT_SCHEMA_BANNED_FROM("0")
    " AS BIGINT) FROM daily_counts WHERE challenge = $1";

// Entries of level `level` standing before a line of `standing` and `id`
// (SQL expressions): the buckets above its own, those above it in its
// bucket, then those of its standing submitted earlier.
inline std::string entriesBefore(const std::string& level, const std::string& standing,
                                 const std::string& id)
{
    const std::string bucket = standing + " / " ORBSHIFT_SCHEMA_BUCKET;
    return "CAST(COALESCE((SELECT sum(entries) FROM standing_counts WHERE level = " + level +
           " AND bucket > " + bucket + "), 0) + (SELECT count(*) FROM submissions WHERE level = " +
           level + " AND standing > " + standing + " AND standing < (" + bucket + " + 1) * " +
           ORBSHIFT_SCHEMA_BUCKET + ") + (SELECT count(*) FROM submissions WHERE level = " + level +
           " AND standing = " + standing + " AND id < " + id + ") AS BIGINT)";
}

// How many entries of level $1 stand before standing $2 and id $3.
inline const std::string EntriesBefore =
    "SELECT " + entriesBefore("$1", "CAST($2 AS BIGINT)", "CAST($3 AS BIGINT)");

// The columns of a table's line, as Standing reads them.
#define ORBSHIFT_SCHEMA_LINE "SELECT name, score, submitted_at, verified, standing, id FROM submissions"

// Where line $2 (from 0) of level $1's table falls: a bucket to start in
// (its shards added up) and the entries above it (then the line is the first below that
// bucket's top, after that many); no row when the table is shorter.
constexpr const char* SeekLine =
    "SELECT bucket, above FROM (SELECT bucket, CAST(sum(sum(entries)) OVER (ORDER BY bucket DESC)"
    " - sum(entries) AS BIGINT) AS above FROM standing_counts WHERE level = $1 GROUP BY bucket)"
    " AS buckets WHERE above <= $2 ORDER BY bucket LIMIT 1";
// $3 lines of level $1 from below the top of bucket $2, after $4 of them.
constexpr const char* LinesFromBucket =
    ORBSHIFT_SCHEMA_LINE " WHERE level = $1 AND standing < (CAST($2 AS BIGINT) + 1) * "
    ORBSHIFT_SCHEMA_BUCKET " ORDER BY standing DESC, id LIMIT $3 OFFSET $4";
// $4 lines of level $1 after the line of standing $2 and id $3.
constexpr const char* LinesAfter =
    ORBSHIFT_SCHEMA_LINE " WHERE level = $1 AND standing <= CAST($2 AS BIGINT) AND"
    " (standing < CAST($2 AS BIGINT) OR id > CAST($3 AS BIGINT))"
    " ORDER BY standing DESC, id LIMIT $4";
constexpr const char* Count =
    "SELECT CAST(COALESCE(sum(entries), 0) AS BIGINT) FROM standing_counts WHERE level = $1";
// The replayed entries of level $1 (a verified standing is 2^32 and more).
constexpr const char* CountReplayed =
    "SELECT CAST(COALESCE(sum(entries), 0) AS BIGINT) FROM standing_counts WHERE level = $1"
    " AND bucket >= 4294967296 / " ORBSHIFT_SCHEMA_BUCKET;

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

// SQLite: Store giving the new row's id and standing, for EntriesBefore.
inline const std::string StoreGivingPlace = std::string(Store) + " RETURNING id, standing";

// PostgreSQL: a name's submissions one at a time ($1 the name), to its
// transaction's end, so that two at once cannot both stand as its line.
constexpr const char* LockName = "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))";

// SQLite: Store giving the new row's id and whether it is superseded; then
// Supersede when it is not, and its name's line, for EntriesBefore.
inline const std::string StoreGivingId = std::string(Store) + " RETURNING id, superseded";

// PostgreSQL: Store, Supersede and the rank of the stored entry's name's
// line in one round trip: the entry's own, or the line that supersedes it.
// Each part sees the table as it was before this statement: without the
// new entry, and with its name's old line (below it when it is superseded).
inline const std::string StoreGivingRank =
    "WITH stored AS (" + std::string(Store) +
    " RETURNING id, level, name, standing, superseded),"
    " superseding AS (UPDATE submissions SET superseded = 1 FROM stored WHERE"
    " stored.superseded = 0 AND submissions.level = stored.level AND"
    " submissions.name = stored.name AND submissions.id <> stored.id AND"
    " submissions.hidden = 0 AND submissions.superseded = 0),"
    " line AS (SELECT level, standing, id FROM stored WHERE superseded = 0 UNION ALL"
    " SELECT kept.level, kept.standing, kept.id FROM submissions AS kept, stored WHERE"
    " stored.superseded = 1 AND kept.level = stored.level AND kept.name = stored.name AND"
    " kept.hidden = 0 AND kept.superseded = 0)"
    " SELECT 1 + " +
    entriesBefore("line.level", "line.standing", "line.id") + " FROM line";

// Moderation. Whether a submission's name ($1), address ($2), replay's
// digest ($3), entry ($4) or player ($5) is banned.
constexpr const char* Banned =
    "SELECT count(*) FROM bans WHERE (kind = 'name' AND value = $1) OR"
    " (kind = 'address' AND value = $2) OR (kind = 'replay' AND value = $3) OR"
    " (kind = 'entry' AND value = $4) OR (kind = 'key' AND value = $5)";
constexpr const char* Ban =
    "INSERT INTO bans (kind, value, banned_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING";
// The $1 latest submissions, the latest first.
constexpr const char* Recent =
    "SELECT id, submitted_at, level, name, code, score, verified, hidden, address,"
    " replay IS NOT NULL, superseded FROM submissions ORDER BY id DESC LIMIT $1";
constexpr const char* EntryOf =
    "SELECT name, code, replay, CAST(level AS TEXT) FROM submissions WHERE id = $1";
constexpr const char* Hide = "UPDATE submissions SET hidden = 1 WHERE id = $1";
constexpr const char* Delete = "DELETE FROM submissions WHERE id = $1";
// Hides the results under the names player $1 claimed.
constexpr const char* HidePlayer =
    "UPDATE submissions SET hidden = 1 WHERE hidden = 0 AND name IN"
    " (SELECT name FROM player_names WHERE player = $1)";
// Every ban, the latest first.
constexpr const char* Bans =
    "SELECT kind, value, banned_at FROM bans ORDER BY banned_at DESC, kind, value";

#undef ORBSHIFT_SCHEMA_UNBANNED
#undef ORBSHIFT_SCHEMA_BANNED_FROM
#undef ORBSHIFT_SCHEMA_DAILY_COUNTS
#undef ORBSHIFT_SCHEMA_SUPERSEDED
#undef ORBSHIFT_SCHEMA_SHARDED_COUNTS
#undef ORBSHIFT_SCHEMA_SQLITE_COUNTING
#undef ORBSHIFT_SCHEMA_POSTGRES_COUNTING
#undef ORBSHIFT_SCHEMA_STANDING
#undef ORBSHIFT_SCHEMA_MODERATION
#undef ORBSHIFT_SCHEMA_LINE
#undef ORBSHIFT_SCHEMA_BUCKET

// The daily challenges' statements, which each database prepares once
// (daily_store.h runs them).
constexpr const char* const DailyStatements[] = {
    ReadSecret,  KeepSecret, StartRankedAttempt, StartPracticeAttempt, ReadAttempt,
    ClaimName,   NameOwner,  KeepGame,           GameOwner,            StoreDaily,
    PlayerDays,  DailyTable, DailyCount,
    ClaimRequest, ReadAnswer, KeepAnswer, ForgetRequest,
};

}  // namespace server::schema
