/*
 * Builds finished games by search. Each candidate move is appended, the whole replay is encoded
 * with fileOf and the verifier plays it from the start, so a move stays when the verifier calls
 * the replay valid. The result that reports the end also fills the level, score, code and play
 * time, which therefore belong to the bytes kept.
 */
#include "tests/server/game_replays.h"

#include <stdexcept>

#include "store/contest_code.h"
#include "verify/verify.h"

namespace contest_test {

std::string fileOf(const Replay& replay)
{
    const std::vector<BYTE> bytes = replay_format::encode(replay, {});
    return {bytes.begin(), bytes.end()};
}

std::string code(std::uint8_t level, std::uint32_t score)
{
    char text[contest::CodeLength + 1];
    contest::encode(level, score, text);
    return text;
}

PlayedGame playToTheEnd(DWORD seed, BYTE level, BYTE gameType, ReplayChallenge challenge,
                        BYTE firstLauncher, BYTE stride)
{
    PlayedGame game;
    ReplaySegment start;
    start.seed = seed;
    start.gameType = gameType;
    start.level = level;
    game.replay.challenge = challenge;
    game.replay.segments.push_back(start);
    std::vector<BYTE>& moves = game.replay.segments[0].moves;
    BYTE last = firstLauncher;
    while (moves.size() < MaxReplayMoves) {
        verify::Result result;
        for (int step = 1; step <= 44 && !result.valid; ++step) {
            // Step 1 is already one stride past the last launcher, and step 44 comes back to it:
            // from 0 with stride 1 the order is 1, 2, up to 43, then 0.
            moves.push_back(static_cast<BYTE>((last + step * stride) % 44));
            game.bytes = fileOf(game.replay);
            result = verify::verifyReplay(reinterpret_cast<const std::uint8_t*>(game.bytes.data()),
                                          game.bytes.size());
            if (!result.valid) {
                moves.pop_back();
            }
        }
        if (!result.valid) {
            throw std::runtime_error("no launcher can shoot, and the game has not ended");
        }
        last = moves.back();
        if (result.ended) {
            game.level = result.level;
            game.score = result.score;
            game.code = result.contestCode;
            game.playTimeMs = result.playTimeMs;
            return game;
        }
    }
    throw std::runtime_error("the game did not end");
}

}  // namespace contest_test
