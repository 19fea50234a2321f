#include "AlarmCentreSite.h"

#include "corvex/CorvexSimulator.h"
#include "corvex/iDmsAlarmKinds.h"

#include <string>

namespace {

// The linkage reports of the site's access-control reader: the demonstration tree relates its
// code 100 (a relation of kind 8) to the lobby's main entrance, with video linkage for iDms alarms.
class IDmsLinkage : public AlarmCentreSite {
protected:
    void SetUp() override
    {
        AlarmCentreSite::SetUp();
        host.forwardToCorvex = true;
        Open();
    }
    const tagAlarmInfo* ReaderEntry()
    {
        for (const auto& [key, entry] : dialog->alarms)
            if (FieldText(entry.devid) == "IDMS-01")
                return &entry;
        return nullptr;
    }
    CString Detail()
    {
        CString text;
        dialog->GetDlgItemText(IDC_ALARM_DETAIL, text);
        return text;
    }
};

TEST_F(IDmsLinkage, TheReadersAlarmTakesThePanesUnderRelateInfoWithItsLinkedCamera)
{
    dialog->FilterAlarmList(0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "IDMS-01", 100, 0, 1), 0);
    Dispatch();
    const tagAlarmInfo* entry = ReaderEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->relate, 1) << "its linkage ran";
    ASSERT_EQ(dialog->displayQueue.size(), 1u);
    const tagAlarmQueueItem& item = dialog->displayQueue.front();
    EXPECT_EQ(item.key, entry->key);
    EXPECT_EQ(item.kind, iDmsCodeToAlarmTypeIndex(100));
    EXPECT_EQ(item.devtype, 3);
    ASSERT_EQ(item.channels.size(), 1u);
    EXPECT_EQ(FieldText(item.channels[0].devid), "1001");

    EXPECT_EQ(dialog->alarmFilter, 7);
    EXPECT_TRUE(dialog->ShowsAlarmVideos());
    EXPECT_EQ(dialog->currentAlarmKey, entry->key);
    ASSERT_EQ(dialog->alarmList.GetItemCount(), 1);
    EXPECT_EQ(static_cast<int>(dialog->alarmList.GetItemData(0)), entry->key);
    EXPECT_NE(dialog->alarmList.GetItemState(0, LVIS_SELECTED), 0u);
    EXPECT_EQ(Detail(), CString(iDmsAlarmKeyByCode(100)) + L"\r\nAccess control");
    bool opened = false;
    for (const tagTaskStep& step : taskSteps.steps)
        opened = opened || (step.action == 1 && FieldText(step.deviceId) == "1001" && step.channel == 0);
    EXPECT_TRUE(opened) << "the main entrance plays in a pane";
}

// The reader's row says what happened, where and on which door, in the iDms kinds' green, and the
// detail box names the kind again when the list is built afresh.
TEST_F(IDmsLinkage, TheReadersRowNamesTheKindTheDepartmentTheDeviceAndTheChannel)
{
    dialog->FilterAlarmList(0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "IDMS-01", 100, 0, 1), 0);
    Dispatch();
    dialog->FilterAlarmList(0);
    ASSERT_EQ(dialog->alarmList.GetItemCount(), 1);
    EXPECT_EQ(std::wstring(dialog->alarmList.GetItemText(0, 4).GetString()),
              std::wstring(L"Alarm(") + iDmsAlarmKeyByCode(100) +
                  L")! Histology: Head office, Device: Access control, Channel: Main entrance reader");
    EXPECT_EQ(dialog->alarmList.GetItemText(0, 3), CString(L"NoAlarmConfirm"));
    const AlarmRowStyle* style = dialog->alarmList.FindStyle(dialog->alarmList.RowKey(0));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->textColor[0], RGB(0, 232, 0));
    EXPECT_EQ(std::wstring(Detail().GetString()).rfind(std::wstring(iDmsAlarmKeyByCode(100)) + L"\r\n", 0), 0u)
        << std::wstring(Detail().GetString());
}

// The reader's alarms are confirmed as any other: "AllAlarmOK" on "All", beside the gate camera's
// motion, takes both of the reader's rows away and ends what the engine does for them; "AlarmOK"
// on the row of the next one takes it too. The library hears of each, and nothing is left
// "Unconfirmed".
TEST_F(IDmsLinkage, ConfirmAndConfirmAllTakeTheReadersAlarmsToo)
{
    const auto readerJobs = [&] {
        int count = 0;
        for (const tagAlarmJob& job : engine.Jobs())
            count += FieldText(job.sourceId) == "IDMS-01" ? 1 : 0;
        return count;
    };
    const auto fireReader = [&] {
        PlatformClock::Advance(2000);
        ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "IDMS-01", 100, 0, 0), 0);
        ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "IDMS-01", 100, 0, 1), 0);
        Dispatch();
    };
    ASSERT_EQ(site.Arm("1003", 0, 3, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1), 0);
    Dispatch();
    fireReader();
    fireReader();
    ASSERT_EQ(dialog->alarms.size(), 3u);
    ASSERT_GT(readerJobs(), 0);
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1173));  // "All"
    ui.Pump();
    ASSERT_EQ(dialog->alarmFilter, 0);
    ASSERT_EQ(dialog->alarmList.GetItemCount(), 3);
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1166));  // "AllAlarmOK"
    ui.Pump();
    Dispatch();
    EXPECT_EQ(dialog->alarmList.GetItemCount(), 0);
    EXPECT_TRUE(dialog->alarms.empty());
    EXPECT_EQ(readerJobs(), 0);
    EXPECT_EQ(CorvexGetAlarmState(site.corvex, "IDMS-01", 0, 100, 3) & 4, 4) << "the library was told";

    // The next one, selected as it comes on "Linkage".
    fireReader();
    ASSERT_EQ(dialog->alarmFilter, 7);
    ASSERT_EQ(dialog->alarmList.GetItemCount(), 1);
    ASSERT_NE(dialog->alarmList.GetItemState(0, LVIS_SELECTED), 0u);
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1108));  // "AlarmOK"
    ui.Pump();
    const std::vector<tagAlarmCmd> items = engine.PendingAlarmItems();
    ASSERT_FALSE(items.empty());
    EXPECT_STREQ(items.back().firstText, "IDMS-01");
    EXPECT_EQ(items.back().b, 3) << "confirmed by the operator";
    Dispatch();
    EXPECT_EQ(dialog->alarmList.GetItemCount(), 0);
    EXPECT_TRUE(dialog->alarms.empty());
    EXPECT_EQ(readerJobs(), 0);
    bool logged = false;
    for (const LogicCommand& record : host.posted)
        logged = logged || (record.code == LOGIC_CMD_LOG_ALARM_CONFIRM && FieldText(record.deviceId) == "IDMS-01");
    EXPECT_TRUE(logged);
}

TEST_F(IDmsLinkage, ReportsThatLinkNothingAreLeftAlone)
{
    const char* when = "2024-03-01 10:00:00";
    // A rehearsal links the preview alone and is queued without an entry.
    dialog->OnIDmsAlarmEvent(when, "IDMS-01", 0, 100, 1);
    EXPECT_EQ(dialog->previewAlarm.state, 0);
    EXPECT_EQ(FieldText(dialog->previewAlarm.devid), "IDMS-01");
    EXPECT_EQ(dialog->previewAlarm.sourceKind, 3);
    EXPECT_EQ(dialog->previewAlarm.alarmType, 100);
    EXPECT_TRUE(dialog->alarms.empty());
    ASSERT_EQ(dialog->displayQueue.size(), 1u);
    EXPECT_EQ(dialog->displayQueue.front().key, -1);

    const struct {
        const char* name;
        const char* source;
        int channel;
        int code;
    } cases[] = {
        {"a device code below 100", "IDMS-01", 0, 99},
        {"the same kind of the same reader while it shows", "IDMS-01", 0, 100},
        {"a channel without a relation", "IDMS-01", 1, 100},
        {"a code of another kind without a relation", "IDMS-01", 0, AlarmTypeIndexToiDmsCode(9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->OnIDmsAlarmEvent(when, c.source, c.channel, c.code, 0);
        EXPECT_EQ(dialog->displayQueue.size(), 1u);
    }
}

}  // namespace
