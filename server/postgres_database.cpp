// The shared database: a pool of libpq connections to one PostgreSQL server,
// each request taking one for its statement. Statements are prepared on each
// connection; a broken connection is dropped and the next request opens a
// new one, so that a restarted database server is picked up again.
#include <libpq-fe.h>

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

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

struct ConnectionDeleter {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, ConnectionDeleter>;

std::string firstLine(const char* message)
{
    std::string line = message != nullptr ? message : "";
    const std::size_t end = line.find('\n');
    return end == std::string::npos ? line : line.substr(0, end);
}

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

void execute(PGconn* connection, const char* sql, const char* purpose)
{
    check(connection, PQexec(connection, sql), purpose);
}

Connection connect(const std::string& conninfo)
{
    Connection connection(PQconnectdb(conninfo.c_str()));
    if (!connection || PQstatus(connection.get()) != CONNECTION_OK) {
        throw DatabaseError(
            "cannot connect to PostgreSQL: " +
            firstLine(connection ? PQerrorMessage(connection.get()) : "out of memory"));
    }
    return connection;
}

void prepareAll(PGconn* connection)
{
    struct Prepared {
        const char* name;
        const char* sql;
    };
    const Prepared statements[] = {
        {"store", schema::StoreGivingRank.c_str()},
        {"table", schema::Table},
        {"count", schema::Count},
    };
    for (const Prepared& statement : statements) {
        check(connection, PQprepare(connection, statement.name, statement.sql, 0, nullptr),
              "prepare a statement");
    }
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

// Runs the daily statements on one connection.
class ConnectionQueries final : public Queries {
public:
    explicit ConnectionQueries(PGconn* connection) : connection_(connection) {}

    std::vector<Row> rows(const char* statement, const std::vector<Value>& values) override
    {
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
        const Result result =
            check(connection_,
                  PQexecPrepared(connection_, dailyName(statement).c_str(),
                                 static_cast<int>(pointers.size()), pointers.data(), nullptr,
                                 nullptr, 0),
                  "run a daily challenge's statement");
        std::vector<Row> found;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            Row columns;
            for (int column = 0; column < PQnfields(result.get()); ++column) {
                columns.emplace_back(PQgetvalue(result.get(), row, column));
            }
            found.push_back(std::move(columns));
        }
        return found;
    }

private:
    PGconn* connection_;
};

int readVersion(PGconn* connection)
{
    const Result result =
        check(connection, PQexec(connection, schema::ReadVersion), "read the schema's version");
    return PQntuples(result.get()) > 0 ? std::stoi(PQgetvalue(result.get(), 0, 0)) : 0;
}

void migrate(PGconn* connection)
{
    execute(connection, "BEGIN", "begin the migration");
    try {
        execute(connection, MigrationLock, "take the migration lock");
        execute(connection, schema::VersionTable, "make the version table");
        const int version = readVersion(connection);
        refuseNewerSchema(version);
        for (const schema::Migration& migration : schema::Migrations) {
            if (migration.version > version) {
                execute(connection, migration.postgres, "migrate the schema");
            }
        }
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
        PQclear(PQexec(connection, "ROLLBACK"));
        throw;
    }
}

class PostgresDatabase final : public Database {
public:
    PostgresDatabase(const std::string& conninfo, int connections)
        : pool_(
              connections,
              [conninfo] {
                  Connection connection = connect(conninfo);
                  prepareAll(connection.get());
                  return connection;
              },
              [](const Connection& connection) {
                  return PQstatus(connection.get()) == CONNECTION_OK;
              })
    {
        Connection first = connect(conninfo);
        migrate(first.get());
        prepareAll(first.get());
        pool_.adopt(std::move(first));
    }

    StoreOutcome store(const Entry& entry, std::int64_t submittedAt) override
    {
        const std::string level = std::to_string(entry.level);
        const std::string score = std::to_string(entry.score);
        const std::string verified = entry.verified ? "1" : "0";
        const std::string when = std::to_string(submittedAt);
        const char* values[] = {
            level.c_str(), entry.name.c_str(), entry.code.c_str(),
            score.c_str(), verified.c_str(),   entry.replay.empty() ? nullptr : entry.replay.data(),
            when.c_str()};
        const int lengths[] = {0, 0, 0, 0, 0, static_cast<int>(entry.replay.size()), 0};
        const int formats[] = {0, 0, 0, 0, 0, 1, 0};
        return withConnection([&](PGconn* connection) {
            ConnectionQueries queries(connection);
            execute(connection, "BEGIN", "begin a submission");
            try {
                const StoreOutcome outcome =
                    storeIn(queries, entry, submittedAt, [&]() -> std::optional<int> {
                        const Result result = check(connection,
                                                    PQexecPrepared(connection, "store", 7, values,
                                                                   lengths, formats, 0),
                                                    "store a submission");
                        if (PQntuples(result.get()) == 0) {
                            return std::nullopt;
                        }
                        return std::stoi(PQgetvalue(result.get(), 0, 0));
                    });
                execute(connection, outcome.stored ? "COMMIT" : "ROLLBACK",
                        "end a submission");
                return outcome;
            } catch (...) {
                PQclear(PQexec(connection, "ROLLBACK"));
                throw;
            }
        });
    }

    std::vector<Standing> table(int level, bool withCodes, int offset, int count) override
    {
        const std::string levelText = std::to_string(level);
        const char* lowest = withCodes ? "0" : "1";
        const std::string countText = std::to_string(count);
        const std::string offsetText = std::to_string(offset);
        const char* values[] = {levelText.c_str(), lowest, countText.c_str(), offsetText.c_str()};
        return withConnection([&](PGconn* connection) {
            const Result result = check(
                connection, PQexecPrepared(connection, "table", 4, values, nullptr, nullptr, 0),
                "read a table");
            std::vector<Standing> lines;
            for (int row = 0; row < PQntuples(result.get()); ++row) {
                Standing line;
                line.rank = offset + row + 1;
                line.name = PQgetvalue(result.get(), row, 0);
                line.score =
                    static_cast<std::uint32_t>(std::stoul(PQgetvalue(result.get(), row, 1)));
                line.submittedAt = std::stoll(PQgetvalue(result.get(), row, 2));
                line.verified = std::string(PQgetvalue(result.get(), row, 3)) != "0";
                lines.push_back(std::move(line));
            }
            return lines;
        });
    }

    int entryCount(int level, bool withCodes) override
    {
        const std::string levelText = std::to_string(level);
        const char* values[] = {levelText.c_str(), withCodes ? "0" : "1"};
        return withConnection([&](PGconn* connection) {
            const Result result = check(
                connection, PQexecPrepared(connection, "count", 2, values, nullptr, nullptr, 0),
                "count a table");
            return std::stoi(PQgetvalue(result.get(), 0, 0));
        });
    }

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

private:
    template <typename Work>
    auto withConnection(Work work) -> decltype(work(nullptr))
    {
        return pool_.with([&](Connection& connection) { return work(connection.get()); });
    }

    template <typename Work>
    auto withQueries(Work work) -> decltype(work(std::declval<Queries&>()))
    {
        return withConnection([&](PGconn* connection) {
            ConnectionQueries queries(connection);
            return work(queries);
        });
    }

    ConnectionPool<Connection> pool_;
};

}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& connection, int connections)
{
    return std::make_unique<PostgresDatabase>(connection, connections);
}

}  // namespace server
