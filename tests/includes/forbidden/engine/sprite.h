// The engine reaches up into the rules.
#include "platform/api/types.h"
#include "game/board.h"
