// The move trace, written when trace::enabled(): one line per new game and
// one per move that launched a gem. Tools and tests read these lines; their
// shape is fixed:
//   game seed S type T level L next N0 N1 N2 N3
//   move N launcher L score S attempts A/R colours C sides T R B L next T R B L board B
//   resume seed K score S attempts A/R colours C sides T R B L next T R B L board B
// A host that reads out the game also gets, never printed:
//   level L   whenever the status area spells the level's word (a new or resumed game)
#pragma once

#include "platform/api/types.h"

// Moves traced since the program started.
extern unsigned movesTraced;

// The seed in use, after the tick count has replaced 0.
void traceNewGame(unsigned seed);
// Moves count from 1 since the program started.
void traceMove(BYTE launcher);
// A saved game rebuilt, on the tick-count seed it was given.
void traceResume(unsigned seed);
// The level the status area shows, for the reader.
void traceLevelShown();
