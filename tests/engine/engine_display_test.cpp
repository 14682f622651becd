/*
 * Checks how a scene's dirty rectangle reaches the panel's memory, and which hardware keys a
 * display claims while it is open. The fixture gives each back buffer pixel a value of its own and
 * puts a block of marked words where the panel would be, so the words alone show what was copied
 * and where to. useFrameBuffer must run before a frame is presented, as it opens the display and
 * hands it to the scene; closing it is left to each test. Scene row 0 lands on panel row 29, hence
 * the + 29 in the expected offsets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/device/test_hooks.h"
#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

// Words still holding this count as unwritten. The pattern has the same value at (9, 182), as 182
// * 240 + 9 + 1 = 43690, so a rectangle counted with written() has to stay clear of that pixel.
constexpr WORD Untouched = 0xAAAA;
constexpr std::size_t PlainPanelBytes = std::size_t{480} * 320;

// The back buffer's pixel value at (x, y): distinct everywhere.
WORD pattern(LONG x, LONG y) { return static_cast<WORD>(y * 240 + x + 1); }

class DisplayTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        for (LONG y = 0; y < scene.height; ++y) {
            for (LONG x = 0; x < scene.width; ++x) {
                // The stride is in bytes and the pixels are words, so it is halved before
                // indexing.
                scene.pixels[y * scene.stride / 2 + x] = pattern(x, y);
            }
        }
    }
    void TearDown() override
    {
        // The override points into this fixture's memory, so it is dropped before the fixture goes
        // away.
        device::setFrameBufferOverride(nullptr, nullptr);
        EngineTest::TearDown();
    }

    // A frame buffer of `bytes` with pixel (0, 0) at `zeroOffset`, shown
    // through a display opened on it.
    void useFrameBuffer(std::size_t bytes, std::size_t zeroOffset, LONG xPitch, LONG yPitch)
    {
        // Refilling the whole block lets written() start from zero for each case of a loop.
        memory.assign(bytes / 2, Untouched);
        zero = reinterpret_cast<BYTE*>(memory.data()) + zeroOffset;
        GXDisplayProperties properties{240, 320, xPitch, yPitch, 16, kfDirect565};
        device::setFrameBufferOverride(zero, &properties);
        openDisplay(&panel, nullptr, 0);
        scene.display = &panel;
    }

    // The offset is signed: with pitches -640 and 2, scene pixel (3, 3) lies at 3 * -640 + 32 * 2
    // = -1856 bytes from pixel (0, 0).
    WORD at(std::ptrdiff_t byteOffset) const
    {
        return *reinterpret_cast<const WORD*>(zero + byteOffset);
    }
    std::size_t written() const
    {
        return static_cast<std::size_t>(
            std::count_if(memory.begin(), memory.end(), [](WORD p) { return p != Untouched; }));
    }

    std::vector<WORD> memory;
    BYTE* zero = nullptr;
    Display panel{};
};

TEST_F(DisplayTest, CopiesTheDirtyRectangleWithThePanelsPitches)
{
    struct Case {
        LONG xPitch;
        LONG yPitch;
        std::size_t bytes;
        std::size_t zeroOffset;  // the rotated panel keeps column 0 at its end
    };
    constexpr std::size_t Column = 640;  // a rotated panel: 240 columns of 640 bytes
    // Rows of pixels side by side, packed or padded, go by row copies; any
    // other pitch pixel by pixel.
    const Case cases[] = {{2, 480, PlainPanelBytes, 0},
                          {2, 512, std::size_t{512} * 320, 0},
                          {-640, 2, Column * 240, Column * 239},
                          {4, 960, std::size_t{960} * 320, 0}};
    for (const Case& c : cases) {
        useFrameBuffer(c.bytes, c.zeroOffset, c.xPitch, c.yPitch);
        scene.dirtyRect = {3, 3, 38, 18};

        presentDirty(&scene);

        // Right and bottom are exclusive, so 3 to 38 by 3 to 18 is 35 by 15 pixels. With the loop
        // below finding all of them in place, the exact count rules out stray writes.
        EXPECT_EQ(written(), 15u * 35u);
        EXPECT_EQ(at(3 * c.xPitch + 32 * c.yPitch), pattern(3, 3));
        for (LONG y = 3; y < 18; ++y) {
            for (LONG x = 3; x < 38; ++x) {
                ASSERT_EQ(at(x * c.xPitch + (y + 29) * c.yPitch), pattern(x, y))
                    << x << ", " << y << " with pitches " << c.xPitch << ", " << c.yPitch;
            }
        }
        closeDisplay(&panel);
    }
}

TEST_F(DisplayTest, EmptyRectangleWritesNothing)
{
    useFrameBuffer(PlainPanelBytes, 0, 2, 480);
    // No width, no height, and a right edge left of the left one.
    for (const RECT& empty : {RECT{10, 10, 10, 20}, RECT{10, 20, 30, 20}, RECT{0, 0, -5, 5}}) {
        scene.dirtyRect = empty;
        presentDirty(&scene);
    }
    EXPECT_EQ(written(), 0u);
    closeDisplay(&panel);
}

TEST_F(DisplayTest, RectangleBeyondTheSceneCopiesOnlyWhatLiesInside)
{
    useFrameBuffer(PlainPanelBytes, 0, 2, 480);
    scene.dirtyRect = {230, 260, 300, 400};
    presentDirty(&scene);
    // The scene ends at column 240 and row 265, which leaves columns 230 to 239 and rows 260 to
    // 264.
    EXPECT_EQ(written(), 10u * 5u);
    EXPECT_EQ(at(239 * 2 + (264 + 29) * 480), pattern(239, 264));
    closeDisplay(&panel);
}

TEST_F(DisplayTest, SuspendedFrameBufferGetsNoPixelButTheFrameStillAdvances)
{
    useFrameBuffer(PlainPanelBytes, 0, 2, 480);
    Sprite* gem = spawn(catalogue[BoardGemEntry], 50, 50);
    GXSuspend();

    frameStep(&scene);

    EXPECT_EQ(written(), 0u);
    // The position has moved on to 1 while the back buffer still shows the image of step 0, so the
    // step after the resume brings step 1 to the panel.
    EXPECT_EQ(gem->framePos, 1);
    EXPECT_EQ(pixel(50, 50), gemBody(gemFrame(0, 0)));

    GXResume();
    frameStep(&scene);
    EXPECT_EQ(at(50 * 2 + (50 + 29) * 480), gemBody(gemFrame(0, 1)));
    closeDisplay(&panel);
}

TEST_F(DisplayTest, HardwareKeysAreTakenOnlyWhenAsked)
{
    HWND window = nullptr;
    Display plain{};
    openDisplay(&plain, window, 0);
    closeDisplay(&plain);
    EXPECT_TRUE(device::hotKeyLog().empty());

    Display capturing{};
    openDisplay(&capturing, window, 1);
    EXPECT_EQ(capturing.keysCaptured, 1);
    std::vector<std::string> expected;
    // Each key is unregistered just before it is registered; comparing the whole log fixes that
    // order key by key.
    for (int key = 193; key <= 207; ++key) {
        const std::string k = std::to_string(key);
        expected.push_back("UnregisterFunc1 8 " + k);
        expected.push_back("RegisterHotKey " + k + " 8 " + k);
    }
    EXPECT_EQ(device::hotKeyLog(), expected);
    EXPECT_EQ(device::registeredHotKeys().size(), 15u);

    closeDisplay(&capturing);
    // The log is not cleared in between, so the releases are appended to the lines already
    // expected.
    for (int key = 193; key <= 207; ++key) {
        expected.push_back("UnregisterHotKey " + std::to_string(key));
    }
    EXPECT_EQ(device::hotKeyLog(), expected);
    EXPECT_TRUE(device::registeredHotKeys().empty());
}

}  // namespace
}  // namespace enginetest
