// The message queue: filters, removal, waiting, quitting.
#include <gtest/gtest.h>

#include "platform/api/windows.h"
#include "tests/platform/core/window_fixture.h"

namespace device {
namespace {

// Starts each test with one visible top-level window of 240 by 294 pixels and an emptied queue, so
// the messages a test finds are the ones it caused itself.
class QueueTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = create({0, 26, 240, 320});
        takeQueue();  // the first paint
    }

    static std::vector<UINT> numbers(const std::vector<MSG>& messages)
    {
        std::vector<UINT> result;
        for (const MSG& m : messages) {
            result.push_back(m.message);
        }
        return result;
    }

    HWND window = nullptr;
};

TEST_F(QueueTest, DiscardingRangesLeavesPaintAndPrivateMessagesQueued)
{
    const UINT posted[] = {WM_LBUTTONDOWN, WM_PAINT, WM_APP, WM_KEYDOWN, WM_CLOSE,
                           WM_SETFOCUS,    WM_NULL,  1001,   WM_APP + 2, WM_LBUTTONUP};
    for (UINT message : posted) {
        PostMessageW(window, message, 0, 0);
    }
    std::vector<UINT> dropped;
    MSG message;
    // The two ranges leave out WM_NULL (0), WM_PAINT (15) and all numbers above 1000. Because ||
    // stops at the first success, the range 1 to 14 is tried first on each pass: WM_SETFOCUS (7),
    // posted sixth, therefore comes out first. The other four follow in posting order through the
    // second range, with WM_CLOSE (16) just inside its lower end.
    while (PeekMessageW(&message, window, 1, 14, PM_REMOVE) ||
           PeekMessageW(&message, window, 16, 1000, PM_REMOVE)) {
        dropped.push_back(message.message);
    }
    EXPECT_EQ(dropped,
              (std::vector<UINT>{WM_SETFOCUS, WM_LBUTTONDOWN, WM_KEYDOWN, WM_CLOSE, WM_LBUTTONUP}));
    // What the filters passed over keeps its posting order. 1001 stays because it lies one past
    // the upper limit.
    EXPECT_EQ(numbers(takeQueue()),
              (std::vector<UINT>{WM_PAINT, WM_APP, WM_NULL, 1001, WM_APP + 2}));
}

TEST_F(QueueTest, WindowFilterMatchesThatWindowOnly)
{
    const HWND child = create({0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, 0, window);
    // Drains the paints that creating a visible child may queue; one for `window` would satisfy
    // the unfiltered peek below.
    takeQueue();
    PostMessageW(child, WM_APP, 1, 0);
    // A null window posts to the thread itself, so no window filter may match this message.
    PostMessageW(nullptr, WM_APP, 2, 0);
    MSG message;
    // Limits of 0 and 0 mean any message number. The peek still fails, since a filter on the
    // parent takes in neither its child's messages nor the thread's.
    EXPECT_FALSE(PeekMessageW(&message, window, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&message, child, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 1u);
    // With the child's message gone, a null filter reaches the message that has no window. The
    // explicit range 0 to 0xFFFF lets WM_APP (0x8000) through.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0xFFFF, PM_REMOVE));
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_EQ(message.wParam, 2u);
}

TEST_F(QueueTest, NoRemoveLeavesTheMessageInPlace)
{
    PostMessageW(window, WM_APP, 7, 0);
    MSG first;
    MSG again;
    ASSERT_TRUE(PeekMessageW(&first, window, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&again, window, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(first.wParam, again.wParam);
    // The removing peek still finds the message after two looks at it, and the peek after that
    // shows there was a single copy.
    ASSERT_TRUE(PeekMessageW(&again, window, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&again, window, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, GetMessageReturnsZeroOnQuitOnceEarlierMessagesAreTaken)
{
    PostMessageW(window, WM_APP, 0, 0);
    // The quit is posted between two messages, yet it must come out after both: it is delivered
    // once no posted message is left.
    PostQuitMessage(3);
    PostMessageW(window, WM_APP + 1, 0, 0);
    MSG message;
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_APP);
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_APP + 1);
    // WM_QUIT makes the return value zero, which ends a message loop, but the message is still
    // filled in and carries the exit code in wParam.
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, QuitBelongsToNoWindow)
{
    PostQuitMessage(0);
    MSG message;
    // A window filter hides a pending quit, whereas the null filter below reports it even though
    // WM_QUIT lies outside the range WM_APP to WM_APP.
    EXPECT_FALSE(PeekMessageW(&message, window, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_APP, WM_APP, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
}

TEST_F(QueueTest, GetMessageWaitsForTheHostsInput)
{
    // The queue is empty, so GetMessageW has to wait until this input arrives at 500. The point
    // (5, 30) hits the window, whose top edge is at y = 26.
    feed.at(500, pointer(InputEvent::Kind::PointerDown, 5, 30));
    MSG message;
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.message, WM_LBUTTONDOWN);
    EXPECT_EQ(message.time, 500u);
    EXPECT_TRUE(host.waitingForInput());
}

// As on the desktop system: posted messages first, then input, each in the
// order it came; a filter picks among what it matches in that order.
TEST_F(QueueTest, PostedMessagesComeBeforeInputThatArrivedEarlier)
{
    host.tap(5, 30);
    MSG message;
    // Nothing matches this filter, but the peek gives the device a chance to take the tap in
    // before the three posts, so the tap is the earlier arrival.
    ASSERT_TRUE(PeekMessageW(&message, window, WM_APP, WM_APP, PM_NOREMOVE) == FALSE);
    PostMessageW(window, WM_APP, 1, 0);
    PostMessageW(window, WM_PAINT, 0, 0);
    PostMessageW(window, WM_APP, 2, 0);
    EXPECT_EQ(numbers(takeQueue()),
              (std::vector<UINT>{WM_APP, WM_PAINT, WM_APP, WM_LBUTTONDOWN, WM_LBUTTONUP}));

    host.tap(5, 30);
    PeekMessageW(&message, window, WM_APP, WM_APP, PM_NOREMOVE);  // the tap is queued now
    PostMessageW(window, WM_LBUTTONDOWN, 0, 7);
    ASSERT_TRUE(PeekMessageW(&message, window, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    // The lParam tells the two presses apart: the host's would pack the client point (5, 4) as 4 *
    // 65536 + 5 = 262149.
    EXPECT_EQ(message.lParam, 7) << "the posted tap, ahead of the host's";
}

TEST_F(QueueTest, ABadWindowFilterFailsInsteadOfWaiting)
{
    const HWND gone = create({0, 0, 10, 10});
    DestroyWindow(gone);
    MSG message;
    // The error result is -1, neither TRUE nor FALSE, so a loop that merely tests for non-zero
    // would not stop on it.
    EXPECT_EQ(GetMessageW(&message, gone, 0, 0), -1);
    EXPECT_FALSE(host.waitingForInput());
}

TEST_F(QueueTest, DestroyingAWindowDropsItsMessages)
{
    // Created without WS_VISIBLE, so it queues no paint of its own and uncovers nothing when
    // destroyed; one message is then the exact count to expect.
    const HWND other = create({0, 0, 10, 10}, 0);
    PostMessageW(other, WM_APP, 0, 0);
    PostMessageW(window, WM_APP, 0, 0);
    DestroyWindow(other);
    EXPECT_FALSE(PostMessageW(other, WM_APP, 0, 0));
    const std::vector<MSG> left = takeQueue();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].hwnd, window);
}

TEST_F(QueueTest, InvalidateRectQueuesOnePaintAWindow)
{
    InvalidateRect(window, nullptr, TRUE);
    // A second invalidation joins the pending paint instead of queuing another, although its erase
    // flag differs.
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_EQ(numbers(takeQueue()), std::vector<UINT>{WM_PAINT});
}

TEST_F(QueueTest, UpdateWindowPaintsAtOnceInsteadOfLater)
{
    InvalidateRect(window, nullptr, TRUE);
    // Clears what creation logged, so the single WM_PAINT below can be put down to UpdateWindow.
    // The empty queue then shows that no second paint is pending.
    forget();
    UpdateWindow(window);
    EXPECT_EQ(messagesOf(window), std::vector<UINT>{WM_PAINT});
    EXPECT_TRUE(takeQueue().empty());
}

TEST_F(QueueTest, TranslateMessagePostsCharactersOfControlKeysOnly)
{
    const MSG back = {window, WM_KEYDOWN, VK_BACK, 1, 0, {}};
    const MSG letter = {window, WM_KEYDOWN, 'A', 1, 0, {}};
    // The messages are passed straight in and never queued, so whatever takeQueue returns was
    // posted by TranslateMessage. Its result tells whether it posted a character.
    EXPECT_TRUE(TranslateMessage(&back));
    EXPECT_FALSE(TranslateMessage(&letter));
    const std::vector<MSG> queued = takeQueue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].message, WM_CHAR);
    EXPECT_EQ(queued[0].wParam, static_cast<WPARAM>(VK_BACK));
}

TEST_F(QueueTest, DispatchCallsTheWindowsProcedure)
{
    const MSG message = {window, WM_APP, 4, 5, 0, {}};
    forget();
    DispatchMessageW(&message);
    const std::vector<Received> got = received(window, WM_APP);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, 4u);
    EXPECT_EQ(got[0].lParam, 5);
}

}  // namespace
}  // namespace device
