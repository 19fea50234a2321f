// Menus and TrackPopupMenu, chosen through the automation library.

#include "WindowTestSupport.h"

#include "automation/Automation.h"
#include "win/Menus.h"
#include "win/Resources.h"

#include <gtest/gtest.h>

using namespace testsupport;
using vela::automation::Session;

namespace {

// Builds menus with the Win32 menu calls and checks how items are looked up, changed and reported
// when the user picks one. The fixture gives each test a visible owner window whose class records
// its messages, so a test can tell a command returned by TrackPopupMenu from one that arrives as
// WM_COMMAND. TrackPopupMenu does not return until the menu is gone, so a test that opens one
// first registers a Session watcher, which runs when the popup opens and chooses or dismisses from
// inside that call.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        owner = CreateWindowExW(0, RecordingClass(), L"Owner", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
            nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        Reset();
        DestroyAllTopLevel();
    }
    HWND owner = nullptr;
};

} // namespace

TEST_F(MenuTest, ItemsByCommandAndByPosition)
{
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 10, L"&Open");
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING | MF_CHECKED, 20, L"4 Screens");
    // Attaching hands sub over to m: it dies with its item or with m, so the test itself destroys
    // only m.
    AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"Screen Division");
    // Inserting at position 0 moves the rest down by one: First, Open, separator, Screen Division.
    // That gives the count of 4 and puts the sub-menu at position 3.
    InsertMenuW(m, 0, MF_BYPOSITION | MF_STRING, 5, L"First");
    EXPECT_EQ(GetMenuItemCount(m), 4);
    EXPECT_EQ(GetMenuItemID(m, 0), 5u);
    // A pop-up item has no command id, which GetMenuItemID reports as -1, here seen as unsigned.
    EXPECT_EQ(GetMenuItemID(m, 3), 0xFFFFFFFFu);
    EXPECT_EQ(GetSubMenu(m, 3), sub);
    // By command the search reaches into sub-menus.
    EXPECT_EQ(GetMenuState(m, 20, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EnableMenuItem(m, 10, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_EQ(GetMenuState(m, 10, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    CheckMenuItem(m, 20, MF_BYCOMMAND | MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(m, 20, MF_BYCOMMAND) & MF_CHECKED, 0u);
    // The new id replaces the old one, so from here on the item is found under 11 and no longer
    // under 10.
    ModifyMenuW(m, 10, MF_BYCOMMAND | MF_STRING, 11, L"Open again");
    wchar_t text[32];
    GetMenuStringW(m, 11, text, 32, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"Open again");
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    info.dwItemData = 77;
    SetMenuItemInfoW(m, 11, FALSE, &info);
    // Cleared so that the 77 checked below can only have come from the menu, not from what was
    // left in the struct.
    info.dwItemData = 0;
    GetMenuItemInfoW(m, 11, FALSE, &info);
    EXPECT_EQ(info.dwItemData, 77u);
    EXPECT_TRUE(DeleteMenu(m, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub)); // deleting a pop-up item destroys its menu
    EXPECT_EQ(GetMenuState(m, 99, MF_BYCOMMAND), 0xFFFFFFFFu);
    DestroyMenu(m);
}

TEST_F(MenuTest, CommandChosenFromTrackPopupMenu)
{
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 301, L"Close Window");
    AppendMenuW(m, MF_STRING | MF_GRAYED, 302, L"Snapshot");
    AppendMenuW(m, MF_STRING, 303, L"Full Screen\tF11");
    Session ui;
    int shown = 0;
    const int first = ui.WhenWindowOpens(L"", [&](HWND popup) {
        wchar_t cls[16];
        GetClassNameW(popup, cls, 16);
        // #32768 is the system's window class for pop-up menus; the check keeps other windows out
        // of the count.
        if (std::wstring(cls) != L"#32768")
            return;
        ++shown;
        // A failed choice has to leave the menu open, or the next line would have nothing to
        // choose from.
        EXPECT_FALSE(ui.ChooseMenuItem(L"No such item"));
        // Chosen by its label alone, without the tab and the shortcut text that the item also
        // carries.
        ui.ChooseMenuItem(L"Full Screen");
    });
    // With TPM_RETURNCMD the BOOL holds the id of the chosen item, not just true or false.
    const BOOL chosen = TrackPopupMenu(m, TPM_RETURNCMD | TPM_LEFTALIGN, 150, 150, 0, owner, nullptr);
    EXPECT_EQ(chosen, 303);
    EXPECT_EQ(shown, 1);
    auto seen = MessagesOf(owner);
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_INITMENUPOPUP), seen.end());

    // Without TPM_RETURNCMD the command comes as WM_COMMAND; a grayed item cannot be chosen.
    ui.RemoveWatcher(first);
    // The first watcher had to go before this one is added, or it would choose Full Screen in the
    // second menu too.
    ui.WhenWindowOpens(L"", [&](HWND popup) {
        if (popup != ui.OpenPopupMenu())
            return;
        // The grayed item is tried first: if it were accepted, the owner would get 302 and the
        // loop below would fail.
        ui.ChooseMenuCommand(302);
        ui.ChooseMenuCommand(301);
    });
    Log().clear();
    EXPECT_TRUE(TrackPopupMenu(m, TPM_LEFTALIGN, 150, 150, 0, owner, nullptr));
    // Lets a posted WM_COMMAND reach the owner's window procedure before the log is read.
    ui.Pump();
    bool got = false;
    for (auto& r : Log())
        if (r.hwnd == owner && r.message == WM_COMMAND) {
            EXPECT_EQ(LOWORD(r.wParam), 301);
            // Without this flag the loop would also pass when no WM_COMMAND came at all.
            got = true;
        }
    EXPECT_TRUE(got);
    DestroyMenu(m);
}

TEST_F(MenuTest, ClickOutsideOrEscapeDismissesWithNoCommand)
{
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 1, L"One");
    Session ui;
    ui.WhenWindowOpens(L"", [&](HWND popup) {
        // The menu opens at 150,150 and extends right and down from there, so a click at 5,5 falls
        // outside it.
        if (popup == ui.OpenPopupMenu())
            ui.Click(POINT{5, 5});
    });
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
    Session keys;
    keys.WhenWindowOpens(L"", [&](HWND popup) {
        if (popup == keys.OpenPopupMenu())
            keys.DismissMenu();
    });
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
    DestroyMenu(m);
}

TEST_F(MenuTest, LoadMenuBuildsFromTheResourceTable)
{
    MenuTemplate t;
    t.id = 9137;
    t.name = L"TestRightMenu";
    // The last field holds an item's children, so Screens becomes a sub-menu with the single
    // checked item 11.
    t.items = {MenuItemTemplate{L"Close", 1, 0, {}}, MenuItemTemplate{L"", 0, MF_SEPARATOR, {}},
        MenuItemTemplate{L"Screens", 0, MF_POPUP, {MenuItemTemplate{L"1", 11, MF_CHECKED, {}}}}};
    RegisterMenuTemplate(t);
    HMENU m = LoadMenuW(nullptr, MAKEINTRESOURCEW(9137));
    ASSERT_TRUE(m);
    EXPECT_EQ(GetMenuItemCount(m), 3);
    HMENU sub = GetSubMenu(m, 2);
    ASSERT_TRUE(sub);
    EXPECT_EQ(GetMenuItemID(sub, 0), 11u);
    EXPECT_EQ(GetMenuState(m, 11, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(4242)), nullptr);
    DestroyMenu(m);
}
