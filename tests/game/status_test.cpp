/*
 * Checks what drawStatus shows for the score, the attempts, the next colours and the message about
 * the last colour. Tests set the game globals, call drawStatus and read the sprite slots back:
 * digits as text through places, the message as pixels. For the message, renderedLine draws the
 * expected text itself with GDI, and statusLinePixels copies the frame the game drew, so the two
 * can be compared word by word.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/image_bank.h"
#include "engine/scene.h"
#include "game/board.h"
#include "game/game_state.h"
#include "game/status.h"
#include "game_fixture.h"
#include "platform/api/gdi.h"
#include "shell/shell_state.h"

namespace {

class Status : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        newGame();
    }

    // The places of a slot array as text: a digit, '/' for the slash, ' '
    // for an empty place.
    static std::string places(Sprite** slots, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i) {
            const int entry = entryOf(slots[i]);
            if (slots[i] == nullptr) {
                text += ' ';
            } else if (entry == SlashEntry) {
                text += '/';
            } else {
                // Digit entries follow one another from DigitEntry, so the distance from it is the
                // digit's value.
                text += static_cast<char>('0' + entry - DigitEntry);
            }
        }
        return text;
    }

    // The status line frame as DrawTextW renders the text on black.
    static std::vector<WORD> renderedLine(const wchar_t* text)
    {
        // The description is allocated for the caller, and the delete below releases it.
        BitmapDescription* info = describeBitmap(240, 13);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info),
                                          DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ kept = SelectObject(dc, bitmap);
        // Text drawn in transparent mode leaves the background as it is, so the bitmap has to be
        // black beforehand.
        PatBlt(dc, 0, 0, 240, 13, BLACKNESS);
        SetTextColor(dc, RGB(255, 255, 0));
        SetBkMode(dc, TRANSPARENT);
        RECT line = {0, 0, 240, 13};
        DrawTextW(dc, text, -1, &line, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        // A bitmap must be out of the device context before it can be deleted, so the earlier
        // object goes back in first.
        SelectObject(dc, kept);
        DeleteDC(dc);
        const auto* pixels = static_cast<const WORD*>(bits);
        // The pixels belong to the bitmap, so they are copied before DeleteObject frees them. The
        // stride is in bytes, and halving it gives the WORDs in a row.
        std::vector<WORD> copy(pixels, pixels + rowStride(240) / 2 * 13);
        DeleteObject(bitmap);
        delete info;
        return copy;
    }

    static std::vector<WORD> statusLinePixels()
    {
        const ImageFrame& frame = imageBank.frames[statusLineFrame];
        return std::vector<WORD>(frame.pixels, frame.pixels + frame.stride / 2 * 13);
    }
};

TEST_F(Status, ScoreStandsFromTheLeftInItsEightPlaces)
{
    EXPECT_EQ(places(scoreDigitSlots, 8), "0       ");
    EXPECT_EQ(scoreDigitSlots[0]->x, 0);
    EXPECT_EQ(scoreDigitSlots[0]->y, 249);
    // Seven digits leave the eighth place empty, and a redraw has to replace the single 0 of the
    // new game.
    score = 4501230;
    drawStatus();
    EXPECT_EQ(places(scoreDigitSlots, 8), "4501230 ");
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(scoreDigitSlots[i]->x, 9 * i);
    }
}

// The score is shown capped, so that it never runs past its eight places
// into the level word.
TEST_F(Status, ScoreOfNineDigitsOrMoreShowsCapped)
{
    // These are the smallest nine-digit score, one in between and the largest value a DWORD holds.
    for (DWORD big : {DWORD{100000000}, DWORD{123456789}, DWORD{4294967295u}}) {
        score = big;
        drawStatus();
        EXPECT_EQ(places(scoreDigitSlots, 8), "99999999") << big;
    }
    EXPECT_EQ(scoreDigitSlots[7]->x, 63);
    EXPECT_EQ(levelLetterSlots[0]->x, 82);
    // The largest score that needs no cap looks the same as a capped one.
    score = 99999999;
    drawStatus();
    EXPECT_EQ(places(scoreDigitSlots, 8), "99999999");
}

TEST_F(Status, AttemptsCounterKeepsTheSlashInPlaceTwo)
{
    struct Case {
        BYTE left, round;
        const char* shown;
    };
    // A count below ten leaves the first place empty, which keeps the slash at index 2. The three
    // digits of 255 move it to index 3, and the one place after it takes just the first digit of
    // the round.
    const Case cases[] = {{9, 12, " 9/12"}, {10, 4, "10/4 "}, {0, 0, " 0/0 "}, {255, 255, "255/2"}};
    for (const Case& c : cases) {
        attemptsLeft = c.left;
        roundAttempts = c.round;
        drawStatus();
        EXPECT_EQ(places(attemptDigitSlots, 5), c.shown);
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(attemptDigitSlots[i]->x, 153 + 9 * i);
        EXPECT_EQ(attemptDigitSlots[i]->y, 249);
    }
}

TEST_F(Status, NextColoursFormADiamondOfFourMarks)
{
    const BYTE next[4] = {3, 3, 5, 0};
    for (int side = 0; side < 4; ++side) {
        nextSideColour[side] = next[side];
    }
    drawStatus();
    // The marks go clockwise from the top around the point 223, 249, each 8 pixels away from it:
    // side 0 above, 1 to the right, 2 below and 3 to the left.
    const SHORT x[4] = {223, 231, 223, 215};
    const SHORT y[4] = {241, 249, 257, 249};
    for (int side = 0; side < 4; ++side) {
        ASSERT_NE(nextColourSlots[side], nullptr);
        EXPECT_EQ(entryOf(nextColourSlots[side]), SmallGemEntry + next[side]);
        EXPECT_EQ(nextColourSlots[side]->x, x[side]);
        EXPECT_EQ(nextColourSlots[side]->y, y[side]);
    }
}

TEST_F(Status, LastColourMessageCountsTheAttemptsLeft)
{
    struct Case {
        BYTE attempts;
        const wchar_t* text;
    };
    // Only 1 takes the singular; 0 and 7 both read "attempts". Running them in a row also shows
    // that the frame is drawn anew each time.
    const Case cases[] = {{1, L"1 attempt left to clear the board"},
                          {0, L"0 attempts left to clear the board"},
                          {7, L"7 attempts left to clear the board"}};
    coloursLeft = 1;
    for (const Case& c : cases) {
        attemptsLeft = c.attempts;
        drawStatus();
        EXPECT_EQ(statusLinePixels(), renderedLine(c.text));
    }
    // Two blank frames would compare equal above, so this makes sure that visible text was drawn.
    EXPECT_NE(statusLinePixels(), renderedLine(L""));
    ASSERT_NE(statusLineSlots[0], nullptr);
    ASSERT_NE(statusLineSlots[1], nullptr);
    EXPECT_EQ(entryOf(statusLineSlots[0]), StatusLineEntry);
    EXPECT_EQ(statusLineSlots[0]->y, 17);
    EXPECT_EQ(statusLineSlots[1]->y, 209);
    EXPECT_EQ(statusLineSlots[1]->x, 0);
}

TEST_F(Status, MessageIsLeftAloneWithTwoOrMoreColours)
{
    EXPECT_EQ(statusLineSlots[0], nullptr);
    coloursLeft = 1;
    drawStatus();
    // The pointers are kept to show that drawStatus neither removes nor replaces the message
    // sprites once two colours are left.
    Sprite* shown[2] = {statusLineSlots[0], statusLineSlots[1]};
    coloursLeft = 2;
    drawStatus();
    EXPECT_EQ(statusLineSlots[0], shown[0]);
    EXPECT_EQ(statusLineSlots[1], shown[1]);
}

}  // namespace
