/*
 * Turns a replay and what it is kept for into the bytes of a file, and back. The layout is the
 * magic, a version, the challenge if there is one, the counted segments, the kept part and a
 * checksum over all before it. encode and decode walk these in the same order, as do putSegment
 * and readSegment, so a field changed in one must change in the other. Reading goes through one
 * Reader whose first failure becomes the reason reported.
 */
#include "store/replay.h"

#include <cstring>

#include "game/board.h"
#include "game/colours.h"
#include "game/game_state.h"
#include "store/byte_stream.h"
#include "store/bytes.h"
#include "store/names.h"

namespace replay_format {

using bytestream::putByte;
using bytestream::putBytes;
using bytestream::Reader;

namespace {

constexpr BYTE Magic[4] = {'O', 'R', 'B', 'R'};
constexpr BYTE LastColour = ColourCount - 1;
static_assert(sizeof Magic + 2 + ChallengeSize == HeadSize,
              "the head is the magic, the version, the challenge and the count");
static_assert(GameTypeCount == AdvancedMix, "every game type has its name");

// The kind decides whether the side colours or a whole game follow; readSegment makes the same
// choice. The count has 16 bits, so a segment may hold at most 65535 moves.
void putSegment(std::vector<BYTE>& out, const ReplaySegment& segment)
{
    putByte(out, segment.kind);
    putByte(out, segment.gameType);
    putByte(out, segment.level);
    appendU32(out, segment.seed);
    appendU32(out, segment.tracedBefore);
    if (segment.kind == ReplaySegment::NewGame) {
        putBytes(out, segment.nextSides, sizeof segment.nextSides);
    } else {
        putBytes(out, segment.game, sizeof segment.game);
    }
    appendU16(out, static_cast<WORD>(segment.moves.size()));
    putBytes(out, segment.moves.data(), segment.moves.size());
}

// movesLeft is one budget shared by all segments of the file: with 10 left, a segment of 4 leaves
// 6, and a following count of 7 fails.
void readSegment(Reader& in, ReplaySegment& segment, std::size_t& movesLeft)
{
    const unsigned kind = in.byte(ReplaySegment::Resumed, "segment kind");
    // byte() checks only the upper bound, so the lower one needs its own test. After a truncated
    // read the value is 0 and this test fails as well, but the first reason stands.
    if (kind < ReplaySegment::NewGame) {
        in.fail("bad segment kind");
    }
    segment.kind = static_cast<BYTE>(kind);
    segment.gameType = static_cast<BYTE>(in.byte(AdvancedMix, "game type"));
    if (segment.gameType < Unicolor) {
        in.fail("bad game type");
    }
    segment.level = static_cast<BYTE>(in.byte(2, "level"));
    segment.seed = in.dword();
    segment.tracedBefore = in.dword();
    if (segment.kind == ReplaySegment::NewGame) {
        for (BYTE& side : segment.nextSides) {
            side = static_cast<BYTE>(in.byte(LastColour, "side colour"));
        }
    } else {
        in.copy(segment.game, sizeof segment.game);
    }
    const unsigned moves = in.word();
    // Tested before the resize and the subtraction, so a bad count neither allocates memory nor
    // wraps movesLeft round.
    if (moves > movesLeft) {
        in.fail("too many moves");
        return;
    }
    movesLeft -= moves;
    segment.moves.resize(moves);
    for (BYTE& move : segment.moves) {
        move = static_cast<BYTE>(in.byte(LauncherCount - 1, "launcher"));
    }
}

void readKept(Reader& in, Kept& kept)
{
    // A kind over the bound matches neither branch, so nothing more is read for it.
    kept.kind = static_cast<Kept::Kind>(in.byte(Kept::TopTenEntry, "kept kind"));
    if (kept.kind == Kept::GameInProgress) {
        in.copy(kept.game, sizeof kept.game);
    } else if (kept.kind == Kept::TopTenEntry) {
        kept.level = static_cast<BYTE>(in.byte(2, "entry level"));
        in.copy(kept.entry, sizeof kept.entry);
    }
}

}  // namespace

DWORD checksum(const BYTE* bytes, std::size_t size) { return bytestream::fnv1a(bytes, size); }

std::vector<BYTE> encode(const Replay& replay, const Kept& kept)
{
    std::vector<BYTE> out(Magic, Magic + sizeof Magic);
    // An id of 0 means no challenge, and the file then takes the plain version without the two
    // fields. decode refuses an id of 0 in the challenge version.
    const bool ofChallenge = replay.challenge.id != 0;
    putByte(out, ofChallenge ? ChallengeVersion : Version);
    if (ofChallenge) {
        appendU32(out, replay.challenge.id);
        appendU32(out, replay.challenge.day);
    }
    // Written as one byte; decode accepts 1 to MaxReplaySegments.
    putByte(out, static_cast<unsigned>(replay.segments.size()));
    for (const ReplaySegment& segment : replay.segments) {
        putSegment(out, segment);
    }
    putByte(out, kept.kind);
    if (kept.kind == Kept::GameInProgress) {
        putBytes(out, kept.game, sizeof kept.game);
    } else if (kept.kind == Kept::TopTenEntry) {
        putByte(out, kept.level);
        putBytes(out, kept.entry, sizeof kept.entry);
    }
    // Must come last, as it covers every byte before it.
    appendU32(out, checksum(out.data(), out.size()));
    return out;
}

// Clears both results first; after a failure they may be partly filled and must not be used. On
// success problem is empty.
bool decode(const BYTE* bytes, std::size_t size, Replay& replay, Kept& kept, std::string& problem)
{
    replay = {};
    kept = {};
    if (size < sizeof Magic || std::memcmp(bytes, Magic, sizeof Magic) != 0) {
        problem = "not a replay";
        return false;
    }
    // The version is judged before the length, so a short file of an unknown version is reported
    // by its version. With just the four magic bytes there is no version to read, and the file is
    // truncated.
    const BYTE version = size > sizeof Magic ? bytes[sizeof Magic] : 0;
    if (size < sizeof Magic + 1 || (version != Version && version != ChallengeVersion)) {
        problem = size < sizeof Magic + 1
                      ? "truncated"
                      : "unknown version " + std::to_string(bytes[sizeof Magic]);
        return false;
    }
    if (size < sizeof Magic + 1 + ChecksumSize) {
        problem = "truncated";
        return false;
    }
    // The reader sees only the bytes before the checksum, so no field can run into it: a file of
    // 104 bytes has a body of 100.
    const std::size_t body = size - ChecksumSize;
    Reader in(bytes, body);
    in.take(sizeof Magic + 1);
    if (version == ChallengeVersion) {
        replay.challenge.id = in.dword();
        replay.challenge.day = in.dword();
        if (replay.challenge.id == 0) {
            in.fail("bad challenge");
        }
    }
    const unsigned segments = in.byte(MaxReplaySegments, "segment count");
    if (segments == 0) {
        in.fail("no game");
    }
    std::size_t movesLeft = MaxReplayMoves;
    // The count came from one byte, so this makes at most 255 segments even if it was over the
    // bound; the failure is already noted, and the loop reads only zeros.
    replay.segments.resize(segments);
    for (ReplaySegment& segment : replay.segments) {
        readSegment(in, segment, movesLeft);
    }
    readKept(in, kept);
    // take(0) yields the current position, which equals the body's end only when every byte has
    // been read.
    if (!in.failed() && in.take(0) != bytes + body) {
        in.fail("bytes after the end");
    }
    // Checked last, so that a malformed field is reported by its own reason rather than as a wrong
    // checksum.
    if (!in.failed() && checksum(bytes, body) != getU32(bytes + body)) {
        in.fail("wrong checksum");
    }
    problem = in.problem();
    return !in.failed();
}

}  // namespace replay_format
