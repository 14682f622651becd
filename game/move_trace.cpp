/*
 * Turns the game's globals into single text lines and passes them to the platform's trace. Each
 * public function starts a line with its own keyword, adds labelled numbers piece by piece and
 * sends the finished string once. Move and resume lines share one tail, so a change to it alters
 * both.
 */
#include "game/move_trace.h"

#include <cstdio>
#include <string>

#include "game/board.h"
#include "game/game_state.h"
#include "platform/api/trace.h"

unsigned movesTraced;

namespace {

// The format must hold exactly one unsigned conversion, since value is the sole argument; bytes
// widen to unsigned on the way in.
void appendFormatted(std::string& line, const char* format, unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    line += text;
}

void appendColours(std::string& line, const char* label, const BYTE colours[4])
{
    line += label;
    for (int side = 0; side < 4; ++side) {
        appendFormatted(line, " %u", colours[side]);
    }
}

char cellChar(int cell)
{
    const Sprite* gem = boardCells[cell];
    // A gem of colour 3 prints as "3", so a colour must stay below 10 to remain one digit, and
    // each cell takes exactly one character.
    return gem != nullptr ? static_cast<char>('0' + gem->colour) : '.';
}

// The fields a move line and a resume line share, from " score" to the board.
void appendGameFields(std::string& line)
{
    BYTE sides[SideCount];
    for (int side = 0; side < SideCount; ++side) {
        sides[side] = currentSideColour(side);
    }
    appendFormatted(line, " score %u", score);
    appendFormatted(line, " attempts %u", attemptsLeft);
    appendFormatted(line, "/%u", roundAttempts);
    appendFormatted(line, " colours %u", coloursLeft);
    appendColours(line, " sides", sides);
    appendColours(line, " next", nextSideColour);
    line += " board ";
    for (int cell = 0; cell < CellCount; ++cell) {
        line += cellChar(cell);
    }
}

}  // namespace

void traceNewGame(unsigned seed)
{
    if (!trace::enabled()) {
        return;
    }
    std::string line = "game seed ";
    appendFormatted(line, "%u", seed);
    appendFormatted(line, " type %u", gameType);
    appendFormatted(line, " level %u", level);
    appendColours(line, " next", nextSideColour);
    trace::line(line.c_str());
}

void traceMove(BYTE launcher)
{
    // Counted even when tracing is off, because the replay log stores this count as a segment's
    // tracedBefore.
    ++movesTraced;
    if (!trace::enabled()) {
        return;
    }
    std::string line = "move ";
    appendFormatted(line, "%u", movesTraced);
    appendFormatted(line, " launcher %u", launcher);
    appendGameFields(line);
    trace::line(line.c_str());
}

void traceLevelShown()
{
    // Not tied to trace::enabled(): the reader gets the level whether or not the trace is being
    // written.
    std::string line = "level ";
    appendFormatted(line, "%u", level);
    trace::readerLine(line.c_str());
}

void traceResume(unsigned seed)
{
    if (!trace::enabled()) {
        return;
    }
    std::string line = "resume seed ";
    appendFormatted(line, "%u", seed);
    appendGameFields(line);
    trace::line(line.c_str());
}
