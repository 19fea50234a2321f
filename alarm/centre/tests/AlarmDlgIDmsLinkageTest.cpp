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
