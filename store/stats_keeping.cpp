/*
 * Counts the player's games in the statistics file as they start, resume and end. Each event loads
 * the file, changes one cell and writes the file back, so no statistics stay in memory between
 * events. The key and the finished flag of the last counted game, kept in the file, stop a resumed
 * game from counting twice. The game's type, level, score and replay are read from the game's
 * globals, which must already describe that game when an event is counted.
 */
#include "store/stats_keeping.h"

#include <random>

#include "game/game_state.h"
#include "game/replay_log.h"
#include "platform/api/clock.h"
#include "platform/api/saved_files.h"
#include "platform/api/warning.h"
#include "store/byte_stream.h"
#include "store/saved_state.h"

namespace {

// A store's own source id: it only tells stores apart, so it comes from the
// system's entropy, never from the game's generator.
std::uint64_t newSourceId()
{
    std::random_device entropy;
    std::uint64_t id = 0;
    // Draws again on 0, the id a blank Stats has, so a made id is never 0.
    while (id == 0) {
        id = static_cast<std::uint64_t>(entropy()) << 32 | entropy();
    }
    return id;
}

// What tells one game from another: its replay's first segment, which
// every later save and resume of it keeps. 0 for a game without a replay.
DWORD gameKey()
{
    if (currentReplay.segments.empty()) {
        return 0;
    }
    const ReplaySegment& first = currentReplay.segments.front();
    std::vector<BYTE> bytes;
    bytestream::putByte(bytes, first.kind);
    bytestream::putByte(bytes, first.gameType);
    bytestream::putByte(bytes, first.level);
    appendU32(bytes, first.seed);
    appendU32(bytes, first.tracedBefore);
    // A new game is told by its next sides along with the seed, any other segment by the game
    // bytes it began from.
    if (first.kind == ReplaySegment::NewGame) {
        bytestream::putBytes(bytes, first.nextSides, sizeof first.nextSides);
    } else {
        bytestream::putBytes(bytes, first.game, sizeof first.game);
    }
    const DWORD key = bytestream::fnv1a(bytes.data(), bytes.size());
    // 0 is kept for a game without a replay, so a hash that happens to be 0 becomes 1.
    return key == 0 ? 1 : key;
}

stats::Cell& cellOfTheGame(stats::Stats& stats)
{
    return stats::ownCell(stats, settledGameType(gameType), settledLevel(level));
}

void countStart(stats::Stats& stats, DWORD key)
{
    stats::addStarted(cellOfTheGame(stats));
    stats.lastGameKey = key;
    stats.lastGameFinished = false;
}

}  // namespace

stats::Stats loadStats()
{
    stats::Stats stats;
    std::vector<BYTE> bytes;
    std::string problem;
    if (savedfiles::readFile(StatsFile, stats::MaxFileSize, bytes) &&
        stats::decode(bytes.data(), bytes.size(), stats, problem)) {
        return stats;
    }
    // When readFile returns false, decode never runs and `problem` is still empty. The text is
    // shown only if some bytes were read.
    if (problem.empty()) {
        problem = "too long";
    }
    // Only a run that may write moves the file away; another run leaves it and works with blank
    // statistics.
    if (!bytes.empty() && savedfiles::writable()) {
        savedfiles::renameFile(StatsFile, StatsSetAsideFile);
        warning::line("the statistics file cannot be read (" + problem + "): set aside as " +
                      StatsSetAsideFile + "; they are counted anew");
    } else if (!bytes.empty()) {
        warning::line("the statistics file cannot be read (" + problem +
                      "); it is left as it is for the run that owns it");
    }
    stats = {};
    // The new id lasts only if the caller saves. Until then each load without a readable file
    // makes another one.
    stats.ownId = newSourceId();
    return stats;
}

bool saveStats(const stats::Stats& stats)
{
    return savedfiles::writeFile(StatsFile, stats::encode(stats));
}

void countGameStarted()
{
    if (!savedfiles::writable()) {
        return;
    }
    stats::Stats stats = loadStats();
    // No comparison with the last key here: each call counts a start.
    countStart(stats, gameKey());
    saveStats(stats);
}

void countGameResumed()
{
    if (!savedfiles::writable()) {
        return;
    }
    stats::Stats stats = loadStats();
    const DWORD key = gameKey();
    // A key of 0 matches nothing, so a game without a replay counts as started at each resume. On
    // a match the finished flag stays as it is, which countGameFinished relies on.
    if (key != 0 && key == stats.lastGameKey) {
        return;
    }
    countStart(stats, key);
    saveStats(stats);
}

void countGameFinished()
{
    if (!savedfiles::writable()) {
        return;
    }
    stats::Stats stats = loadStats();
    const DWORD key = gameKey();
    // If a game ends, is counted, and comes back from an older save, its key still matches and the
    // flag is still set, so its second end is not counted.
    if (key != 0 && key == stats.lastGameKey && stats.lastGameFinished) {
        return;
    }
    stats::addFinished(cellOfTheGame(stats), score, static_cast<DWORD>(currentReplay.moveCount()),
                       localDate());
    stats.lastGameKey = key;
    stats.lastGameFinished = true;
    saveStats(stats);
}

std::vector<std::vector<std::string>> statsTableRows() { return stats::tableRows(loadStats()); }
