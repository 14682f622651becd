// What a reader of the game learns of it at a moment (the page's live region
// and its board for browsing): a copy of the game's state, taken between
// moves, that changes nothing.
#pragma once

#include <array>

#include "game/board.h"
#include "platform/api/types.h"

// The bytes in this order, as the page decodes them.
struct GameView {
    enum Screen : BYTE { Board, Title, Demo };
    BYTE screen;    // the title's targets are DEMO and PLAY; the demo is watched, not played
    BYTE gameType;  // 1 Unicolor .. 4 Advanced Mix
    BYTE level;     // 0 Novice .. 2 Master
    BYTE attemptsLeft;
    BYTE roundAttempts;
    BYTE coloursLeft;
    BYTE score[4];  // little-endian
    // Colour 0..5 of each cell's gem, EmptyCellColour for none.
    std::array<BYTE, CellCount> cells;
    // Colour 0..5 of each launcher, with HiddenLauncher when it cannot shoot;
    // NoLauncher while there is none.
    std::array<BYTE, LauncherCount> launchers;
    // The cells each launcher's shot crosses, from the launcher inward.
    std::array<std::array<BYTE, BoardSide>, LauncherCount> lines;

    static constexpr BYTE HiddenLauncher = 0x80;
    static constexpr BYTE NoLauncher = 7;
};
static_assert(sizeof(GameView) == 10 + CellCount + LauncherCount + LauncherCount * BoardSide,
              "the page reads the view as bytes without padding");

GameView viewGame();
