/*
 * Drives the alarm centre window on a simulated site and compares its geometry, menus, source list
 * and alarm rows with fixed expectations. The tests share one fixture, which supplies the window,
 * the host settings, the simulator and the input helpers. Input goes in as real clicks and keys,
 * as WM_COMMAND messages or as direct calls on the dialog, and the results are read back from its
 * fields and controls. Events raised in the simulator reach the window through Dispatch, so that
 * call has to stand between an event and the checks on it.
 */
#include "AlarmCentreSite.h"

#include "corvex/CorvexSimulator.h"
#include "win/Menus.h"

namespace {

// Keeps the head entries of the source list in their current order and drops the members below
// them, such as channels, inputs and zones. The result is the order of the groups, which is what
// the sorting test compares.
std::vector<std::wstring> GroupNames(CAlarmDlg& dialog)
{
    std::vector<std::wstring> names;
    for (const tagDeviceInfoList& entry : dialog.Sources())
        if (entry.kind == DEVINFO_DEVICE || entry.kind == DEVINFO_IPC || entry.kind == DEVINFO_HOST)
            names.push_back(dialog.EntryName(entry).GetString());
    return names;
}

TEST_F(AlarmCentreSite, LayoutAtTheThreeSizesAndInTheLargeInformationArrangement)
{
    Open();
    // Rectangles are written as left, top, left + width, top + height, so each size can be read
    // off directly: this grid is 724 by 543.
    EXPECT_EQ(ChildRect(IDC_ALARM_VIDEO_GRID), CRect(288, 68, 288 + 724, 68 + 543));
    EXPECT_EQ(ChildRect(IDC_ALARM_DEVICE_INFO), CRect(290, 91, 290 + 720, 91 + 513));
    EXPECT_EQ(ChildRect(IDC_ALARM_LIST), CRect(290, 659, 290 + 720, 659 + 93));
    EXPECT_EQ(ChildRect(1206), CRect(284, 621, 284 + 733, 621 + 9));
    EXPECT_EQ(ChildRect(1108).TopLeft(), CPoint(865, 631));
    EXPECT_EQ(ChildRect(1166).TopLeft(), CPoint(939, 631));
    EXPECT_EQ(ChildRect(IDC_ALARM_DETAIL), CRect(12, 579, 12 + 250, 579 + 173));
    // In these sizes the list is 92 + d high: 93 here with d = 1, and 92 once enlarging has
    // brought d to 0.
    EXPECT_EQ(dialog->layoutD, 1);

    // Enlarged on the 1920x1080 monitor: d would be negative, so a = 313 and d = 0.
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1100));
    ui.Pump();
    EXPECT_EQ(dialog->enlarged, 1);
    EXPECT_EQ(dialog->layoutA, 313);
    EXPECT_EQ(dialog->layoutD, 0);
    // The layout stretches by layoutA: the grid's height grows from 543 to 543 + 313 = 856, and
    // the alarm list's top moves from 659 to 659 + 313 = 972. The width grows by 1920 - 1024 =
    // 896, from 724 to 1620.
    EXPECT_EQ(ChildRect(IDC_ALARM_VIDEO_GRID), CRect(288, 68, 288 + 1620, 68 + 856));
    EXPECT_EQ(ChildRect(IDC_ALARM_LIST), CRect(290, 972, 290 + 1616, 972 + 92));
    Shot("alarm-centre-enlarged-1920x1080.png");
    ui.PressKey(VK_ESCAPE);  // Escape restores, and never closes
    ui.Pump();
    EXPECT_EQ(dialog->enlarged, 0);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(ChildRect(IDC_ALARM_LIST), CRect(290, 659, 290 + 720, 659 + 93));

    // 1206 is the narrow bar between the video grid and the alarm list. Its command moves the
    // list's top from 659 up to 99 while the bottom stays at 99 + 653 = 752, and the device panel
    // that lay there is hidden.
    dialog->SendMessage(WM_COMMAND, 1206);
    ui.Pump();
    EXPECT_EQ(dialog->largeInfo, 1);
    EXPECT_EQ(ChildRect(IDC_ALARM_LIST), CRect(290, 99, 290 + 720, 99 + 653));
    EXPECT_EQ(ChildRect(1173).top, 80);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog->GetSafeHwnd(), IDC_ALARM_DEVICE_INFO)));
    // The pressed "AllInfo" tab is drawn at its new place, not left under the frame.
    HDC dc = ::GetDC(dialog->GetSafeHwnd());
    // The point lies two pixels below the tab's top of 80. The check asks for a clearly blue tone
    // rather than an exact colour.
    const COLORREF tab = ::GetPixel(dc, 290, 82);
    ::ReleaseDC(dialog->GetSafeHwnd(), dc);
    EXPECT_GT(GetBValue(tab), GetRValue(tab) + 60) << std::hex << tab;
    Shot("alarm-centre-large-information.png");
}

TEST_F(AlarmCentreSite, PopUpPlacesTheWindowOnTheConfiguredMonitorOrOverTheMainWindow)
{
    UseMonitors({RECT{0, 0, 1920, 1080}, RECT{1920, 0, 3840, 1200}});
    // The setting counts monitors from 1, so 2 picks the second rectangle, and 0 further down
    // means that none is configured. The window keeps its 1024 by 768 and is centred: (1920 -
    // 1024) / 2 = 448 across and (1200 - 768) / 2 = 216 down.
    host.settings.monitors[3] = 2;
    dialog->PopUpOnAlarm();
    CRect window;
    dialog->GetWindowRect(&window);
    EXPECT_EQ(window, CRect(1920 + 448, 216, 1920 + 448 + 1024, 216 + 768));
    EXPECT_EQ(dialog->poppedUp, 1);
    // Shown already: no change.
    host.settings.monitors[3] = 1;
    dialog->PopUpOnAlarm();
    dialog->GetWindowRect(&window);
    EXPECT_EQ(window.left, 1920 + 448);

    // The window must be closed before the next placement, because PopUpOnAlarm leaves a window
    // that is already shown where it is.
    dialog->SendMessage(WM_CLOSE);
    host.settings.monitors[3] = 0;
    // Over the main window the dialog takes that rectangle whole, here 1280 by 960, instead of
    // keeping its own size.
    host.PlaceMainView(RECT{100, 50, 1380, 1010});
    dialog->PopUpOnAlarm();
    dialog->GetWindowRect(&window);
    EXPECT_EQ(window, CRect(100, 50, 1380, 1010)) << "over the main working window";

    dialog->SendMessage(WM_CLOSE);
    // A full-screen main view is not covered. The window falls back to its own size in the middle
    // of the first monitor, with (1080 - 768) / 2 = 156 as its top.
    host.mainViewFullScreen = true;
    dialog->PopUpOnAlarm();
    dialog->GetWindowRect(&window);
    EXPECT_EQ(window, CRect(448, 156, 448 + 1024, 156 + 768)) << "centred on the primary screen";
}

TEST_F(AlarmCentreSite, EnterNeverClosesClosingResetsThePanelsAndHidingKeepsThem)
{
    Open();
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1201));  // "AlarmConfigList"
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1188));  // "ByName"
    ui.Pump();
    EXPECT_EQ(dialog->panelMode, 2);
    EXPECT_EQ(dialog->order, 1);
    ::SetFocus(dialog->deviceInfoList.GetSafeHwnd());
    ui.PressKey(VK_RETURN);
    ui.PressKey(VK_ESCAPE);
    ui.Pump();
    EXPECT_TRUE(dialog->IsWindowVisible());

    // Hiding and closing both make the window invisible. They differ in what remains: after
    // hiding, panel 2 and order 1 are still set, while closing puts both back to 0.
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1099));  // hide
    ui.Pump();
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->panelMode, 2);
    EXPECT_EQ(dialog->order, 1);
    Open();
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1098));  // close
    ui.Pump();
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->panelMode, 0);
    EXPECT_EQ(dialog->order, 0);
    EXPECT_EQ(dialog->kindView, 0);
}

TEST_F(AlarmCentreSite, ARightlessUserGetsTheDefenceItemsGreyedAndAllRightsEnableThem)
{
    Open();
    host.settings.allRights = false;
    std::fill(std::begin(host.settings.rights.flags), std::end(host.settings.rights.flags), 1);
    // Flag 18 is the one right withheld, so whatever is greyed below depends on it. The individual
    // flags count because allRights is off.
    host.settings.rights.flags[18] = 0;
    dialog->ApplyUserRights();
    // Both indexes count from 0: the sub-menu within the menu, then the item's position within
    // that sub-menu.
    auto greyed = [](CMenu& menu, int sub, int position) {
        return (::GetMenuState(menu.GetSubMenu(sub)->GetSafeHmenu(), static_cast<UINT>(position), MF_BYPOSITION) &
                MF_GRAYED) != 0;
    };
    EXPECT_TRUE(greyed(dialog->listsMenu, 1, 1));
    EXPECT_TRUE(greyed(dialog->listsMenu, 4, 0));
    EXPECT_TRUE(greyed(dialog->hostButtonMenu, 0, 1));
    EXPECT_TRUE(greyed(dialog->idmsChannelMenu, 0, 2));
    EXPECT_FALSE(greyed(dialog->listsMenu, 1, 2)) << "the relation right is held";
    EXPECT_FALSE(dialog->buttons[28].IsWindowEnabled());
    host.settings.allRights = true;
    // With the flags all cleared, the items can be enabled through allRights alone, which shows
    // that it overrides them.
    std::fill(std::begin(host.settings.rights.flags), std::end(host.settings.rights.flags), 0);
    dialog->ApplyUserRights();
    EXPECT_FALSE(greyed(dialog->listsMenu, 1, 1));
    EXPECT_FALSE(greyed(dialog->idmsChannelMenu, 0, 2));
    EXPECT_TRUE(dialog->buttons[28].IsWindowEnabled());
    // The "Order" item keeps its sub-menu after the translation.
    EXPECT_NE(dialog->listsMenu.GetSubMenu(0)->GetSubMenu(1), nullptr);
}

TEST_F(AlarmCentreSite, OrdersByNameAndByStateRenumberTheGroups)
{
    Open();
    EXPECT_EQ(GroupNames(*dialog), (std::vector<std::wstring>{L"Car park east", L"Car park west", L"Gate camera",
                                                              L"Lobby DVR", L"Dock camera", L"Warehouse NVR"}));
    dialog->OnOrderByName();
    EXPECT_EQ(GroupNames(*dialog), (std::vector<std::wstring>{L"Car park east", L"Car park west", L"Dock camera",
                                                              L"Gate camera", L"Lobby DVR", L"Warehouse NVR"}));
    // Groups of four rows, numbered again from 0; the members of a group keep their head's row.
    int row = 0;
    for (const tagDeviceInfoList& entry : dialog->Sources()) {
        if (entry.kind == DEVINFO_DEVICE || entry.kind == DEVINFO_IPC) {
            EXPECT_EQ(entry.row, row) << std::wstring(dialog->EntryName(entry).GetString());
            row += 4;
        }
    }
    // The dock camera is the third group by name, so its head stands in row 2 * 4 = 8.
    EXPECT_EQ(dialog->deviceInfoList.GetItemText(8, 0), CString(L"Dock camera"));

    // Armed kinds first; equal counts keep their order.
    dialog->OnOrderByState();
    // Lobby DVR has two armed kinds (door contact, lift-hall cover), the gate camera and the
    // warehouse recorder one each, the others none.
    EXPECT_EQ(GroupNames(*dialog), (std::vector<std::wstring>{L"Lobby DVR", L"Gate camera", L"Warehouse NVR",
                                                              L"Car park east", L"Car park west", L"Dock camera"}));
    EXPECT_EQ(dialog->order, 2);
}

TEST_F(AlarmCentreSite, ListingFilterFollowsThePanelAndTheKindView)
{
    Open();
    // The filter answers 0 for a listed source and -1 for one left out. An alarm host itself is
    // asked for with -2 and -1 in place of a channel and a kind.
    EXPECT_EQ(dialog->IsSourceListed("1001", 2, DEVINFO_CHANNEL), 0);
    EXPECT_EQ(dialog->IsSourceListed("H-01", -2, -1), -1) << "alarm hosts are listed in their own view";
    dialog->SendMessage(WM_COMMAND, 1198);  // "HostDevice"
    ui.Pump();
    EXPECT_EQ(dialog->kindView, 1);
    EXPECT_EQ(dialog->IsSourceListed("H-01", -2, -1), 0);
    EXPECT_EQ(dialog->IsSourceListed("1001", 2, DEVINFO_CHANNEL), -1);
    const tagDeviceInfoList* zone = Entry("H-01", DEVINFO_ZONE, 3);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(dialog->deviceInfoList.GetItemText(zone->row, 1), CString(L"Arm"));
    EXPECT_EQ(dialog->deviceInfoList.GetItemText(zone->row + 1, 1), CString(L"ByPass(1)"));
    // Zone columns follow the two leading ones for name and label, so zone 3 is in column 3 + 2 =
    // 5.
    EXPECT_EQ(CellImage(zone->row, 3 + 2), 11) << "the demonstration task arms the host";

    // The armed-only view of devices lists only sources with an armed kind.
    dialog->panelMode = 1;
    dialog->kindView = 0;
    EXPECT_EQ(dialog->IsSourceListed("1003", 0, DEVINFO_IPC), 0);
    EXPECT_EQ(dialog->IsSourceListed("1005", 0, DEVINFO_IPC), -1);
    EXPECT_EQ(dialog->IsSourceListed("1001", 0, DEVINFO_INPUT), 0);
    dialog->panelMode = 2;  // the shown tasks' sources only
    // Panel mode 2 compares against the sources gathered here, so this has to run before the
    // questions below. The host is listed in this mode although kindView is 0.
    dialog->CollectShownTaskSources();
    EXPECT_EQ(dialog->IsSourceListed("1003", 0, DEVINFO_CHANNEL), 0);
    EXPECT_EQ(dialog->IsSourceListed("H-01", -2, -1), 0);
    EXPECT_EQ(dialog->IsSourceListed("1002", 0, DEVINFO_CHANNEL), -1);
}

TEST_F(AlarmCentreSite, PendingMarksOnTheZonesOfAnAlarmHost)
{
    // Set before opening so that the list is filled with the alarm hosts and the zone's entry can
    // be found.
    dialog->kindView = 1;
    Open();
    CFLAlarmHost* panel = cache.FindAlarmHost("H-01");
    ASSERT_NE(panel, nullptr);
    const tagDeviceInfoList* zone = Entry("H-01", DEVINFO_ZONE, 3);
    ASSERT_NE(zone, nullptr);
    std::memset(panel->rights.blocks, 0, sizeof panel->rights.blocks);
    // The result tells three cases apart: 1 when a zone was marked, 0 when the user's rights allow
    // none, and -1 when the host has no zone in the list.
    EXPECT_EQ(dialog->MarkHostZonesPending(6, 1, panel, -1), 0) << "no zone may be armed";
    panel->rights.blocks[0][3] = 1;
    EXPECT_EQ(dialog->MarkHostZonesPending(6, 1, panel, -1), 1);
    EXPECT_EQ(CellImage(zone->row, 3 + 2), 23);
    dialog->panelMode = 1;
    EXPECT_EQ(dialog->MarkHostZonesPending(6, 0, panel, -1), 1) << "always allowed in the armed-only view";
    dialog->panelMode = 0;
    dialog->kindView = 0;
    // Changing the modes does not take the zones out of the list; the rebuild does, and the -1
    // below depends on it.
    dialog->RebuildDeviceList();
    EXPECT_EQ(dialog->MarkHostZonesPending(6, 1, panel, -1), -1) << "no zone of the host is listed";
}

TEST_F(AlarmCentreSite, FiltersKeepAndDropRowsAlsoForAlarmsThatCameWhileHidden)
{
    Open();
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 2, 0, 1), 0);
    Dispatch();
    dialog->SendMessage(WM_COMMAND, 1099);  // hidden
    // Raised last and while the window is hidden, on zone 3 of the host. It has to appear as the
    // top row later, because the newest alarm comes first.
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "H-01", 0, 3, 1), 0);
    Dispatch();
    dialog->SendMessage(WM_COMMAND, 1099);
    EXPECT_EQ(dialog->alarms.size(), 3u) << "the hidden window still keeps every alarm";
    Open();
    EXPECT_EQ(dialog->alarmList.GetItemCount(), 3);
    const struct {
        UINT tab;
        int rows;
        const wchar_t* first;
    } cases[] = {
        {1174, 1, L"Alarm(Motion Detect)! "}, {1176, 1, L"Alarm(OuterAlarm)! "},
        {1179, 1, L"Alarm(HostAlarm)! "},     {1175, 0, nullptr},
        {1173, 3, L"Alarm(HostAlarm)! "},     {1180, 3, L"Alarm(HostAlarm)! "},  // the engine linked all three
    };
    // The tabs are clicked in sequence on the same three alarms. Going from no rows under 1175
    // back to three under 1173 shows that a filter hides rows without dropping alarms.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        ui.Click(ui.Control(dialog->GetSafeHwnd(), static_cast<int>(c.tab)));
        ui.Pump();
        EXPECT_EQ(dialog->alarmList.GetItemCount(), c.rows);
        if (c.first != nullptr && c.rows > 0) {
            // The cell's text goes on after the kind, so just the expected beginning is compared.
            EXPECT_EQ(dialog->alarmList.GetItemText(0, 4).Left(static_cast<int>(wcslen(c.first))), CString(c.first));
        }
    }
    EXPECT_EQ(dialog->deviceAlarmCount, 3);
    Shot("alarm-centre-filled-list.png");
}

TEST_F(AlarmCentreSite, ACameraGoingOffLineCrossesItsNameCell)
{
    Open();
    // The entry is looked up once and read again after both dispatches, so the test relies on a
    // change of state leaving the source entries in place.
    const tagDeviceInfoList* west = Entry("1006", DEVINFO_IPC);
    ASSERT_NE(west, nullptr);
    EXPECT_EQ(CellImage(west->row, 0), 1);
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1006", 0), 0);
    Dispatch();
    EXPECT_EQ(CellImage(west->row, 0), 15);
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1006", 1), 0);
    Dispatch();
    EXPECT_EQ(CellImage(west->row, 0), 1);
}

TEST_F(AlarmCentreSite, UntickingTheTaskStopsItsAlarmsAndTickingItStartsThemAgain)
{
    Open();
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1201));  // "AlarmConfigList"
    ui.Pump();
    ASSERT_TRUE(dialog->taskList.IsWindowVisible());
    ASSERT_EQ(dialog->taskList.GetItemCount(), 1);
    EXPECT_EQ(dialog->taskList.GetItemText(0, 0), CString(L"2 Demonstration alarms"));
    Shot("alarm-centre-task-list.png");
    // Clicks the arm cell in the task's row and carries the command through: the list takes the
    // click, RunEngine lets the engine act on it, and Dispatch brings the outcome back to the
    // window.
    auto clickArm = [&] {
        CRect cell;
        dialog->taskList.GetSubItemRect(0, 2, LVIR_BOUNDS, cell);
        CPoint point(cell.left + cell.Width() / 2 + 6, cell.CenterPoint().y);
        dialog->taskList.ClientToScreen(&point);
        ui.Click(point);
        ui.Pump();
        RunEngine();
        Dispatch();
    };
    clickArm();
    // Starts at the opposite of the expected value, so the 0 checked below must have been written
    // by the call. The later check for 1 starts from that 0 in the same way.
    BYTE armed = 1;
    site.corvex->GetAlarmArmed("1003", 0, 3, &armed, 1);
    EXPECT_EQ(armed, 0) << "command 4 with 0 stopped the task";
    EXPECT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1), 0);
    Dispatch();
    EXPECT_EQ(dialog->alarms.size(), 0u) << "the site's alarms stop arriving";
    // The last argument 0 ends the motion raised above, so the camera is at rest before the task
    // is armed again.
    CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 0);
    Dispatch();

    // Emptied so that the first record found afterwards comes from the second click. That record
    // carries the task's name without the number shown in the list.
    host.posted.clear();
    clickArm();
    ASSERT_FALSE(host.posted.empty());
    EXPECT_EQ(host.posted[0].code, 1016);
    EXPECT_EQ(std::string(host.posted[0].deviceId), "Demonstration alarms");
    site.corvex->GetAlarmArmed("1003", 0, 3, &armed, 1);
    EXPECT_EQ(armed, 1) << "command 8 armed the task again";
}

}  // namespace
