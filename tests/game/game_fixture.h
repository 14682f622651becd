// A fixture that brings up the device on the headless host with the program's
// resources and runs the shell's start-up steps (display, image bank, slot
// arrays, scene, catalogue) under a main window of a test class, so that the
// game rules run as in the program, each test from the program's start.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sprite.h"
#include "platform/api/types.h"
#include "platform/api/windows.h"
#include "tests/support/queued_messages.h"

// Times the game-over dialog opened (counted_game_over.cpp).
extern int gameOverDialogs;

// A message the test window procedure handled.
struct HandledMessage {
    UINT message;
    WPARAM wParam;
};

using device::takeQueue;

class GameTest : public ::testing::Test {
public:
    // A key press for the next time the program waits for input.
    static void pressKeyWhenWaiting(int virtualKey);

protected:
    void SetUp() override;
    void TearDown() override;
    // The device writes the move trace when this is true.
    virtual bool traceWanted() const { return false; }

    // A new game through startNewGame.
    static void newGame(int seed = 1, BYTE type = 1, BYTE gameLevel = 0);
    // Replaces every board gem: 11 rows of 11 characters, '0'..'5' a gem of
    // that colour, '.' an empty cell; the launchers are then updated.
    static void setBoard(const std::vector<std::string>& rows);
    // Gives every launcher of each side its colour: top, right, bottom, left.
    static void setSideColours(BYTE top, BYTE right, BYTE bottom, BYTE left);
    static void setAllSideColours(BYTE colour) { setSideColours(colour, colour, colour, colour); }
    static BYTE sideColour(int side);
    // A move at the launcher's own position.
    static void shoot(BYTE launcher);
    // A tap on the launcher, queued for the main window as if made while a
    // move animates.
    static void queueTapOn(BYTE launcher);
    // The 121 cells, '0'..'5' or '.', row by row.
    static std::string board();
    static int gemsOfColour(int colour);
    // The resource ids of the sound cues played so far.
    static std::vector<unsigned> cues();
    // Dispatches queued messages until the queue is empty or `limit` have
    // been dispatched; returns how many were.
    static int pumpMessages(int limit);
    static const std::vector<HandledMessage>& handled();
    // The template a sprite was made from, as a catalogue entry (-1: none).
    static int entryOf(const Sprite* sprite);
};
