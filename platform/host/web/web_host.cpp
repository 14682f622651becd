/*
 * Carries the screen, input, clock and sounds between the device and the browser page. showScreen
 * compares the device's screen with a copy of what the canvas holds and sends the page the
 * rectangle that changed; both hosts share that one copy, so each invalidates it when constructed.
 * WebHost draws and yields in idle, and pollEvent hands over what the page queued. A Suspend taken
 * there makes idle jump the clock until suspendSaved. PageHeadlessHost leaves time and input to
 * the headless host.
 */
#include "platform/host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "codings/base64.h"
#include "platform/device/key_cursor.h"
#include "platform/device/screen.h"
#include "platform/host/headless/screenshot.h"
#include "platform/host/web/page.h"

namespace device {

namespace {

// Real time the headless host runs between two yields to the browser.
constexpr double HeadlessSliceMs = 50;

// An absent parameter and an empty one both come back as an empty string.
std::string queryValue(const char* name)
{
    char* value = orbshift_query_value(name);
    std::string text = value != nullptr ? value : "";
    std::free(value);
    return text;
}

// The screen as it was last shown, and the canvas's pixels in RGBA.
struct Shown {
    std::uint16_t pixels[ScreenHeight][ScreenWidth];
    std::uint8_t rgba[ScreenHeight][ScreenWidth][4];
    // While false, showScreen counts each pixel as changed. The static arrays start as zeros, so
    // without this flag a black first screen would match and its alpha would stay 0.
    bool valid = false;
};

Shown& shown()
{
    static Shown instance;
    return instance;
}

}  // namespace

PageOptions pageOptions()
{
    PageOptions options;
    options.headless = queryValue("headless") == "1";
    options.script = queryValue("script");
    options.trace = queryValue("trace") == "1";
    options.traceCursor = queryValue("cursor") == "1";
    options.home = queryValue("home");
    options.replay = queryValue("replay");
    char* seed = orbshift_hash_value("seed");
    options.seed = seed != nullptr ? seed : "";
    std::free(seed);
    return options;
}

bool decodeBase64Url(const std::string& text, std::vector<std::uint8_t>& bytes)
{
    const auto decoded = codings::decodeBase64(text, codings::Base64::Url);
    // On failure `bytes` keeps what it held.
    if (!decoded) {
        return false;
    }
    bytes.assign(decoded->begin(), decoded->end());
    return true;
}

bool parsePageScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error)
{
    std::string lines = text;
    // One step a line lets the parser's line number serve as the step number in the message.
    std::replace(lines.begin(), lines.end(), ';', '\n');
    ScriptError problem;
    if (!parseScript(lines, steps, problem)) {
        error = "script step " + std::to_string(problem.line) + ": " + problem.message;
        return false;
    }
    return true;
}

void showScreen(const Screen& screenShown, bool everything)
{
    Shown& canvas = shown();
    // The bounds start inside out, so an unchanged screen fails left < right and presents nothing.
    // right and bottom are exclusive: changes at (10, 5) and (12, 9) give 10 to 13 by 5 to 10, a 3
    // x 5 rectangle.
    int left = ScreenWidth;
    int right = 0;
    int top = ScreenHeight;
    int bottom = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const std::uint16_t pixel = screenShown.pixels[y][x];
            if (canvas.valid && !everything && canvas.pixels[y][x] == pixel) {
                continue;
            }
            canvas.pixels[y][x] = pixel;
            const Rgb channels = expandRgb565(pixel);
            std::uint8_t* out = canvas.rgba[y][x];
            out[0] = channels.red;
            out[1] = channels.green;
            out[2] = channels.blue;
            out[3] = 255;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    canvas.valid = true;
    if (left < right) {
        orbshift_present(&canvas.rgba[0][0][0], left, top, right - left, bottom - top);
    }
    // Sent even when no pixel changed, as the cursor is not part of the compared pixels.
    const KeyCursor cursor = keyCursor();
    orbshift_cursor(cursor.shown ? 1 : 0, cursor.rect.left, cursor.rect.top,
                    cursor.rect.right - cursor.rect.left, cursor.rect.bottom - cursor.rect.top,
                    KeyCursorEdge,
                    KeyCursorColour.red << 16 | KeyCursorColour.green << 8 | KeyCursorColour.blue,
                    cursor.target);
}

void PageReader::traced(const char* line) { orbshift_traced(line); }

void PageReader::dialogShown(const std::string& texts) { orbshift_dialog_shown(texts.c_str()); }

void PageReader::readOut(const std::string& text) { orbshift_read_out(text.c_str()); }

void PageReader::leaveKeyboard() { orbshift_leave_keyboard(); }

// A run of the program shows its whole first screen, also when the page
// ran it before.
WebHost::WebHost(bool watching) : watching(watching), lastReal(emscripten_get_now())
{
    shown().valid = false;
}

double WebHost::elapsed()
{
    const double real = emscripten_get_now();
    // The speed applies to the stretch since the last call, so time already counted stays as it
    // is: 100 real ms at speed 2 add 200.
    elapsedMs += (real - lastReal) * speed();
    lastReal = real;
    return elapsedMs;
}

// At least 1, because idle divides by it.
double WebHost::speed() const { return watching ? std::max(1, orbshift_speed()) : 1; }

std::uint32_t WebHost::now() { return static_cast<std::uint32_t>(elapsed()); }

void WebHost::idle(std::uint32_t milliseconds)
{
    if (screen().generation != shownGeneration) {
        showScreen(screen(), false);
        shownGeneration = screen().generation;
    }
    // A timed wait ends at once: at 1000, idle(40) sets the clock to 1040 without yielding.
    // WaitForever has no end to jump to and goes on to the wait below.
    if (saveWanted && milliseconds != WaitForever) {
        // The page may go before the next task: a move under way ends now.
        elapsedMs = elapsed() + milliseconds;
        return;
    }
    if (orbshift_pending_events() == 0) {
        // The wait is in the program's time: 100 ms at speed 4 are 25 real ms.
        orbshift_wait(milliseconds == WaitForever ? -1.0 : milliseconds / speed());
    }
}

bool WebHost::pollEvent(InputEvent& event)
{
    int fields[7] = {};
    if (orbshift_take_event(fields) == 0) {
        return false;
    }
    // The position is the page's number for the kind, 3 for KeyDown and 9 for Suspend, so the
    // order must match page.js.
    constexpr InputEvent::Kind Kinds[] = {
        InputEvent::Kind::PointerDown, InputEvent::Kind::PointerUp, InputEvent::Kind::PointerMove,
        InputEvent::Kind::KeyDown,     InputEvent::Kind::KeyUp,     InputEvent::Kind::Text,
        InputEvent::Kind::Wheel,       InputEvent::Kind::FocusLost, InputEvent::Kind::FocusGained,
        InputEvent::Kind::Suspend,     InputEvent::Kind::Close,     InputEvent::Kind::TargetTap,
    };
    if (fields[0] < 0 || fields[0] >= static_cast<int>(std::size(Kinds))) {
        return false;
    }
    event = InputEvent{Kinds[fields[0]]};
    event.x = fields[1];
    event.y = fields[2];
    event.key = fields[3];
    event.modifiers = static_cast<unsigned>(fields[4]);
    event.character = static_cast<char32_t>(fields[5]);
    event.wheel = fields[6];
    // Later events leave this set; suspendSaved clears it.
    saveWanted = saveWanted || event.kind == InputEvent::Kind::Suspend;
    return true;
}

void WebHost::playSound(const std::uint8_t* wave, std::size_t size, unsigned resourceId)
{
    orbshift_play(wave, static_cast<int>(size), static_cast<int>(resourceId));
}

void WebHost::wantText(bool wanted) { orbshift_want_text(wanted ? 1 : 0); }

void WebHost::wake() { orbshift_wake(); }

void WebHost::suspendSaved()
{
    saveWanted = false;
    orbshift_saved();
}

PageHeadlessHost::PageHeadlessHost(InputFeed* feed)
    : headless(feed), lastYield(emscripten_get_now())
{
    shown().valid = false;
}

void PageHeadlessHost::idle(std::uint32_t milliseconds)
{
    const double real = emscripten_get_now();
    if (real - lastYield >= HeadlessSliceMs) {
        showScreen(screen(), false);
        emscripten_sleep(0);
        // Read again after the sleep, so that time the browser took does not count towards the
        // next slice.
        lastYield = emscripten_get_now();
    }
    headless.idle(milliseconds);
}

}  // namespace device
