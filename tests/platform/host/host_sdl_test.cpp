// The SDL host with SDL's dummy drivers: the window it opens, the screen it
// presents, the input it turns into device events, its sound and its close.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/api/gapi.h"
#include "platform/api/windows.h"
#include "platform/device/screen.h"
#include "platform/host/sdl/sdl_audio.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/host/sdl/stats_panel.h"
#include "platform/host/sdl/window_painter.h"
#include "store/stats.h"
#include "tests/platform/registry/temp_folder.h"

namespace {

using device::InputEvent;
using device::SdlHost;
using Kind = device::InputEvent::Kind;

// A RIFF WAVE image of 8-bit mono samples.
std::vector<std::uint8_t> wave(std::uint32_t samples, std::uint32_t rate = 22050)
{
    // Builds the image in memory, field by field, with numbers in the little-endian order that
    // RIFF requires whatever the machine's own order is.
    std::vector<std::uint8_t> image;
    auto text = [&](const char* four) { image.insert(image.end(), four, four + 4); };
    auto number = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            image.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    };
    text("RIFF");
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 8 + 16 for the fmt chunk, 8 for
    // the data chunk's header, 36 in all, and then the samples.
    number(36 + samples, 4);
    text("WAVE");
    text("fmt ");
    number(16, 4);
    number(1, 2);  // PCM
    number(1, 2);  // mono
    number(rate, 4);
    // Bytes per second equal the rate, as one mono sample of 8 bits is one byte; the block size
    // after it is 1 for the same reason.
    number(rate, 4);
    number(1, 2);
    number(8, 2);
    text("data");
    number(samples, 4);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // Unsigned 8-bit sound rests at 128. Twenty samples at 188 and twenty at 68 make a square
        // wave of 40 samples, about 551 Hz at the rate of 22050.
        image.push_back(static_cast<std::uint8_t>(128 + ((i / 20) % 2 == 0 ? 60 : -60)));
    }
    return image;
}

// A surface's pixel as 8-bit channels.
SDL_Color surfacePixel(SDL_Surface* surface, int x, int y)
{
    SDL_LockSurface(surface);
    // Rows are found through the pitch, since a surface may pad them beyond width times bytes per
    // pixel. Nothing checks x and y here: callers must keep them inside the surface.
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    SDL_UnlockSurface(surface);
    SDL_Color colour = {};
    SDL_GetRGB(value, surface->format, &colour.r, &colour.g, &colour.b);
    return colour;
}

// SDL's dummy drivers: one display of 1024 x 768, no sound device.
void useDummyDrivers()
{
    // SDL reads these variables when its subsystems start, so they must be set before a host is
    // opened. The 1 overwrites a value left by the environment or by another test of this process.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Opens a fresh host with default options for each test and destroys it afterwards. Tests push SDL
// events or change the window, call drain() so that the host takes them in, and call idle(0) to
// have the window painted.
class SdlHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useDummyDrivers();
        std::string error;
        host = SdlHost::open({}, error);
        ASSERT_NE(host, nullptr) << error;
    }

    // Polls until the host has nothing more to give. Besides collecting device events this lets
    // the host handle what it keeps for itself, such as F11 or a new window size, so tests also
    // call it for that effect alone.
    std::vector<InputEvent> drain()
    {
        std::vector<InputEvent> events;
        InputEvent event{Kind::Close};
        while (host->pollEvent(event)) {
            events.push_back(event);
        }
        return events;
    }

    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on an error. The ASSERT leaves this helper, not the test that called it.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    // The point is in window pixels. At the default scale of 2 the screen pixel it falls on is
    // half of it, less any margin.
    SDL_Event mouseButton(Uint32 type, int x, int y)
    {
        SDL_Event event = {};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(host->window());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        return event;
    }

    SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 modifiers = KMOD_NONE)
    {
        SDL_Event event = {};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(host->window());
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        // The key is given by its symbol alone and the scancode stays zero, so these tests cover a
        // translation that goes by symbol.
        event.key.keysym.sym = sym;
        event.key.keysym.mod = modifiers;
        return event;
    }

    // The window's pixel as 8-bit channels.
    SDL_Color windowPixel(int x, int y)
    {
        return surfacePixel(SDL_GetWindowSurface(host->window()), x, y);
    }

    std::unique_ptr<SdlHost> host;
};

TEST_F(SdlHostTest, OpensAResizableWindowAtTwiceTheScreen)
{
    EXPECT_STREQ(SDL_GetWindowTitle(host->window()), "Orbshift");
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(host->window(), &width, &height);
    // On the dummy display of 1024 x 768 the default scale is 2, hence 2 x 240 by 2 x 320. The
    // minimum size is the screen at scale 1.
    EXPECT_EQ(width, 480);
    EXPECT_EQ(height, 640);
    SDL_GetWindowMinimumSize(host->window(), &width, &height);
    EXPECT_EQ(width, device::ScreenWidth);
    EXPECT_EQ(height, device::ScreenHeight);
    EXPECT_NE(SDL_GetWindowFlags(host->window()) & SDL_WINDOW_RESIZABLE, 0u);
    // Shown with the first present: a program that ends before (a second
    // start of it) never shows a window.
    EXPECT_NE(SDL_GetWindowFlags(host->window()) & SDL_WINDOW_HIDDEN, 0u);
    host->idle(0);
    EXPECT_NE(SDL_GetWindowFlags(host->window()) & SDL_WINDOW_SHOWN, 0u);
    // Four pixels for a 2 x 2 icon. Nothing is checked after the call, so it shows just that a
    // small icon can be set on an open window.
    const std::uint32_t icon[4] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFF00};
    host->setIcon(icon, 2, 2);
}

TEST(SdlHostScale, AScaleTooLargeForTheDesktopStartsAtTheLargestThatFitsAndSaysSo)
{
    useDummyDrivers();
    std::string error;
    ::testing::internal::CaptureStderr();
    // At scale 8 the window would be 2560 pixels high. 768 / 320 gives 2, the largest whole scale
    // that fits, and the host opens at that instead of failing. The capture spans the opening
    // alone, so the text must be all that it wrote.
    const std::unique_ptr<SdlHost> host = SdlHost::open({8, false, {}}, error);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(host, nullptr) << error;
    EXPECT_EQ(said, "orbshift: --scale 8 does not fit the desktop (1024 x 768 usable); the window "
                    "starts at scale 2\n");
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(host->window(), &width, &height);
    EXPECT_EQ(width, 2 * device::ScreenWidth);
    EXPECT_EQ(height, 2 * device::ScreenHeight);
}

TEST(SdlHostScale, TheDefaultComesNearestTwoThirdsOfTheDesktopAndAlwaysFits)
{
    struct Case {
        int usableWidth;
        int usableHeight;
        int defaultScale;
        int largest;
    };
    // Height decides in these rows. For 2100 two thirds are 1400: scale 4 gives 1280 and is nearer
    // than 5 with 1600, while 6 is the largest that fits. For 700 the aim is about 467, so 320
    // wins over 640 although scale 2 would fit. A desktop too small for the screen still gives 1,
    // not 0.
    const Case cases[] = {
        {3840, 2100, 4, 6},  // a 4K screen: 960 x 1280
        {2560, 1410, 3, 4}, {1920, 1050, 2, 3}, {1280, 770, 2, 2},
        {1024, 600, 1, 1},  {3840, 700, 1, 2},  {200, 100, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device::defaultScale(c.usableWidth, c.usableHeight), c.defaultScale)
            << c.usableWidth << " x " << c.usableHeight;
        EXPECT_EQ(device::largestFittingScale(c.usableWidth, c.usableHeight), c.largest)
            << c.usableWidth << " x " << c.usableHeight;
    }
}

SDL_Rect placeOf(SDL_Window* window)
{
    // Position and size together, in the window's own pixels, for comparing with the place kept in
    // the settings file.
    SDL_Rect place = {};
    SDL_GetWindowPosition(window, &place.x, &place.y);
    SDL_GetWindowSize(window, &place.w, &place.h);
    return place;
}

// The window starts as the player left it, kept in a file of the host's own.
TEST(SdlHostSettings, TheWindowStartsAsItWasLeft)
{
    useDummyDrivers();
    const device::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    // The two folders above the file are not made by this test, so the host has to create them
    // before it can keep anything.
    const std::string file = folder / "config/orbshift/window";
    std::string error;
    {
        // The scale 0 asks for none and leaves the choice to the kept settings or the default. The
        // block matters: the host is destroyed at its end, and the file is read only after that.
        std::unique_ptr<SdlHost> host = SdlHost::open({0, false, file}, error);
        ASSERT_NE(host, nullptr) << error;
        // Shows the window. A host whose window was never shown keeps nothing, so without this
        // call the size and place set below would not reach the file.
        host->idle(0);
        SDL_SetWindowSize(host->window(), 600, 700);
        SDL_SetWindowPosition(host->window(), 30, 40);
    }
    EXPECT_EQ(device::readFile(file), "scale 2\nsize 600 700\nposition 30 40\nfullscreen 0\n");
    {
        std::unique_ptr<SdlHost> host = SdlHost::open({0, false, file}, error);
        const SDL_Rect place = placeOf(host->window());
        EXPECT_EQ(place.x, 30);
        EXPECT_EQ(place.y, 40);
        EXPECT_EQ(place.w, 600);
        EXPECT_EQ(place.h, 700);
        host->idle(0);
        device::InputEvent event{Kind::Close};
        // Takes the events that showing the window caused, before F11 is pushed; the second loop
        // then hands F11 to the host.
        while (host->pollEvent(event)) {
        }
        SDL_Event f11 = {};
        f11.type = SDL_KEYDOWN;
        f11.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&f11);
        while (host->pollEvent(event)) {
        }
        ASSERT_NE(SDL_GetWindowFlags(host->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    }
    // The kept size is still 600 x 700 although the window covered the display at the end: full
    // screen is a flag beside the windowed size, so that leaving it later has a size to return to.
    EXPECT_EQ(device::readFile(file), "scale 2\nsize 600 700\nposition 30 40\nfullscreen 1\n");
    {
        // A second start, which never shows its window, keeps nothing.
        std::unique_ptr<SdlHost> host = SdlHost::open({0, false, file}, error);
        // The kept full screen is taken at the opening, before anything is shown.
        EXPECT_NE(SDL_GetWindowFlags(host->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    }
    EXPECT_EQ(device::readFile(file), "scale 2\nsize 600 700\nposition 30 40\nfullscreen 1\n");
    // Damaged, or too large for this desktop: a kept scale of 3 is cut to 2.
    for (const char* kept : {"scale 2\nsize 600 7", "scale 3\nsize 2000 700\nfullscreen 0\n"}) {
        // The first text breaks off inside its size line. The second is well formed but 2000
        // pixels are wider than the display, and its scale of 3 would need 960 rows. Both end at
        // scale 2, 480 pixels wide, and only the damaged one is reported.
        device::writeFile(file, kept);
        ::testing::internal::CaptureStderr();
        std::unique_ptr<SdlHost> host = SdlHost::open({0, false, file}, error);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(SDL_GetWindowFlags(host->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
        EXPECT_EQ(placeOf(host->window()).w, 2 * device::ScreenWidth);
        // Tells the two texts apart by their last byte: the text cut short lacks the line end.
        const bool damaged = kept[std::strlen(kept) - 1] != '\n';
        EXPECT_EQ(said, damaged ? "orbshift: the window's settings in " + file +
                                      " are damaged and were ignored; the window starts at its "
                                      "usual size\n"
                                : "")
            << "a kept window too large for this desktop is silently not taken";
    }
    device::writeFile(file, "scale 1\nsize 200 300\nfullscreen 0\n");
    // The unnamed host lives until its place has been read and then goes. It was never shown, so
    // it does not write the file; the next case writes its own text anyway.
    EXPECT_EQ(placeOf(SdlHost::open({0, false, file}, error)->window()).h, device::ScreenHeight)
        << "a kept size below the screen's starts at the kept scale";
    device::writeFile(file, "scale 2\nsize 600 700\nfullscreen 0\n");
    EXPECT_EQ(placeOf(SdlHost::open({1, false, file}, error)->window()).w, device::ScreenWidth)
        << "an asked scale wins over the kept size";
}

// A kept place is taken while the title bar and at least half the window
// lie on the display; else it is centred.
TEST(SdlHostSettings, AKeptPlaceIsTakenOnlyWhileMostOfTheWindowIsOnTheDisplay)
{
    useDummyDrivers();
    const device::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string file = folder / "window";
    struct Case {
        int x;
        int y;
        bool kept;
    };
    // The window is 480 x 640 and the display 1024 x 768, so a place needs at least 240 columns
    // and 320 rows on it. At x 600 there are 1024 - 600 = 424 columns, enough; at y 500 there are
    // 768 - 500 = 268 rows, too few. A negative y is refused even by 10 pixels, since the title
    // bar could no longer be gripped.
    const Case cases[] = {
        {0, 128, true},      // wholly on, touching two edges
        {600, 100, true},    // 424 of its 480 columns on
        {-200, 100, true},   // 280 columns on, past the left edge
        {100, 400, true},    // 368 of its 640 rows on
        {960, 736, false},   // only its 64 x 32 corner on
        {-300, 100, false},  // 180 columns on
        {100, 500, false},   // 268 rows on
        {100, -10, false},   // the title bar's top off
        {2000, 100, false},  // on no display
    };
    // With nothing usable kept the window stands in the middle, here at 272, 64.
    const SDL_Rect centred = {(1024 - 480) / 2, (768 - 640) / 2, 480, 640};
    for (const Case& c : cases) {
        device::writeFile(file, "scale 2\nsize 480 640\nposition " + std::to_string(c.x) + " " +
                                    std::to_string(c.y) + "\nfullscreen 0\n");
        std::string error;
        const std::unique_ptr<SdlHost> host = SdlHost::open({0, false, file}, error);
        ASSERT_NE(host, nullptr) << error;
        // Read before any idle(), so this is the place the window was opened at and not one it was
        // moved to later.
        const SDL_Rect place = placeOf(host->window());
        const SDL_Rect expected = c.kept ? SDL_Rect{c.x, c.y, 480, 640} : centred;
        EXPECT_TRUE(SDL_RectEquals(&place, &expected))
            << "kept at " << c.x << " " << c.y << ", started at " << place.x << " " << place.y;
    }
}

TEST_F(SdlHostTest, PresentsTheScreenScaledByWholeNumbersOnBlack)
{
    // The screen is one object shared by the whole process and outlives the host of a test. Pixels
    // set here stay until another test overwrites them, so a test that needs a known picture must
    // draw it.
    device::Screen& screen = device::screen();
    screen.pixels[0][0] = 0xF800;      // red
    screen.pixels[319][239] = 0x001F;  // blue
    screen.pixels[100][50] = 0x07E0;   // green
    device::touchScreen();
    host->idle(0);
    // At scale 2 a screen pixel covers two window pixels each way. Green at x 50, y 100 covers
    // columns 100 and 101 and rows 200 and 201, so column 102 already belongs to the next pixel.
    EXPECT_EQ(windowPixel(0, 0).r, 255);
    EXPECT_EQ(windowPixel(1, 1).r, 255);
    EXPECT_EQ(windowPixel(479, 639).b, 255);
    EXPECT_EQ(windowPixel(101, 201).g, 255);
    EXPECT_EQ(windowPixel(102, 201).g, 0);

    // A wider window keeps the whole-number scale and centres the screen.
    SDL_SetWindowSize(host->window(), 1000, 700);
    drain();
    host->idle(0);
    // In 1000 x 700 the height allows a scale of 2, which leaves (1000 - 480) / 2 = 260 columns at
    // the left and (700 - 640) / 2 = 30 rows above. Column 259 is the last black one and 260 the
    // first of the screen.
    const SDL_Color margin = windowPixel(100, 350);
    EXPECT_EQ(margin.r + margin.g + margin.b, 0);
    EXPECT_EQ(windowPixel(260, 30).r, 255);
    EXPECT_EQ(windowPixel(259, 30).r, 0);
    EXPECT_EQ(windowPixel(260 + 101, 30 + 201).g, 255);
}

TEST(WindowSettingsFile, KeepsWhatItWroteAndRefusesAnythingElse)
{
    // Goes through the text both ways: formatting, parsing and formatting again must give the same
    // bytes, including a negative x as a window partly off the display has.
    device::WindowSettings settings;
    settings.scale = 3;
    settings.width = 800;
    settings.height = 990;
    settings.placed = true;
    settings.x = -40;
    settings.y = 25;
    settings.fullscreen = true;
    const std::string text = device::formatWindowSettings(settings);
    EXPECT_EQ(text, "scale 3\nsize 800 990\nposition -40 25\nfullscreen 1\n");
    device::WindowSettings read;
    ASSERT_TRUE(device::parseWindowSettings(text, read));
    EXPECT_EQ(device::formatWindowSettings(read), text);
    settings.placed = false;
    // Without a place the position line is left out. The object read into still holds placed =
    // true from the parse before, so the false below shows that parsing sets the field anew.
    ASSERT_TRUE(device::parseWindowSettings(device::formatWindowSettings(settings), read));
    EXPECT_FALSE(read.placed);
    EXPECT_EQ(read.width, 800);

    // Order, number of fields and the last line end all count, which is how a file cut off while
    // being written is told from a whole one. Repeated, unknown and blank lines are refused too,
    // and a refused file is refused as a whole.
    for (const char* damaged : {
             "",
             "scale 2\nsize 480 640\n",                  // no fullscreen
             "scale 2\nsize 480 640\nfullscreen 0",      // cut short
             "scale 2\nsize 480\nfullscreen 0\n",        // a number missing
             "scale 2\nsize 480 640 1\nfullscreen 0\n",  // one too many
             "scale two\nsize 480 640\nfullscreen 0\n",
             "scale 0\nsize 480 640\nfullscreen 0\n",
             "scale 2\nsize 480 99999999999\nfullscreen 0\n",
             "scale 2\nsize 480 640\nfullscreen 2\n",
             "scale 2\nscale 3\nsize 480 640\nfullscreen 0\n",   // twice
             "scale 2\nsize 480 640\nfullscreen 0\ncolour 1\n",  // unknown
             "scale 2\nsize 480 640\n\nfullscreen 0\n",
         }) {
        EXPECT_FALSE(device::parseWindowSettings(damaged, read)) << damaged;
    }
}

// The keyboard cursor lies over the screen's picture in the window at every
// scale and in full screen, and leaves the screen itself alone; hidden, the
// picture under it shows again.
TEST_F(SdlHostTest, DrawsTheKeyboardCursorOverThePicture)
{
    device::Screen& screen = device::screen();
    for (auto& row : screen.pixels) {
        std::fill(std::begin(row), std::end(row), std::uint16_t{0x001F});
    }
    const device::Screen before = screen;
    // Columns -1 to 15 and rows 20 to 36. With a frame two pixels wide its columns are -1, 0, 14
    // and 15, so 13 is inside, 16 is outside, and column -1 falls off the screen.
    const SDL_Rect cursor = {-1, 20, 17, 17};  // a left launcher's, partly beside the screen
    const auto isCursor = [](SDL_Color c) { return c.r == 255 && c.g > 200 && c.b == 0; };
    const auto isScreen = [](SDL_Color c) { return c.r == 0 && c.b == 255; };
    // Rounds 1 to 4 size the window for that scale; the fifth goes to full screen, where the scale
    // comes from the display instead of from the counter.
    for (int scale = 1; scale <= 5; ++scale) {
        SCOPED_TRACE(scale);
        if (scale <= 4) {
            SDL_SetWindowSize(host->window(), 240 * scale, 320 * scale);
        } else {
            SDL_SetWindowFullscreen(host->window(), SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        drain();
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(host->window(), &width, &height);
        const device::Viewport view = device::viewportOf(width, height);
        // Turns a screen pixel into the first window pixel that shows it, by the viewport of the
        // present window size.
        const auto at = [&](int x, int y) {
            return windowPixel(view.left + x * view.scale, view.top + y * view.scale);
        };
        // A new painter for each size, whose first call passes true. It has no earlier picture to
        // compare with, so it must not leave any part of the surface to a memory of it.
        device::WindowPainter painter;
        ASSERT_TRUE(painter.paint(host->window(), screen, true, cursor));
        EXPECT_TRUE(isCursor(at(0, 20)));
        EXPECT_TRUE(isCursor(at(15, 36)));
        EXPECT_TRUE(isCursor(at(14, 28)));
        EXPECT_TRUE(isScreen(at(13, 28))) << "a frame two pixels wide";
        EXPECT_TRUE(isScreen(at(7, 28))) << "the launcher inside shows";
        EXPECT_TRUE(isScreen(at(16, 28)));
        // The screen has not changed since the last call, yet the pixels the cursor covered must
        // turn blue again: a painter that looked at screen changes alone would leave the frame
        // standing.
        EXPECT_TRUE(painter.paint(host->window(), screen, false, {}));
        EXPECT_TRUE(isScreen(at(0, 20)));
        EXPECT_TRUE(isScreen(at(15, 36)));
    }
    // The cursor belongs to the window's surface. Had it been drawn into the screen, a program
    // reading its own pixels back would find it there.
    EXPECT_EQ(std::memcmp(screen.pixels, before.pixels, sizeof before.pixels), 0);
}

TEST(ChangedArea, BoundsEveryDifferingPixel)
{
    // Static because a screen holds 240 x 320 pixels of 16 bits, 153600 bytes, and two of them
    // would weigh on the stack.
    static device::Screen before{};
    static device::Screen now{};
    struct Case {
        std::vector<SDL_Point> changed;
        SDL_Rect area;
    };
    // The area is the smallest rectangle round all the changes. In the last case x runs from 12 to
    // 40 and y from 10 to 20, so it is 40 - 12 + 1 = 29 wide and 20 - 10 + 1 = 11 high.
    const Case cases[] = {
        {{}, {0, 0, 0, 0}},
        {{{50, 100}}, {50, 100, 1, 1}},
        {{{239, 0}, {0, 319}}, {0, 0, 240, 320}},
        {{{30, 10}, {12, 20}, {40, 15}}, {12, 10, 29, 11}},
    };
    for (const Case& c : cases) {
        now = before;
        for (const SDL_Point p : c.changed) {
            now.pixels[p.y][p.x] = 0x1234;
        }
        const SDL_Rect area = device::changedArea(now, before);
        EXPECT_EQ(area.w, c.area.w);
        // A width of 0 means no change; the other three numbers then carry no meaning and are not
        // compared.
        if (area.w != 0) {
            EXPECT_EQ(area.x, c.area.x);
            EXPECT_EQ(area.y, c.area.y);
            EXPECT_EQ(area.h, c.area.h);
        }
    }
}

// Every pixel of a window surface: the screen pixel it shows, or black.
void expectWindowShowsScreen(SDL_Window* window, const device::Screen& screen)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    const device::Viewport view = device::viewportOf(surface->w, surface->h);
    int wrong = 0;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            const int screenX = (x - view.left) / view.scale;
            const int screenY = (y - view.top) / view.scale;
            // Both comparisons with the margin are needed because integer division rounds towards
            // zero. With the margin at 260 and scale 2, column 259 gives -1 / 2 = 0 and would pass
            // for screen column 0.
            const bool onScreen = x >= view.left && y >= view.top &&
                                  screenX < device::ScreenWidth && screenY < device::ScreenHeight;
            const device::Rgb colour = onScreen
                                           ? device::expandRgb565(screen.pixels[screenY][screenX])
                                           : device::Rgb{0, 0, 0};
            Uint32 value = 0;
            std::memcpy(&value,
                        static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch +
                            x * surface->format->BytesPerPixel,
                        surface->format->BytesPerPixel);
            // Compared in the surface's own format, so a format with fewer bits rounds both sides
            // alike. The alpha bits are masked out, as they need not agree and do not show.
            if ((value & ~surface->format->Amask) !=
                (SDL_MapRGB(surface->format, colour.red, colour.green, colour.blue) &
                 ~surface->format->Amask)) {
                ++wrong;
            }
        }
    }
    SDL_UnlockSurface(surface);
    // Wrong pixels are counted and reported once, since a failure for each pixel of a large window
    // would bury the output.
    EXPECT_EQ(wrong, 0) << "in a window of " << surface->w << " x " << surface->h;
}

// Window managers that ignore the minimum size can make the window smaller
// than the screen: the painter writes only inside the window's surface, at
// scale 1 from the screen's top-left corner.
TEST(WindowPainterClipping, PaintsWindowsOfAnySizeInsideTheirSurface)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Starts SDL's video without a host. Subsystem starts are counted, so the matching quit at the
    // end leaves SDL as other tests expect it.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    static device::Screen screen{};
    for (int y = 0; y < device::ScreenHeight; ++y) {
        for (int x = 0; x < device::ScreenWidth; ++x) {
            screen.pixels[y][x] = static_cast<std::uint16_t>(x * 97 + y * 211 + 1);
        }
    }
    // Sizes on both sides of the screen's 240 x 320: one pixel, smaller both ways, one column
    // short, one row short, one larger each way, and 300 x 300, which is wide enough but 20 rows
    // too low.
    for (const SDL_Point size : {SDL_Point{1, 1}, SDL_Point{200, 300}, SDL_Point{239, 320},
                                 SDL_Point{240, 319}, SDL_Point{241, 321}, SDL_Point{300, 300}}) {
        SDL_Window* window = SDL_CreateWindow("painted", 0, 0, size.x, size.y, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        device::WindowPainter painter;
        ASSERT_TRUE(painter.paint(window, screen, true));
        expectWindowShowsScreen(window, screen);
        // Every pixel changed, in the shown part and beyond it.
        for (auto& row : screen.pixels) {
            for (std::uint16_t& pixel : row) {
                // No pixel can keep its value: p = 3p + 7 modulo 65536 would need 2p = -7, an even
                // number equal to an odd one. The next paint therefore has a change in every
                // visible pixel.
                pixel = static_cast<std::uint16_t>(pixel * 3 + 7);
            }
        }
        // The same painter with false, so it may paint from the difference to what it showed last.
        // That difference spans the whole screen and has to be cut to the window.
        ASSERT_TRUE(painter.paint(window, screen, false));
        expectWindowShowsScreen(window, screen);
        // A change only where the window does not reach paints nothing.
        screen.pixels[device::ScreenHeight - 1][device::ScreenWidth - 1] ^= 0xFFFF;
        ASSERT_TRUE(painter.paint(window, screen, false));
        // The pixel flipped is the last one, x 239, y 319. Among these sizes only 241 x 321 is
        // larger both ways and is compared again; for the others the call must merely succeed with
        // its change outside the window.
        if (size.x > device::ScreenWidth && size.y > device::ScreenHeight) {
            expectWindowShowsScreen(window, screen);
        }
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Only the changed pixels are painted again: a pixel drawn on the window
// surface behind the painter's back stays until its screen pixel changes.
TEST_F(SdlHostTest, PaintsOnlyWhatChanged)
{
    device::Screen& screen = device::screen();
    host->idle(0);
    // Clears the events that the first present caused, so that the next idle() has just the
    // changed pixel to act on.
    drain();
    SDL_Surface* surface = SDL_GetWindowSurface(host->window());
    // Turns the whole surface blue without the painter's knowledge. Blue that survives marks what
    // was not painted again.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 255));
    screen.pixels[10][20] = 0xF800;
    device::touchScreen();
    host->idle(0);
    // Screen pixel x 20, y 10 covers window columns 40 and 41 and rows 20 and 21. Column 42 is the
    // first outside it and must still be blue.
    EXPECT_EQ(windowPixel(40, 20).r, 255);
    EXPECT_EQ(windowPixel(41, 21).r, 255);
    EXPECT_EQ(windowPixel(42, 20).b, 255) << "an unchanged pixel is not painted again";
    screen.pixels[10][20] = 0;
}

// As a tiling window manager does, ignoring the minimum size.
TEST_F(SdlHostTest, AWindowShrunkBelowTheScreenShowsItsTopLeftPart)
{
    device::Screen& screen = device::screen();
    screen.pixels[0][0] = 0xF800;
    screen.pixels[299][199] = 0x001F;
    device::touchScreen();
    host->idle(0);
    drain();
    // SDL itself holds SDL_SetWindowSize to the minimum size, so the host's minimum of 240 x 320
    // has to be lifted before the window can be made smaller.
    SDL_SetWindowMinimumSize(host->window(), 1, 1);
    for (const SDL_Point size : {SDL_Point{200, 300}, SDL_Point{1, 1}, SDL_Point{239, 320}}) {
        SDL_SetWindowSize(host->window(), size.x, size.y);
        drain();
        host->idle(0);
        expectWindowShowsScreen(host->window(), screen);
    }
    SDL_SetWindowSize(host->window(), 200, 300);
    drain();
    // Row 299, column 199 is the last pixel that a window of 200 x 300 shows. Changing it now
    // tests the partial paint at the very corner of the surface.
    screen.pixels[299][199] = 0x07E0;
    device::touchScreen();
    host->idle(0);
    EXPECT_EQ(windowPixel(0, 0).r, 255);
    EXPECT_EQ(windowPixel(199, 299).g, 255);
    // At scale 1 without margins a window point is its screen point, so the press must arrive
    // unchanged and not be shifted as if the screen were centred.
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 199, 299));
    const std::vector<InputEvent> events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].x, 199);
    EXPECT_EQ(events[0].y, 299);
    // Sets the shared screen's marks back to black for the tests after this one.
    screen.pixels[0][0] = screen.pixels[299][199] = 0;
}

TEST_F(SdlHostTest, TheMouseIsTheStylusInScreenPixels)
{
    // At scale 2 the point 201, 101 falls on screen pixel 100, 50, the odd remainder being
    // dropped.
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 201, 101));
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(host->window());
    // The button in the motion's state makes it a drag. Its x of 700 would be screen column 350
    // and is held at 239, while y 20 becomes 10 as usual.
    motion.motion.state = SDL_BUTTON_LMASK;
    motion.motion.x = 700;  // dragged off the screen: held at its edge
    motion.motion.y = 20;
    push(motion);
    push(mouseButton(SDL_MOUSEBUTTONUP, 21, 41));
    std::vector<InputEvent> events = drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Kind::PointerDown);
    EXPECT_EQ(events[0].x, 100);
    EXPECT_EQ(events[0].y, 50);
    EXPECT_EQ(events[1].kind, Kind::PointerMove);
    EXPECT_EQ(events[1].x, 239);
    EXPECT_EQ(events[1].y, 10);
    EXPECT_EQ(events[2].kind, Kind::PointerUp);
    EXPECT_EQ(events[2].x, 10);
    EXPECT_EQ(events[2].y, 20);

    // A press in the black margin keeps its point off the screen, for an
    // open popup to close on; no release follows it.
    SDL_SetWindowSize(host->window(), 1000, 700);
    drain();
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 300));
    push(mouseButton(SDL_MOUSEBUTTONUP, 100, 300));
    events = drain();
    // One event for two pushed: the release is dropped. The press keeps its true point, (100 -
    // 260) / 2 = -80 and (300 - 30) / 2 = 135, and is not moved to the edge as a drag is.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::PointerDown);
    EXPECT_EQ(events[0].x, -80);
    EXPECT_EQ(events[0].y, 135);
}

// A move without the button is the pointer's hover, on the screen only.
TEST_F(SdlHostTest, TheMouseHoversOverTheScreenWithoutAButton)
{
    // The second point lies at screen column 350. A drag would be held at the edge there, but a
    // hover beyond the screen gives no event, so one of the two motions arrives.
    for (const SDL_Point at : {SDL_Point{201, 101}, SDL_Point{700, 20}}) {
        SDL_Event motion = {};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = SDL_GetWindowID(host->window());
        motion.motion.x = at.x;
        motion.motion.y = at.y;
        push(motion);
    }
    const std::vector<InputEvent> events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::PointerMove);
    EXPECT_EQ(events[0].x, 100);
    EXPECT_EQ(events[0].y, 50);
}

// Minimised and restored reach the device; only losing the focus does not:
// an unfocused window keeps playing and showing.
TEST_F(SdlHostTest, MinimisingAndRestoringAreToldFocusIsNot)
{
    // The host's opening may leave window events of its own in the queue; they go first so that
    // the count below is of the four pushed here.
    drain();
    for (const Uint8 change : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED,
                               SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(host->window());
        event.window.event = change;
        push(event);
    }
    const std::vector<InputEvent> events = drain();
    ASSERT_EQ(events.size(), 2u);
    // The device's FocusLost comes from the minimising and its FocusGained from the restoring.
    // SDL's own focus events, pushed first and last, are swallowed.
    EXPECT_EQ(events[0].kind, Kind::FocusLost);
    EXPECT_EQ(events[1].kind, Kind::FocusGained);
}

TEST_F(SdlHostTest, TheMarginRightBesideTheScreenIsNotOnIt)
{
    // Scale 2, the screen at window (260, 30) .. (740, 670).
    SDL_SetWindowSize(host->window(), 1000, 700);
    drain();
    for (const SDL_Point outside :
         {SDL_Point{259, 100}, SDL_Point{300, 29}, SDL_Point{740, 100}, SDL_Point{300, 670}}) {
        // Each point is one pixel beyond a different side. Left and above are the delicate ones:
        // (259 - 260) / 2 is 0 in integer division, so the mapping has to treat the negative side
        // apart or the margin would count as column 0.
        push(mouseButton(SDL_MOUSEBUTTONDOWN, outside.x, outside.y));
        push(mouseButton(SDL_MOUSEBUTTONUP, outside.x, outside.y));
        const std::vector<InputEvent> events = drain();
        ASSERT_EQ(events.size(), 1u) << outside.x << ", " << outside.y;
        const bool offScreen =
            events[0].x < 0 || events[0].x >= 240 || events[0].y < 0 || events[0].y >= 320;
        EXPECT_TRUE(offScreen) << outside.x << ", " << outside.y;
    }
    // The opposite check, the first and last window pixels of the screen: (739 - 260) / 2 = 239
    // and (669 - 30) / 2 = 319. The release arrives here because its press was on the screen.
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 260, 30));
    push(mouseButton(SDL_MOUSEBUTTONUP, 739, 669));
    const std::vector<InputEvent> corners = drain();
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_EQ(corners[0].x, 0);
    EXPECT_EQ(corners[0].y, 0);
    EXPECT_EQ(corners[1].x, 239);
    EXPECT_EQ(corners[1].y, 319);
}

TEST_F(SdlHostTest, KeysBecomeVirtualKeysWithTheirModifiers)
{
    // Left and right variants of a modifier give the same bit: left Ctrl gives MOD_CONTROL, right
    // Shift with left Alt gives MOD_SHIFT | MOD_ALT.
    push(key(SDL_KEYDOWN, SDLK_n, KMOD_LCTRL));
    push(key(SDL_KEYUP, SDLK_n, KMOD_LCTRL));
    push(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    push(key(SDL_KEYDOWN, SDLK_7, KMOD_RSHIFT | KMOD_LALT));
    push(key(SDL_KEYDOWN, SDLK_F5));  // not a key of the device
    for (const SDL_Keycode walking : {SDLK_SPACE, SDLK_F10, SDLK_APPLICATION}) {
        push(key(SDL_KEYDOWN, walking));
    }
    SDL_Event text = {};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(host->window());
    // Three bytes of UTF-8 in one SDL event, which the host splits into two text events, one for
    // each character and not for each byte.
    std::strcpy(text.text.text, "é!");
    push(text);
    const std::vector<InputEvent> events = drain();
    // Ten events are pushed. F5 gives nothing and the text gives two, hence nine, and the indexes
    // below rest on that order.
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0].kind, Kind::KeyDown);
    EXPECT_EQ(events[0].key, 'N');
    EXPECT_EQ(events[0].modifiers, MOD_CONTROL);
    EXPECT_EQ(events[1].kind, Kind::KeyUp);
    EXPECT_EQ(events[2].key, VK_BACK);
    EXPECT_EQ(events[2].modifiers, 0u);
    EXPECT_EQ(events[3].key, '7');
    EXPECT_EQ(events[3].modifiers, MOD_SHIFT | MOD_ALT);
    EXPECT_EQ(events[4].key, VK_SPACE);
    EXPECT_EQ(events[5].key, VK_F10);
    EXPECT_EQ(events[6].key, VK_APPS);
    EXPECT_EQ(events[7].kind, Kind::Text);
    EXPECT_EQ(events[7].character, U'é');
    EXPECT_EQ(events[8].character, U'!');
}

TEST_F(SdlHostTest, TheWheelTurnsAtTheMouse)
{
    // The pushed wheel event carries no position, so the host has to ask for the mouse's: 61, 81
    // in the window is 30, 40 on the screen. The motion that the warp may cause is drained before
    // the wheel is pushed.
    SDL_WarpMouseInWindow(host->window(), 61, 81);
    drain();
    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(host->window());
    wheel.wheel.y = -2;
    push(wheel);
    const std::vector<InputEvent> events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Wheel);
    EXPECT_EQ(events[0].wheel, -2);
    EXPECT_EQ(events[0].x, 30);
    EXPECT_EQ(events[0].y, 40);
}

TEST_F(SdlHostTest, F11TogglesFullScreenAndBackToTheWindowSize)
{
    // A size other than the default, so that coming back from full screen to 480 x 640 would be
    // noticed.
    SDL_SetWindowSize(host->window(), 720, 960);
    push(key(SDL_KEYDOWN, SDLK_F11));
    // The host keeps F11 to itself: polling handles the key and returns no device event for it,
    // and the release pushed later is kept back as well.
    EXPECT_TRUE(drain().empty());
    EXPECT_NE(SDL_GetWindowFlags(host->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    push(key(SDL_KEYUP, SDLK_F11));
    push(key(SDL_KEYDOWN, SDLK_F11));
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(SDL_GetWindowFlags(host->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(host->window(), &width, &height);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 960);
}

bool hidden(SDL_Window* window) { return (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) != 0; }

// The window goes at the close; the program, which finishes its move and
// saves first, shows nothing more, even when it draws or is asked to the front.
TEST_F(SdlHostTest, ClosingTheWindowOrASignalIsACloseThatHidesTheWindow)
{
    for (const bool bySignal : {false, true}) {
        // The first host has to be gone before SetUp opens another; the assignment inside SetUp
        // would otherwise open the second while the first still lives.
        host.reset();
        SetUp();
        host->idle(0);  // shown, with events of its own
        drain();
        ASSERT_FALSE(hidden(host->window()));
        if (bySignal) {
            // raise() returns after the handler has run in this thread, so the signal is already
            // noted when the wait below begins.
            std::raise(SIGTERM);
        } else {
            SDL_Event close = {};
            close.type = SDL_WINDOWEVENT;
            close.window.windowID = SDL_GetWindowID(host->window());
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            push(close);
        }
        host->idle(SdlHost::WaitForever);  // returns: the close is there
        // The window is looked at after the poll that hands over the Close, by which time it has
        // to be hidden.
        std::vector<InputEvent> events = drain();
        ASSERT_EQ(events.size(), 1u) << bySignal;
        EXPECT_EQ(events[0].kind, Kind::Close);
        EXPECT_TRUE(hidden(host->window())) << bySignal;
        // Three things that could bring the window back: a changed screen, a present and a request
        // to come to the front. It must stay hidden through all of them.
        device::touchScreen();
        host->idle(0);
        host->raise();
        EXPECT_TRUE(hidden(host->window())) << bySignal;
    }
}

// The wait has no timeout: a signal from elsewhere must end it.
TEST_F(SdlHostTest, ASignalEndsAWaitWithoutTimeout)
{
    host->idle(0);
    drain();
    // The pause lets the main thread reach its wait first. The signal goes to the process and not
    // to a chosen thread, so it may be handled outside the thread that waits.
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(::getpid(), SIGTERM);
    });
    host->idle(SdlHost::WaitForever);
    // Joined before any ASSERT can leave the test, since destroying a thread that is still
    // joinable ends the whole process.
    signaller.join();
    const std::vector<InputEvent> events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Close);
}

TEST_F(SdlHostTest, TheTerminalGoingAwayIsAClose)
{
    drain();
    // SIGHUP would by default end the process at once; here it has to arrive as the same Close
    // that a closed window gives, so that the program can end in order.
    std::raise(SIGHUP);
    const std::vector<InputEvent> events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Close);
}

TEST_F(SdlHostTest, ASignalRepeatedBeforeTheCloseIsTakenIsOneClose)
{
    drain();
    std::raise(SIGTERM);  // as `timeout` does: the program, then its group
    std::raise(SIGTERM);
    const std::vector<InputEvent> events = drain();
    // Two signals before the poll merge into one Close. Taking it here also sets the stage for the
    // last check, which is about signals that come after the Close was handed over.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Close);

    // Once the program has its Close, another signal ends it.
    EXPECT_EXIT(std::raise(SIGINT), ::testing::KilledBySignal(SIGINT), "");
}

TEST_F(SdlHostTest, IdleWaitsForItsTimeWithoutInput)
{
    host->idle(0);  // the window shows at its first present
    drain();        // with events of its own
    // Measured after the drain, because an event still waiting would end idle() before its time.
    // The difference is unsigned, so it stays right even if the counter wraps.
    const std::uint32_t start = host->now();
    host->idle(30);
    EXPECT_GE(host->now() - start, 30u);
}

TEST(SdlHostWithoutDisplay, ReportsWhyNoWindowOpens)
{
    // The variable stays set for the rest of the process; tests that need a window set the dummy
    // driver again themselves.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_EQ(SdlHost::open({}, error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(SdlHostWithoutDisplay, NeverFallsBackToAWindowNobodySees)
{
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    const std::unique_ptr<SdlHost> host = SdlHost::open({}, error);
    // Both outcomes are accepted, as they depend on the machine: a refusal must give its reason,
    // and a window must come from a driver other than the offscreen one.
    if (host == nullptr) {
        EXPECT_FALSE(error.empty());
    } else {
        // A console with a graphics device may still show it.
        EXPECT_STRNE(SDL_GetCurrentVideoDriver(), "offscreen");
    }
}

class SdlAudioTest : public ::testing::Test {
protected:
    // SDL_Init(0) starts no subsystem, so the audio under test has to start its own. SDL_Quit
    // afterwards shuts everything down, which lets the next test find audio not yet started and
    // choose another driver.
    void SetUp() override { SDL_Init(0); }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(SdlAudioTest, ANewSoundReplacesThePlayingOne)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    device::SdlAudio audio;
    audio.start();
    const std::vector<std::uint8_t> longSound = wave(22050);
    const std::vector<std::uint8_t> shortSound = wave(2205);
    // Keeps SDL's audio callback from running while the two sounds are queued and counted, so that
    // neither number shrinks through playing.
    SDL_LockAudio();
    audio.play(longSound.data(), longSound.size(), 7000);
    const std::uint32_t first = audio.queuedBytes();
    audio.play(shortSound.data(), shortSound.size(), 7001);
    const std::uint32_t second = audio.queuedBytes();
    SDL_UnlockAudio();
    EXPECT_GT(first, 0u);
    EXPECT_GT(second, 0u);
    // The sounds last one second and a tenth of one. Had the second been added to the first, the
    // queue would have grown; replaced, it is about a tenth and well under a fifth.
    EXPECT_LT(second, first / 5);

    const std::uint8_t garbage[] = {'R', 'I', 'F', 'F', 1, 2, 3};
    // Seven bytes are too few for a RIFF header. The sound cannot be played, but it still ends the
    // one before it, so the queue is empty.
    audio.play(garbage, sizeof garbage, 7002);
    EXPECT_EQ(audio.queuedBytes(), 0u);
}

TEST_F(SdlAudioTest, OpensAtTheFirstCue)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    device::SdlAudio audio;
    // Making the object does not open the device; the first play() does. That is why start() is
    // not called in this test.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(audio.msUntilQuiet(), 0xFFFFFFFFu) << "no wake-up for sound before any";
    const std::vector<std::uint8_t> sound = wave(2205);
    audio.play(sound.data(), sound.size(), 7000);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_GT(audio.queuedBytes(), 0u);
    // The 100 ms of sound come on top of the time the device is kept open afterwards, so the wait
    // is longer than LingerMs alone.
    EXPECT_GT(audio.msUntilQuiet(), device::SdlAudio::LingerMs);
    audio.closeWhenQuiet();
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "kept while the sound plays";
}

TEST_F(SdlAudioTest, StartingWritesNothingOnStandardErrorAndLeavesItInPlace)
{
    // Without a sound card the ALSA library lists what it cannot find.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::testing::internal::CaptureStderr();
    {
        // The inner block ends the object's life before the capture is read, so what its
        // destruction writes would be caught too.
        device::SdlAudio audio;
        audio.start();
    }
    // Written after the start to show that standard error leads to its old place again; a stream
    // left redirected would lose this line.
    std::fputs("after\n", stderr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "after\n");
}

TEST_F(SdlAudioTest, NoAudioDeviceIsSilence)
{
    // A driver that does not exist makes the opening fail. start() and play() must both return
    // quietly, with nothing left in the queue.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    device::SdlAudio audio;
    audio.start();
    const std::vector<std::uint8_t> sound = wave(100);
    audio.play(sound.data(), sound.size(), 7000);
    EXPECT_EQ(audio.queuedBytes(), 0u);
}

device::TableRows panelTable()
{
    // The first row holds the headings and each row has eight cells. Used both directly and as the
    // function a host calls for its table, so the panels drawn by the test and by the host come
    // from the same rows.
    return {{"type", "level", "started", "finished", "best", "mean", "longest", "last"},
            {"Unicolor", "Novice", "3", "2", "120", "85", "41", "50 on 2000-01-01"}};
}

// A key pressed and let go in the host's window: what the program is passed
// of it, the window painted after.
std::vector<InputEvent> pressKey(SdlHost& host, SDL_Keycode sym)
{
    for (const Uint32 type : {Uint32{SDL_KEYDOWN}, Uint32{SDL_KEYUP}}) {
        SDL_Event event = {};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(host.window());
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sym;
        EXPECT_EQ(SDL_PushEvent(&event), 1);
    }
    // SDL's poll may stop at its sentinel before events pushed after it:
    // poll until the queue is empty, as the device's next looks would.
    InputEvent event{Kind::Close};
    // Holds what gets through to the program. A key the host keeps leaves it empty; one that is
    // passed on gives two events, the press and the release.
    std::vector<InputEvent> passed;
    for (int round = 0; round < 4; ++round) {
        while (host.pollEvent(event)) {
            passed.push_back(event);
        }
    }
    host.idle(0);
    return passed;
}

// Every game type and level, each with the scores given.
device::TableRows everyGame(const std::string& best, const std::string& mean)
{
    // One row of headings and 4 x 3 = 12 games. With equal row counts, the wide and the tall table
    // differ just in the digits of their scores.
    device::TableRows rows = {panelTable().front()};
    for (const char* type : {"Unicolor", "Quadcolor", "SmartMix", "AdvancedMix"}) {
        for (const char* level : {"Novice", "Expert", "Master"}) {
            rows.push_back({type, level, "1234", "1200", best, mean, "1520", best + " on 2027-01-04"});
        }
    }
    return rows;
}

device::TableRows wideTable() { return everyGame("1156400", "578100"); }
device::TableRows tallTable() { return everyGame("120", "60"); }

// Every column shows in the window: a table wider than it (large scores, a
// window at scale 1) is shown in parts, one below the other.
TEST(SdlStatsPanel, ATableWiderThanTheWindowFitsItInParts)
{
    const struct {
        device::TableRows rows;
        int scale, width, height;  // the window's
    } cases[] = {{wideTable(), 2, 480, 640}, {panelTable(), 1, 240, 320}};
    for (const auto& c : cases) {
        // The panel has a scale of its own, chosen from the table, the window's scale and its
        // width, and is then drawn within the window's width and height.
        const int scale = device::panelScaleFor(c.rows, c.scale, c.width);
        const device::SurfacePointer panel =
            device::drawStatsPanel(c.rows, scale, c.width, c.height);
        // Limits of 65536 each way are as good as none, so this is the table in one piece. Were it
        // to fit the window, the case would no longer test the parts, which the check of its width
        // guards against.
        const device::SurfacePointer whole = device::drawStatsPanel(c.rows, 1, 1 << 16, 1 << 16);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(whole, nullptr);
        EXPECT_GT(whole->w, c.width) << "the table in one part is wider than the window";
        EXPECT_LE(panel->w, c.width) << c.width;
        EXPECT_LE(panel->h, c.height) << c.width;
    }
}

// The table of a statistics file that holds the largest value of each of
// its fields, in every game type and level.
device::TableRows largestTable()
{
    constexpr DWORD Largest = 0xFFFFFFFF;
    stats::Stats counted;
    // Types count from 1 and levels from 0, so the two loops end differently.
    for (int type = 1; type <= stats::GameTypes; ++type) {
        for (int gameLevel = 0; gameLevel < stats::Levels; ++gameLevel) {
            stats::Cell& cell = stats::ownCell(counted, type, gameLevel);
            // The total is widened to 64 bits before the multiplication. (2^32 - 1) squared is
            // 2^64 - 2^33 + 1, which still fits.
            cell = {Largest, Largest,
                    Largest, std::uint64_t{Largest} * Largest,
                    Largest, {{Largest, Largest}}};
        }
    }
    return stats::tableRows(counted);
}

// Whether every pixel between the panel's frame and its text is the
// panel's ground: no text reaches past the room it was measured for. The
// frame is 2 font pixels wide, the room round the text 8.
bool marginsClear(SDL_Surface* panel, int scale)
{
    // The frame itself is skipped, and the text's room begins 2 + 8 = 10 font pixels in. At scale
    // 1 the columns and rows 2 to 9 from each side must show the ground's colour.
    const int inner = 2 * scale;
    const int outer = 10 * scale;
    for (int y = inner; y < panel->h - inner; ++y) {
        for (int x = inner; x < panel->w - inner; ++x) {
            const bool margin =
                x < outer || y < outer || x >= panel->w - outer || y >= panel->h - outer;
            const SDL_Color c = surfacePixel(panel, x, y);
            if (margin && (c.r != 16 || c.g != 24 || c.b != 48)) {
                return false;
            }
        }
    }
    return true;
}

// The panel fits the smallest window whatever the numbers: a last score
// too wide for its part wraps, and numbers of eight digits and more show
// in millions.
TEST(SdlStatsPanel, TheLargestNumbersFitTheWindow)
{
    const struct {
        const char* what;
        device::TableRows rows;
        int scale, width, height;  // the window's
    } cases[] = {
        {"seven-digit scores", wideTable(), 1, 240, 320},
        {"the largest values", largestTable(), 1, 240, 320},
        {"the largest values", largestTable(), 2, 480, 640},
        {"a small table", panelTable(), 1, 240, 320},
    };
    for (const auto& c : cases) {
        // Scale, width and height follow the same path as in the host, so a panel that fits here
        // fits in a window of that size.
        const int scale = device::panelScaleFor(c.rows, c.scale, c.width);
        const device::SurfacePointer panel =
            device::drawStatsPanel(c.rows, scale, c.width, c.height);
        ASSERT_NE(panel, nullptr);
        EXPECT_LE(panel->w, c.width) << c.what << " at " << c.width;
        EXPECT_LE(panel->h, c.height) << c.what << " at " << c.width;
        // Size alone would not show text running out of its room, as the surface cuts it off. Ink
        // in the margin gives it away.
        EXPECT_TRUE(marginsClear(panel.get(), scale)) << c.what << " at " << c.width;
    }
}

// Whether the window shows `panel` where the host places it.
bool windowShows(SdlHost& host, SDL_Surface* panel)
{
    SDL_Surface* window = SDL_GetWindowSurface(host.window());
    const SDL_Rect place = device::panelPlace(*panel, window->w, window->h);
    // surfacePixel does not check its point, so a panel reaching past the right or bottom edge has
    // to be turned down before its pixels are read.
    if (place.x + place.w > window->w || place.y + place.h > window->h) {
        return false;
    }
    for (int y = 0; y < panel->h; ++y) {
        for (int x = 0; x < panel->w; ++x) {
            const SDL_Color want = surfacePixel(panel, x, y);
            const SDL_Color got = surfacePixel(window, place.x + x, place.y + y);
            if (want.r != got.r || want.g != got.g || want.b != got.b) {
                return false;
            }
        }
    }
    return true;
}

TEST(SdlStatsPanel, F2ShowsTheTableOverThePictureAndF2OrEscapeTakesItAway)
{
    useDummyDrivers();
    std::string error;
    // The fourth option is the function that supplies the table. The scale is asked for, so the
    // window does not depend on the desktop's size.
    const std::unique_ptr<SdlHost> host = SdlHost::open({2, false, {}, panelTable}, error);
    ASSERT_NE(host, nullptr) << error;
    device::Screen& screen = device::screen();
    for (auto& row : screen.pixels) {
        std::fill(std::begin(row), std::end(row), std::uint16_t{0x07E0});  // green
    }
    device::touchScreen();
    const device::Screen before = screen;
    host->idle(0);
    SDL_Surface* window = SDL_GetWindowSurface(host->window());
    ASSERT_NE(window, nullptr);
    // Drawn at panel scale 1 although the window is at 2. The comparisons below hold just when the
    // host picks the same panel scale for this table.
    const device::SurfacePointer expected =
        device::drawStatsPanel(panelTable(), 1, window->w, window->h);
    ASSERT_NE(expected, nullptr);
    const SDL_Rect place = device::panelPlace(*expected, window->w, window->h);
    ASSERT_LE(place.x + place.w, window->w) << "it fits the window";
    const auto pixelOf = surfacePixel;
    const auto showsPanel = [&] { return windowShows(*host, expected.get()); };
    const auto isPicture = [](SDL_Color c) { return c.r == 0 && c.g == 255 && c.b == 0; };
    // The comparison must fail before F2 is pressed, or its success afterwards would prove
    // nothing.
    EXPECT_FALSE(showsPanel());

    // Its text is the font's: ink of two colours on the panel's ground.
    int inked = 0;
    for (int y = 0; y < expected->h; ++y) {
        for (int x = 0; x < expected->w; ++x) {
            const SDL_Color c = pixelOf(expected.get(), x, y);
            inked += c.r == 255 && c.g == 255 && c.b == 255 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 200);

    const auto press = [&](SDL_Keycode sym) { return pressKey(*host, sym); };
    // Two rounds, one for each key that closes the panel. The second opens it again, which also
    // shows that closing leaves it usable.
    for (const SDL_Keycode closing : {SDLK_F2, SDLK_ESCAPE}) {
        EXPECT_TRUE(press(SDLK_F2).empty()) << "the program never sees the panel's keys";
        EXPECT_TRUE(host->showsStatsPanel());
        EXPECT_TRUE(showsPanel());
        // The picture's changes go on beneath it; the panel stays whole.
        screen.pixels[160][120] = 0xF800;
        device::touchScreen();
        host->idle(0);
        EXPECT_TRUE(showsPanel());
        // Put back to green at once, since the closing checks expect a plain picture and the last
        // one compares the whole screen with its copy.
        screen.pixels[160][120] = 0x07E0;
        device::touchScreen();

        EXPECT_TRUE(press(closing).empty());
        EXPECT_FALSE(host->showsStatsPanel());
        // Near the panel's corner and at its middle the picture must be back, though the screen
        // did not change there: closing has to repaint what the panel covered.
        EXPECT_TRUE(
            isPicture(pixelOf(SDL_GetWindowSurface(host->window()), place.x + 1, place.y + 1)));
        EXPECT_TRUE(isPicture(pixelOf(SDL_GetWindowSurface(host->window()), place.x + place.w / 2,
                                      place.y + place.h / 2)));
    }
    // Escape without the panel is the program's.
    EXPECT_EQ(press(SDLK_ESCAPE).size(), 2u);
    EXPECT_EQ(std::memcmp(screen.pixels, before.pixels, sizeof before.pixels), 0)
        << "never drawn into the device's screen";
}

// At scale 1 the window is the device's screen: a table higher than it
// shows its first rows and how many more there are, the panel whole in the
// window; at scale 2 the same table shows whole.
// The open panel follows the window's size: larger, and back again, it is
// drawn anew for it, never left wider than the window.
TEST(SdlStatsPanel, AnOpenPanelIsDrawnAnewWhenTheWindowChangesSize)
{
    useDummyDrivers();
    std::string error;
    const std::unique_ptr<SdlHost> host = SdlHost::open({1, false, {}, wideTable}, error);
    ASSERT_NE(host, nullptr) << error;
    host->idle(0);
    EXPECT_TRUE(pressKey(*host, SDLK_F2).empty());
    ASSERT_TRUE(host->showsStatsPanel());
    // First to scale 3 and then back to 1. The way back is the harder one, as the panel drawn for
    // 720 pixels is too large for 240.
    for (const SDL_Point size : {SDL_Point{720, 960}, SDL_Point{240, 320}}) {
        SDL_SetWindowSize(host->window(), size.x, size.y);
        device::InputEvent event{Kind::Close};
        // Several rounds for the same reason as in pressKey: one run of polls may stop before the
        // resize events are reached.
        for (int round = 0; round < 4; ++round) {
            while (host->pollEvent(event)) {
            }
        }
        host->idle(0);
        // The window's scale is size.x / 240, so 3 and then 1. The expected panel is worked out
        // from the new size alone and must match whatever size was shown before.
        const int scale = device::panelScaleFor(wideTable(), size.x / 240, size.x);
        const device::SurfacePointer expected =
            device::drawStatsPanel(wideTable(), scale, size.x, size.y);
        ASSERT_NE(expected, nullptr);
        EXPECT_TRUE(windowShows(*host, expected.get())) << size.x << " x " << size.y;
        EXPECT_TRUE(host->showsStatsPanel());
    }
}

TEST(SdlStatsPanel, ATableHigherThanTheWindowShowsItsFirstRows)
{
    useDummyDrivers();
    std::string error;
    const std::unique_ptr<SdlHost> host = SdlHost::open({1, false, {}, tallTable}, error);
    ASSERT_NE(host, nullptr) << error;
    host->idle(0);
    EXPECT_TRUE(pressKey(*host, SDLK_F2).empty());
    ASSERT_TRUE(host->showsStatsPanel());
    SDL_Surface* window = SDL_GetWindowSurface(host->window());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->h, 320);

    // The frame's colour, read back: its edges run along the panel.
    const auto isFrame = [&](int x, int y) {
        const SDL_Color c = surfacePixel(window, x, y);
        return c.r == 255 && c.g == 216 && c.b == 0;
    };
    // Start values that any frame pixel replaces. If none is found, right stays -1 and left stays
    // at the window's width, and the ASSERT after the loops stops the test.
    int left = window->w;
    int right = -1;
    int top = window->h;
    int bottom = -1;
    for (int y = 0; y < window->h; ++y) {
        for (int x = 0; x < window->w; ++x) {
            if (isFrame(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                // Rows are visited from top to bottom, so the last one with a frame pixel is the
                // bottom edge and no max is needed.
                bottom = y;
            }
        }
    }
    ASSERT_GT(right, left);
    // All four edges must run unbroken. A panel cut off by the window would lack one of them, so
    // this shows that the rows were shortened inside the frame.
    for (int x = left; x <= right; ++x) {
        ASSERT_TRUE(isFrame(x, top) && isFrame(x, bottom)) << "top and bottom edges, at x " << x;
    }
    for (int y = top; y <= bottom; ++y) {
        ASSERT_TRUE(isFrame(left, y) && isFrame(right, y)) << "left and right edges, at y " << y;
    }
    // The same width but no real limit on the height: this panel has all the rows and must be
    // higher than 320, or the case would not test the cut.
    const device::SurfacePointer whole = device::drawStatsPanel(tallTable(), 1, window->w, 1 << 16);
    ASSERT_NE(whole, nullptr);
    EXPECT_GT(whole->h, window->h) << "all the rows would not fit";

    const int scale = device::panelScaleFor(tallTable(), 2, 480);
    const device::SurfacePointer atTwo = device::drawStatsPanel(tallTable(), scale, 480, 640);
    const device::SurfacePointer uncut = device::drawStatsPanel(tallTable(), scale, 480, 1 << 16);
    ASSERT_NE(atTwo, nullptr);
    ASSERT_NE(uncut, nullptr);
    // Given 640 rows or 65536, the panel comes out equally high, so at scale 2 no row was left
    // out.
    EXPECT_EQ(atTwo->h, uncut->h);
}

}  // namespace
