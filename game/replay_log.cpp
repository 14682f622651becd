/*
 * Records the current game as a list of segments, each a starting point plus the launchers played
 * from it. A new game replaces the list, a resume adds a segment to it, and a move goes to the
 * last segment. An empty list means there is no replay, and moves are then ignored until a new
 * game or a resume opens a segment.
 */
#include "game/replay_log.h"

#include <cstring>
#include <utility>

#include "game/game_state.h"
#include "game/move_trace.h"

Replay currentReplay;

std::size_t Replay::moveCount() const
{
    std::size_t moves = 0;
    for (const ReplaySegment& segment : segments) {
        moves += segment.moves.size();
    }
    return moves;
}

namespace {

ReplaySegment segmentOfNow(ReplaySegment::Kind kind, DWORD seed)
{
    // Type and level come from the globals, so they must already be those of the game being
    // logged.
    ReplaySegment segment;
    segment.kind = kind;
    segment.gameType = gameType;
    segment.level = level;
    segment.seed = seed;
    segment.tracedBefore = movesTraced;
    return segment;
}

}  // namespace

namespace {

ReplayChallenge nextChallenge;

}  // namespace

void logChallengeOfNextGame(ReplayChallenge challenge) { nextChallenge = challenge; }

void logNewGame(DWORD seed)
{
    currentReplay.challenge = nextChallenge;
    // Used up by this one game, so the next is not logged under the same challenge.
    nextChallenge = {};
    ReplaySegment segment = segmentOfNow(ReplaySegment::NewGame, seed);
    std::memcpy(segment.nextSides, nextSideColour, sizeof segment.nextSides);
    currentReplay.segments.clear();
    currentReplay.segments.push_back(std::move(segment));
}

void logResumedGame(Replay before, const BYTE* game, DWORD seed)
{
    currentReplay = std::move(before);
    if (currentReplay.segments.size() >= MaxReplaySegments) {
        currentReplay.segments.clear();
        return;
    }
    ReplaySegment segment = segmentOfNow(ReplaySegment::Resumed, seed);
    // The caller must supply at least ResumedGameSize bytes.
    std::memcpy(segment.game, game, sizeof segment.game);
    currentReplay.segments.push_back(std::move(segment));
}

void logMove(BYTE launcher)
{
    if (currentReplay.segments.empty()) {
        return;
    }
    // Move 20000 is still stored; the one after it discards the whole replay, as a shortened one
    // would not lead to the board in play.
    if (currentReplay.moveCount() >= MaxReplayMoves) {
        currentReplay.segments.clear();
        return;
    }
    currentReplay.segments.back().moves.push_back(launcher);
}
