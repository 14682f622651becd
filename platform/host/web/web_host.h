// The browser host: the screen on the page's canvas, pointer events as the
// stylus, the keyboard, WebAudio cues and the store in local storage. With
// `headless=1` the headless host runs the page's script on a virtual clock
// and this host only shows its screen now and then.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/host.h"
#include "platform/host/headless/headless_host.h"

namespace device {

// What the page's query asks for; it mirrors the headless host's options,
// which count only with headless=1.
struct PageOptions {
    bool headless = false;     // headless=1
    std::string script;        // script=, steps a line or separated by ';'
    bool trace = false;        // trace=1
    bool traceCursor = false;  // cursor=1
    std::string home;          // home=NAME, a store of the headless runs' own; none: one in memory
    std::string replay;        // replay=, a replay file in base64url: the run shows it
    std::string seed;          // #seed=N, the next new game's seed
};

// Reads the page's query and fragment.
PageOptions pageOptions();
// A replay= value's bytes; false when it is not base64url.
bool decodeBase64Url(const std::string& text, std::vector<std::uint8_t>& bytes);

// The steps of a page script; false with one line for the user in `error`.
bool parsePageScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);

// Shows the dirty part of the screen on the canvas; the whole of it when
// `everything`.
void showScreen(const Screen& shown, bool everything);

// What both hosts of the page do for its reader and its keyboard focus.
class PageReader : public Host {
public:
    bool readsTrace() const override { return true; }
    void traced(const char* line) override;
    void dialogShown(const std::string& texts) override;
    void readOut(const std::string& text) override;
    void leaveKeyboard() override;
};

class WebHost final : public PageReader {
public:
    // A replay watched runs at the speed the page chose (orbshift_speed).
    explicit WebHost(bool watching);
    std::uint32_t now() override;
    // Shows what changed, then yields to the browser until input comes or
    // `milliseconds` of the program's time have passed.
    void idle(std::uint32_t milliseconds) override;
    bool pollEvent(InputEvent& event) override;
    // Silent until the page was first tapped (browsers allow sound only then).
    void playSound(const std::uint8_t* wave, std::size_t size, unsigned resourceId) override;
    void wantText(bool wanted) override;
    void wake() override;
    // The page hides or goes: it asked with a Suspend and waits, inside its
    // event's handler, until the program has saved.
    void suspendSaved() override;

private:
    // The program's time: real time at the speed chosen, moved on at once
    // while a save waits.
    double elapsed();
    double speed() const;
    bool watching;
    double lastReal;
    double elapsedMs = 0;
    // While a Suspend waits for its save the clock runs ahead through every
    // timed wait instead of yielding: the save must come before the handler
    // returns, and a hidden page's timers are slowed.
    bool saveWanted = false;
    std::uint64_t shownGeneration = ~std::uint64_t{0};
};

// The headless host on the page: runs as it does natively and yields to the
// browser every few milliseconds of real time, showing the screen then.
class PageHeadlessHost final : public PageReader {
public:
    explicit PageHeadlessHost(InputFeed* feed);
    std::uint32_t now() override { return headless.now(); }
    void idle(std::uint32_t milliseconds) override;
    bool pollEvent(InputEvent& event) override { return headless.pollEvent(event); }
    void playSound(const std::uint8_t* wave, std::size_t size, unsigned resourceId) override
    {
        headless.playSound(wave, size, resourceId);
    }
    const Screen* screenAtClose() const override { return headless.screenAtClose(); }

private:
    HeadlessHost headless;
    double lastYield;
};

}  // namespace device
