/*
 * Drives the alarm plan dialog through its own controls and compares what the list cells show with
 * the dialog's plan map and with the plans the engine holds. Tests put tasks and plans into the
 * engine before calling Open, so the dialog has something to load. Press pumps the UI before it
 * returns, which lets the next assertion read settled state. Message boxes take a reply that has
 * to be set beforehand, and log entries are read from the commands posted to the host.
 */
#include "alarm/engine/dialogs/AlarmPlanDlg.h"

#include "AlarmDialogFixture.h"
#include "corvex/LogicCodes.h"
#include "res/AlarmConfigResources.h"

#include <ctime>

namespace {

using namespace vela::automation;

class AlarmPlanDlgTest : public AlarmDialogFixture {
protected:
    // Expected times are built from the local clock, so a fixed zone without daylight saving keeps
    // them the same on every machine.
    AlarmPlanDlgTest() { PlatformClock::SetTimeZone("UTC"); }

    void SeedTasks()
    {
        AlarmTaskMap tasks;
        for (int id : {0, 1}) {
            tasks[id].id = id;
            CopyFixedText(tasks[id].name, id == 0 ? L"Day" : L"Night");
            tasks[id].start = Today(8, 0, 0);
            // An end time covers its whole minute, hence second 59. The list still shows 20:00,
            // and ParseEntryTime gives typed end times the same seconds.
            tasks[id].end = Today(20, 0, 59);
        }
        engine.SetTasks(tasks);
    }
    // Reads the engine's plans, changes one and writes the whole map back, so repeated calls add
    // up. SeedTasks has to run first, because at() throws for an unknown task id. The entries are
    // copies, so a plan's times can differ from those of its tasks.
    void SeedPlan(int id, const wchar_t* name, std::vector<int> taskIds)
    {
        AlarmPlanMap plans;
        engine.GetPlans(plans);
        AlarmTaskMap tasks;
        engine.GetTasks(tasks);
        tagAlarmPlan& plan = plans[id];
        plan.id = id;
        CopyFixedText(plan.name, name);
        for (int taskId : taskIds)
            plan.entries.push_back(tasks.at(taskId));
        engine.SetPlans(plans);
    }
    // Keeps the current date and replaces only the time of day.
    static std::int64_t Today(int hour, int minute, int second)
    {
        std::tm local{};
        PlatformLocalTime(PlatformTime(), &local);
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        // A negative value lets the conversion work out daylight saving itself instead of trusting
        // the flag of the current moment.
        local.tm_isdst = -1;
        return PlatformMkTime(&local);
    }
    void Open()
    {
        ASSERT_TRUE(dlg.Create(nullptr, &host));
        dlg.Open();
        ui.Pump();
    }
    HWND Item(int id) { return ui.Control(dlg.GetSafeHwnd(), id); }
    void Press(int id)
    {
        PressButton(ui, Item(id));
        ui.Pump();
    }
    bool Enabled(int id) { return ::IsWindowEnabled(Item(id)) != FALSE; }
    bool Visible(int id) { return ::IsWindowVisible(Item(id)) != FALSE; }
    std::wstring Cell(int row, int column) { return dlg.entryList.GetItemText(row, column).GetString(); }
    AlarmPlanMap EnginePlans()
    {
        AlarmPlanMap plans;
        engine.GetPlans(plans);
        return plans;
    }

    CAlarmPlanDlg dlg;
};

TEST(AlarmPlanDlgNaming, NewPlanTakesTheLowestFreeIdAndTheFirstFreeProjectNumber)
{
    SkinServices services;
    // Returning the key unchanged keeps the generated names at the plain "Project" text that the
    // expectations use.
    services.translate = [](const CString& key) { return key; };
    InstallSkinServices(services);
    AlarmPlanMap plans;
    for (int id : {0, 1, 3}) {
        plans[id].id = id;
        CopyFixedText(plans[id].name, L"x" + std::to_wstring(id));
    }
    // Ids 0, 1 and 3 are taken, so the gap at 2 is used before 4.
    EXPECT_EQ(CAlarmPlanDlg::AllocPlanId(plans), 2);
    // The number tried first is the id plus one, so id 2 gives Project3. Once plan 3 bears that
    // name, the search goes on to Project4.
    EXPECT_EQ(CAlarmPlanDlg::NewPlanName(plans, 2), CString(L"Project3"));
    CopyFixedText(plans[3].name, L"Project3");
    EXPECT_EQ(CAlarmPlanDlg::NewPlanName(plans, 2), CString(L"Project4"));
    // An id as high as 300 makes the allocation give up with -1, although 2 is still free.
    plans[300].id = 300;
    EXPECT_EQ(CAlarmPlanDlg::AllocPlanId(plans), -1);
    AlarmPlanMap full;
    // With 0 to 255 occupied there is no id left: 256 is not handed out.
    for (int id = 0; id <= 255; ++id)
        full[id].id = id;
    EXPECT_EQ(CAlarmPlanDlg::AllocPlanId(full), -1);
    // The services are shared by the whole program, so the test's translator is taken out again.
    InstallSkinServices({});
}

TEST_F(AlarmPlanDlgTest, EntryTimesAreCheckedRowByRowBeforeTheEngineHearsOfThePlan)
{
    SeedTasks();
    Open();
    Press(IDC_ALARMPLAN_NEW);
    EXPECT_EQ(ReadText(Item(IDC_ALARMPLAN_NAME_EDIT)), L"Project1");
    ASSERT_TRUE(ChooseListBoxItem(ui, Item(IDC_ALARMPLAN_TASKS), L"Day"));
    Press(IDC_ALARMPLAN_ADD);
    ASSERT_EQ(dlg.entryList.GetItemCount(), 1);
    EXPECT_EQ(Cell(0, 1), L"08:00");
    EXPECT_EQ(Cell(0, 2), L"20:00");

    ui.AnswerMessageBoxes(IDOK);
    struct Case {
        const wchar_t* start;
        const wchar_t* end;
        const wchar_t* refusal;
    };
    // A refused save leaves the row open for the next case, while the accepted one must come last
    // because the refusals expect an engine without plans. The end minute counts in full: 10:01 to
    // 10:00 compares second 36060 of the day with 36059 and is refused, but 10:00 to 10:00
    // compares 36000 with 36059 and passes.
    const Case cases[] = {
        {L"25:00", L"26:00", L"The time of row 1 is not correct!"},
        {L"10:61", L"11:00", L"The time of row 1 is not correct!"},
        {L"1x:00", L"11:00", L"The time of row 1 is not correct!"},
        {L"10:01", L"10:00", L"Endtime must be more than Starttime!"},
        {L"10:00", L"10:00", nullptr},
    };
    for (const Case& c : cases) {
        // Boxes pile up over the cases, so only the difference in their count tells whether this
        // save raised one.
        const std::size_t before = ui.MessageBoxes().size();
        dlg.entryList.SetItemText(0, 1, c.start);
        dlg.entryList.SetItemText(0, 2, c.end);
        Press(IDC_ALARMPLAN_SAVE);
        const AlarmPlanMap plans = EnginePlans();
        if (c.refusal != nullptr) {
            ASSERT_EQ(ui.MessageBoxes().size(), before + 1) << c.start;
            EXPECT_EQ(ui.MessageBoxes().back().text, c.refusal);
            EXPECT_TRUE(plans.empty()) << c.start;
            EXPECT_TRUE(Visible(IDC_ALARMPLAN_SAVE)) << "the plan stays in edit mode";
        } else {
            EXPECT_EQ(ui.MessageBoxes().size(), before);
            ASSERT_EQ(plans.size(), 1u);
            // The first plan gets id 0 although its name counts from one.
            const tagAlarmTask& entry = plans.at(0).entries.at(0);
            EXPECT_EQ(entry.start, Today(10, 0, 0));
            EXPECT_EQ(entry.end, Today(10, 0, 59));
        }
    }
    ASSERT_FALSE(host.posted.empty());
    EXPECT_EQ(host.posted.back().code, LOGIC_CMD_LOG_NEW_ALARM_PLAN);
    EXPECT_EQ(LogText(host.posted.back()), "New project:Project1");

    // Empty text is accepted and leaves the value alone, so 42 survives. Single digits are
    // accepted too, and false as the last argument asks for an end time, which turns 9:5 into
    // 09:05:59.
    std::int64_t unchanged = 42;
    EXPECT_TRUE(CAlarmPlanDlg::ParseEntryTime(L"", unchanged, true));
    EXPECT_EQ(unchanged, 42);
    EXPECT_TRUE(CAlarmPlanDlg::ParseEntryTime(L"9:5", unchanged, false));
    EXPECT_EQ(unchanged, Today(9, 5, 59));
}

TEST_F(AlarmPlanDlgTest, CancelAfterModifyRestoresEntriesAndTimes)
{
    SeedTasks();
    SeedPlan(0, L"Week", {0, 1});
    Open();
    Press(IDC_ALARMPLAN_MODIFY);
    dlg.entryList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    Press(IDC_ALARMPLAN_REMOVE);
    // With row 0 removed, the other entry has moved up into its place. ApplyEntryTimes carries the
    // typed 11:11 from the cell into the dialog's plan, so Cancel has both a lost entry and a
    // changed time to undo.
    dlg.entryList.SetItemText(0, 1, L"11:11");
    ASSERT_TRUE(dlg.ApplyEntryTimes());
    EXPECT_EQ(dlg.Plans().at(0).entries.size(), 1u);
    Press(IDC_ALARMPLAN_CANCEL);
    const tagAlarmPlan& plan = dlg.Plans().at(0);
    ASSERT_EQ(plan.entries.size(), 2u);
    EXPECT_EQ(plan.entries[1].start, Today(8, 0, 0));
    EXPECT_EQ(dlg.entryList.GetItemCount(), 2);
    EXPECT_EQ(Cell(1, 1), L"08:00");
    // The restored plan carries 1, the same mark that ReloadPlanCombo gives to saved plans.
    EXPECT_EQ(plan.change, 1);
    EXPECT_TRUE(Enabled(IDC_ALARMPLAN_MODIFY));
}

TEST_F(AlarmPlanDlgTest, DelAnsweredNoStillSelectsTheLastPlanAndARunningPlanIsKept)
{
    SeedTasks();
    SeedPlan(0, L"Week", {0});
    SeedPlan(4, L"Weekend", {1});
    host.selectedPlan = 0;
    Open();
    EXPECT_EQ(dlg.CurrentPlanId(), 0);
    // Answering No deletes nothing, yet the selection moves from plan 0 to plan 4, the last one.
    ui.AnswerMessageBoxes(IDNO);
    Press(IDC_ALARMPLAN_DELETE);
    EXPECT_EQ(dlg.CurrentPlanId(), 4);
    EXPECT_EQ(ComboSelection(Item(IDC_ALARMPLAN_COMBO)), L"Weekend");
    EXPECT_EQ(EnginePlans().size(), 2u);

    // Plan 4 is the current one after the declined deletion, so it is the plan Modify asks for.
    // The host's running list is enough to refuse the edit.
    host.runningPlans = {4};
    ui.AnswerMessageBoxes(IDOK);
    Press(IDC_ALARMPLAN_MODIFY);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Alarmplan is running!");
    EXPECT_EQ(dlg.EditMode(), ALARMPLAN_EDIT_NONE);
}

TEST_F(AlarmPlanDlgTest, SavedPlansReportArrivingDuringAnEditMarksThemSavedAndKeepsTheButtons)
{
    SeedTasks();
    SeedPlan(0, L"Week", {0});
    Open();
    Press(IDC_ALARMPLAN_NEW);
    ASSERT_EQ(dlg.CurrentPlanId(), 1);
    // Called directly, as if the report had come in. Plan 1 exists only in the dialog until it is
    // saved, so the reload must neither drop it nor move the selection back to Week.
    dlg.ReloadPlanCombo();
    for (const auto& [id, plan] : dlg.Plans())
        EXPECT_EQ(plan.change, 1) << id;
    EXPECT_EQ(ComboSelection(Item(IDC_ALARMPLAN_COMBO)), L"Project2");
    EXPECT_TRUE(Visible(IDC_ALARMPLAN_SAVE));
    EXPECT_FALSE(Enabled(IDC_ALARMPLAN_NEW));
}

TEST_F(AlarmPlanDlgTest, SaveKeepsAPlanStartedElsewhereRunning)
{
    SeedTasks();
    SeedPlan(0, L"Week", {0});
    Open();
    // The start reaches the engine through its command queue, so the engine has to run before used
    // is 1. By then the dialog has already loaded the plan, and saving must not write its older
    // state over the flag.
    engine.PostCommand(ALARM_CMD_PLAN_RUNNING, 0, 1);
    RunEngine();
    ASSERT_EQ(EnginePlans().at(0).used, 1);
    Press(IDC_ALARMPLAN_MODIFY);
    SetEditText(ui, Item(IDC_ALARMPLAN_NAME_EDIT), L"Weekdays");
    Press(IDC_ALARMPLAN_SAVE);
    const AlarmPlanMap plans = EnginePlans();
    EXPECT_EQ(plans.at(0).used, 1);
    EXPECT_EQ(FieldText(plans.at(0).name), L"Weekdays");
    EXPECT_EQ(LogText(host.posted.back()), "Modify project:Weekdays");
}

TEST_F(AlarmPlanDlgTest, ScreenshotWithTwoEntries)
{
    SeedTasks();
    SeedPlan(0, L"Week", {0, 1});
    Open();
    Press(IDC_ALARMPLAN_MODIFY);
    EXPECT_EQ(dlg.entryList.GetItemCount(), 2);
    Screenshot(dlg.GetSafeHwnd(), "alarm-plan-dialog.png");
}

}  // namespace
