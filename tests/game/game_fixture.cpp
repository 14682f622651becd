#include "game_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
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
#include "platform/device/services.h"
#include "resources/resource_ids.h"
#include "resources/resource_table.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "store/top_ten.h"

int gameOverDialogs;


namespace {

// No sound device: a virtual clock that sleeping advances at once, a record
// of the cues, and key presses handed over only once the program waits for
// input (a message box's loop). Waiting with nothing to give would never end:
// the test stops there.
class TestHost : public device::Host {
public:
    std::uint32_t now() override { return clock; }
    void idle(std::uint32_t milliseconds) override
    {
        if (milliseconds != WaitForever) {
            clock += milliseconds;
            return;
        }
        if (keysWhenWaiting.empty()) {
            std::fprintf(stderr, "the program waits for input that no test gives\n");
            std::abort();
        }
        ready.push_back(keysWhenWaiting.front());
        keysWhenWaiting.pop_front();
    }
    bool pollEvent(device::InputEvent& event) override
    {
        if (ready.empty()) {
            return false;
        }
        event = ready.front();
        ready.pop_front();
        return true;
    }
    void playSound(const std::uint8_t* /*wave*/, std::size_t /*size*/, unsigned id) override
    {
        sounds.push_back(id);
    }

    std::uint32_t clock = 0;
    std::vector<unsigned> sounds;
    std::deque<device::InputEvent> keysWhenWaiting;
    std::deque<device::InputEvent> ready;
};

TestHost testHost;
std::vector<HandledMessage> handledMessages;
std::string storeFolder;

constexpr COLORREF NothingTransparent = 0xFFFFFFFF;

void paint(HWND window)
{
    PAINTSTRUCT paintStruct;
    HDC dc = BeginPaint(window, &paintStruct);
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
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_LBUTTONDOWN:
        handledMessages.push_back({message, wParam});
        if (demoRunning) {
            stopDemoForTap();
        } else {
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
    default:
        return DefWindowProcW(window, message, wParam, lParam);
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

void GameTest::SetUp()
{
    testHost = TestHost{};
    handledMessages.clear();
    gameOverDialogs = 0;
    resetProgramGlobals();
    device::setHost(&testHost);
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
    takeQueue();
}

void GameTest::TearDown()
{
    stopEngine();
    device::stopDevice();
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
        const char ch = rows.at(static_cast<std::size_t>(cell / 11)).at(cell % 11);
        if (ch != '.') {
            spawnBoardGem(static_cast<BYTE>(cell), static_cast<BYTE>(ch - '0'));
        }
    }
    runFrames(10, 0);
    updateLaunchers();
}

void GameTest::setSideColours(BYTE top, BYTE right, BYTE bottom, BYTE left)
{
    const BYTE colours[4] = {top, right, bottom, left};
    for (int launcher = 0; launcher < LauncherCount; ++launcher) {
        const SpriteTemplate* gem = catalogue[LauncherGemEntry + colours[launcher / 11]];
        launcherSlots[launcher]->colour = gem->colour;
        launcherSlots[launcher]->frames = gem->frames;
        launcherSlots[launcher]->dirty = 1;
    }
}

BYTE GameTest::sideColour(int side) { return currentSideColour(side); }

void GameTest::shoot(BYTE launcher) { playMove(launcherX(launcher), launcherY(launcher)); }

void GameTest::queueTapOn(BYTE launcher)
{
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

const std::vector<unsigned>& GameTest::cues() { return testHost.sounds; }

namespace {

void answerWhenWaiting(int virtualKey)
{
    device::InputEvent down;
    down.kind = device::InputEvent::Kind::KeyDown;
    down.key = virtualKey;
    testHost.keysWhenWaiting.push_back(down);
}

}  // namespace

void GameTest::pressKeyWhenWaiting(int virtualKey) { answerWhenWaiting(virtualKey); }

int GameTest::pumpMessages(int limit)
{
    int dispatched = 0;
    MSG message;
    while (dispatched < limit && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
        ++dispatched;
    }
    return dispatched;
}

std::vector<MSG> GameTest::takeQueue()
{
    std::vector<MSG> queued;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        queued.push_back(message);
    }
    return queued;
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

// In place of the program's game-over dialog (shell/game_over.cpp): the real
// dialog opens, counted, and is answered with Return, as is the name dialog
// that follows when the score enters the level's table.
void openGameOverDialog()
{
    ++gameOverDialogs;
    answerWhenWaiting(VK_RETURN);
    if (scoreEntersTopTen()) {
        answerWhenWaiting(VK_RETURN);
    }
    runGameOverDialog();
}
