// Shared set-up of the engine's tests: the headless host's virtual clock, and the
// game's scene over a bank shaped like the game's, whose frames carry
// colours of their own so that a test can tell which image lies where.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/catalogue.h"
#include "engine/display.h"
#include "engine/image_bank.h"
#include "engine/scene.h"
#include "platform/host/headless/headless_host.h"

namespace enginetest {

// The game's layout: gem frames 7c + k of 3 + 2k pixels, 8 x 8 glyphs from
// 42, the 240 x 13 status frame last.
constexpr WORD BankFrames = 67;
constexpr WORD StatusFrame = 66;
constexpr WORD GlyphKey = 0xCE5F;

constexpr WORD gemFrame(int colour, int step) { return static_cast<WORD>(7 * colour + step); }
constexpr LONG gemSize(int step) { return 3 + 2 * step; }
// A gem frame's body; its four corners are black, as on the dark square.
constexpr WORD gemBody(WORD frame) { return static_cast<WORD>(0x0800 + frame); }
// A glyph frame's ink, a 4 x 4 block at (2, 2); every other pixel is the key.
constexpr WORD glyphInk(WORD frame) { return static_cast<WORD>(0x4000 + frame); }

// Fills `bank` with the 67 frames through appendBlankFrame and paints them.
void buildTestBank(ImageBank& bank);

WORD framePixel(const ImageFrame& frame, LONG x, LONG y);

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The back buffer's pixel (x, y).
    WORD pixel(LONG x, LONG y) const;
    // Spawns into the next free test slot.
    Sprite* spawn(const SpriteTemplate* spriteTemplate, SHORT x, SHORT y);
    // A template of the one frame, drawn opaque (colour >= 0) or keyed.
    SpriteTemplate* stillTemplate(WORD frame, LONG colour);
    // A template over the frames with one mode per position.
    SpriteTemplate* animatedTemplate(std::vector<WORD> frames, std::vector<BYTE> modes,
                                     std::vector<BYTE> jumps = {});
    bool inMainList(const Sprite* sprite) const;

    device::HeadlessHost host;  // no input; Sleep lets virtual time pass
    ImageBank bank{};
    Display screenDisplay{};
    Sprite* slots[256] = {};
    WORD nextSlot = 0;

private:
    struct OwnedTemplate {
        SpriteTemplate* spriteTemplate;
        std::vector<WORD> frames;
        std::vector<BYTE> modes;
        std::vector<BYTE> jumps;
    };
    std::vector<OwnedTemplate*> templates;
};

}  // namespace enginetest
