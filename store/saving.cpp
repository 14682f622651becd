// The state written at exit.
#include "store/saved_state.h"

void saveState()
{
    BYTE buffer[record::Size] = {};
    putKeptGame(buffer);
    writeRecord(buffer);
}
