// The game's 43 sprite templates and the static lists that animate them.
#pragma once

#include "engine/sprite.h"
#include "platform/api/types.h"

constexpr int CatalogueSize = 43;
constexpr int GemFrameCount = 13;

// First entries of each kind; a kind's entries follow in colour, digit or
// letter order.
enum CatalogueEntry : int {
    BoardGemEntry = 0,     // + colour
    LauncherGemEntry = 6,  // + colour
    DigitEntry = 12,       // + digit; '0'..'9' is character - 36
    SlashEntry = 22,       // the '-' of the attempts counter
    SmallGemEntry = 23,    // + colour; 7 x 7 next-colour marks
    LetterEntry = 29,      // A C E I M N O P R S T V X
    StatusLineEntry = 42,
};

// Gem colour c shows frames 7c + 0, 1, ..., 6, 5, ..., 0: growing in,
// holding at full size (position 6) and shrinking away.
extern const WORD gemFrames[6][GemFrameCount];
extern BYTE boardGemModes[GemFrameCount];
extern BYTE launcherGemModes[GemFrameCount];
extern BYTE launcherGemJumps[GemFrameCount];

using SpriteCatalogue = SpriteTemplate**;
// The 43 templates by entry; built by buildCatalogue.
extern SpriteCatalogue catalogue;
// The bank frame of the status message line, appended at start-up.
extern WORD statusLineFrame;

// Fills the mode and jump lists and creates the 43 templates in entry order.
void buildCatalogue();
// Destroys every template (with its own frame list) and frees the array.
void releaseCatalogue();
