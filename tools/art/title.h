// The title picture: the name, a board in play, and the DEMO and PLAY buttons.
#pragma once

#include "resources/title_layout.h"
#include "tools/art/image.h"

constexpr int TitleWidth = title::Width;
constexpr int TitleHeight = title::Height;

// The buttons' rectangles in picture coordinates, bounds included.
constexpr title::Region DemoButton = title::DemoButton.inPicture();
constexpr title::Region PlayButton = title::PlayButton.inPicture();

Image drawTitle();
