// Drawing the scene and the title picture into the main window. The show
// functions take the window's DC with GetDC and release it right after.
#pragma once

#include "platform/api/types.h"

// The scene is shown at client (0, SceneClientY): a tap at client (x, y) is
// scene point (x, y - SceneClientY).
constexpr int SceneClientY = 3;

// The scene's back buffer at client (0, SceneClientY).
void drawScene(HDC dc);
// The title picture at client (0, 2).
void drawTitle(HDC dc);

void showScene();
void showTitle();
// Clears client rows 0..11: above the scene and the top of the title picture.
void blackenTopStrip();
