// The device's random generator as documented, and the colour supply drawn
// from it with no colour retired: tests follow the game's draws with these.
#pragma once

struct ReferenceSupply {
    unsigned state;
    int last = 0;
    int streak = 5;

    int draw()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
    // The coin first; a repeat of the last colour at most five times in a row.
    int pick()
    {
        if (draw() % 2 == 0 && streak < 5) {
            ++streak;
            return last;
        }
        last = draw() % 6;
        streak = 0;
        return last;
    }
};
