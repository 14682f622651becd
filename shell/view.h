// Drawing the scene and the title picture into the main window. The show
// functions take the window's DC with GetDC and release it right after.
#pragma once

#include "game/application.h"
#include "platform/api/shell.h"
#include "platform/api/types.h"

// The main window's client area: the screen below the navigation bar (whose
// foot is ClientScreenY) and above the menu bar.
constexpr int ClientScreenY = 26;
constexpr int ClientWidth = 240;
constexpr int ClientHeight = 320 - ClientScreenY - MenuBarHeight;

// The scene fills the client area from (0, SceneClientY): a tap at client
// (x, y) is scene point (x, y - SceneClientY).
constexpr int SceneClientY = 3;
constexpr int SceneWidth = ClientWidth;
constexpr int SceneHeight = ClientHeight - SceneClientY;

// The scene's back buffer at client (0, SceneClientY).
void drawScene(HDC dc);
// The title picture at client (0, 2).
void drawTitle(HDC dc);

// showScene and blackenTopStrip are in game/application.h.
void showTitle();
