// The engine's objects for the main window: the display and the image bank
// the game's scene draws with, and the slot arrays.
#pragma once

#include "engine/display.h"
#include "engine/image_bank.h"
#include "platform/api/shell.h"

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

extern Display display;
extern ImageBank imageBank;

// In start-up order (display, image bank with its blank frame, slot arrays,
// scene, catalogue); stopEngine releases them in shutdown order.
void startEngine();
// The same for a scene nobody sees (the verifier's): undrawn (undrawScene),
// and no picture loaded, as nothing measures or draws one; the image bank
// holds only the status line's frame, where the rules still write their
// message.
void startUndrawnEngine();
void stopEngine();
