// Window and screen DCs on the device's screen, and the frame-buffer API.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/api/gapi.h"
#include "platform/api/gdi.h"
#include "platform/api/windows.h"
#include "platform/device/core/message_queue.h"
#include "platform/device/screen.h"
#include "platform/device/start.h"
#include "platform/device/test_hooks.h"
#include "tests/platform/gdi/gdi_support.h"

using namespace gdi_test;

namespace {

using device::screen;

LRESULT plainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

class WindowDc : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, so that windows and classes left by an earlier test cannot cover or replace
        // the ones made here.
        device::resetDevice();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = plainProcedure;
        windowClass.lpszClassName = L"GdiTestWindow";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        main =
            CreateWindowExW(0, L"GdiTestWindow", L"Main", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(main, nullptr);
        // Clears the screen after the window has appeared, so that in the tests a 0 means a pixel
        // nothing has drawn on.
        std::memset(screen().pixels, 0, sizeof screen().pixels);
    }

    // A window above the main one, at screen (40, 100) - (140, 200).
    HWND popupAbove()
    {
        // `main` is the owner, as WS_POPUP makes a top-level window. The popup therefore lies
        // above it and its coordinates are the screen's.
        return CreateWindowExW(0, L"GdiTestWindow", L"Above", WS_POPUP | WS_VISIBLE, 40, 100, 100,
                               100, main, nullptr, nullptr, nullptr);
    }

    static void fillClient(HWND window, COLORREF colour)
    {
        HDC dc = GetDC(window);
        ASSERT_NE(dc, nullptr);
        // Far larger than any window here, so it is the DC's clipping that decides which pixels
        // change.
        RECT all = {-100, -100, 400, 400};
        FillRect(dc, &all, CreateSolidBrush(colour));
        ReleaseDC(window, dc);
    }

    HWND main = nullptr;
};

// The scene's back buffer: every 16-bit value the frame format can hold.
Dib backBuffer()
{
    Dib scene = makeDib(240, 265);
    // A fixed seed gives the same picture in each run. The arithmetic wraps at 32 bits as unsigned
    // numbers do.
    std::uint32_t state = 12345;
    for (int y = 0; y < 265; ++y) {
        for (int x = 0; x < 240; ++x) {
            state = state * 214013 + 2531011;
            // Takes the bits from 8 up, as the lowest bits of such a generator repeat quickly. The
            // mask clears bit 5, which the frame format leaves unused.
            scene.set(x, y, static_cast<std::uint16_t>((state >> 8) & 0xFFDF));
        }
    }
    return scene;
}

std::vector<std::uint16_t> screenRows(int first, int count)
{
    // The screen's rows lie one after another in memory, so several rows can be copied as one run.
    const auto* start = &screen().pixels[first][0];
    return {start, start + count * device::ScreenWidth};
}

// What the display's present step does: raw values, stepping by the pitches.
void present(const Dib& scene, int originY)
{
    auto* base = static_cast<std::uint8_t*>(GXBeginDraw());
    ASSERT_NE(base, nullptr);
    const GXDisplayProperties props = GXGetDisplayProperties();
    for (int y = 0; y < scene.height; ++y) {
        for (int x = 0; x < scene.width; ++x) {
            const std::uint16_t value = scene.at(x, y);
            // The address is built from bytes, not pixels: with pitches of 2 and 480, pixel (1, 0)
            // at originY 29 lies at 2 + 29 * 480 = 13922. Using the pitches keeps this right for
            // other layouts too.
            std::memcpy(base + x * props.cbxPitch + (y + originY) * props.cbyPitch, &value, 2);
        }
    }
    GXEndDraw();
}

TEST_F(WindowDc, BackBufferThroughGdiAndThroughTheFrameBufferLookTheSame)
{
    const Dib scene = backBuffer();
    HDC dc = GetDC(main);
    // The transparent colour given matches no pixel, so all of them are copied. Row 3 of the
    // client area is row 26 + 3 = 29 of the screen, and the scene ends at row 293.
    ASSERT_EQ(TransparentImage(dc, 0, 3, 240, 265, scene.bitmap, 0, 0, 240, 265, 0xFFFFFFFF), TRUE);
    ReleaseDC(main, dc);
    const std::vector<std::uint16_t> throughGdi = screenRows(29, 265);

    // Wiped before each way of drawing, so that a call that drew nothing could not pass on the
    // pixels of the one before.
    std::memset(screen().pixels, 0, sizeof screen().pixels);
    dc = GetDC(main);
    ASSERT_EQ(BitBlt(dc, 0, 3, 240, 265, scene.dc, 0, 0, SRCCOPY), TRUE);
    ReleaseDC(main, dc);
    EXPECT_EQ(screenRows(29, 265), throughGdi);

    std::memset(screen().pixels, 0, sizeof screen().pixels);
    GXOpenDisplay(main, GX_FULLSCREEN);
    // The frame buffer counts rows from the top of the screen and not from the client area, hence
    // 29 and not 3.
    present(scene, 29);
    // The raw values written here equal what GDI stored, so neither GDI call alters the scene's
    // 16-bit values on the way to the screen.
    EXPECT_EQ(screenRows(29, 265), throughGdi);
    EXPECT_EQ(screenRows(28, 1), std::vector<std::uint16_t>(240, 0));
}

TEST_F(WindowDc, DrawsFromTheClientOriginAndCountsAsAChange)
{
    // The counter goes up when the screen changes. Only the increase is checked, not by how much.
    const std::uint64_t before = screen().generation;
    HDC dc = GetDC(main);
    ASSERT_EQ(PatBlt(dc, 0, 0, 240, 12, WHITENESS), TRUE);
    ReleaseDC(main, dc);
    EXPECT_GT(screen().generation, before);
    // Client row 0 is screen row 26, so twelve rows fill 26 to 37 and leave 25 and 38 black.
    EXPECT_EQ(screen().pixels[25][0], 0);
    EXPECT_EQ(screen().pixels[26][0], 0xFFFF);
    EXPECT_EQ(screen().pixels[37][239], 0xFFFF);
    EXPECT_EQ(screen().pixels[38][0], 0);

    // Memory DCs leave the screen alone.
    const std::uint64_t drawn = screen().generation;
    const Dib dib = makeDib(4, 4);
    PatBlt(dib.dc, 0, 0, 4, 4, WHITENESS);
    EXPECT_EQ(screen().generation, drawn);
}

TEST_F(WindowDc, IsClippedByAWindowAbove)
{
    popupAbove();
    fillClient(main, RGB(255, 0, 0));
    // The checks sit on both sides of the popup's edges. It covers columns 40 to 139 and rows 100
    // to 199, and stays 0 because nothing draws in it.
    EXPECT_EQ(screen().pixels[99][40], 0xF800);
    EXPECT_EQ(screen().pixels[100][39], 0xF800);
    EXPECT_EQ(screen().pixels[100][40], 0);
    EXPECT_EQ(screen().pixels[199][139], 0);
    EXPECT_EQ(screen().pixels[200][139], 0xF800);
    EXPECT_EQ(screen().pixels[319][239], 0xF800);
    EXPECT_EQ(screen().pixels[25][0], 0) << "the main window starts at row 26";

    // Text drawn across the covered part shows only outside it.
    HDC dc = GetDC(main);
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkMode(dc, TRANSPARENT);
    // Client coordinates for screen rows 100 to 112, the first thirteen rows of the popup.
    RECT line = {0, 100 - 26, 240, 100 - 26 + 13};
    DrawTextW(dc, L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", -1, &line, DT_SINGLELINE);
    ReleaseDC(main, dc);
    int inside = 0;
    int outside = 0;
    // The condition picks which counter to add to, and the comparison adds 1 for a blue pixel.
    for (int y = 100; y < 113; ++y)
        for (int x = 0; x < 240; ++x)
            (x >= 40 && x < 140 ? inside : outside) += screen().pixels[y][x] == 0x001F;
    EXPECT_EQ(inside, 0);
    EXPECT_GT(outside, 0);
}

TEST_F(WindowDc, WindowAboveDrawsOnlyItsOwnArea)
{
    HWND above = popupAbove();
    fillClient(above, RGB(0, 0, 255));
    EXPECT_EQ(screen().pixels[100][40], 0x001F);
    EXPECT_EQ(screen().pixels[199][139], 0x001F);
    EXPECT_EQ(screen().pixels[99][40], 0);
    EXPECT_EQ(screen().pixels[200][140], 0);

    // A hidden window draws nothing; a destroyed one has no DC.
    ShowWindow(above, SW_HIDE);
    // Wipes the blue of the first fill, which would otherwise hide the fact that the second draws
    // nothing. fillClient still gets a DC for the hidden window, only with no area to draw on.
    std::memset(screen().pixels, 0, sizeof screen().pixels);
    fillClient(above, RGB(0, 0, 255));
    EXPECT_EQ(screen().pixels[150][90], 0);
    DestroyWindow(above);
    EXPECT_EQ(GetDC(above), nullptr);
}

TEST_F(WindowDc, ScreenDcDrawsOverEveryWindow)
{
    popupAbove();
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // Starts at the real top of the screen, above the main window, and goes straight over the
    // popup.
    EXPECT_EQ(PatBlt(dc, 0, 0, 240, 320, WHITENESS), TRUE);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(screen().pixels[0][0], 0xFFFF);
    EXPECT_EQ(screen().pixels[150][90], 0xFFFF);
    EXPECT_EQ(screen().pixels[319][239], 0xFFFF);
}

TEST_F(WindowDc, BeginPaintTakesThePendingRepaint)
{
    InvalidateRect(main, nullptr, TRUE);
    ASSERT_TRUE(device::isMessageQueued(main, WM_PAINT));
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(main, &paint);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(paint.hdc, dc);
    // The area to paint is in client coordinates, so its bottom is 320 - 26 = 294.
    EXPECT_EQ(paint.rcPaint.right, 240);
    EXPECT_EQ(paint.rcPaint.bottom, 294);
    // BeginPaint removes the queued WM_PAINT. If it stayed, the window would be asked to paint
    // again and again.
    EXPECT_FALSE(device::isMessageQueued(main, WM_PAINT));
    EXPECT_EQ(PatBlt(dc, 0, 0, 1, 1, WHITENESS), TRUE);
    EXPECT_EQ(EndPaint(main, &paint), TRUE);
    EXPECT_EQ(screen().pixels[26][0], 0xFFFF);
    EXPECT_EQ(PatBlt(dc, 0, 0, 1, 1, WHITENESS), FALSE) << "the DC ends with EndPaint";
}

TEST_F(WindowDc, PaintingAfterAWindowAboveWentErasesWithTheClassBackground)
{
    WNDCLASSW backed{};
    backed.lpfnWndProc = plainProcedure;
    backed.lpszClassName = L"Backed";
    // The brush with which BeginPaint erases. GdiTestWindow has none, so this test needs a class
    // of its own.
    backed.hbrBackground = GetStockObject(WHITE_BRUSH);
    ASSERT_NE(RegisterClassW(&backed), 0);
    HWND window = CreateWindowExW(0, L"Backed", L"Backed", WS_POPUP | WS_VISIBLE, 0, 60, 240, 200,
                                  nullptr, nullptr, nullptr, nullptr);
    HWND above = CreateWindowExW(0, L"GdiTestWindow", L"Above", WS_POPUP | WS_VISIBLE, 40, 100, 100,
                                 100, window, nullptr, nullptr, nullptr);
    PAINTSTRUCT paint{};
    const auto paintOnce = [&] {
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
    };
    // Uses up the erase that came with showing the window, so that a later one can only come from
    // the popup's end.
    paintOnce();  // the paint of its showing
    fillClient(above, RGB(0, 0, 255));
    DestroyWindow(above);

    paintOnce();
    // This pixel was blue from the popup. Destroying the popup queued a repaint with an erase, and
    // BeginPaint carried it out.
    EXPECT_EQ(screen().pixels[150][90], 0xFFFF) << "what the window above left is erased";
    EXPECT_EQ(screen().pixels[50][90], 0) << "only the window's own area";
    // The background has been erased already, so the program is not asked to do it.
    EXPECT_EQ(paint.fErase, FALSE);

    // A paint nothing asked to erase for (the program posts WM_PAINT itself)
    // leaves the background to the program.
    fillClient(window, RGB(255, 0, 0));
    // A posted WM_PAINT brings a paint but no request to erase, so the red must survive
    // BeginPaint.
    PostMessageW(window, WM_PAINT, 0, 0);
    paintOnce();
    EXPECT_EQ(screen().pixels[150][90], 0xF800);
}

TEST_F(WindowDc, FrameBufferDrawingNeverCoversAWindowAbove)
{
    GXOpenDisplay(main, GX_FULLSCREEN);
    // With the whole window visible, drawing goes straight to the screen with no copy in between.
    EXPECT_EQ(GXBeginDraw(), &screen().pixels[0][0]) << "nothing above: the screen itself";
    GXEndDraw();

    HWND above = popupAbove();
    fillClient(above, RGB(0, 0, 255));
    const std::uint16_t aboveColour = screen().pixels[150][90];
    // With a popup above, the program gets a separate buffer, and GXEndDraw transfers only what is
    // visible of the main window. The buffer starts with the screen's pixels, so parts the program
    // leaves alone are put back unchanged.
    auto* pixels = static_cast<std::uint16_t*>(GXBeginDraw());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[150 * 240 + 90], aboveColour) << "the copy starts as the screen";
    // Overwrites the whole buffer, also where the popup lies and above row 26, to show that
    // neither reaches the screen.
    for (int i = 0; i < 240 * 320; ++i) {
        pixels[i] = 0x1234;
    }
    const std::uint64_t before = screen().generation;
    GXEndDraw();
    EXPECT_GT(screen().generation, before);
    EXPECT_EQ(screen().pixels[100][40], aboveColour);
    EXPECT_EQ(screen().pixels[199][139], aboveColour);
    EXPECT_EQ(screen().pixels[99][40], 0x1234);
    EXPECT_EQ(screen().pixels[150][140], 0x1234);
    EXPECT_EQ(screen().pixels[319][0], 0x1234);
    EXPECT_EQ(screen().pixels[25][0], 0) << "outside the main window";

    DestroyWindow(above);
    // With the popup gone, the address is the screen's own again, so the choice is made at each
    // GXBeginDraw and not when the display is opened.
    EXPECT_EQ(GXBeginDraw(), &screen().pixels[0][0]);
    GXEndDraw();
    GXCloseDisplay();
}

// Each test starts with the frame buffer closed, as the device starts.
class FrameBuffer : public ::testing::Test {
protected:
    void SetUp() override { device::resetDevice(); }
};

TEST_F(FrameBuffer, DescribesTheScreenAndOpensOnIt)
{
    const GXDisplayProperties props = GXGetDisplayProperties();
    EXPECT_EQ(props.cxWidth, 240u);
    EXPECT_EQ(props.cyHeight, 320u);
    // Two bytes from one pixel to the next and 240 * 2 = 480 from one row to the next.
    EXPECT_EQ(props.cbxPitch, 2);
    EXPECT_EQ(props.cbyPitch, 480);
    EXPECT_EQ(props.cBPP, 16);
    EXPECT_EQ(props.ffFormat, kfDirect565);
    EXPECT_EQ(GXBeginDraw(), nullptr) << "not open yet";
    // The display can be opened without a window.
    GXOpenDisplay(nullptr, GX_FULLSCREEN);
    EXPECT_EQ(GXBeginDraw(), &screen().pixels[0][0]);
    const std::uint64_t before = screen().generation;
    // Ending a draw counts as a change even though no pixel was written here.
    GXEndDraw();
    EXPECT_GT(screen().generation, before);
    GXCloseDisplay();
    EXPECT_EQ(GXBeginDraw(), nullptr);
}

TEST_F(FrameBuffer, GivesNoAddressWhileSuspended)
{
    GXOpenDisplay(nullptr, GX_FULLSCREEN);
    GXSuspend();
    EXPECT_EQ(GXBeginDraw(), nullptr);
    // Suspending twice needs only one resume, so it is a state and not a count.
    GXSuspend();
    GXResume();
    EXPECT_EQ(GXBeginDraw(), &screen().pixels[0][0]);
}

TEST_F(FrameBuffer, OverrideHandsOutABufferWithOtherPitches)
{
    // A panel stored rotated: x runs down memory, y across.
    std::vector<std::uint16_t> panel(240 * 320, 0);
    // One step in x goes back a whole line of 320 pixels, 640 bytes, and one step in y goes on by
    // one pixel.
    GXDisplayProperties rotated = {240, 320, -640, 2, 16, kfDirect565};
    // As x runs backwards, pixel (0, 0) is at the start of the last of the 240 lines, and column
    // 239 reaches the start of the buffer.
    void* pixelZero = panel.data() + 239 * 320;
    device::setFrameBufferOverride(pixelZero, &rotated);
    GXOpenDisplay(nullptr, GX_FULLSCREEN);
    EXPECT_EQ(GXGetDisplayProperties().cbxPitch, -640);
    EXPECT_EQ(GXGetDisplayProperties().cbyPitch, 2);
    auto* base = static_cast<std::uint8_t*>(GXBeginDraw());
    ASSERT_EQ(base, pixelZero);
    const std::uint16_t value = 0xABCD;
    std::memcpy(base + 3 * -640 + 32 * 2, &value, 2);
    GXEndDraw();
    // Pixel (3, 32) lies three lines before the last one and 32 pixels in: 236 * 320 + 32 = 75552.
    EXPECT_EQ(panel[(239 - 3) * 320 + 32], 0xABCD);
    // While the override is set, drawing leaves the device's own screen untouched.
    EXPECT_EQ(screen().pixels[32][3], 0);

    // Null takes the override away. The display stays open, so the next GXBeginDraw gives the real
    // screen at once.
    device::setFrameBufferOverride(nullptr, nullptr);
    EXPECT_EQ(GXGetDisplayProperties().cbxPitch, 2);
    EXPECT_EQ(GXBeginDraw(), &screen().pixels[0][0]);
}

}  // namespace
