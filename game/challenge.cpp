/*
 * Lends gameType and level to a challenge's game and holds the player's own values until
 * leaveChallenge puts them back. While onBoard is set, playerGameType and playerLevel read the
 * held ones.
 */
#include "game/challenge.h"

#include "game/game_state.h"
#include "game/new_game.h"
#include "game/replay_log.h"
#include "platform/api/launch.h"

namespace {

bool onBoard = false;
BYTE ownGameType = 1;
BYTE ownLevel = 0;

}  // namespace

bool challengeWaiting() { return launch::waitingChallenge().id != 0; }

bool startChallengeGame()
{
    if (!challengeWaiting()) {
        return false;
    }
    const launch::Challenge challenge = launch::takeChallenge();
    // A challenge started while another is on the board must not store that one's type and level
    // as the player's.
    if (!onBoard) {
        ownGameType = gameType;
        ownLevel = level;
    }
    onBoard = true;
    gameType = challenge.gameType;
    level = challenge.level;
    startGameOnSeed(challenge.seed);
    currentReplay.challenge = {challenge.id, challenge.day};
    return true;
}

bool challengeOnBoard() { return onBoard; }

BYTE playerGameType() { return onBoard ? ownGameType : gameType; }

BYTE playerLevel() { return onBoard ? ownLevel : level; }

void leaveChallenge()
{
    if (!onBoard) {
        return;
    }
    gameType = ownGameType;
    level = ownLevel;
    onBoard = false;
}

void keepOptionsAfterChallenge() { onBoard = false; }

void resetChallenge()
{
    onBoard = false;
    ownGameType = 1;
    ownLevel = 0;
}
