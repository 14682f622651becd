// The game's global state. Every variable is zero at program start (the
// milliseconds slept after every frame, frameDelayMs, are the engine's frame
// pump's: engine/scene.h). Counters are bytes with 8-bit arithmetic; flags
// are bytes, 0 or 1.
#pragma once

#include "platform/api/types.h"

extern DWORD score;
// Failed moves the current round still allows before new gems drop.
extern BYTE attemptsLeft;
// Attempts granted to the current round.
extern BYTE roundAttempts;
// Colours found on the board by the last colour count.
extern BYTE coloursLeft;
// Colour c is retired and never drawn again.
extern BYTE colourCleared[6];
// Gems one refill drops.
extern BYTE newGemCount;
// The colour each side takes at its next recolouring: top, right, bottom, left.
extern BYTE nextSideColour[4];
// Launcher of the current or last move; NoLauncher before the first one.
extern BYTE lastLauncher;
// The colour pickColour last drew fresh, and how often it has repeated it.
extern BYTE lastColour;
extern BYTE colourStreak;
// 1 Unicolor, 2 Quadcolor, 3 SmartMix, 4 AdvancedMix.
extern BYTE gameType;
// 0 Novice, 1 Expert, 2 Master.
extern BYTE level;
extern BYTE soundOn;
extern BYTE autorun;
// A game, not the demo, is under way.
extern BYTE gameInProgress;
extern BYTE demoRunning;
extern BYTE titleShowing;
// Index in demoMoves of the demo move to play next.
extern BYTE demoPosition;
// The player's settings, kept while the demo or an options dialog runs.
extern BYTE savedGameType;
extern BYTE savedLevel;
extern BYTE savedSound;
extern BYTE savedAutorun;
// The player's game type and level while a daily challenge's game plays at
// its own (challengeGameType 0 when none does).
extern BYTE challengeGameType;
extern BYTE playersGameType;
extern BYTE playersLevel;

// Every global of the game as at program start: the variables above, the
// slot-array pointers (null), the group snapshot, the move flag, the
// trace's move count, the replay log and the engine's display and image
// bank. The run's start calls it before anything else.
void resetGameGlobals();

constexpr BYTE NoLauncher = 255;

enum GameType : BYTE {
    Unicolor = 1,
    Quadcolor = 2,
    SmartMix = 3,
    AdvancedMix = 4,
};
