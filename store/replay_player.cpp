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

BYTE gameAtItsEnd[record::GameSize];

// A later segment resumes the game the ones before it played: of the same
// type and level, and only while that game had not ended.
const char* continuationProblem(const ReplaySegment& segment, const ReplaySegment& first)
{
    if (segment.kind != ReplaySegment::Resumed) {
        return "a new game after the first segment";
    }
    if (segment.gameType != first.gameType || segment.level != first.level) {
        return "a resumed segment of another level or game type";
    }
    if (gameHasEnded()) {
        return "a game resumed after its end";
    }
    if (!isReplayedGame(segment.game)) {
        return "the resumed game is not the one its moves left";
    }
    return nullptr;
}

bool startSegment(const ReplaySegment& segment, const ReplaySegment* first, std::string& reason)
{
    if (first != nullptr) {
        if (const char* problem = continuationProblem(segment, *first)) {
            reason = problem;
            return false;
        }
    }
    gameType = segment.gameType;
    level = segment.level;
    movesTraced = segment.tracedBefore;
    noteGameStarted();
    if (segment.kind == ReplaySegment::NewGame) {
        std::memcpy(nextSideColour, segment.nextSides, sizeof nextSideColour);
        startGameOnSeed(segment.seed);
    } else {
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
    while (position.segment < replay.segments.size()) {
        const ReplaySegment& segment = replay.segments[position.segment];
        if (!position.segmentStarted) {
            const ReplaySegment* first =
                position.segment == 0 ? nullptr : &replay.segments.front();
            if (!startSegment(segment, first, reason)) {
                return ReplayStep::Refused;
            }
            position.segmentStarted = true;
            return ReplayStep::Played;
        }
        if (position.move < segment.moves.size()) {
            const std::size_t number = movesBefore(replay, position) + 1;
            if (!playLauncher(segment.moves[position.move], number, reason)) {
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
