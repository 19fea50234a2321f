/*
 * Drives the system message window on a simulated site, with a host that records what the window
 * asks of the program. Entries are put straight into the window's event map by key; showing a tab
 * turns them into rows, and each row carries its key as item data, which is how a click or a menu
 * command finds its entry again. Device and channel names come from the organisation cache, so the
 * site has to be connected and the cache rebuilt before the window is made. Clicks go through real
 * screen positions, and the results are read from the list, its row styles, the event map and the
 * recorded alarm items.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "alarm/centre/SystemTextInfoDlg.h"
#include "alarm/engine/AlarmCmd.h"
#include "automation/Automation.h"
#include "model/OrganizationCache.h"
#include "model/OrganizationSource.h"
#include "platform/corvex/tests/site/SiteFixture.h"
#include "res/SystemTextResources.h"
#include "win/Menus.h"
#include "win/Utf.h"

namespace {

// Stands in for the program around the window. It keeps a copy of each posted item and the window
// last registered, which becomes null again when the window is destroyed.
class RecordingHost : public ISystemTextHost {
public:
    COrganizationCache* OrganizationCache() override { return cache; }
    // The leading "~" marks each text that went through translation, so a test can tell it from
    // one shown as it is.
    CString Translate(const wchar_t* key) override { return CString(L"~") + key; }
    void PostAlarmItem(const tagAlarmCmd& item) override { posted.push_back(item); }
    void RegisterSystemTextWindow(CSystemTextInfoDlg* window) override { slot = window; }

    COrganizationCache* cache = nullptr;
    std::vector<tagAlarmCmd> posted;
    CSystemTextInfoDlg* slot = nullptr;
};

// The row styles are the list's own; the test reads them as the drawing does.
class StyleProbe : public CProcessListCtrl {
public:
    // Gives 1 for an unread row, 0 for a read one and -1 if the row has no style at all, so a
    // missing style does not pass for read. The member pointer formed in the derived class applies
    // to any list of the base type.
    static int Bold(CProcessListCtrl& list, int row)
    {
        auto& styles = list.*(&StyleProbe::rowStyles);
        auto found = styles.find(row);
        return found != styles.end() ? found->second.bold : -1;
    }
    // A row without a style gives all bits set, which is none of the colours expected below. The
    // column is used as an index unchecked and must be one of the list's own.
    static COLORREF Colour(CProcessListCtrl& list, int row, int column)
    {
        auto& styles = list.*(&StyleProbe::rowStyles);
        auto found = styles.find(row);
        return found != styles.end() ? found->second.firstColour[column] : COLORREF(-1);
    }
};

// key is both the place in the event map and the row's item data, and tab says which tab lists the
// entry, independent of its kind. The read mark keeps its default, so a fresh entry counts as
// unread.
SystemTextEntry Entry(int key, const char* device, int channel, int kind, int start, int tab, const wchar_t* time)
{
    SystemTextEntry entry;
    CopyFixedText(entry.deviceId, device);
    entry.channel = channel;
    entry.kind = kind;
    entry.start = start;
    entry.tab = tab;
    entry.key = key;
    entry.timeText = time;
    return entry;
}

class SystemTextList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window's resources have to be registered before the dialog is created from them.
        RegisterSystemTextResources();
        ASSERT_TRUE(site.LoginAndConnect());
        ASSERT_TRUE(site.WaitFor(403, 7));
        // Rebuilt only after the site has delivered its devices; names are looked up here, and an
        // entry whose device is not found gets no row.
        cache.Rebuild();
        host.cache = &cache;
        ASSERT_TRUE(dialog.Create());
        // The window is given a size and shown because the tests click on rows and tabs by screen
        // position.
        dialog.SetWindowPos(nullptr, 40, 40, 600, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
        ui.Pump();
    }

    void TearDown() override
    {
        // Two tests end with the window in different states, and one destroys it itself, so the
        // handle is checked first.
        if (dialog.GetSafeHwnd() != nullptr)
            dialog.DestroyWindow();
    }

    // Adds to the entries already there and replaces one with the same key; it does not clear the
    // map. ShowTab(0) then builds the rows anew for the tab of all messages.
    void Feed(std::vector<SystemTextEntry> entries)
    {
        for (const SystemTextEntry& entry : entries)
            dialog.events[entry.key] = entry;
        dialog.ShowTab(0);
        ui.Pump();
    }

    POINT RowPoint(int row)
    {
        CRect rect;
        dialog.list.GetItemRect(row, &rect, LVIR_BOUNDS);
        // The first column is 80 wide and the second 140, so 120 from the left edge lands in the
        // time column of the row.
        CPoint point(rect.left + 120, rect.CenterPoint().y);
        dialog.list.ClientToScreen(&point);
        return point;
    }

    // A right click on a row; the menu it opens, if any, is answered by the action.
    HMENU RightClickRow(int row, const std::function<void()>& onMenu = {})
    {
        // Stays null if no menu opens, so the return value also answers whether the row has a
        // menu.
        HMENU shown = nullptr;
        // Set before the click because a popup menu runs its own message loop and has to be
        // answered from inside it.
        const int watcher = ui.WhenWindowOpens(L"", [&](HWND window) {
            if (window != ui.OpenPopupMenu())
                return;
            // The popup window is asked for its menu handle, which a test can compare with the
            // window's own submenu.
            shown = reinterpret_cast<HMENU>(::SendMessageW(window, MN_GETHMENU, 0, 0));
            Shot("system_text_menu.png", nullptr);
            if (onMenu)
                onMenu();
            else
                ui.DismissMenu();
        });
        ui.RightClick(RowPoint(row));
        ui.Pump();
        // The watcher refers to local variables of this call and must not outlive it.
        ui.RemoveWatcher(watcher);
        return shown;
    }

    void Select(int row) { dialog.list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED); }

    // Reads the texts from top to bottom, so a comparison checks order and number of rows as well
    // as content.
    std::vector<CString> Column(int column)
    {
        std::vector<CString> texts;
        for (int row = 0; row < dialog.list.GetItemCount(); ++row)
            texts.push_back(dialog.list.GetItemText(row, column));
        return texts;
    }

    void Shot(const char* name, HWND window)
    {
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(ui.Screenshot(window, std::string(folder) + "/" + name));
        }
    }

    // Each of these members uses the ones above it: source the site, cache the source, dialog the
    // host. Destruction runs the other way round, so the order has to stay.
    SiteFixture site;
    CorvexOrganizationSource source{site.corvex};
    COrganizationCache cache{&source};
    RecordingHost host;
    CSystemTextInfoDlg dialog{host};
    vela::automation::Session ui;
};

TEST_F(SystemTextList, MadeWithItsColumnsTabsAndMenuAndHeldInTheProgramsSlot)
{
    EXPECT_EQ(host.slot, &dialog);
    EXPECT_EQ(dialog.GetParent(), nullptr);
    CString caption;
    dialog.GetWindowText(caption);
    EXPECT_EQ(caption, CString(L"~消息"));

    const wchar_t* columns[] = {L"~NO.", L"~时间", L"~事件描述"};
    const int widths[] = {80, 140, 330};
    for (int column = 0; column < 3; ++column) {
        wchar_t text[64] = {};
        LVCOLUMNW info{};
        info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        info.pszText = text;
        info.cchTextMax = 64;
        ASSERT_TRUE(dialog.list.GetColumn(column, &info));
        EXPECT_STREQ(text, columns[column]);
        EXPECT_EQ(info.cx, widths[column]);
        // The format word can carry other flags as well, so only its alignment bits are compared.
        EXPECT_EQ(info.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
    }
    // The position of a tab is the number an entry carries in its tab field; 3, for example, is
    // "~移动侦测".
    const wchar_t* tabs[] = {L"~所有信息", L"~视频丢失", L"~视频遮挡", L"~移动侦测", L"~外部报警"};
    ASSERT_EQ(dialog.tabs.GetItemCount(), 5);
    for (int tab = 0; tab < 5; ++tab) {
        wchar_t text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        ASSERT_TRUE(dialog.tabs.GetItem(tab, &item));
        EXPECT_STREQ(text, tabs[tab]);
    }
    EXPECT_EQ(dialog.tabs.GetCurSel(), 0);

    // The menu's texts are not translated.
    HMENU popup = ::GetSubMenu(dialog.menuBar.GetSafeHmenu(), 0);
    ASSERT_NE(popup, nullptr);
    wchar_t text[64] = {};
    ::GetMenuStringW(dialog.menuBar.GetSafeHmenu(), 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&File");
    // The commands are looked up by number: 10014 confirms the alarm and 10015 runs its linkage.
    // The tests below send the same numbers directly.
    ASSERT_EQ(::GetMenuItemCount(popup), 2);
    EXPECT_EQ(::GetMenuItemID(popup, 0), 10014u);
    EXPECT_EQ(::GetMenuItemID(popup, 1), 10015u);
    ::GetMenuStringW(popup, 10014, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"确认报警");
    ::GetMenuStringW(popup, 10015, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"执行联动");

    dialog.DestroyWindow();
    EXPECT_EQ(host.slot, nullptr) << "a destroyed window leaves the slot";
}

TEST_F(SystemTextList, LinesNameTheDeviceAndChannelInTheColoursOfTheirKind)
{
    struct Case {
        SystemTextEntry entry;
        const wchar_t* description;  // null: not listed
        COLORREF colour;
    };
    // Start 1 reads as an alarm, while 0 and 2 both read as an alarm that is over. The kind
    // chooses the label and the colour, written as blue, green, red: 0x0000FF is red and 0xFF0000
    // blue. Kind 2 looks its number up among the alarm inputs, which is why channel 3 is "Panic
    // button".
    const Case cases[] = {
        {Entry(1, "1001", 1, 1, 1, 1, L"08:00:01"), L"报警(视频丢失)! 设备: Lobby DVR, 通道: Reception", 0x005E00},
        {Entry(2, "1001", 3, 2, 0, 4, L"08:00:02"), L"报警消失(外部报警)! 设备: Lobby DVR, 通道: Panic button",
         0x0000FF},
        // A camera's channel is the camera itself, whatever the number.
        {Entry(3, "1003", 5, 3, 1, 3, L"08:00:03"), L"报警(移动侦测)! 设备: Gate camera, 通道: Gate camera", 0x009B9B},
        {Entry(4, "1002", 15, 4, 2, 2, L"08:00:04"), L"报警消失(视频遮挡)! 设备: Warehouse NVR, 通道: Fence west",
         0xFF0000},
        {Entry(5, "9999", 0, 1, 1, 1, L"08:00:05"), nullptr, 0},   // not in the organisation
        {Entry(6, "1001", 40, 1, 1, 1, L"08:00:06"), nullptr, 0},  // no such channel
        {Entry(7, "1001", 9, 2, 1, 4, L"08:00:07"), nullptr, 0},   // no such alarm input
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.key);
        // Map and list are both emptied, so each listed case lands in row 0 with the number 1.
        dialog.events.clear();
        dialog.list.DeleteAllRows();
        // The row is built from the argument alone, as the event map is empty here. The result
        // tells whether a row was added, and an unknown device or channel leaves the list as it
        // was.
        EXPECT_EQ(dialog.AddEventRow(c.entry), c.description != nullptr);
        if (c.description == nullptr) {
            EXPECT_EQ(dialog.list.GetItemCount(), 0);
            continue;
        }
        ASSERT_EQ(dialog.list.GetItemCount(), 1);
        EXPECT_EQ(dialog.list.GetItemText(0, 0), CString(L"1"));
        EXPECT_EQ(dialog.list.GetItemText(0, 1), CString(c.entry.timeText));
        EXPECT_EQ(dialog.list.GetItemText(0, 2), CString(c.description));
        // The key in the item data is the only link from a row back to its entry, since the row
        // numbers change with the tab.
        EXPECT_EQ(dialog.list.GetItemData(0), static_cast<DWORD_PTR>(c.entry.key));
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(StyleProbe::Colour(dialog.list, 0, column), c.colour) << column;
        EXPECT_EQ(StyleProbe::Bold(dialog.list, 0), 1) << "unread";
    }
}

TEST_F(SystemTextList, TabsListTheirOwnEntriesInKeyOrderAndNumberTheRows)
{
    // Fed out of order on purpose: the rows have to follow the keys. Key 30 is video loss but
    // belongs to tab 3, and key 20 is motion but belongs to tab 1, so a filter by kind would show
    // the wrong rows.
    Feed({Entry(30, "1001", 0, 1, 1, 3, L"30"), Entry(10, "1001", 1, 3, 1, 3, L"10"),
          Entry(20, "1001", 2, 3, 1, 1, L"20"), Entry(40, "9999", 0, 3, 1, 3, L"40"),
          Entry(50, "1003", 0, 4, 0, 2, L"50")});
    EXPECT_EQ(Column(1), (std::vector<CString>{L"10", L"20", L"30", L"50"})) << "9999 left the organisation";

    // The user picks "移动侦测": the entries of tab 3 only, whatever their kind.
    RECT tab3{};
    ::SendMessageW(dialog.tabs.GetSafeHwnd(), TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&tab3));
    // A click in the middle of the tab makes the control report the change itself, where a direct
    // ShowTab call would bypass that path.
    CPoint point((tab3.left + tab3.right) / 2, (tab3.top + tab3.bottom) / 2);
    dialog.tabs.ClientToScreen(&point);
    ui.Click(point);
    ui.Pump();
    EXPECT_EQ(dialog.tabs.GetCurSel(), 3);
    // Tab 3 holds the keys 10, 30 and 40; 40 drops out because device 9999 is unknown. The row
    // numbers start again at 1 without a gap.
    EXPECT_EQ(Column(1), (std::vector<CString>{L"10", L"30"}));
    EXPECT_EQ(Column(0), (std::vector<CString>{L"1", L"2"}));
    EXPECT_EQ(dialog.list.GetItemText(1, 2), CString(L"报警(视频丢失)! 设备: Lobby DVR, 通道: Main entrance"));

    dialog.ShowTab(4);
    EXPECT_EQ(dialog.list.GetItemCount(), 0);
    dialog.ShowTab(0);
    EXPECT_EQ(dialog.list.GetItemCount(), 4);
}

TEST_F(SystemTextList, ClicksMarkLinesReadAndOnlyAlarmLinesOpenTheMenu)
{
    Feed({Entry(1, "1001", 0, 1, 1, 1, L"08:00:01"), Entry(2, "1001", 1, 1, 0, 1, L"08:00:02"),
          Entry(3, "1001", 2, 3, 1, 3, L"08:00:03")});
    ASSERT_EQ(dialog.list.GetItemCount(), 3);

    // An alarm-cleared line: read, no menu.
    EXPECT_EQ(RightClickRow(1), nullptr);
    // Row 1 shows key 2. The mark is kept in the event map and the bold face in the list, so both
    // are checked after each click.
    EXPECT_EQ(dialog.events[2].read, 1);
    EXPECT_EQ(StyleProbe::Bold(dialog.list, 1), 0);
    EXPECT_EQ(StyleProbe::Bold(dialog.list, 0), 1) << "the other lines stay unread";

    // An alarm line: read, and the "&File" menu.
    EXPECT_EQ(RightClickRow(0), ::GetSubMenu(dialog.menuBar.GetSafeHmenu(), 0));
    EXPECT_EQ(dialog.events[1].read, 1);
    EXPECT_EQ(StyleProbe::Bold(dialog.list, 0), 0);

    // A left click reads a line too, and a new view of the tab keeps it read.
    ui.Click(RowPoint(2));
    ui.Pump();
    EXPECT_EQ(dialog.events[3].read, 1);
    // Showing the tab again builds new rows, so the plain face can only come from the marks kept
    // in the event map.
    dialog.ShowTab(0);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(StyleProbe::Bold(dialog.list, row), 0) << row;
    // The menu opened above was dismissed, and reading a line alone sends nothing to the engine.
    EXPECT_TRUE(host.posted.empty());
}

TEST_F(SystemTextList, MenuCommandsPostTheSelectedAlarmToTheEngine)
{
    Feed({Entry(7, "1001", 3, 2, 1, 4, L"08:00:01"), Entry(8, "1002", 6, 3, 1, 3, L"08:00:02")});

    // Nothing selected: nothing goes out.
    for (UINT command : {10014u, 10015u})
        dialog.SendMessage(WM_COMMAND, command, 0);
    EXPECT_TRUE(host.posted.empty());

    struct Case {
        int row;
        const wchar_t* item;
        std::int32_t state;
        const char* device;
        std::int32_t kind;
        std::int32_t channel;
    };
    // Row 1 is key 8 and row 0 is key 7, so each command is checked against a different alarm.
    // Confirming posts the confirmed state, running the linkage the started one.
    const Case cases[] = {
        {1, L"确认报警", ALARM_STATE_CONFIRMED, "1002", 3, 6},
        {0, L"执行联动", ALARM_STATE_STARTED, "1001", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        host.posted.clear();
        // The command acts on the selected row, so the left click selects it before the menu is
        // opened.
        ui.Click(RowPoint(c.row));
        ui.Pump();
        ASSERT_NE(RightClickRow(c.row, [&] { EXPECT_TRUE(ui.ChooseMenuItem(c.item)); }), nullptr);
        ui.Pump();
        // Exactly one item may go out per choice. Its device, kind and channel come from the
        // entry, the state from the command.
        ASSERT_EQ(host.posted.size(), 1u);
        const tagAlarmCmd& item = host.posted[0];
        EXPECT_EQ(item.type, ALARM_ITEM_ALARM);
        EXPECT_EQ(item.a, c.kind);
        EXPECT_EQ(item.b, c.state);
        EXPECT_STREQ(item.firstText, c.device);
        EXPECT_EQ(item.channel, c.channel);
        EXPECT_EQ(item.mode, 0);
        EXPECT_EQ(item.sourceKind, 0);
        EXPECT_EQ(item.secondText[0], '\0');
    }

    // A selected row whose entry is gone posts nothing.
    host.posted.clear();
    Select(0);
    // The row stays in the list with 7 as its item data, but the entry behind it is gone. The
    // command has to notice the failed lookup and not post an empty alarm.
    dialog.events.erase(7);
    dialog.SendMessage(WM_COMMAND, 10014, 0);
    EXPECT_TRUE(host.posted.empty());
}

TEST_F(SystemTextList, SizingKeepsTheWholeListBelowTheStripAndClosingHides)
{
    CRect client;
    dialog.GetClientRect(&client);
    // Window rectangles are in screen coordinates; converting them to the dialog's client area
    // makes them comparable with its client size.
    auto placed = [&](CWnd& child) {
        CRect rect;
        child.GetWindowRect(&rect);
        dialog.ScreenToClient(&rect);
        return rect;
    };
    // The tab strip takes the top 25 pixels over the full width, and the list the rest down to the
    // lower edge.
    EXPECT_EQ(placed(dialog.tabs), CRect(0, 0, client.Width(), 25));
    EXPECT_EQ(placed(dialog.list), CRect(0, 25, client.Width(), client.Height())) << "its bottom is not cut off";

    Feed({Entry(1, "1001", 0, 1, 1, 1, L"2026-12-12 08:00:01"), Entry(2, "1001", 1, 1, 0, 1, L"2026-12-12 08:00:07"),
          Entry(3, "1003", 0, 3, 1, 3, L"2026-12-12 08:01:15"), Entry(4, "1001", 2, 2, 1, 4, L"2026-12-12 08:02:40"),
          Entry(5, "1002", 4, 4, 1, 2, L"2026-12-12 08:03:05")});
    // Rows 1 and 2 are marked directly, so the screenshot shows read and unread lines side by
    // side.
    dialog.MarkRowRead(1);
    dialog.MarkRowRead(2);
    ui.Pump();
    Shot("system_text_list.png", dialog.GetSafeHwnd());

    // "AlarmStopAll" hides the window only while its alarm flag is set.
    dialog.HideForStopAll();
    EXPECT_TRUE(dialog.IsWindowVisible());
    // With the flag set the same call hides the window and clears the flag, so a second call would
    // do nothing until it is set again.
    dialog.alarmFlag = 1;
    dialog.HideForStopAll();
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.alarmFlag, 0);

    dialog.ShowWindow(SW_SHOW);
    dialog.alarmFlag = 1;
    // By default WM_CLOSE destroys a window. Here it hides it and clears the flag, so the handle
    // stays valid and the window can be shown again.
    dialog.SendMessage(WM_CLOSE);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.alarmFlag, 0);
    EXPECT_TRUE(::IsWindow(dialog.GetSafeHwnd())) << "closing only hides it";
}

}  // namespace
