#include "game/moves.h"

#include "engine/catalogue.h"
#include "engine/scene.h"
#include "game/application.h"
#include "game/board.h"
#include "game/colours.h"
#include "game/demo.h"
#include "game/game_state.h"
#include "game/groups.h"
#include "game/move_trace.h"
#include "game/replay_log.h"
#include "game/rounds.h"
#include "game/sound_cue.h"
#include "game/status.h"
#include "platform/api/clock.h"
#include "platform/api/windows.h"
#include "resources/resource_ids.h"

// The game-over dialog that a move may open hands the taps made during the
// move's animation to the main window; they play nothing, so the finished
// board and its score stay as the dialog shows them.
bool moveRunning;

namespace {

constexpr int HitReach = 7;
// The launcher shrinks, jumps back small and grows again from here.
constexpr WORD ShotFrame = 7;
constexpr BYTE LaunchFrames = 10;
constexpr BYTE VanishFrames = 6;
constexpr int SubStepsPerCell = 8;

// Until the first game is set up the launcher slots are empty, and a tap that
// comes before it hits nothing.
bool hits(const Sprite* launcher, SHORT x, SHORT y)
{
    return launcher != nullptr && launcher->visible && x >= launcher->x - HitReach &&
           x <= launcher->x + HitReach && y >= launcher->y - HitReach &&
           y <= launcher->y + HitReach;
}

int launcherAt(SHORT x, SHORT y)
{
    for (int launcher = 0; launcher < LauncherCount; ++launcher) {
        if (hits(launcherSlots[launcher], x, y)) {
            return launcher;
        }
    }
    return -1;
}

// One cell of travel: 8 frames of one sub-step, the pushed gem (if any)
// moving in the same frames right ahead of the gem in flight.
void travelOneCell(Sprite* gem, Sprite* pushed, signed char dx, signed char dy)
{
    for (int i = 0; i < SubStepsPerCell; ++i) {
        moveSprite(gem, static_cast<SHORT>(gem->x + dx), static_cast<SHORT>(gem->y + dy));
        if (pushed != nullptr) {
            moveSprite(pushed, static_cast<SHORT>(pushed->x + dx),
                       static_cast<SHORT>(pushed->y + dy));
        }
        frameStep(&scene);
        Sleep(frameDelayMs);
    }
}

void launch(BYTE launcher)
{
    Sprite* shooter = launcherSlots[launcher];
    const LauncherLine line = launcherLine(launcher);
    setFrame(shooter, ShotFrame);
    spawnSprite(boardCells, InFlightSlot, scene, catalogue[BoardGemEntry + shooter->colour], 1,
                static_cast<SHORT>(shooter->x + SubStepsPerCell * line.dx),
                static_cast<SHORT>(shooter->y + SubStepsPerCell * line.dy));
    playCue(IDW_CLICK);
    runFrames(LaunchFrames, 0);
}

// Groups through the resting cell and the pushed gem's cell; the gems of
// both score together. Returns the number removed.
BYTE resolveGroups(BYTE restingCell, BYTE pushedCell)
{
    BYTE removed = resolveGroupAt(restingCell);
    if (pushedCell != NoCell && boardCells[pushedCell] != nullptr) {
        removed = static_cast<BYTE>(removed + resolveGroupAt(pushedCell));
    }
    return removed;
}

void endGameWithStatus()
{
    drawStatus();
    openGameOverDialog();
}

// The paint handler redraws the whole scene; the copy shows it even where
// the handler drew nothing.
void repaintWindow()
{
    SendMessageW(mainWindow, WM_PAINT, 0, 0);
    showScene();
}

// Retire cleared colours, show, hide and recolour the launchers, redraw the
// status and the whole window. False when retiring colours ended the game.
bool finishMove()
{
    if (checkClearedColours()) {
        return false;
    }
    updateLaunchers();
    recolourLaunchers();
    drawStatus();
    repaintWindow();
    return true;
}

// Everything of a move after the hit test; returns early where the game ends.
void resolveMove(BYTE launcher)
{
    lastLauncher = launcher;
    launch(launcher);
    const LauncherLine line = launcherLine(launcher);
    BYTE pushedCell = NoCell;
    const auto restingCell =
        static_cast<BYTE>(slideGem(line.dx, line.dy, line.step, line.lastCell, pushedCell));
    const BYTE removed = resolveGroups(restingCell, pushedCell);
    if (removed >= RemovalThreshold) {
        score += movePoints(removed);
        playCue(IDW_GEMS_REMOVED);
        runFrames(VanishFrames, 1);
        if (countGems() == 0) {
            score <<= 1;
            endGameWithStatus();
            return;
        }
    } else if (coloursLeft == 1 && attemptsLeft == 0) {
        endGameWithStatus();
        return;
    } else if (countDownAttempts()) {
        return;
    }
    if (finishMove()) {
        drainMoveInput();
    }
}

}  // namespace

// A tap plays nothing on a finished board whose game ended before its
// launchers were updated (a shown launcher whose shot could not enter), nor
// once every colour is retired (no colour is left to draw).
bool launcherPlayable(BYTE launcher)
{
    return launcher < LauncherCount &&
           hits(launcherSlots[launcher], launcherX(launcher), launcherY(launcher)) &&
           launcherMayShoot(launcher) && anyColourLeft();
}

void playMove(SHORT x, SHORT y)
{
    const int launcher = launcherAt(x, y);
    if (moveRunning || launcher < 0 || !launcherPlayable(static_cast<BYTE>(launcher))) {
        return;
    }
    logMove(static_cast<BYTE>(launcher));
    moveRunning = true;
    resolveMove(static_cast<BYTE>(launcher));
    moveRunning = false;
    traceMove(static_cast<BYTE>(launcher));
}

int slideGem(signed char dx, signed char dy, signed char step, BYTE lastCell, BYTE& pushedCell)
{
    Sprite* gem = boardCells[InFlightSlot];
    const bool forward = dx > 0 || dy > 0;
    const auto onLine = [&](int cell) { return forward ? cell <= lastCell : cell >= lastCell; };
    int m = cellAt(static_cast<SHORT>(gem->x + SubStepsPerCell * dx),
                   static_cast<SHORT>(gem->y + SubStepsPerCell * dy));
    while (onLine(m) && boardCells[m] == nullptr) {
        travelOneCell(gem, nullptr, dx, dy);
        m += step;
    }
    while (onLine(m + step) && boardCells[m + step] == nullptr) {
        boardCells[m + step] = boardCells[m];
        boardCells[m] = nullptr;
        m += step;
        Sprite* pushed = boardCells[m];
        travelOneCell(gem, pushed, dx, dy);
        pushedCell = static_cast<BYTE>(cellAt(pushed->x, pushed->y));
    }
    const int restingCell = cellAt(gem->x, gem->y);
    boardCells[restingCell] = gem;
    return restingCell;
}
