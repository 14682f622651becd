// A small program of the test's own (its entry point and resources) run on
// the headless host through the device: when script steps and driver steps
// reach it in virtual time, the close at the end, the bound on a program
// that does not end, the sound record and the screen it leaves.
#include <gtest/gtest.h>

#include "platform/api/device.h"
#include "platform/device/start.h"
#include "platform/host/headless/driver.h"

namespace {

constexpr unsigned TapSound = 7001;
constexpr int AnimationFrames = 10;
constexpr DWORD FrameMs = 33;
constexpr WORD Ink = 0xF81F;

struct Logged {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};
std::vector<Logged> logged;
bool ignoresClose = false;
int exitCode = 7;

const std::uint8_t tapWave[] = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
const device::ResourceEntry entries[] = {
    {0, L"WAVE", TapSound, tapWave, sizeof tapWave},
};

// A tap plays the sound, marks the tapped screen pixel and animates for ten
// frames, as a move does; keys and characters are only logged.
LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        logged.push_back({message, wParam, lParam, GetTickCount()});
        PlaySoundW(MAKEINTRESOURCEW(TapSound), device::programInstance(), SND_RESOURCE | SND_ASYNC);
        auto* pixels = static_cast<WORD*>(GXBeginDraw());
        const int x = LOWORD(static_cast<std::uintptr_t>(lParam));
        const int y = HIWORD(static_cast<std::uintptr_t>(lParam)) + device::NavigationBarHeight;
        pixels[y * device::ScreenWidth + x] = Ink;
        GXEndDraw();
        for (int frame = 0; frame < AnimationFrames; ++frame) {
            Sleep(FrameMs);
        }
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_CHAR:
        logged.push_back({message, wParam, lParam, GetTickCount()});
        if (message == WM_CHAR && wParam == 'm') {
            MessageBoxW(window, L"Waiting", L"Test", MB_OK);
        }
        return 0;
    case WM_CLOSE:
        logged.push_back({message, wParam, lParam, GetTickCount()});
        if (!ignoresClose) {
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY: PostQuitMessage(exitCode); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

const device::ResourceTable resourceTable = {entries, sizeof entries / sizeof entries[0]};

int entryPoint(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPWSTR /*commandLine*/,
               int showCommand)
{
    logged.clear();
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"HostTestProgram";
    RegisterClassW(&windowClass);
    const HWND window =
        CreateWindowExW(0, L"HostTestProgram", L"Test", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, showCommand);
    GXOpenDisplay(window, 0);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    GXCloseDisplay();
    return static_cast<int>(message.wParam);
}

const device::Program program = {entryPoint, &resourceTable};

std::vector<UINT> messages()
{
    std::vector<UINT> kinds;
    for (const Logged& entry : logged) {
        kinds.push_back(entry.message);
    }
    return kinds;
}

// Runs the program on the script as --headless --script does; the result
// holds the entry point's result, or the status of a stop in its failure.
driver::RunResult runScript(const std::string& script)
{
    std::vector<device::ScriptStep> steps;
    device::ScriptError error;
    EXPECT_TRUE(device::parseScript(script, steps, error)) << error.message;
    return driver::runScript(program, std::move(steps));
}

TEST(ScriptedProgram, StepsArriveInVirtualTimeWhileTheProgramAnimatesAndWaits)
{
    // The close, a posted message, would come ahead of the taps still queued:
    // it waits until both have animated.
    const driver::RunResult result =
        runScript("tap 10 40\nwait 1000\ntype ab\ntap 20 60\ntap 30 70\nwait 700\nclose\n");
    EXPECT_EQ(result.exitCode, 7);
    ASSERT_EQ(messages(),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CHAR, WM_CHAR, WM_LBUTTONDOWN,
                                 WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CLOSE}));
    EXPECT_EQ(logged[0].time, 0u);
    EXPECT_EQ(logged[0].lParam, MAKELPARAM(10, 40 - device::NavigationBarHeight));
    // The wait began while the first tap animated and ended at 1000 ms.
    EXPECT_EQ(logged[2].time, 1000u);
    EXPECT_EQ(logged[2].wParam, WPARAM{'a'});
    EXPECT_EQ(logged[3].wParam, WPARAM{'b'});
    EXPECT_EQ(logged[4].time, 1000u);
    // The second tap came while the first one's frames ran: it waited.
    EXPECT_EQ(logged[6].time, 1000u + AnimationFrames * FrameMs);
    EXPECT_EQ(logged[8].time, 1700u);
    ASSERT_EQ(result.sounds.size(), 3u);
    EXPECT_EQ(result.sounds[0].resourceId, TapSound);
    EXPECT_EQ(result.sounds[2].time, 1000u + AnimationFrames * FrameMs);
}

TEST(ScriptedProgram, TheEndOfTheScriptClosesTheWaitingProgram)
{
    EXPECT_EQ(runScript("wait 500\n").exitCode, 7);
    ASSERT_EQ(messages(), std::vector<UINT>{WM_CLOSE});
    EXPECT_EQ(logged[0].time, 500u);
}

TEST(ScriptedProgram, AProgramThatIgnoresTheCloseIsStopped)
{
    ignoresClose = true;
    const driver::RunResult result = runScript("tap 1 30\n");
    ignoresClose = false;
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.failure.find("did not end"), std::string::npos) << result.failure;
    EXPECT_EQ(messages().back(), UINT{WM_CLOSE});
}

TEST(DrivenProgram, RunsStepsWhenTheirConditionsHold)
{
    std::vector<DWORD> seen;
    const driver::RunResult result = driver::runProgram(
        program,
        {
            {"the program waits", [] { return driver::runningHost().waitingForInput(); },
             driver::tap(100, 150)},
            {"the tap animated", [] { return GetTickCount() >= AnimationFrames * FrameMs; },
             driver::type("é")},
            {"two seconds have passed", [] { return GetTickCount() >= 2000; },
             driver::call([&] { seen.push_back(GetTickCount()); })},
            {"at once", nullptr, driver::tap(5, 30)},
        });
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.exitCode, 7);
    ASSERT_EQ(messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CHAR, WM_LBUTTONDOWN,
                                             WM_LBUTTONUP, WM_CLOSE}));
    EXPECT_EQ(logged[2].wParam, WPARAM{U'é'});
    EXPECT_EQ(logged[2].time, AnimationFrames * FrameMs);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_GE(seen[0], 2000u);
    EXPECT_EQ(logged[3].time, seen[0]);
    ASSERT_EQ(result.sounds.size(), 2u);
    EXPECT_EQ(result.sounds[1].time, seen[0]);
    EXPECT_EQ(result.pixel(100, 150), Ink);
    EXPECT_EQ(result.pixel(5, 30), Ink);
    EXPECT_NE(result.pixel(6, 30), Ink);
}

TEST(DrivenProgram, AStepNeverReachedFailsWithinItsBound)
{
    const driver::RunResult result =
        driver::runProgram(program, {
                                        {"a tap", nullptr, driver::tap(10, 100)},
                                        {"a miracle", [] { return false; }, driver::close(), 5000},
                                    });
    EXPECT_EQ(result.failure,
              "step 2 \"a miracle\" was not reached within 5000 ms of virtual time");
    EXPECT_LE(result.virtualTime, 5000u + AnimationFrames * FrameMs + 10);
}

// The bound stops the run inside the message box's loop: the box goes with
// the program's windows, and the next run in the process is whole.
TEST(DrivenProgram, AStepNeverReachedInsideAMessageBoxFailsAndTheBoxGoes)
{
    const driver::RunResult stopped =
        driver::runProgram(program, {
                                        {"a message box", nullptr, driver::type("m")},
                                        {"a miracle", [] { return false; }, driver::close(), 5000},
                                    });
    EXPECT_EQ(stopped.failure,
              "step 2 \"a miracle\" was not reached within 5000 ms of virtual time");
    EXPECT_EQ(stopped.exitCode, 1);

    const driver::RunResult next =
        driver::runProgram(program, {{"close", nullptr, driver::close()}});
    EXPECT_EQ(next.failure, "");
    EXPECT_EQ(next.exitCode, 7);
}

TEST(DrivenProgram, AProgramThatEndsEarlyFailsTheRemainingStep)
{
    const driver::RunResult result =
        driver::runProgram(program, {
                                        {"close", nullptr, driver::close()},
                                        {"after the end", [] { return true; }, driver::tap(1, 1)},
                                    });
    EXPECT_EQ(result.failure, "the program ended before step 2 \"after the end\"");
}

TEST(DrivenProgram, AProgramThatIgnoresTheCloseFails)
{
    ignoresClose = true;
    const driver::RunResult result = driver::runProgram(program, {});
    ignoresClose = false;
    EXPECT_NE(result.failure.find("did not end"), std::string::npos) << result.failure;
}

}  // namespace
