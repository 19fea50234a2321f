/*
 * Drives the dialog from outside, with alarms fired on the simulated site and real mouse input,
 * and then reads back its lists, tree and buttons. An alarm reaches the dialog only through
 * Dispatch, which passes the library's events to the engine and the dialog and brings the engine's
 * reports back. Each test therefore opens the view first, fires, dispatches, and only then looks
 * at the result. Rows of the device list are found through Entry, whose row is the first of a
 * group, so a kind's row is that number plus an offset.
 */
#include "AlarmCentreSite.h"

#include "corvex/CorvexSimulator.h"

namespace {

TEST_F(AlarmCentreSite, DoubleClickingAnAlarmShowsItsSourceInTheTreeAndTheList)
{
    Open();
    // A list of a few rows, so that the recorder's group lies below its first page.
    dialog->deviceInfoList.SetWindowPos(nullptr, 0, 0, 720, 140, SWP_NOMOVE | SWP_NOZORDER);
    // Code 4 is the video cover and channel 2 the lift hall, which is why both the list text and
    // the selected tree item below are fixed.
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 4, 2, 1), 0);
    Dispatch();
    ASSERT_EQ(dialog->alarmList.GetItemCount(), 1);
    // Only the first 19 characters, exactly the length of "Alarm(Video Cover)!", are compared;
    // whatever follows them is left open.
    EXPECT_EQ(dialog->alarmList.GetItemText(0, 4).Left(19), CString(L"Alarm(Video Cover)!"));
    CRect row;
    dialog->alarmList.GetItemRect(0, row, LVIR_BOUNDS);
    CPoint point(row.left + 200, row.CenterPoint().y);
    dialog->alarmList.ClientToScreen(&point);
    PlatformClock::Advance(1000);
    ui.DoubleClick(point);
    ui.Pump();
    HTREEITEM selected = dialog->tree.GetSelectedItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(dialog->tree.GetItemText(selected), CString(L"Lift hall"));
    const tagDeviceInfoList* lobby = Entry("1001", DEVINFO_DEVICE);
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(dialog->deviceInfoList.GetTopIndex(), lobby->row) << "the recorder's group is the top row";
}

TEST_F(AlarmCentreSite, TheShownAlarmKeepsItsSelectionAndDetailTextAcrossAFilter)
{
    Open();
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 2, 0, 1), 0);
    Dispatch();
    ASSERT_EQ(dialog->alarms.size(), 2u);
    // The test relies on the map's order here: the gate's alarm, fired first, is expected at the
    // front and the front door's right after it.
    auto gate = dialog->alarms.begin();
    EXPECT_EQ(gate->second.relate, 1) << "the engine reported its linkage";
    std::next(gate)->second.relate = 0;  // the front door's linkage ended
    // Set directly instead of by a click, so that the filter alone has to bring back the
    // selection, the mark and the detail text.
    dialog->currentAlarmKey = gate->first;
    dialog->FilterAlarmList(7);
    ASSERT_EQ(dialog->alarmList.GetItemCount(), 1) << "\"RelateInfo\" shows the linked alarm only";
    EXPECT_NE(dialog->alarmList.GetItemState(0, LVIS_SELECTED), 0u);
    EXPECT_EQ(dialog->alarmList.MarkedKey(), dialog->alarmList.RowKey(0));
    CString detail;
    dialog->GetDlgItemText(IDC_ALARM_DETAIL, detail);
    EXPECT_EQ(detail.Left(15), CString(L"Moving Detect\r\n"));
}

TEST_F(AlarmCentreSite, TheShowSwitchListsOnlyArmedSourcesInTheTreeView)
{
    Open();
    // Counts by walking the sources, since the walk offers iterators only; the named local keeps
    // both ends in the same walk.
    auto listed = [&] {
        const SourceWalk sources = dialog->AllSources();
        return std::distance(sources.begin(), sources.end());
    };
    const auto all = listed();
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 5676));
    ui.Pump();
    EXPECT_EQ(dialog->panelMode, 1);
    EXPECT_LT(listed(), all);
    EXPECT_NE(Entry("1003", DEVINFO_IPC), nullptr) << "the armed gate camera stays";
    EXPECT_EQ(Entry("1005", DEVINFO_IPC), nullptr) << "the idle car park camera goes";
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 5676));
    ui.Pump();
    EXPECT_EQ(dialog->panelMode, 0);
    EXPECT_EQ(listed(), all);

    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1202));  // the plan list: only the switch flips
    ui.Pump();
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 5676));
    ui.Pump();
    // In the tree view the switch moved the mode between 0 and 1; after the plan list was chosen
    // the same press ends at 3, so one number carries both the view and the switch.
    EXPECT_EQ(dialog->panelMode, 3);
}

TEST_F(AlarmCentreSite, TheArmingSwitchFollowsTheMouseOverTheTypeCells)
{
    Open();
    const tagDeviceInfoList* lobby = Entry("1001", DEVINFO_DEVICE);
    ASSERT_NE(lobby, nullptr);
    // Points at the middle of column 1, the type cell, in screen coordinates as the pointer needs
    // them.
    auto hover = [&](int row) {
        CRect cell;
        dialog->deviceInfoList.GetSubItemRect(row, 1, LVIR_BOUNDS, cell);
        CPoint point = cell.CenterPoint();
        dialog->deviceInfoList.ClientToScreen(&point);
        ui.MoveTo(point);
        ui.Pump();
    };
    hover(lobby->row + 1);
    EXPECT_TRUE(dialog->buttons[28].IsWindowVisible()) << "over the \"Video Lose\" row";
    CRect onRow;
    dialog->buttons[28].GetWindowRect(&onRow);
    CRect cell;
    dialog->deviceInfoList.GetSubItemRect(lobby->row + 1, 1, LVIR_LABEL, cell);
    dialog->deviceInfoList.ClientToScreen(&cell);
    EXPECT_EQ(onRow.top, cell.top);

    // The mouse goes one row further down, yet the button must keep the rectangle it had on the
    // row before.
    host.settings.defend = 0;
    hover(lobby->row + 2);
    EXPECT_EQ(dialog->buttons[28].IsWindowVisible(), TRUE) << "without the defence option it does not move";
    CRect still;
    dialog->buttons[28].GetWindowRect(&still);
    EXPECT_EQ(still, onRow);
    // Leaving the list hides it.
    CPoint away(200, 700);
    dialog->ClientToScreen(&away);
    ui.MoveTo(away);
    ui.Pump();
    EXPECT_FALSE(dialog->buttons[28].IsWindowVisible());
}

}  // namespace
