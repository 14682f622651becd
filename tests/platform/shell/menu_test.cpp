// The menu bar: its description, its popups, WM_INITMENUPOPUP before a
// popup opens, WM_COMMAND for a chosen item, and DeleteMenu.

#include "platform/device/screen.h"
#include "platform/device/shell/menu_bar.h"
#include "platform/device/shell/popup_menu.h"
#include "platform/device/start.h"
#include "tests/platform/shell/shell_fixture.h"

namespace device {

namespace {

using namespace fixture;

TEST(BarDescription, ReadsEveryButtonAndRejectsShortData)
{
    // Two header words, the menu id and the button count, then seven words a button, starting with
    // image, command, state, style and string id and ending with the submenu index. That makes 16
    // words in all.
    const WORD words[] = {102, 2, static_cast<WORD>(I_IMAGENONE), 40004, 4, 0x18, 40006,
                          0,   0, static_cast<WORD>(I_IMAGENONE), 40001, 4, 0x18, 104,
                          0,   1};
    shell::BarDescription description;
    ASSERT_TRUE(shell::parseBarDescription(words, sizeof words, &description));
    EXPECT_EQ(description.menuId, 102);
    ASSERT_EQ(description.buttons.size(), 2u);
    // I_IMAGENONE is negative and stored as an unsigned word, so the parser must restore its sign.
    EXPECT_EQ(description.buttons[0].image, I_IMAGENONE);
    EXPECT_EQ(description.buttons[0].command, 40004);
    EXPECT_EQ(description.buttons[0].state, TBSTATE_ENABLED);
    EXPECT_EQ(description.buttons[0].style, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE);
    EXPECT_EQ(description.buttons[1].stringId, 104);
    EXPECT_EQ(description.buttons[1].submenu, 1);

    // One word short: the last button is incomplete, and the whole description is refused rather
    // than cut to one button.
    EXPECT_FALSE(shell::parseBarDescription(words, sizeof words - 2, &description));
    // Three bytes do not even hold the two header words.
    EXPECT_FALSE(shell::parseBarDescription(words, 3, &description));
    EXPECT_FALSE(shell::parseBarDescription(nullptr, 0, &description));
}

// No modal loop runs here: taps wait in the queue until a test calls pump(), so the state between
// a tap and its handling can be checked too.
class MenuTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        bar = createMenuBar();
        // A fatal failure in SetUp skips the test body, so the tests can use bar unchecked.
        ASSERT_NE(bar, nullptr);
    }
    static void pump()
    {
        MSG message{};
        // Ends once the queue is empty, including messages that the dispatched ones post
        // meanwhile.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
    }
    HMENU submenu(UINT command) const
    {
        // The bar finds the menu by its button's command and answers null for a command it does
        // not have.
        return reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, command));
    }
    // Opens the File popup and returns it.
    HWND openFile()
    {
        tapAt(bar, 10, 13);
        pump();
        // An open popup holds the capture, which is how its window is found; null means that none
        // opened.
        return GetCapture();
    }
    // A tap on the middle of the popup's item at a position.
    void tapItem(HWND popup, int position)
    {
        // Reads the menu as it stands now, so positions stay right after a DeleteMenu.
        HMENU menu = submenu(FileButton);
        int top = shell::PopupBorder;
        for (int i = 0; i < position; ++i) {
            // Separators have id 0 and a height of their own. For position 2 of the File menu, top
            // becomes the border plus two item heights.
            top += GetMenuItemID(menu, i) == 0 ? shell::PopupSeparatorHeight
                                               : shell::popupItemHeight();
        }
        int height = GetMenuItemID(menu, position) == 0 ? shell::PopupSeparatorHeight
                                                        : shell::popupItemHeight();
        tapAt(popup, 20, top + height / 2);
        pump();
    }
    std::vector<UINT> commands() const
    {
        std::vector<UINT> ids;
        for (const MainMessage& m : mainMessages(WM_COMMAND)) {
            // The low word carries the item's command; the ids stay in the order received.
            ids.push_back(LOWORD(m.wParam));
        }
        return ids;
    }

    HWND bar = nullptr;
};

TEST_F(MenuTest, BarIsAWindowOfItsOwnOverTheBottomRows)
{
    RECT rect = screenRect(bar);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, MenuBarTop);
    EXPECT_EQ(rect.right, ScreenWidth);
    EXPECT_EQ(rect.bottom, ScreenHeight);
    EXPECT_EQ(shell::menuBarOwner(bar), mainWindow);

    // A tap on it waits in its queue, where it can be peeked.
    tapAt(bar, 100, 10);
    MSG message{};
    // PM_NOREMOVE: the tap is seen in the queue but stays there undispatched.
    ASSERT_TRUE(PeekMessageW(&message, bar, 0, 0xFFFF, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_LBUTTONDOWN);
}

TEST_F(MenuTest, MalformedOrMissingDescriptionsMakeNoBar)
{
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = mainWindow;
    info.hInstRes = programInstance();
    info.nToolBarId = BadBarId;
    EXPECT_FALSE(SHCreateMenuBar(&info));
    // An id with no description, as against the malformed one above.
    info.nToolBarId = 999;
    EXPECT_FALSE(SHCreateMenuBar(&info));
    EXPECT_FALSE(SHCreateMenuBar(nullptr));
    // The failed calls left the caller's structure without a bar handle.
    EXPECT_EQ(info.hwndMB, nullptr);
}

TEST_F(MenuTest, ChosenItemReachesTheOwnerAfterInitMenuPopup)
{
    HWND popup = openFile();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(shell::popupMenuOwner(popup), mainWindow);
    auto init = mainMessages(WM_INITMENUPOPUP);
    ASSERT_EQ(init.size(), 1u);
    // The message names the very menu that the bar hands out, so a handler can change it before it
    // is shown.
    EXPECT_EQ(reinterpret_cast<HMENU>(init[0].wParam), submenu(FileButton));
    RECT rect = screenRect(popup);
    // The popup opens upwards, its bottom edge resting on the top of the bar.
    EXPECT_EQ(rect.bottom, MenuBarTop);
    EXPECT_EQ(rect.left, 0);

    tapItem(popup, 1);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(commands(), std::vector<UINT>{Save});
    // The command came after the popup's own WM_INITMENUPOPUP.
    std::size_t initAt = 0;
    std::size_t commandAt = 0;
    // Compares places in the full record of messages, since lists filtered by message lose the
    // order between two kinds.
    for (std::size_t i = 0; i < received.size(); ++i) {
        if (received[i].message == WM_INITMENUPOPUP) {
            initAt = i;
        }
        if (received[i].message == WM_COMMAND) {
            commandAt = i;
        }
    }
    EXPECT_LT(initAt, commandAt);
}

TEST_F(MenuTest, SeparatorsAndTapsOutsideChooseNothing)
{
    HWND popup = openFile();
    // A separator takes the tap without choosing anything, and the popup stays open for another
    // try.
    tapItem(popup, 2);  // the separator
    EXPECT_TRUE(IsWindow(popup));
    tapAt(mainWindow, 200, 40);
    pump();
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(mainMessages(WM_LBUTTONDOWN).empty());  // the popup took that tap
}

TEST_F(MenuTest, ItemDeletedBeforeTheMenuOpensIsGoneFromIt)
{
    // Runs during WM_INITMENUPOPUP, before the popup is laid out, so Save moves up to position 0.
    onInitMenuPopup = [](HMENU menu) { DeleteMenu(menu, Open, MF_BYCOMMAND); };
    HWND popup = openFile();
    EXPECT_EQ(GetMenuItemCount(submenu(FileButton)), 3);
    tapItem(popup, 0);
    EXPECT_EQ(commands(), std::vector<UINT>{Save});

    // For the rest of the run.
    onInitMenuPopup = nullptr;
    popup = openFile();
    tapItem(popup, 0);
    EXPECT_EQ(commands(), (std::vector<UINT>{Save, Save}));
}

TEST_F(MenuTest, ItemsAreReadAndDeletedByCommandOrPosition)
{
    HMENU file = submenu(FileButton);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(submenu(12345), nullptr);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 0), Open);
    EXPECT_EQ(GetMenuItemID(file, 2), 0u);  // separator
    // Four items have positions 0 to 3. An invalid position gives -1, which differs from a
    // separator's 0.
    EXPECT_EQ(GetMenuItemID(file, 4), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuItemID(file, -1), static_cast<UINT>(-1));

    EXPECT_TRUE(DeleteMenu(file, 2, MF_BYPOSITION));
    // Quit moved from position 3 to 2 when the separator went, so position 3 below no longer
    // exists.
    EXPECT_EQ(GetMenuItemID(file, 2), Quit);
    EXPECT_FALSE(DeleteMenu(file, 3, MF_BYPOSITION));
    EXPECT_TRUE(DeleteMenu(file, Quit, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(file, Quit, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(file), 2);
    // Deleting from one submenu leaves the bar's other one as it was.
    EXPECT_EQ(GetMenuItemCount(submenu(HelpButton)), 1);

    // A handle that names no menu changes and reads nothing.
    EXPECT_FALSE(DeleteMenu(nullptr, Open, MF_BYCOMMAND));
    // A window's handle is not a menu's: the count is -1, not 0, which would mean an empty menu.
    EXPECT_EQ(GetMenuItemCount(reinterpret_cast<HMENU>(bar)), -1);
    EXPECT_EQ(GetMenuItemID(nullptr, 0), static_cast<UINT>(-1));
}

TEST_F(MenuTest, DestroyingTheOwnerTakesTheBarAndItsMenus)
{
    // Fetched first, because the bar that answers for it is about to be destroyed.
    HMENU file = submenu(FileButton);
    openFile();
    DestroyWindow(mainWindow);
    EXPECT_FALSE(IsWindow(bar));
    // The popup was open at that moment; it must go as well and release the capture.
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetMenuItemCount(file), -1);
}

TEST_F(MenuTest, HeldItemLooksAsItsGoldenPicture)
{
    HWND popup = openFile();
    // The stylus held on "Save": its highlight.
    RECT rect = screenRect(popup);
    // Only the press is pushed, with no release, so the item stays highlighted and is not chosen.
    // One and a half item heights below the border is the middle of the second item.
    host.push(pointer(InputEvent::Kind::PointerDown, rect.left + 20,
                      rect.top + shell::PopupBorder + shell::popupItemHeight() * 3 / 2));
    pump();
    expectScreenIsGolden("popup");
}

}  // namespace

}  // namespace device
