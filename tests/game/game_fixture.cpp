/*
 * Builds a fresh device, main window and engine for each test and gives the tests short ways to
 * set up a board, make moves and read the result. Moves go straight to playMove, or as queued taps
 * that reach it through testWindowProc once something dispatches them. The feed, the host and the
 * list of handled messages are shared by the static methods and replaced or emptied in SetUp.
 */
#include "game_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/catalogue.h"
#include "engine/display.h"
#include "engine/image_bank.h"
#include "engine/scene.h"
#include "game/application.h"
#include "game/board.h"
#include "game/demo.h"
#include "game/game_state.h"
#include "game/moves.h"
#include "game/new_game.h"
#include "platform/api/device.h"
#include "platform/device/host.h"
#include "platform/device/start.h"
#include "platform/host/headless/headless_host.h"
#include "resources/resource_ids.h"
#include "resources/resource_table.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "tests/support/headless_feed.h"

namespace {

// The device runs on the headless host; its feed answers the program's waits
// for input (a message box's loop) with the keys a test gave.
std::optional<device::HeadlessFeed> feed;
std::optional<device::HeadlessHost> host;
std::vector<HandledMessage> handledMessages;
std::string storeFolder;

// A COLORREF made of three colour bytes has a zero top byte, so no pixel matches this value and
// the whole image is copied.
constexpr COLORREF NothingTransparent = 0xFFFFFFFF;

void paint(HWND window)
{
    PAINTSTRUCT paintStruct;
    HDC dc = BeginPaint(window, &paintStruct);
    // Marking the whole scene dirty redraws every visible sprite, changed or not, and so steps
    // their animations too. The image goes to y = 3 in the window, which is why taps are shifted
    // by 3.
    scene.dirtyRect = {0, 0, scene.width, scene.height};
    collectOverlapping(&scene);
    redrawDirty(&scene);
    TransparentImage(dc, 0, 3, scene.width, scene.height, scene.bitmap, 0, 0, scene.width,
                     scene.height, NothingTransparent);
    EndPaint(window, &paintStruct);
}

// The main window's game messages, handled as the shell handles them.
LRESULT testWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: paint(window); return 0;
    case WM_LBUTTONDOWN:
        // Recorded before it is handled, so that messages dispatched from within the move come
        // after it in the list.
        handledMessages.push_back({message, wParam});
        if (demoRunning) {
            stopDemoForTap();
        } else {
            // The casts to SHORT keep the sign of a coordinate left of or above the client area.
            playMove(static_cast<SHORT>(LOWORD(static_cast<WPARAM>(lParam))),
                     static_cast<SHORT>(HIWORD(static_cast<WPARAM>(lParam)) - 3));
        }
        return 0;
    case MSG_NEW_GAME:
        handledMessages.push_back({message, wParam});
        startNewGame(static_cast<int>(wParam));
        return 0;
    case MSG_DEMO_MOVE:
        handledMessages.push_back({message, wParam});
        playDemoMove(LOBYTE(wParam));
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND makeWindow(LPCWSTR className, WNDPROC procedure, DWORD style)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = appInstance;
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, className, style, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, appInstance, nullptr);
}

std::string makeStoreFolder()
{
    char folder[] = "/tmp/orbshift-game-test-XXXXXX";
    return mkdtemp(folder) != nullptr ? folder : "/tmp";
}

}  // namespace

// The order matters: the host keeps a pointer to the feed, the device needs its host and resources
// before it starts, and makeWindow uses appInstance, which the started device supplies.
void GameTest::SetUp()
{
    feed.emplace();
    host.emplace(&*feed);
    handledMessages.clear();
    gameOverDialogs = 0;
    resetProgramGlobals();
    device::setHost(&*host);
    device::installResources(programResources());
    storeFolder = makeStoreFolder();
    device::StartOptions options;
    options.storeFolder = storeFolder;
    options.trace = traceWanted();
    device::startDevice(options);

    appInstance = device::programInstance();
    mainWindow = makeWindow(L"GameTestWindow", testWindowProc, WS_VISIBLE);
    menuBar = makeWindow(L"GameTestMenuBar", DefWindowProcW, 0);
    startEngine();
    soundOn = 1;
    // Drops what start-up has queued, so that pumpMessages counts only the test's own messages.
    takeQueue();
}

void GameTest::TearDown()
{
    EXPECT_FALSE(feed->stepsLeft()) << "a key for a wait that never came";
    stopEngine();
    device::stopDevice();
    device::setHost(nullptr);
    // With an error code, remove_all reports a failure there instead of throwing out of the
    // teardown.
    std::error_code ignored;
    std::filesystem::remove_all(storeFolder, ignored);
}

void GameTest::newGame(int seed, BYTE type, BYTE gameLevel)
{
    gameType = type;
    level = gameLevel;
    startNewGame(seed);
}

void GameTest::setBoard(const std::vector<std::string>& rows)
{
    for (int cell = 0; cell < CellCount; ++cell) {
        if (boardCells[cell] != nullptr) {
            removeSprite(&scene, boardCells[cell]);
            boardCells[cell] = nullptr;
        }
    }
    boardCells[InFlightSlot] = nullptr;
    for (int cell = 0; cell < CellCount; ++cell) {
        // Cell 25 is row 2, column 3. A row that is too short makes at() throw instead of reading
        // past its end.
        const char ch = rows.at(static_cast<std::size_t>(cell / 11)).at(cell % 11);
        if (ch != '.') {
            spawnBoardGem(static_cast<BYTE>(cell), static_cast<BYTE>(ch - '0'));
        }
    }
    // Ten frames bring the new gems to their resting position before the launchers are updated.
    runFrames(10, 0);
    updateLaunchers();
}

void GameTest::setSideColours(BYTE top, BYTE right, BYTE bottom, BYTE left)
{
    const BYTE colours[4] = {top, right, bottom, left};
    for (int launcher = 0; launcher < LauncherCount; ++launcher) {
        // Launchers are numbered side by side, eleven to each: launcher 14 gives 14 / 11 = 1, the
        // right side. The sprite's source stays as it was, so entryOf still reports the old entry.
        const SpriteTemplate* gem = catalogue[LauncherGemEntry + colours[launcher / 11]];
        launcherSlots[launcher]->colour = gem->colour;
        launcherSlots[launcher]->frames = gem->frames;
        // A new colour or set of frames does not count as a change by itself, so the flag is
        // needed for a redraw.
        launcherSlots[launcher]->dirty = 1;
    }
}

BYTE GameTest::sideColour(int side) { return currentSideColour(side); }

void GameTest::shoot(BYTE launcher) { playMove(launcherX(launcher), launcherY(launcher)); }

void GameTest::queueTapOn(BYTE launcher)
{
    // Adds the 3 that testWindowProc takes off again: a launcher at y = 100 is tapped at 103.
    const auto clientY = static_cast<WORD>(launcherY(launcher) + 3);
    PostMessageW(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON,
                 static_cast<LPARAM>(MAKELPARAM(launcherX(launcher), clientY)));
}

std::string GameTest::board()
{
    std::string cells;
    for (int cell = 0; cell < CellCount; ++cell) {
        const Sprite* gem = boardCells[cell];
        cells += gem != nullptr ? static_cast<char>('0' + gem->colour) : '.';
    }
    return cells;
}

int GameTest::gemsOfColour(int colour)
{
    int gems = 0;
    for (int cell = 0; cell < CellCount; ++cell) {
        gems += boardCells[cell] != nullptr && boardCells[cell]->colour == colour ? 1 : 0;
    }
    return gems;
}

std::vector<unsigned> GameTest::cues()
{
    std::vector<unsigned> ids;
    for (const device::SoundCue& cue : host->sounds()) {
        ids.push_back(cue.resourceId);
    }
    return ids;
}

void GameTest::pressKeyWhenWaiting(int virtualKey)
{
    // The key is pushed only when the program waits, one wait for each call. The lambda copies
    // virtualKey because it runs after this method has returned.
    feed->whenWaiting(
        [virtualKey] { host->push(device::key(device::InputEvent::Kind::KeyDown, virtualKey)); });
}

int GameTest::pumpMessages(int limit)
{
    int dispatched = 0;
    MSG message;
    // The limit is tested first, so no message is taken off the queue without being dispatched. It
    // also ends the loop when handlers keep posting new messages.
    while (dispatched < limit && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
        ++dispatched;
    }
    return dispatched;
}

const std::vector<HandledMessage>& GameTest::handled() { return handledMessages; }

int GameTest::entryOf(const Sprite* sprite)
{
    for (int entry = 0; entry < CatalogueSize; ++entry) {
        if (sprite != nullptr && sprite->source == catalogue[entry]) {
            return entry;
        }
    }
    return -1;
}
