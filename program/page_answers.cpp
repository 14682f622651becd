// What the page asks the running program (exported to the page's scripts):
// the best result "Submit best result" sends, the levels' and game types'
// names, the game's state for its reader, the statistics panel's rows,
// the progress file to download and whether a file chosen for import is one.
#include <string>
#include <vector>

#include "platform/api/program.h"
#include "platform/api/types.h"
#include "shell/game_view.h"
#include "store/contest_entry.h"
#include "store/names.h"
#include "store/stats_keeping.h"
#include "store/transfer.h"

extern "C" {

// The page's side (library.js): each takes what it is given while the call lasts.
void orbshift_contest_entry(int level, const char* levelName, unsigned score, const char* code,
                            const char* name, const BYTE* replay, int replaySize);
// And the game's view (shell/game_view.h), while the call lasts.
void orbshift_game_viewed(const BYTE* view, int size);
// A row of the statistics table, its cells as `orbshift --stats` prints
// them, with its last finished scores and their dates (YYYYMMDD), oldest
// first; the headings first, with none.
void orbshift_stats_row(const char* const* cells, int cellCount, const DWORD* scores,
                        const DWORD* dates, int scoreCount);
// The progress file, or why it cannot be made (bytes empty).
void orbshift_progress_file(const BYTE* bytes, int size, const char* problem);
// The file the page holds for import: its size (-1: none) and its bytes.
int orbshift_import_size();
void orbshift_import_bytes(BYTE* bytes);

// Hands the current contest entry to orbshift_contest_entry.
void orbshift_find_contest_entry()
{
    const ContestEntry best = currentContestEntry();
    orbshift_contest_entry(best.level, LevelNames[best.level], best.score, best.code,
                           best.name.c_str(), best.replay.data(),
                           static_cast<int>(best.replay.size()));
}

// The level's name, null past the last.
const char* orbshift_level_name(int level)
{
    return level >= 0 && level < LevelCount ? LevelNames[level] : nullptr;
}

// The game type's name (1..4), null for any other.
const char* orbshift_game_type_name(int type)
{
    return type >= 1 && type <= GameTypeCount ? GameTypeNames[type] : nullptr;
}

// Hands the game's state as it is now to orbshift_game_viewed.
void orbshift_read_game()
{
    const GameView view = viewGame();
    orbshift_game_viewed(reinterpret_cast<const BYTE*>(&view), static_cast<int>(sizeof view));
}

// Hands the statistics, a row at a time, to orbshift_stats_row.
void orbshift_find_stats()
{
    const stats::Stats counted = loadStats();
    const std::vector<std::vector<std::string>> rows = stats::tableRows(counted);
    const std::vector<stats::CellPlace> places = stats::playedCells(counted);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        std::vector<const char*> cells;
        for (const std::string& cell : rows[row]) {
            cells.push_back(cell.c_str());
        }
        std::vector<DWORD> scores;
        std::vector<DWORD> dates;
        if (row > 0) {
            const stats::CellPlace& place = places[row - 1];
            for (const stats::Finished& game :
                 stats::total(counted, place.gameType, place.gameLevel).recent) {
                scores.push_back(game.score);
                dates.push_back(game.date);
            }
        }
        orbshift_stats_row(cells.data(), static_cast<int>(cells.size()), scores.data(),
                           dates.data(), static_cast<int>(scores.size()));
    }
}

// Hands the store's progress file, as `orbshift --export` writes it, or
// why it cannot, to orbshift_progress_file.
void orbshift_export_progress()
{
    std::vector<BYTE> file;
    std::string problem;
    if (!transfer::exportProgress(file, problem)) {
        file.clear();
    }
    orbshift_progress_file(file.data(), static_cast<int>(file.size()), problem.c_str());
}

// Why the file the page holds for import would be refused, as `orbshift
// --import` says it; empty when it is a whole progress file.
const char* orbshift_import_problem()
{
    static std::string problem;
    problem.clear();
    const int size = orbshift_import_size();
    if (size < 0) {
        problem = "no file was chosen";
        return problem.c_str();
    }
    if (static_cast<std::size_t>(size) > device::MaxProgressFileSize) {
        problem = "it is too long to be an Orbshift progress file";
        return problem.c_str();
    }
    std::vector<BYTE> file(static_cast<std::size_t>(size));
    orbshift_import_bytes(file.data());
    transfer::checkProgressFile(file, problem);
    return problem.c_str();
}

}  // extern "C"
