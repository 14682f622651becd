// The player's statistics, kept in the saved-state folder as the file
// `stats`, beside the store: for each game type and level, the games
// started and finished, the best and the summed finished scores, the
// longest finished game in moves and the last 100 finished scores with
// their dates. Demo games and replays shown never count.
//
// The counts are kept by source: each store counts its own games under an
// id of its own, made when its statistics are first written, and an import
// adds the other stores' sources (store/transfer.h). A source that both
// sides hold is the same counting seen at two times; its counts only grow,
// so the one with more games is the later and is kept. Totals are the sums
// over the sources, so importing what was already imported, or what went
// out and comes back, counts nothing twice.
//
// The bytes, integers little-endian:
//   "ORBT"                                           4
//   version, 1                                       1
//   this store's own source id                       8
//   the game last counted: its key, 0 for none       4
//   whether its end was counted, 0 or 1              1
//   sources, 0..64                                   1
//   each source:
//     id                                             8
//     for each game type 1..4, each level 0..2 (12 cells):
//       games started, games finished                4 + 4
//       best finished score                          4
//       sum of the finished scores                   8
//       longest finished game, moves                 4
//       last finished scores, 0..100                 1
//       each, oldest first: score, date YYYYMMDD     4 + 4
//   FNV-1a (32 bits) of every byte before it         4
// A later version adds fields (the daily games) after a source's cells and
// raises the version; a reader refuses a version it does not know.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/api/types.h"

namespace stats {

constexpr BYTE Version = 1;
constexpr int GameTypes = 4;
constexpr int Levels = 3;
constexpr std::size_t RecentScores = 100;
constexpr std::size_t MaxSources = 64;
// No file of this format is longer.
constexpr std::size_t MaxFileSize =
    19 + MaxSources * (8 + GameTypes * Levels * (25 + RecentScores * 8)) + 4;

struct Finished {
    DWORD score = 0;
    DWORD date = 0;  // YYYYMMDD
    bool operator==(const Finished& other) const
    {
        return score == other.score && date == other.date;
    }
};

struct Cell {
    DWORD started = 0;
    DWORD finished = 0;
    DWORD best = 0;
    std::uint64_t scoreSum = 0;
    DWORD longestMoves = 0;
    std::vector<Finished> recent;  // oldest first, at most RecentScores

    // At most the largest score, whatever a file's sums say.
    DWORD mean() const
    {
        return finished == 0
                   ? 0
                   : static_cast<DWORD>(std::min<std::uint64_t>(scoreSum / finished, 0xFFFFFFFF));
    }
};

using Cells = std::array<std::array<Cell, Levels>, GameTypes>;

struct Source {
    std::uint64_t id = 0;
    Cells cells;
    // Games started and finished in every cell: what grows as it counts.
    std::uint64_t games() const;
};

struct Stats {
    std::uint64_t ownId = 0;
    DWORD lastGameKey = 0;
    bool lastGameFinished = false;
    std::vector<Source> sources;
};

std::vector<BYTE> encode(const Stats& stats);
// False, with the reason in `problem` ("truncated", "made by a newer
// version (2)", "wrong checksum" ...), for bytes that are not a whole file
// of this format.
bool decode(const BYTE* bytes, std::size_t size, Stats& stats, std::string& problem);

// The cell of game type 1..4 and level 0..2 of this store's own source,
// made when it is not there.
Cell& ownCell(Stats& stats, int gameType, int gameLevel);
// Count a started game, and a finished one, into a cell. Counts and sums
// stop at their largest value rather than wrap round, as the totals do.
void addStarted(Cell& cell);
void addFinished(Cell& cell, DWORD finishedScore, DWORD moves, DWORD date);
// The sum over the sources: the last scores are the newest of all sources,
// by date.
Cell total(const Stats& stats, int gameType, int gameLevel);
// Adds `from`'s sources to `into` (see above); false, `into` unchanged, when
// the sources would be more than MaxSources.
bool merge(Stats& into, const Stats& from);

// The game types and levels with a game started or finished, in the order
// of tableRows' rows: type 1..4, level 0..2.
struct CellPlace {
    int gameType;
    int gameLevel;
};
std::vector<CellPlace> playedCells(const Stats& stats);

// The table `orbshift --stats` prints and the window's panel shows, as rows
// of cells: the headings, then a row for each game type and level with a
// game: type, level, started, finished, best, mean, longest, the last score
// and its date.
std::vector<std::vector<std::string>> tableRows(const Stats& stats);

}  // namespace stats
