// The replay file: everything that decides one game (game/replay_log.h), and
// what it is kept for. The store writes the game in progress's replay as
// replays/game.orbr with each save, and the replay of each top-ten entry as
// replays/L-P.orbr (level L, place P); `orbshift --replay` shows one and
// `orbshift-verify` checks one.
//
// The bytes, integers little-endian:
//   "ORBR"                                    4
//   version, 1 or 2                           1
//   version 2 only: the daily challenge played
//     its number, not 0                       4
//     its UTC day, in days since 1970         4
//   segments, 1..64                           1
//   each segment:
//     kind: 1 a new game, 2 a saved game resumed   1
//     game type 1..4, level 0..2                   2
//     seed                                         4
//     moves the trace had counted before it        4
//     a new game: the side colours carried over    4   (each 0..5)
//     resumed: the saved record's game bytes     135
//     moves, at most 20000 in all                  2
//     a launcher 0..43 a move                      n
//   what it is kept for:
//     0: nothing more (the verifier's input)
//     1: the game in progress, then the record's game bytes written with it  135
//     2: a top-ten entry, then its level and its 20 bytes (name, score)      21
//   FNV-1a (32 bits) of every byte before it      4
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/replay_log.h"
#include "platform/api/replay_folder.h"
#include "platform/api/types.h"

namespace replay_format {

// A game of no challenge is written as version 1, byte for byte as before
// version 2 added the challenge.
constexpr BYTE Version = 1;
constexpr BYTE ChallengeVersion = 2;
constexpr int EntrySize = 20;

// The largest file: its head with a challenge, as many segments as a replay
// may have, each a resumed game, every move a replay may have, the largest
// part of what it is kept for, and the checksum.
constexpr std::size_t ChallengeSize = 4 + 4;
constexpr std::size_t HeadSize = 4 + 1 + ChallengeSize + 1;
constexpr std::size_t ResumedSegmentSize = 1 + 2 + 4 + 4 + ResumedGameSize + 2;
constexpr std::size_t LargestKeptSize = 1 + ResumedGameSize;
constexpr std::size_t ChecksumSize = 4;
constexpr std::size_t LargestFile = HeadSize + MaxReplaySegments * ResumedSegmentSize +
                                    MaxReplayMoves + LargestKeptSize + ChecksumSize;
static_assert(LargestFile <= replay_folder::MaxFileSize, "the replays folder reads every replay");

struct Kept {
    enum Kind : BYTE {
        Nothing = 0,
        GameInProgress = 1,
        TopTenEntry = 2,
    };
    Kind kind = Nothing;
    BYTE game[ResumedGameSize] = {};  // GameInProgress
    BYTE level = 0;                   // TopTenEntry
    BYTE entry[EntrySize] = {};
};

std::vector<BYTE> encode(const Replay& replay, const Kept& kept);

// The checksum a file ends with: FNV-1a of the bytes before it.
DWORD checksum(const BYTE* bytes, std::size_t size);

// False, with the reason in `problem` ("truncated", "unknown version 7",
// ...), for bytes that are not a whole replay of this format.
bool decode(const BYTE* bytes, std::size_t size, Replay& replay, Kept& kept, std::string& problem);

}  // namespace replay_format
