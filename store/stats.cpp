/*
 * Encodes and decodes the statistics file, counts games into cells, and merges and totals the
 * sources. Encoding and decoding walk the same fields in the same order, so a change to one side
 * needs the matching change on the other. Counting changes only the cell it is handed, usually one
 * got from ownCell, while total sums that cell's place over the sources afresh on each call. The
 * played cells and the table rows are built from those totals and store nothing.
 */
#include "store/stats.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "store/byte_stream.h"
#include "store/names.h"

namespace stats {

static_assert(GameTypes == GameTypeCount && Levels == LevelCount, "a cell for each type and level");

using bytestream::putByte;
using bytestream::putQword;

namespace {

constexpr BYTE Magic[4] = {'O', 'R', 'B', 'T'};
constexpr std::size_t ChecksumSize = 4;

// Counts and sums stop at their largest value rather than wrap round.
template <typename Count>
Count plus(Count count, Count more)
{
    constexpr Count Largest = std::numeric_limits<Count>::max();
    // Compares before adding, so the sum itself cannot overflow. With a DWORD count of 4294967295
    // and 1 more, the limit is 4294967294, the count is above it and the result stays at
    // 4294967295.
    return count > Largest - more ? Largest : static_cast<Count>(count + more);
}

void putCell(std::vector<BYTE>& out, const Cell& cell)
{
    appendU32(out, cell.started);
    appendU32(out, cell.finished);
    appendU32(out, cell.best);
    putQword(out, cell.scoreSum);
    appendU32(out, cell.longestMoves);
    // One byte holds the count because a cell keeps at most 100 last scores.
    putByte(out, static_cast<unsigned>(cell.recent.size()));
    for (const Finished& game : cell.recent) {
        appendU32(out, game.score);
        appendU32(out, game.date);
    }
}

void readCell(bytestream::Reader& in, Cell& cell)
{
    cell.started = in.dword();
    cell.finished = in.dword();
    cell.best = in.dword();
    cell.scoreSum = in.qword();
    cell.longestMoves = in.dword();
    cell.recent.resize(in.byte(RecentScores, "count of last scores"));
    for (Finished& game : cell.recent) {
        game.score = in.dword();
        game.date = in.dword();
    }
    // One cell with more finished than started games, or more last scores than finished games,
    // makes the whole file unreadable, not just that cell.
    if (cell.finished > cell.started || cell.recent.size() > cell.finished) {
        in.fail("counts that do not add up");
    }
}

// The pointer goes into the vector of sources, so adding a source can leave it dangling. Null
// means that no source has this id.
Source* findSource(Stats& stats, std::uint64_t id)
{
    for (Source& source : stats.sources) {
        if (source.id == id) {
            return &source;
        }
    }
    return nullptr;
}

std::string dateText(DWORD date)
{
    constexpr DWORD Hundred = 100;
    char text[16];
    // Splits the decimal digits from the right: two for the day, two for the month, the rest for
    // the year. Even the largest DWORD, 4294967295, gives 429496-72-95, 12 characters and a
    // terminator, which fits the 16.
    std::snprintf(
        text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(date / Hundred / Hundred),
        static_cast<unsigned>(date / Hundred % Hundred), static_cast<unsigned>(date % Hundred));
    return text;
}

}  // namespace

std::uint64_t Source::games() const
{
    std::uint64_t count = 0;
    for (const auto& levels : cells) {
        for (const Cell& cell : levels) {
            // Widened before the addition, so the sum cannot wrap at 32 bits. Finished games count
            // again on top of started ones: 5 started and 3 finished make 8, and finishing one
            // more makes 9, which lets merge see the later state although no game was started.
            count += std::uint64_t{cell.started} + cell.finished;
        }
    }
    return count;
}

std::vector<BYTE> encode(const Stats& stats)
{
    std::vector<BYTE> out(Magic, Magic + sizeof Magic);
    putByte(out, Version);
    putQword(out, stats.ownId);
    appendU32(out, stats.lastGameKey);
    putByte(out, stats.lastGameFinished ? 1 : 0);
    putByte(out, static_cast<unsigned>(stats.sources.size()));
    for (const Source& source : stats.sources) {
        putQword(out, source.id);
        for (const auto& levels : source.cells) {
            for (const Cell& cell : levels) {
                putCell(out, cell);
            }
        }
    }
    // The checksum is worked out before its own four bytes are appended, so it covers the magic,
    // the version and the body but not itself.
    appendU32(out, bytestream::fnv1a(out.data(), out.size()));
    return out;
}

// Checks the magic, the length and the version first, then reads the fields, and compares the
// checksum last. On each failure `stats` is left blank, so a caller cannot use a half-read file,
// and loses what it held before the call.
bool decode(const BYTE* bytes, std::size_t size, Stats& stats, std::string& problem)
{
    stats = {};
    // The size test comes first, as std::equal would otherwise read past the end of a short
    // buffer.
    if (size < sizeof Magic || !std::equal(Magic, Magic + sizeof Magic, bytes)) {
        problem = "not a statistics file";
        return false;
    }
    // The magic and the checksum take 8 bytes, so at least 9 are needed. That guarantees the
    // version byte at index 4 and a body of at least 5 bytes.
    if (size <= sizeof Magic + ChecksumSize) {
        problem = "truncated";
        return false;
    }
    // Looked at before the fields and the checksum, since another version may lay them out
    // differently and would be reported as damaged.
    const BYTE version = bytes[sizeof Magic];
    if (version != Version) {
        problem = version > Version ? "made by a newer version (" + std::to_string(version) + ")"
                                    : "unknown version " + std::to_string(version);
        return false;
    }
    const std::size_t body = size - ChecksumSize;
    bytestream::Reader in(bytes, body);
    // Steps over the five bytes already checked, the magic and the version.
    in.take(sizeof Magic + 1);
    stats.ownId = in.qword();
    stats.lastGameKey = in.dword();
    stats.lastGameFinished = in.byte(1, "flag") == 1;
    stats.sources.resize(in.byte(MaxSources, "count of sources"));
    for (Source& source : stats.sources) {
        source.id = in.qword();
        for (auto& levels : source.cells) {
            for (Cell& cell : levels) {
                readCell(in, cell);
            }
        }
        if (in.failed()) {
            break;
        }
    }
    if (!in.failed() && !in.atEnd()) {
        in.fail("bytes after the end");
    }
    // Reached only when the fields read well and filled the body exactly. It catches changed bytes
    // that still make plausible fields.
    if (!in.failed() && bytestream::fnv1a(bytes, body) != getU32(bytes + body)) {
        in.fail("wrong checksum");
    }
    problem = in.problem();
    if (in.failed()) {
        stats = {};
    }
    return !in.failed();
}

// The reference points into the vector of sources and is good only until a source is added or
// removed. A game type or level out of range throws from at(): type 0 wraps to a huge index.
Cell& ownCell(Stats& stats, int gameType, int gameLevel)
{
    Source* own = findSource(stats, stats.ownId);
    if (own == nullptr) {
        stats.sources.insert(stats.sources.begin(), Source{stats.ownId, {}});
        own = &stats.sources.front();
    }
    return own->cells.at(static_cast<std::size_t>(gameType - 1))
        .at(static_cast<std::size_t>(gameLevel));
}

void addStarted(Cell& cell) { cell.started = plus(cell.started, DWORD{1}); }

// Leaves `started` alone. readCell refuses a cell with more finished than started games, so the
// start has to be counted separately.
void addFinished(Cell& cell, DWORD finishedScore, DWORD moves, DWORD date)
{
    cell.finished = plus(cell.finished, DWORD{1});
    cell.best = std::max(cell.best, finishedScore);
    cell.scoreSum = plus(cell.scoreSum, std::uint64_t{finishedScore});
    cell.longestMoves = std::max(cell.longestMoves, moves);
    cell.recent.push_back({finishedScore, date});
    if (cell.recent.size() > RecentScores) {
        // The newest score is at the back, so the front one is the oldest. The 101st score pushes
        // out the first.
        cell.recent.erase(cell.recent.begin());
    }
}

Cell total(const Stats& stats, int gameType, int gameLevel)
{
    Cell sum;
    for (const Source& source : stats.sources) {
        const Cell& cell = source.cells.at(static_cast<std::size_t>(gameType - 1))
                               .at(static_cast<std::size_t>(gameLevel));
        sum.started = plus(sum.started, cell.started);
        sum.finished = plus(sum.finished, cell.finished);
        sum.best = std::max(sum.best, cell.best);
        sum.scoreSum = plus(sum.scoreSum, cell.scoreSum);
        sum.longestMoves = std::max(sum.longestMoves, cell.longestMoves);
        sum.recent.insert(sum.recent.end(), cell.recent.begin(), cell.recent.end());
    }
    // The sort is stable: scores of the same date keep the order of their sources and, within a
    // source, the order in which they were counted.
    std::stable_sort(sum.recent.begin(), sum.recent.end(),
                     [](const Finished& a, const Finished& b) { return a.date < b.date; });
    if (sum.recent.size() > RecentScores) {
        // Drops from the old end. Two sources with 100 and 40 scores give 140, so the first 40 go.
        sum.recent.erase(sum.recent.begin(),
                         sum.recent.end() - static_cast<std::ptrdiff_t>(RecentScores));
    }
    return sum;
}

bool merge(Stats& into, const Stats& from)
{
    // The new sources are counted before anything is changed, so a refusal leaves `into` whole.
    // With 60 held and 10 coming, 5 of them already known, 65 would be needed and the merge is
    // refused.
    std::size_t added = 0;
    for (const Source& source : from.sources) {
        added += findSource(into, source.id) == nullptr ? 1 : 0;
    }
    if (into.sources.size() + added > MaxSources) {
        return false;
    }
    for (const Source& source : from.sources) {
        // Looked up again for each source, because a push_back may have moved the vector. On equal
        // counts the held source stays. `into.ownId` is not touched, so the store goes on counting
        // under its own id.
        Source* held = findSource(into, source.id);
        if (held == nullptr) {
            into.sources.push_back(source);
        } else if (source.games() > held->games()) {
            *held = source;
        }
    }
    return true;
}

std::vector<CellPlace> playedCells(const Stats& stats)
{
    std::vector<CellPlace> places;
    for (int type = 1; type <= GameTypes; ++type) {
        for (int gameLevel = 0; gameLevel < Levels; ++gameLevel) {
            const Cell cell = total(stats, type, gameLevel);
            if (cell.started != 0 || cell.finished != 0) {
                places.push_back({type, gameLevel});
            }
        }
    }
    return places;
}

std::vector<std::vector<std::string>> tableRows(const Stats& stats)
{
    std::vector<std::vector<std::string>> rows = {
        {"type", "level", "started", "finished", "best", "mean", "longest", "last"}};
    for (const CellPlace& place : playedCells(stats)) {
        const Cell cell = total(stats, place.gameType, place.gameLevel);
        // total sorts by date, so the back entry is the newest. A cell with started games only has
        // no last score and shows a dash.
        const std::string last = cell.recent.empty()
                                     ? std::string("-")
                                     : std::to_string(cell.recent.back().score) + " on " +
                                           dateText(cell.recent.back().date);
        // The names are indexed by the type itself, 1 to 4, whereas the cells are indexed by the
        // type less one.
        rows.push_back({GameTypeNames[place.gameType], LevelNames[place.gameLevel],
                        std::to_string(cell.started), std::to_string(cell.finished),
                        std::to_string(cell.best), std::to_string(cell.mean()),
                        std::to_string(cell.longestMoves), last});
    }
    return rows;
}

}  // namespace stats
