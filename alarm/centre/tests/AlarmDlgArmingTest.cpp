/*
 * Checks how clicks and menu commands of the alarm centre arm, disarm and bypass sources, and
 * which requests are refused. A click or command goes through the dialog to the library, whose
 * flags answer whether a source is armed, and to the engine, which records free sources in task
 * 1000 once its cycles run. The tests compare both sides: the library's flags directly, the
 * engine's record by saving and reloading its tree. Toggles closer than the 100 ms limit are
 * dropped, so the virtual clock is advanced between them. In the device list, column n + 2 stands
 * for channel or zone n.
 */
#include "AlarmCentreSite.h"

#include "alarm/engine/AlarmXmlFile.h"
#include "corvex/CorvexSimulator.h"
#include "win/Menus.h"

namespace {

// Helpers in three groups: reading the armed state, pressing cells of the list, and opening menus
// on the list or the tree while a watcher answers them.
class AlarmCentreArming : public AlarmCentreSite {
protected:
    // The kind is 1 for devices, 2 for alarm hosts and 3 for iDms. The device codes used here are
    // 1 video loss, 2 external input, 3 motion and 4 cover. The flag starts at 0, so a source for
    // which the library writes nothing counts as disarmed.
    bool IsArmed(const char* id, int channel, int code, int kind = 1)
    {
        BYTE flag = 0;
        site.corvex->GetAlarmArmed(id, channel, code, &flag, kind);
        return flag != 0;
    }

    bool Bypassed(const char* id, int zone)
    {
        BYTE flag = 0;
        site.corvex->GetAlarmHostArmed(id, zone, -1, &flag);
        return flag != 0;
    }

    CPoint CellPoint(int row, int column)
    {
        // Scrolls first, because the rectangle of a row outside the view would give a point that
        // is not on the list.
        dialog->deviceInfoList.EnsureVisible(row, FALSE);
        CRect cell;
        // Column 0's bounds are the whole row's.
        dialog->deviceInfoList.GetSubItemRect(row, column, column == 0 ? LVIR_LABEL : LVIR_BOUNDS, cell);
        CPoint point = cell.CenterPoint();
        dialog->deviceInfoList.ClientToScreen(&point);
        return point;
    }

    // Clicks apart by more than the double-click time: the list reports a second click that
    // close as a double click.
    void ClickCell(int row, int column)
    {
        PlatformClock::Advance(600);
        ui.Click(CellPoint(row, column));
        ui.Pump();
    }

    // The task-1000 sources the engine holds, as "id|channel|kind", read back from its saved tree.
    std::vector<std::string> TreeTaskSources()
    {
        // Saving may report too, so the list is put back afterwards and ReportsOf still counts
        // only what the test caused. The parallel reportRecords are not put back and reach the
        // dialog at the next Dispatch.
        const auto kept = reports;
        // The command is only queued; the cycles of RunEngine carry it out, and they must run
        // before the file is loaded below.
        engine.PostCommand(ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_TASKS, 0);
        RunEngine();
        reports = kept;
        CAlarmXmlFile saved;
        AlarmTaskMap tasks;
        AlarmPlanMap plans;
        AlarmGlobalList globals;
        AlarmRelateList relates;
        EXPECT_EQ(saved.Load((programFolder / "Alarm" / "127.0.0.1-admin.valarm").string().c_str()), 0);
        saved.GetLists(tasks, plans, globals, relates);
        std::vector<std::string> out;
        // Without a task 1000 the result is empty, which the tests read as nothing recorded.
        auto found = tasks.find(1000);
        if (found != tasks.end())
            for (const tagAlarmParam& p : found->second.channels)
                out.push_back(std::string(p.devid) + "|" + std::to_string(p.chlindex) + "|" +
                              std::to_string(p.devtype));
        // The last part is the source's own kind, not the library's: a recorder channel gives
        // "1001|5|3", a camera "1005|0|2" and an iDms channel "IDMS-01|3|7".
        return out;
    }

    // Counts since the reports were last cleared. Dispatch clears them in every round, so a test
    // has to read the count after RunEngine and before any Dispatch.
    int ReportsOf(int code)
    {
        int count = 0;
        for (const auto& [c, value] : reports)
            count += c == code ? 1 : 0;
        return count;
    }

    // Right-clicks at a point; the watcher gets the menu that opened (null when none) and may
    // choose a command, 0 dismisses it.
    HMENU RightClickMenu(POINT point, UINT command = 0, const char* shot = nullptr)
    {
        PlatformClock::Advance(600);
        HMENU shown = nullptr;
        // Set up before the click, because the menu has to be answered while it is open.
        const int watcher = ui.WhenWindowOpens(L"", [&](HWND window) {
            // Other windows that open meanwhile are passed over, so only a popup menu sets the
            // result.
            if (window != ui.OpenPopupMenu())
                return;
            shown = reinterpret_cast<HMENU>(::SendMessageW(window, MN_GETHMENU, 0, 0));
            if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR"); folder != nullptr && shot != nullptr)
                ui.Screenshot(nullptr, std::string(folder) + "/" + shot);
            // A command that cannot be chosen also dismisses the menu, so it never stays open and
            // blocks the test.
            if (command == 0 || !ui.ChooseMenuCommand(command))
                ui.DismissMenu();
        });
        ui.RightClick(point);
        ui.Pump();
        // The watcher refers to locals of this call, so it must be gone before the call returns.
        ui.RemoveWatcher(watcher);
        return shown;
    }

    // Switches to the alarm hosts; tests press it before they use the panel's rows or tree item.
    void HostTab()
    {
        ui.Click(ui.Control(dialog->GetSafeHwnd(), 1198));
        ui.Pump();
    }

    POINT TreeItemPoint(HTREEITEM item)
    {
        dialog->tree.EnsureVisible(item);
        CRect label;
        // TRUE asks for the text's rectangle alone, so the click falls on the label and not on the
        // empty rest of the line.
        dialog->tree.GetItemRect(item, &label, TRUE);
        dialog->tree.ClientToScreen(&label);
        return label.CenterPoint();
    }

    HMENU TreeMenu(const CString& text, UINT command = 0, const char* shot = nullptr)
    {
        HTREEITEM item = TreeItem(text);
        EXPECT_NE(item, nullptr) << CStringA(text).GetString();
        if (item == nullptr)
            return nullptr;
        PlatformClock::Advance(600);
        return RightClickMenu(TreeItemPoint(item), command, shot);
    }

    std::vector<std::pair<UINT, UINT>> MenuItems(HMENU menu)
    {
        std::vector<std::pair<UINT, UINT>> items;
        const int count = ::GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i) {
            const UINT id = ::GetMenuItemID(menu, i);
            // Keeps only the tick and the greying, so an item can be compared with a plain pair: 0
            // means enabled and not ticked.
            items.emplace_back(id, ::GetMenuState(menu, id, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED));
        }
        return items;
    }
};

TEST_F(AlarmCentreArming, ACellClickArmsAFreeChannelInTaskOneThousandOncePerHundredMilliseconds)
{
    Open();
    const tagDeviceInfoList* lobby = Entry("1001", DEVINFO_DEVICE);
    ASSERT_NE(lobby, nullptr);
    // A device's group has four rows: motion at +0, video loss at +1, cover at +2 and the external
    // input at +3.
    const int lossRow = lobby->row + 1;
    ASSERT_FALSE(IsArmed("1001", 5, 1));
    reports.clear();
    ClickCell(lossRow, 5 + 2);
    // The library's flag is already set before the engine has run a cycle; the record in task 1000
    // and its report come only with RunEngine.
    EXPECT_TRUE(IsArmed("1001", 5, 1));
    RunEngine();
    ASSERT_EQ(ReportsOf(LOGIC_CMD_ALARM_CONFIG_STATE), 1) << "command 5 reports the change of task 1000";
    EXPECT_NE(std::find(reports.begin(), reports.end(), std::make_pair(int(LOGIC_CMD_ALARM_CONFIG_STATE), 1)),
              reports.end())
        << "with b = 1, armed";
    const std::vector<std::string> recorded = TreeTaskSources();
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "1001|5|3"), recorded.end()) << "recorded in task 1000";

    PlatformClock::Advance(600);
    // Calls the toggle directly, since ClickCell advances the clock by 600 ms and could not test
    // the limit. Counted from here, the toggles fall at 0, 50 and 150 ms: the first disarms, the
    // second is dropped, the third arms.
    dialog->ToggleCellArming(lossRow, 5 + 2);
    PlatformClock::Advance(50);
    dialog->ToggleCellArming(lossRow, 5 + 2);
    site.Settle();
    EXPECT_FALSE(IsArmed("1001", 5, 1)) << "two toggles 50 ms apart disarm once";
    PlatformClock::Advance(100);
    dialog->ToggleCellArming(lossRow, 5 + 2);
    site.Settle();
    EXPECT_TRUE(IsArmed("1001", 5, 1)) << "one 100 ms later arms again";
    PlatformClock::Advance(100);
    // Leaves the channel disarmed, so the refused clicks below have a state in which arming would
    // show.
    dialog->ToggleCellArming(lossRow, 5 + 2);

    // Without the defence option or the right, a click arms nothing.
    host.settings.defend = 0;
    ClickCell(lossRow, 5 + 2);
    EXPECT_FALSE(IsArmed("1001", 5, 1));
    host.settings.defend = 1;
    // Takes away all rights while the defence option is on again, so the refusal can only come
    // from the missing right.
    host.GrantOnly({});
    ClickCell(lossRow, 5 + 2);
    EXPECT_FALSE(IsArmed("1001", 5, 1));
    host.GrantOnly({18});  // "AlarmOnOff"
    ClickCell(lossRow, 5 + 2);
    EXPECT_TRUE(IsArmed("1001", 5, 1));
}

TEST_F(AlarmCentreArming, TheArmingSwitchTurnsTheRowsKindOnEveryFreeChannelTogether)
{
    Open();
    const tagDeviceInfoList* lobby = Entry("1001", DEVINFO_DEVICE);
    ASSERT_NE(lobby, nullptr);
    // Arms motion (code 3) on channel 4 alone, which makes the row mixed: one armed channel among
    // free ones.
    engine.DefendChannel("1001", 4, 3, 3, 1, true);
    site.Settle();
    ASSERT_TRUE(IsArmed("1001", 4, 3));
    auto pressSwitch = [&] {
        // The switch is shown only while the mouse is over a type cell, so it has to be brought up
        // before each press.
        ui.MoveTo(CellPoint(lobby->row, 1));
        ui.Pump();
        ASSERT_TRUE(dialog->buttons[28].IsWindowVisible());
        PlatformClock::Advance(600);
        ui.Click(dialog->buttons[28].GetSafeHwnd());
        ui.Pump();
    };
    pressSwitch();
    // Channel 2 is left out of the loops because a running task holds it; it is checked on its own
    // at the end.
    for (int channel : {0, 1, 3, 4, 5, 6, 7})
        EXPECT_FALSE(IsArmed("1001", channel, 3)) << "one armed channel disarms the row, channel " << channel;
    pressSwitch();
    for (int channel : {0, 1, 3, 4, 5, 6, 7})
        EXPECT_TRUE(IsArmed("1001", channel, 3)) << "none armed arms the row, channel " << channel;
    EXPECT_FALSE(IsArmed("1001", 2, 3)) << "the lift hall belongs to a running task and is left alone";
    EXPECT_FALSE(IsArmed("1001", 0, 1)) << "only the row's kind";
}

TEST_F(AlarmCentreArming, ASourceOfARunningTaskTogglesOnlyWithTheAlarmOptionThroughTheHandDisarmedList)
{
    Open();
    const tagDeviceInfoList* lobby = Entry("1001", DEVINFO_DEVICE);
    ASSERT_NE(lobby, nullptr);
    const int coverRow = lobby->row + 2;
    ASSERT_TRUE(IsArmed("1001", 2, 4)) << "the demonstration task arms the lift hall's cover";
    auto handDisarmed = [&] {
        std::int32_t found = 0;
        // Asks about the lift hall's cover: device kind 1, channel 2, source kind 3, code 4.
        engine.CheckManualDisarm(1, "1001", 2, 3, 4, &found, false);
        return found != 0;
    };

    ClickCell(coverRow, 2 + 2);
    EXPECT_TRUE(IsArmed("1001", 2, 4)) << "without the \"Alarm\" option the task's source stays";
    EXPECT_FALSE(handDisarmed());

    host.settings.alarm = 1;
    // Goes past the 100 ms limit, so that a refusal or a change below is not owed to the time
    // between clicks.
    PlatformClock::Advance(200);
    ClickCell(coverRow, 2 + 2);
    EXPECT_FALSE(IsArmed("1001", 2, 4));
    EXPECT_TRUE(handDisarmed()) << "kept in the task's hand-disarmed list";
    EXPECT_TRUE(TreeTaskSources().empty()) << "not recorded in task 1000";
    PlatformClock::Advance(200);
    ClickCell(coverRow, 2 + 2);
    EXPECT_TRUE(IsArmed("1001", 2, 4));
    EXPECT_FALSE(handDisarmed());
}

TEST_F(AlarmCentreArming, AZoneBypassIsSentOnlyWhileItsHostIsDisarmed)
{
    Open();
    HostTab();
    const tagDeviceInfoList* panel = Entry("H-01", DEVINFO_HOST);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(IsArmed("H-01", -1, 2, 2)) << "the demonstration task arms the panel";
    // The second row of the host's pair holds the bypass cells, and column 6 is zone 4.
    ClickCell(panel->row + 1, 4 + 2);
    Dispatch();
    EXPECT_FALSE(Bypassed("H-01", 4)) << "an armed host's zone is not bypassed";

    const AlarmArmRequest off{"H-01", -1, 2, 2, 0, {}};
    // Sent straight to the library, past the dialog and the engine, because the panel belongs to a
    // running task and this test needs it disarmed. Channel -1 means the host as a whole.
    site.corvex->SetAlarmArming(&off, 1);
    Dispatch();
    ASSERT_FALSE(IsArmed("H-01", -1, 2, 2));
    PlatformClock::Advance(200);
    ClickCell(panel->row + 1, 4 + 2);
    Dispatch();
    EXPECT_TRUE(Bypassed("H-01", 4));
}

TEST_F(AlarmCentreArming, TheRightClickFillsTheSelectionAndOpensTheMenuOfTheCell)
{
    // With the defence option the arming switch covers the "Type" cell under the mouse.
    host.settings.defend = 0;
    Open();
    const tagDeviceInfoList* lobby = Entry("1001", DEVINFO_DEVICE);
    const tagDeviceInfoList* gate = Entry("1003", DEVINFO_IPC);
    const tagDeviceInfoList* dock = Entry("1004", DEVINFO_IPC);
    ASSERT_TRUE(lobby != nullptr && gate != nullptr && dock != nullptr);
    ASSERT_EQ(dock->channel, 0) << "the dock camera shows no alarm input";
    // Row and column decide the expected selection: the lobby's row +2, column 7 gives code 4
    // (cover) and channel 5, while the name and type columns give channel -1. The submenu is 3 for
    // a name, 1 for a channel cell, 4 for a type cell and 0 for the list's own menu.
    const struct {
        const char* what;
        int row, column;
        int subMenu;
        const char* id;
        int channel, code, sourceKind, relateKind;
    } cases[] = {
        {"lobby name", lobby->row, 0, 3, "1001", -1, 3, 1, 1},
        {"lobby channel 5 cover", lobby->row + 2, 7, 1, "1001", 5, 4, 1, 3},
        {"lobby inputs' type cell", lobby->row + 3, 1, 4, "1001", -1, 2, 1, 4},
        {"gate name", gate->row, 0, 3, "1003", -1, 3, 1, 2},
        {"gate video loss", gate->row + 1, 2, 1, "1003", 0, 1, 1, 2},
        {"gate motion type cell", gate->row, 1, 4, "1003", -1, 3, 1, 2},
        // The dock camera's hidden "OuterAlarm" row matches no line: the list's own menu.
        {"dock outer alarm", dock->row + 3, 2, 0, "1003", -1, 3, 1, 2},
    };
    // The order of the cases matters. The dock case matches no line, so its expected id, channel
    // and codes are those left by the gate case before it; only the row and column are new.
    for (const auto& c : cases) {
        PlatformClock::Advance(200);
        HMENU shown = RightClickMenu(CellPoint(c.row, c.column));
        ASSERT_NE(shown, nullptr) << c.what;
        EXPECT_EQ(shown, dialog->listsMenu.GetSubMenu(c.subMenu)->GetSafeHmenu()) << c.what;
        EXPECT_STREQ(dialog->selection.devid, c.id) << c.what;
        EXPECT_EQ(dialog->selection.channel, c.channel) << c.what;
        EXPECT_EQ(dialog->selection.alarmCode, c.code) << c.what;
        EXPECT_EQ(dialog->selection.sourceKind, c.sourceKind) << c.what;
        EXPECT_EQ(dialog->selection.relateKind, c.relateKind) << c.what;
        EXPECT_EQ(dialog->selection.row, c.row) << c.what;
        EXPECT_EQ(dialog->selection.column, c.column) << c.what;
    }
    // The cell menu's "Defend" shows the armed state: the gate camera's motion is armed.
    PlatformClock::Advance(200);
    // Arms the motion of the gate camera through the engine, so the tick must come from the
    // current state when the menu opens, not from an earlier click.
    engine.DefendChannel("1003", 0, 2, 3, 1, true);
    site.Settle();
    HMENU cell = RightClickMenu(CellPoint(gate->row, 2));
    ASSERT_EQ(cell, dialog->listsMenu.GetSubMenu(1)->GetSafeHmenu());
    EXPECT_NE(::GetMenuState(cell, 1, MF_BYPOSITION) & MF_CHECKED, 0u);

    HostTab();
    const tagDeviceInfoList* panel = Entry("H-01", DEVINFO_HOST);
    ASSERT_NE(panel, nullptr);
    // Zone 4 is column 6 again. The arming row gives code 2 and the bypass row code 0, and a
    // bypass cell opens the type cells' submenu 4 instead of the zone's 5.
    const struct {
        const char* what;
        int row, column, subMenu, channel, code, relateKind;
        const wchar_t* text;
    } hostCases[] = {
        {"panel name", panel->row, 0, 2, -1, 3, 6, nullptr},
        {"zone 4", panel->row, 6, 5, 4, 2, 5, nullptr},
        {"panel arming type cell", panel->row, 1, 4, -1, 2, 5, L"Linkage"},
        {"zone 4 bypass", panel->row + 1, 6, 4, 4, 0, 5, L"Bypass"},
    };
    for (const auto& c : hostCases) {
        PlatformClock::Advance(200);
        HMENU shown = RightClickMenu(CellPoint(c.row, c.column));
        ASSERT_EQ(shown, dialog->listsMenu.GetSubMenu(c.subMenu)->GetSafeHmenu()) << c.what;
        EXPECT_STREQ(dialog->selection.devid, "H-01") << c.what;
        EXPECT_EQ(dialog->selection.channel, c.channel) << c.what;
        EXPECT_EQ(dialog->selection.alarmCode, c.code) << c.what;
        EXPECT_EQ(dialog->selection.sourceKind, 2) << c.what;
        EXPECT_EQ(dialog->selection.relateKind, c.relateKind) << c.what;
        // Submenu 4 serves both the arming type cell and the bypass cell, so only the caption of
        // its first item tells them apart.
        if (c.text != nullptr) {
            wchar_t text[64] = {};
            ::GetMenuStringW(shown, 0, text, 64, MF_BYPOSITION);
            EXPECT_STREQ(text, c.text) << c.what;
        }
    }
}

TEST_F(AlarmCentreArming, TheListMenusRehearseOpenTheRelationAndClearTheHost)
{
    Open();
    const tagDeviceInfoList* gate = Entry("1003", DEVINFO_IPC);
    const tagDeviceInfoList* lobby = Entry("1001", DEVINFO_DEVICE);
    ASSERT_TRUE(gate != nullptr && lobby != nullptr);

    RightClickMenu(CellPoint(gate->row, 2), 32801);  // "RelatePre" on the motion cell
    // Read before any engine cycle, which would take the item out of the queue.
    std::vector<tagAlarmCmd> items = engine.PendingAlarmItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].type, 100);
    EXPECT_EQ(items[0].a, 3);
    EXPECT_EQ(items[0].b, 1);
    EXPECT_STREQ(items[0].firstText, "1003");
    EXPECT_STREQ(items[0].thirdText, "yuyan");
    EXPECT_EQ(items[0].channel, 0);
    // A rehearsal differs from the items that Dispatch makes of real alarms by mode 0 instead of 1
    // and by its third text.
    EXPECT_EQ(items[0].mode, 0);
    EXPECT_EQ(items[0].sourceKind, 1);
    // Only the length is compared: a date and time such as "2000-01-01 00:00:00" has 19
    // characters.
    EXPECT_EQ(std::string(items[0].secondText).size(), 19u) << items[0].secondText;
    reports.clear();
    RunEngine();
    EXPECT_TRUE(engine.PendingAlarmItems().empty());
    EXPECT_GT(ReportsOf(LOGIC_CMD_ALARM_LINKAGE_REPORT), 0) << "the engine runs the gate camera's linkage";

    PlatformClock::Advance(200);
    RightClickMenu(CellPoint(lobby->row, 0), 32825);  // "ConfigRelate" on the device's name
    ASSERT_EQ(host.relationsOpened.size(), 1u);
    // The parts are id, channel, relation kind and code. A click on the name selects channel -1
    // and code 3, yet the relation is opened for channel 0 with 7.
    EXPECT_EQ(host.relationsOpened[0], "1001|0|1|7") << "the device's connection relation on channel 0";

    PlatformClock::Advance(200);
    RightClickMenu(CellPoint(lobby->row + 1, 3), 32824);  // a cell keeps its channel and kind
    ASSERT_EQ(host.relationsOpened.size(), 2u);
    // Column 3 is channel 1 and row +1 is video loss, code 1; 3 is the relation kind of a
    // recorder's channel.
    EXPECT_EQ(host.relationsOpened[1], "1001|1|3|1");

    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "H-01", 2, 3, 1), 0);
    Dispatch();
    // Makes sure zone 3 really is in alarm, since otherwise the cleared state checked at the end
    // would prove nothing.
    ASSERT_EQ(CorvexGetAlarmState(site.corvex, "H-01", 3, 2, 2) & 1, 1);
    HostTab();
    // The linkage of the rehearsal and of the zone alarm brought the alarm video panel up.
    dialog->SendMessage(WM_COMMAND, 1204);
    const tagDeviceInfoList* panel = Entry("H-01", DEVINFO_HOST);
    ASSERT_NE(panel, nullptr);
    PlatformClock::Advance(200);
    RightClickMenu(CellPoint(panel->row, 0), 32818);  // "ClearHost"
    site.Settle();
    EXPECT_EQ(CorvexGetAlarmState(site.corvex, "H-01", 3, 2, 2) & 1, 0) << "the host's alarms are cleared";
}

TEST_F(AlarmCentreArming, TheTreeMenuShowsTheKindsOfTheNodeWithTheirArmedStates)
{
    Open();
    HMENU lobby = TreeMenu(L"Lobby DVR", 0, "alarm_tree_menu.png");
    ASSERT_NE(lobby, nullptr);
    const auto lobbyItems = MenuItems(lobby);
    ASSERT_EQ(lobbyItems.size(), 4u) << "a recorder offers its four device kinds";
    EXPECT_EQ(lobbyItems[0], std::make_pair(1169u, 0u));
    EXPECT_EQ(lobbyItems[1], std::make_pair(1167u, 0u));
    EXPECT_EQ(lobbyItems[2], std::make_pair(1168u, UINT(MF_CHECKED))) << "the lift hall's cover is armed";
    EXPECT_EQ(lobbyItems[3], std::make_pair(1170u, UINT(MF_CHECKED))) << "the front door contact is armed";

    HMENU dock = TreeMenu(L"Dock camera");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(MenuItems(dock).size(), 3u) << "a camera without an alarm input has no \"OuterAlarm\"";

    HostTab();
    HMENU panel = TreeMenu(L"Perimeter panel");
    ASSERT_NE(panel, nullptr);
    const auto panelItems = MenuItems(panel);
    ASSERT_EQ(panelItems.size(), 1u);
    EXPECT_EQ(panelItems[0], std::make_pair(1171u, UINT(MF_CHECKED))) << "\"HostAlarm\" alone, ticked";

    // Without the right the menu still opens with its item; only the item's greying changes.
    host.GrantOnly({});
    HMENU greyed = TreeMenu(L"Perimeter panel");
    ASSERT_NE(greyed, nullptr);
    EXPECT_EQ(MenuItems(greyed)[0].second & MF_GRAYED, UINT(MF_GRAYED)) << "without \"AlarmOnOff\"";
}

TEST_F(AlarmCentreArming, TheTreeMenuArmsAndDisarmsAWholeDepartment)
{
    Open();
    // Cleared so that the count after RunEngine covers this one command alone.
    reports.clear();
    TreeMenu(L"Head office", 1167);  // "Video Lose"
    for (int channel : {0, 1, 3, 4, 5, 6, 7})
        EXPECT_TRUE(IsArmed("1001", channel, 1)) << "lobby channel " << channel;
    EXPECT_FALSE(IsArmed("1001", 2, 1)) << "a running task's source is skipped";
    for (const char* camera : {"1003", "1005", "1006"})
        EXPECT_TRUE(IsArmed(camera, 0, 1)) << camera << ", also from the sub-department";
    EXPECT_FALSE(IsArmed("1002", 0, 1)) << "another department";
    RunEngine();
    EXPECT_EQ(ReportsOf(LOGIC_CMD_ALARM_CONFIG_STATE), 1) << "one engine command for the whole branch";
    const std::vector<std::string> recorded = TreeTaskSources();
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "1005|0|2"), recorded.end());
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "1001|7|3"), recorded.end());

    // Now ticked: the same item disarms.
    TreeMenu(L"Head office", 1167);
    // Channel 2 of the recorder was left disarmed, yet the second choice disarms, so the tick does
    // not require every source below the department to be armed.
    for (const char* camera : {"1003", "1005", "1006"})
        EXPECT_FALSE(IsArmed(camera, 0, 1)) << camera;
    EXPECT_FALSE(IsArmed("1001", 7, 1));

    TreeMenu(L"Warehouse NVR", 1170);  // "OuterAlarm" arms the inputs only
    // For code 2 the channel argument is the number of an input, not of a camera channel.
    for (int input : {0, 1})
        EXPECT_TRUE(IsArmed("1002", input, 2)) << "input " << input;
    EXPECT_FALSE(IsArmed("1002", 0, 3)) << "the kind alone";
    TreeMenu(L"Warehouse NVR", 1169);  // "Moving Detect" the channels only
    for (int channel : {0, 1, 15})
        EXPECT_TRUE(IsArmed("1002", channel, 3)) << "channel " << channel;
    EXPECT_FALSE(IsArmed("1002", 3, 3)) << "the aisle 4 camera belongs to the running task";
    EXPECT_FALSE(IsArmed("1002", 5, 2)) << "no external alarm on a channel number past the inputs";
}

TEST_F(AlarmCentreArming, TheTreesIDmsKindsArmEveryIDmsChannelBelowTheNode)
{
    host.settings.idms = 1;
    Open();
    dialog->buttons[46].EnableWindow(TRUE);  // the option is read when the window is made
    // Control 5073 switches to the iDms view, which makes the tree's menu offer the iDms kinds in
    // place of the device kinds.
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 5073));
    ui.Pump();
    ASSERT_EQ(dialog->kindView, 2);
    HMENU menu = TreeMenu(L"Access control");
    ASSERT_NE(menu, nullptr);
    const auto items = MenuItems(menu);
    ASSERT_EQ(items.size(), 25u) << "the iDms kinds alone";
    EXPECT_EQ(items[0], std::make_pair(5074u, UINT(MF_CHECKED))) << "the reader's code 100 is armed";
    EXPECT_EQ(items[1], std::make_pair(5075u, 0u));

    reports.clear();
    TreeMenu(L"Access control", 5075);  // code 101 on every channel but the running task's
    // Item 5074 goes with code 100, so 5075 goes with 101. Channel 0 is checked separately because
    // the running task holds it.
    for (int channel : {1, 2, 3})
        EXPECT_TRUE(IsArmed("IDMS-01", channel, 101, 3)) << channel;
    EXPECT_FALSE(IsArmed("IDMS-01", 0, 101, 3)) << "held by the running task";
    RunEngine();
    EXPECT_EQ(ReportsOf(LOGIC_CMD_ALARM_CONFIG_STATE), 1);

    // Item 5099 is on no menu: on a department it walks every iDms channel with code 0, disarming.
    HTREEITEM office = TreeItem(L"Head office");
    ASSERT_NE(office, nullptr);
    // A command sent without a right-click acts on the selected item, so the department has to be
    // selected by hand.
    dialog->tree.SelectItem(office);
    dialog->SendMessage(WM_COMMAND, 5099, 0);
    const std::vector<std::string> recorded = TreeTaskSources();
    // The source recorded by the earlier item must still be in task 1000 after the walk with code
    // 0.
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "IDMS-01|3|7"), recorded.end());
}

TEST_F(AlarmCentreArming, TheTreeLeavesHostsOfRunningTasksAndTheDevicesOfAHostCommandAlone)
{
    Open();
    HostTab();
    ASSERT_TRUE(IsArmed("H-01", -1, 2, 2));
    reports.clear();
    TreeMenu(L"Perimeter panel", 1171);  // ticked: would disarm
    Dispatch();
    EXPECT_TRUE(IsArmed("H-01", -1, 2, 2)) << "the demonstration task holds the panel";
    TreeMenu(L"Head office", 1171);
    Dispatch();
    EXPECT_TRUE(IsArmed("H-01", -1, 2, 2));
    // Task 1000 stays empty although the department also contains recorders and cameras: the host
    // command does not reach them.
    EXPECT_TRUE(TreeTaskSources().empty()) << "no device was asked for host arming";

    TreeMenu(L"Roof hatch", 1172);  // "Bypass" on a zone of the armed panel
    Dispatch();
    // The roof hatch is zone 4 of the panel; the tree's command keeps the same rule as the list's
    // bypass cell and sends nothing while the host is armed.
    EXPECT_FALSE(Bypassed("H-01", 4));
}

}  // namespace
