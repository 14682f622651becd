/*
 * Checks templates, sprites and anchoring on their own, with no scene, host or image bank set up.
 * A template either generates its frame list or borrows one from the caller, and takes its
 * starting mode and jump target from the first entries of the lists it is given. A sprite begins
 * as a copy of its template with a position, after which setFrame, setFrameHeld and moveSprite
 * change only certain fields. Those untouched fields matter as much here as the changed ones,
 * because a scene finds its work by comparing current with previous values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/image_bank.h"
#include "engine/sprite.h"

namespace {

std::vector<WORD> frameList(const SpriteTemplate& spriteTemplate)
{
    return std::vector<WORD>(spriteTemplate.frames,
                             spriteTemplate.frames + spriteTemplate.frameCount);
}

TEST(SpriteTemplateTest, GeneratesAndOwnsItsFrameListWhenNoneIsGiven)
{
    struct Case {
        WORD first;
        BYTE count;
        std::vector<WORD> frames;
    };
    // Generated frame numbers count up from the first as 16-bit words, so a list of two from
    // 0xFFFF wraps to 0.
    const Case cases[] = {{42, 1, {42}}, {5, 3, {5, 6, 7}}, {0xFFFF, 2, {0xFFFF, 0}}};
    for (const Case& c : cases) {
        auto* spriteTemplate = new SpriteTemplate;
        initTemplate(spriteTemplate, c.first, c.count, nullptr, nullptr, nullptr, AnchorTopLeft,
                     -1);
        EXPECT_EQ(frameList(*spriteTemplate), c.frames);
        // In a template `x` is no position: it records whether the frame list belongs to the
        // template or to the caller.
        EXPECT_EQ(spriteTemplate->x, TemplateOwnsFrames);
        EXPECT_EQ(spriteTemplate->source, nullptr);
        EXPECT_EQ(spriteTemplate->mode, ModeHold) << "no mode list: it never animates";
        EXPECT_EQ(spriteTemplate->jumpTo, 0);
        destroyTemplate(spriteTemplate);  // the sanitizer build checks the list is freed
    }
}

TEST(SpriteTemplateTest, BorrowsSuppliedListsAndStartsInTheirFirstEntries)
{
    static const WORD frames[] = {9, 8, 7};
    static const BYTE modes[] = {ModeJump, ModeAdvance, ModeHide};
    static const BYTE jumps[] = {2, 0, 1};
    auto* spriteTemplate = new SpriteTemplate;
    initTemplate(spriteTemplate, 0, 3, frames, modes, jumps, AnchorCentre, 4);

    // The pointer itself is compared: the list is used in place, and the first-frame argument 0
    // has no effect on it.
    EXPECT_EQ(spriteTemplate->frames, frames);
    EXPECT_EQ(spriteTemplate->x, TemplateBorrowsFrames);
    EXPECT_EQ(spriteTemplate->mode, ModeJump);
    EXPECT_EQ(spriteTemplate->jumpTo, 2);
    EXPECT_EQ(spriteTemplate->colour, 4);
    EXPECT_EQ(spriteTemplate->framePos, 0);
    EXPECT_EQ(spriteTemplate->held, 0);
    destroyTemplate(spriteTemplate);
    EXPECT_EQ(frames[2], 7) << "a supplied list outlives its template";
}

// The sprite and its template point into the arrays held here, which therefore live as long as
// they do. The frame list is borrowed and there is no jump list.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initTemplate(&spriteTemplate, 0, 4, frames, modes, nullptr, AnchorCentre, 0);
        initSprite(&sprite, &spriteTemplate, 1, 12, 34);
    }

    const WORD frames[4] = {3, 4, 5, 6};
    const BYTE modes[4] = {ModeAdvance, ModeHold, ModeJumpHold, ModeAdvance};
    SpriteTemplate spriteTemplate{};
    Sprite sprite{};
};

TEST_F(SpriteTest, StartsAsADirtyCopyOfItsTemplate)
{
    EXPECT_EQ(sprite.source, &spriteTemplate);
    EXPECT_EQ(sprite.x, 12);
    EXPECT_EQ(sprite.prevX, 12);
    EXPECT_EQ(sprite.y, 34);
    EXPECT_EQ(sprite.prevY, 34);
    EXPECT_EQ(sprite.framePos, 0);
    EXPECT_EQ(sprite.prevFramePos, 0);
    EXPECT_EQ(sprite.frames, frames);
    EXPECT_EQ(sprite.mode, ModeAdvance);
    EXPECT_EQ(sprite.visible, 1);
    EXPECT_EQ(sprite.dirty, 1);
}

TEST_F(SpriteTest, SetFrameTakesThePositionsModeAndKeepsJumpToWithoutAJumpList)
{
    sprite.jumpTo = 0;
    // Position 2 has a jumping mode, yet with no jump list to read from, the jump target must stay
    // as it was.
    setFrameHeld(&sprite, 2);
    EXPECT_EQ(sprite.framePos, 2);
    EXPECT_EQ(sprite.mode, ModeJumpHold);
    EXPECT_EQ(sprite.held, 1);
    EXPECT_EQ(sprite.jumpTo, 0);

    setFrame(&sprite, 1);
    EXPECT_EQ(sprite.framePos, 1);
    EXPECT_EQ(sprite.mode, ModeHold);
    EXPECT_EQ(sprite.held, 0);
    EXPECT_EQ(sprite.dirty, 1) << "untouched by setFrame";
}

TEST_F(SpriteTest, PositionPastTheListChangesNothing)
{
    // Starts from a state that a successful setFrame would visibly alter: it would at least clear
    // the held flag. Valid positions are 0 to 3, so 4 is the first one refused.
    setFrameHeld(&sprite, 2);
    for (WORD pos : {WORD{4}, WORD{255}, WORD{0xFFFF}}) {
        setFrame(&sprite, pos);
        EXPECT_EQ(sprite.framePos, 2);
        EXPECT_EQ(sprite.mode, ModeJumpHold);
        EXPECT_EQ(sprite.held, 1);
    }
}

TEST_F(SpriteTest, MoveSetsOnlyThePosition)
{
    moveSprite(&sprite, -5, 300);
    EXPECT_EQ(sprite.x, -5);
    EXPECT_EQ(sprite.y, 300);
    // The previous position stays behind on purpose: the difference tells the scene to repaint
    // both the old and the new place.
    EXPECT_EQ(sprite.prevX, 12);
    EXPECT_EQ(sprite.prevY, 34);
}

TEST(AnchorTest, PlacesTheImageByItsAnchor)
{
    struct Case {
        BYTE anchor;
        LONG left;
        LONG top;
    };
    // A 15 x 8 image at (100, 50).
    const Case cases[] = {
        {AnchorCentre, 93, 46},      {AnchorTopLeft, 100, 50},    {AnchorTopRight, 85, 50},
        {AnchorBottomLeft, 100, 42}, {AnchorBottomRight, 85, 42},
    };
    for (const Case& c : cases) {
        const RECT bounds = anchoredBounds(c.anchor, 100, 50, 15, 8);
        EXPECT_EQ(bounds.left, c.left) << int{c.anchor};
        EXPECT_EQ(bounds.top, c.top) << int{c.anchor};
        EXPECT_EQ(bounds.right, c.left + 15);
        EXPECT_EQ(bounds.bottom, c.top + 8);
    }
    // Half of 3 rounds down to 1, so the image covers -11 to -9 with -10 in the middle.
    const RECT odd = anchoredBounds(AnchorCentre, -10, -10, 3, 3);
    EXPECT_EQ(odd.left, -11) << "the middle pixel of an odd size lies on the position";
    EXPECT_EQ(odd.top, -11);
}

}  // namespace
