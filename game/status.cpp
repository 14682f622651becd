/*
 * Redraws the status area from the game's globals by removing the old sprites from their slots and
 * spawning new ones. Score, attempts and next colours are built from catalogue sprites, while the
 * last-colour message is text drawn with GDI into an image-bank frame that two sprites show. A
 * single frame step at the end follows all the changes. The slot arrays, scene and catalogue must
 * exist first, and the message also uses the main window and its frame.
 */
#include "game/status.h"

#include <cstdio>
#include <cwchar>

#include "engine/catalogue.h"
#include "engine/image_bank.h"
#include "engine/scene.h"
#include "game/application.h"
#include "game/board.h"
#include "game/game_state.h"
#include "platform/api/gdi.h"
#include "platform/api/windows.h"

namespace {

constexpr int GlyphPitch = 9;
constexpr SHORT StatusRowY = 249;
constexpr SHORT AttemptsX = 153;
constexpr int TextBufferSize = 9;
constexpr int MessageBufferSize = 40;
constexpr COLORREF MessageColour = RGB(255, 255, 0);

struct Place {
    SHORT x;
    SHORT y;
};

// A diamond around (223, 249), each mark on the side of its launchers.
constexpr Place nextColourPlaces[4] = {{223, 241}, {231, 249}, {223, 257}, {215, 249}};
// Above row 0 and below row 10 of the board.
constexpr Place statusLinePlaces[2] = {{0, 17}, {0, 209}};

void removeSlots(Sprite** slots, int count)
{
    for (int i = 0; i < count; ++i) {
        if (slots[i] != nullptr) {
            removeSprite(&scene, slots[i]);
            // Nulled so that the next redraw does not remove the same sprite again.
            slots[i] = nullptr;
        }
    }
}

void spawnGlyph(Sprite** slots, int slot, int templateIndex, SHORT x, SHORT y)
{
    spawnSprite(slots, static_cast<WORD>(slot), scene, catalogue[templateIndex], 1, x, y);
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

void drawScore()
{
    // Room for any 32-bit value, though the capped score has at most 8 digits.
    char text[12] = {};
    // 123456789 is shown as 99999999, which keeps the number within 8 digits; the score itself is
    // not changed.
    const DWORD shown = score < ShownScoreLimit ? score : ShownScoreLimit;
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(shown));
    removeSlots(scoreDigitSlots, ScoreDigitSlots);
    // Digits run from the left edge without padding: 1250 takes slots 0 to 3, at x 0, 9, 18 and
    // 27.
    for (int i = 0; i < ScoreDigitSlots && text[i] != 0; ++i) {
        spawnGlyph(scoreDigitSlots, i, DigitEntry + (text[i] - '0'),
                   static_cast<SHORT>(GlyphPitch * i), StatusRowY);
    }
}

// "%2d-%d": the slash always stands at place 2; a leading space and the
// places after the text stay empty.
void drawAttempts()
{
    // Zero-filled because the loop below reads every slot's place, even past the end of the text.
    // The longest text two bytes can give, "255-255", fits.
    char text[TextBufferSize] = {};
    // With 7 of 12 attempts left the text is " 7-12": slot 0 stays empty, the 7 stands at x 162,
    // the slash at 171 and the 12 from 180.
    std::snprintf(text, sizeof text, "%2d-%d", attemptsLeft, roundAttempts);
    removeSlots(attemptDigitSlots, AttemptDigitSlots);
    for (int i = 0; i < AttemptDigitSlots; ++i) {
        const auto x = static_cast<SHORT>(AttemptsX + GlyphPitch * i);
        if (isDigit(text[i])) {
            spawnGlyph(attemptDigitSlots, i, DigitEntry + (text[i] - '0'), x, StatusRowY);
        } else if (text[i] == '-') {
            spawnGlyph(attemptDigitSlots, i, SlashEntry, x, StatusRowY);
        }
    }
}

void drawNextColours()
{
    removeSlots(nextColourSlots, NextColourSlots);
    // Sides run top, right, bottom, left in both nextSideColour and nextColourPlaces, so one index
    // serves both.
    for (int side = 0; side < NextColourSlots; ++side) {
        spawnGlyph(nextColourSlots, side, SmallGemEntry + nextSideColour[side],
                   nextColourPlaces[side].x, nextColourPlaces[side].y);
    }
}

void renderMessage(HDC dc)
{
    // Even a three-digit count makes only 36 characters, which fit with the terminator.
    WCHAR message[MessageBufferSize] = {};
    std::swprintf(message, MessageBufferSize,
                  attemptsLeft == 1 ? L"%d attempt left to clear the board"
                                    : L"%d attempts left to clear the board",
                  attemptsLeft);
    // Wipes the previous message, and the black left around the letters is what the sprites treat
    // as see-through.
    PatBlt(dc, 0, 0, StatusLineWidth, StatusLineHeight, BLACKNESS);
    SetTextColor(dc, MessageColour);
    // Otherwise the text would be drawn on a box of the context's background colour, which would
    // cover the board picture.
    SetBkMode(dc, TRANSPARENT);
    RECT line = {0, 0, StatusLineWidth, StatusLineHeight};
    DrawTextW(dc, message, -1, &line, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

// Only the frame's pixels change; both sprites show the one frame, keyed on
// its black background.
void drawLastColourMessage()
{
    removeSlots(statusLineSlots, StatusLineSlots);
    HDC windowDC = GetDC(mainWindow);
    HDC frameDC = CreateCompatibleDC(windowDC);
    HGDIOBJ kept = SelectObject(frameDC, scene.bank->frames[statusLineFrame].bitmap);
    renderMessage(frameDC);
    // The bitmap has to leave the context before that is deleted, since GDI lets a bitmap be
    // selected into only one context at a time and the next message selects it again.
    SelectObject(frameDC, kept);
    DeleteDC(frameDC);
    ReleaseDC(mainWindow, windowDC);
    for (int i = 0; i < StatusLineSlots; ++i) {
        spawnGlyph(statusLineSlots, i, StatusLineEntry, statusLinePlaces[i].x,
                   statusLinePlaces[i].y);
    }
}

}  // namespace

void drawStatus()
{
    drawScore();
    drawAttempts();
    drawNextColours();
    // For any other count the message slots are left as they are; they are not cleared here.
    if (coloursLeft == 1) {
        drawLastColourMessage();
    }
    frameStep(&scene);
}
