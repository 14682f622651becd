// Writing the saved-state record at shutdown.
#include <cstddef>
#include <cstring>

#include "game/board.h"
#include "game/game_state.h"
#include "platform/api/registry.h"
#include "store/bytes.h"
#include "store/saved_state.h"
#include "store/top_ten.h"

namespace {

void putOptions(BYTE* to)
{
    // While the demo plays, gameType is the demo's Unicolor; the player's
    // own type waits in savedGameType.
    to[record::GameType] = demoRunning ? savedGameType : gameType;
    to[record::Level] = level;
    to[record::Sound] = soundOn;
    to[record::Autorun] = autorun;
    std::memcpy(to + record::Reserved, loadedRecord + record::Reserved, record::ReservedSize);
}

void putGame(BYTE* to)
{
    putU32(to + record::Score, score);
    to[record::RoundAttempts] = roundAttempts;
    to[record::AttemptsLeft] = attemptsLeft;
    std::memcpy(to + record::NextSideColours, nextSideColour, 4);
    for (int side = 0; side < SideCount; ++side) {
        const auto first = static_cast<std::size_t>(LaunchersPerSide * side);
        const bool launchersExist = launcherSlots != nullptr && launcherSlots[first] != nullptr;
        to[record::SideColours + side] =
            launchersExist ? currentSideColour(side) : record::Absent;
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

}  // namespace

void saveState()
{
    BYTE buffer[record::Size] = {};
    if (gameInProgress) {
        putGame(buffer);
        writeTopTenTables(buffer + record::Tables);
    } else {
        std::memcpy(buffer, loadedRecord, record::Size);
    }
    putOptions(buffer);

    DWORD disposition = 0;
    HKEY key = openStoreKey(disposition);
    if (key == nullptr) {
        return;
    }
    if (disposition == REG_OPENED_EXISTING_KEY) {
        RegSetValueExW(key, record::StoreValue, 0, REG_BINARY, buffer, record::Size);
    }
    RegCloseKey(key);
}
