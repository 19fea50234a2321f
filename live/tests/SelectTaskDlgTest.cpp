/*
 * Checks the check-box picker for the tasks and plans of a loaded document: how it lays out its
 * boxes, which ids it reports and when it calls its host. A test fills the dialog's document,
 * calls CreateCheckBoxes, pumps messages and then measures or operates the controls. The boxes are
 * built only by that call, so a changed document needs it again. They are looked up by task or
 * plan id, which starts at 1.
 */
#include "live/SelectTaskDlg.h"

#include "TaskEditorFixture.h"

#include <string>
#include <vector>

namespace {

using namespace vela::automation;

class ImportRecorder : public ISelectTaskHost {
public:
    void ImportSchemeItems() override { ++imports; }
    CWnd* MainView() override { return nullptr; }
    int imports = 0;
};

class SelectTaskDlgTest : public TaskEditorFixture {
protected:
    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow.
    SelectTaskDlgTest() { EXPECT_TRUE(dlg.Create(nullptr, &importer)); }

    void Load(int tasks, int plans)
    {
        dlg.document.ClearTasks();
        dlg.document.ClearProjects();
        for (int i = 1; i <= tasks; ++i)
            dlg.document.AddTask(("Task " + std::to_string(i)).c_str(), 1);
        for (int i = 1; i <= plans; ++i)
            dlg.document.AddProject(("Plan " + std::to_string(i)).c_str());
        dlg.CreateCheckBoxes();
        ui.Pump();
    }
    // Converts to the dialog's client coordinates, so positions can be compared with each other
    // and with the client height.
    CRect Place(CWnd* child)
    {
        CRect rect;
        child->GetWindowRect(&rect);
        dlg.ScreenToClient(&rect);
        return rect;
    }
    CRect Place(int id) { return Place(dlg.GetDlgItem(id)); }
    bool Shown(int id) { return (dlg.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }

    ImportRecorder importer;
    CSelectTaskDlg dlg;
};

TEST_F(SelectTaskDlgTest, SevenTasksMakeTwoRowsAndTheOkButtonFollowsThem)
{
    Load(7, 0);
    ASSERT_EQ(dlg.taskBoxes.size(), 7u);
    const CRect heading = Place(IDC_SELECT_TASKS_HEADING);
    EXPECT_EQ(heading.TopLeft(), CPoint(10, 10));
    const CRect first = Place(dlg.taskBoxes.at(1).get());
    const CRect sixth = Place(dlg.taskBoxes.at(6).get());
    const CRect seventh = Place(dlg.taskBoxes.at(7).get());
    // A box is 100 wide and 15 high, and the first row starts 15 below the heading.
    EXPECT_EQ(first, CRect(25, 10 + heading.Height() + 15, 125, 10 + heading.Height() + 30));
    EXPECT_EQ(sixth.left, 25);
    // Five boxes fill a row, so the sixth is back at x = 25, 30 lower: 15 for the box and 15 for
    // the gap. The seventh stands 115 further right, at 140.
    EXPECT_EQ(sixth.top, first.top + 30);
    EXPECT_EQ(seventh.left, 140);
    EXPECT_FALSE(Shown(IDC_SELECT_PLANS_HEADING));
    const CRect ok = Place(IDC_SELECT_OK);
    EXPECT_EQ(ok.top, sixth.bottom + 15);
    EXPECT_EQ(ok.left, (598 - ok.Width()) / 2);
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(client.Height(), ok.bottom + 20);
    // Control ids count from 0 while task ids count from 1, so task 7 has offset 6.
    EXPECT_EQ(dlg.GetDlgItem(IDC_SELECT_FIRST_TASK_BOX + 6)->GetSafeHwnd(), dlg.taskBoxes.at(7)->GetSafeHwnd());
    Screenshot(dlg.GetSafeHwnd(), "task-picker.png");
}

TEST_F(SelectTaskDlgTest, PlansAloneStartAtTheTopAndASecondImportReplacesTheBoxes)
{
    Load(7, 0);
    Load(0, 3);
    EXPECT_TRUE(dlg.taskBoxes.empty());
    ASSERT_EQ(dlg.planBoxes.size(), 3u);
    EXPECT_FALSE(Shown(IDC_SELECT_TASKS_HEADING));
    const CRect heading = Place(IDC_SELECT_PLANS_HEADING);
    EXPECT_EQ(heading.top, 10);
    EXPECT_EQ(Place(dlg.planBoxes.at(1).get()).top, 10 + heading.Height() + 15);
    EXPECT_EQ(Place(dlg.planBoxes.at(3).get()).top, 10 + heading.Height() + 15);
    // The first task box's control must be gone, not just its entry in the map.
    EXPECT_EQ(ui.Control(dlg.GetSafeHwnd(), IDC_SELECT_FIRST_TASK_BOX), nullptr);
}

TEST_F(SelectTaskDlgTest, CheckedIdsComeInAscendingOrderAndOkHandsThemOver)
{
    for (int i = 1; i <= 9; ++i)
        dlg.document.AddTask(("T" + std::to_string(i)).c_str(), 1);
    dlg.document.AddProject("Night");
    dlg.CreateCheckBoxes();
    ui.Pump();
    // Checked out of order, so an ascending result cannot come from the order of the clicks.
    for (int id : {9, 2, 5}) {
        ASSERT_TRUE(SetCheck(ui, dlg.taskBoxes.at(id)->GetSafeHwnd(), BST_CHECKED));
    }
    // The 42 shows that the call replaces what the vector held.
    std::vector<int> ids = {42};
    dlg.GetCheckedIds(ids, true);
    EXPECT_EQ(ids, (std::vector<int>{2, 5, 9}));
    dlg.GetCheckedIds(ids, false);
    EXPECT_TRUE(ids.empty());

    dlg.SetFocus();
    // Return and Escape normally end a dialog; here they must neither hide it nor start an import.
    ui.PressKey(VK_RETURN);
    ui.PressKey(VK_ESCAPE);
    ui.Pump();
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(importer.imports, 0);
    PressButton(ui, ui.Control(dlg.GetSafeHwnd(), IDC_SELECT_OK));
    ui.Pump();
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(importer.imports, 1);
}

}  // namespace
