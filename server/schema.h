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

// The counts in tiers: tier 0 counts each standing, each tier above it
// buckets of 64 of the tier below's (the top's 2^30 standings, 8 of them over
// every standing), so that a rank adds at most 63 buckets a tier and a
// page's start descends through one bucket a tier; each bucket's count in
// shards as above. A line's standing is counted once a tier. TABLE is how
// each dialect keeps the counts: SQLite's in their key's order, so that
// reading a range of them reads no other table.
#define ORBSHIFT_SCHEMA_TIERS(TABLE)                                                         \
    "CREATE TABLE standing_tiers (tier SMALLINT PRIMARY KEY, size BIGINT NOT NULL);"        \
    "INSERT INTO standing_tiers (tier, size) VALUES (0, 1), (1, 64), (2, 4096), (3, 262144),"\
    " (4, 16777216), (5, 1073741824);"                                                       \
    "DROP TABLE standing_counts;"                                                            \
    "CREATE TABLE standing_counts (level SMALLINT NOT NULL, tier SMALLINT NOT NULL,"        \
    " bucket BIGINT NOT NULL, shard BIGINT NOT NULL DEFAULT 0, entries BIGINT NOT NULL,"    \
    " PRIMARY KEY (level, tier, bucket, shard))" TABLE ";"
#define ORBSHIFT_SCHEMA_RECOUNT                                                              \
    "DELETE FROM standing_counts;"                                                           \
    "INSERT INTO standing_counts (level, tier, bucket, entries) SELECT level, tier,"        \
    " standing / size, count(*) FROM submissions, standing_tiers"                            \
    " WHERE standing IS NOT NULL GROUP BY level, tier, standing / size;"
// SQLite's count of ROW's standing (new or old) by CHANGE (1 or -1), in shard 0.
#define ORBSHIFT_SCHEMA_COUNT(ROW, CHANGE)                                                   \
    "INSERT INTO standing_counts (level, tier, bucket, entries) SELECT " ROW ".level, tier," \
    " " ROW ".standing / size, " CHANGE " FROM standing_tiers"                               \
    " WHERE " ROW ".standing IS NOT NULL ON CONFLICT (level, tier, bucket, shard)"          \
    " DO UPDATE SET entries = standing_counts.entries + excluded.entries;"
#define ORBSHIFT_SCHEMA_FAN_OUT "64"
// PostgreSQL's walk down the tiers for LinesFromLine (as SQLite's reader
// walks TierBuckets): in each tier from the top, within the bucket picked
// above, the bucket that has no more than `line` entries above it and more
// below its top; nothing when the table is shorter.
#define ORBSHIFT_SCHEMA_SEEK                                                                 \
    "CREATE FUNCTION standing_seek(seek_level SMALLINT, line BIGINT, OUT bucket BIGINT,"     \
    " OUT above BIGINT) LANGUAGE plpgsql STABLE AS $$ DECLARE low BIGINT := 0;"             \
    " high BIGINT := 8; counted RECORD; BEGIN above := 0;"                                   \
    " FOR seek_tier IN REVERSE 5..0 LOOP bucket := NULL;"                                    \
    " FOR counted IN SELECT c.bucket AS b, sum(c.entries) AS e FROM standing_counts AS c"   \
    " WHERE c.level = seek_level AND c.tier = seek_tier AND c.bucket >= low"                \
    " AND c.bucket < high GROUP BY c.bucket ORDER BY c.bucket DESC LOOP"                     \
    " IF above + counted.e > line THEN bucket := counted.b; EXIT; END IF;"                   \
    " above := above + counted.e; END LOOP;"                                                 \
    " IF bucket IS NULL THEN above := NULL; RETURN; END IF;"                                 \
    " low := bucket * " ORBSHIFT_SCHEMA_FAN_OUT "; high := low + " ORBSHIFT_SCHEMA_FAN_OUT ";" \
    " END LOOP; END $$;"
#define ORBSHIFT_SCHEMA_MOVES "level, score, verified, hidden, superseded"

// A daily result's streak: the days in a row up to its own on which its
// player has a ranked result, several on a day counting once. Made again
// for the results of DAYS (a WHERE clause, or nothing for all): the days
// are numbered in order, each run of days in a row sharing day - number;
// a run counts from its first day, on from the streak of a result the day
// before (one of a day not in DAYS).
#define ORBSHIFT_SCHEMA_STREAKS(DAYS)                                                              \
    "WITH days AS (SELECT DISTINCT player, day FROM daily_entries" DAYS "),"                       \
    " numbered AS (SELECT player, day, day - row_number() OVER (PARTITION BY player"               \
    " ORDER BY day) AS run FROM days),"                                                            \
    " runs AS (SELECT player, day, min(day) OVER (PARTITION BY player, run) AS first"              \
    " FROM numbered),"                                                                             \
    " streaks AS (SELECT player, day, day - first + 1 + COALESCE((SELECT max(previous.streak)"     \
    " FROM daily_entries AS previous WHERE previous.player = runs.player AND"                      \
    " previous.day = runs.first - 1), 0) AS streak FROM runs)"                                     \
    " UPDATE daily_entries SET streak = streaks.streak FROM streaks WHERE"                         \
    " daily_entries.player = streaks.player AND daily_entries.day = streaks.day AND"               \
    " daily_entries.streak <> streaks.streak"

// The counts made again from the submissions (after a bulk load that
// bypassed the triggers).
constexpr const char* Recount = ORBSHIFT_SCHEMA_RECOUNT;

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
    // The counts in tiers (above), each bucket's in shards as in step 8.
    {10,
     "DROP TRIGGER standing_added; DROP TRIGGER standing_removed; DROP TRIGGER standing_moved;"
     ORBSHIFT_SCHEMA_TIERS(" WITHOUT ROWID") ORBSHIFT_SCHEMA_RECOUNT
     "CREATE TRIGGER standing_added AFTER INSERT ON submissions BEGIN "
     ORBSHIFT_SCHEMA_COUNT("new", "1") " END;"
     "CREATE TRIGGER standing_removed AFTER DELETE ON submissions BEGIN "
     ORBSHIFT_SCHEMA_COUNT("old", "-1") " END;"
     "CREATE TRIGGER standing_moved AFTER UPDATE OF " ORBSHIFT_SCHEMA_MOVES " ON submissions BEGIN "
     ORBSHIFT_SCHEMA_COUNT("old", "-1") ORBSHIFT_SCHEMA_COUNT("new", "1") " END;",
     ORBSHIFT_SCHEMA_TIERS("") ORBSHIFT_SCHEMA_RECOUNT
     "DROP FUNCTION count_standing(SMALLINT, BIGINT, INTEGER);"
     "CREATE FUNCTION count_standing(counted SMALLINT, counted_tier SMALLINT, within BIGINT,"
     " change INTEGER) RETURNS void LANGUAGE plpgsql AS $$ BEGIN"
     " UPDATE standing_counts SET entries = entries + change WHERE level = counted AND"
     " tier = counted_tier AND bucket = within AND shard = (SELECT shard FROM standing_counts"
     " WHERE level = counted AND tier = counted_tier AND bucket = within ORDER BY shard LIMIT 1"
     " FOR UPDATE SKIP LOCKED);"
     " IF NOT FOUND THEN INSERT INTO standing_counts (level, tier, bucket, shard, entries)"
     " VALUES (counted, counted_tier, within, txid_current(), change); END IF; END $$;"
     "CREATE OR REPLACE FUNCTION standing_count() RETURNS trigger LANGUAGE plpgsql AS $$"
     " DECLARE counted RECORD; BEGIN FOR counted IN SELECT tier, size FROM standing_tiers LOOP"
     " IF TG_OP <> 'INSERT' AND OLD.standing IS NOT NULL THEN PERFORM count_standing(OLD.level,"
     " counted.tier, OLD.standing / counted.size, -1); END IF;"
     " IF TG_OP <> 'DELETE' AND NEW.standing IS NOT NULL THEN PERFORM count_standing(NEW.level,"
     " counted.tier, NEW.standing / counted.size, 1); END IF;"
     " END LOOP; RETURN NULL; END $$;"
     ORBSHIFT_SCHEMA_SEEK},
    // Every daily result's streak made again from the days there are: a
    // result sent before one of the day before kept a streak too short.
    {11, ORBSHIFT_SCHEMA_STREAKS(""), ORBSHIFT_SCHEMA_STREAKS("")},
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
// The counts of each level's entries are kept per standing and in tiers
// of buckets above them, so that a rank and a page's start are found by
// adding a few buckets a tier, never by a scan.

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
// score, $6 submitted_at), its streak one more than the player's day
// before's (see ORBSHIFT_SCHEMA_STREAKS); when it is the player's first
// there a row comes back: how many of the challenge's entries stand before
// it (a higher score, or the same sent earlier, or at once by a lower
// player): the counts of the buckets above its own and those above it in
// its bucket, but the banned; its streak; and 1 when the player has results
// of later days (sent first, within this day's grace), whose streaks it
// changes, else 0.
constexpr const char* StoreDaily =
    "INSERT INTO daily_entries (challenge, player, day, name, score, submitted_at, streak)"
    " VALUES ($1, $2, $3, $4, $5, $6, COALESCE((SELECT max(streak) FROM daily_entries"
    " WHERE player = $2 AND day = CAST($3 AS BIGINT) - 1), 0) + 1)"
    " ON CONFLICT (challenge, player) DO NOTHING"
    " RETURNING CAST(COALESCE((SELECT sum(entries) FROM daily_counts WHERE challenge = $1"
    " AND bucket > $5 / 1024), 0) - " ORBSHIFT_SCHEMA_BANNED_FROM("($5 / 1024 + 1) * 1024")
    " + (SELECT count(*) FROM daily_entries AS other WHERE other.challenge = $1 AND"
    " other.score < ($5 / 1024 + 1) * 1024 AND (other.score > $5 OR (other.score = $5 AND"
    " (other.submitted_at < $6 OR (other.submitted_at = $6 AND other.player < $2)))) AND"
    " NOT EXISTS (SELECT 1 FROM bans WHERE kind = 'key' AND value = other.player)) AS BIGINT),"
    " streak, CASE WHEN EXISTS (SELECT 1 FROM daily_entries AS later WHERE later.player = $2"
    " AND later.day > $3) THEN 1 ELSE 0 END";
// The streaks of player $1's results from day $2 on, made again (after a
// result of an earlier day came, or one of day $2 went).
constexpr const char* Restreak = ORBSHIFT_SCHEMA_STREAKS(" WHERE player = $1 AND day >= $2");
// Lines of challenge $1's table, $2 of them from $3.
constexpr const char* DailyTable =
    "SELECT name, score, submitted_at, streak FROM daily_entries WHERE challenge = $1"
    " AND " ORBSHIFT_SCHEMA_UNBANNED " ORDER BY score DESC, submitted_at, player LIMIT $2 OFFSET $3";
constexpr const char* DailyCount =
    "SELECT CAST(COALESCE(sum(entries), 0) - " ORBSHIFT_SCHEMA_BANNED_FROM("0")
    " AS BIGINT) FROM daily_counts WHERE challenge = $1";

// The tiers of the counts (see ORBSHIFT_SCHEMA_TIERS), and the size in
// standings of a bucket of `tier`.
constexpr int TopTier = 5;
constexpr int TierFanOut = 64;
constexpr int TopTierBuckets = 8;
inline std::string tierSize(int tier) { return std::to_string(1LL << (6 * tier)); }
// The bucket of `standing` (an SQL expression) in `tier`.
inline std::string bucketOf(const std::string& standing, int tier)
{
    return "(" + standing + ") / " + tierSize(tier);
}

// Entries of level `level` standing before a line of `standing` and `id`
// (SQL expressions): in each tier from the top, the buckets above its own
// within its bucket of the tier above; then those of its standing submitted
// earlier.
inline std::string entriesBefore(const std::string& level, const std::string& standing,
                                 const std::string& id)
{
    std::string sum;
    for (int tier = TopTier; tier >= 0; --tier) {
        std::string buckets = "bucket > " + bucketOf(standing, tier);
        if (tier < TopTier) {
            buckets += " AND bucket < (" + bucketOf(standing, tier + 1) +
                       " + 1) * " ORBSHIFT_SCHEMA_FAN_OUT;
        }
        sum += "COALESCE((SELECT sum(entries) FROM standing_counts WHERE level = " + level +
               " AND tier = " + std::to_string(tier) + " AND " + buckets + "), 0) + ";
    }
    return "CAST(" + sum + "(SELECT count(*) FROM submissions WHERE level = " + level +
           " AND standing = " + standing + " AND id < " + id + ") AS BIGINT)";
}

// How many entries of level $1 stand before standing $2 and id $3.
inline const std::string EntriesBefore =
    "SELECT " + entriesBefore("$1", "CAST($2 AS BIGINT)", "CAST($3 AS BIGINT)");

// The columns of a table's line, as Standing reads them.
#define ORBSHIFT_SCHEMA_LINE "SELECT name, score, submitted_at, verified, standing, id FROM submissions"

// $3 lines of level $1's table from line $2 (from 0) on: the walk down the
// tiers (PostgreSQL's function) gives the standing it is of (a bucket of
// tier 0) and the entries above it, then the lines are those of that
// standing and below, after that many; none when the table is shorter.
constexpr const char* LinesFromLine =
    "WITH start AS (SELECT bucket, above FROM standing_seek($1, $2)) " ORBSHIFT_SCHEMA_LINE
    " WHERE level = $1 AND standing <= (SELECT bucket FROM start)"
    " ORDER BY standing DESC, id LIMIT $3 OFFSET $2 - (SELECT above FROM start)";
// SQLite's walk: the buckets of tier $2 of level $1 from $3 up to $4 (not
// included), the highest first.
constexpr const char* TierBuckets =
    "SELECT bucket, sum(entries) FROM standing_counts WHERE level = $1 AND tier = $2"
    " AND bucket >= $3 AND bucket < $4 GROUP BY bucket ORDER BY bucket DESC";
// The highest standing there is: a table's first line is of it or below.
constexpr long long TopStanding = (1LL << 33) - 1;
// $3 lines of level $1 of standing $2 and below, after $4 of them.
constexpr const char* LinesFromStanding =
    ORBSHIFT_SCHEMA_LINE " WHERE level = $1 AND standing <= CAST($2 AS BIGINT)"
    " ORDER BY standing DESC, id LIMIT $3 OFFSET $4";
// $4 lines of level $1 after the line of standing $2 and id $3.
constexpr const char* LinesAfter =
    ORBSHIFT_SCHEMA_LINE " WHERE level = $1 AND standing <= CAST($2 AS BIGINT) AND"
    " (standing < CAST($2 AS BIGINT) OR id > CAST($3 AS BIGINT))"
    " ORDER BY standing DESC, id LIMIT $4";
constexpr const char* Count = "SELECT CAST(COALESCE(sum(entries), 0) AS BIGINT) FROM"
                             " standing_counts WHERE level = $1 AND tier = 5";
// The replayed entries of level $1 (a verified standing is 2^32 and more:
// the top tier's buckets from 2^32 / 2^30).
constexpr const char* CountReplayed =
    "SELECT CAST(COALESCE(sum(entries), 0) AS BIGINT) FROM standing_counts"
    " WHERE level = $1 AND tier = 5 AND bucket >= 4";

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
// transaction's end, so that two at once cannot both stand as its line;
// then its player's ($2, none when empty), so that each daily result's
// streak is made from the player's results of the days before, all
// committed.
constexpr const char* LockName =
    "SELECT pg_advisory_xact_lock(hashtextextended(key, seed)) FROM (VALUES ($1, 0), ($2, 1))"
    " AS keys (key, seed) WHERE key <> ''";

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
    "SELECT name, code, replay, CAST(level AS TEXT), CAST(score AS TEXT),"
    " CAST(submitted_at AS TEXT) FROM submissions WHERE id = $1";
constexpr const char* Hide = "UPDATE submissions SET hidden = 1 WHERE id = $1";
constexpr const char* Delete = "DELETE FROM submissions WHERE id = $1";
// The challenge's line of a withdrawn daily result, stored with it: of its
// name ($1, and the player that claimed it), score ($2), time ($3) and
// challenge ($4, its replay's); its player and day come back, for Restreak.
constexpr const char* WithdrawDaily =
    "DELETE FROM daily_entries WHERE player = (SELECT player FROM player_names WHERE name = $1)"
    " AND name = $1 AND score = $2 AND submitted_at = $3 AND challenge = $4"
    " RETURNING player, day";
// Hides the results under the names player $1 claimed.
constexpr const char* HidePlayer =
    "UPDATE submissions SET hidden = 1 WHERE hidden = 0 AND name IN"
    " (SELECT name FROM player_names WHERE player = $1)";
// Every ban, the latest first.
constexpr const char* Bans =
    "SELECT kind, value, banned_at FROM bans ORDER BY banned_at DESC, kind, value";

#undef ORBSHIFT_SCHEMA_UNBANNED
#undef ORBSHIFT_SCHEMA_STREAKS
#undef ORBSHIFT_SCHEMA_TIERS
#undef ORBSHIFT_SCHEMA_RECOUNT
#undef ORBSHIFT_SCHEMA_COUNT
#undef ORBSHIFT_SCHEMA_MOVES
#undef ORBSHIFT_SCHEMA_SEEK
#undef ORBSHIFT_SCHEMA_BANNED_FROM
#undef ORBSHIFT_SCHEMA_DAILY_COUNTS
#undef ORBSHIFT_SCHEMA_SUPERSEDED
#undef ORBSHIFT_SCHEMA_SHARDED_COUNTS
#undef ORBSHIFT_SCHEMA_SQLITE_COUNTING
#undef ORBSHIFT_SCHEMA_POSTGRES_COUNTING
#undef ORBSHIFT_SCHEMA_STANDING
#undef ORBSHIFT_SCHEMA_MODERATION
#undef ORBSHIFT_SCHEMA_LINE
#undef ORBSHIFT_SCHEMA_FAN_OUT

// The daily challenges' statements, which each database prepares once
// (daily_store.h runs them).
constexpr const char* const DailyStatements[] = {
    ReadSecret,  KeepSecret, StartRankedAttempt, StartPracticeAttempt, ReadAttempt,
    ClaimName,   NameOwner,  KeepGame,           GameOwner,            StoreDaily,
    Restreak,    DailyTable, DailyCount,         WithdrawDaily,
    ClaimRequest, ReadAnswer, KeepAnswer, ForgetRequest,
};

}  // namespace server::schema
