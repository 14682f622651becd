/*
 * Holds the game's shared state as plain globals and puts it back to its program-start values in
 * one call. Besides its own variables, the reset covers state that other files define: the
 * slot-array pointers, the group snapshot, the move flag and count, the replay and the engine's
 * display and image bank. A global added to the game needs a line here too, or it would keep its
 * value through a reset.
 */
#include "game/game_state.h"

#include <cstring>

#include "game/board.h"
#include "game/engine_setup.h"
#include "game/groups.h"
#include "game/move_trace.h"
#include "game/moves.h"
#include "game/replay_log.h"

DWORD score;
BYTE attemptsLeft;
BYTE roundAttempts;
BYTE coloursLeft;
BYTE colourCleared[6];
BYTE newGemCount;
BYTE nextSideColour[4];
BYTE lastLauncher;
BYTE lastColour;
BYTE colourStreak;
BYTE gameType;
BYTE level;
BYTE soundOn;
BYTE autorun;
BYTE gameInProgress;
BYTE demoRunning;
BYTE titleShowing;
BYTE demoPosition;
BYTE savedGameType;
BYTE savedLevel;
BYTE savedSound;
BYTE savedAutorun;
BYTE challengeGameType;
BYTE playersGameType;
BYTE playersLevel;

void resetGameGlobals()
{
    score = 0;
    attemptsLeft = 0;
    roundAttempts = 0;
    coloursLeft = 0;
    std::memset(colourCleared, 0, sizeof colourCleared);
    newGemCount = 0;
    std::memset(nextSideColour, 0, sizeof nextSideColour);
    // Zero names launcher 0 here; resetGameState puts in NoLauncher when a game is set up.
    lastLauncher = 0;
    lastColour = 0;
    colourStreak = 0;
    gameType = 0;
    level = 0;
    soundOn = 0;
    autorun = 0;
    gameInProgress = 0;
    demoRunning = 0;
    titleShowing = 0;
    demoPosition = 0;
    savedGameType = 0;
    savedLevel = 0;
    savedSound = 0;
    savedAutorun = 0;
    challengeGameType = 0;
    playersGameType = 0;
    playersLevel = 0;
    boardCells = nullptr;
    launcherSlots = nullptr;
    scoreDigitSlots = nullptr;
    attemptDigitSlots = nullptr;
    nextColourSlots = nullptr;
    levelLetterSlots = nullptr;
    statusLineSlots = nullptr;
    std::memset(boardSnapshot, 0, sizeof boardSnapshot);
    moveRunning = false;
    movesTraced = 0;
    currentReplay = {};
    // The waiting challenge is private to the replay log, so its setter clears it; number 0 means
    // no challenge.
    logChallengeOfNextGame({});
    display = Display{};
    imageBank = ImageBank{};
}
