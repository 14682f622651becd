// The verifier: replays a replay file (store/replay.h) with the game's own
// rules on the headless device, without a store, and says what the game
// came to. One call at a time (the device is one per process); a call
// brings the device up and takes it down again, so it may run in any
// program that does not run the device itself. Its CPU time is bounded by
// the replay's length: at most MaxReplayMoves moves, each a fixed number of
// frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace verify {

// The largest replay file there can be (store/replay.h's LargestFile, which
// verify.cpp checks it against), for programs that see only this header.
constexpr std::size_t LargestReplay = 29618;

struct Result {
    bool valid = false;
    std::string reason;  // why the replay was refused; empty when valid
    // Of the game, which every segment must share: the table the result goes to.
    std::uint8_t gameType = 0;  // 1 Unicolor, 2 Quadcolor, 3 SmartMix, 4 Advanced Mix
    std::uint8_t level = 0;     // 0 Novice, 1 Expert, 2 Master
    std::size_t moves = 0;      // moves played, in every segment
    std::uint32_t score = 0;    // the score the moves made
    bool ended = false;         // the game-over dialog would have opened
    // What the "Top 10" dialog shows for that level and score.
    std::string contestCode;
    // The name of the top-ten entry the file was kept for, when it was (UTF-8).
    std::string entryName;
};

// Refused: a file that is not a whole replay (damaged, cut short, a wrong
// checksum), of an unknown version, that does not start with a new game,
// or whose steps cannot all be played (a tap on a launcher that cannot
// shoot, a move after the end, a later segment that starts another game,
// changes the type or the level, resumes the game after its end or is not
// the game its moves left, a kept game that is not where the moves end, a
// top-ten entry that is not the finished game's level and score).
//
// Played undrawn: the game's scene keeps every sprite's state and the clock
// but draws no pixel. Drawn, every frame is drawn as the program draws it,
// into a back buffer nobody sees: the same result, only slower (for
// comparing the two).
enum class Frames { Undrawn, Drawn };
struct Options {
    Frames frames = Frames::Undrawn;
    bool trace = false;  // the move trace on standard output, as --trace writes it
};
Result verifyReplay(const std::uint8_t* bytes, std::size_t size, const Options& options = {});

}  // namespace verify
