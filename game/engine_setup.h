// The engine's objects for the main window: the display and the image bank
// the game's scene draws with, and the slot arrays.
#pragma once

#include "engine/display.h"
#include "engine/image_bank.h"

extern Display display;
extern ImageBank imageBank;

// In start-up order (display, image bank with its blank frame, slot arrays,
// scene, catalogue); stopEngine releases them in shutdown order.
void startEngine();
void stopEngine();
