// The frames the game's demo really shows, recorded from a headless run of
// the program, and their replay on a scene of the bench's own.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/scene.h"

namespace bench {

// A sprite as the screen shows it after a frame.
struct ShownSprite {
    const Sprite* identity;  // the game's sprite, to follow it from frame to frame
    WORD frame;              // image-bank frame
    SHORT x;
    SHORT y;
    BYTE anchor;
    LONG colour;
};
bool operator==(const ShownSprite& a, const ShownSprite& b);

// What the scene shows after each frame of the demo that changed it.
using ShownScene = std::vector<ShownSprite>;
std::vector<ShownScene> recordDemo();

// One frame of the recording: sprites whose last drawn state is the
// screen before the frame and whose present state is the screen after it.
class ReplayFrame {
public:
    ReplayFrame(const ShownScene& before, const ShownScene& after);
    // Hands the sprites, fresh, to the scene's main list, each shown where
    // it was before the frame; the bench keeps owning them.
    void stage(Scene& target);

private:
    std::vector<WORD> frames;  // two a sprite: before, after
    std::vector<Sprite> recorded;
    std::vector<Sprite> working;
};

// Takes staged sprites out of the scene before it is destroyed.
void unstage(Scene& target);

}  // namespace bench
