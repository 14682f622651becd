/*
 * Copies the game's globals into a flat block of bytes without changing them. Missing boards,
 * launchers and gems become marker values, so a view can be taken before a game exists.
 */
#include "shell/game_view.h"

#include "game/game_state.h"

namespace {

BYTE cellColour(int cell)
{
    const Sprite* gem = boardCells != nullptr ? boardCells[cell] : nullptr;
    return gem != nullptr ? static_cast<BYTE>(gem->colour) : EmptyCellColour;
}

BYTE launcherColour(int launcher)
{
    const Sprite* gem = launcherSlots != nullptr ? launcherSlots[launcher] : nullptr;
    if (gem == nullptr) {
        return GameView::NoLauncher;
    }
    // The colour stays readable under the hidden flag: colour 3 gives 3 when visible and 0x83 when
    // hidden.
    return static_cast<BYTE>(gem->colour | (gem->visible != 0 ? 0 : GameView::HiddenLauncher));
}

}  // namespace

GameView viewGame()
{
    GameView view{};
    // The title wins over the demo when both flags are set.
    view.screen = titleShowing != 0  ? GameView::Title
                  : demoRunning != 0 ? GameView::Demo
                                     : GameView::Board;
    view.gameType = gameType;
    view.level = level;
    view.attemptsLeft = attemptsLeft;
    view.roundAttempts = roundAttempts;
    view.coloursLeft = coloursLeft;
    for (int byte = 0; byte < 4; ++byte) {
        // Lowest byte first, whatever the machine's byte order: 1000 (0x3E8) becomes E8 03 00 00.
        view.score[byte] = static_cast<BYTE>(score >> (8 * byte));
    }
    for (int cell = 0; cell < CellCount; ++cell) {
        view.cells[static_cast<std::size_t>(cell)] = cellColour(cell);
    }
    for (int launcher = 0; launcher < LauncherCount; ++launcher) {
        const auto index = static_cast<std::size_t>(launcher);
        view.launchers[index] = launcherColour(launcher);
        const LauncherLine line = launcherLine(static_cast<BYTE>(launcher));
        for (int step = 0; step < BoardSide; ++step) {
            view.lines[index][static_cast<std::size_t>(step)] =
                static_cast<BYTE>(line.firstCell + step * line.step);
        }
    }
    return view;
}
