#include "shell/key_targets.h"

#include <array>

#include "game/board.h"
#include "game/game_state.h"
#include "resources/title_layout.h"
#include "shell/view.h"

namespace {

// A launcher's target reaches a pixel beyond its tap distance of 7.
constexpr int LauncherReach = 8;
// The title's targets frame each button's region with a margin.
constexpr int ButtonMargin = 2;

short launcherOn(int side, int place)
{
    return static_cast<short>(side * LaunchersPerSide + place);
}

// Launcher i is clockwise: walking clockwise is i + 1, round the corners too.
short clockwise(int i) { return static_cast<short>((i + 1) % LauncherCount); }
short anticlockwise(int i) { return static_cast<short>((i + LauncherCount - 1) % LauncherCount); }

// The launcher across the board on the same column (top and bottom) or row
// (right and left): the sides run in opposite directions.
short across(int i)
{
    const bool column = (i / LaunchersPerSide) % 2 == 0;
    return static_cast<short>((column ? 3 : 5) * LaunchersPerSide - 1 - i);
}

// The keys of a side: along it they walk the ring, the key pointing across
// the board goes to the launcher facing it, the one pointing away stays.
// Home and End are the side's top or left end and its bottom or right end.
struct SideKeys {
    short device::KeyTarget::*clockwise;
    short device::KeyTarget::*anticlockwise;
    short device::KeyTarget::*across;
    bool homeIsFirst;  // the side's first launcher is its top or left end
};
using Target = device::KeyTarget;
constexpr SideKeys Sides[] = {
    {&Target::right, &Target::left, &Target::down, true},  // top, left to right
    {&Target::down, &Target::up, &Target::left, true},     // right, top to bottom
    {&Target::left, &Target::right, &Target::up, false},   // bottom, right to left
    {&Target::up, &Target::down, &Target::right, false},   // left, bottom to top
};

device::KeyTarget launcherTarget(int i)
{
    const auto index = static_cast<BYTE>(i);
    const int x = launcherX(index);
    const int y = launcherY(index) + SceneClientY;
    device::KeyTarget target{
        {x - LauncherReach, y - LauncherReach, x + LauncherReach + 1, y + LauncherReach + 1},
        -1,
        -1,
        -1,
        -1,
        -1,
        -1};
    const int side = i / LaunchersPerSide;
    const SideKeys& keys = Sides[side];
    target.*keys.clockwise = clockwise(i);
    target.*keys.anticlockwise = anticlockwise(i);
    target.*keys.across = across(i);
    const short first = launcherOn(side, 0);
    const short last = launcherOn(side, LaunchersPerSide - 1);
    target.home = keys.homeIsFirst ? first : last;
    target.end = keys.homeIsFirst ? last : first;
    return target;
}

std::array<device::KeyTarget, LauncherCount> launcherTargets()
{
    std::array<device::KeyTarget, LauncherCount> targets{};
    for (int i = 0; i < LauncherCount; ++i) {
        targets[static_cast<std::size_t>(i)] = launcherTarget(i);
    }
    return targets;
}

constexpr RECT buttonRect(const title::Region& region)
{
    return {region.left - ButtonMargin, region.top - ButtonMargin, region.right + 1 + ButtonMargin,
            region.bottom + 1 + ButtonMargin};
}

// DEMO on the left (0), PLAY on the right (1).
constexpr std::array<device::KeyTarget, 2> TitleTargets = {{
    {buttonRect(title::DemoButton), -1, 1, -1, -1, 0, 1},
    {buttonRect(title::PlayButton), 0, -1, -1, -1, 0, 1},
}};

}  // namespace

device::KeyTargets keyTargets()
{
    if (titleShowing != 0) {
        return {TitleTargets.data(), static_cast<int>(TitleTargets.size())};
    }
    static const std::array<device::KeyTarget, LauncherCount> launchers = launcherTargets();
    return {launchers.data(), LauncherCount};
}
