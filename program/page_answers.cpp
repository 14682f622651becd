// What the page asks the running program (exported to the page's scripts):
// the best result "Submit best result" sends, the levels' and game types'
// names, and the game's state for its reader.
#include "platform/api/types.h"
#include "shell/game_view.h"
#include "store/contest_entry.h"
#include "store/names.h"

extern "C" {

// The page's side (library.js): takes the entry while the call lasts.
void orbshift_contest_entry(int level, const char* levelName, unsigned score, const char* code,
                            const char* name, const BYTE* replay, int replaySize);
// And the game's view (shell/game_view.h), while the call lasts.
void orbshift_game_viewed(const BYTE* view, int size);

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

}  // extern "C"
