#include "game/demo.h"

#include "engine/scene.h"
#include "game/application.h"
#include "game/board.h"
#include "game/game_state.h"
#include "game/moves.h"
#include "game/sound_cue.h"
#include "platform/api/clock.h"
#include "platform/api/shell.h"
#include "platform/api/windows.h"
#include "resources/resource_ids.h"

const BYTE demoMoves[DemoMoveCount] = {
    21, 24, 14, 17, 16, 9,  24, 26, 27, 27,  //
    6,  28, 13, 29, 30, 32, 31, 17, 16, 2,   //
    3,  37, 31, 13, 13, 1,  29, 29, 16, 1,   //
    2,  22, 15, 11, 21, 14, 7,  29, 19, 22,  //
    21, 13, 26, 32, 40, 10, 18, 3,  26, 16,
};

namespace {

constexpr BYTE PlayFrameDelay = 33;
constexpr BYTE DemoFrameDelay = 50;
constexpr WPARAM DemoSeed = 1;
constexpr WPARAM TickCountSeed = 0;
// The input ranges a move drains: messages 1 to 1000 but WM_PAINT and
// WM_CLOSE. A close of the window during a move stays queued, so that the
// program still ends (and saves) when it is closed at any moment.
constexpr UINT BeforePaintFirst = WM_CREATE;
constexpr UINT BeforePaintLast = WM_GETTEXTLENGTH;
constexpr UINT AfterCloseFirst = WM_CLOSE + 1;
constexpr UINT AfterCloseLast = 1000;

void post(UINT message, WPARAM wParam) { PostMessageW(mainWindow, message, wParam, 0); }

void enterDemoSettings()
{
    frameDelayMs = DemoFrameDelay;
    gameInProgress = 0;
    savedGameType = gameType;
    gameType = Unicolor;
}

void leaveDemoSettings()
{
    frameDelayMs = PlayFrameDelay;
    gameType = savedGameType;
    demoRunning = 0;
}

void startDemo()
{
    titleShowing = 0;
    demoRunning = 1;
    demoPosition = 0;
    post(WM_PAINT, 0);
    post(MSG_NEW_GAME, DemoSeed);
    post(MSG_DEMO_MOVE, demoMoves[0]);
}

bool takeInput(MSG& message)
{
    return PeekMessageW(&message, mainWindow, BeforePaintFirst, BeforePaintLast, PM_REMOVE) ||
           PeekMessageW(&message, mainWindow, AfterCloseFirst, AfterCloseLast, PM_REMOVE);
}

bool stopsDemo(const MSG& message)
{
    return message.message == WM_LBUTTONDOWN || message.message == WM_CANCELMODE;
}

// Input for the main window is taken and dropped up to the first stopping
// message; the menu bar's is only looked at, so that a tap there still opens
// its menu.
bool demoInterrupted()
{
    MSG message;
    while (takeInput(message)) {
        if (stopsDemo(message)) {
            return true;
        }
    }
    return PeekMessageW(&message, menuBar, 0, 0xFFFF, PM_NOREMOVE) && stopsDemo(message);
}

void stopDemoAfterMove()
{
    leaveDemoSettings();
    post(MSG_NEW_GAME, TickCountSeed);
}

// After the last move the same game starts again on its seed.
void postNextDemoMove()
{
    ++demoPosition;
    if (demoPosition == DemoMoveCount) {
        demoPosition = 0;
        post(MSG_NEW_GAME, DemoSeed);
    }
    Sleep(PauseBetweenDemoMoves);
    post(MSG_DEMO_MOVE, demoMoves[demoPosition]);
}

}  // namespace

void startDemoFromTitle()
{
    enterDemoSettings();
    blackenTopStrip();
    playCue(IDW_CLICK);
    startDemo();
}

void startDemoFromMenu()
{
    if (gameInProgress && !confirmLosingGame(mainWindow)) {
        return;
    }
    enterDemoSettings();
    if (titleShowing) {
        blackenTopStrip();
    }
    startDemo();
}

void playDemoMove(BYTE launcher) { playMove(launcherX(launcher), launcherY(launcher)); }

void drainMoveInput()
{
    if (!demoRunning) {
        MSG message;
        while (takeInput(message)) {
        }
        return;
    }
    if (demoInterrupted()) {
        stopDemoAfterMove();
    } else {
        postNextDemoMove();
    }
}

void stopDemoForTap()
{
    leaveDemoSettings();
    post(WM_PAINT, 0);
    post(MSG_NEW_GAME, TickCountSeed);
}
