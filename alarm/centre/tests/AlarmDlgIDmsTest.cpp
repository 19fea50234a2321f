/*
 * Checks how the alarm centre records, counts, stores and shows iDms alarms, driving a real dialog
 * against the simulated site. An alarm comes in either from the simulator through the dispatcher
 * or by hand in two calls: one makes the record and returns its key, the next runs the linkage
 * with that key. The tests then read the dialog's record map, the commands posted to the host, the
 * record file and the information window. Record keys have the form id|channel|index, and their
 * text order decides the numbering after a save and a load. Times are in seconds, while the
 * platform clock is advanced in milliseconds.
 */
#include "AlarmCentreSite.h"

#include "corvex/CorvexSimulator.h"
#include "corvex/iDmsAlarmKinds.h"
#include "skin/SkinMessages.h"

#include <algorithm>

namespace {

// Gives the tests direct access to the dialog's iDms records on top of the common site fixture.
class AlarmCentreIDms : public AlarmCentreSite {
protected:
    // Filters the host's posted commands by code, keeping their order. The result is a copy, so it
    // stays valid when later steps post more.
    std::vector<LogicCommand> Posted(int code)
    {
        std::vector<LogicCommand> out;
        for (const LogicCommand& record : host.posted)
            if (record.code == code)
                out.push_back(record);
        return out;
    }

    // Puts the alarm code in value and the channel in wide32. The id is copied without a length
    // check, so it must fit the deviceId field.
    LogicCommand Event807(const char* id, int channel, int code)
    {
        LogicCommand event = SiteFixture::Command(LOGIC_CMD_IDMS_ALARM);
        std::strcpy(event.deviceId, id);
        event.value = code;
        event.wide32 = channel;
        return event;
    }

    // One alarm as the dispatcher hands it over, without a data block.
    CString Alarm(const char* id, int channel, int code, std::int64_t time)
    {
        // The record has to exist before the linkage runs, because the linkage gets the record's
        // key and sets its alarmId when it makes a list entry.
        const CString key = dialog->OnIDmsAlarm(id, channel, code, time, nullptr, 0);
        dialog->OnIDmsAlarmLinkage(Event807(id, channel, code), key, time);
        return key;
    }

    std::filesystem::path RecordFile() { return programFolder / "Alarm" / "admin" / "127.0.0.1_admin.idms"; }

    // Puts the dialog back in the state before any load, as at a new start. The file on disk
    // stays, and clearing the loaded flag is what lets the next load read it again.
    void ForgetRecords()
    {
        dialog->idmsRecords.clear();
        dialog->idmsPending.clear();
        dialog->idmsRecordsLoaded = false;
    }
};

TEST_F(AlarmCentreIDms, ASiteAlarmBecomesAPendingRecordWithItsEntriesALogRequestAndAListEntry)
{
    Open();
    // The simulator takes the code before the channel: code 100 on channel 0, with 1 for a raised
    // alarm.
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "IDMS-01", 100, 0, 1), 0);
    Dispatch();
    ASSERT_EQ(dialog->idmsRecords.size(), 1u) << "the demonstration task arms the reader's code 100";
    const auto& [key, record] = *dialog->idmsRecords.begin();
    EXPECT_EQ(key, CString(L"IDMS-01|0|0"));
    EXPECT_GE(record.itemCount, 1) << "the simulator's access-control entries";
    EXPECT_STREQ(record.items[0].text4, "Main entrance reader") << "the door";
    EXPECT_EQ(dialog->GetPendingIDmsAlarmCount("IDMS-01", 0, 100), 1);
    // A -1 for channel and code matches any, so the single record is counted here too.
    EXPECT_EQ(dialog->GetPendingIDmsAlarmCount("IDMS-01", -1, -1), 1);
    EXPECT_EQ(CorvexLiveMemoryBlocks(), 0) << "the block is freed";

    const auto logs = Posted(LOGIC_CMD_LOG_ALARM_CENTRE);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_STREQ(logs[0].deviceId, "IDMS-01");
    EXPECT_EQ(logs[0].value, 0);
    // The log request carries the alarm code in channel, unlike the event itself, which has the
    // code in value.
    EXPECT_EQ(logs[0].channel, 100);
    EXPECT_EQ(std::string(logs[0].secondText), IDmsItemCodes(record));
    // rfind with position 0 matches only at the start of the text, so this is a prefix check.
    EXPECT_EQ(std::string(logs[0].thirdText).rfind("PasteAlarm Device:", 0), 0u) << logs[0].thirdText;

    // The iDms setting links video and the reader has a relation of kind 8: an alarm-list entry.
    ASSERT_NE(record.alarmId, 0);
    // A record without a list entry keeps alarmId 0, so the id is checked before it is used as a
    // key into the alarms.
    ASSERT_EQ(dialog->alarms.count(record.alarmId), 1u);
    const tagAlarmInfo& entry = dialog->alarms.at(record.alarmId);
    EXPECT_STREQ(entry.devid, "IDMS-01");
    EXPECT_EQ(entry.alarmtype, 100);
    EXPECT_EQ(entry.kind, 7);
    EXPECT_EQ(entry.devtype, 3);
    EXPECT_EQ(entry.alarmstate, 1);
}

TEST_F(AlarmCentreIDms, TheListEntryNeedsTheIDmsLinkageSwitchesAndARelationOfKindEight)
{
    AlarmGlobalList shipped;
    engine.GetGlobals(shipped);
    const struct {
        const char* what;
        std::int32_t bits;
        int relationKind;
        bool listed;
    } cases[] = {
        {"video linkage", 0x2, 8, true},
        {"output linkage", 0x20, 8, true},
        {"other switches only", 0x8 | 0x1, 8, false},
        {"a relation of another kind", 0x2, 5, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy of the shipped settings, so the bits of one case do
        // not leak into the next. The third case, 0x8 | 0x1 = 0x9, has neither 0x2 nor 0x20 and
        // therefore lists nothing.
        AlarmGlobalList globals = shipped;
        for (tagAlarmGlobal& global : globals)
            if (global.alarmtype == 7)
                global.switchBits = c.bits;
        engine.SetGlobals(globals);
        // The relations are changed in place in the engine's own list, so the configuration lock
        // is held for the whole walk.
        engine.LockConfig();
        for (tagAlarmRelate& relate : engine.RelatesLocked())
            if (std::string(relate.devid) == "IDMS-01")
                relate.devtype = c.relationKind;
        engine.UnlockConfig();
        // Entries of earlier cases stay in the list, so each case compares with the size just
        // before its own alarm.
        const std::size_t before = dialog->alarms.size();
        const CString key = Alarm("IDMS-01", 0, 100, PlatformTime());
        EXPECT_EQ(dialog->alarms.size(), before + (c.listed ? 1 : 0)) << c.what;
        EXPECT_EQ(dialog->idmsRecords.at(key).alarmId != 0, c.listed) << c.what;
        // One second passes, so the next case's alarm has a time of its own.
        PlatformClock::Advance(1000);
    }
    EXPECT_EQ(dialog->deviceAlarmCount, 0) << "iDms alarms are not counted as new device alarms";
}

TEST_F(AlarmCentreIDms, AlarmsOfOneSecondCountOnceAndUnknownSourcesCountNothing)
{
    // Channel 1 gets the times now, now and now + 1, which count as 2. Channel 2 has the time now
    // as well but counts separately, so the whole device gives 2 + 1 = 3 from four records.
    const std::int64_t now = PlatformTime();
    Alarm("IDMS-01", 1, 101, now);
    Alarm("IDMS-01", 1, 101, now);
    Alarm("IDMS-01", 1, 101, now + 1);
    Alarm("IDMS-01", 2, 101, now);
    EXPECT_EQ(dialog->idmsRecords.size(), 4u) << "every alarm is recorded";
    EXPECT_EQ(dialog->GetPendingIDmsAlarmCount("IDMS-01", 1, 101), 2) << "the same time text counts once";
    EXPECT_EQ(dialog->GetPendingIDmsAlarmCount("IDMS-01", -1, -1), 3);
    EXPECT_EQ(dialog->GetPendingIDmsAlarmCount("IDMS-01", 1, 102), 0);
    EXPECT_EQ(dialog->GetPendingIDmsAlarmCount("IDMS-01", 3, 101), 0);
    EXPECT_EQ(dialog->GetPendingIDmsAlarmCount("NONE", -1, -1), 0);
}

TEST_F(AlarmCentreIDms, TheFileKeepsAWeeksRecordsRenumberedInKeyOrder)
{
    const std::int64_t now = PlatformTime();
    // These eleven alarms take the indexes 0 to 10 with the times now - 100 to now - 90. The two
    // older ones below follow as index 11 (code 102) and index 12 (code 103).
    for (int i = 0; i < 11; ++i)
        Alarm("X", 1, 101, now - 100 + i);
    // This age is 604800 + 82800 = 687600 seconds and is kept; the next alarm's 691200 seconds is
    // dropped. The limit lies between the two.
    Alarm("X", 1, 102, now - (7 * 86400 + 23 * 3600));
    Alarm("X", 1, 103, now - 8 * 86400);
    // Saving writes nothing while this flag is false, so it is set here whatever the setup did.
    dialog->idmsRecordsLoaded = true;
    dialog->SaveIDmsAlarmRecords();
    ASSERT_TRUE(std::filesystem::exists(RecordFile()));
    // No temporary file may be left beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(RecordFile().string() + ".tmp"));

    ForgetRecords();
    dialog->LoadIDmsAlarmRecords();
    ASSERT_EQ(dialog->idmsRecords.size(), 12u) << "eight days old is dropped, seven days and 23 hours kept";
    // Saved in key order: X|1|0, X|1|1, X|1|10, X|1|11, X|1|12, X|1|2 ...
    EXPECT_EQ(dialog->idmsRecords.at(L"X|1|2").time, now - 100 + 10) << "X|1|10 came before X|1|2";
    // Old index 11 is the fourth key in text order (0, 1, 10, 11), so it gets the new index 3. Old
    // index 12 would have come next but was dropped for its age.
    EXPECT_EQ(dialog->idmsRecords.at(L"X|1|3").code, 102);
    // After renumbering, the index inside a record must still agree with the key it is stored
    // under.
    for (const auto& [key, record] : dialog->idmsRecords)
        EXPECT_EQ(MakeIDmsRecordKey(record.idmsId, record.channel, record.index), key);
    EXPECT_EQ(dialog->GetPendingIDmsAlarmCount("X", 1, 101), 11);
    EXPECT_EQ(dialog->GetPendingIDmsAlarmCount("X", 1, 103), 0);

    // A second load in the same run reads nothing twice.
    dialog->LoadIDmsAlarmRecords();
    EXPECT_EQ(dialog->idmsRecords.size(), 12u);
}

TEST_F(AlarmCentreIDms, TheFileIsWrittenOnlyAfterItWasReadAndUnderASafeName)
{
    ASSERT_TRUE(dialog->idmsRecordsLoaded) << "read with the first device list";
    ForgetRecords();
    Alarm("X", 0, 101, PlatformTime());
    dialog->SaveIDmsAlarmRecords();
    EXPECT_FALSE(std::filesystem::exists(RecordFile())) << "not read yet: its records would be lost";

    // The slash in the server address becomes an underscore, so the name stays one file in the
    // user's folder and does not lead to a folder above it.
    host.login.serverAddress = L"../srv";
    dialog->idmsRecordsLoaded = true;
    dialog->SaveIDmsAlarmRecords();
    EXPECT_TRUE(std::filesystem::exists(programFolder / "Alarm" / "admin" / ".._srv_admin.idms"));
}

TEST_F(AlarmCentreIDms, ANoticeForAnUnknownNameChangesNothing)
{
    // Each handled entry is a time text and a kind joined by "&". A notice with the text "t" and
    // kind 3 therefore removes "t&3" and leaves "t&4".
    dialog->idmsHandledNames[L"door"] = {L"t&3", L"t&4"};
    LogicCommand notice = SiteFixture::Command(LOGIC_CMD_ALARM_CENTRE_NOTICE);
    std::strcpy(notice.thirdText, "window");
    std::strcpy(notice.secondText, "t");
    notice.kind = 3;
    // The notice counts as handled even though no name matches it.
    EXPECT_TRUE(DispatchAlarmCentreEvent(dialog.get(), notice, PlatformTime()));
    EXPECT_EQ(dialog->idmsHandledNames.at(L"door").size(), 2u);
    std::strcpy(notice.thirdText, "door");
    DispatchAlarmCentreEvent(dialog.get(), notice, PlatformTime());
    EXPECT_EQ(dialog->idmsHandledNames.at(L"door").size(), 1u);
    notice.kind = 4;
    DispatchAlarmCentreEvent(dialog.get(), notice, PlatformTime());
    EXPECT_EQ(dialog->idmsHandledNames.count(L"door"), 0u) << "the emptied name goes";
}

TEST_F(AlarmCentreIDms, ShowAlarmInfoListsTheChannelsPendingAlarmsCentredOnTheAlarmCentre)
{
    Open();
    dialog->SetWindowPos(nullptr, 100, 50, 1024, 768, SWP_NOZORDER);
    // The three alarms of code 102 arrive out of time order to prove the sorting. The one of code
    // 103 must not appear, since the window lists the selected code alone.
    const std::int64_t now = PlatformTime();
    Alarm("IDMS-01", 1, 102, now + 20);
    Alarm("IDMS-01", 1, 102, now);
    Alarm("IDMS-01", 1, 102, now + 10);
    Alarm("IDMS-01", 1, 103, now);
    // The menu command takes the device, channel and code from this selection, so all three are
    // set before it is sent.
    std::strcpy(dialog->selection.devid, "IDMS-01");
    dialog->selection.channel = 1;
    dialog->selection.alarmCode = 102;
    dialog->SendMessage(WM_COMMAND, 32858, 0);
    ui.Pump();
    CiDmsAlarmInfoDlg& info = dialog->idmsAlarmInfoDlg;
    ASSERT_NE(info.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(info.IsWindowVisible());
    CString caption;
    info.GetWindowText(caption);
    EXPECT_EQ(caption, CString(L"Back door reader-") + iDmsAlarmKeyByCode(102));
    ASSERT_EQ(info.list.GetItemCount(), 3);
    std::vector<std::wstring> times;
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(info.list.GetItemText(row, 0), CString(std::to_wstring(row + 1).c_str()));
        // The times are compared as text, which works as long as their alphabetical order is also
        // their time order.
        times.push_back(info.list.GetItemText(row, 1).GetString());
    }
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end())) << "in time order";
    CRect shown;
    info.GetWindowRect(&shown);
    // The window is 282 by 198. Its left edge is 100 + 371 = 471 and its top 50 + 285 = 335, which
    // gives the rectangle 471, 335, 753, 533.
    EXPECT_EQ(shown, CRect(100 + (1024 - 282) / 2, 50 + (768 - 198) / 2, 100 + (1024 - 282) / 2 + 282,
                           50 + (768 - 198) / 2 + 198));
    ASSERT_FALSE(host.popups.empty());
    EXPECT_EQ(host.popups.back(), info.GetSafeHwnd()) << "registered as a pop-up";
    // The list is a window of its own over the alarm centre: the whole screen shows both.
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        // A picture is taken only when the environment variable names a folder; the checks do not
        // depend on it.
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/idms_alarm_info.png"));
    }

    // Closing gives up the entries but leaves the window and its rows; a click then does nothing.
    info.SendMessage(WM_CLOSE);
    ui.Pump();
    EXPECT_TRUE(info.IsWindowVisible());
    EXPECT_EQ(info.list.GetItemCount(), 3);
    const int hidden = host.popupsHidden;
    info.SendMessage(WM_PLIST_BUTTON_CLICK, (2 << 16) | 0, 0);
    EXPECT_EQ(host.popupsHidden, hidden);

    // A reset numbers from 1 again and keeps at most 31 characters of the id.
    const std::string longId(40, 'L');
    // The id has 40 characters, so this also covers the cut to 31, both in the window's device and
    // in each row's entry.
    info.ResetForDevice(longId.c_str(), 1, 2);
    EXPECT_EQ(std::string(info.device.id), longId.substr(0, 31));
    EXPECT_EQ(info.list.GetItemCount(), 0);
    for (int i = 0; i < 3; ++i)
        info.AddAlarmEntry(L"t", longId.c_str(), 1, i);
    EXPECT_EQ(info.list.GetItemText(2, 0), CString(L"3"));
    // The row's item data is a pointer to its entry, which is how a click on the row finds the
    // device it belongs to.
    auto* entry = reinterpret_cast<CiDmsAlarmInfoDlg::tagRowEntry*>(info.list.GetItemData(2));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->id), longId.substr(0, 31));
    info.SendMessage(WM_PLIST_BUTTON_CLICK, (2 << 16) | 2, 0);
    EXPECT_EQ(host.popupsHidden, hidden + 1) << "a row's \"CheckShow\" hides the alarm pop-ups";
}

}  // namespace
