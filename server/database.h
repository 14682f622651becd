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

struct StoreOutcome {
    bool stored = false;  // false: that name already holds that code
    int rank = 0;         // the entry's place in its level's table, from 1
};

class Database {
public:
    virtual ~Database() = default;
    // Stores the entry, committed before it returns; an unverified entry of
    // the same name and code becomes verified when a replay proves it.
    virtual StoreOutcome store(const Entry& entry, std::int64_t submittedAt) = 0;
    // Lines `offset`.. of the level's table: verified entries first, then
    // by score, the earlier submission first among equal scores. Neither
    // this nor the others below reads more than a bucket of the table.
    virtual std::vector<Standing> table(int level, int offset, int count) = 0;
    // The lines after `after` (which need not be there any more).
    virtual std::vector<Standing> tableAfter(int level, const Place& after, int count) = 0;
    virtual int entryCount(int level) = 0;
};

// The schema's version this server writes; a database of a later one is refused.
constexpr int SchemaVersion = 2;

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
