// The statistics kept as the player plays (store/stats.h): the file `stats`
// of the saved-state folder, read and written again at each game's start,
// resume and end by the run that owns the store. The shell calls these for
// the player's own games only: never for the demo or a replay shown.
#pragma once

#include <string>
#include <vector>

#include "store/stats.h"

constexpr const char* StatsFile = "stats";
constexpr const char* StatsSetAsideFile = "stats.damaged";

// The file as it is, also where the run keeps the store in memory; a
// missing one is a new counting with an id of its own. A damaged one, or
// one of a newer version, is set aside as stats.damaged by the owner, and
// the counting starts anew; either way one line tells the player, and the
// store is never touched.
stats::Stats loadStats();
// False (with one line for the player) when it cannot be written.
bool saveStats(const stats::Stats& stats);

// A new game of the player's is on the board.
void countGameStarted();
// A saved game was resumed: it counts as started unless it is the game
// counted last (a resume after a close or a kill is the same game).
void countGameResumed();
// The game on the board has ended: it counts once, however often a kill
// brings back its saved state and it ends again.
void countGameFinished();

// The table of `orbshift --stats` and the window's panel, from the file
// (stats::tableRows).
std::vector<std::vector<std::string>> statsTableRows();
