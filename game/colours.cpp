/*
 * Draws the random gem colours, hands them to the launcher sides and retires a colour once the
 * board holds none of it. Side colours pass through nextSideColour: chooseSideColours fills it,
 * and recolourLaunchers moves it onto the launchers and then has it filled again.
 * checkClearedColours starts the retiring, which marks the colour in colourCleared, doubles the
 * score and enlarges the refill.
 */
#include "game/colours.h"

#include <algorithm>
#include <iterator>

#include "engine/catalogue.h"
#include "engine/scene.h"
#include "game/application.h"
#include "game/board.h"
#include "game/game_state.h"
#include "game/rounds.h"
#include "game/sound_cue.h"
#include "game/status.h"
#include "platform/api/clock.h"
#include "resources/resource_ids.h"

namespace {

bool isNextColour(BYTE colour)
{
    return std::find(std::begin(nextSideColour), std::end(nextSideColour), colour) !=
           std::end(nextSideColour);
}

BYTE sideOfLastLauncher() { return static_cast<BYTE>(lastLauncher / LaunchersPerSide); }

void setAllNextColours(BYTE colour)
{
    for (BYTE& next : nextSideColour) {
        next = colour;
    }
}

void redrawRetiredNextColours()
{
    for (BYTE& next : nextSideColour) {
        if (colourCleared[next]) {
            colourStreak = StreakLimit;
            next = pickColour();
        }
    }
}

// In SmartMix and AdvancedMix only the side just used and the sides showing a
// retired colour change.
bool sideIsDue(int side)
{
    if (gameType != SmartMix && gameType != AdvancedMix) {
        return true;
    }
    return colourCleared[currentSideColour(side)] || side == sideOfLastLauncher();
}

// The side's launchers show the new colour's images from the next frame on.
void recolourSide(int side)
{
    const SpriteTemplate* launcherGem = catalogue[LauncherGemEntry + nextSideColour[side]];
    for (int k = 0; k < LaunchersPerSide; ++k) {
        restyleSprite(launcherSlots[LaunchersPerSide * side + k], launcherGem);
    }
}

void countColours(int counts[ColourCount])
{
    for (int cell = 0; cell < CellCount; ++cell) {
        if (boardCells[cell] != nullptr) {
            ++counts[boardCells[cell]->colour];
        }
    }
}

// Retires a colour that has left the board. True when the game ended: the
// refill did not fit, or no colour is left to draw from.
bool retireColour(BYTE colour)
{
    colourCleared[colour] = 1;
    // pickColour's repeat branch does not look at colourCleared; a full streak keeps it from
    // handing out lastColour when that is the colour just retired.
    colourStreak = StreakLimit;
    // With every colour retired pickColour would loop for ever, so neither side colours nor a
    // refill are asked for then.
    const bool lastColourRetired = !anyColourLeft();
    if (isNextColour(colour) && !lastColourRetired) {
        chooseSideColours();
    }
    // Starting from 4, the first retired colour brings a refill of 6, the second one of 8.
    newGemCount = static_cast<BYTE>(newGemCount + RefillGrowth);
    score <<= 1;
    drawStatus();
    playCue(IDW_COLOUR_RETIRED);
    if (lastColourRetired) {
        openGameOverDialog();
        return true;
    }
    return addNewGems(newGemCount);
}

}  // namespace

BYTE pickColour()
{
    // Rolled before the streak is looked at, so a call that may not repeat still uses up this
    // number of the random sequence.
    const int coin = crt::rand() % 2;
    if (coin == 0 && colourStreak < StreakLimit) {
        ++colourStreak;
        return lastColour;
    }
    BYTE colour;
    do {
        colour = static_cast<BYTE>(crt::rand() % ColourCount);
    } while (colourCleared[colour]);
    lastColour = colour;
    colourStreak = 0;
    return colour;
}

bool anyColourLeft()
{
    return std::find(std::begin(colourCleared), std::end(colourCleared), 0) !=
           std::end(colourCleared);
}

void chooseSideColours()
{
    switch (gameType) {
    case Quadcolor:
        for (BYTE& next : nextSideColour) {
            next = pickColour();
        }
        break;
    case AdvancedMix: {
        redrawRetiredNextColours();
        const BYTE colour = pickColour();
        if (lastLauncher != NoLauncher) {
            nextSideColour[sideOfLastLauncher()] = colour;
        }
        break;
    }
    // SmartMix lands here too: all four entries get one colour, but recolourLaunchers gives it
    // only to the sides that are due.
    default: setAllNextColours(pickColour()); break;
    }
}

// nextSideColour has to reach the launchers before chooseSideColours overwrites it.
void recolourLaunchers()
{
    for (int side = 0; side < SideCount; ++side) {
        if (sideIsDue(side)) {
            recolourSide(side);
        }
    }
    frameStep(&scene);
    chooseSideColours();
}

bool checkClearedColours()
{
    int counts[ColourCount] = {};
    // Counted once, before any refill: gems that a retirement adds during the loop do not save a
    // later colour that had none.
    countColours(counts);
    BYTE found = 0;
    for (BYTE colour = 0; colour < ColourCount; ++colour) {
        if (counts[colour] != 0) {
            ++found;
        } else if (!colourCleared[colour] && retireColour(colour)) {
            return true;
        }
    }
    coloursLeft = found;
    return false;
}
