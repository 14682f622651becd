// Where the contest keeps its entries: SQLite in a data folder, or a
// PostgreSQL server that any number of contest servers share. Both hold the
// same schema, which the server creates and migrates itself; every
// statement binds its values as parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/rules.h"

namespace server {

// The database cannot be reached or refused a statement; the message names
// the statement's purpose and the database's own words, never a password.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One line of a level's table.
struct Standing {
    int rank = 0;
    std::string name;
    std::uint32_t score = 0;
    std::int64_t submittedAt = 0;  // seconds since 1970, UTC
    bool verified = false;
};

// One line of a daily challenge's table.
struct DailyStanding {
    int rank = 0;
    std::string name;
    std::uint32_t score = 0;
    std::int64_t submittedAt = 0;
    int streak = 0;  // the player's daily streak when it was stored
};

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

class Database {
public:
    virtual ~Database() = default;
    // Stores the entry in one transaction, committed before it returns: the
    // name claimed by its player (a name without a player stays free), the
    // replay's game kept, the entry, and a ranked daily entry in its
    // challenge's table. An unverified entry of the same name and code
    // becomes verified when a replay proves it. Nothing is kept when it is
    // refused.
    virtual StoreOutcome store(const Entry& entry, std::int64_t submittedAt) = 0;
    // Lines `offset`.. of the level's table: verified entries first, then
    // by score, the earlier submission first among equal scores; code-only
    // entries only `withCodes`.
    virtual std::vector<Standing> table(int level, bool withCodes, int offset, int count) = 0;
    virtual int entryCount(int level, bool withCodes) = 0;

    // The server's secret: the one kept, or `candidate` kept when there is none.
    virtual std::string secret(const std::string& candidate) = 0;
    // Starts an attempt: ranked when it is the player's first at the challenge.
    virtual Attempt startAttempt(const std::string& player, std::uint32_t challenge,
                                 std::int64_t startedAt) = 0;
    // The attempt of that number; id 0 when there is none.
    virtual Attempt attempt(std::int64_t id) = 0;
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
constexpr int SchemaVersion = 5;

// Throws when a database's schema `version` is later than SchemaVersion.
inline void refuseNewerSchema(int version)
{
    if (version > SchemaVersion) {
        throw DatabaseError("the database's schema is of version " + std::to_string(version) +
                            ", newer than this server's " + std::to_string(SchemaVersion));
    }
}

// Opens (creating when needed) `folder`/contest.sqlite3, migrated to SchemaVersion.
std::unique_ptr<Database> openSqlite(const std::string& folder);
// Connects to PostgreSQL (a libpq connection string or postgresql:// URI),
// migrated to SchemaVersion; at most `connections` at once.
std::unique_ptr<Database> openPostgres(const std::string& connection, int connections);

}  // namespace server
