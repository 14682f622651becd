/*
 * Runs the program from start to exit: one main window, its message loop and the dispatch of its
 * messages to the game and the shell. WinMain resets the globals, creates the window, starts the
 * engine, then either shows a replay or loads the saved state and goes on to a game or the title.
 * From there work arrives as messages, many of them posted by the game to its own window. The
 * globals titleShowing, titleBitmap and scene decide what a paint draws. Destroying the window
 * posts the quit message that ends the loop, and the engine stops after that.
 */
#include "shell/main_window.h"

#include <cstring>

#include "engine/catalogue.h"
#include "engine/display.h"
#include "engine/image_bank.h"
#include "engine/scene.h"
#include "game/application.h"
#include "game/board.h"
#include "game/demo.h"
#include "game/game_state.h"
#include "resources/resource_ids.h"
#include "shell/commands.h"
#include "shell/dialogs.h"
#include "shell/shell_state.h"
#include "shell/view.h"
#include "shell/watching.h"
#include "store/saved_state.h"

namespace {

// Counted in characters with the terminator, as LoadStringW takes it; a longer string is cut to
// fit.
constexpr int NameCapacity = 100;

// Either bitmap may still be null when a paint arrives; nothing is drawn then, but BeginPaint and
// EndPaint still run, since without them the window stays invalid and WM_PAINT keeps coming.
void paintWindow(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (titleShowing) {
        if (titleBitmap != nullptr) {
            drawTitle(dc);
        }
    } else if (scene.bitmap != nullptr) {
        // The whole scene is marked dirty, whatever part of the window asked for the paint, and
        // drawScene comes last so that it copies the finished buffer.
        scene.dirtyRect = {0, 0, scene.width, scene.height};
        collectOverlapping(&scene);
        redrawDirty(&scene);
        drawScene(dc);
    }
    EndPaint(window, &paint);
}

void destroyMainWindow()
{
    if (titleBitmap != nullptr) {
        DeleteObject(titleBitmap);
    }
    // A run that shows a replay never loaded the saved state, so it must not write its own over it
    // here.
    if (!watchingReplay()) {
        saveStateAsKept();
    }
    DestroyWindow(menuBar);
    PostQuitMessage(0);
}

int runMessageLoop()
{
    HACCEL accelerators = LoadAcceleratorsW(appInstance, MAKEINTRESOURCEW(IDA_ACCELERATORS));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        // A nonzero result means the key has already gone to the window as a command; dispatching
        // it too would handle it twice.
        if (!TranslateAcceleratorW(message.hwnd, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

}  // namespace

void resetProgramGlobals()
{
    resetEngineGlobals();
    resetGameGlobals();
    resetShellGlobals();
    resetStoreGlobals();
    resetWatching();
    // The top-ten dialog takes this hold when it opens and gives it back on OK, so a run that
    // ended with the dialog open would leave it set for the next.
    releaseOptionsToKeep();
}

int WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPWSTR /*commandLine*/,
            int showCommand)
{
    resetProgramGlobals();
    // Fails before the engine has started, so this return needs no stopEngine; the returns below
    // get it from engineRun's destructor.
    if (!initInstance(instance, showCommand)) {
        return 0;
    }
    startEngine();
    // The engine goes after the loop, and also when the host stops the run
    // from inside it (an exception out of its idle).
    struct EngineRun {
        ~EngineRun() { stopEngine(); }
    } engineRun;
    if (watchingReplay()) {
        if (!startWatching()) {
            return 1;
        }
        return runMessageLoop();
    }
    loadState();
    if (autorun) {
        resumeOrStartNewGame(mainWindow);
    } else {
        // Set before the message is posted, so that a paint handled ahead of MSG_SHOW_TITLE
        // already takes the title's branch.
        titleShowing = 1;
        PostMessageW(mainWindow, MSG_SHOW_TITLE, 0, 0);
    }
    return runMessageLoop();
}

// Returns false both when another instance is already running, which is brought forward instead,
// and when the window cannot be created. appInstance is set first because the strings, the class
// and the menu bar all load from it.
bool initInstance(HINSTANCE instance, int showCommand)
{
    appInstance = instance;
    WCHAR className[NameCapacity];
    WCHAR title[NameCapacity];
    LoadStringW(appInstance, IDS_CLASS_NAME, className, NameCapacity);
    LoadStringW(appInstance, IDS_TITLE, title, NameCapacity);

    HWND running = FindWindowW(className, title);
    if (running != nullptr) {
        // The device's convention: the low bit asks to bring the window forward.
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(running) | 1));
        PostMessageW(running, WM_PAINT, 0, 0);
        return false;
    }

    registerMainClass(appInstance, className);
    // WM_CREATE is handled inside this call: menuBar is set by the time it returns, while
    // mainWindow is still null during the handler.
    mainWindow =
        CreateWindowExW(0, className, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, appInstance, nullptr);
    if (mainWindow == nullptr) {
        return false;
    }
    RECT rect;
    GetWindowRect(mainWindow, &rect);
    if (menuBar != nullptr) {
        // The rectangle's right edge passes as the width, its bottom less the bar as the height.
        MoveWindow(mainWindow, rect.left, rect.top, rect.right, rect.bottom - MenuBarHeight, FALSE);
    }
    ShowWindow(mainWindow, showCommand);
    // Sends the first WM_PAINT straight to the procedure, before WinMain has started the engine.
    UpdateWindow(mainWindow);
    return true;
}

void registerMainClass(HINSTANCE instance, LPCWSTR className)
{
    WNDCLASSW windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_ORBSHIFT));
    // The background is erased to black, which shows wherever neither the scene nor the title
    // picture is drawn.
    windowClass.hbrBackground = GetStockObject(BLACK_BRUSH);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
}

// Takes the window as a parameter because mainWindow is not assigned yet during WM_CREATE. Null on
// failure, and initInstance then leaves the window's size alone.
HWND createMenuBar(HWND window)
{
    SHMENUBARINFO info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.hwndParent = window;
    info.nToolBarId = IDR_MENU_BAR;
    info.hInstRes = appInstance;
    return SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
}

LRESULT mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: menuBar = createMenuBar(window); return 0;
    case WM_DESTROY: destroyMainWindow(); return 0;
    // The host may end the program without a close (a page hidden): the
    // close's save, and the game goes on.
    case WM_ENDSESSION:
        if (wParam != 0) {
            saveStateAsKept();
        }
        return 0;
    case WM_SETFOCUS: GXResume(); return 0;
    case WM_KILLFOCUS: GXSuspend(); return 0;
    case WM_PAINT: paintWindow(window); return 0;
    case WM_WININICHANGE:
        SHHandleWMSettingChange(window, wParam, lParam, &shellActivateInfo);
        return 0;
    case WM_COMMAND:
        // While a replay is shown, just these two commands get through, so the player can leave
        // but not change the game. The low word is the command's id; the high word tells where it
        // came from.
        if (watchingReplay() && LOWORD(wParam) != IDM_EXIT && LOWORD(wParam) != IDOK) {
            return 0;
        }
        return handleCommand(window, wParam, lParam);
    case WM_INITMENUPOPUP: handleInitMenuPopup(); return 0;
    case WM_LBUTTONDOWN:
        if (watchingReplay()) {
            return 0;
        }
        // The casts to SHORT keep the sign of coordinates left of or above the client area: an
        // lParam of 0x0010FFFF gives x = -1 and y = 16, not x = 65535.
        handleTap(static_cast<SHORT>(LOWORD(static_cast<WPARAM>(lParam))),
                  static_cast<SHORT>(HIWORD(static_cast<WPARAM>(lParam))));
        return 0;
    case MSG_NEW_GAME: handleNewGame(static_cast<DWORD>(wParam)); return 0;
    case MSG_SHOW_TITLE: handleShowTitle(); return 0;
    case MSG_DEMO_MOVE: playDemoMove(LOBYTE(wParam)); return 0;
    case MSG_REPLAY_STEP: handleReplayStep(); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}
