// Dialogs from templates: placement in dialog units, the modal loop, the
// navigation bar's "ok", and every kind of control.
#include <array>

#include "platform/device/gdi/font_metrics.h"
#include "platform/device/shell/controls.h"
#include "platform/device/shell/dialog_units.h"
#include "platform/device/shell/look.h"
#include "platform/device/shell/navigation_bar.h"
#include "platform/device/shell/shell_window.h"
#include "platform/device/start.h"
#include "tests/platform/shell/shell_fixture.h"
#include "tests/platform/shell/test_dialog.h"

namespace device {

namespace {

namespace td = testdialog;
using shell::Control;

// Screen point on the navigation bar's "ok", above row 26 where the dialog under test begins.
constexpr int OkX = 222;
constexpr int OkY = 13;

// Callers wrap this comparison in EXPECT_TRUE, so a failure shows the expression but not the
// coordinates.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The size is converted apart from the position, and the edges are then sums of two rounded
// numbers.
TEST(DialogUnits, ConvertWithTheFontsBaseUnits)
{
    // x px = du * 6 / 4 and y px = du * 13 / 8, fractions dropped.
    EXPECT_TRUE(shell::dialogUnitsToPixels(0, 0, 158, 165, 6, 13) == (RECT{0, 0, 237, 268}));
    // Every rounding case at once: x 70.5 drops to 70, y 14.625 to 14 and width 55.5 to 55, so the
    // right edge is 70 + 55 = 125. Converting the right edge itself, 84 units, would give 126.
    EXPECT_TRUE(shell::dialogUnitsToPixels(47, 9, 37, 8, 6, 13) == (RECT{70, 14, 125, 27}));
    EXPECT_TRUE(shell::dialogUnitsToPixels(16, 16, 8, 8, 6, 13) == (RECT{24, 26, 36, 39}));
}

TEST(DialogUnits, PlaceDialogsOnTheWorkArea)
{
    // 158 by 165 units are 237 by 268 pixels, exactly the height of the work area from row 26 to
    // 294. The three spare columns of 240 split as one on the left and two on the right.
    DLGTEMPLATE centred{DS_CENTER, 0, 0, 0, 158, 165, L"", 8, L"", nullptr, 0};
    EXPECT_TRUE(shell::placeDialog(centred, 6, 13) == (RECT{1, 26, 238, 294}));

    // 204 by 131 pixels: left is (240 - 204) / 2 = 18 and top is 26 + (268 - 131) / 2 = 94, with
    // the half row dropped.
    DLGTEMPLATE small{DS_CENTER, 0, 0, 0, 136, 81, L"", 8, L"", nullptr, 0};
    EXPECT_TRUE(shell::placeDialog(small, 6, 13) == (RECT{18, 94, 222, 225}));

    // 269 pixels: one row more than the work area, hidden under the top bar.
    DLGTEMPLATE tall{DS_CENTER, 0, 0, 0, 158, 166, L"", 8, L"", nullptr, 0};
    // The bottom stays at 294 and the extra row goes to the top. Halving the spare height of -1 in
    // plain integer arithmetic would give 0, leaving the top at 26 and pushing the bottom to 295.
    EXPECT_TRUE(shell::placeDialog(tall, 6, 13) == (RECT{1, 25, 238, 294}));
    // 300 by 650 pixels, larger than the screen both ways: the corner stops at 0 instead of going
    // negative, so the dialog's top left stays visible.
    DLGTEMPLATE huge{DS_CENTER, 0, 0, 0, 200, 400, L"", 8, L"", nullptr, 0};
    EXPECT_EQ(shell::placeDialog(huge, 6, 13).top, 0);
    EXPECT_EQ(shell::placeDialog(huge, 6, 13).left, 0);

    // Without DS_CENTER the template's own position counts, measured from the work area: y is 4 *
    // 13 / 8 = 6, plus 26 gives 32.
    DLGTEMPLATE placed{0, 0, 10, 4, 20, 16, L"", 8, L"", nullptr, 0};
    EXPECT_TRUE(shell::placeDialog(placed, 6, 13) == (RECT{15, 32, 45, 58}));
}

// DialogBoxIndirectParamW does not return until the dialog ends, so a test queues its steps with
// feed.whenWaiting first and calls run() last. The steps run in order as the modal loop waits for
// input. A tap made in one step is therefore checked in the next, after the loop has dispatched
// it.
class DialogTest : public ShellTest {
protected:
    // Blocks until the dialog has ended and returns its result: IDOK after "ok", 0 when a quit or
    // the owner's end cut it short.
    INT_PTR run()
    {
        return DialogBoxIndirectParamW(programInstance(), &td::dialog, mainWindow, td::procedure,
                                       0);
    }
    static HWND item(WORD id) { return GetDlgItem(td::window, id); }
    // Takes effect before it returns, unlike a tap, so its outcome can be checked in the same
    // step.
    static LRESULT send(WORD id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendDlgItemMessageW(td::window, id, message, wParam, lParam);
    }
    static bool checked(WORD id) { return send(id, BM_GETCHECK) == BST_CHECKED; }
    // Reaches the control's inner state, for what no message reports. The control must exist,
    // since the pointer is dereferenced unchecked.
    static Control& control(WORD id) { return *shell::stateOf<Control>(item(id)); }
    void closeWithOk()
    {
        // Queues the tap rather than making it, so call this after the test's other steps and
        // before run(). Without a step that ends the dialog, run() would keep waiting.
        feed.whenWaiting([this] { host.tap(OkX, OkY); });
    }
};

TEST_F(DialogTest, OpensCentredInFrontOfItsDisabledOwnerAndClosesWithOk)
{
    // The pixel numbers below hold for a 6 by 13 base; with another font the test stops here
    // instead of failing on each rectangle.
    ASSERT_EQ(dialogFontMetrics().baseX, 6);
    ASSERT_EQ(dialogFontMetrics().baseY, 13);
    feed.whenWaiting([this] {
        EXPECT_TRUE(screenRect(td::window) == (RECT{1, 26, 238, 294}));
        EXPECT_EQ(GetForegroundWindow(), td::window);
        EXPECT_EQ(shell::okTarget(), td::window);
        // No caption: the bar keeps the owner's title.
        EXPECT_EQ(shell::titleWindow(td::window), mainWindow);
        // Controls in dialog units: the edit at 4,94 150x14.
        EXPECT_TRUE(screenRect(item(td::Name)) == (RECT{1 + 6, 26 + 152, 1 + 231, 26 + 174}));
        // WM_INITDIALOG returned TRUE: the first tab stop has the focus.
        EXPECT_EQ(GetFocus(), item(td::Sound));
        // The dialog covers columns 1 to 237, so column 239 hits the owner, which is disabled and
        // must not receive the tap.
        host.tap(239, 100);  // the owner's column right of the dialog
    });
    closeWithOk();

    EXPECT_EQ(run(), IDOK);
    EXPECT_FALSE(IsWindow(td::window));
    EXPECT_TRUE(mainMessages(WM_LBUTTONDOWN).empty());
    EXPECT_EQ(GetForegroundWindow(), mainWindow);
    MSG paint{};
    // The closed dialog uncovered the owner, which now has a repaint pending. PM_NOREMOVE leaves
    // it for the loop below.
    EXPECT_TRUE(PeekMessageW(&paint, mainWindow, WM_PAINT, WM_PAINT, PM_NOREMOVE));

    // Enabled again: the same tap now reaches the owner.
    host.tap(239, 100);
    MSG message{};
    // PeekMessageW returns false on an empty queue, where GetMessageW would block the test.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
    // Exactly one: the tap made while the owner was disabled was dropped, not kept for later.
    EXPECT_EQ(mainMessages(WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(DialogTest, TapsOnTheMenuBarAreIgnoredWhileTheDialogRuns)
{
    HWND bar = createMenuBar();
    // The bar belongs to the disabled main window. The same point opens a popup when no dialog
    // runs.
    feed.whenWaiting([this, bar] { tapAt(bar, 10, 13); });
    closeWithOk();
    EXPECT_EQ(run(), IDOK);
    EXPECT_TRUE(mainMessages(WM_INITMENUPOPUP).empty());
    // An open popup holds the capture, so none here means none was left behind.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DialogTest, QuitTakenByTheDialogEndsItAndIsPostedAgain)
{
    // The modal loop is the one that takes WM_QUIT from the queue. It has to post it again, or the
    // program's outer loop would never learn that it should end.
    feed.whenWaiting([] { PostQuitMessage(5); });
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(IsWindow(td::window));
    MSG quit{};
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // The exit code survives the second posting.
    EXPECT_EQ(quit.wParam, 5u);
}

TEST_F(DialogTest, DestroyingTheOwnerEndsTheDialog)
{
    // Posted, not sent, so the owner is destroyed from within the modal loop's own dispatch and
    // not inside this step. The loop then has to notice that its dialog is gone.
    feed.whenWaiting([this] { PostMessageW(mainWindow, WM_CLOSE, 0, 0); });
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(IsWindow(mainWindow));
    EXPECT_FALSE(IsWindow(td::window));
}

TEST_F(DialogTest, RadioButtonsCheckOneOfTheirGroup)
{
    feed.whenWaiting([this] {
        // Checks Red and clears the other ids from Red to Blue. Small lies in a second group, and
        // its check must outlast the tap on Blue.
        CheckRadioButton(td::window, td::Red, td::Blue, td::Red);
        send(td::Small, BM_SETCHECK, BST_CHECKED);
        EXPECT_TRUE(checked(td::Red));
        tapCentre(item(td::Blue));
    });
    feed.whenWaiting([this] {
        EXPECT_FALSE(checked(td::Red));
        EXPECT_FALSE(checked(td::Green));
        EXPECT_TRUE(checked(td::Blue));
        EXPECT_TRUE(checked(td::Small));  // another group
        ASSERT_FALSE(td::commands.empty());
        // Looks at the last command alone, so earlier notifications do not matter.
        const td::Command& last = td::commands.back();
        EXPECT_EQ(last.id, td::Blue);
        EXPECT_EQ(last.code, BN_CLICKED);
        EXPECT_EQ(last.control, item(td::Blue));
        tapCentre(item(td::Large));
    });
    feed.whenWaiting([] {
        EXPECT_TRUE(checked(td::Blue));
        EXPECT_FALSE(checked(td::Small));
        EXPECT_TRUE(checked(td::Large));
        // Checking from code acts at once, with no tap to dispatch, so the results are read in
        // this same step.
        CheckRadioButton(td::window, td::Red, td::Blue, td::Green);
        EXPECT_FALSE(checked(td::Blue));
        EXPECT_TRUE(checked(td::Green));
        EXPECT_TRUE(checked(td::Large));
    });
    closeWithOk();
    run();
}

TEST_F(DialogTest, CheckBoxesToggleOnEachTap)
{
    feed.whenWaiting([this] { tapCentre(item(td::Sound)); });
    feed.whenWaiting([this] {
        EXPECT_TRUE(checked(td::Sound));
        EXPECT_FALSE(checked(td::Autorun));
        // The second tap must clear the check again, which tells a toggle from a control that
        // merely sets it.
        tapCentre(item(td::Sound));
    });
    feed.whenWaiting([] {
        EXPECT_FALSE(checked(td::Sound));
        send(td::Autorun, BM_SETCHECK, BST_CHECKED);
        EXPECT_TRUE(checked(td::Autorun));
    });
    closeWithOk();
    run();
}

TEST_F(DialogTest, PushButtonsClickOnlyWhenReleasedOverThem)
{
    feed.whenWaiting([this] {
        RECT push = screenRect(item(td::Push));
        // Pressed 5 pixels inside the button and released 30 rows below it: the press is abandoned
        // and no command is sent.
        drag(push.left + 5, push.top + 5, push.left + 5, push.bottom + 30);
    });
    feed.whenWaiting([this] {
        EXPECT_TRUE(td::commands.empty());
        // The button gives up the capture even when the release lands elsewhere; otherwise it
        // would swallow the next tap, on Default.
        EXPECT_EQ(GetCapture(), nullptr);
        tapCentre(item(td::Default));
    });
    feed.whenWaiting([] {
        // One command in total, so the abandoned press did not send its own late.
        ASSERT_EQ(td::commands.size(), 1u);
        EXPECT_EQ(td::commands[0].id, td::Default);
        EXPECT_EQ(td::commands[0].control, item(td::Default));
    });
    closeWithOk();
    run();
}

TEST_F(DialogTest, AnEditAsksForTextWhileItHasTheFocusAndNoLongerOnceItGoes)
{
    feed.whenWaiting([this] {
        // Starts from a control that takes no text, so that the request seen later can come only
        // from the tap on the edit.
        SetFocus(item(td::Default));
        EXPECT_FALSE(host.wantsText());
        tapCentre(item(td::Name));
    });
    feed.whenWaiting([this] {
        EXPECT_TRUE(host.wantsText());
        SetFocus(item(td::Default));
        EXPECT_FALSE(host.wantsText());
        // Focus goes back first, so that the edit is destroyed while the host is still being asked
        // for text.
        SetFocus(item(td::Name));
        // Destroyed with the focus, the edit gets no WM_KILLFOCUS.
        DestroyWindow(item(td::Name));
        EXPECT_FALSE(host.wantsText());
    });
    closeWithOk();
    run();
}

TEST_F(DialogTest, LimitedEditTakesTypingAndGivesItBackWithGetLine)
{
    // Keys go to the focus as they arrive: type once the tap has focused the edit.
    feed.whenWaiting([this] { tapCentre(item(td::Name)); });
    feed.whenWaiting([this] { type(L"Alexander the Great"); });
    feed.whenWaiting([] {
        EXPECT_EQ(GetFocus(), item(td::Name));
        std::array<WCHAR, 20> line;
        line.fill(L'#');
        // EM_GETLINE reads the buffer's capacity from its first character, which the copied text
        // then overwrites.
        line[0] = 20;
        EXPECT_EQ(send(td::Name, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line.data())),
                  td::NameLimit);
        EXPECT_EQ(std::wstring(line.data(), 12), L"Alexander th");
        EXPECT_EQ(line[12], L'#');  // no terminator

        // Zeros stand in for the terminator that EM_GETLINE does not write, so the shorter copy
        // can be read as a string.
        line.fill(0);
        line[0] = 5;
        EXPECT_EQ(send(td::Name, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line.data())), 5);
        EXPECT_EQ(std::wstring(line.data()), L"Alexa");
    });
    // After the two VK_LEFT the caret stands between "lexander" and " t". The é goes in there,
    // VK_RIGHT steps over the space, and the "!" lands before the "t". Ten characters plus two
    // make 12, just within the limit.
    feed.whenWaiting([this] {
        keyPress(VK_HOME);
        keyPress(VK_DELETE);  // "lexander th"
        keyPress(VK_END);
        keyPress(VK_BACK);  // "lexander t"
        keyPress(VK_LEFT);
        keyPress(VK_LEFT);
        type(L"\x0100\x00E9");  // beyond 0xFF is not typed
        keyPress(VK_RIGHT);
        type(L"\x0007!");  // control characters are not either
    });
    feed.whenWaiting([] {
        std::array<WCHAR, 16> text{};
        EXPECT_EQ(GetDlgItemTextW(td::window, td::Name, text.data(), 16), 12u);
        EXPECT_EQ(std::wstring(text.data()), L"lexander\x00E9 !t");
    });
    closeWithOk();
    run();
}

TEST_F(DialogTest, EnterPressesTheDefaultButton)
{
    feed.whenWaiting([this] {
        tapCentre(item(td::Name));
        keyPress(VK_RETURN);
    });
    feed.whenWaiting([] {
        // A single click from the default button, though the edit was the one tapped. The dialog
        // is still open in this step, so that button does not end it.
        ASSERT_EQ(td::commands.size(), 1u);
        EXPECT_EQ(td::commands[0].id, td::Default);
        EXPECT_EQ(td::commands[0].code, BN_CLICKED);
    });
    closeWithOk();
    run();
}

TEST_F(DialogTest, EditScrollsSidewaysToKeepTheCaretInView)
{
    feed.whenWaiting([this] {
        // A limit of 0 lifts the template's 12 characters; otherwise the 60 typed below would be
        // cut.
        send(td::Name, EM_LIMITTEXT, 0);
        tapCentre(item(td::Name));
    });
    feed.whenWaiting([this] { type(std::wstring(60, L'W')); });
    feed.whenWaiting([this] {
        const Control& name = control(td::Name);
        EXPECT_EQ(name.edit.text.size(), 60u);
        EXPECT_GT(name.edit.firstShown, 0u);
        shell::WindowDC dc(item(td::Name));
        // Measures from the first character shown to the end, where the caret is: that part must
        // fit the control's width.
        int shownWidth = shell::textWidth(dc.dc(), name.edit.text.substr(name.edit.firstShown));
        EXPECT_LT(shownWidth, screenRect(item(td::Name)).right - screenRect(item(td::Name)).left);
        keyPress(VK_HOME);
    });
    feed.whenWaiting([this] {
        EXPECT_EQ(control(td::Name).edit.caret, 0u);
        EXPECT_EQ(control(td::Name).edit.firstShown, 0u);
        // A tap puts the caret at the nearest boundary: past two and a
        // third W's it goes after the second. Text starts inside the
        // 2-pixel edge and a 2-pixel margin.
        shell::WindowDC dc(item(td::Name));
        int w = shell::textWidth(dc.dc(), L"W");
        tapAt(item(td::Name), 4 + 2 * w + w / 3, 10);
    });
    feed.whenWaiting([] { EXPECT_EQ(control(td::Name).edit.caret, 2u); });
    closeWithOk();
    run();
}

TEST_F(DialogTest, MultiLineEditBreaksItsLinesAndScrolls)
{
    auto first = [] { return send(td::Rules, EM_GETFIRSTVISIBLELINE); };
    // The view shows 5 lines at once; its scroll bar is the right 13 pixels
    // inside the 2-pixel edge.
    auto bar = [](int y) {
        // A negative y counts up from the inner bottom edge, others down from the inner top. The x
        // is near the middle of the 13-pixel bar.
        RECT r = screenRect(item(td::Rules));
        return POINT{r.right - 2 - 6, y < 0 ? r.bottom - 2 + y : r.top + 2 + y};
    };
    feed.whenWaiting([this] {
        EXPECT_EQ(send(td::Rules, EM_GETLINECOUNT), td::RulesLines);
        std::array<WCHAR, 16> line{};
        line[0] = 16;
        EXPECT_EQ(send(td::Rules, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line.data())), 6);
        EXPECT_EQ(std::wstring(line.data()), L"Line 2");
        line.fill(0);
        line[0] = 16;
        EXPECT_EQ(send(td::Rules, EM_GETLINE, 2, reinterpret_cast<LPARAM>(line.data())), 6);
        EXPECT_EQ(std::wstring(line.data()), L"Line 3");

        RECT r = screenRect(item(td::Rules));
        // One notch towards the end moves the view by three lines.
        wheel((r.left + r.right) / 2, (r.top + r.bottom) / 2, -1);
    });
    // The steps hold first and bar by reference. Both outlive them, because run() is called before
    // this function returns.
    feed.whenWaiting([&, this] {
        EXPECT_EQ(first(), 3);
        // Within the 13 pixels of the down arrow, which moves one line: 3 to 4.
        POINT down = bar(-4);
        host.tap(down.x, down.y);
    });
    feed.whenWaiting([&, this] {
        EXPECT_EQ(first(), 4);
        // Past the arrow's 13 pixels, so on the track: a tap there moves a page of 5 lines, 4 to
        // 9.
        POINT track = bar(-20);  // the track below the thumb
        host.tap(track.x, track.y);
    });
    feed.whenWaiting([&, this] {
        EXPECT_EQ(first(), 9);
        POINT track = bar(16);  // the track above the thumb
        host.tap(track.x, track.y);
    });
    feed.whenWaiting([&, this] {
        EXPECT_EQ(first(), 4);
        POINT up = bar(3);
        host.tap(up.x, up.y);
    });
    feed.whenWaiting([&, this] {
        EXPECT_EQ(first(), 3);
        // The thumb sits at 3/25 of its way down the track: drag it to the end.
        RECT r = screenRect(item(td::Rules));
        int trackTop = r.top + 2 + 13;
        int trackBottom = r.bottom - 2 - 13;
        // The track lies between the two arrows. The 8-pixel thumb shortens its travel, and 25 is
        // the last first line, 30 lines less the 5 shown.
        int thumbTop = trackTop + (trackBottom - trackTop - 8) * 3 / 25;
        // Grabs the thumb at its middle and lets go 40 pixels past the track, so the position has
        // to stop at the last page.
        drag(bar(0).x, thumbTop + 4, bar(0).x, trackBottom + 40);
    });
    feed.whenWaiting([&, this] {
        EXPECT_EQ(first(), td::RulesLines - 5);
        EXPECT_EQ(GetCapture(), nullptr);
        RECT r = screenRect(item(td::Rules));
        wheel(r.left + 20, r.top + 20, 12);
    });
    feed.whenWaiting([&] { EXPECT_EQ(first(), 0); });
    closeWithOk();
    run();
}

TEST_F(DialogTest, PictureTakesTheSizeOfItsBitmap)
{
    feed.whenWaiting([] {
        // The control is measured on screen, so the size is the one it took after loading the
        // bitmap.
        RECT r = screenRect(item(td::Gem));
        EXPECT_EQ(r.right - r.left, 10);
        EXPECT_EQ(r.bottom - r.top, 9);
        EXPECT_EQ(pixel(r.left + 4, r.top + 4), 0xF800);  // the bitmap's red
    });
    closeWithOk();
    run();
}

TEST_F(DialogTest, LooksAsItsGoldenPicture)
{
    // The bar is part of the compared screen, so it must exist before the dialog opens.
    createMenuBar();
    feed.whenWaiting([this] {
        CheckRadioButton(td::window, td::Red, td::Blue, td::Green);
        send(td::Large, BM_SETCHECK, BST_CHECKED);
        send(td::Sound, BM_SETCHECK, BST_CHECKED);
        tapCentre(item(td::Name));
        RECT r = screenRect(item(td::Rules));
        wheel(r.left + 20, r.top + 20, -1);
    });
    feed.whenWaiting([this] {
        // Split in two because "e" is a hexadecimal digit: joined, the escape would read on as
        // \x00E9e.
        type(L"Ann\x00E9"
             L"e");
    });
    // Taken in a step of its own, once the loop has handled the typing and the scrolling.
    feed.whenWaiting([] { expectScreenIsGolden("dialog"); });
    closeWithOk();
    run();
}

}  // namespace

}  // namespace device
