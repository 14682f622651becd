// The state written at exit. It is in a file of its own, so that a test can
// link a saveState of its own.
#include "store/saved_state.h"

void saveState() { saveProgress(); }
