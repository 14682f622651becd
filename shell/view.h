// Drawing the scene and the title picture into the main window. The show
// functions take the window's DC with GetDC and release it right after.
#pragma once

#include "game/application.h"
#include "game/engine_setup.h"
#include "platform/api/shell.h"
#include "platform/api/types.h"

// The scene's back buffer at client (0, SceneClientY).
void drawScene(HDC dc);
// The title picture at client (0, 2).
void drawTitle(HDC dc);

// showScene and blackenTopStrip are in game/application.h.
void showTitle();
