// The title picture's layout, shared by the art tool that draws it and the
// shell that shows it and takes taps on its buttons.
#pragma once

namespace title {

constexpr int Width = 240;
constexpr int Height = 270;
// The picture is shown with its top-left pixel at client (0, ClientY).
constexpr int ClientY = 2;

// A rectangle with its bounds included.
struct Region {
    int left;
    int top;
    int right;
    int bottom;

    constexpr bool contains(int x, int y) const
    {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
    // The same region one picture row higher per client row the picture is shown down.
    constexpr Region inPicture() const { return {left, top - ClientY, right, bottom - ClientY}; }
};

// The buttons' tap regions in client coordinates; the picture draws each
// button's shape exactly over its region.
constexpr Region DemoButton = {12, 239, 67, 259};
constexpr Region PlayButton = {179, 239, 224, 259};

}  // namespace title
