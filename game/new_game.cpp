/*
 * Chooses the seed for a game and builds its opening position from it. A start first ends the last
 * challenge, then takes a new challenge or a plain seed, and both paths meet in startGameOnSeed.
 * There the log, the random generator, the state, the launchers, the gems and the status area are
 * set up in a fixed order, since later steps use up random numbers or read what earlier ones set.
 */
#include "game/new_game.h"

#include "engine/catalogue.h"
#include "engine/scene.h"
#include "game/board.h"
#include "game/colours.h"
#include "game/game_state.h"
#include "game/move_trace.h"
#include "game/replay_log.h"
#include "game/rounds.h"
#include "game/status.h"
#include "platform/api/clock.h"
#include "platform/api/launch.h"

namespace {

constexpr int StartingGems = 61;
constexpr int LevelLetterX = 82;
constexpr int LevelLetterPitch = 9;
constexpr SHORT LevelLetterY = 249;

constexpr const char* levelWords[3] = {"NOVICE", "EXPERT", "MASTER"};
// The catalogue's letters, in entry order from LetterEntry.
constexpr const char* catalogueLetters = "ACEIMNOPRSTVX";

// The letter must occur in catalogueLetters, as the search has no other end; the letters of the
// three level words all do. For example, 'N' is at index 5 and gives LetterEntry + 5.
int letterEntry(char letter)
{
    int index = 0;
    while (catalogueLetters[index] != letter) {
        ++index;
    }
    return LetterEntry + index;
}

void resetGameState()
{
    for (BYTE& cleared : colourCleared) {
        cleared = 0;
    }
    colourStreak = StreakLimit;
    lastLauncher = NoLauncher;
    coloursLeft = ColourCount;
    roundAttempts = startingAttempts();
    attemptsLeft = roundAttempts;
    score = 0;
    newGemCount = StartingNewGemCount;
}

// Every other cell, corners included: no line has both its first and its
// second cell occupied, so every launcher may shoot.
void scatterStartingGems()
{
    for (int i = 0; i < StartingGems; ++i) {
        // The last gem, i = 60, lands on cell 120. A row has 11 cells, an odd number, so the even
        // cells shift by one column from row to row and no two starting gems are orthogonal
        // neighbours.
        const auto cell = static_cast<BYTE>(2 * i);
        // Put back before each pick, so that no pick sees the streak its predecessor left.
        colourStreak = StreakLimit;
        spawnBoardGem(cell, pickColour());
    }
}

// A seed other than 0 wins and leaves a shared seed untaken. A tick count of 0 is used as it is.
unsigned chosenSeed(int seed)
{
    if (seed != 0) {
        return static_cast<unsigned>(seed);
    }
    const DWORD shared = launch::takeSharedSeed();
    return shared != 0 ? shared : GetTickCount();
}

// The player's own type and level again once a challenge's game is over.
void endChallenge()
{
    if (challengeGameType != 0) {
        gameType = playersGameType;
        level = playersLevel;
        challengeGameType = 0;
    }
}

// The challenge's game at its type and level, the player's kept for after it.
void startChallenge(const launch::Challenge& challenge)
{
    // Saved before the challenge's values overwrite them; endChallenge copies them back.
    playersGameType = gameType;
    playersLevel = level;
    challengeGameType = challenge.gameType;
    gameType = challenge.gameType;
    level = challenge.level;
    // Must come before startGameOnSeed, whose logNewGame call takes the waiting challenge into the
    // replay.
    logChallengeOfNextGame({challenge.id, challenge.day});
    startGameOnSeed(challenge.seed);
}

}  // namespace

void startNewGame(int seed)
{
    // Comes first so that startChallenge saves the player's own settings and not those of a
    // challenge just played.
    endChallenge();
    const launch::Challenge challenge = seed == 0 ? launch::takeChallenge() : launch::Challenge();
    if (challenge.id != 0) {
        startChallenge(challenge);
        return;
    }
    startGameOnSeed(chosenSeed(seed));
}

void startGameOnSeed(unsigned usedSeed)
{
    // Log and trace record nextSideColour as the previous game left it, so both must run before
    // chooseSideColours. Seeding has to precede the first random draw for the seed to reproduce
    // the game.
    logNewGame(usedSeed);
    crt::srand(usedSeed);
    traceNewGame(usedSeed);
    clearSlotArrays();
    resetGameState();
    emptyScene();
    // The launchers are built from what this call leaves in nextSideColour; the second call then
    // sets what each side takes at its next recolouring.
    chooseSideColours();
    buildLaunchers(nextSideColour);
    chooseSideColours();
    scatterStartingGems();
    spellLevelWord();
    drawStatus();
    runFrames(GrowFrames, 0);
    if (!demoRunning) {
        gameInProgress = 1;
    }
}

void emptyScene()
{
    // Ends only because removeSprite takes the sprite off the list and lowers spriteCount, which
    // brings the next one to index 0.
    while (scene.spriteCount > 0) {
        removeSprite(&scene, scene.spriteList[0]);
    }
}

// Top and bottom alternate, then right and left.
void buildLaunchers(const BYTE sideColours[4])
{
    // Launchers are numbered by side: 0 to 10 top, 11 to 21 right, 22 to 32 bottom, 33 to 43 left.
    // With k = 3 the two loops build 3 and 25, then 14 and 36.
    for (BYTE k = 0; k < 11; ++k) {
        spawnLauncher(k, sideColours[0]);
        spawnLauncher(static_cast<BYTE>(22 + k), sideColours[2]);
    }
    for (BYTE k = 0; k < 11; ++k) {
        spawnLauncher(static_cast<BYTE>(11 + k), sideColours[1]);
        spawnLauncher(static_cast<BYTE>(33 + k), sideColours[3]);
    }
}

void spellLevelWord()
{
    traceLevelShown();
    // Keeps the index inside levelWords; the level has already been reported to the reader by
    // then.
    if (level >= 3) {
        return;
    }
    for (int j = 0; j < LevelLetterSlots; ++j) {
        spawnSprite(levelLetterSlots, static_cast<WORD>(j), scene,
                    catalogue[letterEntry(levelWords[level][j])], 1,
                    static_cast<SHORT>(LevelLetterX + LevelLetterPitch * j), LevelLetterY);
    }
}
