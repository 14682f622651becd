// The title picture: the name, a board in play, and the DEMO and PLAY buttons.
#pragma once

#include "tools/art/image.h"

constexpr int TitleWidth = 240;
constexpr int TitleHeight = 270;

// The buttons' rectangles in picture coordinates, bounds included: the game
// shows the picture at client (0, 2) and takes taps at client y 239..259.
struct PixelRect {
    int left;
    int top;
    int right;
    int bottom;
};
constexpr PixelRect DemoButton = {12, 237, 67, 257};
constexpr PixelRect PlayButton = {179, 237, 224, 257};

Image drawTitle();
