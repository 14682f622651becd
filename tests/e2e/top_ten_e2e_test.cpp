// The end of a game and the top ten end to end: the game-over dialog, the
// name entry, the tables and the "Top 10" dialog with its contest code.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game/board.h"
#include "game/game_state.h"
#include "game/replay_log.h"
#include "resources/resource_ids.h"
#include "shell/shell_state.h"
#include "store/bytes.h"
#include "store/contest_code.h"
#include "store/contest_entry.h"
#include "store/replay.h"
#include "store/saved_state.h"
#include "store/top_ten.h"
#include "tests/e2e/e2e_support.h"

namespace {

using driver::Step;
using namespace e2e;

struct Entry {
    std::string name;
    DWORD score;
};

// A saved record whose game is a full board (no launcher can shoot, so the
// game ends as soon as it is resumed) with the given score and tables.
void writeFinishedGame(const std::string& folder, DWORD finalScore,
                       const std::vector<std::vector<Entry>>& tables)
{
    // The braces zero the record and the rest counts on it: names are copied without a terminator,
    // and places not listed keep score 0, which makes them empty.
    Record bytes{};
    putU32(bytes.data() + record::Score, finalScore);
    // A round of one attempt marks the record as holding a game even at score 0.
    bytes[record::RoundAttempts] = 1;
    bytes[record::GameType] = 1;
    bytes[record::Sound] = 1;
    for (std::size_t table = 0; table < tables.size(); ++table) {
        for (std::size_t place = 0; place < tables[table].size(); ++place) {
            BYTE* entry =
                bytes.data() + record::Tables + table * TopTenTableSize + place * TopTenEntrySize;
            // A name must fit in TopTenNameSize bytes, because the score starts right behind that
            // field.
            std::memcpy(entry, tables[table][place].name.data(), tables[table][place].name.size());
            putU32(entry + TopTenNameSize, tables[table][place].score);
        }
    }
    writeRecord(folder, bytes);
}

std::string nameAt(int table, int place)
{
    // Reads the running program's own tables, not the file; strnlen keeps a name that fills its
    // field from running on into the score.
    const BYTE* entry = topTenTables[table].bytes + place * TopTenEntrySize;
    return std::string(reinterpret_cast<const char*>(entry),
                       strnlen(reinterpret_cast<const char*>(entry), TopTenNameSize));
}

// Asks the window in front, so a step must first wait until its dialog is up. A text of more than
// 63 characters would come back cut.
std::wstring controlText(int id)
{
    WCHAR text[64] = {};
    GetDlgItemTextW(frontWindow(), id, text, 64);
    return text;
}

// PLAY resumes the finished game; the game-over dialog shows its score.
std::vector<Step> reachGameOver(const std::wstring& shownScore)
{
    // The check copies shownScore, since the steps run after this function has returned. OK is a
    // step of its own after it, because the tap takes the dialog away.
    return {{"title", titleUp, driver::tap(screenX(200), screenY(250))},
            {"game over", [] { return showsControl(IDC_GAME_OVER_SCORE); },
             driver::call([=] { EXPECT_EQ(controlText(IDC_GAME_OVER_SCORE), shownScore); })},
            {"ok", nullptr, tapOk()}};
}

// Left out by the tests whose score must not enter, so that their steps pass straight from the
// game-over dialog to the new game.
std::vector<Step> enterName(const std::string& typed)
{
    return {{"name dialog", [] { return showsControl(IDC_PLAYER_NAME); }, driver::type(typed)},
            {"typed", nullptr, tapOk()}};
}

std::vector<Step> newGameFollows()
{
    // The finished board was on screen too; the count of 61 gems is what tells the new game from
    // it.
    return {{"new game", [] { return gameOnScreen() && countGems() == 61; },
             driver::call([] { EXPECT_EQ(score, 0u); })}};
}

void expectClean(const driver::RunResult& result)
{
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.exitCode, 0);
}

// The ranking's rules are tested over a table (tests/store/top_ten_test.cpp);
// these runs show the game-over dialog's two ways out.
TEST(TopTen, AScoreThatDoesNotEnterAsksNoName)
{
    StoreFolder folder;
    std::vector<Entry> full;
    for (DWORD place = 0; place < 10; ++place) {
        full.push_back({"P" + std::to_string(place), 1000 - 100 * place});
    }
    writeFinishedGame(folder.path, 100, {full});
    expectClean(driver::runProgram(gameProgram(),
                                   join({reachGameOver(L"100"),
                                         newGameFollows(),
                                         {{"table unchanged", nullptr, driver::call([] {
                                               EXPECT_EQ(nameAt(0, 9), "P9");
                                               EXPECT_EQ(topTenScore(topTenTables[0], 9), 100u);
                                           })},
                                          {"close", nullptr, driver::close()}}}),
                                   {folder.path}));
}

// The name dialog takes at most twelve characters of what is typed.
TEST(TopTen, TheEndOfAGameAndANewEntryReachTheDiskAtOnce)
{
    StoreFolder folder;
    StoreFolder atEnd;
    StoreFolder afterEntry;
    writeFinishedGame(folder.path, 500, {{{"Bob", 900}}});
    expectClean(driver::runProgram(
        gameProgram(),
        join({{{"title", titleUp, driver::tap(screenX(200), screenY(250))},
               {"game over", [] { return showsControl(IDC_GAME_OVER_SCORE); },
                driver::call([&] { copyStoreOnDisk(folder.path, atEnd.path); })},
               {"ok", nullptr, tapOk()}},
              enterName("Zo\xC3\xA9 the Great Player"),
              newGameFollows(),
              {{"after the entry", nullptr,
                driver::call([&] { copyStoreOnDisk(folder.path, afterEntry.path); })},
               {"close", nullptr, driver::close()}}}),
        {folder.path}));
    const auto holdsNoGame = [](const Record& bytes) {
        return std::all_of(bytes.begin(), bytes.begin() + record::GameSize,
                           [](BYTE byte) { return byte == 0; });
    };
    const auto entry = [](const Record& bytes, int place) {
        const BYTE* at = bytes.data() + record::Tables + place * TopTenEntrySize;
        return std::make_pair(std::string(reinterpret_cast<const char*>(at)),
                              getU32(at + TopTenNameSize));
    };
    // The finished game is gone from the disk as soon as it ends.
    const Record ended = readRecord(atEnd.path);
    EXPECT_TRUE(holdsNoGame(ended));
    EXPECT_EQ(entry(ended, 0), std::make_pair(std::string("Bob"), DWORD{900}));
    EXPECT_EQ(entry(ended, 1).second, 0u);
    const Record entered = readRecord(afterEntry.path);
    EXPECT_TRUE(holdsNoGame(entered));
    EXPECT_EQ(entry(entered, 1), std::make_pair(std::string("Zo\xE9 the Grea"), DWORD{500}));
    // The exit writes the new game with the table.
    const Record atExit = readRecord(folder.path);
    EXPECT_FALSE(holdsNoGame(atExit));
    EXPECT_EQ(entry(atExit, 1), std::make_pair(std::string("Zo\xE9 the Grea"), DWORD{500}));
}

// A saved game one move from its end: every cell full but the first of top
// launcher 5's line, no two neighbours of one colour, so that the move fills
// it, removes nothing and leaves no launcher that can shoot.
void writeGameOneMoveFromItsEnd(const std::string& folder, DWORD gameScore)
{
    Record bytes{};
    putU32(bytes.data() + record::Score, gameScore);
    bytes[record::RoundAttempts] = 3;
    bytes[record::AttemptsLeft] = 3;
    for (BYTE side = 0; side < 4; ++side) {
        bytes[record::SideColours + side] = side;
        bytes[record::NextSideColours + side] = side;
    }
    for (int cell = 0; cell < CellCount; ++cell) {
        const int row = cell / 11;
        const int column = cell % 11;
        bytes[static_cast<std::size_t>(record::Cells + cell)] =
            cell == 5 ? record::EmptyCell : static_cast<BYTE>((row + 2 * column) % 5);
    }
    bytes[record::GameType] = 1;
    bytes[record::Sound] = 1;
    writeRecord(folder, bytes);
}

// A game that has ended leads to a new game, never back into play: closed
// while its game-over dialog is open, it is saved as no game, and its
// replay goes with it.
TEST(GameOver, AGameClosedInItsGameOverDialogLeavesNoGameToContinue)
{
    const auto gameOver = [] { return showsControl(IDC_GAME_OVER_SCORE); };
    struct Case {
        const char* name;
        void (*write)(const std::string& folder);
        std::vector<Step> toTheEnd;
    };
    const Case cases[] = {
        {"ended by its last move",
         [](const std::string& folder) { writeGameOneMoveFromItsEnd(folder, 700); },
         {{"title", titleUp, driver::tap(screenX(200), screenY(250))},
          {"resumed", gameOnScreen, tapLauncher(5)}}},
        {"ended as it was resumed",
         [](const std::string& folder) { writeFinishedGame(folder, 700, {}); },
         {{"title", titleUp, driver::tap(screenX(200), screenY(250))}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        c.write(folder.path);
        expectClean(driver::runProgram(
            gameProgram(),
            join({c.toTheEnd,
                  {{"game over", gameOver,
                    driver::call([] { EXPECT_EQ(controlText(IDC_GAME_OVER_SCORE), L"700"); })},
                   {"close", nullptr, driver::close()}}}),
            {folder.path}));
        const Record saved = readRecord(folder.path);
        EXPECT_TRUE(std::all_of(saved.begin(), saved.begin() + record::GameSize,
                                [](BYTE byte) { return byte == 0; }));
        EXPECT_EQ(getU32(saved.data() + record::Tables + TopTenNameSize), 0u)
            << "no name was asked: the result enters no table";
        EXPECT_EQ(fileText(folder.path + "/replays/game.orbr"), "");

        expectClean(driver::runProgram(gameProgram(),
                                       join({{{"title", titleUp, driver::call([] {})}},
                                             chooseMenuItem(true, IDM_CONTINUE),
                                             newGameFollows(),
                                             {{"close", nullptr, driver::close()}}}),
                                       {folder.path}));
    }
}

// Expected codes come from contest::encode itself, so the dialog test shows that the right level
// and best score go in, not that the encoding is right. The buffer's last place is left out of the
// string.
std::wstring codeFor(BYTE shownLevel, DWORD best)
{
    char code[contest::CodeLength + 1];
    contest::encode(shownLevel, best, code);
    return std::wstring(code, code + contest::CodeLength);
}

// Novice has two rows, Expert none and Master one, so a wrong table shows at once. Each tap on the
// level control moves to the next table, and Master wraps round to Novice.
TEST(TopTenDialog, CyclesTheLevelsWithTheirCodesAndRestoresTheLevel)
{
    StoreFolder folder;
    writeFinishedGame(folder.path, 0, {{{"Ann", 450}, {"Ben", 20}}, {}, {{"Cy", 99999}}});
    auto expectShown = [](const wchar_t* levelName, const std::wstring& code,
                          const std::wstring& firstName, const std::wstring& firstScore) {
        EXPECT_EQ(controlText(IDC_TOPTEN_LEVEL), levelName);
        EXPECT_EQ(controlText(IDC_TOPTEN_CODE), code);
        EXPECT_EQ(controlText(IDC_TOPTEN_FIRST_NAME), firstName);
        EXPECT_EQ(controlText(IDC_TOPTEN_FIRST_SCORE), firstScore);
    };
    // Starting at level 0 and closing the dialog on Expert is what tests the restore: had the
    // dialog kept its own choice, level would no longer be 0.
    expectClean(driver::runProgram(
        gameProgram(),
        join({{{"title", titleUp, driver::call([] { level = 0; })}},
              chooseMenuItem(true, IDM_TOP_TEN),
              {{"novice", [] { return showsControl(IDC_TOPTEN_CODE); }, driver::call([=] {
                    expectShown(L"Novice", codeFor(0, 450), L"Ann", L"450");
                    // Rows have consecutive control ids: Ben is row 1, and row 2 is the first
                    // empty place, shown as dashes and 0.
                    EXPECT_EQ(controlText(IDC_TOPTEN_FIRST_NAME + 1), L"Ben");
                    EXPECT_EQ(controlText(IDC_TOPTEN_FIRST_NAME + 2), L"------------");
                    EXPECT_EQ(controlText(IDC_TOPTEN_FIRST_SCORE + 2), L"0");
                })},
               {"to expert", nullptr, tapControl(IDC_TOPTEN_LEVEL)},
               {"expert", dialogUp, driver::call([=] {
                    // An empty table is expected to show twelve zeros where the others show a
                    // code.
                    expectShown(L"Expert", L"000000000000", L"------------", L"0");
                })},
               {"to master", nullptr, tapControl(IDC_TOPTEN_LEVEL)},
               {"master", dialogUp,
                driver::call([=] { expectShown(L"Master", codeFor(2, 99999), L"Cy", L"99999"); })},
               {"to novice", nullptr, tapControl(IDC_TOPTEN_LEVEL)},
               {"novice again", dialogUp,
                driver::call([=] { expectShown(L"Novice", codeFor(0, 450), L"Ann", L"450"); })},
               {"to expert again", nullptr, tapControl(IDC_TOPTEN_LEVEL)},
               {"close on expert", dialogUp, tapOk()},
               {"level restored", titleUp, driver::call([] { EXPECT_EQ(level, 0); })},
               {"close", nullptr, driver::close()}}}),
        {folder.path}));
}

// The control's text fits its client rectangle in the dialog font.
void expectShownWhole(int id)
{
    HWND control = GetDlgItem(frontWindow(), id);
    const std::wstring text = controlText(id);
    RECT client{};
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ReleaseDC(control, dc);
    // A client rectangle starts at 0, so right is its width in pixels, and a text of just that
    // width still fits.
    EXPECT_LE(extent.cx, client.right) << "control " << id << " cuts its text";
}

// The widest score a record can hold, ten digits, shows whole in the
// game-over dialog and in every row of the "Top 10" dialog; so does the
// contest's address.
TEST(TopTenDialog, ATenDigitScoreShowsWhole)
{
    constexpr DWORD Widest = 4294967295u;
    StoreFolder folder;
    const std::vector<Entry> full(TopTenPlaces, Entry{"Wide", Widest});
    writeFinishedGame(folder.path, Widest, {full});
    expectClean(driver::runProgram(
        gameProgram(),
        join({{{"title", titleUp, driver::call([] { level = 0; })},
               {"resume", nullptr, driver::tap(screenX(200), screenY(250))},
               {"game over", [] { return showsControl(IDC_GAME_OVER_SCORE); }, driver::call([] {
                    EXPECT_EQ(controlText(IDC_GAME_OVER_SCORE), L"4294967295");
                    expectShownWhole(IDC_GAME_OVER_SCORE);
                })},
               {"ok", nullptr, tapOk()}},
              newGameFollows(),
              chooseMenuItem(true, IDM_TOP_TEN),
              {{"novice", [] { return showsControl(IDC_TOPTEN_CODE); }, driver::call([] {
                    for (int row = 0; row < TopTenPlaces; ++row) {
                        EXPECT_EQ(controlText(IDC_TOPTEN_FIRST_SCORE + row), L"4294967295");
                        expectShownWhole(IDC_TOPTEN_FIRST_SCORE + row);
                    }
                    // The contest's address, as the build set it.
                    EXPECT_EQ(controlText(IDC_TOPTEN_CONTEST_ADDRESS), ORBSHIFT_CONTEST_URL);
                    expectShownWhole(IDC_TOPTEN_CONTEST_ADDRESS);
                })},
               {"close the table", nullptr, tapOk()},
               {"close", gameOnScreen, driver::close()}}}),
        {folder.path}));
}

// What the page's "Submit best result" takes from the running program: the
// best entry of the level the game is set to, its name in UTF-8, and its
// replay only when the store kept it for that very entry.
TEST(ContestEntry, IsTheLevelsBestWithTheReplayKeptForIt)
{
    const struct {
        const char* what;
        DWORD keptScore;  // the score of the entry the replay file was kept for
        bool sent;
    } cases[] = {
        {"kept for the entry", 640, true},
        {"kept for another entry", 639, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFolder folder;
        writeFinishedGame(folder.path, 0, {{}, {}, {{"Zo\xE9", 640}, {"Al", 20}}});
        replay_format::Kept kept;
        kept.kind = replay_format::Kept::TopTenEntry;
        kept.level = 2;
        std::memcpy(kept.entry, "Zo\xE9", 3);
        putU32(kept.entry + TopTenNameSize, c.keptScore);
        ReplaySegment segment;
        segment.seed = 1;
        segment.moves = {0, 1, 2};
        Replay played;
        played.segments.push_back(segment);
        const std::vector<BYTE> file = replay_format::encode(played, kept);
        std::filesystem::create_directories(folder.path + "/replays");
        std::ofstream(folder.path + "/replays/2-0.orbr", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
        expectClean(driver::runProgram(
            gameProgram(),
            {{"title", titleUp, driver::call([&] {
                  level = 2;
                  const ContestEntry master = currentContestEntry();
                  EXPECT_EQ(master.level, 2);
                  EXPECT_EQ(master.score, 640u);
                  EXPECT_EQ(std::wstring(master.code, master.code + contest::CodeLength),
                            codeFor(2, 640));
                  EXPECT_EQ(master.name, "Zo\xC3\xA9");
                  EXPECT_EQ(master.replay, c.sent ? file : std::vector<BYTE>{});
                  level = 1;
                  const ContestEntry expert = currentContestEntry();
                  EXPECT_EQ(expert.score, 0u);
                  EXPECT_STREQ(expert.code, contest::EmptyCode);
                  EXPECT_TRUE(expert.name.empty() && expert.replay.empty());
              })},
             {"close", nullptr, driver::close()}},
            {folder.path}));
    }
}

}  // namespace
