// Where the contest keeps its entries: SQLite in a data folder, or a
// PostgreSQL server that any number of contest servers share. Both hold the
// same schema, which the server creates and migrates itself; every
// statement binds its values as parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "server/rules.h"

namespace server {

// The database cannot be reached or refused a statement; the message names
// the statement's purpose and the database's own words, never a password.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A line's place in its table's order, for a page that starts after it.
struct Place {
    std::int64_t standing = 0;  // verified, then score, as one number: higher first
    std::int64_t id = 0;        // the submission's: lower first among equal standings
};

// One line of a level's table.
struct Standing {
    int rank = 0;
    std::string name;
    std::uint32_t score = 0;
    std::int64_t submittedAt = 0;  // seconds since 1970, UTC
    bool verified = false;
    Place place;
};

// One line of a daily challenge's table.
struct DailyStanding {
    int rank = 0;
    std::string name;
    std::uint32_t score = 0;
    std::int64_t submittedAt = 0;
    int streak = 0;  // the player's daily streak when it was stored
};

// A submission as the moderators see it.
struct Submission {
    std::int64_t id = 0;
    std::int64_t submittedAt = 0;
    int level = 0;
    std::string name;
    std::string code;
    std::uint32_t score = 0;
    bool verified = false;
    bool hidden = false;
    bool superseded = false;  // its name's better result stands in its place
    bool hasReplay = false;
    std::string address;  // empty for one stored before addresses were kept
};

// What a submission is looked up by among the bans (see banKinds).
struct BanQuery {
    std::string name;
    std::string address;  // addressKey's
    std::string replayDigest;
    std::string entry;   // entryKey's
    std::string player;  // SHA-256 of the player's key (playerOfKey's)
};

// A moderator's ban, as listed.
struct Ban {
    std::string kind;
    std::string value;
    std::int64_t bannedAt = 0;
};

// The kinds of a ban: a name, an address (an IPv6 one's /64), a replay (by
// its digest), an entry (a name and code: what a withdrawn result was) or
// a player (by its key's SHA-256).
constexpr const char* BanKinds[] = {"name", "address", "replay", "entry", "key"};

inline std::string entryKey(const std::string& name, const std::string& code)
{
    return name + "\n" + code;
}

struct StoreOutcome {
    enum class Refusal {
        None,
        SameCode,       // that name already holds that code
        NameClaimed,    // the name is another player's
        GameSubmitted,  // the replay's game is another name's or player's entry
    };
    bool stored = false;
    Refusal refusal = Refusal::None;
    // The entry's place in its level's table, from 1; 0 for a daily game
    // whose result the name already held there.
    int rank = 0;
    // When the entry ranks in its challenge: its place there and the streak;
    // place 0 when the player's ranked try there was already stored.
    int place = 0;
    int streak = 0;
};

// A try at a daily challenge, as the server started it.
struct Attempt {
    std::int64_t id = 0;
    std::string player;  // SHA-256 of the player's key
    std::uint32_t challenge = 0;
    std::int64_t startedAt = 0;  // seconds since 1970
    bool ranked = false;         // the player's first at that challenge
};

// What a request of an idempotency key finds: claimed, to be answered now,
// or the answer kept for its first (status 0: still being answered).
struct RequestClaim {
    bool claimed = false;
    int status = 0;
    std::string answer;
};

// The answer to a submission sent with an idempotency key (claimed with
// claimRequest), made from its outcome: its status and body.
struct KeptAnswer {
    std::string key;  // empty: no answer to keep
    std::function<std::pair<int, std::string>(const StoreOutcome&)> answerOf;
};

class Database {
public:
    virtual ~Database() = default;
    // Stores the entry in one transaction, committed before it returns: the
    // name claimed by its player (a name without a player stays free), the
    // replay's game kept, the entry, a ranked daily entry in its
    // challenge's table, and the answer for its request's key, so that the
    // key is answered as soon as its entry is there. An unverified entry of
    // the same name and code becomes verified when a replay proves it.
    // Nothing is kept when it is refused.
    virtual StoreOutcome store(const Entry& entry, std::int64_t submittedAt,
                               const KeptAnswer& answer) = 0;
    StoreOutcome store(const Entry& entry, std::int64_t submittedAt)
    {
        return store(entry, submittedAt, {});
    }
    // Lines `offset`.. of the level's table: verified entries first, then
    // by score, the earlier submission first among equal scores. Neither
    // this nor the others below reads more than a bucket of the table.
    virtual std::vector<Standing> table(int level, int offset, int count) = 0;
    // The lines after `after` (which need not be there any more).
    virtual std::vector<Standing> tableAfter(int level, const Place& after, int count) = 0;
    virtual int entryCount(int level) = 0;
    // Its replayed entries: the first lines, before every code-only one.
    virtual int replayedCount(int level) = 0;

    // Moderation: whether any of the query's is banned; a ban (of
    // BanKinds) from `at` (seconds since 1970) on, a player's hiding the
    // results under the names it claimed (and leaving its daily results out).
    virtual bool banned(const BanQuery& query) = 0;
    virtual void ban(const std::string& kind, const std::string& value, std::int64_t at) = 0;
    // Every ban, the latest first.
    virtual std::vector<Ban> bans() = 0;
    // The `count` latest submissions, the latest first.
    virtual std::vector<Submission> recent(int count) = 0;
    // Hides submission `id` from the tables, or deletes it when `remove`,
    // its entry and its replay banned first; false when there is no such one.
    virtual bool withdraw(std::int64_t id, bool remove, std::int64_t at) = 0;
    // The replay kept for submission `id` (empty: none); nothing when there
    // is no such submission.
    virtual std::optional<std::string> replayOf(std::int64_t id) = 0;

    // The server's secret: the one kept, or `candidate` kept when there is none.
    virtual std::string secret(const std::string& candidate) = 0;
    // Starts an attempt: ranked when it is the player's first at the challenge.
    virtual Attempt startAttempt(const std::string& player, std::uint32_t challenge,
                                 std::int64_t startedAt) = 0;
    // The attempt of that number; id 0 when there is none.
    virtual Attempt attempt(std::int64_t id) = 0;
    // The player (its key's SHA-256) that claimed a name; empty when none has.
    virtual std::string nameOwner(const std::string& name) = 0;
    // Lines `offset`.. of a challenge's table, best score first, the earlier first among equals.
    virtual std::vector<DailyStanding> dailyTable(std::uint32_t challenge, int offset,
                                                  int count) = 0;
    virtual int dailyCount(std::uint32_t challenge) = 0;

    // A request's idempotency key claimed at `now`, or its first's answer.
    virtual RequestClaim claimRequest(const std::string& key, std::int64_t now) = 0;
    // The claimed request's answer, given to every later one of its key.
    virtual void keepAnswer(const std::string& key, int status, const std::string& answer) = 0;
    // A claimed request left unanswered (it may be sent again).
    virtual void forgetRequest(const std::string& key) = 0;
};

// The schema's version this server writes; a database of a later one is refused.
constexpr int SchemaVersion = 11;

// Throws when a database's schema `version` is later than SchemaVersion.
inline void refuseNewerSchema(int version)
{
    if (version > SchemaVersion) {
        throw DatabaseError("the database's schema is of version " + std::to_string(version) +
                            ", newer than this server's " + std::to_string(SchemaVersion));
    }
}

// Opens (creating when needed) sqliteFile(folder), migrated to SchemaVersion.
std::unique_ptr<Database> openSqlite(const std::string& folder);
// The SQLite database's file in a data folder: `folder`/contest.sqlite3.
std::string sqliteFile(const std::string& folder);
// Connects to PostgreSQL (a libpq connection string or postgresql:// URI),
// migrated to SchemaVersion; at most `connections` at once.
std::unique_ptr<Database> openPostgres(const std::string& connection, int connections);

}  // namespace server
