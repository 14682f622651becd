// The game's sound cues: WAVE resources played without waiting.
#pragma once

// Plays the cue (IDW_*) when the Sound option is on.
void playCue(int cue);
