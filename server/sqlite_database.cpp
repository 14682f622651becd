// The embedded database: one SQLite file in the data folder, in WAL mode with
// full syncs, so that an answered submission survives a killed process and a
// power loss. One connection writes, one request at a time; the tables are
// read on connections of their own, which WAL lets read while it writes.
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include "server/connection_pool.h"
#include "server/daily_store.h"
#include "server/database.h"
#include "server/schema.h"

namespace server {
namespace {

// Owns one prepared statement from construction to finalizing, and turns every failed prepare,
// bind or step into a DatabaseError. The bind calls return the statement so that they chain into
// step(). It keeps the connection's handle only to fetch error texts, so the connection must stay
// open for as long as the statement is used.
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
    // The length is passed, so text with zero bytes inside is bound whole. SQLITE_TRANSIENT makes
    // SQLite copy the bytes at once, so the caller's string may be gone by the time step() runs.
    Statement& bind(int index, const std::string& text)
    {
        check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    // Empty bytes are stored as NULL, not as a blob of length zero. text() reads NULL back as an
    // empty string, so the two meet again on the way out.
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
        // Anything but a row or a finished run throws, and that includes a lock still held by
        // another connection when the busy timeout runs out.
        if (result != SQLITE_DONE) {
            throw DatabaseError(std::string("SQLite: ") + sqlite3_errmsg(db_));
        }
        return false;
    }
    // Ready to run again with new values.
    void reset()
    {
        // sqlite3_reset repeats the error of the last step, which step() has already thrown, so
        // its result is dropped. A reset alone would keep the old values bound, hence the clearing
        // after it.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Statement& bind(int index, const Value& value)
    {
        return value.isText ? bind(index, value.text) : bind(index, value.integer);
    }
    // Comes from the prepared statement itself, so it holds whether or not a row is there.
    int columns() { return sqlite3_column_count(statement_); }
    // A NULL column reads as 0, by SQLite's own conversion.
    std::int64_t integer(int column) { return sqlite3_column_int64(statement_, column); }
    std::string text(int column)
    {
        // The text is asked for before its length because that call may convert the column, and
        // sqlite3_column_bytes then counts the converted form. Taking the length from SQLite also
        // keeps zero bytes, which lets replays stored as blobs be read through here.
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
    // Runs on a return, an early exit or an exception alike, so the next user of a shared
    // statement finds it rewound and with no old values. The reset also ends the read that an
    // unfinished select would otherwise hold open.
    ~Use() { statement_.reset(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    Statement* operator->() { return &statement_; }
    Statement& statement() { return statement_; }

private:
    Statement& statement_;
};

void execute(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is copied before it is freed, since SQLite allocated it and the exception
        // outlives it. When SQLite gave none, the connection's last error stands in.
        std::string problem = message != nullptr ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw DatabaseError("SQLite: " + problem);
    }
}

// Makes the folder if needed and returns an open handle that the caller must close. Both the
// writer and each Reader come through here, so they reach the same file.
sqlite3* openFile(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A folder that already exists is no error to create_directories. The second test catches a
    // path that is there but is something else.
    if (error || !std::filesystem::is_directory(folder)) {
        throw DatabaseError("cannot make the data folder " + folder + ": " +
                            (error ? error.message() : "not a folder"));
    }
    const std::string path = sqliteFile(folder);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open usually still gives a handle, which carries the reason and has to be
        // closed. It is null only when SQLite could not allocate one, so the text is read first
        // and the close follows.
        std::string problem = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw DatabaseError("cannot open " + path + ": " + problem);
    }
    return db;
}

// The lines a statement of schema.h's line columns gives, ranked from `firstRank`.
std::vector<Standing> readLines(Statement& select, int firstRank)
{
    std::vector<Standing> lines;
    while (select.step()) {
        Standing line;
        // The size is taken before the line is added, so the first line gets firstRank itself:
        // from firstRank 51 the third line is 51 + 2 = 53.
        line.rank = firstRank + static_cast<int>(lines.size());
        line.name = select.text(0);
        line.score = static_cast<std::uint32_t>(select.integer(1));
        line.submittedAt = select.integer(2);
        line.verified = select.integer(3) != 0;
        line.place = {select.integer(4), select.integer(5)};
        lines.push_back(std::move(line));
    }
    return lines;
}

// How many entries of `level` stand before `place`, by the statement EntriesBefore.
std::int64_t countBefore(Statement& before, int level, const Place& place)
{
    // Gives a count, not a rank: callers add 1, so an entry with 7 before it ranks 8th. The
    // statement passed in must belong to the connection whose view of the table is wanted, the
    // writer's inside its transaction or a Reader's outside it.
    Use use(before);
    use->bind(1, level).bind(2, place.standing).bind(3, place.id);
    use->step();
    return use->integer(0);
}

// A connection that only reads the tables, with its statements.
class Reader {
public:
    // The statements are prepared against existing tables, so a Reader can only be built once
    // migrate() has created them. Its members are initialized in their order of declaration, which
    // is why db_ has to stay declared ahead of the statements.
    explicit Reader(const std::string& folder)
        : db_(openFile(folder)),
          begin_(db_, "BEGIN"),
          commit_(db_, "COMMIT"),
          tierBuckets_(db_, schema::TierBuckets),
          fromStanding_(db_, schema::LinesFromStanding),
          after_(db_, schema::LinesAfter),
          before_(db_, schema::EntriesBefore.c_str()),
          count_(db_, schema::Count),
          replayed_(db_, schema::CountReplayed),
          banned_(db_, schema::Banned)
    {
        sqlite3_busy_timeout(db_, 5000);
        // From here on SQLite rejects any write on this connection, so a statement that changes
        // data fails here and cannot bypass the writer's lock.
        execute(db_, "PRAGMA query_only = ON");
    }
    // This body runs before the member statements are finalized. sqlite3_close_v2 allows that: it
    // defers the real close until the last statement is gone, where plain sqlite3_close would
    // refuse and leave the connection open.
    ~Reader() { sqlite3_close_v2(db_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    std::vector<Standing> table(int level, int offset, int count)
    {
        // The walk down the tiers and the final select are separate statements. Without one
        // snapshot around them, an entry stored in between could shift the counts, and lines would
        // be skipped or shown twice.
        return inOneRead([&]() -> std::vector<Standing> {
            // The first page needs no walk: it starts at the top standing with nothing above it,
            // so `within` comes out as 0.
            Seek start{schema::TopStanding, 0};
            if (offset > 0) {
                const auto found = seekLine(level, offset);
                if (!found) {
                    return {};
                }
                start = *found;
            }
            // How far into the found bucket the page begins. For offset 50 and a bucket with 47
            // lines above it, this is 3, and the first line returned is ranked 51.
            const std::int64_t within = offset - start.above;
            Use select(fromStanding_);
            select->bind(1, level).bind(2, start.bucket).bind(3, count).bind(4, within);
            return readLines(select.statement(), offset + 1);
        });
    }

    std::vector<Standing> tableAfter(int level, const Place& after, int count)
    {
        return inOneRead([&] {
            // The first line after is ranked after every entry up to `after` itself.
            const auto firstRank =
                countBefore(before_, level, {after.standing, after.id + 1}) + 1;
            Use select(after_);
            select->bind(1, level).bind(2, after.standing).bind(3, after.id).bind(4, count);
            return readLines(select.statement(), static_cast<int>(firstRank));
        });
    }

    int entryCount(int level, bool replayedOnly)
    {
        // Both statements take just the level, so one body serves the count of all entries and
        // that of the replayed ones.
        Use count(replayedOnly ? replayed_ : count_);
        count->bind(1, level);
        count->step();
        return static_cast<int>(count->integer(0));
    }

    std::int64_t entriesBefore(int level, const Place& place)
    {
        return countBefore(before_, level, place);
    }

    bool banned(const BanQuery& query)
    {
        // One statement tests all five marks of a submission together, and a single match among
        // them is enough to refuse it.
        Use select(banned_);
        select->bind(1, query.name)
            .bind(2, query.address)
            .bind(3, query.replayDigest)
            .bind(4, query.entry)
            .bind(5, query.player);
        select->step();
        return select->integer(0) > 0;
    }

private:
    // The work's statements in one read transaction: one snapshot, and the
    // file's lock taken once rather than a statement at a time.
    template <typename Work>
    auto inOneRead(Work work) -> decltype(work())
    {
        // The temporary Use lasts until the end of this line, so BEGIN is reset at once and ready
        // for the next call. A plain BEGIN takes no lock yet; the snapshot is fixed by the first
        // read in `work`.
        Use(begin_).statement().step();
        try {
            // The statements that `work` uses are reset as it returns, so no select is still open
            // when COMMIT runs.
            auto result = work();
            Use(commit_).statement().step();
            return result;
        } catch (...) {
            // Called directly and with its result ignored, so that a failing rollback cannot
            // replace the exception on its way out. Without the rollback the transaction would
            // stay open and the next BEGIN on this connection would fail.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // Where a line falls, as schema::LinesFromLine's walk finds it.
    struct Seek {
        std::int64_t bucket = 0;  // of tier 0: the standing the line is of
        std::int64_t above = 0;   // the lines above it
    };

    // From the top tier down, the bucket (within the one picked above) that
    // has no more than `line` entries above it and more below its top;
    // nothing when the table is shorter.
    std::optional<Seek> seekLine(int level, std::int64_t line)
    {
        // Each tier narrows the search to one bucket of the tier above, so only a few counts are
        // read however long the table is. `above` carries over from tier to tier, since whatever
        // lies above the chosen bucket also lies above all its parts.
        Seek seek;
        std::int64_t from = 0;
        std::int64_t to = schema::TopTierBuckets;
        for (int tier = schema::TopTier; tier >= 0; --tier) {
            Use buckets(tierBuckets_);
            buckets->bind(1, level).bind(2, tier).bind(3, from).bind(4, to);
            for (;;) {
                if (!buckets->step()) {
                    return std::nullopt;
                }
                const std::int64_t entries = buckets->integer(1);
                if (seek.above + entries > line) {
                    break;
                }
                seek.above += entries;
            }
            seek.bucket = buckets->integer(0);
            // Bucket b covers the finer buckets from b * TierFanOut up to where those of b + 1
            // begin. After tier 0 these two values are computed but no longer used.
            from = seek.bucket * schema::TierFanOut;
            to = from + schema::TierFanOut;
        }
        return seek;
    }

    // Declared first so that it is open before the statements below are prepared on it.
    sqlite3* db_;
    Statement begin_, commit_, tierBuckets_, fromStanding_, after_, before_, count_, replayed_, banned_;
};

constexpr int ReaderCount = 4;

// Hands itself as Queries to the shared store functions, which run their statements through rows()
// on the writing connection. Whatever touches that connection or its prepared statements holds
// mutex_, while the contest table, its counts and the ban check go to the readers and never wait
// for it.
class SqliteDatabase final : public Database, private Queries {
public:
    explicit SqliteDatabase(const std::string& folder)
        : db_(openFile(folder)),
          readers_(
              ReaderCount, [folder] { return std::make_unique<Reader>(folder); },
              [](const std::unique_ptr<Reader>& /*reader*/) { return true; })
    {
        // A constructor that throws gets no destructor call, so the handle and any statements
        // prepared so far have to be released here.
        try {
            sqlite3_busy_timeout(db_, 5000);
            execute(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL");
            // The tables have to be up to date before prepare(), since SQLite checks table and
            // column names when it prepares a statement.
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

    // The entry is written under the writer's lock; its rank is read after,
    // on a reading connection, so that the next write need not wait for it,
    // unless the answer kept with the entry needs it.
    StoreOutcome store(const Entry& entry, std::int64_t submittedAt,
                       const KeptAnswer& answer) override
    {
        // A key means the answer is kept in the same transaction as the entry, so the rank has to
        // be known before the commit.
        const bool rankNow = !answer.key.empty();
        StoreOutcome outcome;
        // Lives outside the locked block because the rank may be read from it after the lock is
        // released. It stays empty when nothing was inserted.
        std::optional<Place> place;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            execute(db_, "BEGIN IMMEDIATE");
            try {
                const auto storeEntry = [&]() -> std::optional<int> {
                    place = insertEntry(entry, submittedAt);
                    if (!place) {
                        return std::nullopt;
                    }
                    // The 0 is a placeholder that is replaced after the commit. When the rank is
                    // needed now, it is counted on the writer's connection, the only one that sees
                    // the uncommitted entry.
                    return rankNow
                               ? static_cast<int>(countBefore(*before_, entry.level, *place)) + 1
                               : 0;
                };
                outcome = storeIn(*this, entry, submittedAt, storeEntry, answer);
                // When nothing is stored, the rollback undoes whatever else was written since
                // BEGIN, so a refused submission leaves no trace in the tables.
                execute(db_, outcome.stored ? "COMMIT" : "ROLLBACK");
            } catch (...) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        }
        if (outcome.stored && place && !rankNow) {
            // Has to follow the commit, because readers see committed data only. Entries that
            // others commit in the meantime are counted too.
            outcome.rank = readers_.with([&](auto& reader) {
                return static_cast<int>(reader->entriesBefore(entry.level, *place)) + 1;
            });
        }
        return outcome;
    }

    std::vector<Standing> table(int level, int offset, int count) override
    {
        return readers_.with([&](auto& reader) { return reader->table(level, offset, count); });
    }

    std::vector<Standing> tableAfter(int level, const Place& after, int count) override
    {
        return readers_.with(
            [&](auto& reader) { return reader->tableAfter(level, after, count); });
    }

    int entryCount(int level) override
    {
        return readers_.with([&](auto& reader) { return reader->entryCount(level, false); });
    }

    int replayedCount(int level) override
    {
        return readers_.with([&](auto& reader) { return reader->entryCount(level, true); });
    }

    // The lock spans the whole call, so two callers in this process cannot both find no secret and
    // each keep their own.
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

    std::string nameOwner(const std::string& name) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return nameOwnerIn(*this, name);
    }

    // Unlike the contest table, this reads on the writing connection: rows() only knows the
    // statements prepared there, so a daily table waits for a submission being written.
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

    // Under the lock, two requests with the same key are handled one after the other, so the
    // second finds what the first left.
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

    // Answered by a reader, so it sees the bans committed so far and does not wait for a write in
    // progress.
    bool banned(const BanQuery& query) override
    {
        return readers_.with([&](auto& reader) { return reader->banned(query); });
    }

    // Takes mutex_ itself, and a std::mutex cannot be locked twice by one thread, so a caller must
    // not hold it already.
    void ban(const std::string& kind, const std::string& value, std::int64_t at) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        Statement insert(db_, schema::Ban);
        insert.bind(1, kind).bind(2, value).bind(3, at).step();
        // Banning a player's key also hides that player, whereas the other kinds only add to the
        // list.
        if (kind == "key") {
            Statement hide(db_, schema::HidePlayer);
            hide.bind(1, value).step();
        }
    }

    std::vector<Ban> bans() override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        Statement select(db_, schema::Bans);
        std::vector<Ban> listed;
        while (select.step()) {
            listed.push_back({select.text(0), select.text(1), select.integer(2)});
        }
        return listed;
    }

    std::vector<Submission> recent(int count) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        Statement select(db_, schema::Recent);
        select.bind(1, count);
        std::vector<Submission> submissions;
        // The column numbers follow the select list of schema::Recent, so a change to one needs
        // the same change in the other.
        while (select.step()) {
            Submission each;
            each.id = select.integer(0);
            each.submittedAt = select.integer(1);
            each.level = static_cast<int>(select.integer(2));
            each.name = select.text(3);
            each.code = select.text(4);
            each.score = static_cast<std::uint32_t>(select.integer(5));
            each.verified = select.integer(6) != 0;
            each.hidden = select.integer(7) != 0;
            each.address = select.text(8);
            each.hasReplay = select.integer(9) != 0;
            each.superseded = select.integer(10) != 0;
            submissions.push_back(std::move(each));
        }
        return submissions;
    }

    // Takes an entry out of the table, by deleting or hiding it, and bans its name with its code,
    // plus its replay if it has one, so that it cannot simply be sent again. False means there is
    // no entry with that id.
    bool withdraw(std::int64_t id, bool remove, std::int64_t at) override
    {
        std::string name, code, replay;
        std::int64_t level = 0;
        std::int64_t score = 0;
        std::int64_t submittedAt = 0;
        {
            // This block only copies the entry's fields. It has to end before the bans, because
            // ban() locks the same mutex.
            const std::lock_guard<std::mutex> lock(mutex_);
            Statement select(db_, schema::EntryOf);
            select.bind(1, id);
            if (!select.step()) {
                return false;
            }
            name = select.text(0);
            code = select.text(1);
            replay = select.text(2);
            level = select.integer(3);
            score = select.integer(4);
            submittedAt = select.integer(5);
        }
        ban("entry", entryKey(name, code), at);
        if (!replay.empty()) {
            ban("replay", replayDigest(replay), at);
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        execute(db_, "BEGIN IMMEDIATE");
        try {
            // The deletion or hiding, the daily withdrawal and the standing of the name's other
            // entries succeed or fail together. StandAgain comes after the change so that it works
            // on the table without this entry.
            Statement change(db_, remove ? schema::Delete : schema::Hide);
            change.bind(1, id).step();
            withdrawDailyIn(*this, name, score, submittedAt, replay);
            Statement standAgain(db_, schema::StandAgain);
            standAgain.bind(1, level).bind(2, name).step();
            execute(db_, "COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return true;
    }

    std::optional<std::string> replayOf(std::int64_t id) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        Statement select(db_, schema::EntryOf);
        select.bind(1, id);
        if (!select.step()) {
            return std::nullopt;
        }
        // An entry without a replay gives an empty string, which callers can tell from the nullopt
        // of an unknown id.
        return select.text(2);
    }

private:
    int readVersion()
    {
        Statement select(db_, schema::ReadVersion);
        // A fresh version table has no row and counts as version 0, so every migration numbered
        // from 1 up is applied.
        return select.step() ? static_cast<int>(select.integer(0)) : 0;
    }

    void migrate()
    {
        // IMMEDIATE takes the write lock before the version is read, so two processes starting
        // together cannot both apply the same step. A failure rolls back every step, leaving the
        // file at its former version.
        execute(db_, "BEGIN IMMEDIATE");
        try {
            execute(db_, schema::VersionTable);
            const int version = readVersion();
            refuseNewerSchema(version);
            for (const schema::Migration& migration : schema::Migrations) {
                // From version 3, steps 4 and 5 run and the earlier ones are passed over. They run
                // in the order of the array, which must therefore be ascending.
                if (migration.version > version) {
                    execute(db_, migration.sqlite);
                }
            }
            // The old row is removed first so that the table holds one version, the one
            // readVersion() finds.
            execute(db_, schema::ClearVersion);
            Statement write(db_, schema::WriteVersion);
            write.bind(1, SchemaVersion).step();
            execute(db_, "COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // The way the shared store functions reach SQLite. The caller must hold mutex_, as nothing is
    // locked here. Every column comes back as text, numbers in decimal and NULL as an empty
    // string.
    std::vector<Row> rows(const char* statement, const std::vector<Value>& values) override
    {
        // Found by its text and not its address. A statement missing from schema::DailyStatements
        // throws instead of being prepared on the spot.
        const auto prepared = daily_.find(std::string_view(statement));
        if (prepared == daily_.end()) {
            throw DatabaseError("SQLite has no such statement prepared");
        }
        Use use(*prepared->second);
        int index = 0;
        for (const Value& value : values) {
            // SQLite numbers parameters from 1, so the index is raised before use and the first
            // value goes to parameter 1.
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

    // The entry in its level's table and its place; nothing when the name holds that code.
    std::optional<Place> insertEntry(const Entry& entry, std::int64_t submittedAt)
    {
        Use insert(*insert_);
        insert->bind(1, entry.level)
            .bind(2, entry.name)
            .bind(3, entry.code)
            .bind(4, std::int64_t{entry.score})
            .bind(5, entry.verified ? 1 : 0)
            .bindBlobOrNull(6, entry.replay)
            .bind(7, submittedAt)
            .bind(8, entry.address);
        // No row back means that nothing was inserted, which is how a repeated code shows itself
        // without an error.
        if (!insert->step()) {
            return std::nullopt;
        }
        const std::int64_t id = insert->integer(0);
        const bool superseded = insert->integer(1) != 0;
        // Both columns were read above because stepping on discards the row. Running to the end
        // finishes the insert before the next statements touch the table.
        while (insert->step()) {
        }
        // An entry that already stands behind another of the same name leaves the others alone.
        // Otherwise the name's others at this level give way to the new id.
        if (!superseded) {
            Use supersede(*supersede_);
            supersede->bind(1, entry.level).bind(2, entry.name).bind(3, id).step();
        }
        // Looked up by name and not by the new id, so a name whose older result still stands gets
        // the place of that one.
        Use line(*lineOfName_);
        line->bind(1, entry.level).bind(2, entry.name);
        line->step();
        return Place{line->integer(0), line->integer(1)};
    }

    void prepare()
    {
        insert_ = std::make_unique<Statement>(db_, schema::StoreGivingId.c_str());
        supersede_ = std::make_unique<Statement>(db_, schema::Supersede);
        lineOfName_ = std::make_unique<Statement>(db_, schema::LineOfName);
        before_ = std::make_unique<Statement>(db_, schema::EntriesBefore.c_str());
        // Each statement is filed under its own text, the key by which rows() looks it up.
        for (const char* statement : schema::DailyStatements) {
            daily_[statement] = std::make_unique<Statement>(db_, statement);
        }
    }

    void close()
    {
        // sqlite3_close refuses while a statement is still open, so all of them go first. This
        // also works after a constructor that failed halfway, since resetting an empty pointer
        // does nothing.
        insert_.reset();
        supersede_.reset();
        lineOfName_.reset();
        before_.reset();
        daily_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
    }

    // Guards db_ and every statement prepared on it. The readers have connections of their own and
    // do not need it.
    std::mutex mutex_;
    sqlite3* db_;
    std::unique_ptr<Statement> insert_, supersede_, lineOfName_, before_;
    // By their text: each file that names a statement may hold its own copy.
    std::map<std::string, std::unique_ptr<Statement>, std::less<>> daily_;
    ConnectionPool<std::unique_ptr<Reader>> readers_;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& folder)
{
    return std::make_unique<SqliteDatabase>(folder);
}

// Plain joining, so folder "data" gives "data/contest.sqlite3". openFile() takes the path from
// here, which keeps other users of the name in step with it.
std::string sqliteFile(const std::string& folder) { return folder + "/contest.sqlite3"; }

}  // namespace server
