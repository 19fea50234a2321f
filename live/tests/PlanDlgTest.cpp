/*
 * Works the plan editor dialog through its own controls and checks the plan data, the log entries
 * and the message boxes that result. Tasks and projects are put into the host's plan first, Open
 * then loads them into the dialog, and Press carries out the editing commands. Refused input is
 * recognised by an unchanged edit mode, an unchanged save count or the text of the box.
 */
#include "live/PlanDlg.h"

#include "TaskEditorFixture.h"
#include "corvex/LogicCodes.h"
#include "live/TaskChannels.h"

#include <cstring>

namespace {

using namespace vela::automation;

class PlanDlgTest : public TaskEditorFixture {
protected:
    // A fixed time zone keeps the hours in the expected texts independent of the machine's
    // setting.
    PlanDlgTest() { PlatformClock::SetTimeZone("UTC"); }

    // To be called after the plan has been filled, because ReloadProjects takes the projects over
    // from it.
    void Open()
    {
        ASSERT_TRUE(dlg.Create(nullptr, &host));
        dlg.SetWindowPos(nullptr, 100, 100, 515, 391, SWP_NOZORDER | SWP_SHOWWINDOW);
        dlg.ReloadProjects();
        ui.Pump();
    }
    HWND Item(int id) { return ui.Control(dlg.GetSafeHwnd(), id); }
    void Press(int id)
    {
        // The clock moves on before every press, so no two presses happen at the same time.
        PlatformClock::Advance(1000);
        PressButton(ui, Item(id));
        ui.Pump();
    }
    // Returns every box shown so far, not just the latest. Tests therefore compare the whole list
    // or look at its last entry.
    std::vector<std::wstring> Boxes()
    {
        std::vector<std::wstring> texts;
        for (const ShownMessageBox& box : ui.MessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    void TypeName(const std::wstring& name)
    {
        SetEditText(ui, Item(IDC_PLAN_NAME_EDIT), name);
        ui.Pump();
    }
    // Needs the dialog in new or modify mode. The new row is taken to be the last one, and its
    // times are written straight into columns 1 and 2, past any editing control.
    void AddTaskRow(const wchar_t* task, const wchar_t* start, const wchar_t* end)
    {
        ASSERT_TRUE(ChooseListBoxItem(ui, Item(IDC_PLAN_TASKS), task));
        Press(IDC_TASK_ADD);
        const int row = dlg.entryList.GetItemCount() - 1;
        dlg.entryList.SetItemText(row, 1, start);
        dlg.entryList.SetItemText(row, 2, end);
    }
    // The plan's entries of a project as "task start-end" in hours and minutes of the day.
    std::vector<std::string> Entries(const char* project)
    {
        std::vector<std::string> out;
        // A project that does not exist gives an empty list, the same result as a project without
        // entries.
        XMLProject* p = host.plan.FindProject(project);
        if (p == nullptr)
            return out;
        for (XMLITask* e = p->FirstITask(); e != nullptr; e = p->NextITask()) {
            XMLTask* task = host.plan.FindTaskById(e->taskId);
            // Times are seconds of the day: 33359 gives 33359 / 3600 = 9, 33359 / 60 % 60 = 15 and
            // 33359 % 60 = 59, so 09:15:59. An entry whose task is gone prints "?".
            char text[128];
            std::snprintf(text, sizeof text, "%s %02u:%02u:%02u-%02u:%02u:%02u", task ? task->name : "?",
                          e->beginTime / 3600 % 24, e->beginTime / 60 % 60, e->beginTime % 60, e->endTime / 3600 % 24,
                          e->endTime / 60 % 60, e->endTime % 60);
            out.push_back(text);
        }
        return out;
    }

    // Declared in the derived fixture, so it is destroyed before the host and session it uses in
    // the base class.
    CPlanDlg dlg;
};

TEST_F(PlanDlgTest, RowsAreSavedInStartOrderEachWithItsOwnEndTime)
{
    AddPlanTask("Lobby", 1);
    AddPlanTask("Yard", 1);
    Open();
    Press(IDC_TASK_NEW);
    EXPECT_EQ(ReadText(Item(IDC_PLAN_NAME_EDIT)), L"NewPlan1");
    AddTaskRow(L"Lobby", L"10:00", L"11:30");
    // Entered second but starting earlier, so the saved order must differ from the row order, and
    // each end time has to move along with its row.
    AddTaskRow(L"Yard", L"08:00", L"09:15");
    TypeName(L"  Night");
    Press(IDC_TASK_SAVE);
    EXPECT_EQ(dlg.Mode(), PLAN_EDIT_NONE);
    // The end covers its whole minute: 09:15 is stored as 09:15:59. The spaces typed before the
    // name are gone.
    EXPECT_EQ(Entries("Night"), (std::vector<std::string>{"Yard 08:00:00-09:15:59", "Lobby 10:00:00-11:30:59"}));
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(ComboSelection(Item(IDC_PLAN_COMBO)), L"Night");
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].code, LOGIC_CMD_LOG_NEW_PLAN);
    EXPECT_EQ(std::strcmp(host.posted[0].thirdText, "New plan:Night"), 0);
    EXPECT_EQ(host.menuRebuilds, 1);
    // Shown again as the plan holds it.
    EXPECT_EQ(dlg.entryList.GetItemText(0, 0), L"Yard");
    EXPECT_EQ(dlg.entryList.GetItemText(0, 2), L"09:15");
}

TEST_F(PlanDlgTest, EqualStartTimesAreRefusedBeforeTheName)
{
    AddPlanTask("Lobby", 1);
    Open();
    Press(IDC_TASK_NEW);
    AddTaskRow(L"Lobby", L"08:00", L"09:00");
    AddTaskRow(L"Lobby", L"08:00", L"10:00");
    // This name would be refused as well. Seeing just the start time message proves that the times
    // are checked first.
    TypeName(L"a\"b");
    // The answer is set before the press, because the box appears while the press is being
    // handled.
    ui.AnswerMessageBoxes(IDOK);
    Press(IDC_TASK_SAVE);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Start Time must be different!"});
    // The search starts before the first row, so 0 means that the first of the two equal rows is
    // selected.
    EXPECT_EQ(dlg.entryList.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(dlg.Mode(), PLAN_EDIT_NEW);
    EXPECT_EQ(host.saves, 0);
}

TEST_F(PlanDlgTest, NameChecksInTheirOrder)
{
    AddPlanTask("Lobby", 1);
    host.plan.AddProject("Night");
    Open();
    Press(IDC_TASK_NEW);
    ui.AnswerMessageBoxes(IDOK);
    // Each name breaks one rule. Three spaces count as no name, and 64 characters are one too
    // many; 63 are accepted below.
    const struct {
        std::wstring name;
        const wchar_t* message;
    } cases[] = {
        {L"x\"", L"Plan name can't use maohao!"},
        {L"   ", L"You must input project name!"},
        {std::wstring(64, L'p'), L"The project name is too long!"},
        {L"Night", L"This Project exists!"},
    };
    for (const auto& c : cases) {
        TypeName(c.name);
        Press(IDC_TASK_SAVE);
        EXPECT_EQ(ui.MessageBoxes().back().text, c.message) << WideToUtf8(c.name);
        // A refusal leaves the dialog in new mode, which lets one editing session serve all the
        // cases.
        EXPECT_EQ(dlg.Mode(), PLAN_EDIT_NEW);
    }
    TypeName(std::wstring(63, L'p'));
    Press(IDC_TASK_SAVE);
    EXPECT_EQ(dlg.Mode(), PLAN_EDIT_NONE);

    // Its own name is allowed in modify mode, another project's is not.
    ASSERT_TRUE(ChooseComboItem(ui, Item(IDC_PLAN_COMBO), L"Night"));
    Press(IDC_TASK_MODIFY);
    Press(IDC_TASK_SAVE);
    EXPECT_EQ(dlg.Mode(), PLAN_EDIT_NONE);
    EXPECT_EQ(host.posted.back().code, LOGIC_CMD_LOG_MODIFY_PLAN);
    Press(IDC_TASK_MODIFY);
    // This name now belongs to the project saved above, so renaming "Night" to it is refused.
    TypeName(std::wstring(63, L'p'));
    Press(IDC_TASK_SAVE);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"This Project exists!");
}

TEST_F(PlanDlgTest, AVanishedTaskLeavesTheProjectAsItWas)
{
    XMLTask* lobby = AddPlanTask("Lobby", 1);
    AddPlanTask("Yard", 1);
    XMLProject* night = host.plan.AddProject("Night");
    night->AddITask(lobby->id, 0, 3600);
    Open();
    Press(IDC_TASK_MODIFY);
    AddTaskRow(L"Yard", L"12:00", L"13:00");
    TypeName(L"Day");
    // The task disappears from the plan while the dialog still has a row for it.
    host.plan.RemoveTask("Yard");
    Press(IDC_TASK_SAVE);
    EXPECT_EQ(dlg.Mode(), PLAN_EDIT_MODIFY);
    // The save must fail before it touches anything: the project keeps its old name and its one
    // entry, and nothing is written.
    EXPECT_NE(host.plan.FindProject("Night"), nullptr);
    EXPECT_EQ(host.plan.FindProject("Day"), nullptr);
    EXPECT_EQ(Entries("Night").size(), 1u);
    EXPECT_EQ(host.saves, 0);
    // Row 1 is the one whose task vanished; it is selected to show where the problem is.
    EXPECT_EQ(dlg.entryList.GetNextItem(-1, LVNI_SELECTED), 1);
}

TEST_F(PlanDlgTest, LimitsOfProjectsAndRowsAndRemovingWithoutSelection)
{
    AddPlanTask("Lobby", 1);
    // Number 2 is replaced by 200, which leaves a gap in 1 to 99. The suggested name must fill
    // that gap and not continue after the highest number.
    for (int i = 1; i <= 99; ++i)
        host.plan.AddProject(("NewPlan" + std::to_string(i == 2 ? 200 : i)).c_str());
    Open();
    Press(IDC_TASK_NEW);
    EXPECT_EQ(ReadText(Item(IDC_PLAN_NAME_EDIT)), L"NewPlan2");
    ui.AnswerMessageBoxes(IDOK);
    // One press more than the limit: the last one adds no row and brings the box instead.
    for (int i = 0; i < 101; ++i)
        Press(IDC_TASK_ADD);
    EXPECT_EQ(dlg.entryList.GetItemCount(), 100);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"the project cann't input more than 100 tasks!"});
    // Clears the selection on every row, so Remove has nothing to work on.
    for (int i = 0; i < 100; ++i)
        dlg.entryList.SetItemState(i, 0, LVIS_SELECTED);
    Press(IDC_TASK_REMOVE);
    EXPECT_EQ(Boxes().back(), L"please select one channel to remove!");
    Press(IDC_TASK_CANCEL);

    // The hundredth project, so New is refused at once and no editing begins.
    host.plan.AddProject("Full");
    Press(IDC_TASK_NEW);
    EXPECT_EQ(Boxes().back(), L"Project number can't more than 100!");
    EXPECT_EQ(dlg.Mode(), PLAN_EDIT_NONE);
}

TEST_F(PlanDlgTest, DeletingTheLastAndTheOnlyProjectAndTheRunningPlan)
{
    host.plan.AddProject("Day");
    host.plan.AddProject("Night");
    Open();
    AnswerQuestions(IDYES);
    ASSERT_TRUE(ChooseComboItem(ui, Item(IDC_PLAN_COMBO), L"Night"));
    // Marks the selected project as the running plan, which blocks both deleting and modifying
    // until the name is emptied.
    dlg.runningPlanName = L"Night";
    Press(IDC_TASK_DELETE);
    Press(IDC_TASK_MODIFY);
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"The Plan can't config!", L"The Plan can't config!"}));
    EXPECT_NE(host.plan.FindProject("Night"), nullptr);

    dlg.runningPlanName.Empty();
    Press(IDC_TASK_DELETE);
    EXPECT_EQ(host.plan.FindProject("Night"), nullptr);
    // The deleted project was last in the list, so the selection has to move to the one that
    // remains.
    EXPECT_EQ(ComboSelection(Item(IDC_PLAN_COMBO)), L"Day");
    EXPECT_EQ(host.posted.back().code, LOGIC_CMD_LOG_DELETE_PLAN);
    Press(IDC_TASK_DELETE);
    EXPECT_EQ(host.plan.FirstProject(), nullptr);
    // With no project left there is nothing to choose, modify or delete, so these three controls
    // go off together.
    for (int id : {IDC_PLAN_COMBO, IDC_TASK_MODIFY, IDC_TASK_DELETE})
        EXPECT_FALSE(::IsWindowEnabled(Item(id))) << id;
    EXPECT_EQ(dlg.deleting, 0);
}

TEST_F(PlanDlgTest, ScreenshotOfAPlan)
{
    XMLTask* lobby = AddPlanTask("Lobby", 1);
    XMLTask* yard = AddPlanTask("Yard", 1);
    XMLProject* night = host.plan.AddProject("Night");
    // The extra 59 seconds match how the dialog stores an end time: 12:00 is kept as 12:00:59.
    night->AddITask(lobby->id, 8 * 3600, 12 * 3600 + 59);
    night->AddITask(yard->id, 13 * 3600, 18 * 3600 + 59);
    Open();
    EXPECT_EQ(dlg.entryList.GetItemText(1, 1), L"13:00");
    Press(IDC_TASK_MODIFY);
    Screenshot(dlg.GetSafeHwnd(), "plan-editor.png");
}

}  // namespace
