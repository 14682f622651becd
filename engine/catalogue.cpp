/*
 * Builds the table of sprite templates that the rest of the program indexes by entry, and tears it
 * down again. Board and launcher gems share their image sequences and differ in their mode lists,
 * which decide what happens at full size and at the end; the other entries are single still
 * images. statusLineFrame has to be set before buildCatalogue, which reads it for the last entry.
 */
#include "engine/catalogue.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int GemColours = 6;
constexpr int HoldPosition = 6;
constexpr int LastPosition = GemFrameCount - 1;
constexpr LONG KeyedColour = -1;

constexpr WORD FirstDigitFrame = 42;
constexpr WORD SlashFrame = 52;
constexpr WORD FirstLetterFrame = 53;
constexpr int SmallGemPosition = 2;  // the 7-pixel image of each colour
constexpr int Digits = 10;
constexpr int Letters = 13;

SpriteTemplate* gemTemplate(int colour, const BYTE* modes, const BYTE* jumps)
{
    return initTemplate(new SpriteTemplate, 0, GemFrameCount, gemFrames[colour], modes, jumps,
                        AnchorCentre, colour);
}

// A template of one generated frame that never animates.
SpriteTemplate* stillTemplate(WORD frame, LONG colour)
{
    return initTemplate(new SpriteTemplate, frame, 1, nullptr, nullptr, nullptr, AnchorTopLeft,
                        colour);
}

void fillModeLists()
{
    // Of the 13 positions, 6 holds and 12 ends the sequence; the others advance. A board gem is
    // destroyed at the end, while a launcher gem jumps.
    std::fill(std::begin(boardGemModes), std::end(boardGemModes), BYTE{ModeAdvance});
    boardGemModes[HoldPosition] = ModeHold;
    boardGemModes[LastPosition] = ModeDestroy;
    std::fill(std::begin(launcherGemModes), std::end(launcherGemModes), BYTE{ModeAdvance});
    launcherGemModes[HoldPosition] = ModeHold;
    launcherGemModes[LastPosition] = ModeJump;
    std::fill(std::begin(launcherGemJumps), std::end(launcherGemJumps), BYTE{0});
    // Positions 0 and 12 show the same image, so the jump goes to 1 and the next round does not
    // begin by repeating it.
    launcherGemJumps[LastPosition] = 1;
}

}  // namespace

const WORD gemFrames[6][GemFrameCount] = {
    {0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 0},
    {7, 8, 9, 10, 11, 12, 13, 12, 11, 10, 9, 8, 7},
    {14, 15, 16, 17, 18, 19, 20, 19, 18, 17, 16, 15, 14},
    {21, 22, 23, 24, 25, 26, 27, 26, 25, 24, 23, 22, 21},
    {28, 29, 30, 31, 32, 33, 34, 33, 32, 31, 30, 29, 28},
    {35, 36, 37, 38, 39, 40, 41, 40, 39, 38, 37, 36, 35},
};
BYTE boardGemModes[GemFrameCount];
BYTE launcherGemModes[GemFrameCount];
BYTE launcherGemJumps[GemFrameCount];
SpriteCatalogue catalogue;
WORD statusLineFrame;

void buildCatalogue()
{
    fillModeLists();
    // The new array starts uninitialised, so the steps below must fill every entry from 0 to 42:
    // releaseCatalogue passes each one to destroyTemplate.
    catalogue = new SpriteTemplate*[CatalogueSize];
    for (int colour = 0; colour < GemColours; ++colour) {
        catalogue[BoardGemEntry + colour] = gemTemplate(colour, boardGemModes, nullptr);
    }
    for (int colour = 0; colour < GemColours; ++colour) {
        catalogue[LauncherGemEntry + colour] =
            gemTemplate(colour, launcherGemModes, launcherGemJumps);
    }
    for (int digit = 0; digit < Digits; ++digit) {
        // Digit 9 takes frame 42 + 9 = 51, right before the slash at 52.
        catalogue[DigitEntry + digit] =
            stillTemplate(static_cast<WORD>(FirstDigitFrame + digit), KeyedColour);
    }
    catalogue[SlashEntry] = stillTemplate(SlashFrame, KeyedColour);
    for (int colour = 0; colour < GemColours; ++colour) {
        // Colour 3 uses frame 23, the third image of its growing sequence, so the small marks need
        // no images of their own.
        catalogue[SmallGemEntry + colour] =
            stillTemplate(gemFrames[colour][SmallGemPosition], colour);
    }
    for (int letter = 0; letter < Letters; ++letter) {
        catalogue[LetterEntry + letter] =
            stillTemplate(static_cast<WORD>(FirstLetterFrame + letter), KeyedColour);
    }
    catalogue[StatusLineEntry] = stillTemplate(statusLineFrame, KeyedColour);
}

void releaseCatalogue()
{
    // Needs a built catalogue, since the loop reads the array without a null check.
    for (int entry = 0; entry < CatalogueSize; ++entry) {
        destroyTemplate(catalogue[entry]);
    }
    delete[] catalogue;
    catalogue = nullptr;
}
