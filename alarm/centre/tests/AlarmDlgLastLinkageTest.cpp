#include "AlarmCentreSite.h"

#include "corvex/CorvexSimulator.h"

#include <string>

namespace {

// "LastRelate" on the site: the gate camera's motion alarm links cameras 1001/7 and 1003, the
// engine runs the repeat it is asked for and its "Last" report comes back to the panes.
class LastLinkage : public AlarmCentreSite {
protected:
    void SetUp() override
    {
        AlarmCentreSite::SetUp();
        host.forwardToCorvex = true;
        Open();
    }

    void FireGateMotion()
    {
        ASSERT_EQ(site.Arm("1003", 0, 3, 1), 0);
        ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1), 0);
        Dispatch();
    }

    int OpensSent()
    {
        int count = 0;
        for (const tagTaskStep& step : taskSteps.steps)
            count += step.action == 1 ? 1 : 0;
        return count;
    }

    int SelectedKey()
    {
        const int row = dialog->alarmList.GetNextItem(-1, LVNI_SELECTED);
        return row < 0 ? -1 : static_cast<int>(dialog->alarmList.GetItemData(row));
    }
};

TEST_F(LastLinkage, NothingSinceStartAsksNothing)
{
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1099, BN_CLICKED), 0);  // the hide button
    EXPECT_EQ(dialog->RepeatLastLinkage(), 0);
    EXPECT_TRUE(engine.PendingAlarmItems().empty());
    EXPECT_FALSE(dialog->IsWindowVisible());
}

TEST_F(LastLinkage, AfterTheAlarmIsConfirmedTheEngineRepeatsItsLinkageIntoThePanes)
{
    FireGateMotion();
    ASSERT_EQ(dialog->alarms.size(), 1u);
    const int code = dialog->alarms.begin()->second.alarmtype;
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1108));  // "AlarmOK"
    ui.Pump();
    Dispatch();
    ASSERT_EQ(dialog->currentAlarmKey, -1);
    ASSERT_TRUE(dialog->displayQueue.empty());
    const int opensBefore = OpensSent();

    EXPECT_EQ(dialog->RepeatLastLinkage(), 1);
    const std::vector<tagAlarmCmd> items = engine.PendingAlarmItems();
    ASSERT_EQ(items.size(), 1u);
    const tagAlarmCmd& item = items[0];
    EXPECT_EQ(item.type, 300);
    EXPECT_EQ(item.a, code);
    EXPECT_EQ(item.b, 2);
    EXPECT_STREQ(item.firstText, "1003");
    EXPECT_EQ(std::string(item.secondText).size(), 19u) << item.secondText;
    EXPECT_STREQ(item.thirdText, "Last");
    EXPECT_EQ(item.channel, 0);
    EXPECT_EQ(item.mode, 2);
    EXPECT_EQ(item.sourceKind, 1);
    ASSERT_NE(item.list, nullptr);
    const auto* cameras = static_cast<const tagRelateChannel*>(item.list);
    EXPECT_STREQ(cameras[0].devid, "1001");
    EXPECT_EQ(cameras[0].chlindex, 7);
    EXPECT_STREQ(cameras[1].devid, "1003");

    // The engine takes the block, runs the repeat and reports it as "Last": the cameras play again.
    Dispatch();
    EXPECT_TRUE(engine.PendingAlarmItems().empty());
    ASSERT_EQ(dialog->displayQueue.size(), 1u);
    EXPECT_STREQ(dialog->displayQueue.front().devid, "1003");
    EXPECT_EQ(dialog->displayQueue.front().channels.size(), 2u);
    EXPECT_STREQ(dialog->previewAlarm.devid, "1003");
    EXPECT_EQ(dialog->alarmFilter, 7);
    EXPECT_TRUE(dialog->ShowsAlarmVideos());
    EXPECT_EQ(OpensSent(), opensBefore + 2);
    EXPECT_TRUE(dialog->alarms.empty()) << "a repeat lists no new alarm";
}

// With an alarm still current, "LastRelate" brings it to the front instead: the hidden window
// pops up on the alarm panel under "RelateInfo" with the alarm's row selected; the engine is not asked.
TEST_F(LastLinkage, ACurrentAlarmIsBroughtBackToTheFront)
{
    FireGateMotion();
    const int current = dialog->currentAlarmKey;
    ASSERT_NE(current, -1);
    struct Case {
        const char* what;
        bool deselect;
        int filter;
    } cases[] = {
        {"row deselected: the list walk selects the current alarm again", true, 7},
        {"row selected under all alarms: no walk, still filter 7", false, 0},
        {"row hidden by the video-loss filter", false, 1},
    };
    for (const Case& c : cases) {
        if (c.deselect)
            for (int row = 0; row < dialog->alarmList.GetItemCount(); ++row)
                dialog->alarmList.SetItemState(row, 0, LVIS_SELECTED);
        if (c.filter != 7)
            dialog->FilterAlarmList(c.filter);
        dialog->videosChosen = false;
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1099, BN_CLICKED), 0);  // the hide button

        EXPECT_EQ(dialog->RepeatLastLinkage(), 7) << c.what;
        EXPECT_TRUE(dialog->IsWindowVisible()) << c.what;
        EXPECT_TRUE(dialog->ShowsAlarmVideos()) << c.what;
        EXPECT_EQ(dialog->alarmFilter, 7) << c.what;
        EXPECT_EQ(dialog->currentAlarmKey, current) << c.what;
        EXPECT_EQ(SelectedKey(), current) << c.what;
        EXPECT_TRUE(engine.PendingAlarmItems().empty()) << c.what;
    }
}

// A "Last" report's alarm type becomes the queue's kind; a type without a kind (5) is still shown,
// and a source already showing that kind is not queued twice.
TEST_F(LastLinkage, LastReportsQueueTheirCamerasOnceByKind)
{
    tagRelateChannel cameras[2] = {};
    CopyFixedText(cameras[0].devid, "1001");
    cameras[0].chlindex = 7;
    CopyFixedText(cameras[1].devid, "1003");
    const struct {
        int alarmType;
        int kind;
    } cases[] = {{1, 1}, {2, 4}, {3, 3}, {4, 2}, {7, 5}, {5, -1}};
    int channel = 0;
    for (const auto& c : cases) {
        const std::size_t before = dialog->displayQueue.size();
        dialog->OnLastLinkageReport(cameras, "1001", channel, c.alarmType, "2024-03-01 10:00:00", 1, 2);
        ASSERT_EQ(dialog->displayQueue.size(), before + 1) << "type " << c.alarmType;
        EXPECT_EQ(dialog->displayQueue.back().kind, c.kind) << "type " << c.alarmType;
        EXPECT_EQ(dialog->displayQueue.back().channels.size(), 2u);
        dialog->OnLastLinkageReport(cameras, "1001", channel, c.alarmType, "2024-03-01 10:00:05", 1, 2);
        EXPECT_EQ(dialog->displayQueue.size(), before + 1) << "type " << c.alarmType << " shown twice";
        ++channel;
    }
    EXPECT_EQ(dialog->alarmFilter, 7);
    EXPECT_TRUE(dialog->ShowsAlarmVideos());
    CString detail;
    dialog->GetDlgItemText(IDC_ALARM_DETAIL, detail);
    EXPECT_NE(detail.Find(L"Lobby DVR"), -1) << "the first report names its device";
}

}  // namespace
