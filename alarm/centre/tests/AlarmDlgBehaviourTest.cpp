/*
 * Runs the alarm centre dialog against a simulated device library and an engine, then checks what
 * the operator would see in its lists, tips and message boxes. Input arrives in three ways:
 * command records passed to DispatchAlarmCentreEvent, simulated mouse and window messages, and
 * direct calls on the dialog. The fixture shares the dialog, cache, engine, site and ui between
 * the steps of a test. Most tests call Open first, then act, let the messages or the engine run,
 * and check last, because the effects arrive through queues.
 */
#include "AlarmCentreSite.h"

#include "corvex/CorvexSimulator.h"
#include "win/Handles.h"
#include "automation/TextRecorder.h"

namespace {

// Builds a device alarm record, code 801. The field names mislead: the alarm type goes in value,
// the on/off state in channel, and the channel number in wide32. For example, DeviceAlarm("1001",
// 1, 300) gives value 1, channel 1 and wide32 300. The copy stops one byte short of the id field
// and leaves that last byte as it was.
LogicCommand DeviceAlarm(const char* id, int type, std::int64_t channel, int state = 1, int sourceKind = 1)
{
    LogicCommand record = SiteFixture::Command(801);
    record.value = type;
    record.channel = state;
    record.wide32 = channel;
    record.wide40 = sourceKind;
    std::strncpy(record.deviceId, id, sizeof record.deviceId - 1);
    return record;
}

TEST_F(AlarmCentreSite, DeviceAlarmsOfUnknownSourcesOrChannelsChangeNothing)
{
    Open();
    const LogicCommand bad[] = {
        DeviceAlarm("9999", 3, 0),     // not in the organisation
        DeviceAlarm("1001", 1, 300),   // channel outside 0..255
        DeviceAlarm("1001", 1, -5),
    };
    // TRUE means the record was taken as an alarm centre event, even though its contents are then
    // dropped.
    for (const LogicCommand& record : bad)
        EXPECT_TRUE(DispatchAlarmCentreEvent(dialog.get(), record, PlatformTime()));
    LogicCommand unterminated = DeviceAlarm("", 3, 0);
    // The id fills its whole field with no closing zero, so a lookup that trusts a terminator
    // would read on into the fields behind it.
    std::memset(unterminated.deviceId, 'A', sizeof unterminated.deviceId);
    EXPECT_TRUE(DispatchAlarmCentreEvent(dialog.get(), unterminated, PlatformTime()));
    ui.Pump();
    EXPECT_TRUE(dialog->alarms.empty());
    EXPECT_EQ(dialog->alarmList.GetItemCount(), 0);
    EXPECT_TRUE(dialog->blinking.empty());
    EXPECT_EQ(dialog->deviceAlarmCount, 0);
}

TEST_F(AlarmCentreSite, CellTipsNameTheChannelInputOrZoneUnderTheMouse)
{
    Open();
    const tagDeviceInfoList* lift = Entry("1001", DEVINFO_CHANNEL, 2);
    ASSERT_NE(lift, nullptr);
    // Columns 0 and 1 hold the name and the label, so channel n sits in column n + 2 and channel 2
    // is in column 4. The channel's name answers for row + 1 here and for the entry's own row in
    // the mouse check below; row + 3 holds the inputs.
    EXPECT_EQ(dialog->GetDeviceInfoCellTip(lift->row + 1, 2 + 2), CString(L"Lift hall"));
    EXPECT_EQ(dialog->GetDeviceInfoCellTip(lift->row + 3, 0 + 2), CString(L"Front door contact"));
    EXPECT_EQ(dialog->GetDeviceInfoCellTip(lift->row, 1), CString(L"")) << "the label column has no tip";
    const tagDeviceInfoList* gate = Entry("1003", DEVINFO_IPC);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(dialog->GetDeviceInfoCellTip(gate->row + 1, 2), CString(L"Gate camera"));
    EXPECT_EQ(dialog->GetDeviceInfoCellTip(gate->row + 3, 2), CString(L""));

    // Moving the mouse over a cell sets the list's tip.
    CRect cell;
    // The rectangle is in the list's client coordinates while the mouse is moved in screen
    // coordinates, hence the conversion.
    dialog->deviceInfoList.GetSubItemRect(lift->row, 2 + 2, LVIR_BOUNDS, cell);
    CPoint point = cell.CenterPoint();
    dialog->deviceInfoList.ClientToScreen(&point);
    ui.MoveTo(point);
    ui.Pump();
    EXPECT_EQ(dialog->deviceInfoList.TipText(), CString(L"Lift hall"));
}

// A cell's tip goes as soon as the mouse is over no cell with a tip, and shows again over the next
// cell that has one: a mouse moved fast leaves the list from a cell, and the tip stayed beside the
// tree's own.
TEST_F(AlarmCentreSite, ACellsTipGoesWhenTheMouseLeavesForTheTreeOrACellWithout)
{
    Open();
    const tagDeviceInfoList* lift = Entry("1001", DEVINFO_CHANNEL, 2);
    ASSERT_NE(lift, nullptr);
    // Gives the centre of a cell in screen coordinates. The targets are worked out before the
    // mouse moves, so they hold only while the list does not scroll.
    auto cell = [&](int row, int column) {
        CRect rect;
        dialog->deviceInfoList.GetSubItemRect(row, column, LVIR_BOUNDS, rect);
        CPoint point = rect.CenterPoint();
        dialog->deviceInfoList.ClientToScreen(&point);
        return point;
    };
    CRect label;
    ASSERT_TRUE(dialog->tree.GetItemRect(dialog->tree.GetRootItem(), &label, TRUE));
    dialog->tree.ClientToScreen(&label);
    const struct {
        const char* where;
        CPoint to;
    } cases[] = {{"the name column", cell(lift->row + 1, 0)}, {"the tree", label.CenterPoint()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // A new recorder for each case, made before the move, so that it catches this tip's text
        // and not the one left from the case before.
        vela::automation::TextRecorder texts;
        ui.MoveTo(cell(lift->row + 1, 2 + 2));
        HWND tip = nullptr;
        // The tip is found by its text and visibility, and its window is kept, so the later check
        // watches that same window and not another tip.
        ASSERT_TRUE(ui.PumpUntil(
            [&] {
                for (const auto& seen : texts.Take())
                    if (seen.text == L"Lift hall" && IsWindowVisible(seen.window))
                        tip = seen.window;
                return tip != nullptr;
            },
            1000));
        ui.MoveTo(c.to);
        EXPECT_TRUE(ui.PumpUntil([&] { return !IsWindowVisible(tip); }, 1000)) << "the cell's tip stayed";
    }
}

// A library's record may fill a name's 32 bytes with no zero; what follows it in the node (the
// description here) is not part of the name.
TEST_F(AlarmCentreSite, ANameThatFillsItsFieldIsShownWithoutWhatFollowsIt)
{
    Open();
    // The node is changed after Open, so the tip below must read the name from the cache when it
    // is asked.
    CFLDevice* gate = cache.FindDevice("1003");
    ASSERT_NE(gate, nullptr);
    std::memset(gate->name, 'G', sizeof gate->name);
    CopyFixedText(gate->description, "beyond");
    const CString full(std::wstring(sizeof gate->name, L'G').c_str());

    const tagDeviceInfoList* entry = Entry("1003", DEVINFO_IPC);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(dialog->GetDeviceInfoCellTip(entry->row + 1, 2), full) << "the camera cell's tip";

    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1), 0);
    Dispatch();
    ASSERT_EQ(dialog->alarmList.GetItemCount(), 1);
    int named = 0;
    for (int column = 0; column < dialog->alarmList.GetHeaderCtrl()->GetItemCount(); ++column) {
        const CString text = dialog->alarmList.GetItemText(0, column);
        // A read past the field would join the last G to the description, so this text would
        // appear.
        EXPECT_EQ(text.Find(L"Gbeyond"), -1) << "column " << column;
        // Not every column names the camera; one that holds all the G's is enough.
        named += text.Find(full) != -1;
    }
    EXPECT_GT(named, 0) << "the alarm's row names its camera";
}

TEST_F(AlarmCentreSite, ArmingReportRedrawsTheCellsFromTheLibrary)
{
    Open();
    const tagDeviceInfoList* east = Entry("1005", DEVINFO_IPC);
    ASSERT_NE(east, nullptr);
    EXPECT_EQ(CellImage(east->row, 2), 7);
    ASSERT_EQ(site.Arm("1005", 0, 3, 1), 0);
    // The report is given nothing but its code, so the change from image 7 to 12 has to come from
    // the state that Arm set in the library.
    LogicCommand report = SiteFixture::Command(1538);
    DispatchAlarmCentreEvent(dialog.get(), report, PlatformTime());
    EXPECT_EQ(CellImage(east->row, 2), 12);
}

TEST_F(AlarmCentreSite, TheRemoteKeypadStartsAndStopsTheTaskOfARow)
{
    Open();
    dialog->SendMessage(WM_COMMAND, 1201);
    ui.Pump();
    BYTE armed = 0;
    dialog->SwitchTaskByNumber(0, 1);  // start, but the task runs already
    dialog->SwitchTaskByNumber(2, 5);  // no such row
    // The switch reaches the library only as the engine runs, so each reading of the armed state
    // follows a run.
    RunEngine();
    site.corvex->GetAlarmArmed("1003", 0, 3, &armed, 1);
    EXPECT_EQ(armed, 1);
    dialog->SwitchTaskByNumber(2, 1);  // stop
    RunEngine();
    // armed still holds 1 from the reading before, so a 0 here must have been written by the
    // library.
    site.corvex->GetAlarmArmed("1003", 0, 3, &armed, 1);
    EXPECT_EQ(armed, 0);
    EXPECT_EQ(dialog->taskCopy[1].used, 0);
    dialog->SwitchTaskByNumber(2, 1);  // stop again: nothing
    dialog->SwitchTaskByNumber(0, 1);  // start
    RunEngine();
    site.corvex->GetAlarmArmed("1003", 0, 3, &armed, 1);
    EXPECT_EQ(armed, 1);
}

TEST_F(AlarmCentreSite, SaveToConfigProposesTheFirstFreeNumberAndAnUnusedName)
{
    Open();
    EXPECT_EQ(dialog->FindFreeTaskNumber(), 0);
    EXPECT_EQ(dialog->ProposeTaskName(0), CString(L"Subzone1"));
    tagAlarmTask taken;
    taken.id = 0;
    std::wcscpy(taken.name, L"Subzone1");
    dialog->taskCopy[0] = taken;
    // Tasks 0 and 1 are now taken, which makes 2 the lowest free number. The name is searched
    // separately: number 0 would give "Subzone1", which is in use, so "Subzone2" follows.
    EXPECT_EQ(dialog->FindFreeTaskNumber(), 2);
    EXPECT_EQ(dialog->ProposeTaskName(0), CString(L"Subzone2"));
    tagAlarmTask outside;
    outside.id = 300;
    dialog->taskCopy[300] = outside;
    EXPECT_EQ(dialog->FindFreeTaskNumber(), -1) << "an id beyond 255 leaves no number to give";
    // The answer is set up before the click, because a message box holds up its caller until it is
    // answered.
    ui.AnswerMessageBoxes(IDOK);
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1186));
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Config Number can not more than 256!");
    EXPECT_EQ(ui.MessageBoxes().back().caption, L"System Prompt");

    // With the engine's tasks again (only task 1), number 0 is proposed as "Subzone1".
    dialog->taskCopy.erase(300);
    // Both added tasks have to go: with 300 left the number would still be -1, and with 0 left it
    // would be 2.
    dialog->taskCopy.erase(0);
    dialog->SendMessage(WM_COMMAND, ID_ALARM_SAVE_TO_CONFIG);
    EXPECT_EQ(dialog->proposedTask.id, 0);
    EXPECT_STREQ(dialog->proposedTask.name, L"Subzone1");
}

TEST_F(AlarmCentreSite, ATaskHeldByARunningPlanKeepsItsCellsUpToAndIncludingTheWindowsEnd)
{
    Open();
    const std::int64_t now = PlatformTime();
    tagAlarmPlan plan;
    plan.id = 0;
    plan.used = 1;
    std::wcscpy(plan.name, L"Night");
    tagAlarmTask entry;
    // This id ties the entry to task 1; the plan's own id, 0, is its key in the map.
    entry.id = 1;
    entry.start = now - 3600;
    entry.end = now;  // the engine's window holds its end
    plan.entries.push_back(entry);
    engine.SetPlans(AlarmPlanMap{{0, plan}});
    dialog->SendMessage(WM_COMMAND, 1201);
    ui.Pump();
    auto clickArm = [&] {
        PlatformClock::Advance(1000);  // two clicks, not a double click
        CRect cell;
        dialog->taskList.GetSubItemRect(0, 2, LVIR_BOUNDS, cell);
        CPoint point(cell.left + cell.Width() / 2 + 6, cell.CenterPoint().y);
        dialog->taskList.ClientToScreen(&point);
        ui.Click(point);
        ui.Pump();
    };
    clickArm();
    EXPECT_EQ(dialog->taskCopy[1].used, 1) << "the running plan holds the task";

    plan.entries[0].start = now + 600;
    plan.entries[0].end = now + 3600;
    engine.SetPlans(AlarmPlanMap{{0, plan}});
    // The dialog works on its own copies, so the plan's new window, which starts 600 after now,
    // must be loaded before the next click.
    dialog->ReloadTasksAndPlans();
    clickArm();
    EXPECT_EQ(dialog->taskCopy[1].used, 0) << "outside the plan's window the operator stops the task";
}

TEST_F(AlarmCentreSite, ACheckNoticeActsOnlyForTheListThatWasClicked)
{
    Open();
    dialog->SendMessage(WM_COMMAND, 1201);  // the task list is shown, the plan list hidden
    ui.Pump();
    ::SetFocus(dialog->planList.GetSafeHwnd());
    // Both notices carry the same numbers, 0 in the low word and 2 in the high word, so focus
    // alone tells which list was clicked.
    dialog->SendMessage(WM_PLIST_CHECK_CHANGED, MAKEWPARAM(0, 2), 0);
    EXPECT_EQ(dialog->taskCopy[1].used, 1) << "a hidden list's notice is not the task list's";
    ::SetFocus(dialog->taskList.GetSafeHwnd());
    dialog->SendMessage(WM_PLIST_CHECK_CHANGED, MAKEWPARAM(0, 2), 0);
    EXPECT_EQ(dialog->taskCopy[1].used, 0);
}

TEST_F(AlarmCentreSite, RecordSearchRepliesForTheAlarmCentreAreFreedOthersLeftAlone)
{
    void* block = NewMemory(64);
    LogicCommand reply = SiteFixture::Command(501);
    reply.part1 = static_cast<std::int32_t>(PtrToHandle32(block));
    const std::int16_t source = 4;
    // The source number is a 16-bit value at byte 6 of the record. The value 4 marks the reply as
    // the alarm centre's own; the second reply is sent without it.
    std::memcpy(reinterpret_cast<char*>(&reply) + 6, &source, sizeof source);
    // Counted after the handle was made, so one fewer afterwards shows that the dispatch released
    // it.
    const std::size_t live = LiveHandle32Count();
    EXPECT_TRUE(DispatchAlarmCentreEvent(dialog.get(), reply, PlatformTime()));
    EXPECT_EQ(LiveHandle32Count(), live - 1);

    void* other = NewMemory(64);
    LogicCommand playback = SiteFixture::Command(501);
    playback.part1 = static_cast<std::int32_t>(PtrToHandle32(other));
    EXPECT_FALSE(DispatchAlarmCentreEvent(dialog.get(), playback, PlatformTime()));
    EXPECT_EQ(Handle32ToPtr(static_cast<std::uint32_t>(playback.part1)), other);
    // The refused reply still owns its block, so the test releases the handle and frees the memory
    // itself.
    DeleteMemory(ReleaseHandle32(static_cast<std::uint32_t>(playback.part1)));
}

TEST_F(AlarmCentreSite, ADoubleClickOnTheCaptionBandEnlargesTheWindow)
{
    Open();
    // With a width of 1024 the band ends at x = 624: this point, 724, lies beyond it and the later
    // one, 524, within. The miss is tried first, while enlarged is still 0.
    CPoint outside(1024 - 300, 10);
    dialog->ClientToScreen(&outside);
    ui.DoubleClick(outside);
    ui.Pump();
    EXPECT_EQ(dialog->enlarged, 0) << "the band stops 400 pixels before the right edge";
    CPoint inside(1024 - 500, 10);
    dialog->ClientToScreen(&inside);
    ui.DoubleClick(inside);
    ui.Pump();
    EXPECT_EQ(dialog->enlarged, 1);
}

}  // namespace
