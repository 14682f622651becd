// The embedded database: one SQLite file in the data folder, in WAL mode with
// full syncs, so that an answered submission survives a killed process and a
// power loss. One connection, used by one request at a time.
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include "server/daily_store.h"
#include "server/database.h"
#include "server/schema.h"

namespace server {
namespace {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
            throw DatabaseError(std::string("SQLite cannot prepare a statement: ") +
                                sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value)
    {
        check(sqlite3_bind_int64(statement_, index, value));
        return *this;
    }
    Statement& bind(int index, const std::string& text)
    {
        check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bindBlobOrNull(int index, const std::string& bytes)
    {
        check(bytes.empty() ? sqlite3_bind_null(statement_, index)
                            : sqlite3_bind_blob(statement_, index, bytes.data(),
                                                static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // Whether a row is there to read; throws when the statement fails.
    bool step()
    {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result != SQLITE_DONE) {
            throw DatabaseError(std::string("SQLite: ") + sqlite3_errmsg(db_));
        }
        return false;
    }
    // Ready to run again with new values.
    void reset()
    {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Statement& bind(int index, const Value& value)
    {
        return value.isText ? bind(index, value.text) : bind(index, value.integer);
    }
    int columns() { return sqlite3_column_count(statement_); }
    std::int64_t integer(int column) { return sqlite3_column_int64(statement_, column); }
    std::string text(int column)
    {
        const auto* bytes = sqlite3_column_text(statement_, column);
        return bytes == nullptr ? std::string()
                                : std::string(reinterpret_cast<const char*>(bytes),
                                              static_cast<std::size_t>(
                                                  sqlite3_column_bytes(statement_, column)));
    }

private:
    void check(int result)
    {
        if (result != SQLITE_OK) {
            throw DatabaseError(std::string("SQLite cannot bind a value: ") + sqlite3_errmsg(db_));
        }
    }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// Resets a statement whichever way its use ends.
class Use {
public:
    explicit Use(Statement& statement) : statement_(statement) {}
    ~Use() { statement_.reset(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    Statement* operator->() { return &statement_; }

private:
    Statement& statement_;
};

void execute(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string problem = message != nullptr ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw DatabaseError("SQLite: " + problem);
    }
}

sqlite3* openFile(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
        throw DatabaseError("cannot make the data folder " + folder + ": " +
                            (error ? error.message() : "not a folder"));
    }
    const std::string path = folder + "/contest.sqlite3";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        std::string problem = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw DatabaseError("cannot open " + path + ": " + problem);
    }
    return db;
}

class SqliteDatabase final : public Database, private Queries {
public:
    explicit SqliteDatabase(const std::string& folder) : db_(openFile(folder))
    {
        try {
            sqlite3_busy_timeout(db_, 5000);
            execute(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL");
            migrate();
            prepare();
        } catch (...) {
            close();
            throw;
        }
    }
    ~SqliteDatabase() override { close(); }
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    StoreOutcome store(const Entry& entry, std::int64_t submittedAt) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        execute(db_, "BEGIN IMMEDIATE");
        try {
            const StoreOutcome outcome =
                storeIn(*this, entry, submittedAt, [&] { return storeEntry(entry, submittedAt); });
            execute(db_, outcome.stored ? "COMMIT" : "ROLLBACK");
            return outcome;
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    std::vector<Standing> table(int level, bool withCodes, int offset, int count) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        Use select(*table_);
        select->bind(1, level).bind(2, withCodes ? 0 : 1).bind(3, count).bind(4, offset);
        std::vector<Standing> lines;
        while (select->step()) {
            Standing line;
            line.rank = offset + static_cast<int>(lines.size()) + 1;
            line.name = select->text(0);
            line.score = static_cast<std::uint32_t>(select->integer(1));
            line.submittedAt = select->integer(2);
            line.verified = select->integer(3) != 0;
            lines.push_back(std::move(line));
        }
        return lines;
    }

    int entryCount(int level, bool withCodes) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        Use count(*count_);
        count->bind(1, level).bind(2, withCodes ? 0 : 1);
        count->step();
        return static_cast<int>(count->integer(0));
    }

    std::string secret(const std::string& candidate) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return keptSecret(*this, candidate);
    }

    Attempt startAttempt(const std::string& player, std::uint32_t challenge,
                         std::int64_t startedAt) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return startAttemptIn(*this, player, challenge, startedAt);
    }

    Attempt attempt(std::int64_t id) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return attemptIn(*this, id);
    }

    std::vector<DailyStanding> dailyTable(std::uint32_t challenge, int offset, int count) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return dailyTableIn(*this, challenge, offset, count);
    }

    int dailyCount(std::uint32_t challenge) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return dailyCountIn(*this, challenge);
    }

    RequestClaim claimRequest(const std::string& key, std::int64_t now) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return claimRequestIn(*this, key, now);
    }

    void keepAnswer(const std::string& key, int status, const std::string& answer) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        keepAnswerIn(*this, key, status, answer);
    }

    void forgetRequest(const std::string& key) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        forgetRequestIn(*this, key);
    }

private:
    std::vector<Row> rows(const char* statement, const std::vector<Value>& values) override
    {
        const auto prepared = daily_.find(std::string_view(statement));
        if (prepared == daily_.end()) {
            throw DatabaseError("SQLite has no such statement prepared");
        }
        Use use(*prepared->second);
        int index = 0;
        for (const Value& value : values) {
            use->bind(++index, value);
        }
        std::vector<Row> found;
        while (use->step()) {
            Row row;
            for (int column = 0; column < use->columns(); ++column) {
                row.push_back(use->text(column));
            }
            found.push_back(std::move(row));
        }
        return found;
    }

    // The entry in its level's table and its rank; nothing when the name holds that code.
    std::optional<int> storeEntry(const Entry& entry, std::int64_t submittedAt)
    {
        std::int64_t id = 0;
        {
            Use insert(*insert_);
            insert->bind(1, entry.level)
                .bind(2, entry.name)
                .bind(3, entry.code)
                .bind(4, std::int64_t{entry.score})
                .bind(5, entry.verified ? 1 : 0)
                .bindBlobOrNull(6, entry.replay)
                .bind(7, submittedAt);
            if (!insert->step()) {
                return std::nullopt;
            }
            id = insert->integer(0);
            while (insert->step()) {
            }
        }
        Use before(*before_);
        before->bind(1, entry.level)
            .bind(2, entry.verified ? 1 : 0)
            .bind(3, std::int64_t{entry.score})
            .bind(4, id);
        before->step();
        return static_cast<int>(before->integer(0)) + 1;
    }

    int readVersion()
    {
        Statement select(db_, schema::ReadVersion);
        return select.step() ? static_cast<int>(select.integer(0)) : 0;
    }

    void migrate()
    {
        execute(db_, "BEGIN IMMEDIATE");
        try {
            execute(db_, schema::VersionTable);
            const int version = readVersion();
            refuseNewerSchema(version);
            for (const schema::Migration& migration : schema::Migrations) {
                if (migration.version > version) {
                    execute(db_, migration.sqlite);
                }
            }
            execute(db_, schema::ClearVersion);
            Statement write(db_, schema::WriteVersion);
            write.bind(1, SchemaVersion).step();
            execute(db_, "COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    void prepare()
    {
        insert_ = std::make_unique<Statement>(db_, schema::StoreGivingId.c_str());
        before_ = std::make_unique<Statement>(db_, schema::EntriesBefore);
        table_ = std::make_unique<Statement>(db_, schema::Table);
        count_ = std::make_unique<Statement>(db_, schema::Count);
        for (const char* statement : schema::DailyStatements) {
            daily_[statement] = std::make_unique<Statement>(db_, statement);
        }
    }

    void close()
    {
        insert_.reset();
        before_.reset();
        table_.reset();
        count_.reset();
        daily_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
    }

    std::mutex mutex_;
    sqlite3* db_;
    std::unique_ptr<Statement> insert_, before_, table_, count_;
    // By their text: each file that names a statement may hold its own copy.
    std::map<std::string, std::unique_ptr<Statement>, std::less<>> daily_;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& folder)
{
    return std::make_unique<SqliteDatabase>(folder);
}

}  // namespace server
