#include "store/saved_state.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <vector>

#include "game/board.h"
#include "game/game_state.h"
#include "platform/api/clock.h"
#include "platform/api/registry.h"
#include "store/bytes.h"
#include "store/replay_keeping.h"
#include "store/top_ten.h"

BYTE loadedRecord[record::Size];

void resetStoreGlobals()
{
    std::memset(loadedRecord, 0, sizeof loadedRecord);
    std::memset(topTenTables, 0, sizeof topTenTables);
    std::memset(contestCodeText, 0, sizeof contestCodeText);
}

namespace {

using record::StoreKey;
constexpr const WCHAR* StoreKeyClass = L"Binary";
using record::StoreValue;

bool gameEnded = false;   // the board shows a finished game
DWORD lastWriteTick = 0;  // when the record was last read or written

HKEY openStoreKey(DWORD& disposition)
{
    HKEY key = nullptr;
    disposition = 0;
    WCHAR keyClass[8];
    std::wcscpy(keyClass, StoreKeyClass);
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, StoreKey, 0, keyClass, REG_OPTION_NON_VOLATILE, 0,
                        nullptr, &key, &disposition) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

void setDefaultOptions()
{
    gameType = 1;
    level = 0;
    soundOn = 1;
    autorun = 0;
    clearTopTenTables();
}

void takeOptions(const BYTE* from)
{
    gameType = settledGameType(from[record::GameType]);
    level = settledLevel(from[record::Level]);
    soundOn = from[record::Sound] != 0 ? 1 : 0;
    autorun = from[record::Autorun] != 0 ? 1 : 0;
    readTopTenTables(from + record::Tables);
}

void putOptions(BYTE* to)
{
    // While the demo plays, gameType is the demo's Unicolor; the player's
    // own type waits in savedGameType. Once a daily challenge's game has
    // ended, the player's own type and level are kept, not the challenge's.
    const bool challengeOver = challengeGameType != 0 && gameEnded;
    to[record::GameType] =
        demoRunning ? savedGameType : (challengeOver ? playersGameType : gameType);
    to[record::Level] = challengeOver ? playersLevel : level;
    to[record::Sound] = soundOn;
    to[record::Autorun] = autorun;
    std::memcpy(to + record::Reserved, loadedRecord + record::Reserved, record::ReservedSize);
}

}  // namespace

void putGameOnBoard(BYTE* to)
{
    putU32(to + record::Score, score);
    to[record::RoundAttempts] = roundAttempts;
    to[record::AttemptsLeft] = attemptsLeft;
    std::memcpy(to + record::NextSideColours, nextSideColour, 4);
    for (int side = 0; side < SideCount; ++side) {
        const auto first = static_cast<std::size_t>(LaunchersPerSide * side);
        const bool launchersExist = launcherSlots != nullptr && launcherSlots[first] != nullptr;
        to[record::SideColours + side] = launchersExist ? currentSideColour(side) : record::Absent;
    }
    for (int cell = 0; cell < CellCount; ++cell) {
        BYTE colour = record::Absent;
        if (boardCells != nullptr) {
            const Sprite* gem = boardCells[cell];
            colour = gem != nullptr ? static_cast<BYTE>(gem->colour) : record::EmptyCell;
        }
        to[record::Cells + cell] = colour;
    }
}

void putKeptGame(BYTE* to)
{
    if (gameInProgress) {
        putGameOnBoard(to);
    } else {
        std::memcpy(to, loadedRecord, record::Size);
    }
}

// Options and tables as they are now, then the record to the store with
// its game's replay. A key that had to be created now is left without a
// value.
void writeRecord(BYTE* buffer)
{
    putOptionsAndTables(buffer);
    storeRecord(buffer);
}

void putOptionsAndTables(BYTE* to)
{
    putOptions(to);
    writeTopTenTables(to + record::Tables);
}

void storeRecord(const BYTE* buffer)
{
    lastWriteTick = GetTickCount();
    DWORD disposition = 0;
    HKEY key = openStoreKey(disposition);
    if (key == nullptr) {
        return;
    }
    if (disposition == REG_OPENED_EXISTING_KEY) {
        keepSavedGameReplay(buffer, [&] {
            return RegSetValueExW(key, StoreValue, 0, REG_BINARY, buffer, record::Size) ==
                   ERROR_SUCCESS;
        });
    }
    RegCloseKey(key);
}

BYTE settledGameType(BYTE type)
{
    if (type < 1) {
        return 1;
    }
    return type > 4 ? 4 : type;
}

BYTE settledLevel(BYTE value) { return value > 2 ? 2 : value; }

bool readStoredRecord(BYTE* read)
{
    DWORD disposition = 0;
    HKEY key = openStoreKey(disposition);
    // A new key, or none at all, holds no record.
    LONG result = ERROR_FILE_NOT_FOUND;
    if (key != nullptr && disposition == REG_OPENED_EXISTING_KEY) {
        DWORD size = record::Size;
        DWORD type = 0;
        result = RegQueryValueExW(key, StoreValue, nullptr, &type, read, &size);
        if (result == ERROR_MORE_DATA) {
            // Longer than a record (written elsewhere): its first bytes are the record.
            std::vector<BYTE> whole(size);
            result = RegQueryValueExW(key, StoreValue, nullptr, &type, whole.data(), &size);
            std::memcpy(read, whole.data(), std::min<std::size_t>(size, record::Size));
        }
    }
    if (key != nullptr) {
        RegCloseKey(key);
    }
    return result == ERROR_SUCCESS;
}

void loadState()
{
    BYTE read[record::Size] = {};
    if (readStoredRecord(read)) {
        std::memcpy(loadedRecord, read, record::Size);
        takeOptions(loadedRecord);
        tidyTopTenReplays();
    } else {
        // No record, or none readable: keep a stored value untouched until
        // the next save, and play with the defaults meanwhile.
        setDefaultOptions();
    }
    settleSavedGameReplay();
    lastWriteTick = GetTickCount();
}

void saveProgress()
{
    BYTE buffer[record::Size] = {};
    // A player's game that is over, played or resumed, is kept as none.
    const bool playersGameOver = gameEnded && !demoRunning;
    if (!playersGameOver) {
        putKeptGame(buffer);
    }
    writeRecord(buffer);
}

void saveProgressAfterMove()
{
    if (gameInProgress && !gameEnded && GetTickCount() - lastWriteTick >= ProgressIntervalMs) {
        saveProgress();
    }
}

void noteGameEnded() { gameEnded = true; }
bool gameHasEnded() { return gameEnded; }
void noteGameStarted() { gameEnded = false; }
