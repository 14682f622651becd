// The window as the player left it (its scale, size, place and full
// screen), kept between runs in a small text file of the desktop host's own,
// apart from the device's store, and the scales that suit a desktop.
#pragma once

#include <string>

namespace device {

struct WindowSettings {
    int scale = 0;  // window pixels a screen pixel; 0: nothing kept
    int width = 0;  // the window's size and place out of full screen
    int height = 0;
    bool placed = false;  // x and y hold a place: not where the system keeps it
    int x = 0;
    int y = 0;
    bool fullscreen = false;
};

// $XDG_CONFIG_HOME/orbshift/window, else ~/.config/orbshift/window; empty
// when neither folder is known.
std::string windowSettingsPath();

// One "name values" line each: scale, size, position (only when placed),
// fullscreen.
std::string formatWindowSettings(const WindowSettings& settings);
// False for a text formatWindowSettings could not have written.
bool parseWindowSettings(const std::string& text, WindowSettings& settings);

// The settings kept in the file; none (scale 0) when there is no file, and
// after one line on standard error when it is damaged or cannot be read.
WindowSettings loadWindowSettings(const std::string& path);
// Replaces the file; one line on standard error when it cannot.
void keepWindowSettings(const std::string& path, const WindowSettings& settings);

// The largest whole scale whose window fits a usable desktop area, at least 1.
int largestFittingScale(int usableWidth, int usableHeight);
// The whole scale whose window comes nearest two thirds of the usable area
// (its width and height alike), no larger than fits and at least 1.
int defaultScale(int usableWidth, int usableHeight);

}  // namespace device
