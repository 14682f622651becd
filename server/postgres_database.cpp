// The shared database: a pool of libpq connections to one PostgreSQL server,
// each request taking one for its statement. Statements are prepared on each
// connection; a broken connection is dropped and the next request opens a
// new one, so that a restarted database server is picked up again: a
// statement that met a broken connection is tried once more on a new one.
// A statement waits for its answer at most StatementSeconds, whatever the
// server does (one that froze is given up and its connection dropped).
#include <libpq-fe.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <optional>

#include "server/connection_pool.h"
#include "server/daily_store.h"
#include "server/database.h"
#include "server/schema.h"

namespace server {
namespace {

// Any number of contest servers may start at once: the one holding this
// advisory lock migrates while the others wait.
constexpr const char* MigrationLock = "SELECT pg_advisory_xact_lock(7301230)";

// Only a default: connect() lets the connection string override it.
constexpr int ConnectSeconds = 5;
// Applied twice: by the server, through statement_timeout in prepareAll(), and by the client,
// through the deadline in PostgresDatabase::execute(), which also holds when the server no longer
// answers at all.
constexpr int StatementSeconds = 5;

// The connection broke under a statement (a restarted server, most often).
class BrokenConnection : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// libpq allocates its results, so they must go back through PQclear, also when an exception
// passes.
struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// PQfinish is due for a connection that failed to open as well, so connect() can simply throw and
// leave the closing to this.
struct ConnectionDeleter {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, ConnectionDeleter>;

// libpq's messages end in a newline and may run over several lines; the errors thrown here keep
// the first. A null message gives an empty string.
std::string firstLine(const char* message)
{
    std::string line = message != nullptr ? message : "";
    const std::size_t end = line.find('\n');
    return end == std::string::npos ? line : line.substr(0, end);
}

// Takes ownership of the raw result before looking at it, so that it is freed when the check
// throws. A null result, as libpq gives when it is out of memory or cannot send, reads as a fatal
// error and throws too. Statements without rows end in COMMAND_OK, those with rows in TUPLES_OK.
Result check(PGconn* connection, PGresult* raw, const char* purpose)
{
    Result result(raw);
    const ExecStatusType status = PQresultStatus(raw);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw DatabaseError(std::string("PostgreSQL cannot ") + purpose + ": " +
                            firstLine(PQerrorMessage(connection)));
    }
    return result;
}

// For plain SQL whose rows do not matter. PQexec blocks until the answer is there, without the
// client's deadline. Inside PostgresDatabase a member of the same name hides this one, hence the
// calls written ::server::execute.
void execute(PGconn* connection, const char* sql, const char* purpose)
{
    check(connection, PQexec(connection, sql), purpose);
}

Connection connect(const std::string& conninfo)
{
    // The connection string's own connect_timeout, when it has one, wins.
    const std::string timeout = std::to_string(ConnectSeconds);
    // The last argument of PQconnectdbParams (1) makes libpq expand dbname as a whole connection
    // string. A later setting replaces an earlier one, so connect_timeout has to stand before
    // dbname for the string's own value to win.
    const char* keywords[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {timeout.c_str(), conninfo.c_str(), nullptr};
    Connection connection(PQconnectdbParams(keywords, values, 1));
    // The server's notices ("already exists, skipping") are no one's concern.
    PQsetNoticeProcessor(connection.get(), [](void*, const char*) {}, nullptr);
    // A null connection means that libpq could not even allocate one, so there is no object to ask
    // for a message.
    if (!connection || PQstatus(connection.get()) != CONNECTION_OK) {
        throw DatabaseError(
            "cannot connect to PostgreSQL: " +
            firstLine(connection ? PQerrorMessage(connection.get()) : "out of memory"));
    }
    return connection;
}

// Makes a connection ready for the class's statements. Settings and prepared statements belong to
// one session, so each new connection needs this, and the tables must exist already, since the
// server checks a statement against them when preparing it.
void prepareAll(PGconn* connection)
{
    execute(connection,
            ("SET statement_timeout = " + std::to_string(StatementSeconds * 1000)).c_str(),
            "set the statement timeout");
    // Each statement planned once for any values: planning a rank's nine
    // index ranges anew for each request costs more than running them.
    execute(connection, "SET plan_cache_mode = force_generic_plan", "set the plans' caching");
    struct Prepared {
        const char* name;
        const char* sql;
    };
    // The names are those that run() and execute() are called with. A statement's parameters and
    // columns are read by position in the methods below, so a change to its SQL must be matched
    // there.
    const Prepared statements[] = {
        {"store", schema::StoreGivingRank.c_str()},
        {"from_line", schema::LinesFromLine},
        {"from_standing", schema::LinesFromStanding},
        {"after", schema::LinesAfter},
        {"before", schema::EntriesBefore.c_str()},
        {"count", schema::Count},
        {"count_replayed", schema::CountReplayed},
        {"banned", schema::Banned},
        {"ban", schema::Ban},
        {"recent", schema::Recent},
        {"entry_of", schema::EntryOf},
        {"hide", schema::Hide},
        {"delete", schema::Delete},
        {"hide_player", schema::HidePlayer},
        {"bans", schema::Bans},
        {"stand_again", schema::StandAgain},
        {"lock_name", schema::LockName},
    };
    for (const Prepared& statement : statements) {
        check(connection, PQprepare(connection, statement.name, statement.sql, 0, nullptr),
              "prepare a statement");
    }
    // Named by position: daily0, daily1 and so on. dailyName() counts through the same array to
    // find the name again.
    int number = 0;
    for (const char* statement : schema::DailyStatements) {
        const std::string name = "daily" + std::to_string(number++);
        check(connection, PQprepare(connection, name.c_str(), statement, 0, nullptr),
              "prepare a statement");
    }
}

// The prepared name of one of schema::DailyStatements.
std::string dailyName(const char* statement)
{
    int number = 0;
    for (const char* each : schema::DailyStatements) {
        // By its text: each file that names a statement may hold its own copy.
        if (std::strcmp(each, statement) == 0) {
            return "daily" + std::to_string(number);
        }
        ++number;
    }
    throw DatabaseError("PostgreSQL has no such statement prepared");
}

// A version table without a row, as in a new database, counts as version 0, so that each migration
// numbered from 1 is run.
int readVersion(PGconn* connection)
{
    const Result result =
        check(connection, PQexec(connection, schema::ReadVersion), "read the schema's version");
    return PQntuples(result.get()) > 0 ? std::stoi(PQgetvalue(result.get(), 0, 0)) : 0;
}

// Brings the schema up to SchemaVersion in one transaction: either all the missing steps and the
// new version number are committed, or none. The advisory lock belongs to the transaction, so
// COMMIT and ROLLBACK both release it.
void migrate(PGconn* connection)
{
    execute(connection, "BEGIN", "begin the migration");
    try {
        execute(connection, MigrationLock, "take the migration lock");
        execute(connection, schema::VersionTable, "make the version table");
        // Read only once the lock is held: a server that waited for another's migration then sees
        // the version that one wrote and does not run the same steps again.
        const int version = readVersion(connection);
        refuseNewerSchema(version);
        for (const schema::Migration& migration : schema::Migrations) {
            // With version 2 stored, steps 1 and 2 are passed over and those from 3 on run, in the
            // array's order, which must therefore be ascending.
            if (migration.version > version) {
                execute(connection, migration.postgres, "migrate the schema");
            }
        }
        // The old row is cleared before the new one is written, so that the table holds a single
        // version for readVersion() to find.
        if (version < SchemaVersion) {
            execute(connection, schema::ClearVersion, "write the schema's version");
            const std::string value = std::to_string(SchemaVersion);
            const char* values[] = {value.c_str()};
            check(connection,
                  PQexecParams(connection, schema::WriteVersion, 1, nullptr, values, nullptr,
                               nullptr, 0),
                  "write the schema's version");
        }
        execute(connection, "COMMIT", "commit the migration");
    } catch (...) {
        // Sent without a check, so that a failing rollback does not replace the error that is
        // passed on.
        PQclear(PQexec(connection, "ROLLBACK"));
        throw;
    }
}

// The Database on PostgreSQL. Single statements go through run(), which may try again; work that
// needs several statements on one connection takes it from the pool and uses execute() directly.
// The daily challenge's methods lend a connection, as Queries, to functions that take any such
// object.
class PostgresDatabase final : public Database {
public:
    // The pool opens its connections through the first function and tests them with the second,
    // which turns down a connection that execute() has closed or that libpq knows to be broken.
    // The string is captured by value because the function is still called after the constructor
    // has returned.
    PostgresDatabase(const std::string& conninfo, int connections)
        : pool_(
              connections,
              [conninfo] {
                  Connection connection = connect(conninfo);
                  prepareAll(connection.get());
                  return connection;
              },
              [](const Connection& connection) {
                  return connection && PQstatus(connection.get()) == CONNECTION_OK;
              })
    {
        // Order matters: the statements can be prepared only once the migration has made their
        // tables. Migrating before prepareAll() also keeps its statement_timeout away from long
        // migrations and from the wait for the lock. The connection is then given to the pool
        // instead of being wasted.
        Connection first = connect(conninfo);
        migrate(first.get());
        prepareAll(first.get());
        pool_.adopt(std::move(first));
    }

    // Stores a submission in one transaction, under the locks of its name and player, so that what
    // storeIn() reads stays true for other submissions of theirs until it has written. Nothing is
    // kept unless the outcome says stored.
    StoreOutcome store(const Entry& entry, std::int64_t submittedAt,
                       const KeptAnswer& answer) override
    {
        const std::string level = std::to_string(entry.level);
        const std::string score = std::to_string(entry.score);
        const std::string verified = entry.verified ? "1" : "0";
        const std::string when = std::to_string(submittedAt);
        // These point into the entry and the strings above, which must outlive the statement. An
        // entry without a replay passes a null pointer, which is SQL's NULL, not an empty value.
        const char* values[] = {
            level.c_str(), entry.name.c_str(), entry.code.c_str(),
            score.c_str(), verified.c_str(),   entry.replay.empty() ? nullptr : entry.replay.data(),
            when.c_str(),  entry.address.c_str()};
        const int lengths[] = {0, 0, 0, 0, 0, static_cast<int>(entry.replay.size()), 0, 0};
        // Only the replay is sent as binary, since it may hold zero bytes; its length is therefore
        // needed, while libpq ignores the lengths of text values.
        const int formats[] = {0, 0, 0, 0, 0, 1, 0, 0};
        return pool_.with([&](Connection& connection) {
            ConnectionQueries queries(connection);
            ::server::execute(connection.get(), "BEGIN", "begin a submission");
            try {
                // Before storeIn(), and inside the transaction, which holds the locks until it
                // ends.
                lockName(connection, entry.name, entry.player);
                // storeIn() is given the insertion as a function to call. That function gives the
                // new entry's rank, or nullopt when the statement returned no row.
                const StoreOutcome outcome =
                    storeIn(queries, entry, submittedAt, [&]() -> std::optional<int> {
                        const Result result = execute(connection, "store", 8, values, lengths,
                                                      formats, "store a submission", false);
                        if (PQntuples(result.get()) == 0) {
                            return std::nullopt;
                        }
                        return std::stoi(PQgetvalue(result.get(), 0, 0));
                    }, answer);
                ::server::execute(connection.get(), outcome.stored ? "COMMIT" : "ROLLBACK",
                                  "end a submission");
                return outcome;
            } catch (...) {
                // After a timeout execute() has closed the connection and left it null; the server
                // then ends the transaction by itself.
                if (connection) {
                    PQclear(PQexec(connection.get(), "ROLLBACK"));
                }
                throw;
            }
        });
    }

    // The lines from `offset` on, ranked by their position: an offset of 40 starts at rank 41. The
    // first page starts from the highest standing instead, and its ranks from 1.
    std::vector<Standing> table(int level, int offset, int count) override
    {
        const std::string levelText = std::to_string(level);
        const std::string countText = std::to_string(count);
        if (offset == 0) {
            const std::string top = std::to_string(schema::TopStanding);
            const char* values[] = {levelText.c_str(), top.c_str(), countText.c_str(), "0"};
            return lines(run("from_standing", 4, values, nullptr, nullptr, "read a table"), 1);
        }
        const std::string offsetText = std::to_string(offset);
        const char* values[] = {levelText.c_str(), offsetText.c_str(), countText.c_str()};
        return lines(run("from_line", 3, values, nullptr, nullptr, "read a table"), offset + 1);
    }

    std::vector<Standing> tableAfter(int level, const Place& after, int count) override
    {
        const std::string levelText = std::to_string(level);
        const std::string standing = std::to_string(after.standing);
        const std::string id = std::to_string(after.id);
        // The first line after is ranked after every entry up to `after` itself.
        const std::string nextId = std::to_string(after.id + 1);
        // The statement counts the entries before a place, so the id one higher makes it count
        // `after` too. For the place 7.12 it is asked about 7 and 13; an answer of 20 means that
        // the next line has rank 21.
        const char* beforeValues[] = {levelText.c_str(), standing.c_str(), nextId.c_str()};
        const Result before = run("before", 3, beforeValues, nullptr, nullptr, "rank a line");
        const int firstRank = std::stoi(PQgetvalue(before.get(), 0, 0)) + 1;
        const std::string countText = std::to_string(count);
        const char* values[] = {levelText.c_str(), standing.c_str(), id.c_str(),
                                countText.c_str()};
        return lines(run("after", 4, values, nullptr, nullptr, "read a table"), firstRank);
    }

    int entryCount(int level) override
    {
        const std::string levelText = std::to_string(level);
        const char* values[] = {levelText.c_str()};
        const Result result = run("count", 1, values, nullptr, nullptr, "count a table");
        return std::stoi(PQgetvalue(result.get(), 0, 0));
    }

    int replayedCount(int level) override
    {
        const std::string levelText = std::to_string(level);
        const char* values[] = {levelText.c_str()};
        const Result result =
            run("count_replayed", 1, values, nullptr, nullptr, "count a table");
        return std::stoi(PQgetvalue(result.get(), 0, 0));
    }

    // The candidate is only a proposal: callers must use the secret returned, which keptSecret()
    // decides on.
    std::string secret(const std::string& candidate) override
    {
        return withQueries([&](Queries& queries) { return keptSecret(queries, candidate); });
    }

    Attempt startAttempt(const std::string& player, std::uint32_t challenge,
                         std::int64_t startedAt) override
    {
        return withQueries([&](Queries& queries) {
            return startAttemptIn(queries, player, challenge, startedAt);
        });
    }

    Attempt attempt(std::int64_t id) override
    {
        return withQueries([&](Queries& queries) { return attemptIn(queries, id); });
    }

    std::string nameOwner(const std::string& name) override
    {
        return withQueries([&](Queries& queries) { return nameOwnerIn(queries, name); });
    }

    std::vector<DailyStanding> dailyTable(std::uint32_t challenge, int offset, int count) override
    {
        return withQueries(
            [&](Queries& queries) { return dailyTableIn(queries, challenge, offset, count); });
    }

    int dailyCount(std::uint32_t challenge) override
    {
        return withQueries([&](Queries& queries) { return dailyCountIn(queries, challenge); });
    }

    RequestClaim claimRequest(const std::string& key, std::int64_t now) override
    {
        return withQueries([&](Queries& queries) { return claimRequestIn(queries, key, now); });
    }

    void keepAnswer(const std::string& key, int status, const std::string& answer) override
    {
        withQueries([&](Queries& queries) {
            keepAnswerIn(queries, key, status, answer);
            return true;  // the pool's work gives a value
        });
    }

    void forgetRequest(const std::string& key) override
    {
        withQueries([&](Queries& queries) {
            forgetRequestIn(queries, key);
            return true;
        });
    }

    bool banned(const BanQuery& query) override
    {
        const char* values[] = {query.name.c_str(), query.address.c_str(),
                                query.replayDigest.c_str(), query.entry.c_str(),
                                query.player.c_str()};
        const Result result = run("banned", 5, values, nullptr, nullptr, "look up the bans");
        // The answer comes as text, and anything but "0" means banned.
        return std::string(PQgetvalue(result.get(), 0, 0)) != "0";
    }

    // A ban on a key also hides that player's results. The ban is recorded first and commits by
    // itself, so it stays even when the hiding fails.
    void ban(const std::string& kind, const std::string& value, std::int64_t at) override
    {
        const std::string when = std::to_string(at);
        const char* values[] = {kind.c_str(), value.c_str(), when.c_str()};
        run("ban", 3, values, nullptr, nullptr, "ban");
        if (kind == "key") {
            // Starts at the second value, because this statement takes the banned value alone.
            run("hide_player", 1, &values[1], nullptr, nullptr, "hide a player's results");
        }
    }

    std::vector<Ban> bans() override
    {
        const Result result = run("bans", 0, nullptr, nullptr, nullptr, "list the bans");
        std::vector<Ban> listed;
        listed.reserve(static_cast<std::size_t>(PQntuples(result.get())));
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            listed.push_back({PQgetvalue(result.get(), row, 0), PQgetvalue(result.get(), row, 1),
                              std::stoll(PQgetvalue(result.get(), row, 2))});
        }
        return listed;
    }

    std::vector<Submission> recent(int count) override
    {
        const std::string countText = std::to_string(count);
        const char* values[] = {countText.c_str()};
        const Result result =
            run("recent", 1, values, nullptr, nullptr, "list the recent submissions");
        std::vector<Submission> submissions;
        // The columns are taken by position, in the order of the statement's select list. Flags
        // stored as numbers are compared with "0", but the replay's presence is an SQL boolean,
        // which PostgreSQL writes as "t" or "f".
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            const auto field = [&](int column) {
                return std::string(PQgetvalue(result.get(), row, column));
            };
            Submission each;
            each.id = std::stoll(field(0));
            each.submittedAt = std::stoll(field(1));
            each.level = std::stoi(field(2));
            each.name = field(3);
            each.code = field(4);
            each.score = static_cast<std::uint32_t>(std::stoul(field(5)));
            each.verified = field(6) != "0";
            each.hidden = field(7) != "0";
            each.address = field(8);
            each.hasReplay = field(9) == "t";
            each.superseded = field(10) != "0";
            submissions.push_back(std::move(each));
        }
        return submissions;
    }

    // Deletes or hides a submission and bans its entry key and its replay, if it has one. Gives
    // false, with nothing changed, when there is no such submission.
    bool withdraw(std::int64_t id, bool remove, std::int64_t at) override
    {
        const auto entry = entryOf(id);
        if (!entry) {
            return false;
        }
        // The bans and the owner's lookup each take a connection of their own, so they come before
        // the transaction; inside it they would ask the pool for a second one while holding the
        // first.
        ban("entry", entryKey(entry->name, entry->code), at);
        if (!entry->replay.empty()) {
            ban("replay", replayDigest(entry->replay), at);
        }
        const std::string owner = nameOwner(entry->name);
        const std::string idText = std::to_string(id);
        const char* values[] = {idText.c_str()};
        const char* line[] = {entry->level.c_str(), entry->name.c_str()};
        return pool_.with([&](Connection& connection) {
            ConnectionQueries queries(connection);
            ::server::execute(connection.get(), "BEGIN", "begin a withdrawal");
            try {
                // The same locks as in store(), so that a submission under this name cannot come
                // between the steps below.
                lockName(connection, entry->name, owner);
                execute(connection, remove ? "delete" : "hide", 1, values, nullptr, nullptr,
                        "withdraw a submission", false);
                withdrawDailyIn(queries, entry->name, std::stoll(entry->score),
                                std::stoll(entry->submittedAt), entry->replay);
                // Last, once the withdrawn entry is out of the way, so that another of the name's
                // entries on this level can take its line.
                execute(connection, "stand_again", 2, line, nullptr, nullptr,
                        "show a name's line again", false);
                ::server::execute(connection.get(), "COMMIT", "end a withdrawal");
                return true;
            } catch (...) {
                if (connection) {
                    PQclear(PQexec(connection.get(), "ROLLBACK"));
                }
                throw;
            }
        });
    }

    // Gives nullopt when the submission does not exist, but an empty string when it exists without
    // a replay.
    std::optional<std::string> replayOf(std::int64_t id) override
    {
        const auto entry = entryOf(id);
        return entry ? std::optional<std::string>(entry->replay) : std::nullopt;
    }

private:
    // A submission as withdraw reads it, its numbers as text.
    struct StoredEntry {
        std::string name;
        std::string code;
        std::string replay;
        std::string level;
        std::string score;
        std::string submittedAt;
    };

    // Asks for a binary result, so that the replay arrives as its own bytes and not in bytea's
    // text form. The format holds for all the columns, so the statement has to give its numbers as
    // text already.
    std::optional<StoredEntry> entryOf(std::int64_t id)
    {
        const std::string idText = std::to_string(id);
        const char* values[] = {idText.c_str()};
        const Result result =
            run("entry_of", 1, values, nullptr, nullptr, "read a submission", true);
        if (PQntuples(result.get()) == 0) {
            return std::nullopt;
        }
        // Taken with its length, because a replay may contain zero bytes, where a plain C string
        // would end. A NULL replay has length 0 and becomes an empty string.
        const auto bytes = [&](int column) {
            return std::string(PQgetvalue(result.get(), 0, column),
                               static_cast<std::size_t>(PQgetlength(result.get(), 0, column)));
        };
        return StoredEntry{bytes(0), bytes(1), bytes(2), bytes(3), bytes(4), bytes(5)};
    }

    // Turns rows into standings with ranks that count up from firstRank. The statements
    // from_standing, from_line and after all end here, so they must give the same columns in the
    // same order: name, score, time, verified, standing, id.
    static std::vector<Standing> lines(const Result& result, int firstRank)
    {
        std::vector<Standing> lines;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            Standing line;
            line.rank = firstRank + row;
            line.name = PQgetvalue(result.get(), row, 0);
            line.score = static_cast<std::uint32_t>(std::stoul(PQgetvalue(result.get(), row, 1)));
            line.submittedAt = std::stoll(PQgetvalue(result.get(), row, 2));
            line.verified = std::string(PQgetvalue(result.get(), row, 3)) != "0";
            line.place = {std::stoll(PQgetvalue(result.get(), row, 4)),
                          std::stoll(PQgetvalue(result.get(), row, 5))};
            lines.push_back(std::move(line));
        }
        return lines;
    }

    // Runs a prepared statement on a pooled connection, once more on a new
    // connection when the pooled one was broken (its server restarted:
    // every idle connection is then as stale, and is dropped too).
    Result run(const char* name, int count, const char* const* values, const int* lengths,
               const int* formats, const char* purpose, bool binaryResult = false)
    {
        const auto attempt = [&](Connection& connection) {
            return execute(connection, name, count, values, lengths, formats, purpose,
                           binaryResult);
        };
        try {
            // Only a broken connection leads to a second try. A timeout is a plain DatabaseError
            // and goes straight to the caller, so a frozen server is not waited for twice; neither
            // is a second break caught.
            return pool_.with(attempt);
        } catch (const BrokenConnection&) {
            pool_.dropIdle();
            return pool_.with(attempt);
        }
    }

    // Sends the statement and waits for its answer until StatementSeconds
    // have passed; a connection given up on is closed.
    static Result execute(Connection& connection, const char* name, int count,
                          const char* const* values, const int* lengths, const int* formats,
                          const char* purpose, bool binaryResult)
    {
        // Takes the connection by reference to the owning pointer, so that it can be closed here
        // on a timeout and its holder sees it as null.
        PGconn* raw = connection.get();
        if (PQsendQueryPrepared(raw, name, count, values, lengths, formats, binaryResult ? 1 : 0) ==
            0) {
            fail(raw, purpose);
        }
        // One deadline for the whole answer, not for each wait; the steady clock keeps it right
        // when the system's time is changed.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(StatementSeconds);
        Result last;
        for (;;) {
            if (PQconsumeInput(raw) == 0) {
                fail(raw, purpose);
            }
            // While libpq is not busy, PQgetResult does not block. It has to be called until it
            // gives null, or the connection would refuse the next statement; the last result is
            // the one kept.
            while (PQisBusy(raw) == 0) {
                PGresult* next = PQgetResult(raw);
                if (next == nullptr) {
                    // With no result at all, the status of null reads as a fatal error, so this
                    // fails too.
                    const ExecStatusType status = PQresultStatus(last.get());
                    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                        fail(raw, purpose);
                    }
                    return last;
                }
                last.reset(next);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd watched = {PQsocket(raw), POLLIN, 0};
            // Poll giving 0 means that the time ran out. An interrupted poll gives -1 and simply
            // goes round again with the time still left. Less than a millisecond left rounds down
            // to 0 and counts as over.
            if (left.count() <= 0 || poll(&watched, 1, static_cast<int>(left.count())) == 0) {
                // Closed, not given back: the late answer could otherwise still arrive and would
                // be in the way of the next statement.
                connection.reset();
                throw DatabaseError(std::string("PostgreSQL did not answer in time to ") +
                                    purpose);
            }
        }
    }

    // Waits for the name's other submissions, then for its player's (none
    // when empty), to the transaction's end.
    static void lockName(Connection& connection, const std::string& name, const std::string& player)
    {
        // To be called inside a transaction. The wait is a statement like the others, so it fails
        // after StatementSeconds if another transaction keeps the locks that long.
        const char* values[] = {name.c_str(), player.c_str()};
        execute(connection, "lock_name", 2, values, nullptr, nullptr,
                "wait for the name's and its player's other submissions", false);
    }

    // Throws the error of a statement that failed: a broken connection's
    // is told apart, to be tried again.
    [[noreturn]] static void fail(PGconn* connection, const char* purpose)
    {
        const std::string problem = std::string("PostgreSQL cannot ") + purpose + ": " +
                                    firstLine(PQerrorMessage(connection));
        // A statement refused on a working connection would be refused again, so only a lost
        // connection gives the type that run() catches.
        if (PQstatus(connection) == CONNECTION_BAD) {
            throw BrokenConnection(problem);
        }
        throw DatabaseError(problem);
    }

    // Runs the daily statements on one connection.
    class ConnectionQueries final : public Queries {
    public:
        explicit ConnectionQueries(Connection& connection) : connection_(connection) {}

        std::vector<Row> rows(const char* statement, const std::vector<Value>& values) override
        {
            // All values are sent as text, an integer 42 as "42". The texts are complete before
            // any pointer is taken, because a growing vector moves its strings and would leave
            // earlier pointers dangling.
            std::vector<std::string> texts;
            texts.reserve(values.size());
            for (const Value& value : values) {
                texts.push_back(value.isText ? value.text : std::to_string(value.integer));
            }
            std::vector<const char*> pointers;
            pointers.reserve(texts.size());
            for (const std::string& text : texts) {
                pointers.push_back(text.c_str());
            }
            const Result result = execute(connection_, dailyName(statement).c_str(),
                                          static_cast<int>(pointers.size()), pointers.data(),
                                          nullptr, nullptr, "run a daily challenge's statement",
                                          false);
            std::vector<Row> found;
            for (int row = 0; row < PQntuples(result.get()); ++row) {
                Row columns;
                for (int column = 0; column < PQnfields(result.get()); ++column) {
                    // PQgetvalue gives an empty string for NULL, so the two cannot be told apart
                    // in a Row.
                    columns.emplace_back(PQgetvalue(result.get(), row, column));
                }
                found.push_back(std::move(columns));
            }
            return found;
        }

    private:
        Connection& connection_;
    };

    // Lends one pooled connection to the work and passes on what it returns. Unlike store(), it
    // opens no transaction around the work.
    template <typename Work>
    auto withQueries(Work work) -> decltype(work(std::declval<Queries&>()))
    {
        return pool_.with([&](Connection& connection) {
            ConnectionQueries queries(connection);
            return work(queries);
        });
    }

    ConnectionPool<Connection> pool_;
};

}  // namespace

// Connects and migrates before it returns, so a server that cannot be reached or a migration that
// fails shows here as a DatabaseError, not at the first request.
std::unique_ptr<Database> openPostgres(const std::string& connection, int connections)
{
    return std::make_unique<PostgresDatabase>(connection, connections);
}

}  // namespace server
