/*
 * Turns the window's settings into a short text and back, and picks window scales for a desktop
 * area. Reading is all or nothing: one bad, repeated or unknown line rejects the whole text, and
 * the caller gets default settings, whose scale of 0 means nothing was kept. Failures to read or
 * write end in a warning and never stop the program.
 */
#include "platform/host/sdl/window_settings.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "platform/device/screen.h"
#include "platform/device/system/system.h"
#include "platform/device/warning.h"

namespace device {

namespace {

constexpr std::size_t LongestFile = 1024;
constexpr int LargestKeptScale = 64;
constexpr int LargestSide = 65535;
constexpr int FarthestPlace = 65535;

// Whole numbers from `low` to `high` and nothing after them on the line.
bool readNumbers(std::istringstream& line, int low, int high, std::initializer_list<int*> into)
{
    // Numbers are stored as they are read, so a failure on the second leaves the first changed;
    // parseWindowSettings() therefore reads into a copy it can drop.
    for (int* number : into) {
        long value = 0;
        if (!(line >> value) || value < low || value > high) {
            return false;
        }
        *number = static_cast<int>(value);
    }
    std::string rest;
    // Anything left over fails the line: "scale 1.5" reads 1, then finds ".5".
    return !(line >> rest);
}

bool readLine(const std::string& text, WindowSettings& settings, std::set<std::string>& named)
{
    std::istringstream line(text);
    std::string name;
    // A blank line has no name and fails; a repeated name fails because insert() reports it as
    // already present. The set also tells parseWindowSettings() which lines were there.
    if (!(line >> name) || !named.insert(name).second) {
        return false;
    }
    if (name == "scale") {
        return readNumbers(line, 1, LargestKeptScale, {&settings.scale});
    }
    if (name == "size") {
        return readNumbers(line, 1, LargestSide, {&settings.width, &settings.height});
    }
    if (name == "position") {
        settings.placed = true;
        return readNumbers(line, -FarthestPlace, FarthestPlace, {&settings.x, &settings.y});
    }
    if (name == "fullscreen") {
        int on = 0;
        const bool read = readNumbers(line, 0, 1, {&on});
        settings.fullscreen = on == 1;
        return read;
    }
    return false;
}

}  // namespace

std::string windowSettingsPath()
{
    std::string folder = system::environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as if unset, so the path never depends on the current
    // directory.
    if (folder.empty() || folder[0] != '/') {
        const std::string home = system::userHome();
        if (home.empty()) {
            return {};
        }
        folder = home + "/.config";
    }
    return folder + "/orbshift/window";
}

std::string formatWindowSettings(const WindowSettings& settings)
{
    std::ostringstream text;
    text << "scale " << settings.scale << "\nsize " << settings.width << ' ' << settings.height
         << '\n';
    if (settings.placed) {
        text << "position " << settings.x << ' ' << settings.y << '\n';
    }
    text << "fullscreen " << (settings.fullscreen ? 1 : 0) << '\n';
    return text.str();
}

bool parseWindowSettings(const std::string& text, WindowSettings& settings)
{
    WindowSettings read;
    std::set<std::string> named;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!readLine(line, read, named)) {
            return false;
        }
    }
    // The position line may be absent, as it is written only for a placed window. The final
    // newline is required because a text cut short could still parse: "fullscreen 1" without it is
    // refused.
    if (named.count("scale") == 0 || named.count("size") == 0 || named.count("fullscreen") == 0 ||
        (!text.empty() && text.back() != '\n')) {
        return false;
    }
    // Assigned only once everything has passed, so on failure the caller's settings stay as they
    // were.
    settings = read;
    return true;
}

WindowSettings loadWindowSettings(const std::string& path)
{
    std::string text;
    std::string problem;
    switch (system::readFile(path, LongestFile, text, problem)) {
    case system::ReadResult::Missing: return {};
    case system::ReadResult::Unreadable:
        warn("cannot read the window's settings in " + path + " (" + problem +
             "); the window starts at its usual size");
        return {};
    case system::ReadResult::Read: break;
    }
    WindowSettings settings;
    if (text.size() > LongestFile || !parseWindowSettings(text, settings)) {
        warn("the window's settings in " + path +
             " are damaged and were ignored; the window starts at its usual size");
        return {};
    }
    return settings;
}

void keepWindowSettings(const std::string& path, const WindowSettings& settings)
{
    std::string problem;
    const std::string folder = path.substr(0, path.rfind('/'));
    // The folder comes first, since on a first run it may not exist yet.
    if (!system::makeFolders(folder, problem)) {
        warn("cannot keep the window's size in " + path + ": " + problem);
        return;
    }
    if (system::replaceFile(path, formatWindowSettings(settings)) == system::WriteResult::Failed) {
        warn("cannot keep the window's size in " + path);
    }
}

int largestFittingScale(int usableWidth, int usableHeight)
{
    // An area smaller than the screen divides to 0, which is raised to 1.
    return std::max(1, std::min(usableWidth / ScreenWidth, usableHeight / ScreenHeight));
}

int defaultScale(int usableWidth, int usableHeight)
{
    // Dividing by 1.5 screens gives the scale that fills two thirds, and the tighter side decides.
    // An area 2.25 screens each way gives 1.5, which lround() takes up to 2.
    const double twoThirds =
        std::min(usableWidth / (1.5 * ScreenWidth), usableHeight / (1.5 * ScreenHeight));
    const int nearest = static_cast<int>(std::lround(twoThirds));
    // std::clamp needs its bounds in order, which holds because largestFittingScale() returns at
    // least 1.
    return std::clamp(nearest, 1, largestFittingScale(usableWidth, usableHeight));
}

}  // namespace device
