// The demo: Unicolor on seed 1, 50 fixed launcher taps played through
// playMove one posted message at a time, over and over until a tap.
#pragma once

#include "platform/api/types.h"

constexpr int DemoMoveCount = 50;
// The pause after each demo move, so that each move can be followed.
constexpr DWORD PauseBetweenDemoMoves = 1000;
extern const BYTE demoMoves[DemoMoveCount];

// The title's DEMO button: blackens the top strip and plays the click.
void startDemoFromTitle();
// The menu command: asks first while a game is in progress; cancelling
// leaves the game as it was.
void startDemoFromMenu();
// MSG_DEMO_MOVE: the move at the launcher's own position.
void playDemoMove(BYTE launcher);
// The last step of a move: drops the input that queued up while it ran. In
// the demo a tap (or WM_CANCELMODE) for the main window or waiting for the
// menu bar stops the demo; otherwise the next move is posted after a pause.
void drainMoveInput();
// A tap that reaches the main window between demo moves; it is not played.
void stopDemoForTap();
