#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "game/demo.h"
#include "store/contest_code.h"
#include "store/replay.h"
#include "verify/verify.h"

namespace {

Replay newGameReplay(DWORD seed, BYTE type, BYTE gameLevel, std::vector<BYTE> moves)
{
    ReplaySegment segment;
    segment.seed = seed;
    segment.gameType = type;
    segment.level = gameLevel;
    segment.moves = std::move(moves);
    Replay replay;
    replay.segments.push_back(segment);
    return replay;
}

Replay demoReplay()
{
    return newGameReplay(1, 1, 0, std::vector<BYTE>(demoMoves, demoMoves + DemoMoveCount));
}

std::vector<BYTE> bytesOf(const Replay& replay) { return replay_format::encode(replay, {}); }

verify::Result verified(const std::vector<BYTE>& bytes)
{
    return verify::verifyReplay(bytes.data(), bytes.size());
}

verify::Result verified(const Replay& replay) { return verified(bytesOf(replay)); }

// A replay the game wrote, from the seeds' folder.
std::vector<BYTE> seedFile(const char* name)
{
    std::ifstream file(std::string(ORBSHIFT_REPLAY_SEEDS) + "/" + name, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(file), {});
}

// A result and the move trace of its run.
struct TracedResult {
    verify::Result result;
    std::string trace;
};

TracedResult tracedRun(const std::vector<BYTE>& bytes, verify::Frames frames)
{
    testing::internal::CaptureStdout();
    TracedResult run{verify::verifyReplay(bytes.data(), bytes.size(), {frames, true}), {}};
    run.trace = testing::internal::GetCapturedStdout();
    return run;
}

// The score of the demo's last move, from its golden trace.
std::uint32_t demoScore()
{
    std::ifstream trace(ORBSHIFT_DEMO_TRACE);
    std::string line;
    std::string last;
    while (std::getline(trace, line)) {
        if (line.rfind("move 50 ", 0) == 0) {
            last = line;
        }
    }
    const std::size_t at = last.find(" score ");
    return static_cast<std::uint32_t>(std::stoul(last.substr(at + 7)));
}

// A game played to its end: each move the first launcher, from a turning
// start, that the verifier accepts.
Replay endedGame()
{
    Replay replay = newGameReplay(7, 2, 2, {});
    std::vector<BYTE>& moves = replay.segments[0].moves;
    for (int turn = 0; moves.size() < 400; ++turn) {
        bool played = false;
        for (int k = 0; k < 44 && !played; ++k) {
            moves.push_back(static_cast<BYTE>((turn * 7 + k) % 44));
            const verify::Result result = verified(replay);
            if (result.valid && result.ended) {
                return replay;
            }
            played = result.valid;
            if (!played) {
                moves.pop_back();
            }
        }
        if (!played) {
            break;
        }
    }
    ADD_FAILURE() << "no game ended";
    return replay;
}

TEST(VerifyTest, TheDemosReplayScoresAsTheDemo)
{
    const verify::Result result = verified(demoReplay());
    ASSERT_TRUE(result.valid) << result.reason;
    EXPECT_EQ(result.gameType, 1);
    EXPECT_EQ(result.level, 0);
    EXPECT_EQ(result.moves, 50u);
    EXPECT_EQ(result.score, demoScore());
    EXPECT_FALSE(result.ended);
    char code[contest::CodeLength + 1];
    contest::encode(0, demoScore(), code);
    EXPECT_EQ(result.contestCode, code);
}

TEST(VerifyTest, AGameToItsEndIsEndedAndAMoveAfterItIsRefused)
{
    Replay replay = endedGame();
    const verify::Result result = verified(replay);
    ASSERT_TRUE(result.valid) << result.reason;
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.gameType, 2);
    EXPECT_EQ(result.level, 2);

    std::vector<BYTE>& moves = replay.segments[0].moves;
    for (BYTE launcher = 0; launcher < 44; ++launcher) {
        moves.push_back(launcher);
        const verify::Result after = verified(replay);
        EXPECT_FALSE(after.valid) << "launcher " << int(launcher);
        moves.pop_back();
    }
}

TEST(VerifyTest, ALauncherThatCannotShootIsRefused)
{
    // One launcher again and again: its line fills up and it is hidden.
    const verify::Result result = verified(newGameReplay(3, 1, 0, std::vector<BYTE>(40, 0)));
    EXPECT_FALSE(result.valid);
    EXPECT_NE(result.reason.find("launcher 0 cannot shoot"), std::string::npos) << result.reason;
}

// Drawn or not, a replay plays alike: the trace, the score, the end and a
// refusal's reason. Random taps from random boards of every type and
// level, until a tap that cannot shoot (the refusal compared too); the
// demo, a game played to its end and the replays the program wrote.
TEST(VerifyTest, UndrawnRunsPlayAsDrawnOnes)
{
    std::vector<std::vector<BYTE>> replays = {bytesOf(demoReplay()), bytesOf(endedGame())};
    for (const auto& seed : std::filesystem::directory_iterator(ORBSHIFT_REPLAY_SEEDS)) {
        replays.push_back(seedFile(seed.path().filename().c_str()));
    }
    std::mt19937 random(34);
    for (int game = 0; game < 1000; ++game) {
        std::vector<BYTE> moves(20 + random() % 100);
        for (BYTE& move : moves) {
            move = static_cast<BYTE>(random() % 44);
        }
        replays.push_back(bytesOf(newGameReplay(static_cast<DWORD>(random()),
                                                static_cast<BYTE>(1 + game % 4),
                                                static_cast<BYTE>(game % 3), moves)));
    }
    std::size_t moves = 0;
    int ended = 0;
    for (std::size_t i = 0; i < replays.size(); ++i) {
        const TracedResult drawn = tracedRun(replays[i], verify::Frames::Drawn);
        const TracedResult undrawn = tracedRun(replays[i], verify::Frames::Undrawn);
        ASSERT_EQ(undrawn.trace, drawn.trace) << "replay " << i;
        EXPECT_EQ(undrawn.result.valid, drawn.result.valid) << "replay " << i;
        EXPECT_EQ(undrawn.result.reason, drawn.result.reason) << "replay " << i;
        EXPECT_EQ(undrawn.result.score, drawn.result.score) << "replay " << i;
        EXPECT_EQ(undrawn.result.ended, drawn.result.ended) << "replay " << i;
        moves += static_cast<std::size_t>(std::count(drawn.trace.begin(), drawn.trace.end(), '\n'));
        ended += drawn.result.ended ? 1 : 0;
    }
    // Enough of the games went far, and some to their end.
    EXPECT_GT(moves, 5000u);
    EXPECT_GE(ended, 2);
}

TEST(VerifyTest, DamagedFilesAreRefusedWithTheirReason)
{
    const std::vector<BYTE> good = bytesOf(demoReplay());
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated", std::vector<BYTE>(good.begin(), good.end() - 10), "truncated"});
    cases.push_back(
        {"cut to the header", std::vector<BYTE>(good.begin(), good.begin() + 6), "truncated"});
    std::vector<BYTE> checksum = good;
    checksum.back() ^= 1;
    cases.push_back({"wrong checksum", checksum, "wrong checksum"});
    std::vector<BYTE> moved = good;
    moved[good.size() - 10] ^= 1;  // a move, the checksum left as it was
    cases.push_back({"move edited", moved, "wrong checksum"});
    std::vector<BYTE> version = good;
    version[4] = 2;
    cases.push_back({"unknown version", version, "unknown version 2"});
    cases.push_back({"not a replay", std::vector<BYTE>(good.size(), 'x'), "not a replay"});
    std::vector<BYTE> longer = good;
    longer.insert(longer.end() - 4, 0);
    cases.push_back({"a byte more", longer, "bytes after the end"});
    for (const Case& c : cases) {
        const verify::Result result = verified(c.bytes);
        EXPECT_FALSE(result.valid) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
    }
}

TEST(VerifyTest, MovesWrittenAnewAreScoredByThemselves)
{
    // There is no score in a replay to edit: a replay whose moves were
    // changed and whose checksum was made again scores its own moves.
    Replay forged = demoReplay();
    forged.segments[0].moves.resize(20);
    const verify::Result shorter = verified(forged);
    ASSERT_TRUE(shorter.valid) << shorter.reason;
    EXPECT_EQ(shorter.moves, 20u);
    EXPECT_LT(shorter.score, demoScore());

    forged.segments[0].seed = 2;  // another board under the same taps
    const verify::Result reseeded = verified(forged);
    EXPECT_TRUE(!reseeded.valid || reseeded.score != shorter.score);
}

TEST(VerifyTest, AResumeMustContinueTheGameItsMovesLeft)
{
    Replay replay = demoReplay();
    ReplaySegment resumed;
    resumed.kind = ReplaySegment::Resumed;
    resumed.seed = 99;
    resumed.tracedBefore = 50;
    resumed.game[0] = 200;  // a score the moves did not make
    replay.segments.push_back(resumed);
    const verify::Result result = verified(replay);
    EXPECT_FALSE(result.valid);
    EXPECT_EQ(result.reason, "the resumed game is not the one its moves left");

    Replay alone;
    alone.segments.push_back(resumed);
    EXPECT_EQ(verified(alone).reason, "does not start with a new game");
}

struct Decoded {
    Replay replay;
    replay_format::Kept kept;
};

Decoded decoded(const std::vector<BYTE>& bytes)
{
    Decoded file;
    std::string problem;
    EXPECT_TRUE(replay_format::decode(bytes.data(), bytes.size(), file.replay, file.kept, problem))
        << problem;
    return file;
}

// Every segment after the first resumes the first one's game: a resume
// marked with another type or level (as an Options dialog left open at a
// close once saved) or a new game in its place is refused.
TEST(VerifyTest, ALaterSegmentMustResumeTheGameAtItsTypeAndLevel)
{
    const Decoded played = decoded(seedFile("resumed.orbr"));
    ASSERT_EQ(played.replay.segments.size(), 2u);
    ASSERT_TRUE(verified(replay_format::encode(played.replay, played.kept)).valid);
    struct Case {
        std::size_t segment;
        void (*edit)(ReplaySegment&);
        const char* reason;
    };
    const Case cases[] = {
        {1, [](ReplaySegment& s) { s.level = 2; }, "segment 2 changes the level from 0 to 2"},
        {0, [](ReplaySegment& s) { s.level = 1; }, "segment 2 changes the level from 1 to 0"},
        {1, [](ReplaySegment& s) { s.gameType = 3; },
         "segment 2 changes the game type from 1 to 3"},
        {1, [](ReplaySegment& s) { s.kind = ReplaySegment::NewGame; },
         "segment 2 starts another game"},
    };
    for (const Case& c : cases) {
        Replay edited = played.replay;
        c.edit(edited.segments[c.segment]);
        const verify::Result result = verified(replay_format::encode(edited, played.kept));
        EXPECT_FALSE(result.valid) << c.reason;
        EXPECT_EQ(result.reason, c.reason);
    }
}

// A game closed in its game-over dialog, as earlier versions kept it (the
// game in progress, at its end), verifies as ended; resumed, it would play
// on after its end, and is refused.
TEST(VerifyTest, AGameResumedAfterItsEndIsRefused)
{
    const Decoded closed = decoded(seedFile("closed_at_its_end.orbr"));
    const verify::Result asKept = verified(replay_format::encode(closed.replay, closed.kept));
    ASSERT_TRUE(asKept.valid) << asKept.reason;
    EXPECT_TRUE(asKept.ended);
    ASSERT_EQ(closed.kept.kind, replay_format::Kept::GameInProgress);

    Replay resumed = closed.replay;
    ReplaySegment segment;
    segment.kind = ReplaySegment::Resumed;
    segment.seed = 500;
    segment.tracedBefore = static_cast<DWORD>(resumed.moveCount());
    std::memcpy(segment.game, closed.kept.game, sizeof segment.game);
    resumed.segments.push_back(segment);
    const verify::Result result = verified(resumed);
    EXPECT_FALSE(result.valid);
    EXPECT_EQ(result.reason, "segment 2 resumes the game after its end");
}

TEST(VerifyTest, AKeptEntryMustBeTheResultItsMovesMade)
{
    const std::vector<BYTE> bytes = seedFile("top_ten_entry.orbr");
    const verify::Result real = verified(bytes);
    ASSERT_TRUE(real.valid) << real.reason;
    EXPECT_TRUE(real.ended);
    EXPECT_EQ(real.entryName, "Anonymous");

    Replay replay;
    replay_format::Kept kept;
    std::string problem;
    ASSERT_TRUE(replay_format::decode(bytes.data(), bytes.size(), replay, kept, problem));
    replay_format::Kept latin1 = kept;
    const BYTE name[16] = {'Z', 'o', 0xE9, 0xFF};  // the name dialog's Latin-1 bytes
    std::copy(name, name + 16, latin1.entry);
    EXPECT_EQ(verified(replay_format::encode(replay, latin1)).entryName, "Zo\xC3\xA9\xC3\xBF");
    replay_format::Kept higher = kept;
    higher.entry[16] = static_cast<BYTE>(higher.entry[16] + 50);  // the score, written anew
    EXPECT_EQ(verified(replay_format::encode(replay, higher)).reason,
              "the entry is not the result its moves made");
    replay_format::Kept otherLevel = kept;
    otherLevel.level = 0;
    EXPECT_EQ(verified(replay_format::encode(replay, otherLevel)).reason,
              "the entry is not the result its moves made");
    EXPECT_EQ(verified(replay_format::encode(demoReplay(), kept)).reason,
              "the entry's game has not ended");
}

}  // namespace
