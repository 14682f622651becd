/*
 * Plays a replay on the live game state, one segment start or one move for each call of
 * playReplayStep. The caller keeps the progress in a ReplayPosition and calls again as long as the
 * result is Played. A later segment is accepted only when its saved bytes equal the game the
 * earlier moves left, so the segments form one unbroken game.
 */
#include "store/replay_player.h"

#include <cstring>

#include "game/board.h"
#include "game/game_state.h"
#include "game/move_trace.h"
#include "game/moves.h"
#include "game/new_game.h"
#include "store/resume.h"
#include "store/saved_state.h"

namespace {

// Read only while gameHasEnded() is true; before that it may still hold the end of an earlier
// game.
BYTE gameAtItsEnd[record::GameSize];

// A segment after the first goes on with the game the first began: resumed
// from where its moves left it, at its type and level, before its end.
bool continuesTheGame(const ReplaySegment& game, const ReplaySegment& segment, std::size_t number,
                      std::string& reason)
{
    const std::string which = "segment " + std::to_string(number);
    std::string problem;
    if (segment.kind != ReplaySegment::Resumed) {
        problem = which + " starts another game";
    } else if (segment.gameType != game.gameType) {
        problem = which + " changes the game type from " + std::to_string(game.gameType) + " to " +
                  std::to_string(segment.gameType);
    } else if (segment.level != game.level) {
        problem = which + " changes the level from " + std::to_string(game.level) + " to " +
                  std::to_string(segment.level);
    } else if (gameHasEnded()) {
        // Tested before the bytes are compared, because the bytes of a finished game can match and
        // would let the segment through.
        problem = which + " resumes the game after its end";
    } else if (!isReplayedGame(segment.game)) {
        problem = "the resumed game is not the one its moves left";
    }
    if (problem.empty()) {
        return true;
    }
    reason = problem;
    return false;
}

bool startSegment(const Replay& replay, std::size_t index, std::string& reason)
{
    const ReplaySegment& segment = replay.segments[index];
    // Must come before the assignments below: they overwrite the state it compares, and
    // noteGameStarted clears the mark that the game has ended.
    if (index > 0 && !continuesTheGame(replay.segments.front(), segment, index + 1, reason)) {
        return false;
    }
    gameType = segment.gameType;
    level = segment.level;
    movesTraced = segment.tracedBefore;
    noteGameStarted();
    if (segment.kind == ReplaySegment::NewGame) {
        std::memcpy(nextSideColour, segment.nextSides, sizeof nextSideColour);
        startGameOnSeed(segment.seed);
    } else {
        // resumeGame expects a scene without sprites, and the previous segment's board is still
        // there.
        emptyScene();
        resumeGame(segment.game, segment.seed);
    }
    return true;
}

bool playLauncher(BYTE launcher, std::size_t moveNumber, std::string& reason)
{
    const std::string where = " at move " + std::to_string(moveNumber);
    if (gameHasEnded()) {
        reason = "a move after the end" + where;
        return false;
    }
    if (!launcherPlayable(launcher)) {
        reason = "launcher " + std::to_string(launcher) + " cannot shoot" + where;
        return false;
    }
    playMove(launcherX(launcher), launcherY(launcher));
    return true;
}

// Counts over all segments: with 30 moves in the first and position.move 4 in the second it gives
// 34, so a refusal there names move 35.
std::size_t movesBefore(const Replay& replay, const ReplayPosition& position)
{
    std::size_t moves = position.move;
    for (std::size_t i = 0; i < position.segment; ++i) {
        moves += replay.segments[i].moves.size();
    }
    return moves;
}

}  // namespace

void noteReplayedGameEnded()
{
    noteGameEnded();
    putGameOnBoard(gameAtItsEnd);
}

bool isReplayedGame(const BYTE* game)
{
    BYTE board[record::GameSize];
    putGameOnBoard(board);
    return std::memcmp(board, game, sizeof board) == 0 ||
           (gameHasEnded() && std::memcmp(gameAtItsEnd, game, sizeof board) == 0);
}

ReplayStep playReplayStep(const Replay& replay, ReplayPosition& position, std::string& reason)
{
    // A segment whose moves are used up passes on to the next within the same call. A segment
    // without moves therefore takes one step, its start, and a replay without segments is Finished
    // at once.
    while (position.segment < replay.segments.size()) {
        const ReplaySegment& segment = replay.segments[position.segment];
        if (!position.segmentStarted) {
            if (!startSegment(replay, position.segment, reason)) {
                return ReplayStep::Refused;
            }
            position.segmentStarted = true;
            return ReplayStep::Played;
        }
        if (position.move < segment.moves.size()) {
            const std::size_t number = movesBefore(replay, position) + 1;
            if (!playLauncher(segment.moves[position.move], number, reason)) {
                // The position is not advanced, so another call tries the same step again.
                return ReplayStep::Refused;
            }
            ++position.move;
            return ReplayStep::Played;
        }
        ++position.segment;
        position.move = 0;
        position.segmentStarted = false;
    }
    return ReplayStep::Finished;
}
