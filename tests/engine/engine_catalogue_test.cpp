/*
 * Checks the sprite catalogue against the test bank: which frames its entries list, and how gem
 * sprites grow, hold, jump back or are freed as the scene is stepped. The animation tests spawn a
 * sprite, move it with setFrame and mostly step it through drawnSizes, which turns the playback
 * into a list of image widths. Gem frames come in sevens, 3 to 15 pixels wide, so the widths show
 * how the position moves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

using CatalogueTest = EngineTest;

std::vector<WORD> frameList(const SpriteTemplate* spriteTemplate)
{
    return std::vector<WORD>(spriteTemplate->frames,
                             spriteTemplate->frames + spriteTemplate->frameCount);
}

// The image sizes a sprite is drawn at, one per frame, until it holds or is freed.
std::vector<LONG> drawnSizes(const Sprite* sprite, int frames)
{
    std::vector<LONG> sizes;
    for (int frame = 0; frame < frames; ++frame) {
        // The pointer is merely compared here, so this also works once the engine has freed the
        // sprite; its fields are read after that.
        const bool alive = std::find(scene.spriteList, scene.spriteList + scene.spriteCount,
                                     sprite) != scene.spriteList + scene.spriteCount;
        if (!alive) {
            break;
        }
        const bool willDraw = sprite->framePos != sprite->prevFramePos || sprite->dirty != 0;
        // Taken before frameStep, because the step draws the current position and then moves on.
        const LONG size = frameWidth(scene.bank->frames[sprite->frames[sprite->framePos]]);
        frameStep(&scene);
        if (willDraw) {
            sizes.push_back(size);
        }
    }
    return sizes;
}

TEST_F(CatalogueTest, FrameListsFollowTheBankLayout)
{
    // Entry 7 is a gem of colour 1, whose frames start at 1 * 7: up from 7 to full size at 13,
    // then down again.
    EXPECT_EQ(frameList(catalogue[7]),
              (std::vector<WORD>{7, 8, 9, 10, 11, 12, 13, 12, 11, 10, 9, 8, 7}));
    EXPECT_EQ(catalogue[7]->mode, ModeAdvance);
    EXPECT_EQ(catalogue[7]->jumpTo, 0);
    EXPECT_EQ(frameList(catalogue[5]).front(), 35);
    EXPECT_EQ(frameList(catalogue[DigitEntry]), std::vector<WORD>{42});
    EXPECT_EQ(catalogue[DigitEntry]->mode, ModeHold);
    EXPECT_EQ(frameList(catalogue['9' - 36]), std::vector<WORD>{51});
    EXPECT_EQ(frameList(catalogue[SlashEntry]), std::vector<WORD>{52});
    EXPECT_EQ(frameList(catalogue[SmallGemEntry + 3]), std::vector<WORD>{23});
    EXPECT_EQ(frameList(catalogue[LetterEntry]), std::vector<WORD>{53});
    EXPECT_EQ(frameList(catalogue[41]), std::vector<WORD>{65});
    EXPECT_EQ(frameList(catalogue[StatusLineEntry]), std::vector<WORD>{66});
}

TEST_F(CatalogueTest, GemsDrawOpaqueAndEverythingElseKeyed)
{
    for (int entry = 0; entry < CatalogueSize; ++entry) {
        // The first twelve entries are the six colours twice, so entries 1 and 7 both have colour
        // 1.
        const bool gem = entry < 12 || (entry >= SmallGemEntry && entry < LetterEntry);
        const int colour = entry < 12 ? entry % 6 : entry - SmallGemEntry;
        EXPECT_EQ(catalogue[entry]->colour, gem ? colour : -1) << entry;
        EXPECT_EQ(catalogue[entry]->anchor, entry < 12 ? AnchorCentre : AnchorTopLeft) << entry;
        EXPECT_EQ(catalogue[entry]->source, nullptr);
    }
}

TEST_F(CatalogueTest, BoardGemGrowsHoldsAndVanishes)
{
    Sprite* gem = spawn(catalogue[BoardGemEntry + 2], 120, 120);
    // Ten steps give seven sizes, because the sprite holds at position 6. From position 7 it
    // shrinks and is freed after position 12, while its last image stays in the scene.
    EXPECT_EQ(drawnSizes(gem, 10), (std::vector<LONG>{3, 5, 7, 9, 11, 13, 15}));
    EXPECT_EQ(gem->held, 1);

    setFrame(gem, 7);
    EXPECT_EQ(drawnSizes(gem, 10), (std::vector<LONG>{13, 11, 9, 7, 5, 3}));
    EXPECT_EQ(scene.spriteCount, 0);
    EXPECT_EQ(pixel(120, 120), gemBody(gemFrame(2, 0)));
}

TEST_F(CatalogueTest, BoardGemSetToItsLastPositionIsDrawnOnceAndFreed)
{
    Sprite* gem = spawn(catalogue[BoardGemEntry], 120, 120);
    setFrame(gem, 12);
    EXPECT_EQ(drawnSizes(gem, 3), std::vector<LONG>{3});
    EXPECT_EQ(scene.spriteCount, 0);
}

TEST_F(CatalogueTest, LauncherShotShrinksAndRegrowsInTwelveFrames)
{
    Sprite* launcher = spawn(catalogue[LauncherGemEntry + 1], 7, 39);
    runFrames(10, 0);
    ASSERT_EQ(launcher->framePos, 6);

    setFrame(launcher, 7);
    // After position 12 the launcher goes on at position 1, not 0: both 0 and 12 are 3 wide, so
    // the smallest image is drawn once.
    EXPECT_EQ(drawnSizes(launcher, 20),
              (std::vector<LONG>{13, 11, 9, 7, 5, 3, 5, 7, 9, 11, 13, 15}));
    EXPECT_EQ(launcher->framePos, 6);
    EXPECT_EQ(launcher->held, 1);
}

TEST_F(CatalogueTest, LauncherSetToItsLastPositionContinuesAtPositionOne)
{
    Sprite* launcher = spawn(catalogue[LauncherGemEntry], 7, 39);
    setFrame(launcher, 12);
    frameStep(&scene);
    EXPECT_EQ(launcher->prevFramePos, 12);
    EXPECT_EQ(launcher->framePos, 1);
}

TEST_F(CatalogueTest, HiddenLauncherShownAgainRegrowsFromPositionFive)
{
    Sprite* launcher = spawn(catalogue[LauncherGemEntry + 4], 7, 39);
    runFrames(10, 0);
    launcher->visible = 0;
    setFrame(launcher, 5);
    runFrames(3, 0);
    EXPECT_EQ(launcher->framePos, 5) << "a hidden launcher is not animated";

    launcher->dirty = 1;
    launcher->visible = 1;
    // Position 5 is 13 wide and position 6, where it holds, is 15.
    EXPECT_EQ(drawnSizes(launcher, 5), (std::vector<LONG>{13, 15}));
}

}  // namespace
}  // namespace enginetest
