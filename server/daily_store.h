// What the two databases do alike for the daily challenges, players and
// games, on the statements of schema.h: each database runs a statement with
// its values (`Queries`), in a transaction where the work needs one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/database.h"

namespace server {

// A statement's value: text or an integer, made implicitly so that a
// statement's values are written as a list of them.
struct Value {
    Value(std::string value) : text(std::move(value)) {}
    Value(std::int64_t value) : integer(value), isText(false) {}
    std::string text;
    std::int64_t integer = 0;
    bool isText = true;
};

// A result's row, each column as text.
using Row = std::vector<std::string>;

class Queries {
public:
    virtual ~Queries() = default;
    // Runs one of schema::DailyStatements with its values, in order ($1..).
    virtual std::vector<Row> rows(const char* statement, const std::vector<Value>& values) = 0;
};

std::string keptSecret(Queries& queries, const std::string& candidate);
Attempt startAttemptIn(Queries& queries, const std::string& player, std::uint32_t challenge,
                       std::int64_t startedAt);
Attempt attemptIn(Queries& queries, std::int64_t id);
std::string nameOwnerIn(Queries& queries, const std::string& name);
std::vector<DailyStanding> dailyTableIn(Queries& queries, std::uint32_t challenge, int offset,
                                        int count);
int dailyCountIn(Queries& queries, std::uint32_t challenge);

RequestClaim claimRequestIn(Queries& queries, const std::string& key, std::int64_t now);
void keepAnswerIn(Queries& queries, const std::string& key, int status, const std::string& answer);
void forgetRequestIn(Queries& queries, const std::string& key);

// Takes a withdrawn result (its name, score, time and replay) out of its
// challenge's table, and makes its player's later streaks again: a day
// with no ranked result left breaks them.
void withdrawDailyIn(Queries& queries, const std::string& name, std::int64_t score,
                     std::int64_t submittedAt, const std::string& replay);

// The steps of Database::store inside the caller's transaction, which it
// commits when the outcome is stored and rolls back otherwise;
// `storeEntry` stores the entry in its level's table, giving its rank, or
// nothing when that name already holds that code.
StoreOutcome storeIn(Queries& queries, const Entry& entry, std::int64_t submittedAt,
                     const std::function<std::optional<int>()>& storeEntry,
                     const KeptAnswer& answer);

}  // namespace server
