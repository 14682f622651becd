// How the device's services are started and wired together. Only main, the
// device itself and tests include this; the game never does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/api/gapi.h"
#include "platform/api/resource_table.h"
#include "platform/api/types.h"
#include "platform/api/windows.h"

namespace device {

// ---- core (windows, queue, time, sound, hot keys, resources) -----------

// The table stays the caller's and must outlive the device's use of it.
void installResources(const ResourceTable& table);

struct StartOptions {
    std::string storeFolder;  // folder of the registry store and the instance lock
    bool trace = false;       // --trace: trace::line writes to standard output
    // --replay: the replay to show; such a run opens no store and takes no
    // instance lock.
    std::vector<BYTE> replayToWatch;
    bool watching = false;
    DWORD sharedSeed = 0;  // --seed: the next new game's seed, 0 for none
};
// Order: host set, resources installed, then startDevice. It brings the
// device back to its program-start state (resetDevice), opens the store,
// claims the instance lock, starts the shell (bars) and shows the store's
// notice (takeStoreNotice) in a message box.
void startDevice(const StartOptions& options);
// Everything but the host and the installed resources as at program start:
// no window, class, message, GDI object, hot key, store or instance lock;
// a blank screen, the frame buffer closed, the random generator as if seeded
// with 1. The dialog font, once loaded, stays: it is only read.
void resetDevice();
// Destroys every remaining window (the program's own get no more messages:
// it has ended), closes the store and the instance lock.
void stopDevice();

// Recorded hardware-key registrations, for tests.
struct HotKeyRegistration {
    HWND window;
    int id;
    UINT modifiers;
    UINT virtualKey;
};
const std::vector<HotKeyRegistration>& registeredHotKeys();
// Every UnregisterFunc1 call, then every RegisterHotKey / UnregisterHotKey,
// in order, as text ("UnregisterFunc1 8 193", "RegisterHotKey 193 8 193",
// "UnregisterHotKey 193"), for tests.
const std::vector<std::string>& hotKeyLog();

// Local window handles are multiples of four from 0x10000, never reused in
// a run; a handle that names no local window may be a remote proxy.
// The main window is the first top-level window made from a class that
// startShell did not register; the host's Close goes to it.

// While the host window is out of sight (minimised, the page hidden) the
// focus window has lost the focus, window DCs and the frame buffer show
// nothing and no cue plays; when it is back every window is repainted.
bool hostOutOfSight();
// Invalidates every shown window, so that the whole screen is painted anew.
void repaintEveryWindow();

// The module handle of the program's resources (the game's appInstance).
HINSTANCE programInstance();

// Window geometry for device contexts: the client rectangle in screen pixels,
// and the parts of it not covered by visible windows above it (empty when the
// window or one of its parents is hidden).
bool clientRectOnScreen(HWND window, RECT* rect);
std::vector<RECT> visibleClientRegion(HWND window);

// Called with the new foreground window whenever it changes (the
// navigation bar repaints its title). When the last one goes and none
// follows (the program ends), the bar keeps what it shows.
void setForegroundListener(std::function<void(HWND)> listener);

// For BeginPaint: whether the window was invalidated with erase since it was
// last painted (a window above it went away, or it was shown); the request
// is taken, so the next paint erases only after a new one.
bool takeEraseRequest(HWND window);

// ---- gdi ------------------------------------------------------------------

// The dialog font's measures (its glyphs: platform/device/gdi/font.h).
struct FontMetrics {
    int height;  // line height in pixels (baseY)
    int ascent;
    int baseX;  // average advance of A-Z a-z, (sum + 26) / 52
    int baseY;
};
const FontMetrics& dialogFontMetrics();

// The frame-buffer API normally writes the screen; a test may hand it a
// buffer of its own with other properties (null restores the screen).
void setFrameBufferOverride(void* pixelZero, const GXDisplayProperties* properties);

// ---- registry -------------------------------------------------------------

// Opens the store file in the folder (created when missing).
void openStore(const std::string& folder);
// The folder of the store open now, for the replays beside it; empty when
// the store is kept in memory, or when `toWrite` and another process owns it.
std::string storeFolder(bool toWrite);
void closeStore();
// What the player must be told of the store opened last, once: it was
// damaged, and its settings were lost or this run cannot save; empty when
// nothing was lost.
std::wstring takeStoreNotice();
// Shows that notice, when there is one, in a message box of no owner.
void showStoreNotice();
// The folder from --home, else ORBSHIFT_HOME, else $XDG_DATA_HOME/orbshift,
// else ~/.local/share/orbshift.
std::string defaultStoreFolder(const std::string& homeOption);

// ---- instance (one program a store) ----------------------------------------

namespace instance {
// Takes the store folder's lock when it is free and listens on its socket.
void start(const std::string& folder);
void stop();
// Main window of the process that owns the store, as a proxy handle, or null.
// An owner that shows no main window (it is closing) or cannot be reached is
// given up to 5 s to let the store go; this process then takes it over (the
// store is opened anew, as its own) and null says that it runs itself. An
// owner that still holds it and has no such window is told of, on standard
// error and in a message box: this run is not saved.
HWND findRemote(LPCWSTR className, LPCWSTR title);
bool isRemote(HWND window);
// Forwards SetForegroundWindow and PostMessageW to the owner.
void setForegroundRemote(HWND window);
void postRemote(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Serves requests of other processes; called whenever the core pumps input.
void poll();
}  // namespace instance

// ---- shell (bars, dialogs, controls, message boxes) -------------------------

// Registers the control and bar classes and creates the navigation bar.
void startShell();

}  // namespace device
