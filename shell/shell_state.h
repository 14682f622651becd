// The application shell's objects, created at start-up and kept for the run;
// the windows the game rules use are declared in game/application.h.
// The engine defines the objects its free functions use by name (the game's
// scene, catalogue, statusLineFrame and frameDelayMs).
#pragma once

#include "engine/catalogue.h"
#include "engine/scene.h"
#include "game/application.h"
#include "game/engine_setup.h"
#include "platform/api/device.h"

extern SHACTIVATEINFO shellActivateInfo;
extern HBITMAP titleBitmap;

// These objects as at program start: every one null or zero.
void resetShellGlobals();
