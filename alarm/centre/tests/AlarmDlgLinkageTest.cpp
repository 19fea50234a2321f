/*
 * Runs device alarms through the simulated library, the engine and the alarm centre, and checks
 * the linkage they cause: camera panes, reports to the CDS servers, spoken and sent texts, and the
 * confirmation that ends it all. Tests either fire an alarm on the site and dispatch it, or build
 * engine records by hand and send them straight to the dialog. Results are read from three places:
 * the dialog's alarm list, queue and linked videos, the task steps that open and close panes, and
 * the simulator's delivery journal. Steps and journal grow through a test, so checks work with
 * totals or with a count taken earlier. Work handed to the engine takes effect in the dialog after
 * a dispatch.
 */
#include "AlarmCentreSite.h"

#include "corvex/CorvexSimulator.h"
#include "alarm/centre/RelateWndToolDlg.h"
#include "model/TNLAlarm.h"

#include <functional>
#include <string>

namespace {

// The alarm centre on the site with its linkage: records reach the simulated library, steps of
// the task runner become opens and closes there.
class AlarmCentreLinkage : public AlarmCentreSite {
protected:
    // The base setup comes first because it creates the host and the site. Forwarding is switched
    // on before the centre opens, so its records reach the simulator from the start.
    void SetUp() override
    {
        AlarmCentreSite::SetUp();
        host.forwardToCorvex = true;
        Open();
    }

    // Waits for the site to settle, then reads deliveries by index until the simulator reports
    // that there are no more. It returns the whole history each time, so a test that wants the new
    // ones must remember the earlier size.
    std::vector<CorvexAlarmCentreDelivery> Journal()
    {
        site.Settle();
        std::vector<CorvexAlarmCentreDelivery> out;
        auto delivery = std::make_unique<CorvexAlarmCentreDelivery>();
        for (int i = 0; CorvexGetAlarmCentreDelivery(site.corvex, i, delivery.get()) == 0; ++i)
            out.push_back(*delivery);
        return out;
    }

    // Turns a pane number, counted from 0, into the window that task steps and streams are tied
    // to.
    long PaneWindow(long pane) { return panelux::GridPaneWindow(dialog->videoGrid, pane); }

    // Picks the task steps of one action in the order they were made: 1 opens a video, 0 closes
    // one.
    std::vector<tagTaskStep> Steps(int action)
    {
        std::vector<tagTaskStep> out;
        for (const tagTaskStep& step : taskSteps.steps)
            if (step.action == action)
                out.push_back(step);
        return out;
    }

    // The alarm arrives as the library reports it and runs through the engine and the alarm centre.
    void FireGateMotion()
    {
        // Arming takes the channel before the code, firing takes the code before the channel. Here
        // that is code 3 on channel 0 in both calls. A failed ASSERT leaves this helper only, and
        // the calling test goes on.
        ASSERT_EQ(site.Arm("1003", 0, 3, 1), 0);
        ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1), 0);
        Dispatch();
    }

    // Each row stores its alarm's key as item data, so the row is found by a walk. Rows shift as
    // alarms come and the filter changes, so look it up again each time; -1 means the alarm is not
    // in the rows now shown.
    int RowOfKey(int key)
    {
        for (int row = 0; row < dialog->alarmList.GetItemCount(); ++row)
            if (static_cast<int>(dialog->alarmList.GetItemData(row)) == key)
                return row;
        return -1;
    }
};

TEST_F(AlarmCentreLinkage, GateMotionOpensItsCamerasReportsToTheCdsAndAlarmOkEndsIt)
{
    FireGateMotion();
    ASSERT_EQ(dialog->alarms.size(), 1u);
    // This reference points into the alarm map and ends with the entry when "AlarmOK" removes it,
    // so it is read only before that click.
    const tagAlarmInfo& entry = dialog->alarms.begin()->second;
    EXPECT_EQ(entry.relate, 1);
    EXPECT_EQ(entry.cds, std::vector<std::int32_t>{9001});
    ASSERT_EQ(dialog->displayQueue.size(), 1u);
    EXPECT_EQ(dialog->displayQueue.front().key, entry.key);
    EXPECT_EQ(dialog->currentAlarmKey, entry.key);
    EXPECT_TRUE(dialog->ShowsAlarmVideos());
    EXPECT_EQ(dialog->alarmFilter, 7);

    // Cameras 1 and 2 of the relation play in panes 0 and 1.
    const std::vector<tagTaskStep> opens = Steps(1);
    // The size must be certain before the two steps are indexed below.
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].windowHandle, PaneWindow(0));
    EXPECT_EQ(std::string(opens[0].deviceId), "1001");
    EXPECT_EQ(opens[0].channel, 7);
    EXPECT_EQ(opens[0].preset, 2);
    EXPECT_EQ(opens[0].source, 8);
    EXPECT_EQ(opens[1].windowHandle, PaneWindow(1));
    EXPECT_EQ(std::string(opens[1].deviceId), "1003");
    EXPECT_EQ(dialog->linkedVideos.size(), 2u);

    std::vector<CorvexAlarmCentreDelivery> journal = Journal();
    // One report for the one CDS server of the relation: 804 announces the alarm, and 805 after
    // the click verifies it.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].code, 804);
    EXPECT_EQ(journal[0].delivered, 1);
    EXPECT_EQ(std::string(journal[0].server), "9001");
    CTNLAlarm report;
    // The delivered text is parsed back, so these checks cover the written XML as well as the
    // values put into it.
    ASSERT_TRUE(report.ParseXml(journal[0].text));
    EXPECT_EQ(std::string(report.deviceId), "1003");
    EXPECT_EQ(std::string(report.channelId), "1003") << "an IPC is its own channel";
    EXPECT_EQ(std::string(report.deviceType), "IPC");
    EXPECT_EQ(std::string(report.reportUserName), "admin");
    EXPECT_EQ(report.alarmType, 3);
    EXPECT_EQ(report.videoChannelNum, 2);
    EXPECT_EQ(report.linkedChannels[0].prePos, 2);
    EXPECT_EQ(std::string(report.linkedChannels[0].manufacturer), "dahua");

    // "AlarmOK" on the selected row: verification, confirmation to the engine, and the engine's
    // end of the video job closes the panes.
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1108));
    ui.Pump();
    Dispatch();
    EXPECT_TRUE(dialog->alarms.empty());
    EXPECT_EQ(dialog->alarmList.GetItemCount(), 0);
    EXPECT_EQ(dialog->currentAlarmKey, -1);
    journal = Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[1].code, 805);
    EXPECT_EQ(journal[1].delivered, 1);
    // The state is a set of bits; the mask looks at the confirmation alone and ignores the others.
    EXPECT_EQ(CorvexGetAlarmState(site.corvex, "1003", 0, 3, 1) & 4, 4) << "the library was told";
    EXPECT_EQ(Steps(0).size(), 2u) << "both panes closed";
    EXPECT_TRUE(dialog->linkedVideos.empty());
    EXPECT_TRUE(dialog->displayQueue.empty());
}

// While the alarm's cameras play, the button beside the top row leads to the device information
// list and the other one back to the videos; neither shows before an alarm waits.
TEST_F(AlarmCentreLinkage, TheVideosAndTheInformationListTakeTurnsByTheirButtonsWhileAnAlarmWaits)
{
    const HWND window = dialog->GetSafeHwnd();
    // IsWindowVisible also needs each parent to be visible, so this answers false for every
    // control while the centre itself is hidden.
    auto shown = [&](int id) { return IsWindowVisible(ui.Control(window, id)) != FALSE; };
    EXPECT_FALSE(shown(1203));
    EXPECT_FALSE(shown(1204));
    FireGateMotion();
    ASSERT_TRUE(dialog->ShowsAlarmVideos());
    EXPECT_TRUE(shown(1204));
    EXPECT_FALSE(shown(1203));
    EXPECT_TRUE(shown(IDC_ALARM_VIDEO_GRID));

    ui.Click(ui.Control(window, 1204));
    ui.Pump();
    // The grid and the information list share the place: exactly one is shown, together with the
    // button that leads to the other.
    EXPECT_TRUE(shown(IDC_ALARM_DEVICE_INFO));
    EXPECT_FALSE(shown(IDC_ALARM_VIDEO_GRID));
    EXPECT_TRUE(shown(1203));
    EXPECT_FALSE(shown(1204));

    ui.Click(ui.Control(window, 1203));
    ui.Pump();
    EXPECT_TRUE(shown(IDC_ALARM_VIDEO_GRID));
    EXPECT_FALSE(shown(IDC_ALARM_DEVICE_INFO));
    EXPECT_TRUE(shown(1204));
    EXPECT_FALSE(shown(1203));
}

// When the last linked video of the last waiting alarm ends, by its time running out or by the
// tool bar's "Confirm", the information list comes back and its cells answer a click; the second
// and third time as the first, and after the centre is closed and opened again.
TEST_F(AlarmCentreLinkage, TheInformationListComesBackWhenTheLastWaitingAlarmsVideosEnd)
{
    const HWND window = dialog->GetSafeHwnd();
    auto shown = [&](int id) { return IsWindowVisible(ui.Control(window, id)) != FALSE; };
    // Asks the library itself whether the alarm is armed, not the list's picture of it, so a
    // changed flag proves that the click had an effect.
    auto armed = [&](const char* id, int channel, int code) {
        BYTE flag = 0;
        site.corvex->GetAlarmArmed(id, channel, code, &flag, 1);
        return flag != 0;
    };
    // Clicks the cell that switches code 1 on channel 5 of device 1001. The row is found through
    // the device's entry, one line below the device's own.
    auto clickLobbyLossCell = [&] {
        const tagDeviceInfoList* lobby = Entry("1001", DEVINFO_DEVICE);
        ASSERT_NE(lobby, nullptr);
        // The row is scrolled into view first; otherwise the rectangle could lie outside the
        // visible list and the click would miss the cell.
        dialog->deviceInfoList.EnsureVisible(lobby->row + 1, FALSE);
        CRect cell;
        dialog->deviceInfoList.GetSubItemRect(lobby->row + 1, 7, LVIR_BOUNDS, cell);
        // The list gives the cell in its own coordinates, while the click needs a point on the
        // screen.
        dialog->deviceInfoList.ClientToScreen(&cell);
        // Moves the clock 600 ms so that this click stands apart from an earlier one.
        PlatformClock::Advance(600);
        ui.Click(cell.CenterPoint());
        ui.Pump();
    };
    // The tool bar is reached as an operator would reach it: the mouse moves to 5 pixels above the
    // lower edge of the grid, the bar appears, and its button is clicked. The dispatch at the end
    // lets the engine finish the video job.
    auto confirmOnToolBar = [&] {
        CRect grid;
        dialog->videoGrid.GetWindowRect(&grid);
        ui.MoveTo(CPoint(grid.CenterPoint().x, grid.bottom - 5));
        ui.Pump();
        ASSERT_TRUE(dialog->relateToolBar->IsWindowVisible());
        ui.Click(ui.Control(dialog->relateToolBar->GetSafeHwnd(), 1195));
        ui.Pump();
        Dispatch();
    };
    const struct {
        const char* how;
        bool confirm;
        bool reopen;
    } rounds[] = {
        {"the videos' time ran out", false, false},
        {"Confirm on the tool bar", true, false},
        {"the time ran out again, the centre closed and opened", false, true},
    };
    for (const auto& round : rounds) {
        FireGateMotion();
        ASSERT_TRUE(shown(IDC_ALARM_VIDEO_GRID)) << round.how;
        ASSERT_FALSE(dialog->linkedVideos.empty()) << round.how;
        if (round.confirm) {
            confirmOnToolBar();
        } else {
            // 31 seconds is longer than the linked videos play, so the engine ends the job by
            // itself.
            PlatformClock::Advance(31000);
            Dispatch();
        }
        EXPECT_TRUE(dialog->linkedVideos.empty()) << round.how;
        EXPECT_TRUE(dialog->displayQueue.empty()) << round.how;
        if (round.reopen) {
            ui.Click(ui.Control(window, 1098));
            ui.Pump();
            ASSERT_FALSE(dialog->IsWindowVisible()) << round.how;
            // The waiting alarm's videos are already gone, so opening again must give the
            // information list and not an empty grid.
            Open();
        }
        EXPECT_TRUE(shown(IDC_ALARM_DEVICE_INFO)) << round.how;
        EXPECT_FALSE(shown(IDC_ALARM_VIDEO_GRID)) << round.how;
        EXPECT_FALSE(shown(1203)) << round.how << ": nothing waits to go back to";
        EXPECT_FALSE(shown(1204)) << round.how;
        // The state before is read in each round because every click switches it over: what one
        // round turns on, the next turns off.
        const bool before = armed("1001", 5, 1);
        clickLobbyLossCell();
        EXPECT_NE(armed("1001", 5, 1), before) << round.how << ": the cell answered";
        // Ends the motion on the site, so that the next round's firing is a new alarm.
        ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 0), 0);
        Dispatch();
    }
}

}  // namespace

namespace {

// The relation and global settings the operator-side linkage reads, changed in the engine's lists.
class OperatorLinkage : public AlarmCentreLinkage {
protected:
    // Applies the edit to each relation of this device and alarm type index while the
    // configuration is locked. If none matches, nothing changes and nothing is reported.
    void EditRelate(const char* deviceId, int alarmType, const std::function<void(tagAlarmRelate&)>& edit)
    {
        engine.LockConfig();
        for (tagAlarmRelate& relate : engine.RelatesLocked())
            if (FieldText(relate.devid) == deviceId && relate.alarmtype == alarmType)
                edit(relate);
        engine.UnlockConfig();
    }
    // Replaces all switch bits of the type, so a caller must pass every bit it wants to keep. A
    // type without a setting gets a new one.
    void SetGlobalSwitch(int alarmType, int bits)
    {
        engine.LockConfig();
        bool found = false;
        for (tagAlarmGlobal& global : engine.GlobalsLocked())
            if (global.alarmtype == alarmType) {
                global.switchBits = bits;
                found = true;
            }
        if (!found) {
            tagAlarmGlobal global;
            global.alarmtype = alarmType;
            global.switchBits = bits;
            engine.GlobalsLocked().push_back(global);
        }
        engine.UnlockConfig();
    }
    // A relation for a device alarm of the given alarm type index.
    void AddRelate(const char* deviceId, int channel, int typeIndex, int devtype)
    {
        // The new relation has one CDS server, one speech target and one message target, so a
        // single linkage run gives three deliveries.
        tagAlarmRelate relate;
        relate.id = 50 + static_cast<int>(engine.RelatesLocked().size());
        CopyFixedText(relate.devid, deviceId);
        relate.chlindex = channel;
        relate.alarmtype = typeIndex;
        relate.devtype = devtype;
        relate.cds = {9001};
        tagRelateTts tts;
        CopyFixedText(tts.ip, "192.0.2.70");
        tts.port = 8800;
        tts.language = 2;
        relate.tts.push_back(tts);
        tagRelateSend send;
        CopyFixedText(send.ip, "192.0.2.71");
        send.port = 8801;
        CopyFixedText(send.telephone, "5550100");
        relate.sends.push_back(send);
        engine.LockConfig();
        engine.RelatesLocked().push_back(relate);
        engine.UnlockConfig();
    }
};

TEST_F(OperatorLinkage, TheGlobalBitAndTheRelationGateTheReportAndTheListKeepsOffLineServers)
{
    // 9002 stands in the relation but is no server of the site. It shows that the returned list
    // follows the relation, while the deliveries follow the servers that can be reached.
    EditRelate("1003", 3, [](tagAlarmRelate& relate) { relate.cds = {9001, 9002}; });
    // The first two cases differ in one bit: 0x2A is 0x20 + 0x08 + 0x02, and 0x0A is the same
    // without 0x20. The last two keep the bit on and fail to match the relation, by channel and by
    // kind of source.
    const struct {
        const char* name;
        int globalBits;
        const char* source;
        int channel;
        int sourceKind;
        std::vector<std::int32_t> listed;
        std::size_t reports;
    } cases[] = {
        {"bit 0x20 set", 0x2A, "1003", 0, 1, {9001, 9002}, 1},
        {"bit 0x20 off", 0x0A, "1003", 0, 1, {}, 0},
        {"another channel", 0x2A, "1003", 1, 1, {}, 0},
        {"an alarm host of the same id", 0x2A, "1003", 0, 2, {}, 0},
    };
    // The journal keeps the deliveries of earlier cases, so each case counts from here and moves
    // the mark on at its end.
    std::size_t seen = Journal().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetGlobalSwitch(3, c.globalBits);
        std::vector<std::int32_t> listed;
        dialog->RunOperatorLinkage(listed, c.source, c.channel, c.sourceKind, 3, 1700000000);
        EXPECT_EQ(listed, c.listed);
        const std::vector<CorvexAlarmCentreDelivery> journal = Journal();
        EXPECT_EQ(journal.size() - seen, c.reports) << "9002 is not a server of the site";
        seen = journal.size();
    }
    // An off-line CDS server keeps its place in the list and gets nothing.
    SetGlobalSwitch(3, 0x2A);
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Server", "9001", 0), 0);
    // The change of state has to be dispatched before the centre knows that the server is off
    // line.
    Dispatch();
    std::vector<std::int32_t> listed;
    dialog->RunOperatorLinkage(listed, "1003", 0, 1, 3, 1700000000);
    EXPECT_EQ(listed, (std::vector<std::int32_t>{9001, 9002}));
    EXPECT_EQ(Journal().size(), seen);
}

TEST_F(OperatorLinkage, ReportsCarryTheLinkedCamerasAndTheSpokenAndSentTexts)
{
    // Texts are looked up by these exact keys, spelling included. A key without a translation
    // comes out as it is, which is why "Device" and "Go Down Discon" appear unchanged in the
    // spoken texts below.
    host.translations[L"Alarm"] = L"ALARM";
    host.translations[L"Go Down Video Covere"] = L" covered.";
    // Twenty linked cameras: all counted, sixteen described.
    EditRelate("1003", 3, [](tagAlarmRelate& relate) {
        // Even positions name the known gate camera, odd ones a device the site lacks. The first
        // has the point "12", the others "x", so one list covers a number, a text that is no
        // number and an unknown camera.
        relate.channels.clear();
        for (int n = 0; n < 20; ++n) {
            tagRelateChannel camera = MakeRelateChannel();
            camera.id = n + 1;
            CopyFixedText(camera.devid, n % 2 == 0 ? "1003" : "9999");
            camera.chlid = 100300;
            CopyFixedText(camera.point, n == 0 ? "12" : "x");
            relate.channels.push_back(camera);
        }
    });
    std::vector<std::int32_t> listed;
    dialog->RunOperatorLinkage(listed, "1003", 0, 1, 3, 1700000000);
    std::vector<CorvexAlarmCentreDelivery> journal = Journal();
    ASSERT_FALSE(journal.empty());
    CTNLAlarm report;
    ASSERT_TRUE(report.ParseXml(journal.back().text));
    // The count tells the real number of linked cameras, 20, although the report has descriptions
    // for 16.
    EXPECT_EQ(report.videoChannelNum, 20);
    EXPECT_EQ(report.LinkedChannelCount(), 16);
    EXPECT_EQ(report.linkedChannels[0].prePos, 12);
    EXPECT_EQ(report.linkedChannels[2].prePos, 0) << "a point that is no number";
    // The unknown camera keeps its place with empty fields; leaving it out would shift the cameras
    // after it.
    EXPECT_EQ(std::string(report.linkedChannels[1].deviceId), "") << "a camera the organisation lacks stays empty";
    EXPECT_EQ(report.alarmTime, 1700000000);

    // The gate camera's cover alarm speaks the IPC wording; a disconnection of the recorder its
    // device; both send their text messages.
    AddRelate("1003", 0, 2, 3);
    // Relations are stored by alarm type index, here 2 and 5. The linkage is called with the
    // device's alarm codes, 4 and 7, which map to these indexes.
    AddRelate("1001", 0, 5, 3);
    // Both types need the 0x20 switch, or the linkage would send nothing for them.
    SetGlobalSwitch(2, 0x20);
    SetGlobalSwitch(5, 0x20);
    const std::size_t before = Journal().size();
    listed.clear();
    dialog->RunOperatorLinkage(listed, "1003", 0, 1, 4, 1700000000);
    dialog->RunOperatorLinkage(listed, "1001", 0, 1, 7, 1700000000);
    journal = Journal();
    // Each run delivers in the order report, speech, message. The cover alarm has the places
    // before + 0 to before + 2, the disconnection before + 3 to before + 5.
    ASSERT_EQ(journal.size() - before, 6u) << "a report, a speech and a message each";
    const CorvexAlarmCentreDelivery& coverSpeech = journal[before + 1];
    // Speech and message are told apart by kind, 1 and 0. The extra text follows the kind: the
    // language for a speech, the telephone number for a message.
    EXPECT_EQ(coverSpeech.code, 802);
    EXPECT_EQ(coverSpeech.kind, 1);
    EXPECT_EQ(std::string(coverSpeech.server), "192.0.2.70:8800");
    EXPECT_EQ(std::string(coverSpeech.extra), "2");
    const std::string cover = coverSpeech.text;
    // The sentence is put together as "Device", the camera's name and the translated " covered.".
    EXPECT_NE(cover.find("DeviceGate camera covered."), std::string::npos) << cover;
    EXPECT_EQ(cover.find("Be long Channel"), std::string::npos) << "an IPC has no channel part";
    const CorvexAlarmCentreDelivery& coverMessage = journal[before + 2];
    EXPECT_EQ(coverMessage.kind, 0);
    EXPECT_EQ(std::string(coverMessage.extra), "5550100");
    const std::string message = coverMessage.text;
    // The time takes 19 characters and "ALARM" 5, so 24 is the least length. Checking it first
    // keeps substr from being asked for a position past the end, which would throw.
    ASSERT_GE(message.size(), 24u);
    EXPECT_EQ(message.substr(4, 1), "-");
    EXPECT_EQ(message.substr(19, 5), "ALARM") << "the time, then the alarm, nothing between: " << message;

    CTNLAlarm discon;
    ASSERT_TRUE(discon.ParseXml(journal[before + 3].text));
    // A disconnection concerns the whole recorder, so the device's own id and name stand where a
    // channel would be.
    EXPECT_EQ(std::string(discon.channelId), "1001");
    EXPECT_EQ(std::string(discon.channelName), "Lobby DVR");
    const std::string spoken = journal[before + 4].text;
    EXPECT_NE(spoken.find("DeviceLobby DVRGo Down Discon"), std::string::npos) << spoken;
}

TEST_F(OperatorLinkage, VerificationToAllCdsServersFollowsTheFilter)
{
    // The verification takes its type from the filter and needs no alarm in the list: filter 6
    // becomes alarm type 2 and device class 2, and the time stays 0.
    dialog->FilterAlarmList(6);
    dialog->SendVerificationToAllCds();
    std::vector<CorvexAlarmCentreDelivery> journal = Journal();
    // The journal is empty before this call because no alarm was fired, so the total is the number
    // of servers reached.
    ASSERT_EQ(journal.size(), 1u) << "the site's one CDS server; the VMS server gets nothing";
    EXPECT_EQ(journal[0].code, 805);
    EXPECT_EQ(std::string(journal[0].server), "9001");
    CTNLAlarmVerify verify;
    ASSERT_TRUE(verify.ParseXml(journal[0].text));
    EXPECT_EQ(verify.alarmType, 2);
    EXPECT_EQ(verify.devClass, 2);
    EXPECT_EQ(verify.alarmTime, 0);
    EXPECT_EQ(std::string(verify.reportUserName), "admin");
}

}  // namespace

namespace {

// An engine command of a device's alarm: its value, three texts, channel and mode.
tagAlarmCmd LinkageCommand(int a, const char* first, const char* second, const char* third, int channel, int mode)
{
    // Fields not passed in keep the defaults of the type; the two record builders below fill in
    // what they need beyond that.
    tagAlarmCmd item;
    item.a = a;
    CopyFixedText(item.firstText, first);
    CopyFixedText(item.secondText, second);
    CopyFixedText(item.thirdText, third);
    item.channel = channel;
    item.mode = mode;
    return item;
}

// Engine reports made by hand, as the engine's notify callback turns them into records.
LogicCommand EngineRecord(int code, const char* deviceId, int alarmValue, int channel, int sourceKind,
                          const char* timeText, int value, const char* marker = "")
{
    // Here the second text is the alarm's time and the third the marker. An empty marker means a
    // real alarm, while "yuyan" makes the report a rehearsal.
    tagAlarmCmd item = LinkageCommand(alarmValue, deviceId, timeText, marker, channel, ALARM_MODE_DEVICE);
    item.sourceKind = sourceKind;
    return BuildAlarmEngineRecord(code, &item, value);
}

// A linked-camera report (1536, target 2) of camera `id` for an alarm.
LogicCommand CameraRecord(const char* deviceId, int typeIndex, int channel, const char* timeText, int id,
                          const char* cameraId, int cameraChannel)
{
    // The same fields mean something else in a camera report: the second text is the camera's
    // device, the third the alarm's time, and the mode holds the camera's channel. lastValue is
    // the camera's number in the relation, which decides its pane.
    tagAlarmCmd item = LinkageCommand(typeIndex, deviceId, cameraId, timeText, channel, cameraChannel);
    item.sourceKind = 0;
    item.listValue = 1;
    item.lastValue = id;
    return BuildAlarmEngineRecord(LOGIC_CMD_ALARM_EVENT, &item, ALARM_EVENT_LINKED_CAMERA);
}

// Adds hand-made engine records and a second alarm source to the linkage fixture, for the rules on
// who holds the panes.
class AlarmPanes : public AlarmCentreLinkage {
protected:
    // Handles one record as the main loop would. For the two report codes the heap block in part1
    // is freed here, after the dispatch, because the dialog may read it until then.
    void Send(LogicCommand record)
    {
        DispatchAlarmCentreEvent(dialog.get(), record, PlatformTime());
        if (record.code == LOGIC_CMD_ALARM_LINKAGE_REPORT || record.code == LOGIC_CMD_ALARM_LINKAGE_LAST)
            DeleteMemory(TakeHeapPart(record.part1));
        ui.Pump();
    }
    void FireFrontDoor()
    {
        // Code 2 on channel 0 of the lobby recorder, a second source that can wait while the gate
        // camera plays.
        ASSERT_EQ(site.Arm("1001", 0, 2, 1), 0);
        ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 2, 0, 1), 0);
        Dispatch();
    }
    // Returns the first alarm found for the device, so it is clear only while the device has a
    // single one; -1 means none.
    int KeyOf(const char* deviceId)
    {
        for (const auto& [key, entry] : dialog->alarms)
            if (FieldText(entry.devid) == deviceId)
                return key;
        return -1;
    }
    // Sets or clears the selection on each row. If the key has no row, RowOfKey gives -1, no row
    // matches and nothing stays selected.
    void SelectOnly(int key)
    {
        for (int row = 0; row < dialog->alarmList.GetItemCount(); ++row)
            dialog->alarmList.SetItemState(row, RowOfKey(key) == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
};

TEST_F(AlarmPanes, CamerasOneAndThreeTakePanesZeroAndTwoAndFiveTakesNone)
{
    // All three reports name the same device, type, channel and time, so they belong to one alarm
    // and may share the panes.
    const char* when = "2024-03-01 10:00:00";
    Send(CameraRecord("1002", 3, 4, when, 1, "1002", 0));
    Send(CameraRecord("1002", 3, 4, when, 3, "1002", 2));
    Send(CameraRecord("1002", 3, 4, when, 5, "1002", 4));
    // A camera's number less one is its pane: 1 goes to pane 0 and 3 to pane 2. Number 5 would
    // need pane 4 and makes no step. Pane 1 stays empty, so cameras are not moved up to fill gaps.
    ASSERT_EQ(taskSteps.steps.size(), 2u);
    EXPECT_EQ(taskSteps.steps[0].windowHandle, PaneWindow(0));
    EXPECT_EQ(taskSteps.steps[1].windowHandle, PaneWindow(2));
    EXPECT_EQ(taskSteps.steps[1].channel, 2);
    // The pictures arrive in the two panes.
    dialog->ShowAlarmVideoPanel();
    // Time runs in steps of 50 ms, so the simulated streams can start and deliver pictures before
    // the cache is asked.
    PlatformClock::RunFor(1500, 50);
    Dispatch();
    std::vector<LogicStreamInfo> streams;
    cache.GetWindowStreams(static_cast<int>(PaneWindow(2)), streams);
    EXPECT_EQ(streams.size(), 1u);
    Shot("alarm-centre-linked-panes.png");

    // A report of another alarm opens nothing while these play; 1544 closes all.
    Send(CameraRecord("1003", 3, 0, when, 2, "1003", 0));
    EXPECT_EQ(taskSteps.steps.size(), 2u);
    Send(SiteFixture::Command(LOGIC_CMD_ALARM_SOURCE_UPDATE));
    // Two opens and two closes make four steps; the report of the other alarm added none.
    EXPECT_EQ(taskSteps.steps.size(), 4u);
    EXPECT_EQ(taskSteps.steps[3].action, 0);
    EXPECT_TRUE(dialog->linkedVideos.empty());
    EXPECT_FALSE(dialog->ShowsAlarmVideos());
}

TEST_F(AlarmPanes, ASecondAlarmWaitsAndTakesThePanesWhenTheFirstIsConfirmed)
{
    FireGateMotion();
    const int gate = KeyOf("1003");
    FireFrontDoor();
    const int door = KeyOf("1001");
    ASSERT_NE(door, -1);
    ASSERT_EQ(dialog->displayQueue.size(), 2u);
    EXPECT_EQ(Steps(1).size(), 2u) << "the front door's cameras wait";
    EXPECT_EQ(dialog->currentAlarmKey, gate);
    ASSERT_EQ(RowOfKey(door), 0) << "the newest row is at the top";

    // "Up" goes to the newer alarm and moves the panes there; at the top it stops.
    dialog->SendMessage(WM_COMMAND, 1190);
    EXPECT_EQ(dialog->currentAlarmKey, door);
    // Moving the panes closes the two old cameras and opens two new ones. The opens now total 4,
    // so index 2 is the first camera of the front door.
    EXPECT_EQ(Steps(0).size(), 2u);
    ASSERT_EQ(Steps(1).size(), 4u);
    EXPECT_EQ(std::string(Steps(1)[2].deviceId), "1001");
    dialog->SendMessage(WM_COMMAND, 1190);
    EXPECT_EQ(dialog->currentAlarmKey, door);
    EXPECT_EQ(Steps(1).size(), 4u);
    dialog->SendMessage(WM_COMMAND, 1191);
    EXPECT_EQ(dialog->currentAlarmKey, gate);
    // Going back down opens the gate's two cameras once more: 4 + 2 = 6.
    EXPECT_EQ(Steps(1).size(), 6u);

    // Confirming the gate alarm: the engine ends its video job and the front door takes over.
    SelectOnly(gate);
    // This command confirms the selected rows, so only the gate's row may be selected, or the
    // front door's alarm would end too.
    dialog->SendMessage(WM_COMMAND, 1108);
    Dispatch();
    EXPECT_EQ(dialog->alarms.count(gate), 0u);
    ASSERT_EQ(dialog->displayQueue.size(), 1u);
    EXPECT_EQ(dialog->displayQueue.front().key, door);
    EXPECT_EQ(dialog->currentAlarmKey, door);
    // The front door's two cameras have replaced the gate's without any further command.
    EXPECT_EQ(dialog->linkedVideos.size(), 2u);
    EXPECT_EQ(std::string(dialog->linkedVideos.front().devid), "1001");
}

// The alarm that brings the centre up is on the tab it shows, its row selected, and the alarm
// details follow the list. The gate camera's alarm holds the panes on the "Linkage" tab when the
// engine reports an alarm of the lobby that the centre cannot link (its relation went from the
// centre's copy meanwhile): the "Detect" tab lists it, selected. The details go with the last row
// of the tab shown, by a tab's click or by the end of an alarm's videos.
TEST_F(AlarmPanes, TheCentreShowsTheAlarmThatRaisedItAndItsDetailsFollowTheList)
{
    const HWND window = dialog->GetSafeHwnd();
    // Gives the key of the selected row, or -1 when no row is selected, so a missing selection
    // cannot pass for row 0.
    auto selectedKey = [&] {
        const int row = dialog->alarmList.GetNextItem(-1, LVNI_SELECTED);
        return row < 0 ? -1 : static_cast<int>(dialog->alarmList.GetItemData(row));
    };
    auto details = [&] {
        CString text;
        dialog->GetDlgItemText(IDC_ALARM_DETAIL, text);
        return std::wstring(text.GetString());
    };
    auto click = [&](UINT id) {
        ui.Click(ui.Control(window, id));
        ui.Pump();
    };
    FireGateMotion();
    const int gate = KeyOf("1003");
    ASSERT_EQ(dialog->alarmFilter, 7);
    ASSERT_EQ(selectedKey(), gate);
    ASSERT_EQ(site.Arm("1001", 5, 3, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 3, 5, 1), 0);
    Dispatch();
    const int lobby = KeyOf("1001");
    ASSERT_NE(lobby, -1);
    EXPECT_EQ(dialog->alarmFilter, 7) << "an alarm that raises nothing leaves the list alone";
    // The report repeats the entry's own time, together with its device, type and channel, so it
    // speaks of the alarm already listed. The text is copied, which keeps it independent of the
    // entry.
    const std::string when(dialog->alarms.at(lobby).timeansi);
    Send(EngineRecord(LOGIC_CMD_ALARM_LINKAGE_REPORT, "1001", 3, 5, 1, when.c_str(), 0));
    EXPECT_EQ(dialog->alarmFilter, 3) << "the \"Detect\" tab";
    EXPECT_EQ(selectedKey(), lobby);
    EXPECT_EQ(details().rfind(L"Moving Detect\r\n", 0), 0u) << details();
    EXPECT_EQ(dialog->currentAlarmKey, gate) << "the panes stay the gate's";

    click(1180);
    EXPECT_EQ(dialog->alarmFilter, 7);
    ASSERT_EQ(dialog->alarmList.GetItemCount(), 1) << "the gate's alarm, its cameras playing";
    // After 31 seconds the gate's videos have ended. This tab lists alarms whose cameras play, so
    // its last row goes, and the details with it.
    PlatformClock::Advance(31000);
    Dispatch();
    EXPECT_EQ(dialog->alarmList.GetItemCount(), 0) << "its cameras closed";
    EXPECT_EQ(details(), L"");

    // The motion must end on the site before it can be fired as a new alarm.
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 0), 0);
    Dispatch();
    FireGateMotion();
    EXPECT_EQ(details().rfind(L"Moving Detect\r\n", 0), 0u) << details();
    click(1176);  // "External": no alarm of that kind
    EXPECT_EQ(dialog->alarmList.GetItemCount(), 0);
    EXPECT_EQ(details(), L"");
}

TEST_F(AlarmPanes, AQueuedReportBlocksCamerasUntilAJobEnds)
{
    const char* when = "2024-03-01 10:00:00";
    // The "Last" report adds one linked video that is already marked finished. It plays nothing
    // but holds the panes, so the camera report after it opens nothing.
    Send(EngineRecord(LOGIC_CMD_ALARM_LINKAGE_LAST, "1002", 3, 4, 1, when, 0));
    ASSERT_EQ(dialog->linkedVideos.size(), 1u);
    EXPECT_EQ(dialog->linkedVideos.front().finished, 1);
    Send(CameraRecord("1002", 3, 4, when, 1, "1002", 0));
    EXPECT_TRUE(taskSteps.steps.empty());
    // The finished job belongs to another device, 1009, and still clears the placeholder. After
    // that the same camera report as before gets its pane.
    Send(EngineRecord(LOGIC_CMD_ALARM_LINKAGE_DONE, "1009", 3, 0, 1, when, 2));
    EXPECT_TRUE(dialog->linkedVideos.empty());
    Send(CameraRecord("1002", 3, 4, when, 1, "1002", 0));
    EXPECT_EQ(taskSteps.steps.size(), 1u);
}

TEST_F(AlarmPanes, ARehearsalLinksNoEntryAndConfirmEndsThePreview)
{
    FireGateMotion();
    // The gate's alarm has already been reported, so the rehearsal's own report is counted from
    // here.
    const std::size_t reports = Journal().size();
    // A rehearsal of the front door's relation: its linkage runs for the preview alone.
    Send(EngineRecord(LOGIC_CMD_ALARM_LINKAGE_REPORT, "1001", 2, 0, 1, "2024-03-01 10:00:00", 0, "yuyan"));
    // State 0 means that a preview is active; confirming sets it to -1.
    EXPECT_EQ(dialog->previewAlarm.state, 0);
    EXPECT_EQ(dialog->previewAlarm.cds, std::vector<std::int32_t>{9001});
    EXPECT_EQ(dialog->alarms.size(), 1u);
    EXPECT_EQ(Journal().size(), reports + 1);
    // The gate's entry is no longer selected for "Confirm": the first queue item without an entry
    // is the rehearsal's.
    dialog->alarms.begin()->second.select = 0;
    dialog->displayQueue.front().key = -1;
    // Marks the end of the records posted so far, so the loop below looks only at those the
    // confirmation adds.
    const std::size_t posted = host.posted.size();
    dialog->SendMessage(WM_COMMAND, 1195);
    EXPECT_EQ(dialog->previewAlarm.state, -1);
    CString detail;
    dialog->GetDlgItemText(IDC_ALARM_DETAIL, detail);
    EXPECT_EQ(detail, CString(L""));
    // The request is read before any dispatch, because the engine takes its waiting items when it
    // runs.
    const std::vector<tagAlarmCmd> items = engine.PendingAlarmItems();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().b, 3);
    EXPECT_EQ(std::string(items.back().firstText), "1001");
    for (std::size_t i = posted; i < host.posted.size(); ++i)
        EXPECT_NE(host.posted[i].code, LOGIC_CMD_LOG_ALARM_CONFIRM) << "the preview gets no log line";
    EXPECT_EQ(Journal().back().code, 805);
}

TEST_F(AlarmPanes, ConfirmEndsTheShownAlarm)
{
    FireGateMotion();
    const int gate = KeyOf("1003");
    dialog->SendMessage(WM_COMMAND, 1195);
    EXPECT_EQ(dialog->alarms.count(gate), 0u);
    EXPECT_EQ(dialog->currentAlarmKey, -1);
    EXPECT_EQ(dialog->alarmList.GetItemCount(), 0);
    // No dispatch follows the command, so the engine has not yet ended the job. The alarm leaves
    // the list at once, but the two panes wait for the engine.
    EXPECT_EQ(dialog->linkedVideos.size(), 2u) << "the panes keep playing until the engine ends the job";
    EXPECT_EQ(Journal().back().code, 805);
    // The host's posted records hold other commands as well, so the log line is searched for by
    // code and device.
    bool logged = false;
    for (const LogicCommand& record : host.posted)
        logged = logged || (record.code == LOGIC_CMD_LOG_ALARM_CONFIRM && FieldText(record.deviceId) == "1003");
    EXPECT_TRUE(logged);
}

TEST_F(AlarmPanes, MainSendsToTheFreePanesOneHundredMillisecondsApart)
{
    // Three linked videos are set up by hand with only two free main windows, so the third has
    // nowhere to go.
    for (int n = 0; n < 3; ++n) {
        CAlarmDlg::tagLinkedVideo video;
        CopyFixedText(video.linkDevid, "1002");
        video.linkChannel = n;
        video.window = PaneWindow(n);
        dialog->linkedVideos.push_back(video);
    }
    host.freeMainWindows = {701, 702};
    // Counts all open commands since the start of the test, so the expected numbers are totals.
    auto opens = [&] {
        int count = 0;
        for (const LogicCommand& record : host.posted)
            count += record.code == LOGIC_CMD_OPEN_VIDEO ? 1 : 0;
        return count;
    };
    // The first video is sent at once. The second follows at 100 ms and not at 99, which the two
    // advances below tell apart.
    dialog->SendMessage(WM_COMMAND, 1193);
    EXPECT_EQ(opens(), 1);
    PlatformClock::Advance(99);
    ui.Pump();
    EXPECT_EQ(opens(), 1);
    PlatformClock::Advance(1);
    ui.Pump();
    EXPECT_EQ(opens(), 2);
    // Read before the clock moves on, while the second open is still the last command posted. It
    // goes to window 702 with channel 1, the second entry of both lists.
    const LogicCommand& second = host.posted.back();
    EXPECT_EQ(second.kind, 8);
    EXPECT_EQ(second.value, 702);
    EXPECT_EQ(second.channel, 1);
    PlatformClock::Advance(500);
    ui.Pump();
    EXPECT_EQ(opens(), 2) << "the main view has no third free pane";
}

}  // namespace
