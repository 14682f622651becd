// Message boxes: OK and Cancel, no "ok" in the navigation bar, wrapped text,
// and a box over a dialog.

#include "platform/device/screen.h"
#include "platform/device/shell/navigation_bar.h"
#include "platform/device/start.h"
#include "tests/platform/shell/shell_fixture.h"
#include "tests/platform/shell/test_dialog.h"

namespace device {

namespace {

class MessageBoxTest : public ShellTest {
protected:
    int ask(HWND owner, LPCWSTR text = L"Your current game will be lost.")
    {
        return MessageBoxW(owner, text, L"Confirm", MB_OKCANCEL | MB_ICONINFORMATION);
    }
    // The box, while its loop runs.
    static HWND box() { return GetForegroundWindow(); }
};

TEST_F(MessageBoxTest, ButtonsGiveTheirAnswer)
{
    struct Case {
        int button;
        int answer;
    };
    for (Case c : {Case{IDOK, IDOK}, Case{IDCANCEL, IDCANCEL}}) {
        feed.whenWaiting([this, c] {
            EXPECT_EQ(shell::titleWindow(box()), box());
            tapCentre(GetDlgItem(box(), c.button));
        });
        EXPECT_EQ(ask(mainWindow), c.answer);
        EXPECT_EQ(GetForegroundWindow(), mainWindow);
    }
}

// The bar's "ok" belongs to the main window and to done-button dialogs: a
// box answers only through its own buttons, so a habitual tap up there
// cannot confirm a question by accident.
TEST_F(MessageBoxTest, NavigationBarOffersNoOkForABox)
{
    feed.whenWaiting([this] {
        EXPECT_EQ(shell::okTarget(), nullptr);
        host.tap(222, 13);
    });
    feed.whenWaiting([this] {
        EXPECT_EQ(GetForegroundWindow(), box()) << "the box is still open";
        tapCentre(GetDlgItem(box(), IDCANCEL));
    });
    EXPECT_EQ(ask(mainWindow), IDCANCEL);
}

TEST_F(MessageBoxTest, LongTextWrapsIntoATallerBox)
{
    int heights[2] = {};
    LPCWSTR texts[2] = {L"Short.", L"A much longer text that cannot fit on one line of the box and "
                                   L"so is wrapped onto several lines."};
    for (int i = 0; i < 2; ++i) {
        feed.whenWaiting([this, &heights, i] {
            RECT r = screenRect(box());
            heights[i] = r.bottom - r.top;
            EXPECT_GE(r.top, 26);
            EXPECT_LE(r.bottom, MenuBarTop);
            tapCentre(GetDlgItem(box(), IDCANCEL));
        });
        ask(mainWindow, texts[i]);
    }
    EXPECT_GT(heights[1], heights[0]);
}

TEST_F(MessageBoxTest, BoxOverADialogGivesTheDialogBackItsTaps)
{
    namespace td = testdialog;
    int answer = 0;
    // Steps run in the innermost loop that waits: the second and third in
    // the box's, the rest in the dialog's.
    feed.whenWaiting([&] {
        answer = ask(td::window);
        EXPECT_EQ(GetForegroundWindow(), td::window);
        tapCentre(GetDlgItem(td::window, td::Sound));
    });
    feed.whenWaiting([this] {
        EXPECT_EQ(shell::titleWindow(box()), box());
        tapCentre(GetDlgItem(td::window, td::Red));  // above the box, on the disabled dialog
    });
    feed.whenWaiting([this] {
        expectScreenIsGolden("message_box");
        tapCentre(GetDlgItem(box(), IDCANCEL));
    });
    feed.whenWaiting([this] {
        EXPECT_EQ(SendDlgItemMessageW(td::window, td::Sound, BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(SendDlgItemMessageW(td::window, td::Red, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        host.tap(222, 13);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(programInstance(), &td::dialog, mainWindow, td::procedure, 0),
              IDOK);
    EXPECT_EQ(answer, IDCANCEL);
}

}  // namespace

}  // namespace device
