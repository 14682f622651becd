// The sound cues: short mono PCM WAVE images, 16 bits at 22050 Hz.
#pragma once

#include "tools/art/bmp.h"

// A rising chord that rings out (about 1.4 s): a colour retired, or the
// game over.
Bytes fanfareCue();
// A soft click (about 40 ms): a launch or a button.
Bytes clickCue();
// A falling run (about 0.4 s): new gems drop.
Bytes dropCue();
// A bright chime (about 0.3 s): gems removed.
Bytes chimeCue();
