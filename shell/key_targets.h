// Where the device's keyboard cursor may rest: the title's two buttons while
// the title shows, else the 44 launchers round the board.
#pragma once

#include "platform/api/program.h"

device::KeyTargets keyTargets();
