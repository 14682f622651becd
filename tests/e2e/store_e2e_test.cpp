// The saved state end to end: records written by the game and by hand,
// resumed through Continue, PLAY and Autorun; the top-ten flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

#include "game/board.h"
#include "game/game_state.h"
#include "game/replay_log.h"
#include "platform/device/screen.h"
#include "resources/resource_ids.h"
#include "shell/shell_state.h"
#include "store/bytes.h"
#include "store/contest_code.h"
#include "store/saved_state.h"
#include "store/top_ten.h"
#include "tests/e2e/e2e_support.h"

namespace {

using driver::Step;
using namespace e2e;
// The game fields of a record: counters and the four sides' colours.
void putGameFields(Record& bytes, DWORD score, BYTE roundAttempts, BYTE attemptsLeft,
                   const BYTE (&sides)[4], const BYTE (&next)[4])
{
    // The score is four bytes wide, so it goes in through putU32, the helper whose reading twin
    // getU32 takes it out again in expectRecordHolds. The attempt counters and the colours are one
    // byte each and are stored directly.
    putU32(bytes.data() + record::Score, score);
    bytes[record::RoundAttempts] = roundAttempts;
    bytes[record::AttemptsLeft] = attemptsLeft;
    // Both colour runs are indexed by side, one byte per side, so sides[2] lands at SideColours +
    // 2 and next[2] at NextSideColours + 2.
    for (int side = 0; side < 4; ++side) {
        bytes[static_cast<std::size_t>(record::SideColours + side)] = sides[side];
        bytes[static_cast<std::size_t>(record::NextSideColours + side)] = next[side];
    }
}

// The board of a record: the colour of each cell, record::EmptyCell for none.
template <typename ColourOf>
void putCells(Record& bytes, ColourOf colourOf)
{
    // The callback is asked for all cells in index order and gets the bare index. Callers work out
    // row and column themselves as cell / 11 and cell % 11.
    for (int cell = 0; cell < CellCount; ++cell) {
        bytes[static_cast<std::size_t>(record::Cells + cell)] = colourOf(cell);
    }
}

// What a player sees of a game: everything resuming must bring back.
struct GameView {
    DWORD score;
    BYTE attemptsLeft;
    BYTE roundAttempts;
    // Indexed by side, 0 to 3: the colour that side's launchers carry now. The array below holds
    // the colour that follows it.
    std::array<BYTE, 4> sides;
    std::array<BYTE, 4> next;
    // The colour of the gem in each cell, or -1 for an empty one. A saved record marks an empty
    // cell with record::EmptyCell instead, so the two cannot be compared without the translation
    // in expectRecordHolds.
    std::array<int, CellCount> cells;
    bool operator==(const GameView& other) const
    {
        return score == other.score && attemptsLeft == other.attemptsLeft &&
               roundAttempts == other.roundAttempts && sides == other.sides && next == other.next &&
               cells == other.cells;
    }
};

// Copies the live globals of the running game into a value that outlives the run. It has to be
// called from inside a step, while the game it describes is on the board.
GameView viewGame()
{
    // The values follow the order in which GameView declares its fields. attemptsLeft and
    // roundAttempts are both BYTE there, so swapping them would still compile and would mix up the
    // two counters.
    GameView view{score, attemptsLeft, roundAttempts, {}, {}, {}};
    for (int side = 0; side < 4; ++side) {
        // A side has eleven launchers that share a colour, so its first one stands for it: slots
        // 0, 11, 22 and 33 for sides 0 to 3.
        view.sides[static_cast<std::size_t>(side)] =
            static_cast<BYTE>(launcherSlots[11 * side]->colour);
        view.next[static_cast<std::size_t>(side)] = nextSideColour[side];
    }
    for (int cell = 0; cell < CellCount; ++cell) {
        view.cells[static_cast<std::size_t>(cell)] =
            boardCells[cell] != nullptr ? static_cast<int>(boardCells[cell]->colour) : -1;
    }
    return view;
}

// The steps begin at the title and finish with a wait for the game screen, so callers can join
// their own steps directly behind them. The empty calls do nothing themselves; those steps are
// there for their conditions.
std::vector<Step> newGameFromTitle()
{
    return join({{{"title", titleUp, driver::call([] {})}},
                 chooseMenuItem(true, IDM_NEW_GAME),
                 {{"new game", gameOnScreen, driver::call([] {})}}});
}

// A few moves on launchers that can shoot on every starting board.
std::vector<Step> playMoves()
{
    std::vector<Step> steps;
    // With eleven launchers to a side, 3, 14, 25 and 36 are the fourth launcher of sides 0 to 3
    // (14 / 11 = 1, 14 % 11 = 3), and 7 fires from side 0 again.
    for (const int launcher : {3, 14, 25, 36, 7}) {
        steps.push_back({"move", [] { return gameOnScreen(); }, tapLauncher(launcher)});
    }
    // A tap step is over once the tap is made, so this last wait keeps what follows, such as
    // viewGame, from running before the game screen is ready again after the fifth move.
    steps.push_back({"moves done", gameOnScreen, driver::call([] {})});
    return steps;
}

// Closes a game-over or name dialog, if one is up, with the "ok" button.
driver::Action okIfDialog()
{
    // The dialog is looked for when the step runs, not when the list of steps is built, because
    // whether one appears depends on the board. With no dialog up the step does nothing, which
    // lets the same script fit both outcomes.
    return driver::call([] {
        if (dialogUp()) {
            driver::runningHost().tap(221, 13);
        }
    });
}

// These are EXPECTs, so a failed run is reported and the caller still goes on to its checks of the
// store.
void expectClean(const driver::RunResult& result)
{
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.exitCode, 0);
}

// Four runs share one folder and their order matters. The first leaves a saved game, the next two
// resume it by different routes and close without a move, and the third also switches on the
// option that the fourth depends on.
TEST(SavedGame, ResumesWithContinuePlayAndAutorun)
{
    StoreFolder folder;
    GameView saved{};
    expectClean(
        driver::runProgram(gameProgram(),
                           join({newGameFromTitle(),
                                 playMoves(),
                                 {{"remember", nullptr, driver::call([&] { saved = viewGame(); })},
                                  {"close", nullptr, driver::close()}}}),
                           {folder.path}));
    // Guards the comparisons below: had the remember step not run, saved would still be all zeros,
    // and there would be no real game to compare the resumed ones with.
    ASSERT_GT(saved.score + saved.attemptsLeft, 0u);

    GameView viaContinue{};
    expectClean(driver::runProgram(
        gameProgram(),
        join({{{"title", titleUp, driver::call([] {})}},
              chooseMenuItem(true, IDM_CONTINUE),
              {{"resumed", gameOnScreen, driver::call([&] { viaContinue = viewGame(); })},
               {"close", nullptr, driver::close()}}}),
        {folder.path}));
    EXPECT_TRUE(viaContinue == saved);

    GameView viaPlay{};
    expectClean(driver::runProgram(gameProgram(),
                                   {{"title", titleUp, driver::tap(screenX(200), screenY(250))},
                                    {"resumed", gameOnScreen, driver::call([&] {
                                         viaPlay = viewGame();
                                         // Set after the view is taken and written out with the
                                         // options at the close, this makes the next run go
                                         // straight into the saved game.
                                         autorun = 1;
                                     })},
                                    {"close", nullptr, driver::close()}},
                                   {folder.path}));
    EXPECT_TRUE(viaPlay == saved);

    GameView viaAutorun{};
    expectClean(driver::runProgram(gameProgram(),
                                   {{"resumed at start", gameOnScreen, driver::call([&] {
                                         // This run has no title step, so the check confirms that
                                         // the game was reached without the title still showing.
                                         EXPECT_EQ(titleShowing, 0);
                                         viaAutorun = viewGame();
                                     })},
                                    {"close", nullptr, driver::close()}},
                                   {folder.path}));
    EXPECT_TRUE(viaAutorun == saved);
}

// The cases differ in how play is started and in whether the record's game bytes are all zero. All
// zeros must lead to a new game, while a single non-zero byte must be enough for the record to
// count as holding one.
TEST(SavedGame, ARecordWithoutAGameStartsANewOneWhereOthersResume)
{
    enum class Way { Play, Continue, Autorun };
    struct Case {
        const char* name;
        bool storeExists;
        Way way;
        // An offset into the record, used directly as an index when it is not negative.
        int nonZeroGameByte;  // -1: every game byte is zero
        bool newGame;
    };
    const Case cases[] = {
        {"PLAY on a fresh store", false, Way::Play, -1, true},
        {"Continue on a record without a game", true, Way::Continue, -1, true},
        {"Autorun on a record without a game", true, Way::Autorun, -1, true},
        // One colour-1 gem in the last cell: a full board that resumes and ends at once.
        {"PLAY on a record whose last game byte is set", true, Way::Play, record::GameSize - 1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        Record bytes{};
        bytes[record::GameType] = 3;
        bytes[record::Level] = 2;
        bytes[record::Autorun] = c.way == Way::Autorun ? 1 : 0;
        // Puts 900 at 2 * 200 + 16 = 416 bytes into the tables. The record is therefore not blank
        // as a whole, and a new game is expected because of the game bytes alone.
        putU32(bytes.data() + record::Tables + 2 * 200 + 16, 900);
        if (c.nonZeroGameByte >= 0) {
            // The offset in use is GameSize - 1, the very last game byte. A check for a saved game
            // that stopped one byte short would miss it and wrongly start a new game.
            bytes[static_cast<std::size_t>(c.nonZeroGameByte)] = 1;
        }
        if (c.storeExists) {
            writeRecord(folder.path, bytes);
        }
        // Remembers that the game-over dialog was seen at any poll of the condition. The step's
        // action then reads this flag to tell a resumed and finished game from a new one.
        bool gameOverShown = false;
        const auto gameOrOver = [&] {
            gameOverShown = gameOverShown || showsControl(IDC_GAME_OVER_SCORE);
            return gameOnScreen() || gameOverShown;
        };
        // For Autorun the list stays empty here, since the program is expected to reach the game
        // by itself; the other two ways first need the title and a tap or a menu choice.
        std::vector<Step> steps;
        if (c.way == Way::Play) {
            steps = {{"title", titleUp, driver::tap(screenX(200), screenY(250))}};
        } else if (c.way == Way::Continue) {
            steps = join(
                {{{"title", titleUp, driver::call([] {})}}, chooseMenuItem(true, IDM_CONTINUE)});
        }
        steps.push_back({"game or its end", gameOrOver, driver::call([&] {
                             EXPECT_EQ(gameOverShown, !c.newGame);
                             if (c.newGame) {
                                 EXPECT_EQ(countGems(), 61);
                                 EXPECT_EQ(score, 0u);
                                 EXPECT_EQ(gameInProgress, 1);
                                 EXPECT_EQ(titleShowing, 0);
                                 // With no store the type is the default, Unicolor. With one it
                                 // comes from the record's type byte, 3, which is SmartMix: a new
                                 // game still takes the stored options.
                                 EXPECT_EQ(gameType, c.storeExists ? SmartMix : Unicolor);
                             }
                             // The loaded record stays as it was read.
                             EXPECT_TRUE(!c.storeExists ||
                                         std::equal(bytes.begin(), bytes.end(), loadedRecord));
                         })});
        steps.push_back({"close", nullptr, driver::close()});
        expectClean(driver::runProgram(gameProgram(), steps, {folder.path}));
    }
}

// The score, the attempts left and every cell of the game seen, in a saved record.
void expectRecordHolds(const Record& saved, const GameView& game)
{
    // Compares against the view taken during play rather than the live globals, so it can be used
    // after the program has ended, and on a copy of the store made in the middle of a run.
    EXPECT_EQ(getU32(saved.data() + record::Score), game.score);
    EXPECT_EQ(saved[record::AttemptsLeft], game.attemptsLeft);
    for (int cell = 0; cell < CellCount; ++cell) {
        // Negative means an empty cell in the view and is turned into record::EmptyCell for the
        // comparison; other values are colours and must match the byte as they are.
        const int gem = game.cells[static_cast<std::size_t>(cell)];
        EXPECT_EQ(saved[static_cast<std::size_t>(record::Cells + cell)],
                  gem < 0 ? record::EmptyCell : gem)
            << cell;
    }
}

// The Options and "Top 10" dialogs put what they change in effect while they
// are open; a close meanwhile saves the game with the options it was played
// with, as leaving the dialog without OK would, and Continue resumes it so.
TEST(SavedGame, AClosedDialogsChangedOptionsAreNotSavedWithTheGame)
{
    // Builds a step condition for one control. The inner lambda takes the id by value because it
    // is called during the run, long after the call to shows has returned.
    const auto shows = [](int id) { return [id] { return showsControl(id); }; };
    // Chooses Master, presses OK and answers the question with Cancel, which leads back to the
    // open Options dialog. Level 2 is then in effect although the game on the board was played at
    // level 0, the state in which two of the cases save.
    const std::vector<Step> masterCancelled = join({
        chooseMenuItem(true, IDM_OPTIONS),
        {{"options", shows(IDC_MASTER), tapControl(IDC_MASTER)},
         {"master", nullptr, tapOk()},
         {"question", shows(IDCANCEL), tapControl(IDCANCEL)},
         {"still open at master", shows(IDC_MASTER), driver::call([] { EXPECT_EQ(level, 2); })}},
    });
    // The cases are built before any store folder exists, so the suspend step captures this string
    // by reference and the loop fills it in before each run. It must stay declared ahead of the
    // cases.
    std::string storeInUse;
    const StoreFolder atSuspend;
    struct Case {
        const char* name;
        std::vector<Step> change;
        // True for the case whose steps also copy the store right after the suspend; the loop then
        // checks that copy as well.
        bool suspended = false;
    };
    const Case cases[] = {
        {"Options: Master, OK, Cancel", masterCancelled},
        {"Options: SmartMix and no sound, OK, closed at the question",
         join({chooseMenuItem(true, IDM_OPTIONS),
               {{"options", shows(IDC_SMARTMIX), tapControl(IDC_SMARTMIX)},
                {"no sound", nullptr, tapControl(IDC_SOUND)},
                {"ok", nullptr, tapOk()},
                {"question", shows(IDCANCEL), driver::call([] {
                     EXPECT_EQ(gameType, SmartMix);
                     EXPECT_EQ(soundOn, 0);
                 })}}})},
        {"Top 10 on the next level",
         join({chooseMenuItem(true, IDM_TOP_TEN),
               {{"table", shows(IDC_TOPTEN_LEVEL), tapControl(IDC_TOPTEN_LEVEL)},
                {"expert", dialogUp, driver::call([] { EXPECT_EQ(level, 1); })}}})},
        // A host about to end the program saves so too, and the dialog goes on.
        {"Options: Master, OK, Cancel, suspended",
         join(
             {masterCancelled,
              {{"suspend", nullptr, driver::suspend()},
               {"saved", shows(IDC_MASTER), driver::call([&] {
                    // The copy has to be taken here, while the dialog is open and level 2 is in
                    // effect. The same run later goes back to Novice and closes, so the final
                    // record could not show what the suspend wrote.
                    copyStoreOnDisk(storeInUse, atSuspend.path);
                    EXPECT_EQ(level, 2);
                })},
               {"novice again", nullptr, tapControl(IDC_NOVICE)},
               {"ok", nullptr, tapOk()},
               {"closed without a question", settled, driver::call([] { EXPECT_EQ(level, 0); })}}}),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        storeInUse = folder.path;
        GameView played{};
        expectClean(driver::runProgram(
            gameProgram(),
            join({newGameFromTitle(),
                  playMoves(),
                  {{"remember", nullptr, driver::call([&] { played = viewGame(); })}},
                  c.change,
                  {{"close", nullptr, driver::close()}}}),
            {folder.path}));
        if (c.suspended) {
            // The level was 2 when the suspend was asked for, yet the copy must hold 0, the level
            // the game was played at.
            EXPECT_EQ(readRecord(atSuspend.path)[record::Level], 0);
        }
        const Record saved = readRecord(folder.path);
        // The three option bytes must be those the game started with: type Unicolor, level 0,
        // sound on. The cases had changed them to SmartMix, to level 1 or 2, or to no sound by the
        // time of a save.
        EXPECT_EQ(saved[record::GameType], Unicolor);
        EXPECT_EQ(saved[record::Level], 0);
        EXPECT_EQ(saved[record::Sound], 1);
        expectRecordHolds(saved, played);

        expectClean(driver::runProgram(gameProgram(),
                                       join({{{"title", titleUp, driver::call([] {})}},
                                             chooseMenuItem(true, IDM_CONTINUE),
                                             {{"resumed", gameOnScreen, driver::call([&] {
                                                   EXPECT_TRUE(viewGame() == played);
                                                   EXPECT_EQ(level, 0);
                                                   EXPECT_EQ(gameType, Unicolor);
                                                   // The game was started in one run and resumed in
                                                   // another, and its replay is expected to have two
                                                   // segments. A failed ASSERT returns from this lambda
                                                   // only, so the close step still follows.
                                                   ASSERT_EQ(currentReplay.segments.size(), 2u);
                                                   for (const ReplaySegment& segment :
                                                        currentReplay.segments) {
                                                       EXPECT_EQ(segment.level, 0);
                                                       EXPECT_EQ(segment.gameType, Unicolor);
                                                   }
                                               })},
                                              {"close", nullptr, driver::close()}}}),
                                       {folder.path}));
    }
}

// Time here is the host's virtual time, so the half minute is waited for by the step conditions.
// Copies of the store are taken during the run because the close writes the record too and would
// hide whether the move had done so.
TEST(SavedProgress, AMoveThirtySecondsAfterTheLastWriteReachesTheDisk)
{
    StoreFolder folder;
    Record withoutGame{};
    // With a type but no game, this record gives the first copy something exact to be compared
    // with: any write before the interval had passed would change it.
    withoutGame[record::GameType] = 1;
    writeRecord(folder.path, withoutGame);
    StoreFolder early;
    StoreFolder late;
    GameView atLateMove{};
    std::uint64_t started = 0;
    const auto now = [] { return driver::runningHost().virtualTime(); };
    expectClean(driver::runProgram(
        gameProgram(),
        join({newGameFromTitle(),
              {{"a first move", gameOnScreen, tapLauncher(3)},
               {"moved", gameOnScreen, driver::call([&] {
                    // The clock is read after the first move, so waiting ProgressIntervalMs from
                    // here also covers that interval counted from the start of the game or from
                    // any earlier write.
                    started = now();
                    copyStoreOnDisk(folder.path, early.path);
                })},
               {"half a minute later", [&] { return now() >= started + ProgressIntervalMs; },
                tapLauncher(14)},
               {"moved again", gameOnScreen, driver::call([&] {
                    atLateMove = viewGame();
                    copyStoreOnDisk(folder.path, late.path);
                })},
               {"close", nullptr, driver::close()}}}),
        {folder.path}));
    // The first move came within 30 s of the start: the disk still holds no game.
    EXPECT_TRUE(readRecord(early.path) == withoutGame);
    // The copy was made before the close, so a game found in it can only have been written during
    // play, after the second move.
    const Record afterInterval = readRecord(late.path);
    expectRecordHolds(afterInterval, atLateMove);
    // The exit still writes the game as it is then.
    EXPECT_TRUE(readRecord(folder.path) == afterInterval);
}

// A host that may be ended without a close (a page hidden or left) asks for
// the close's save: written once the move under way has ended, and the game
// goes on.
TEST(SavedGame, ASuspendDuringAMoveSavesAsAClosesDoesOnceTheMoveHasEnded)
{
    // The suspend is requested right after a tap. The condition of the next step is gameOnScreen,
    // so the view and the copy of the store are both taken after the move, and the record must
    // match the finished board rather than one in between.
    StoreFolder folder;
    StoreFolder atSuspend;
    GameView suspended{};
    expectClean(
        driver::runProgram(gameProgram(),
                           join({newGameFromTitle(),
                                 {{"a move", gameOnScreen, tapLauncher(3)},
                                  {"suspended while the gems travel", nullptr, driver::suspend()},
                                  {"moved and saved", gameOnScreen, driver::call([&] {
                                       suspended = viewGame();
                                       copyStoreOnDisk(folder.path, atSuspend.path);
                                   })},
                                  {"the game goes on", nullptr, tapLauncher(14)},
                                  {"moved again", gameOnScreen, driver::close()}}}),
                           {folder.path}));
    const Record saved = readRecord(atSuspend.path);
    expectRecordHolds(saved, suspended);
    // The two records must differ, since the run goes on after the suspend with a second move and
    // a close that saves again. Equal records would mean that play had stopped at the suspend.
    EXPECT_FALSE(readRecord(folder.path) == saved) << "the second move was not played";
}

TEST(SavedGame, FirstRunCreatesTheKeyAndWritesTheRecordAtExit)
{
    StoreFolder folder;
    expectClean(driver::runProgram(gameProgram(),
                                   {{"title", titleUp, driver::call([] {
                                         EXPECT_EQ(gameType, Unicolor);
                                         EXPECT_EQ(level, 0);
                                         EXPECT_EQ(soundOn, 1);
                                         EXPECT_EQ(autorun, 0);
                                     })},
                                    {"close", nullptr, driver::close()}},
                                   {folder.path}));
    // The folder started out empty, so whatever is read here was written by this one run. The
    // options checked in the step above are the defaults that the record must now carry.
    const Record written = readRecord(folder.path);
    // No game was played: the game bytes are zero, the options the defaults.
    for (int offset = 0; offset < record::GameType; ++offset) {
        EXPECT_EQ(written[static_cast<std::size_t>(offset)], 0) << offset;
    }
    EXPECT_EQ(written[record::GameType], 1);
    EXPECT_EQ(written[record::Sound], 1);
}

TEST(SavedGame, AKeyDeletedWhileRunningIsRecreatedWithoutAValue)
{
    StoreFolder folder;
    expectClean(driver::runProgram(
        gameProgram(),
        {{"title", titleUp, driver::call([] { RegDeleteKeyW(HKEY_LOCAL_MACHINE, StoreKey); })},
         {"close", nullptr, driver::close()}},
        {folder.path}));
    // Both flags start as the opposite of what is expected below, so the checks cannot pass merely
    // because readRecord left them untouched.
    bool found = true;
    bool keyExists = false;
    readRecord(folder.path, found, keyExists);
    EXPECT_TRUE(keyExists);
    EXPECT_FALSE(found);
    // The next start finds a key without a readable value and plays with the defaults.
    expectClean(driver::runProgram(gameProgram(),
                                   {{"title", titleUp, driver::call([] {
                                         EXPECT_EQ(gameType, Unicolor);
                                         EXPECT_EQ(soundOn, 1);
                                     })},
                                    {"close", nullptr, driver::close()}},
                                   {folder.path}));
}

TEST(SavedGame, ClosingFromTheTitleOrTheDemoKeepsTheLoadedGameWithTheCurrentOptions)
{
    StoreFolder folder;
    Record handMade{};
    for (std::size_t i = 0; i < handMade.size(); ++i) {
        // The product is taken first, so this equals i mod 6: byte 8 gives 56 % 6 = 2. The bytes
        // repeat 0 to 5, which fills the game part with non-zero values and makes the record count
        // as holding a game.
        handMade[i] = static_cast<BYTE>(i * 7 % 6);
    }
    // The option bytes are overwritten with values that are already in range, because settling
    // them on load would otherwise change the bytes and spoil the exact comparison at the end.
    handMade[record::GameType] = 2;
    handMade[record::Level] = 1;
    handMade[record::Sound] = 1;
    handMade[record::Autorun] = 0;
    for (int i = 0; i < record::ReservedSize; ++i) {
        // Distinct values, from 0xA0 upwards, so that a reserved byte that was cleared or moved
        // would show up in the comparison.
        handMade[static_cast<std::size_t>(record::Reserved + i)] = static_cast<BYTE>(0xA0 + i);
    }
    writeRecord(folder.path, handMade);

    expectClean(driver::runProgram(gameProgram(),
                                   {{"title", titleUp, driver::call([] { soundOn = 0; })},
                                    {"close", nullptr, driver::close()}},
                                   {folder.path}));
    Record expected = handMade;
    // Turning the sound off at the title is the one change made in the run, so the whole record
    // must come back the same but for this byte.
    expected[record::Sound] = 0;
    const Record afterTitle = readRecord(folder.path);
    // Goes byte by byte instead of comparing the records as a whole, so that a failure names the
    // offset that changed.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(afterTitle[i], expected[i]) << "byte " << i;
    }

    expectClean(driver::runProgram(
        gameProgram(),
        {{"title", titleUp, driver::tap(30, 275)},
         {"question", [] { return showsControl(IDCANCEL); }, tapControl(IDOK)},
         {"demo", [] { return demoRunning && demoPosition >= 2; }, driver::close()}},
        {folder.path}));
    // The demo's game is no game in progress; its Unicolor type is the demo's, not the player's.
    EXPECT_TRUE(readRecord(folder.path) == expected);
}

// The screen's pixels as they are now.
std::vector<std::uint16_t> screenNow()
{
    // The rows lie one after another in a two-dimensional array, so a pointer to the first pixel
    // and one just past the last span the whole screen. The result is a copy and stays as it was
    // while the screen is drawn on.
    const auto& pixels = device::screen().pixels;
    return {&pixels[0][0], &pixels[0][0] + device::ScreenWidth * device::ScreenHeight};
}

// The game bytes of a record.
std::vector<BYTE> gameOf(const Record& bytes)
{
    // Leaves out the options and tables that follow, so two records can be compared by their games
    // alone.
    return {bytes.begin(), bytes.begin() + record::GameSize};
}

TEST(SavedGame, TheDemoAtTheTitleAsksBeforeItsEndReplacesTheSavedGame)
{
    StoreFolder folder;
    expectClean(
        driver::runProgram(gameProgram(), join({newGameFromTitle(), playMoves()}), {folder.path}));
    const Record saved = readRecord(folder.path);
    // The question is asked because there is a game to lose, so the test needs a record whose game
    // bytes are not all zero before it goes on.
    ASSERT_NE(gameOf(saved), std::vector<BYTE>(record::GameSize, 0));

    // Cancel, from the DEMO button and from the menu: the title as it was.
    std::vector<std::uint16_t> title;
    // Captures title by reference. The vector is still empty when this lambda is made, and is
    // filled by the first step of the run before either check uses it.
    const auto sameTitle = [&] {
        EXPECT_EQ(demoRunning, 0);
        EXPECT_EQ(titleShowing, 1);
        EXPECT_EQ(screenNow(), title);
    };
    const auto question = [] { return showsControl(IDCANCEL); };
    expectClean(
        driver::runProgram(gameProgram(),
                           join({{{"title", titleUp, driver::call([&] { title = screenNow(); })},
                                  {"demo button", nullptr, driver::tap(30, 275)},
                                  {"question", question, tapControl(IDCANCEL)},
                                  {"title kept", settled, driver::call(sameTitle)}},
                                 chooseMenuItem(true, IDM_DEMO),
                                 {{"question from the menu", question, tapControl(IDCANCEL)},
                                  {"title kept again", settled, driver::call(sameTitle)},
                                  {"close", nullptr, driver::close()}}}),
                           {folder.path}));
    EXPECT_TRUE(readRecord(folder.path) == saved);

    // OK: the demo plays; the game after it takes the saved game's place.
    expectClean(driver::runProgram(
        gameProgram(),
        join({{{"title", titleUp, driver::tap(30, 275)},
               {"question", question, tapControl(IDOK)},
               {"demo", [] { return demoRunning && demoPosition >= 1; }, driver::tap(120, 150)},
               {"game after the demo", [] { return !demoRunning && gameOnScreen(); },
                driver::call([] {})}},
              chooseMenuItem(true, IDM_EXIT)}),
        {folder.path}));
    const Record after = readRecord(folder.path);
    // Two checks are needed: the first shows that the old game is gone, the second that it was
    // replaced by another game and not by empty game bytes.
    EXPECT_NE(gameOf(after), gameOf(saved));
    EXPECT_NE(gameOf(after), std::vector<BYTE>(record::GameSize, 0));
}

TEST(SavedGame, ALongerValueIsReadAsTheRecordOfItsFirstBytesAndKeptAside)
{
    // One byte too many is the smallest excess, and 5000 a large one; both must be handled alike.
    for (std::size_t extra : {std::size_t{1}, std::size_t{5000}}) {
        StoreFolder folder;
        Record written{};
        written[record::GameType] = 3;
        std::memcpy(written.data() + record::Tables, "Alice", 5);
        // The first entry of the first table starts with a name field of TopTenNameSize bytes, and
        // its score comes straight after. The title step reads it back as score 0 of
        // topTenTables[0].
        putU32(written.data() + record::Tables + TopTenNameSize, 9000);
        writeRecord(folder.path, written, extra);
        // Taken before the run, since the close writes the store anew. The kept file must equal
        // these bytes, surplus included, while the store itself goes back to a record of the usual
        // length.
        const std::string before = fileText(folder.path + "/registry");
        testing::internal::CaptureStderr();
        expectClean(driver::runProgram(gameProgram(),
                                       {{"title", titleUp, driver::call([] {
                                             EXPECT_EQ(gameType, 3);
                                             EXPECT_EQ(topTenScore(topTenTables[0], 0), 9000u);
                                         })},
                                        {"close", nullptr, driver::close()}},
                                       {folder.path}));
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(readRecord(folder.path) == written) << extra << " bytes more";
        EXPECT_EQ(fileText(folder.path + "/registry.kept"), before) << extra << " bytes more";
        EXPECT_NE(errors.find("registry.kept"), std::string::npos) << errors;
    }
}

// The caption of the window in front.
std::wstring frontCaption()
{
    // Starts out as zeros, so the result is an empty string if no text is written. Captions longer
    // than 63 characters would be cut, as the last place goes to the terminator.
    WCHAR text[64] = {};
    GetWindowTextW(frontWindow(), text, 64);
    return text;
}

TEST(DamagedStore, ThePlayerIsToldInTheWindowOnlyWhenProgressIsLost)
{
    struct Case {
        const char* what;
        // Whether the file ending in .last stays beside the store. With it the stored type 3 must
        // come back; without it the default type 1 is expected and the player has to be told.
        bool lastGoodCopy;
    } cases[] = {{"a last good copy", true}, {"no copy", false}};
    for (const Case& c : cases) {
        StoreFolder folder;
        Record written{};
        written[record::GameType] = 3;
        writeRecord(folder.path, written);
        const std::string store = folder.path + "/registry";
        if (!c.lastGoodCopy) {
            std::remove((store + ".last").c_str());
        }
        std::string damaged = fileText(store);
        // Flips the lowest bit of the middle byte. The length stays the same, so the damage has to
        // be noticed from the contents.
        damaged[damaged.size() / 2] ^= 1;
        // The stream is a temporary, closed at the end of this statement, so the damaged bytes are
        // in the file before the program starts.
        std::ofstream(store, std::ios::binary) << damaged;

        std::wstring firstInFront;
        testing::internal::CaptureStderr();
        std::vector<Step> steps = {
            {"first wait", [] { return driver::runningHost().waitingForInput(); },
             driver::call([&] { firstInFront = frontCaption(); })},
            {"title", titleUp,
             driver::call([&] { EXPECT_EQ(gameType, c.lastGoodCopy ? 3 : 1) << c.what; })},
            {"close", nullptr, driver::close()}};
        if (!c.lastGoodCopy) {
            // Goes in at index 1, after the caption has been noted and before the wait for the
            // title, because the message is in front and has to be answered first.
            steps.insert(steps.begin() + 1, {"told", nullptr, tapControl(IDOK)});
        }
        expectClean(driver::runProgram(gameProgram(), steps, {folder.path}));
        std::string errors = testing::internal::GetCapturedStderr();
        // Compares two truth values: the message window must be in front when there was no copy,
        // and must not be when there was one.
        EXPECT_EQ(firstInFront == L"Saved progress", !c.lastGoodCopy) << c.what;
        // Standard error gets exactly one line in both cases, so a recovery that the window does
        // not mention can still be seen there.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << errors;
        EXPECT_EQ(fileText(store + ".bad"), damaged) << c.what;
        EXPECT_EQ(readRecord(folder.path)[record::GameType], c.lastGoodCopy ? 3 : 1) << c.what;
    }
}

// No file of the run can grow past zero bytes, as on a full disk, while
// the object lives.
class FilesCannotGrow {
public:
    FilesCannotGrow()
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        // Starts from the current limits so that the hard limit stays as it is. Only the soft
        // limit drops to zero, and a process may raise that again up to the hard one without
        // special rights.
        rlimit none = before;
        none.rlim_cur = 0;
        // By default SIGXFSZ ends the process when a write would pass the limit. With the signal
        // ignored the write fails with an error instead, which is what the program under test has
        // to cope with. It is set before the limit takes effect.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    // Undoes the constructor in reverse order: the old limit comes back first, and only then the
    // old signal handler, so there is no moment with the limit at zero and the signal able to end
    // the process.
    ~FilesCannotGrow()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
    }
    // A copy would put the saved limit and handler back a second time, possibly while another
    // object still relies on its own.
    FilesCannotGrow(const FilesCannotGrow&) = delete;
    FilesCannotGrow& operator=(const FilesCannotGrow&) = delete;

private:
    rlimit before{};
    void (*previousHandler)(int) = nullptr;
};

TEST(UnsavedPlay, ThePlayerIsToldOnceInTheWindowBeforeTheFirstGame)
{
    // Covers two ways of having nowhere to save: a folder path that cannot be created, and a
    // folder that exists but whose files cannot grow.
    for (bool writesFail : {false, true}) {
        const char* what = writesFail ? "every write fails" : "the folder cannot be made";
        StoreFolder base;
        const std::string inFile = base.path + "/file";
        std::ofstream(inFile) << "not a folder";
        // In the first case the path runs through an ordinary file, so no folder can be made
        // there. In the second the folder is fine and the limit on file size does the rest.
        const std::string folder = writesFail ? base.path : inFile + "/orbshift";
        std::wstring firstInFront;
        std::vector<Step> steps = join(
            {{{"first wait", [] { return driver::runningHost().waitingForInput(); },
               driver::call([&] { firstInFront = frontCaption(); })},
              {"told", nullptr, tapControl(IDOK)}},
             newGameFromTitle(),
             {{"played", gameOnScreen, tapLauncher(3)},
              {"close", [] { return gameOnScreen() && lastLauncher == 3; }, driver::close()}}});
        // Declared outside the branches so that the limit on file size is already lifted, at the
        // end of its own block, when the result is checked below.
        driver::RunResult result;
        if (writesFail) {
            FilesCannotGrow full;
            result = driver::runProgram(gameProgram(), steps, {folder});
        } else {
            // Standard error is captured in this branch alone, because the capture goes to a file,
            // and that could not grow under the limit of the other branch.
            testing::internal::CaptureStderr();
            result = driver::runProgram(gameProgram(), steps, {folder});
            std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
            EXPECT_NE(errors.find(folder), std::string::npos) << errors;
        }
        expectClean(result);
        EXPECT_EQ(firstInFront, L"Saved progress") << what;
        EXPECT_EQ(fileText(base.path + "/registry"), "") << what;
    }
}

// Saves that fail after a good start: the first is told in the window,
// before the next tap is taken; the next ones on standard error only (a
// full disk takes no captured standard error either).
TEST(UnsavedPlay, TheFirstSaveThatFailsDuringPlayIsToldOnceInTheWindow)
{
    StoreFolder folder;
    // Empty at first, so the game starts with working saves; a step fills it in the middle of the
    // run. Being declared after the folder, it would also be destroyed before it if the test ended
    // early.
    std::optional<FilesCannotGrow> full;
    std::uint64_t since = 0;
    std::vector<std::wstring> inFront;
    const auto now = [] { return driver::runningHost().virtualTime(); };
    // Both conditions count: the game must be ready for a tap, and the interval since the last
    // noted moment must have passed, so that the next move is due to be saved.
    const auto halfAMinuteOn = [&] {
        return gameOnScreen() && now() >= since + ProgressIntervalMs;
    };
    // Notes which window is in front and restarts the half minute, so the second move is timed
    // from the first message and its save is tried, and fails, on its own.
    const auto noteFront = [&] {
        inFront.push_back(frontCaption());
        since = now();
    };
    expectClean(driver::runProgram(
        gameProgram(),
        join({newGameFromTitle(),
              {{"the disk fills", gameOnScreen, driver::call([&] {
                    full.emplace();
                    since = now();
                })},
               {"a move half a minute on", halfAMinuteOn, tapLauncher(3)},
               {"told", [] { return driver::runningHost().waitingForInput(); },
                driver::call(noteFront)},
               {"answered", nullptr, tapControl(IDOK)},
               {"another move half a minute on", halfAMinuteOn, tapLauncher(14)},
               {"not told again", [] { return driver::runningHost().waitingForInput(); },
                driver::call(noteFront)},
               {"close", nullptr, driver::close()}}}),
        {folder.path}));
    // Lifts the limit before the checks, so that whatever they report can be written to a file.
    full.reset();
    // Stops here if a note is missing, as the two lines below index both entries.
    ASSERT_EQ(inFront.size(), 2U);
    EXPECT_EQ(inFront[0], L"Saved progress");
    EXPECT_NE(inFront[1], L"Saved progress");
}

TEST(SavedGame, AHandMadeRecordGivesTheBoardItDescribes)
{
    StoreFolder folder;
    Record bytes{};
    const BYTE next[4] = {1, 2, 3, 4};
    const BYTE sides[4] = {5, 0, 1, 2};
    putGameFields(bytes, 12345, 9, 4, sides, next);
    // Row r holds colour r mod 6 in its even columns; odd columns are empty.
    putCells(bytes, [](int cell) {
        // The remainder cell % 11 is the column and cell / 11 the row. Cell 26 is row 2, column 4
        // and gets colour 2; cell 27, column 5, is empty; row 10 wraps round to colour 4.
        return cell % 11 % 2 == 0 ? static_cast<BYTE>(cell / 11 % 6) : record::EmptyCell;
    });
    bytes[record::GameType] = 3;
    bytes[record::Level] = 2;
    writeRecord(folder.path, bytes);

    expectClean(driver::runProgram(
        gameProgram(),
        join({{{"title", titleUp, driver::call([] {})}},
              chooseMenuItem(true, IDM_CONTINUE),
              {{"resumed", gameOnScreen, driver::call([&] {
                    EXPECT_EQ(score, 12345u);
                    EXPECT_EQ(attemptsLeft, 4);
                    EXPECT_EQ(roundAttempts, 9);
                    EXPECT_EQ(gameType, SmartMix);
                    EXPECT_EQ(level, 2);
                    // Rows 0 to 5 carry colours 0 to 5, so all six are on the board and none may
                    // be retired on resuming.
                    EXPECT_EQ(coloursLeft, 6);
                    for (int cell = 0; cell < CellCount; ++cell) {
                        const Sprite* gem = boardCells[cell];
                        if (cell % 11 % 2 == 0) {
                            // An ASSERT, because the next line reads through the pointer; if the
                            // gem is missing the lambda returns at once.
                            ASSERT_NE(gem, nullptr) << cell;
                            EXPECT_EQ(gem->colour, cell / 11 % 6) << cell;
                        } else {
                            EXPECT_EQ(gem, nullptr) << cell;
                        }
                    }
                    for (int launcher = 0; launcher < LauncherCount; ++launcher) {
                        // Dividing by 11 gives the launcher's side: launcher 25 belongs to side 2
                        // and must show sides[2], colour 1.
                        EXPECT_EQ(launcherSlots[launcher]->colour, sides[launcher / 11]);
                    }
                    for (int side = 0; side < 4; ++side) {
                        EXPECT_EQ(nextSideColour[side], next[side]);
                    }
                })},
               {"close", nullptr, driver::close()}}}),
        {folder.path}));
}

TEST(SavedGame, ResumingRetiresEveryColourThatNoGemAndNoSideCarries)
{
    StoreFolder folder;
    Record bytes{};
    // Gems of colours 0 and 1 only; a side carries 2; colour 3 comes only
    // as a next side colour, which does not keep a colour in play.
    const BYTE sides[4] = {2, 0, 0, 1};
    const BYTE next[4] = {3, 3, 3, 3};
    putGameFields(bytes, 300, 5, 5, sides, next);
    // Two gems are enough: cell 60 is row 5, column 5, and cell 62 lies two columns to its right,
    // with an empty cell between them.
    putCells(bytes, [](int cell) {
        return cell == 60 ? BYTE{0} : cell == 62 ? BYTE{1} : record::EmptyCell;
    });
    bytes[record::GameType] = 1;
    writeRecord(folder.path, bytes);

    expectClean(driver::runProgram(gameProgram(),
                                   join({{{"title", titleUp, driver::call([] {})}},
                                         chooseMenuItem(true, IDM_CONTINUE),
                                         {{"resumed", gameOnScreen, driver::call([] {
                                               // Colours 0 and 1 count through gems and colour 2
                                               // through a side, which makes three. Colours 3, 4
                                               // and 5 are the ones marked as cleared below.
                                               EXPECT_EQ(coloursLeft, 3);
                                               // Written out as a sum to show how it depends on the
                                               // colours left: 4 + 2 * 3 = 10, with three colours
                                               // still in play.
                                               EXPECT_EQ(newGemCount, 4 + 2 * 3);
                                               const BYTE retired[6] = {0, 0, 0, 1, 1, 1};
                                               for (int colour = 0; colour < 6; ++colour) {
                                                   EXPECT_EQ(colourCleared[colour], retired[colour])
                                                       << colour;
                                               }
                                               EXPECT_EQ(score, 300u)
                                                   << "retiring on resume doubles nothing";
                                               EXPECT_EQ(colourStreak, 5);
                                               EXPECT_EQ(lastLauncher, NoLauncher);
                                               EXPECT_EQ(gameInProgress, 1);
                                           })},
                                          {"close", nullptr, driver::close()}}}),
                                   {folder.path}));
}

TEST(SavedGame, ClosingDuringAGameKeepsTheReservedBytesAndZerosTheGap)
{
    StoreFolder folder;
    Record handMade{};
    handMade[record::GameType] = 1;
    handMade[record::Sound] = 1;
    for (int i = 0; i < record::ReservedSize; ++i) {
        // Values from 0x40 upwards differ from byte to byte, so keeping them can be told from
        // clearing or shifting them.
        handMade[static_cast<std::size_t>(record::Reserved + i)] = static_cast<BYTE>(0x40 + i);
    }
    for (std::size_t gap = record::Reserved + record::ReservedSize; gap < record::Tables; ++gap) {
        // Filled with something other than zero on purpose: the zeros expected after the close
        // then prove that the gap was written, not just left alone.
        handMade[gap] = 0xEE;
    }
    writeRecord(folder.path, handMade);

    expectClean(driver::runProgram(
        gameProgram(), join({newGameFromTitle(), {{"close", nullptr, driver::close()}}}),
        {folder.path}));
    const Record written = readRecord(folder.path);
    for (int i = 0; i < record::ReservedSize; ++i) {
        const auto at = static_cast<std::size_t>(record::Reserved + i);
        EXPECT_EQ(written[at], handMade[at]) << "byte " << at;
    }
    for (std::size_t gap = record::Reserved + record::ReservedSize; gap < record::Tables; ++gap) {
        EXPECT_EQ(written[gap], 0) << "byte " << gap;
    }
    // The game just started holds 61 gems and no value of 7.
    int gems = 0;
    for (int cell = 0; cell < CellCount; ++cell) {
        const BYTE colour = written[static_cast<std::size_t>(record::Cells + cell)];
        // Colours lie below EmptyCell, so this one bound accepts both gems and empty cells and
        // rejects anything larger.
        EXPECT_LE(colour, record::EmptyCell) << "cell " << cell;
        gems += colour != record::EmptyCell ? 1 : 0;
    }
    EXPECT_EQ(gems, 61);
}

TEST(SavedGame, OptionBytesFromDiskTakeTheNearestSettledValue)
{
    // Pairs of stored byte and expected type. The accepted range is 1 to 4: 0 moves up to 1, while
    // 5 and 255 come down to 4.
    const std::pair<BYTE, BYTE> types[] = {{0, 1}, {1, 1}, {3, 3}, {4, 4}, {5, 4}, {255, 4}};
    for (const auto& [stored, settled] : types) {
        EXPECT_EQ(settledGameType(stored), settled) << int{stored};
    }
    // Levels run from 0 to 2. The byte is unsigned, so there is nothing below the range to test,
    // and both 3 and 255 settle at 2.
    const std::pair<BYTE, BYTE> levels[] = {{0, 0}, {2, 2}, {3, 2}, {255, 2}};
    for (const auto& [stored, settled] : levels) {
        EXPECT_EQ(settledLevel(stored), settled) << int{stored};
    }
}

TEST(SavedGame, DamagedRecordsNeverCrashResumeOrPlay)
{
    // A fixed seed makes the generator give the same sequence on every run, so a round that fails
    // can be repeated by its number.
    std::mt19937 random(20261222);
    for (int round = 0; round < 12; ++round) {
        StoreFolder folder;
        Record bytes{};
        for (BYTE& byte : bytes) {
            // Mostly plausible bytes, with stray values anywhere.
            const auto draw = random() % 100;
            // Four draws in five give 0 to 7, which covers the colours and values close to them;
            // the rest may be any byte, so out-of-range values turn up in all parts of the record.
            byte = static_cast<BYTE>(draw < 80 ? random() % 8 : random() % 256);
        }
        // Cleared because the script begins at the title, which a start with Autorun on could
        // skip.
        bytes[record::Autorun] = 0;
        writeRecord(folder.path, bytes);
        // Two steps may close a dialog, since a resumed board can end at once and the game-over
        // dialog may be followed by one asking for a name. If none appears, both do nothing and
        // the moves follow.
        const driver::RunResult result = driver::runProgram(
            gameProgram(),
            {{"title", titleUp, driver::tap(screenX(200), screenY(250))},
             {"resumed or over", [] { return gameOnScreen() || dialogUp(); }, okIfDialog()},
             {"maybe a name", [] { return gameOnScreen() || dialogUp(); }, okIfDialog()},
             {"a move", gameOnScreen, tapLauncher(static_cast<int>(random() % 44))},
             {"another", gameOnScreen, tapLauncher(static_cast<int>(random() % 44))},
             {"close", gameOnScreen, driver::close()}},
            {folder.path});
        EXPECT_EQ(result.exitCode, 0) << "round " << round << ": " << result.failure;
        // Read after the program has ended: whatever the option bytes were, the level and type in
        // use must have been brought into the ranges 0 to 2 and 1 to 4.
        EXPECT_LE(level, 2) << "round " << round;
        EXPECT_GE(gameType, 1) << "round " << round;
        EXPECT_LE(gameType, 4) << "round " << round;
    }
}

}  // namespace
