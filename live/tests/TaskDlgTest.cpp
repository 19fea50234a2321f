/*
 * Drives the task editor through its real controls and checks the list it shows, the plan it saves
 * and the log records it posts. Most tests put tasks into the host's plan, open the editor, enter
 * an edit mode with New or Modify, change rows, layout or name, and press Save. The tasks must be
 * in the plan before Open, which loads them into the dialog. The rows on screen belong to the
 * selected tab, while the working list covers every window. Tabs count from 0 and windows from 1,
 * so tab 2 shows window 3.
 */
#include "live/TaskDlg.h"

#include "TaskEditorFixture.h"
#include "corvex/LogicCodes.h"
#include "devices/DeviceTreeDlg.h"

#include <cstring>

namespace {

using namespace vela::automation;

class TaskDlgTest : public TaskEditorFixture {
protected:
    void Open()
    {
        ASSERT_TRUE(dlg.Create(nullptr, &host));
        // Sent while the editor is still hidden, when it only empties the tree; showing the window
        // in the next step fills it.
        dlg.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        dlg.SetWindowPos(nullptr, 100, 100, 701, 454, SWP_NOZORDER | SWP_SHOWWINDOW);
        dlg.ReloadTasks();
        ui.Pump();
    }
    HWND Item(int id) { return ui.Control(dlg.GetSafeHwnd(), id); }
    void Press(int id)
    {
        // Moves the clock on, so two presses in a row do not fall on the same tick.
        PlatformClock::Advance(1000);
        PressButton(ui, Item(id));
        ui.Pump();
    }
    // Every message box is answered with the button; their texts are kept in order.
    std::vector<std::wstring> Boxes()
    {
        // The session keeps every box of the test, so comparing the whole list also shows that no
        // extra one opened.
        std::vector<std::wstring> texts;
        for (const ShownMessageBox& box : ui.MessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    HTREEITEM TreeItem(const std::vector<std::wstring>& path) { return FindTreeItem(dlg.tree.GetSafeHwnd(), path); }
    void SelectInTree(const std::vector<std::wstring>& path)
    {
        HTREEITEM item = TreeItem(path);
        ASSERT_NE(item, nullptr);
        dlg.tree.SelectItem(item);
        ui.Pump();
    }
    int Rows() { return dlg.list.GetItemCount(); }
    std::wstring Cell(int row, int column) { return dlg.list.GetItemText(row, column).GetString(); }
    // Reads the working list, so it also sees windows whose tab is not selected. The window number
    // starts at 1.
    std::vector<int> WindowIds(int window)
    {
        std::vector<int> ids;
        for (const TaskChannelEntry& entry : WindowEntries(dlg.WorkingList(), window))
            ids.push_back(entry.channelId);
        return ids;
    }
    void TypeName(const std::wstring& name)
    {
        SetEditText(ui, Item(IDC_TASK_NAME_EDIT), name);
        ui.Pump();
    }
    void ChooseLayout(const wchar_t* count)
    {
        ASSERT_TRUE(ChooseComboItem(ui, Item(IDC_TASK_LAYOUT), count));
        ui.Pump();
    }
    // Adds rows of window 1 without the tree: the list as the operator left it.
    void FillRows(int count)
    {
        // Column 3 holds the channel id, 4 the dwell time and 5 the preset. Item data 3 marks a
        // recorder's channel; a camera's row carries 2. Numbering goes on from the rows already
        // present.
        for (int i = 0; i < count; ++i) {
            const int row = dlg.list.GetItemCount();
            dlg.list.InsertItem(row, std::to_wstring(row + 1).c_str());
            dlg.list.SetItemText(row, 3, std::to_wstring(9000 + i).c_str());
            dlg.list.SetItemText(row, 4, L"20");
            dlg.list.SetItemText(row, 5, L"Nothing");
            dlg.list.SetItemData(row, 3);
        }
    }

    CTaskDlg dlg;
};

TEST_F(TaskDlgTest, WindowsKeepTheirRowsAcrossTabsAndALayoutShrunkAndGrownAgain)
{
    // One inner list per window: the third holds 1002 and 1003, the sixteenth 3001.
    AddPlanTask("Lobby", 16, {{1001}, {}, {1002, 1003}, {}, {2001}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {3001}});
    Open();
    EXPECT_EQ(dlg.tabs.GetItemCount(), 16);
    EXPECT_EQ(Rows(), 1);
    ASSERT_TRUE(SelectTab(ui, dlg.tabs.GetSafeHwnd(), 2));
    ui.Pump();
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Cell(0, 1), L"Gate");
    EXPECT_EQ(Cell(0, 2), L"Gate-2");
    EXPECT_EQ(Cell(1, 3), L"1003");

    Press(IDC_TASK_MODIFY);
    // Windows 5 to 16 lose their tabs but keep their entries in the working list, so growing back
    // to 16 brings them all back. Nothing is saved in between.
    ChooseLayout(L"4");
    EXPECT_EQ(dlg.tabs.GetItemCount(), 4);
    ChooseLayout(L"16");
    EXPECT_EQ(dlg.tabs.GetItemCount(), 16);
    EXPECT_EQ(WindowIds(5), std::vector<int>{2001});
    EXPECT_EQ(WindowIds(16), std::vector<int>{3001});
    ASSERT_TRUE(SelectTab(ui, dlg.tabs.GetSafeHwnd(), 15));
    ui.Pump();
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Cell(0, 2), L"Shed-1");
}

// The editor closed, a new device list leaves its tree empty instead of holding items of the
// organisation it replaced; shown again as the main window shows it (a move that shows, which sends
// no WM_SHOWWINDOW), the tree holds the new organisation.
TEST_F(TaskDlgTest, ADeviceListThatChangesWhileTheEditorIsClosedIsInItsTreeWhenItOpens)
{
    Open();
    ASSERT_NE(TreeItem({L"HQ", L"Gate"}), nullptr);
    Press(IDC_TASK_EXIT);
    ASSERT_FALSE(dlg.IsWindowVisible());

    library.fill = [](CFLOrganization* root) {
        CFLDepartment* yard = Department(3, "Yard");
        yard->AddDevice(0, Device("102", "DVR", "Barn", {1, 2}, 3001));
        root->AddDepartment(3, yard);
    };
    // The cache is rebuilt before the message is sent, because the message carries no data and
    // only says that the list has changed.
    cache.Rebuild();
    dlg.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
    EXPECT_EQ(dlg.tree.GetCount(), 0u);

    dlg.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    ui.Pump();
    EXPECT_EQ(TreeItem({L"HQ", L"Gate"}), nullptr);
    EXPECT_NE(TreeItem({L"Yard", L"Barn"}), nullptr);

    // Shown, a change fills the tree at once.
    library.fill = FillSite;
    cache.Rebuild();
    dlg.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
    EXPECT_NE(TreeItem({L"HQ", L"Gate"}), nullptr);
}

TEST_F(TaskDlgTest, AddingADeviceChecksTheHundredRowsAndMovesTheTreeSelectionOn)
{
    Open();
    Press(IDC_TASK_NEW);
    // Gate has 8 channels, and 95 + 8 = 103 passes the limit of 100. The device is refused whole:
    // no row is added and the tree selection stays.
    FillRows(95);
    SelectInTree({L"HQ", L"Gate"});
    ui.AnswerMessageBoxes(IDOK);
    Press(IDC_TASK_ADD);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"the window task cann't input more than 100 channel!"});
    EXPECT_EQ(Rows(), 95);
    EXPECT_EQ(dlg.tree.GetSelectedItem(), TreeItem({L"HQ", L"Gate"}));

    // Removes three rows from the end backwards, so the remaining indexes stay valid. 92 + 8 is
    // exactly 100, which is still allowed.
    for (int i = 94; i >= 92; --i)
        dlg.list.DeleteItem(i);
    Press(IDC_TASK_ADD);
    ASSERT_EQ(Rows(), 100);
    EXPECT_EQ(dlg.list.GetSelectedCount(), 8u);
    EXPECT_EQ(Cell(92, 2), L"Gate-1");
    EXPECT_EQ(Cell(99, 3), L"1008");
    EXPECT_EQ(Cell(99, 5), L"Nothing");
    EXPECT_EQ(Cell(99, 6), L"Major");
    // The last new row must have been scrolled into view.
    EXPECT_GE(dlg.list.GetTopIndex() + dlg.list.GetCountPerPage(), 100);
    EXPECT_EQ(dlg.tree.GetSelectedItem(), TreeItem({L"HQ", L"Hall"}));
}

TEST_F(TaskDlgTest, ADepartmentAddsItsChannelsAndCamerasDepthFirst)
{
    Open();
    Press(IDC_TASK_NEW);
    SelectInTree({L"HQ"});
    Press(IDC_TASK_ADD);
    // In the tree's order: the camera, then each recorder's channels.
    ASSERT_EQ(TreeItemText(dlg.tree.GetSafeHwnd(), dlg.tree.GetChildItem(TreeItem({L"HQ"}))), L"Cam");
    // One camera, 8 channels of Gate and 10 of Hall make 19: row 0, rows 1 to 8 and rows 9 to 18.
    ASSERT_EQ(Rows(), 19);
    EXPECT_EQ(Cell(0, 1), L"Cam");
    EXPECT_EQ(Cell(0, 2), L"Cam");
    EXPECT_EQ(Cell(0, 3), L"1024");
    EXPECT_EQ(dlg.list.GetItemData(0), 2u);
    EXPECT_EQ(Cell(1, 2), L"Gate-1");
    EXPECT_EQ(Cell(9, 2), L"Hall-1");
    EXPECT_EQ(Cell(18, 2), L"Hall-10");
    EXPECT_EQ(dlg.list.GetItemData(18), 3u);
}

TEST_F(TaskDlgTest, DoubleClickAddsOnlyTheSelectedLeafUnderTheCursor)
{
    Open();
    Press(IDC_TASK_NEW);
    ASSERT_TRUE(ExpandTreeItem(ui, dlg.tree.GetSafeHwnd(), TreeItem({L"HQ", L"Gate"})));
    HTREEITEM second = TreeItem({L"HQ", L"Gate", L"Gate-2"});
    CRect rect;
    // TRUE asks for the rectangle of the label alone, so its centre surely lies on the item's
    // text.
    dlg.tree.GetItemRect(second, &rect, TRUE);
    dlg.tree.ClientToScreen(&rect);
    // Starts with another leaf selected, so the result shows which of the two counts.
    dlg.tree.SelectItem(TreeItem({L"HQ", L"Gate", L"Gate-1"}));
    PlatformClock::Advance(1000);
    ui.DoubleClick(rect.CenterPoint());
    ui.Pump();
    // The first click of the double-click selects the item under the cursor, which then counts.
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Cell(0, 2), L"Gate-2");
    EXPECT_EQ(dlg.list.GetSelectedCount(), 1u);
}

TEST_F(TaskDlgTest, DefaultSpreadsADevicesChannelsOverTheWindowsOnceAndShowsTheSelectedWindow)
{
    Open();
    Press(IDC_TASK_NEW);
    ChooseLayout(L"4");
    ASSERT_TRUE(SelectTab(ui, dlg.tabs.GetSafeHwnd(), 1));
    SelectInTree({L"HQ", L"Hall"});
    Press(IDC_TASK_DEFAULT);
    // The channels are dealt out in turn: channel n goes to window (n - 1) % 4 + 1. The fifth,
    // 2005, returns to window 1, and the tenth, 2010, lands in window 2.
    EXPECT_EQ(WindowIds(1), (std::vector<int>{2001, 2005, 2009}));
    EXPECT_EQ(WindowIds(2), (std::vector<int>{2002, 2006, 2010}));
    EXPECT_EQ(WindowIds(3), (std::vector<int>{2003, 2007}));
    EXPECT_EQ(WindowIds(4), (std::vector<int>{2004, 2008}));
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Cell(2, 3), L"2010");
    // Channels that are already placed are not added again, so a second press changes nothing.
    Press(IDC_TASK_DEFAULT);
    EXPECT_EQ(dlg.WorkingList().size(), 10u);
    EXPECT_EQ(Rows(), 3);

    // A window that would pass 100 rows refuses the whole spread.
    ASSERT_TRUE(SelectTab(ui, dlg.tabs.GetSafeHwnd(), 0));
    // Window 1 now has 3 + 98 = 101 rows, and Gate's 8 channels would bring two more to each
    // window. Window 2 has room for its two, yet must stay unchanged too.
    FillRows(98);
    SelectInTree({L"HQ", L"Gate"});
    ui.AnswerMessageBoxes(IDOK);
    Press(IDC_TASK_DEFAULT);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"the window task cann't input more than 100 channel!"});
    EXPECT_EQ(WindowIds(2), (std::vector<int>{2002, 2006, 2010}));
}

TEST_F(TaskDlgTest, UpDownAndRemoveMoveTheSelectionWithTheRows)
{
    AddPlanTask("Lobby", 1, {{1001, 1002, 1003, 1004}});
    Open();
    Press(IDC_TASK_MODIFY);
    auto ids = [&] {
        std::vector<std::wstring> column;
        for (int i = 0; i < Rows(); ++i)
            column.push_back(Cell(i, 3));
        return column;
    };
    // Selects the rows of 1002 and 1003. They have to move as a block, with the selection
    // following them, or the later presses would move other rows.
    dlg.list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    dlg.list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    Press(IDC_TASK_UP);
    EXPECT_EQ(ids(), (std::vector<std::wstring>{L"1002", L"1003", L"1001", L"1004"}));
    Press(IDC_TASK_UP);  // the first row stays where it is
    EXPECT_EQ(ids(), (std::vector<std::wstring>{L"1002", L"1003", L"1001", L"1004"}));
    EXPECT_EQ(Cell(0, 0), L"1");
    // From the top the block needs two presses to reach the end; the third finds it at the last
    // row and changes nothing.
    Press(IDC_TASK_DOWN);
    Press(IDC_TASK_DOWN);
    Press(IDC_TASK_DOWN);
    EXPECT_EQ(ids(), (std::vector<std::wstring>{L"1001", L"1004", L"1002", L"1003"}));

    for (int i = 0; i < Rows(); ++i)
        dlg.list.SetItemState(i, i == 3 ? LVIS_SELECTED : 0, LVIS_SELECTED);
    Press(IDC_TASK_REMOVE);
    EXPECT_EQ(ids(), (std::vector<std::wstring>{L"1001", L"1004", L"1002"}));
    // The last row was removed, so the selection falls on the new last row, index 2.
    EXPECT_EQ(dlg.list.GetNextItem(-1, LVNI_SELECTED), 2);

    for (int i = 0; i < Rows(); ++i)
        dlg.list.SetItemState(i, 0, LVIS_SELECTED);
    ui.AnswerMessageBoxes(IDOK);
    Press(IDC_TASK_REMOVE);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"please select one channel to remove!"});
}

TEST_F(TaskDlgTest, LoadedPresetsOutOfRangeShowNothingAndSaveAsNone)
{
    // The fourth argument of AddChannel is the preset. 0 and 200 lie outside the accepted range, 7
    // inside it.
    XMLTask* task = AddPlanTask("Lobby", 1);
    task->windows[0]->AddChannel(1001, 1, 30, 0, 3);
    task->windows[0]->AddChannel(1002, 0, 30, 200, 3);
    task->windows[0]->AddChannel(4711, 0, 45, 7, 3);
    Open();
    EXPECT_EQ(Cell(0, 5), L"Nothing");
    EXPECT_EQ(Cell(1, 5), L"Nothing");
    EXPECT_EQ(Cell(2, 5), L"7");
    // An id the organisation no longer knows shows as its number.
    EXPECT_EQ(Cell(2, 1), L"4711");
    EXPECT_EQ(Cell(2, 2), L"4711");

    Press(IDC_TASK_MODIFY);
    Press(IDC_TASK_SAVE);
    // Looked up again by name, because saving rebuilds the task's windows and older window
    // pointers must not be used.
    XMLWindow* window = host.plan.FindTask("Lobby")->windows[0];
    XMLChannel* first = window->FirstChannel();
    ASSERT_NE(first, nullptr);
    // The field is unsigned, so "none" is stored as -1 converted to 32 bits, 4294967295.
    EXPECT_EQ(first->presetPos, static_cast<std::uint32_t>(-1));
    EXPECT_EQ(first->subStream, 0);  // the shown window's rows carry no sub-stream
    XMLChannel* second = window->NextChannel();
    EXPECT_EQ(second->presetPos, static_cast<std::uint32_t>(-1));
    // Each NextChannel call moves the window's own cursor on, so this one returns the third
    // channel.
    EXPECT_EQ(window->NextChannel()->presetPos, 7u);
}

TEST_F(TaskDlgTest, DwellOfARightClickedRowGoesToEveryWindowWithAllTaskWindow)
{
    AddPlanTask("Lobby", 4, {{1001, 1002}, {1003}, {}, {1004}});
    Open();
    Press(IDC_TASK_MODIFY);
    dlg.list.SetItemText(1, 4, L"45");
    bool chosen = false;
    // The choice is registered before the right click, because the menu opens during that click
    // and waits for an answer. The comparison picks the menu out from other windows without a
    // title.
    ui.WhenWindowOpens(L"", [&](HWND popup) {
        if (popup == ui.OpenPopupMenu())
            chosen = ui.ChooseMenuCommand(ID_TASK_DWELL_ALL);
    });
    ASSERT_TRUE(RightClickListCell(ui, dlg.list.GetSafeHwnd(), 1, 2));
    ui.Pump();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(Cell(0, 4), L"45");
    Press(IDC_TASK_SAVE);
    XMLTask* task = host.plan.FindTask("Lobby");
    // Index 2 is left out because the third window has no channels.
    for (int w : {0, 1, 3})
        for (XMLChannel* c = task->windows[w]->FirstChannel(); c != nullptr; c = task->windows[w]->NextChannel())
            EXPECT_EQ(c->timeSpan, 45u) << "window " << w + 1;
}

// ---- lifecycle ----

TEST_F(TaskDlgTest, NameChecksRefuseInTheirOrderAndLeaveTheEditorAsTyped)
{
    AddPlanTask("Lobby", 1);
    Open();
    Press(IDC_TASK_NEW);
    ui.AnswerMessageBoxes(IDOK);
    // A quotation mark is refused even when it is the whole name. Leading spaces are dropped
    // before the checks for an empty and for an existing name. Length counts in UTF-8 bytes: 22
    // characters of three bytes make 66 and are refused, while 61 plain letters pass.
    const struct {
        std::wstring name;
        const wchar_t* message;  // null: accepted
    } cases[] = {
        {L"a\"b", L"Task name can't use maohao!"},
        {L"\"", L"Task name can't use maohao!"},
        {L"", L"You must input task name!"},
        {L"    ", L"You must input task name!"},
        {std::wstring(64, L'x'), L"The task name is too long!"},
        {std::wstring(22, L'\u4e2d'), L"The task name is too long!"},  // 66 bytes
        {L"Lobby", L"This task exists!"},
        {L"  Lobby", L"This task exists!"},
    };
    for (const auto& c : cases) {
        const std::size_t before = ui.MessageBoxes().size();
        TypeName(c.name);
        Press(IDC_TASK_SAVE);
        // Exactly one box per attempt: the first failed check ends the save.
        ASSERT_EQ(ui.MessageBoxes().size(), before + 1) << WideToUtf8(c.name);
        EXPECT_EQ(ui.MessageBoxes().back().text, c.message) << WideToUtf8(c.name);
        EXPECT_EQ(ui.MessageBoxes().back().caption, L"System Prompt");
        EXPECT_EQ(dlg.EditMode(), TASK_EDIT_NEW);
        EXPECT_EQ(ReadText(Item(IDC_TASK_NAME_EDIT)), c.name);
    }
    EXPECT_EQ(host.saves, 0);
    // The task is stored without the two leading spaces, so it is found under the 61 letters
    // alone.
    TypeName(L"  " + std::wstring(61, L'y'));
    Press(IDC_TASK_SAVE);
    EXPECT_EQ(dlg.EditMode(), TASK_EDIT_NONE);
    EXPECT_NE(host.plan.FindTask(std::string(61, 'y').c_str()), nullptr);
}

TEST_F(TaskDlgTest, NewProposesTheFirstFreeNumberAndModifyMayKeepItsOwnName)
{
    AddPlanTask("NewTask1", 1);
    AddPlanTask("NewTask3", 1);
    Open();
    Press(IDC_TASK_NEW);
    EXPECT_EQ(ReadText(Item(IDC_TASK_NAME_EDIT)), L"NewTask2");
    EXPECT_FALSE(::IsWindowVisible(Item(IDC_TASK_COMBO)));
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_TASK_DEFAULT)));
    Press(IDC_TASK_CANCEL);
    EXPECT_FALSE(::IsWindowEnabled(Item(IDC_TASK_DEFAULT)));

    Press(IDC_TASK_MODIFY);
    // The name being edited is remembered, so the check for existing names can let the task keep
    // its own. It is cleared once the save is done.
    EXPECT_EQ(dlg.editedTaskName, L"NewTask1");
    Press(IDC_TASK_SAVE);
    EXPECT_EQ(dlg.EditMode(), TASK_EDIT_NONE);
    EXPECT_TRUE(dlg.editedTaskName.IsEmpty());
    // The cancelled new task has posted nothing; the one record comes from the modification.
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].code, LOGIC_CMD_LOG_MODIFY_TASK);

    Press(IDC_TASK_MODIFY);
    // This name belongs to another task, so it is refused and the editor stays in modify mode.
    TypeName(L"NewTask3");
    ui.AnswerMessageBoxes(IDOK);
    Press(IDC_TASK_SAVE);
    EXPECT_EQ(Boxes().back(), L"This task exists!");
    EXPECT_EQ(dlg.EditMode(), TASK_EDIT_MODIFY);
}

TEST_F(TaskDlgTest, ShrinkingALayoutSavesOnlyTheRemainingWindows)
{
    AddPlanTask("Lobby", 16, {{1001}, {1002}, {}, {}, {1005}});
    AddPlanTask("Yard", 1, {{3001}});
    Open();
    Press(IDC_TASK_MODIFY);
    ChooseLayout(L"4");
    Press(IDC_TASK_SAVE);
    const std::string file = SavedFile();
    const std::size_t lobby = file.find("name=\"Lobby\"");
    const std::size_t yard = file.find("name=\"Yard\"");
    ASSERT_NE(lobby, std::string::npos);
    ASSERT_NE(yard, std::string::npos);
    // Counts only between the two names, so Yard's window is left out. The channel of window 5
    // goes with its window.
    EXPECT_EQ(Count(file.substr(lobby, yard - lobby), "<Window "), 4);
    EXPECT_EQ(host.saves, 1);  // one write, after the windows were rebuilt
    EXPECT_EQ(host.plan.FindTask("Lobby")->windowCount, 4);
}

TEST_F(TaskDlgTest, ANewNineWindowTaskWritesEveryWindowAndItsLogRecord)
{
    Open();
    Press(IDC_TASK_NEW);
    ChooseLayout(L"9");
    // The first tab is selected, so the channel goes to window 1. The other eight windows are
    // still written, though empty.
    SelectInTree({L"HQ", L"Gate", L"Gate-3"});
    Press(IDC_TASK_ADD);
    TypeName(L"Lobby");
    Press(IDC_TASK_SAVE);
    EXPECT_EQ(Count(SavedFile(), "<Window "), 9);
    EXPECT_EQ(Count(SavedFile(), "<Channel "), 1);
    EXPECT_EQ(ComboSelection(Item(IDC_TASK_COMBO)), L"Lobby");
    EXPECT_EQ(host.menuRebuilds, 1);

    ASSERT_EQ(host.posted.size(), 1u);
    const LogicCommand& record = host.posted[0];
    EXPECT_EQ(record.code, LOGIC_CMD_LOG_NEW_TASK);
    // Checks the raw bytes, as the layout of the record is part of what is promised. The lengths
    // include the closing zero: 6 for the name and 15 for the text of 14 characters.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    EXPECT_EQ(std::memcmp(bytes + 48, "Lobby\0", 6), 0);
    EXPECT_EQ(std::memcmp(bytes + 304, "Lobby\0", 6), 0);
    EXPECT_EQ(std::memcmp(bytes + 1072, "New task:Lobby\0", 15), 0);
    // Everything between the first four bytes and the name at offset 48 must be zero.
    for (int i = 4; i < 48; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
}

TEST_F(TaskDlgTest, AHundredWindowLayoutIsRefusedAndNothingIsLost)
{
    AddPlanTask("Lobby", 4, {{1001}, {1002}});
    Open();
    Press(IDC_TASK_MODIFY);
    // The layout can be chosen freely; the limit of 64 windows is enforced only on saving. The
    // refusal leaves the edit mode and the rows alone, so going back to 4 still saves both
    // channels.
    ChooseLayout(L"100");
    ui.AnswerMessageBoxes(IDOK);
    Press(IDC_TASK_SAVE);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"The task can't have more than 64 windows!"});
    EXPECT_EQ(dlg.EditMode(), TASK_EDIT_MODIFY);
    EXPECT_EQ(host.saves, 0);
    ChooseLayout(L"4");
    Press(IDC_TASK_SAVE);
    XMLTask* task = host.plan.FindTask("Lobby");
    EXPECT_TRUE(task->windows[0]->HasChannel(1001));
    EXPECT_TRUE(task->windows[1]->HasChannel(1002));
}

TEST_F(TaskDlgTest, TheRunningTaskAndTheTasksOfTheRunningPlanCannotBeChanged)
{
    XMLTask* lobby = AddPlanTask("Lobby", 1);
    AddPlanTask("Yard", 1);
    XMLProject* night = host.plan.AddProject("Night");
    // Makes Lobby part of the plan Night, so that it is locked while that plan runs.
    night->AddITask(lobby->id, 0, 0);
    Open();
    ui.AnswerMessageBoxes(IDOK);
    dlg.runningTaskName = L"Lobby";
    Press(IDC_TASK_MODIFY);
    Press(IDC_TASK_DELETE);
    // Cleared first, so the next two refusals can come only from the running plan. Their text
    // differs from the one for a running task.
    dlg.runningTaskName.Empty();
    dlg.runningPlanName = L"Night";
    Press(IDC_TASK_MODIFY);
    Press(IDC_TASK_DELETE);
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"The Task can't config!", L"The Task can't config!",
                                                  L"The Task can't config 1!", L"The Task can't config 1!"}));
    EXPECT_EQ(dlg.EditMode(), TASK_EDIT_NONE);
    EXPECT_EQ(dlg.deleting, 0);
    EXPECT_NE(host.plan.FindTask("Lobby"), nullptr);

    dlg.runningPlanName.Empty();
    Press(IDC_TASK_MODIFY);
    EXPECT_EQ(dlg.EditMode(), TASK_EDIT_MODIFY);
}

TEST_F(TaskDlgTest, DeletingATaskTakesItOutOfItsPlansAndSelectsTheNewLast)
{
    AddPlanTask("Lobby", 1);
    XMLTask* yard = AddPlanTask("Yard", 4, {{3001}});
    XMLProject* night = host.plan.AddProject("Night");
    night->AddITask(yard->id, 0, 100);
    // Yard stands in the plan twice; deleting the task has to take out both entries.
    night->AddITask(yard->id, 200, 300);
    Open();
    ASSERT_TRUE(ChooseComboItem(ui, Item(IDC_TASK_COMBO), L"Yard"));
    ui.Pump();
    ui.AnswerMessageBoxes(IDYES);
    Press(IDC_TASK_DELETE);
    EXPECT_EQ(host.plan.FindTask("Yard"), nullptr);
    EXPECT_EQ(Count(SavedFile(), "<ITask "), 0);
    EXPECT_EQ(ComboSelection(Item(IDC_TASK_COMBO)), L"Lobby");
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].code, LOGIC_CMD_LOG_DELETE_TASK);

    // The answer Yes still applies, so Lobby is deleted as well. With no task left, the controls
    // that need one are disabled and a single tab remains.
    Press(IDC_TASK_DELETE);
    EXPECT_EQ(host.plan.FirstTask(), nullptr);
    for (int id : {IDC_TASK_COMBO, IDC_TASK_MODIFY, IDC_TASK_DELETE, IDC_TASK_DEFAULT})
        EXPECT_FALSE(::IsWindowEnabled(Item(id))) << id;
    EXPECT_EQ(dlg.tabs.GetItemCount(), 1);
}

TEST_F(TaskDlgTest, ClosingWhileEditingAsksAndSavesOrDiscards)
{
    Open();
    Press(IDC_TASK_NEW);
    // An empty name makes the save fail, which keeps the editor open after the answer Yes.
    TypeName(L"");
    // Answers are used up in order: Yes to the question, OK to the complaint about the name. Once
    // they run out every box gets No, which discards the edit on the second try.
    std::vector<int> answers = {IDYES, IDOK};
    ui.WhenMessageBoxOpens([&](const ShownMessageBox& box) {
        const int answer = answers.empty() ? IDNO : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        ui.Click(ui.Control(box.box, answer));
    });
    Press(IDC_TASK_EXIT);
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"Are you sure to exit the window?", L"You must input task name!"}));
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.EditMode(), TASK_EDIT_NEW);

    Press(IDC_TASK_EXIT);  // No
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.EditMode(), TASK_EDIT_NONE);
    EXPECT_EQ(host.plan.FirstTask(), nullptr);
    // Only the exit that really closed the editor counts; the refused one rebuilt nothing.
    EXPECT_EQ(host.decoderRebuilds, 1);
}

TEST_F(TaskDlgTest, ScreenshotOfAnEditedTask)
{
    AddPlanTask("Lobby", 9, {{1001, 1002}, {2001}, {1003, 1004, 1005}});
    AddPlanTask("Yard", 1, {{3001}});
    Open();
    Press(IDC_TASK_MODIFY);
    ASSERT_TRUE(ExpandTreeItem(ui, dlg.tree.GetSafeHwnd(), TreeItem({L"HQ", L"Gate"})));
    // Tab 2 is window 3, the one with three channels.
    ASSERT_TRUE(SelectTab(ui, dlg.tabs.GetSafeHwnd(), 2));
    ui.Pump();
    dlg.list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(Rows(), 3);
    Screenshot(dlg.GetSafeHwnd(), "task-editor.png");
}

TEST_F(TaskDlgTest, EnterAndEscapeDoNotCloseTheEditor)
{
    Open();
    // The focus brings the keys to the dialog, where Escape and Return would by default end it.
    dlg.SetFocus();
    ui.PressKey(VK_ESCAPE);
    ui.PressKey(VK_RETURN);
    ui.Pump();
    EXPECT_TRUE(dlg.IsWindowVisible());
}

}  // namespace
