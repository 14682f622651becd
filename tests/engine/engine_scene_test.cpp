/*
 * Puts sprites into the fixture's scene, runs frames and checks the pixels of the back buffer, the
 * dirty rectangle and the sprites' animation fields. Tests take a whole frame through frameStep,
 * or call collectChanged, collectOverlapping and redrawDirty in that order to look between the
 * stages. Redrawing a sprite also steps its animation, so one that is not redrawn keeps its state.
 * For a scene that is not drawn, framesOf writes a lone sprite's fields out as text, to be
 * compared with the same run in a drawn scene.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

// Found by argument lookup: RECT lives in the global namespace.
static bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace enginetest {
namespace {

// Images are centred on the sprite's position, from which the expected rectangles follow: 15
// pixels at x = 10 cover 3 to 17, and 3 pixels cover 9 to 11. Right and bottom lie one past the
// last pixel, here 18.
constexpr WORD BigGem = gemFrame(0, 6);    // 15 x 15
constexpr WORD SmallGem = gemFrame(0, 0);  // 3 x 3
constexpr WORD Glyph = 42;

using SceneTest = EngineTest;

// Returns a copy, so that a later frame can be compared with it. The stride counts bytes and a
// pixel is a WORD, hence the halving.
std::vector<WORD> backBuffer()
{
    const std::size_t words = scene.stride / 2 * static_cast<std::size_t>(scene.height);
    return std::vector<WORD>(scene.pixels, scene.pixels + words);
}

TEST_F(SceneTest, NothingChangedLeavesBufferAndAnimationsAlone)
{
    Sprite* held = spawn(catalogue[BoardGemEntry], 100, 100);
    // Eight frames are enough for the gem to reach position 6 and hold there, so the next frame
    // finds nothing changed.
    for (int frame = 0; frame < 8; ++frame) {
        frameStep(&scene);
    }
    ASSERT_EQ(held->framePos, 6);
    const std::vector<WORD> before = backBuffer();
    const Sprite state = *held;

    frameStep(&scene);

    EXPECT_EQ(backBuffer(), before);
    EXPECT_EQ(held->framePos, state.framePos);
    EXPECT_EQ(held->prevFramePos, state.prevFramePos);
    EXPECT_EQ(held->mode, state.mode);
    EXPECT_EQ(held->held, state.held);
    EXPECT_EQ(scene.redrawCount, 0);
    EXPECT_EQ(scene.spriteCount, 1);
}

TEST_F(SceneTest, MoveDirtiesOldAndNewImage)
{
    Sprite* gem = spawn(stillTemplate(BigGem, 0), 10, 10);
    frameStep(&scene);
    moveSprite(gem, 30, 10);

    collectChanged(&scene);
    EXPECT_EQ(scene.dirtyRect, (RECT{3, 3, 38, 18}));
    collectOverlapping(&scene);
    redrawDirty(&scene);

    EXPECT_EQ(pixel(5, 5), 0) << "the old image is cleared";
    EXPECT_EQ(pixel(30, 10), gemBody(BigGem));
    EXPECT_EQ(gem->prevX, 30);
}

TEST_F(SceneTest, ShrinkingImageDirtiesItsPreviousBounds)
{
    Sprite* gem = spawn(animatedTemplate({BigGem, SmallGem}, {ModeHold, ModeHold}), 50, 50);
    frameStep(&scene);
    // The new image covers only 49 to 51, inside the old one's 43 to 57. The rectangle must come
    // from the previous bounds, or old pixels such as (44, 44) would stay in the buffer.
    setFrame(gem, 1);

    frameStep(&scene);

    EXPECT_EQ(scene.dirtyRect, (RECT{43, 43, 58, 58}));
    EXPECT_EQ(pixel(44, 44), 0);
    EXPECT_EQ(pixel(50, 50), gemBody(SmallGem));
}

TEST_F(SceneTest, DirtyRectangleIsClippedToTheScene)
{
    struct Case {
        SHORT x;
        SHORT y;
        RECT clipped;
    };
    // A gem at x = 2 starts at -5, which becomes 0; one at y = 260 would end at 268, which becomes
    // 265. The third lies wholly to the left: its left edge becomes 0 while its right edge stays
    // -20 - 7 + 15 = -12, so the rectangle is empty, with right less than left.
    const Case cases[] = {
        {2, 260, {0, 253, 10, 265}},
        {236, 3, {229, 0, 240, 11}},
        {-20, 100, {0, 93, -12, 108}},
    };
    const SpriteTemplate* big = stillTemplate(BigGem, 0);
    for (const Case& c : cases) {
        Sprite* gem = spawn(big, c.x, c.y);
        frameStep(&scene);
        EXPECT_EQ(scene.dirtyRect, c.clipped) << "at " << c.x << ", " << c.y;
        removeSprite(&scene, gem);
    }
    EXPECT_EQ(pixel(0, 264), gemBody(BigGem));
    EXPECT_EQ(pixel(239, 0), gemBody(BigGem));
}

TEST_F(SceneTest, OnlySpritesTouchingTheDirtyRectangleAreRedrawnAndAdvanced)
{
    // A position of mode Hold whose held flag was cleared: redrawing it sets the flag.
    const SpriteTemplate* holder = animatedTemplate({BigGem}, {ModeHold});
    Sprite* mover = spawn(stillTemplate(SmallGem, 0), 20, 20);
    Sprite* touching = spawn(holder, 30, 20);
    Sprite* apart = spawn(holder, 150, 150);
    frameStep(&scene);
    // Both sprites are already at position 0, so setFrame changes no shown field and only clears
    // the held flag. Finding the flag set again therefore proves a redraw.
    setFrame(touching, 0);
    setFrame(apart, 0);
    scene.pixels[150 * scene.stride / 2 + 150] = 0x1234;

    // The mover's old and new images span x 19 to 25 and `touching` covers 23 to 37, so they share
    // columns 23 to 25.
    moveSprite(mover, 24, 20);
    frameStep(&scene);

    EXPECT_EQ(touching->held, 1) << "redrawn and stepped";
    EXPECT_EQ(apart->held, 0) << "its animation state stays";
    EXPECT_EQ(pixel(150, 150), 0x1234) << "not drawn";
    EXPECT_EQ(scene.spriteCount, 3);
}

TEST_F(SceneTest, KeyedSpriteShowsWhatLiesBeneathAndGemsPaintTheirCorners)
{
    spawn(stillTemplate(BigGem, 0), 60, 60);          // covers 53..67
    spawn(stillTemplate(Glyph, -1), 60, 60);          // 8 x 8 at 56..63, keyed
    spawn(stillTemplate(gemFrame(1, 2), 1), 66, 66);  // 7 x 7 at 63..69, opaque
    frameStep(&scene);

    EXPECT_EQ(pixel(56, 56), gemBody(BigGem)) << "the key pixel itself is skipped";
    EXPECT_EQ(pixel(57, 60), gemBody(BigGem));
    EXPECT_EQ(pixel(58, 58), glyphInk(Glyph));
    EXPECT_EQ(pixel(61, 61), glyphInk(Glyph));
    // This pixel lies in all three images: inside the big gem, on the glyph's last pixel and on
    // the small gem's first. Gems are copied whole, corners included, while the glyph lets its key
    // pixels through.
    EXPECT_EQ(pixel(63, 63), 0) << "a gem's black corner covers what lies beneath";
    EXPECT_EQ(pixel(64, 64), gemBody(gemFrame(1, 2)));
}

TEST_F(SceneTest, DestroyedSpriteLeavesItsLastImage)
{
    Sprite* gem = spawn(catalogue[BoardGemEntry], 80, 80);
    runFrames(10, 0);
    ASSERT_EQ(gem->framePos, 6);

    // Position 12 draws its 3-pixel image and then frees the sprite within the same frame, so
    // `gem` must not be read afterwards.
    setFrame(gem, 12);
    frameStep(&scene);

    EXPECT_EQ(scene.spriteCount, 0);
    EXPECT_EQ(scene.redrawCount, 0);
    EXPECT_EQ(pixel(80, 80), gemBody(gemFrame(0, 0)));
    EXPECT_EQ(pixel(82, 80), 0) << "the 15-pixel image was cleared first";
}

TEST_F(SceneTest, HiddenSpriteLeavesItsImageAndIsNoLongerConsidered)
{
    Sprite* hiding = spawn(animatedTemplate({BigGem}, {ModeHide}), 100, 100);
    frameStep(&scene);
    EXPECT_EQ(hiding->visible, 0);
    EXPECT_EQ(pixel(100, 100), gemBody(BigGem));

    hiding->dirty = 1;
    frameStep(&scene);
    EXPECT_EQ(scene.dirtyRect, (RECT{0, 0, 0, 0})) << "an invisible sprite never changes";

    Sprite* passer = spawn(stillTemplate(SmallGem, 0), 100, 100);
    frameStep(&scene);
    removeSprite(&scene, passer);
    EXPECT_EQ(pixel(95, 95), gemBody(BigGem)) << "outside the passer's rectangle";

    // The dirty flag set above is still 1, since no frame has redrawn the sprite in between.
    // Position and frame are unchanged, so the flag alone brings it back.
    hiding->visible = 1;
    frameStep(&scene);
    EXPECT_EQ(hiding->prevFramePos, 0);
    EXPECT_EQ(scene.dirtyRect.right, 108) << "drawn again once visible and dirty";
}

TEST_F(SceneTest, RemovalMovesTheLastSpriteIntoThePlace)
{
    const SpriteTemplate* still = stillTemplate(SmallGem, 0);
    Sprite* first = spawn(still, 10, 10);
    Sprite* second = spawn(still, 20, 10);
    Sprite* third = spawn(still, 30, 10);

    // The gap is closed with the last entry, so third goes from index 2 to 0 and the list does not
    // keep its order.
    removeSprite(&scene, first);

    ASSERT_EQ(scene.spriteCount, 2);
    EXPECT_EQ(scene.spriteList[0], third);
    EXPECT_EQ(scene.spriteList[1], second);
    EXPECT_EQ(scene.spriteList[2], nullptr);

    // The copy has a listed sprite's fields but another address. The search must go by pointer: a
    // match by content would remove `second`, or free an object on the stack.
    Sprite stranger = *second;
    removeSprite(&scene, &stranger);
    EXPECT_EQ(scene.spriteCount, 2) << "a sprite of no list is left alone";
}

TEST_F(SceneTest, NewSpriteIsDrawnThoughNothingMoved)
{
    Sprite* gem = spawn(stillTemplate(BigGem, 0), 40, 40);
    EXPECT_EQ(gem->dirty, 1);
    EXPECT_EQ(gem->source, slots[0]->source);

    frameStep(&scene);

    EXPECT_EQ(pixel(40, 40), gemBody(BigGem));
    EXPECT_EQ(gem->dirty, 0);
}

// Each field a change shows in, alone, makes the sprite changed; the others
// (the mode, the held flag) do not.
TEST_F(SceneTest, EachShownFieldAloneMarksTheSpriteChanged)
{
    struct Case {
        const char* field;
        void (*change)(Sprite&);
        bool changed;
    };
    const Case cases[] = {
        {"x", [](Sprite& s) { ++s.x; }, true},
        {"y", [](Sprite& s) { ++s.y; }, true},
        {"prevX", [](Sprite& s) { ++s.prevX; }, true},
        {"prevY", [](Sprite& s) { ++s.prevY; }, true},
        {"framePos", [](Sprite& s) { s.framePos = 1; }, true},
        {"prevFramePos", [](Sprite& s) { s.prevFramePos = 1; }, true},
        {"dirty", [](Sprite& s) { s.dirty = 1; }, true},
        {"held", [](Sprite& s) { s.held = 1; }, false},
        {"mode", [](Sprite& s) { s.mode = ModeJump; }, false},
    };
    Sprite* gem = spawn(animatedTemplate({0, 1}, {ModeHold, ModeHold}), 40, 40);
    frameStep(&scene);
    for (const Case& test : cases) {
        // A redraw writes the previous position and clears the dirty flag, so the whole sprite is
        // put back after each case to keep the next one to a single changed field.
        const Sprite settled = *gem;
        test.change(*gem);
        collectChanged(&scene);
        EXPECT_EQ(scene.redrawCount, test.changed ? 1 : 0) << test.field;
        collectOverlapping(&scene);
        redrawDirty(&scene);
        *gem = settled;
    }
}

TEST_F(SceneTest, HeldPositionStaysThroughRedrawsUntilReleased)
{
    Sprite* gem =
        spawn(animatedTemplate({0, 1, 2, 3}, {ModeAdvance, ModeAdvance, ModeAdvance, ModeAdvance}),
              40, 40);
    setFrameHeld(gem, 2);
    for (int frame = 0; frame < 3; ++frame) {
        gem->dirty = 1;
        frameStep(&scene);
        EXPECT_EQ(gem->framePos, 2);
    }
    // This releases the hold but leaves framePos at 2, so the dirty flag is needed for the first
    // step, to 3. The second needs none, as 3 differs from the previous 2, and it goes past the
    // last position back to 0.
    setFrame(gem, 2);
    gem->dirty = 1;
    frameStep(&scene);
    frameStep(&scene);
    EXPECT_EQ(gem->framePos, 0) << "advances and loops";
}

TEST_F(SceneTest, RunFramesRunsTheExtraFrameAndSleepsAfterEach)
{
    Sprite* gem =
        spawn(animatedTemplate({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, std::vector<BYTE>(10, ModeAdvance)),
              40, 40);
    frameDelayMs = 50;

    // Six frames and the extra one make seven steps, from position 0 to 7. With ten positions the
    // animation does not loop, which could hide a wrong count.
    runFrames(6, 1);

    EXPECT_EQ(gem->framePos, 7);
    EXPECT_EQ(host.virtualTime(), 7u * 50u);
}

TEST_F(SceneTest, FullRepaintRedrawsEveryVisibleSprite)
{
    spawn(stillTemplate(BigGem, 0), 20, 20);
    spawn(stillTemplate(BigGem, 0), 200, 200);
    frameStep(&scene);
    std::memset(scene.pixels, 0x55, scene.stride * static_cast<std::size_t>(scene.height));

    // The rectangle is set by hand and collectChanged is left out, because no sprite has changed.
    scene.dirtyRect = {0, 0, scene.width, scene.height};
    collectOverlapping(&scene);
    redrawDirty(&scene);

    EXPECT_EQ(pixel(20, 20), gemBody(BigGem));
    EXPECT_EQ(pixel(200, 200), gemBody(BigGem));
    EXPECT_EQ(pixel(120, 120), 0);
    EXPECT_EQ(scene.spriteCount, 2);
}

// A lone sprite's fields after each frame, from its spawn on: settled, then
// changed by `change`, then through `frames` more frames. "freed" once the
// scene has freed it.
std::string framesOf(Scene& target, const SpriteTemplate* spawned,
                     const std::function<void(Scene&, Sprite*)>& change, int frames)
{
    // The scene must be empty on entry, as the loop runs only while it holds exactly one sprite.
    // With `frames` at 6, frames 0 to 5 let the sprite settle, `change` runs just before frame 6,
    // and frames 6 to 11 follow, giving at most twelve lines.
    Sprite* slot[1] = {};
    spawnSprite(slot, 0, target, spawned, 1, 40, 40);
    Sprite* sprite = slot[0];
    std::ostringstream states;
    for (int frame = 0; frame < 2 * frames && target.spriteCount == 1; ++frame) {
        if (frame == frames) {
            change(target, sprite);
        }
        frameStep(&target);
        // The step may have freed the sprite, so the count is checked before a field is read
        // through the pointer.
        if (target.spriteCount == 0) {
            break;
        }
        states << sprite->x << ',' << sprite->prevX << ' ' << sprite->framePos << ','
               << sprite->prevFramePos << " m" << int{sprite->mode} << " h" << int{sprite->held}
               << " v" << int{sprite->visible} << " d" << int{sprite->dirty} << " c"
               << sprite->colour << (sprite->frames == spawned->frames ? "" : " restyled")
               << '\n';
    }
    if (target.spriteCount == 0) {
        states << "freed\n";
    }
    while (target.spriteCount > 0) {
        removeSprite(&target, target.spriteList[0]);
    }
    return states.str();
}

// An undrawn scene steps only the sprites on its step list: every way a
// sprite changes puts it there, so each plays as in a drawn scene.
TEST_F(SceneTest, UndrawnSceneStepsEveryChangedSpriteAsADrawnOne)
{
    // Positions 0 to 2 lead to 3, which holds, before the change comes. Position 4 is reached only
    // when a case sets it, and frees the sprite.
    const SpriteTemplate* settling = animatedTemplate(
        {gemFrame(0, 0), gemFrame(0, 1), gemFrame(0, 2), gemFrame(0, 3), gemFrame(0, 4)},
        {ModeAdvance, ModeAdvance, ModeAdvance, ModeHold, ModeDestroy});
    const SpriteTemplate* looping = animatedTemplate(
        {gemFrame(1, 0), gemFrame(1, 1), gemFrame(1, 2)}, {ModeAdvance, ModeAdvance, ModeJump},
        {0, 0, 1});
    // As a launcher takes another colour's images: as many positions.
    SpriteTemplate* restyled = animatedTemplate(
        {gemFrame(2, 0), gemFrame(2, 1), gemFrame(2, 2), gemFrame(2, 3), gemFrame(2, 4)},
        {ModeAdvance, ModeAdvance, ModeAdvance, ModeHold, ModeDestroy});
    restyled->colour = 2;
    struct Case {
        const char* name;
        const SpriteTemplate* spawned;
        std::function<void(Scene&, Sprite*)> change;
    };
    const Case cases[] = {
        {"settled", settling, [](Scene&, Sprite*) {}},
        {"moved", settling, [](Scene&, Sprite* s) { moveSprite(s, 50, 40); }},
        {"set to a frame", settling, [](Scene&, Sprite* s) { setFrame(s, 1); }},
        {"held at a frame", settling, [](Scene&, Sprite* s) { setFrameHeld(s, 0); }},
        {"set to its end", settling, [](Scene&, Sprite* s) { setFrame(s, 4); }},
        {"hidden and moved", settling,
         [](Scene&, Sprite* s) {
             hideSprite(s);
             moveSprite(s, 60, 40);
         }},
        {"hidden, then shown", settling,
         [](Scene& target, Sprite* s) {
             hideSprite(s);
             frameStep(&target);
             showSprite(s);
         }},
        {"restyled", settling, [restyled](Scene&, Sprite* s) { restyleSprite(s, restyled); }},
        {"repainted after its frame was set", settling,
         [](Scene& target, Sprite* s) {
             // The sprite has settled on position 3, so only its held flag is cleared here. The
             // repaint, made outside frameStep, has to step it and set the flag again.
             setFrame(s, 3);
             target.dirtyRect = {0, 0, target.width, target.height};
             collectOverlapping(&target);
             redrawDirty(&target);
         }},
        {"looping, moved", looping, [](Scene&, Sprite* s) { moveSprite(s, 41, 41); }},
    };
    Scene undrawn{};
    createScene(&undrawn, &bank, &screenDisplay, 4, 0, 0, 29, 240, 265);
    undrawScene(&undrawn);
    for (const Case& c : cases) {
        const std::string drawnFrames = framesOf(scene, c.spawned, c.change, 6);
        EXPECT_EQ(framesOf(undrawn, c.spawned, c.change, 6), drawnFrames) << c.name;
        EXPECT_EQ(undrawn.stepCount, 0) << c.name << ": a freed sprite leaves the step list";
    }
    destroyScene(&undrawn);
}

// A full scene takes no more sprites, animates and destroys its own, and
// frees every one it holds when destroyed (the sanitizer build checks it).
TEST_F(SceneTest, FullSceneNeverLosesOrDoubleFreesASprite)
{
    for (int place = 0; place < 200; ++place) {
        spawn(catalogue[BoardGemEntry + place % 6], static_cast<SHORT>(place % 20 * 12),
              static_cast<SHORT>(place / 20 * 12));
    }
    // The list is full at 200, so this sprite is created but belongs to no scene, and the test has
    // to delete it.
    Sprite* refused = spawn(catalogue[BoardGemEntry], 5, 5);
    EXPECT_EQ(scene.spriteCount, 200);
    EXPECT_FALSE(inMainList(refused));

    runFrames(10, 0);
    // From position 7 a gem plays on to 12, which frees it. That takes six frames, within the
    // seven run below.
    for (int place = 0; place < 200; place += 2) {
        setFrame(slots[place], 7);
    }
    runFrames(6, 1);
    EXPECT_EQ(scene.spriteCount, 100);
    EXPECT_EQ(scene.redrawCount, 0);
    for (int place = 1; place < 200; place += 2) {
        EXPECT_TRUE(inMainList(slots[place]));
    }
    delete refused;
}

}  // namespace
}  // namespace enginetest
