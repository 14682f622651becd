// What the device runs on: one interface, a host for each (SDL window, headless, web page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace device {

struct Screen;

// Thrown out of Host::idle() when a headless run cannot go on (the program
// still waits after the close, a test's step is not reached in time);
// runProgram catches it and ends the run with the status.
struct RunStopped {
    int exitStatus;
    std::string reason;
};

struct InputEvent {
    enum class Kind {
        PointerDown,  // stylus down at (x, y), screen pixels; off the screen: a press
                      // beside it (no PointerUp follows)
        PointerUp,
        PointerMove,
        KeyDown,  // virtual key in `key`, modifiers held in `modifiers`
        KeyUp,
        Text,         // one character typed, in `character`
        Wheel,        // `wheel` notches, positive away from the user, at (x, y)
        Close,        // the user closed the host window (or the script ended)
        FocusLost,    // the host window went out of sight: minimised, the page hidden
                      // (a window only unfocused on the desktop is not this)
        FocusGained,  // and came back
        Suspend,      // the host may be ended without a Close (the page hidden or left):
                      // the program saves as at a close, then goes on
        TargetTap,    // the keyboard cursor goes to the program's target `key` and taps
                      // it, as Enter there would (the page's board for browsing)
    };
    Kind kind;
    int x = 0;
    int y = 0;
    int key = 0;
    unsigned modifiers = 0;  // MOD_SHIFT | MOD_CONTROL | MOD_ALT
    char32_t character = 0;
    int wheel = 0;
    bool keyboardLost = false;  // KeyUp: the host window lost the keyboard, the
                                // player did not let the key go here
};

class Host {
public:
    virtual ~Host() = default;
    // Milliseconds since the host started.
    virtual std::uint32_t now() = 0;
    // Today's local date, YYYYMMDD (the system's, unless the host's clock is
    // virtual).
    virtual std::uint32_t today();
    // Shows the screen when it changed, then waits until input is pending or
    // `milliseconds` have passed (WaitForever: until input). The headless
    // host runs its script here and lets virtual time pass at once.
    virtual void idle(std::uint32_t milliseconds) = 0;
    // Takes the next pending input event; false when there is none.
    virtual bool pollEvent(InputEvent& event) = 0;
    // Plays a RIFF WAVE image, replacing the sound playing; `resourceId`
    // names the cue for the headless host's record.
    virtual void playSound(const std::uint8_t* wave, std::size_t size, unsigned resourceId) = 0;
    // Sets the host window's icon from a 32-bit RGBA image (SDL host only):
    // one 0xRRGGBBAA value a pixel, rows top-down.
    virtual void setIcon(const std::uint32_t* /*rgba*/, int /*width*/, int /*height*/) {}
    // Brings the host window to the front of the desktop, restored if it
    // was minimised: another start of the program asked for it (SDL host only).
    virtual void raise() {}
    // An edit that takes typed text got the focus (true) or lost it: a host
    // without a keyboard shows its on-screen one meanwhile (web host only).
    virtual void wantText(bool /*wanted*/) {}
    // For a host that reads out how the game goes (web host only): true
    // makes the program write its trace lines, which then reach traced()
    // whether or not they are printed; a dialog that opens tells its texts
    // to dialogShown() (UTF-8, one line).
    virtual bool readsTrace() const { return false; }
    virtual void traced(const char* /*line*/) {}
    virtual void dialogShown(const std::string& /*texts*/) {}
    // Read out too: the control the keys gave a dialog's focus, a menu that
    // opened, the item the keys highlight in it (UTF-8, one line).
    virtual void readOut(const std::string& /*text*/) {}
    // Escape reached the main window: a host inside a page gives the
    // keyboard focus back to the page (web host only).
    virtual void leaveKeyboard() {}
    // Ends a wait in idle() soon, so that the device looks at its queue and
    // at other processes' requests; may be called from any thread.
    virtual void wake() {}
    // The program has saved what a Suspend asked for: it was in its message
    // loop (or a dialog's), any move it was making finished.
    virtual void suspendSaved() {}
    // The screen when the program was first asked to close, for a host that
    // shows nothing while the program runs (headless); null: the device's
    // screen as the program left it is what the player last saw.
    virtual const Screen* screenAtClose() const { return nullptr; }

    static constexpr std::uint32_t WaitForever = 0xFFFFFFFF;
};

// The device's host; set once by main before the program starts.
void setHost(Host* host);
Host& host();

}  // namespace device
