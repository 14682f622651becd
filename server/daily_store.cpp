/*
 * Runs the queries behind submissions, attempts, daily tables and request keys, and turns their
 * text rows into values. A submission goes through storeIn: the name is settled first, then the
 * game, then the daily result, then the caller's storeEntry, and last the answer kept for a
 * repeated request. Whether a query gave a row often carries the decision, so the queries of
 * server/schema.h and the code here must change together. The functions hold no state of their own
 * and work through the Queries they are given.
 */
#include "server/daily_store.h"

#include "server/daily.h"
#include "server/schema.h"

namespace server {
namespace {

// std::stoll throws on text that does not begin with a number, empty text included, so a column
// read through here must hold an integer.
std::int64_t integerOf(const std::string& text) { return std::stoll(text); }

// Whether the name may be the entry's: claimed by its player now or
// before, or nobody's when the entry has no player.
bool nameIsTheEntrys(Queries& queries, const Entry& entry)
{
    // The claim's own result is ignored: the owner read back next decides, whether the claim is
    // new, old or another player's.
    if (!entry.player.empty()) {
        queries.rows(schema::ClaimName, {entry.name, entry.player});
    }
    const std::vector<Row> owner = queries.rows(schema::NameOwner, {entry.name});
    // An unowned name passes only for an entry without a player; an owned one only for its owner,
    // so an entry without a player cannot use a claimed name.
    return owner.empty() ? entry.player.empty() : owner[0][0] == entry.player;
}

// storeIn stores only New; it refuses Resent as SameCode and Others as GameSubmitted.
enum class Game { New, Resent, Others };

// Whether the replay's game is new (or there is none), sent again by the
// same name and player, or another's.
Game gameOf(Queries& queries, const Entry& entry)
{
    // A row from KeepGame means the game was not known before. An entry without a hash counts as
    // new and runs no query.
    if (entry.gameHash.empty() ||
        !queries.rows(schema::KeepGame, {entry.gameHash, entry.name, entry.player}).empty()) {
        return Game::New;
    }
    const std::vector<Row> owner = queries.rows(schema::GameOwner, {entry.gameHash});
    // Both name and player must match: the same player under another name gets Others.
    return !owner.empty() && owner[0][0] == entry.name && owner[0][1] == entry.player
               ? Game::Resent
               : Game::Others;
}

void storeDaily(Queries& queries, const Entry& entry, std::int64_t submittedAt,
                StoreOutcome& outcome)
{
    const DailyEntry& daily = entry.challenge;
    const std::vector<Row> stored =
        queries.rows(schema::StoreDaily, {std::int64_t{daily.challengeId}, entry.player, daily.day,
                                          entry.name, std::int64_t{entry.score}, submittedAt});
    // No row leaves place and streak as they were in the outcome; storeIn still goes on to the
    // level's table.
    if (stored.empty()) {
        return;
    }
    // The query's first column counts from 0, the place from 1: a 0 becomes place 1.
    outcome.place = static_cast<int>(integerOf(stored[0][0])) + 1;
    outcome.streak = static_cast<int>(integerOf(stored[0][1]));
    // A third column other than "0" asks for the player's streaks to be worked out again from the
    // day after this one: a result for day 20000 passes 20001.
    if (stored[0][2] != "0") {
        queries.rows(schema::Restreak, {entry.player, daily.day + 1});
    }
}

// Expects the columns as player, challenge, start, ranked. startAttemptIn builds such a row by
// hand, so a change of order must be made there and in ReadAttempt too.
Attempt attemptOf(const Row& row, std::int64_t id)
{
    Attempt attempt;
    attempt.id = id;
    attempt.player = row[0];
    attempt.challenge = static_cast<std::uint32_t>(integerOf(row[1]));
    attempt.startedAt = integerOf(row[2]);
    attempt.ranked = row[3] != "0";
    return attempt;
}

}  // namespace

std::string keptSecret(Queries& queries, const std::string& candidate)
{
    // The stored secret may differ from the candidate, so callers must go on with the one
    // returned; at() throws if none can be read.
    queries.rows(schema::KeepSecret, {candidate});
    return queries.rows(schema::ReadSecret, {}).at(0).at(0);
}

Attempt startAttemptIn(Queries& queries, const std::string& player, std::uint32_t challenge,
                       std::int64_t startedAt)
{
    const std::vector<Value> values = {player, std::int64_t{challenge}, startedAt};
    // The ranked attempt is tried first; no row back means it was not granted, and a practice
    // attempt is started with the same values.
    std::vector<Row> started = queries.rows(schema::StartRankedAttempt, values);
    const bool ranked = !started.empty();
    if (!ranked) {
        started = queries.rows(schema::StartPracticeAttempt, values);
    }
    return attemptOf(
        {player, std::to_string(challenge), std::to_string(startedAt), ranked ? "1" : "0"},
        integerOf(started.at(0).at(0)));
}

Attempt attemptIn(Queries& queries, std::int64_t id)
{
    const std::vector<Row> found = queries.rows(schema::ReadAttempt, {id});
    // An unknown id gives a default Attempt, not an error.
    return found.empty() ? Attempt() : attemptOf(found[0], id);
}

std::string nameOwnerIn(Queries& queries, const std::string& name)
{
    const std::vector<Row> owner = queries.rows(schema::NameOwner, {name});
    return owner.empty() ? std::string() : owner[0][0];
}

std::vector<DailyStanding> dailyTableIn(Queries& queries, std::uint32_t challenge, int offset,
                                        int count)
{
    std::vector<DailyStanding> lines;
    // The query takes the count before the offset, the reverse of this function's parameters.
    for (const Row& row :
         queries.rows(schema::DailyTable,
                      {std::int64_t{challenge}, std::int64_t{count}, std::int64_t{offset}})) {
        DailyStanding line;
        // Ranks follow the order of the rows, so equal scores still get different ranks: with
        // offset 20, the third row is 23.
        line.rank = offset + static_cast<int>(lines.size()) + 1;
        line.name = row[0];
        line.score = static_cast<std::uint32_t>(integerOf(row[1]));
        line.submittedAt = integerOf(row[2]);
        line.streak = static_cast<int>(integerOf(row[3]));
        lines.push_back(std::move(line));
    }
    return lines;
}

int dailyCountIn(Queries& queries, std::uint32_t challenge)
{
    return static_cast<int>(
        integerOf(queries.rows(schema::DailyCount, {std::int64_t{challenge}}).at(0).at(0)));
}

RequestClaim claimRequestIn(Queries& queries, const std::string& key, std::int64_t now)
{
    RequestClaim claim;
    // Three results are possible: the key is claimed now; it was claimed before and its answer is
    // returned; or it was claimed before and no answer is found, which leaves status and answer at
    // their defaults.
    claim.claimed = !queries.rows(schema::ClaimRequest, {key, now}).empty();
    if (!claim.claimed) {
        const std::vector<Row> kept = queries.rows(schema::ReadAnswer, {key});
        if (!kept.empty()) {
            claim.status = static_cast<int>(integerOf(kept[0][0]));
            claim.answer = kept[0][1];
        }
    }
    return claim;
}

void keepAnswerIn(Queries& queries, const std::string& key, int status, const std::string& answer)
{
    queries.rows(schema::KeepAnswer, {std::int64_t{status}, answer, key});
}

void forgetRequestIn(Queries& queries, const std::string& key)
{
    queries.rows(schema::ForgetRequest, {key});
}

void withdrawDailyIn(Queries& queries, const std::string& name, std::int64_t score,
                     std::int64_t submittedAt, const std::string& replay)
{
    // The number comes from the replay's own head and is 0 for a replay that names no challenge.
    const std::int64_t challenge = challengeOfReplay(replay);
    for (const Row& withdrawn :
         queries.rows(schema::WithdrawDaily, {name, score, submittedAt, challenge})) {
        // Each withdrawn row names a player and a day, from which that player's streaks are worked
        // out again.
        queries.rows(schema::Restreak, {withdrawn[0], integerOf(withdrawn[1])});
    }
}

StoreOutcome storeIn(Queries& queries, const Entry& entry, std::int64_t submittedAt,
                     const std::function<std::optional<int>()>& storeEntry,
                     const KeptAnswer& answer)
{
    StoreOutcome outcome;
    // ClaimName and KeepGame may have written by the time a later step refuses; undoing that is
    // left to the caller.
    if (!nameIsTheEntrys(queries, entry)) {
        outcome.refusal = StoreOutcome::Refusal::NameClaimed;
        return outcome;
    }
    const Game game = gameOf(queries, entry);
    if (game != Game::New) {
        outcome.refusal = game == Game::Others ? StoreOutcome::Refusal::GameSubmitted
                                               : StoreOutcome::Refusal::SameCode;
        return outcome;
    }
    // The level's table last: its counts are every submission's, so that
    // their rows are held for the commit alone.
    if (entry.daily && entry.challenge.ranked) {
        storeDaily(queries, entry, submittedAt, outcome);
    }
    // A new daily game whose result the name already holds (another day's
    // game of that score) still counts in its challenge.
    const std::optional<int> rank = storeEntry();
    if (!rank && !entry.daily) {
        outcome.refusal = StoreOutcome::Refusal::SameCode;
        return outcome;
    }
    outcome.stored = true;
    // Rank 0 marks a daily game that storeEntry gave no rank.
    outcome.rank = rank.value_or(0);
    // Comes after the outcome is complete, since the answer is made from it. Refusals return
    // earlier, so no answer is kept for them here.
    if (!answer.key.empty()) {
        const auto [status, body] = answer.answerOf(outcome);
        keepAnswerIn(queries, answer.key, status, body);
    }
    return outcome;
}

}  // namespace server
