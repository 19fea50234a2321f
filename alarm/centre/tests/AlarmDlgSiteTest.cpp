#include "AlarmCentreSite.h"

#include "corvex/CorvexSimulator.h"

namespace {

TEST_F(AlarmCentreSite, OpensWithTheOrganisationAndTheArmedCellsOfTheShippedTask)
{
    Open();
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->shown, 1);
    EXPECT_NE(dialog->tree.GetRootItem(), nullptr) << "the organisation fills the tree";

    const tagDeviceInfoList* gate = Entry("1003", DEVINFO_IPC);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(dialog->deviceInfoList.GetItemText(gate->row, 0), CString(L"Gate camera"));
    EXPECT_EQ(dialog->deviceInfoList.GetItemText(gate->row, 1), CString(L"Moving Detect"));
    EXPECT_EQ(CellImage(gate->row, 0), 1) << "camera on line";
    EXPECT_EQ(CellImage(gate->row, 2), 12) << "motion armed by the demonstration task";
    EXPECT_EQ(CellImage(gate->row + 1, 2), 3) << "video loss not armed";

    const tagDeviceInfoList* door = Entry("1001", DEVINFO_INPUT, 0);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(CellImage(door->row + 3, 2), 11) << "the front-door contact is armed";
    const tagDeviceInfoList* lobby = Entry("1001", DEVINFO_CHANNEL, 1);
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(CellImage(lobby->row, 3), 7) << "a channel the task leaves disarmed";
    // The demonstration's video-loss and cover inputs.
    const tagDeviceInfoList* aisle = Entry("1002", DEVINFO_CHANNEL, 3);
    ASSERT_NE(aisle, nullptr);
    EXPECT_EQ(CellImage(aisle->row + 1, 3 + 2), 10);
    const tagDeviceInfoList* lift = Entry("1001", DEVINFO_CHANNEL, 2);
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(CellImage(lift->row + 2, 2 + 2), 13);
    Shot("alarm-centre-1024x768.png");
}

TEST_F(AlarmCentreSite, GateCameraMotionAddsATopRowBlinksAndCalmsDown)
{
    Open();
    dialog->ShowWindow(SW_HIDE);
    dialog->shown = 0;
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1), 0);
    Dispatch();
    EXPECT_EQ(dialog->shown, 1) << "the relation's alarm page pops the window up";
    EXPECT_TRUE(dialog->IsWindowVisible());
    ASSERT_GE(dialog->alarmList.GetItemCount(), 1);
    const CString text = dialog->alarmList.GetItemText(0, 4);
    EXPECT_EQ(text.Left(22), CString(L"Alarm(Motion Detect)! ")) << std::wstring(text.GetString());
    const AlarmRowStyle* style = dialog->alarmList.FindStyle(dialog->alarmList.RowKey(0));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->textColor[0], RGB(232, 232, 0));

    const tagDeviceInfoList* gate = Entry("1003", DEVINFO_IPC);
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(CellImage(gate->row, 2) == 6 || CellImage(gate->row, 2) == 16) << CellImage(gate->row, 2);
    std::vector<int> phases;
    for (int i = 0; i < 3; ++i) {
        PlatformClock::Advance(500);
        ui.Pump();
        phases.push_back(CellImage(gate->row, 2));
    }
    EXPECT_NE(phases[0], phases[1]) << "timer 1 blinks the cell";
    EXPECT_EQ(phases[0], phases[2]);
    Shot("alarm-centre-alarm.png");

    const std::int64_t start = PlatformTime();
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 0), 0);
    Dispatch();
    EXPECT_EQ(CellImage(gate->row, 2), 12) << "armed again after the end";
    EXPECT_TRUE(dialog->blinking.empty());
    const std::filesystem::path logFolder = programFolder / "Alarm" / "admin";
    EXPECT_FALSE(std::filesystem::exists(logFolder)) << "nothing is written before the confirmation";
    std::vector<tagAlarmLogRecord> open;
    dialog->GetPendingLogRecords("1003", 0, 3, open);
    ASSERT_EQ(open.size(), 1u);
    dialog->LogAlarmEvent(2, "1003", 0, 3, PlatformTime(), 0, open[0].appearTime);
    ASSERT_TRUE(std::filesystem::exists(logFolder));
    (void)start;
}

}  // namespace
