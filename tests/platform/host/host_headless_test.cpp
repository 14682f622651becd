// The headless host on its own: the virtual clock, when script steps are
// delivered, the close at the end and the bound after it, the sound record.
#include <gtest/gtest.h>

#include <iterator>
#include <utility>

#include "platform/api/gapi.h"
#include "platform/host/headless/headless_host.h"

namespace {

using device::HeadlessHost;
using device::InputEvent;
using Kind = device::InputEvent::Kind;

// Runs small scripts through the headless host and checks the virtual clock, the events and the
// stop after a close. A test calls run to parse the script and build the host on its feed, then
// takes turns between idle, which moves the clock and brings due steps, and drain, which empties
// the queue. That order matters, since pending events make the next idle return with no time
// passed. The host reads the feed through a plain pointer, so the feed must live as long as the
// host is used.
class HeadlessHostTest : public ::testing::Test {
protected:
    // Starts a host on the script.
    HeadlessHost& run(const std::string& script)
    {
        std::vector<device::ScriptStep> steps;
        device::ScriptError error;
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function that
        // returns a reference cannot do. A script that does not parse is reported, and the host is
        // still built.
        EXPECT_TRUE(device::parseScript(script, steps, error)) << error.message;
        feed = std::make_unique<device::ScriptFeed>(std::move(steps));
        host = std::make_unique<HeadlessHost>(feed.get());
        return *host;
    }

    // Polls until the host has nothing more to give, so the next idle is free to move the clock.
    // Polling can bring a Close by itself when one was asked from outside.
    std::vector<InputEvent> drain()
    {
        std::vector<InputEvent> events;
        InputEvent event{};
        while (host->pollEvent(event)) {
            events.push_back(event);
        }
        return events;
    }

    // Declared before the host so that it is destroyed after it; members go in reverse order.
    std::unique_ptr<device::ScriptFeed> feed;
    std::unique_ptr<HeadlessHost> host;
};

TEST_F(HeadlessHostTest, IdleLetsVirtualTimePassAtOnce)
{
    // The long wait keeps the script from ending within the 66 ms that pass here, so no event is
    // due.
    HeadlessHost& headless = run("wait 100000\n");
    EXPECT_EQ(headless.now(), 0u);
    headless.idle(33);
    headless.idle(33);
    EXPECT_EQ(headless.now(), 66u);
    headless.idle(0);
    EXPECT_EQ(headless.now(), 66u);
    EXPECT_TRUE(drain().empty());
}

TEST_F(HeadlessHostTest, AStepAfterAWaitArrivesWhenTheWaitEnds)
{
    HeadlessHost& headless = run("wait 100\ntap 5 6\nwait 50\ntype Hé\n");
    headless.idle(60);
    EXPECT_EQ(headless.now(), 60u);
    EXPECT_TRUE(drain().empty());
    // A sleep that outlasts the wait is cut short by the input.
    headless.idle(60);
    // 60 + 60 would be 120, but the tap is due at 100 and the clock stops there.
    EXPECT_EQ(headless.now(), 100u);
    std::vector<InputEvent> events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::PointerDown);
    EXPECT_EQ(events[1].kind, Kind::PointerUp);
    EXPECT_EQ(events[1].x, 5);
    EXPECT_EQ(events[1].y, 6);
    // Waiting for input lets the whole wait pass.
    headless.idle(HeadlessHost::WaitForever);
    // The second wait counts from the tap's delivery: 100 + 50 = 150.
    EXPECT_EQ(headless.now(), 150u);
    events = drain();
    // One event a character, not a byte: é takes two bytes in UTF-8 and still comes as one Text
    // event.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Text);
    EXPECT_EQ(events[0].character, U'H');
    EXPECT_EQ(events[1].character, U'é');
}

// The desktop's steps give the events the SDL host gives for the same input.
TEST_F(HeadlessHostTest, TheDesktopStepsAreTheDesktopHostsEvents)
{
    HeadlessHost& headless = run("key escape\nhover 7 8\noutside\nminimise\nrestore\n");
    std::vector<InputEvent> events;
    // One idle brings one step, as its events then hold up the next one. Five steps therefore need
    // five rounds of idle and drain.
    for (int step = 0; step < 5; ++step) {
        headless.idle(HeadlessHost::WaitForever);
        const std::vector<InputEvent> delivered = drain();
        events.insert(events.end(), delivered.begin(), delivered.end());
    }
    // The key gives two events, down and up, and the other four steps give one each. The press
    // outside has no PointerUp.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, Kind::KeyDown);
    EXPECT_EQ(events[0].key, 0x1B);
    EXPECT_EQ(events[1].kind, Kind::KeyUp);
    EXPECT_EQ(events[1].key, 0x1B);
    EXPECT_EQ(events[2].kind, Kind::PointerMove);
    EXPECT_EQ(events[2].x, 7);
    EXPECT_EQ(events[2].y, 8);
    EXPECT_EQ(events[3].kind, Kind::PointerDown);
    EXPECT_LT(events[3].x, 0) << "off the screen";
    EXPECT_EQ(events[4].kind, Kind::FocusLost);
    EXPECT_EQ(events[5].kind, Kind::FocusGained);
}

// A key with modifiers: the modifier keys go down before it and up after it,
// the key carries them, as a desktop keyboard gives them.
TEST_F(HeadlessHostTest, AKeyWithModifiersHoldsThemAroundIt)
{
    HeadlessHost& headless = run("key alt+shift+g\n");
    headless.idle(HeadlessHost::WaitForever);
    const std::vector<InputEvent> events = drain();
    struct Expected {
        Kind kind;
        int key;
        unsigned modifiers;
    };
    // Shift goes down and comes up first, though the script names alt first. A modifier key's own
    // events leave out its own bit: 0x10 goes down with 0, and comes up with MOD_ALT alone.
    const Expected expected[] = {
        {Kind::KeyDown, 0x10, 0},
        {Kind::KeyDown, 0x12, MOD_SHIFT},
        {Kind::KeyDown, 'G', MOD_SHIFT | MOD_ALT},
        {Kind::KeyUp, 'G', MOD_SHIFT | MOD_ALT},
        {Kind::KeyUp, 0x10, MOD_ALT},
        {Kind::KeyUp, 0x12, 0},
    };
    // ASSERT, because the loop below uses the event count to index the expected array.
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].key, expected[i].key) << i;
        EXPECT_EQ(events[i].modifiers, expected[i].modifiers) << i;
    }
}

TEST_F(HeadlessHostTest, PendingInputEndsAnIdleAtOnce)
{
    HeadlessHost& headless = run("tap 1 1\ntap 2 2\nwait 10\n");
    headless.idle(50);
    EXPECT_EQ(headless.now(), 0u);
    headless.idle(50);  // the first tap is still pending
    EXPECT_EQ(headless.now(), 0u);
    EXPECT_EQ(drain().size(), 2u);
    // With the queue empty the second tap can come, still at time 0.
    headless.idle(50);
    EXPECT_EQ(drain().size(), 2u);
    // Only the 10 ms wait is left. It brings no event, so the sleep runs its full 50 ms.
    headless.idle(50);
    EXPECT_EQ(headless.now(), 50u);
}

TEST_F(HeadlessHostTest, ClosesWhenTheScriptIsDoneAndTheProgramWaits)
{
    HeadlessHost& headless = run("wait 40\n");
    headless.idle(100);  // a sleep past the end of the script is just time
    EXPECT_EQ(headless.now(), 100u);
    EXPECT_TRUE(drain().empty());
    // Only a wait for input turns the finished script into a Close at once; the clock stays at
    // 100.
    headless.idle(HeadlessHost::WaitForever);
    const std::vector<InputEvent> events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Close);
    EXPECT_EQ(headless.now(), 100u);
}

bool closeAsked = false;
// Clears the flag as it reads it, so one request is reported once.
bool takeCloseAsked() { return std::exchange(closeAsked, false); }

// A close asked from outside (a signal) is the script's end: Close at the
// next look at the host, whether the program waits or polls, and no step after it.
TEST_F(HeadlessHostTest, ACloseAskedFromOutsideEndsTheScript)
{
    // With waits true the idle meets the request; with false only the polling inside drain can.
    for (const bool waits : {true, false}) {
        const std::string input = "tap 5 5\nwait 1000\ntap 6 6\n";
        std::vector<device::ScriptStep> steps;
        device::ScriptError error;
        ASSERT_TRUE(device::parseScript(input, steps, error));
        device::ScriptFeed script(std::move(steps));
        // Built by hand because run gives the host no function to ask for a close.
        host = std::make_unique<HeadlessHost>(&script, takeCloseAsked);
        host->idle(HeadlessHost::WaitForever);
        EXPECT_EQ(drain().size(), 2u) << "the first tap";
        closeAsked = true;
        if (waits) {
            host->idle(HeadlessHost::WaitForever);
        }
        std::vector<InputEvent> events = drain();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, Kind::Close);
        // The second tap was due at 1000, so a sleep of 2000 would have brought it.
        host->idle(2000);
        EXPECT_TRUE(drain().empty()) << "no tap after the close";
        EXPECT_NE(host->screenAtClose(), nullptr);
    }
}

TEST_F(HeadlessHostTest, StopsAProgramThatStillWaitsAfterTheClose)
{
    HeadlessHost& headless = run("");
    // An empty script is done from the start, so the first wait gets the Close at time 0.
    headless.idle(HeadlessHost::WaitForever);
    ASSERT_EQ(drain().size(), 1u);
    try {
        headless.idle(HeadlessHost::WaitForever);
        FAIL() << "the host waited on";
    } catch (const device::RunStopped& stop) {
        EXPECT_EQ(stop.exitStatus, 3);
        EXPECT_NE(stop.reason.find("after it was closed"), std::string::npos) << stop.reason;
    }
    // The wait uses up the whole grace time in one go before the host throws.
    EXPECT_EQ(headless.now(), HeadlessHost::CloseGraceMs);
}

TEST_F(HeadlessHostTest, StopsAProgramThatKeepsRunningAfterTheClose)
{
    HeadlessHost& headless = run("wait 5\nclose\n");
    headless.idle(HeadlessHost::WaitForever);
    ASSERT_EQ(drain().size(), 1u);
    EXPECT_THROW(
        {
            for (int frame = 0; frame < 100000; ++frame) {
                // The bound on the frames ends the loop even if the host never throws.
                headless.idle(33);
            }
        },
        device::RunStopped);
    // The last frame is cut short: the stop falls exactly at the limit, not at the next multiple
    // of 33.
    EXPECT_EQ(headless.now(), 5 + HeadlessHost::CloseGraceMs);
}

TEST_F(HeadlessHostTest, AProgramThatNeverWaitsIsClosedAfterTheGraceTime)
{
    HeadlessHost& headless = run("wait 1000\n");
    std::vector<std::uint32_t> closes;
    try {
        for (int frame = 0; frame < 100000; ++frame) {
            headless.idle(50);  // the demo's frames, never a wait for input
            for (const InputEvent& event : drain()) {
                EXPECT_EQ(event.kind, Kind::Close);
                closes.push_back(headless.now());
            }
        }
        FAIL() << "the host let the program run on";
    } catch (const device::RunStopped& stop) {
        EXPECT_EQ(stop.exitStatus, 3);
    }
    // The script ends at 1000, and a program that only sleeps gets its single Close one grace time
    // later. A second grace time then runs from that Close to the stop.
    EXPECT_EQ(closes, std::vector<std::uint32_t>{1000 + HeadlessHost::CloseGraceMs});
    EXPECT_EQ(headless.now(), 1000 + 2 * HeadlessHost::CloseGraceMs);
}

TEST_F(HeadlessHostTest, InputAfterAScriptedCloseSendsAnotherCloseAtTheEnd)
{
    HeadlessHost& headless = run("close\nwait 100000\ntap 3 3\n");
    headless.idle(HeadlessHost::WaitForever);
    EXPECT_EQ(drain().size(), 1u);
    headless.idle(HeadlessHost::WaitForever);
    // The close at time 0 does not stop the run while steps remain, so the whole wait passes and
    // the tap comes.
    EXPECT_EQ(headless.now(), 100000u);
    EXPECT_EQ(drain().size(), 2u);
    // The tap came after the scripted close, so that close no longer counts as the end and a new
    // one is sent.
    headless.idle(HeadlessHost::WaitForever);
    const std::vector<InputEvent> events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Close);
}

TEST_F(HeadlessHostTest, RecordsEachSoundWithItsTime)
{
    HeadlessHost& headless = run("");
    const std::uint8_t wave[4] = {'R', 'I', 'F', 'F'};
    headless.playSound(wave, sizeof wave, 7001);
    headless.idle(250);
    headless.playSound(wave, sizeof wave, 7003);
    headless.playSound(wave, sizeof wave, 7001);
    // A sound played again gets an entry of its own, in the order of the calls. The last two share
    // the time 250 because no idle lies between them.
    ASSERT_EQ(headless.sounds().size(), 3u);
    EXPECT_EQ(headless.sounds()[0].resourceId, 7001u);
    EXPECT_EQ(headless.sounds()[0].time, 0u);
    EXPECT_EQ(headless.sounds()[1].resourceId, 7003u);
    EXPECT_EQ(headless.sounds()[1].time, 250u);
    EXPECT_EQ(headless.sounds()[2].time, 250u);
}

}  // namespace
