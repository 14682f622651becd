// The state written at exit.
#include <cstring>

#include "game/game_state.h"
#include "store/saved_state.h"

void saveState()
{
    BYTE buffer[record::Size] = {};
    if (gameInProgress) {
        putGame(buffer);
    } else {
        std::memcpy(buffer, loadedRecord, record::Size);
    }
    writeRecord(buffer);
}
