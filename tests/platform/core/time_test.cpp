// Time and the device's random generator.
#include <gtest/gtest.h>

#include "platform/api/clock.h"
#include "platform/api/windows.h"
#include "tests/platform/core/window_fixture.h"

namespace device {
namespace {

TEST(Random, SequencesOfTheDevicesGenerator)
{
    struct Case {
        unsigned seed;
        int values[4];
    };
    // Each row is a seed with the first four values that must follow it.
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500}},
        {0, {38, 7719, 21238, 2437}},
    };
    for (const Case& c : cases) {
        // Seeding restarts the sequence, so a row does not depend on the draws made before it.
        crt::srand(c.seed);
        for (int expected : c.values) {
            EXPECT_EQ(crt::rand(), expected) << "seed " << c.seed;
        }
    }
}

using SleepTest = WindowTest;

TEST_F(SleepTest, SleepLetsTheTimePassAndTakesInputMeanwhile)
{
    const HWND window = create({0, 26, 240, 320});
    takeQueue();
    Sleep(1000);
    // The clock stands at 1000 here, so input due at 1010 falls inside the next sleep, which must
    // still run its full length to 1000 + 33 = 1033.
    feed.at(1010, pointer(InputEvent::Kind::PointerDown, 10, 40));
    feed.at(1010, pointer(InputEvent::Kind::PointerUp, 10, 40));
    Sleep(33);
    EXPECT_EQ(GetTickCount(), 1033u) << "the sleep went on after the input came";
    const std::vector<MSG> queued = takeQueue();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].hwnd, window);
    EXPECT_EQ(queued[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(queued[0].time, 1010u);
}

TEST_F(SleepTest, SleepZeroOnlyTakesInput)
{
    create({0, 26, 240, 320});
    takeQueue();
    host.tap(10, 40);
    // The press and release are already pending, so they must be queued without the clock moving
    // or the host being asked to wait.
    Sleep(0);
    EXPECT_FALSE(host.waitingForInput());
    EXPECT_EQ(GetTickCount(), 0u);
    EXPECT_EQ(takeQueue().size(), 2u);
}

}  // namespace
}  // namespace device
