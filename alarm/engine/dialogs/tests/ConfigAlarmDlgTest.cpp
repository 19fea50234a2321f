/*
 * Drives the alarm-task dialog through its own controls and checks the result in three places: the
 * dialog's task map, the engine's tasks and the messages posted to the host. Tests that need
 * existing tasks give them to the engine first, then call Open, which creates the window,
 * announces the device list and shows the dialog. After a Save or Delete the engine is run before
 * its tasks are read back. Naming and source collection are tested without a window, through
 * static functions of the dialog class.
 */
#include "alarm/engine/dialogs/ConfigAlarmDlg.h"

#include "AlarmDialogFixture.h"
#include "alarm/engine/AlarmConfigPrompt.h"
#include "corvex/LogicCodes.h"
#include "devices/DeviceTreeDlg.h"
#include "res/AlarmConfigResources.h"

namespace {

using namespace vela::automation;

// GoogleTest builds a new fixture object for each test, so dlg starts uncreated every time and
// nothing done to it carries over to the next test.
class ConfigAlarmDlgTest : public AlarmDialogFixture {
protected:
    // The device list message is sent, not posted, so it has been handled before the dialog is
    // shown and before a test looks up tree paths. A failed ASSERT leaves only this helper, and
    // the test body runs on.
    void Open()
    {
        ASSERT_TRUE(dlg.Create(nullptr, &host));
        dlg.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        dlg.Open();
        ui.Pump();
    }
    // Looks the control up by id under the dialog's window on every call, so the dialog must have
    // been created first.
    HWND Item(int id) { return ui.Control(dlg.GetSafeHwnd(), id); }
    // Pumps after the click, so messages the click left in the queue are handled before the next
    // check.
    void Press(int id)
    {
        PressButton(ui, Item(id));
        ui.Pump();
    }
    // The path holds the labels from the top of the tree down to the node. When no item matches,
    // the helper returns early and the earlier selection stays.
    void SelectInTree(const std::vector<std::wstring>& path)
    {
        HTREEITEM item = FindTreeItem(dlg.tree.GetSafeHwnd(), path);
        ASSERT_NE(item, nullptr);
        dlg.tree.SelectItem(item);
        ui.Pump();
    }
    void TypeName(const std::wstring& name)
    {
        SetEditText(ui, Item(IDC_ALARMTASK_NAME_EDIT), name);
        ui.Pump();
    }
    // Row and column count from 0. Column 0 holds the row's running number, column 1 the device
    // and column 2 the channel or input name.
    std::wstring Cell(int row, int column) { return dlg.list.GetItemText(row, column).GetString(); }
    // The engine's tasks, as opposed to dlg.Tasks(), which is what the dialog itself holds and may
    // still be editing.
    AlarmTaskMap EngineTasks()
    {
        AlarmTaskMap tasks;
        engine.GetTasks(tasks);
        return tasks;
    }
    // Reads the control's own enabled state. Visible, below, also needs every parent shown, so it
    // gives false for any control of a hidden dialog.
    bool Enabled(int id) { return ::IsWindowEnabled(Item(id)) != FALSE; }
    bool Visible(int id) { return ::IsWindowVisible(Item(id)) != FALSE; }

    CConfigAlarmDlg dlg;
};

TEST_F(ConfigAlarmDlgTest, NewTaskIsNamedAfterItsIdAndSavedIntoTheEngine)
{
    Open();
    Press(IDC_ALARMTASK_NEW);
    // With no tasks the lowest free id is 0, and the name uses the number one above it, hence
    // "Subzone1".
    EXPECT_EQ(dlg.CurrentTaskId(), 0);
    EXPECT_EQ(ReadText(Item(IDC_ALARMTASK_NAME_EDIT)), L"Subzone1");
    EXPECT_TRUE(Visible(IDC_ALARMTASK_SAVE));
    SelectInTree({L"HQ", L"Gate"});
    Press(IDC_ALARMTASK_ADD);
    // Gate brings three channels and two inputs, 3 + 2 = 5 rows, with the inputs after the
    // channels.
    ASSERT_EQ(dlg.list.GetItemCount(), 5);
    EXPECT_EQ(Cell(0, 1), L"Gate");
    EXPECT_EQ(Cell(0, 2), L"Gate-1");
    // Rows are numbered from 1, so the row at index 4 shows 5. It is the second input, Door.
    EXPECT_EQ(Cell(4, 0), L"5");
    EXPECT_EQ(Cell(4, 2), L"Door");
    Press(IDC_ALARMTASK_SAVE);
    RunEngine();

    const AlarmTaskMap tasks = EngineTasks();
    ASSERT_EQ(tasks.size(), 1u);
    // The key is the task's id. Had the task been stored under another id, at(0) would throw.
    EXPECT_EQ(FieldText(tasks.at(0).name), L"Subzone1");
    EXPECT_EQ(tasks.at(0).channels.size(), 5u);
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].code, LOGIC_CMD_LOG_NEW_ALARM_CONFIG);
    EXPECT_EQ(LogText(host.posted[0]), "New config:Subzone1");
    // A successful save ends the edit state: Save disappears and Modify can be pressed again.
    EXPECT_FALSE(Visible(IDC_ALARMTASK_SAVE));
    EXPECT_TRUE(Enabled(IDC_ALARMTASK_MODIFY));
}

// The channel's name takes the width the other columns leave, before and after the sources come.
TEST_F(ConfigAlarmDlgTest, TheChannelsNameTakesTheListsRoomLeft)
{
    Open();
    // Client width minus the sum of the column widths: 0 means the columns fill the list exactly,
    // a negative value that they overflow. Both are read anew on each call, since a vertical
    // scroll bar takes its width from the client area.
    auto unused = [&] {
        CRect client;
        dlg.list.GetClientRect(&client);
        int used = 0;
        for (int column = 0; column < dlg.list.GetHeaderCtrl()->GetItemCount(); ++column)
            used += dlg.list.GetColumnWidth(column);
        return client.Width() - used;
    };
    EXPECT_EQ(unused(), 0);
    Press(IDC_ALARMTASK_NEW);
    SelectInTree({L"HQ", L"Gate"});
    Press(IDC_ALARMTASK_ADD);
    ASSERT_EQ(dlg.list.GetItemCount(), 5);
    EXPECT_EQ(unused(), 0);
    // A remainder of 0 could also come from widening another column. This shows that the name
    // column is the one that grew.
    EXPECT_GT(dlg.list.GetColumnWidth(2), 100) << "wider than laid out";
}

// Runs without the dialog fixture, so it installs its own skin services. The translation returns
// its key, which keeps the expected names independent of any language.
TEST(ConfigAlarmDlgNaming, NewTaskTakesTheLowestFreeIdAndTheFirstFreeSubzoneNumber)
{
    SkinServices services;
    services.translate = [](const CString& key) { return key; };
    InstallSkinServices(services);
    // Builds a task map in which each record's id equals its key, as in the engine's maps.
    auto named = [](std::initializer_list<std::pair<int, const wchar_t*>> entries) {
        AlarmTaskMap tasks;
        for (const auto& [id, name] : entries) {
            tasks[id].id = id;
            CopyFixedText(tasks[id].name, name);
        }
        return tasks;
    };
    struct Case {
        AlarmTaskMap tasks;
        int id;
        const wchar_t* name;
    };
    // The number search starts at id + 1. In the third row ids 0 and 2 are taken, so the id is 1.
    // The search then begins at 2, finds Subzone2 and Subzone3 in use and ends at Subzone4,
    // although Subzone1 is free. The fourth row shows that names are compared with case:
    // "subzone1" does not block "Subzone1". The last row expects -1 for a map whose one task has
    // id 300.
    const Case cases[] = {
        {named({}), 0, L"Subzone1"},
        {named({{0, L"Subzone1"}}), 1, L"Subzone2"},
        {named({{0, L"Subzone2"}, {2, L"Subzone3"}}), 1, L"Subzone4"},
        {named({{1, L"subzone1"}}), 0, L"Subzone1"},
        {named({{300, L"Far"}}), -1, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CConfigAlarmDlg::AllocTaskId(c.tasks), c.id);
        // The row that expects -1 has no name to compare.
        if (c.id >= 0) {
            EXPECT_EQ(CConfigAlarmDlg::NewTaskName(c.tasks, c.id), CString(c.name));
        }
    }
    // Ids run from 0 to 255, so these 256 tasks leave none free.
    AlarmTaskMap full;
    for (int id = 0; id <= 255; ++id)
        full[id].id = id;
    EXPECT_EQ(CConfigAlarmDlg::AllocTaskId(full), -1);
    // The services are global. They are emptied again so that the identity translation does not
    // reach later tests.
    InstallSkinServices({});
}

TEST_F(ConfigAlarmDlgTest, CollectingANodeMakesItsSourcesInOrderAndSkipsWhatTheTaskHas)
{
    // Flattens each source to devid/devtype/chlindex/chlname/alarmtype/valid, so a failed
    // comparison prints readable text. The id is left out and checked on its own below.
    auto describe = [](const std::vector<tagAlarmParam>& sources) {
        std::vector<std::string> out;
        for (const tagAlarmParam& s : sources)
            out.push_back(std::string(FieldText(s.devid)) + "/" + std::to_string(s.devtype) + "/" +
                          std::to_string(s.chlindex) + "/" + std::string(FieldText(s.chlname)) + "/" +
                          std::to_string(s.alarmtype) + "/" + std::to_string(s.valid));
        return out;
    };
    tagAlarmTask empty;
    tagAlarmTask hasChannelTwo;
    // Only devid, chlindex and devtype are filled in, so a match cannot rest on the id or the
    // name. The devtype counts as well: the recorder's input 2 (devtype 4) is still collected,
    // while its channel 2 (devtype 3) is skipped.
    tagAlarmParam two{};
    CopyFixedText(two.devid, "100");
    two.chlindex = 2;
    two.devtype = 3;
    hasChannelTwo.channels.push_back(two);
    CFLDevice* gate = cache.FindDevice("100");
    ASSERT_NE(gate, nullptr);

    struct Case {
        const char* what;
        CFLXmlNode* node;
        const tagAlarmTask* task;
        std::vector<std::string> expected;
    };
    // A recorder yields its channels with devtype 3, then its inputs with devtype 4, both indexed
    // from 1. A single channel or input node yields just itself, and a department yields the
    // sources of the devices below it.
    const Case cases[] = {
        {"camera", cache.FindDevice("1024"), &empty, {"1024/2/0/Cam/4/7"}},
        {"recorder",
         gate,
         &empty,
         {"100/3/1/Gate-1/4/7", "100/3/2/Gate-2/4/7", "100/3/3/Gate-3/4/7", "100/4/1/Fence/65536/65536",
          "100/4/2/Door/65536/65536"}},
        {"recorder with channel 2 in the task",
         gate,
         &hasChannelTwo,
         {"100/3/1/Gate-1/4/7", "100/3/3/Gate-3/4/7", "100/4/1/Fence/65536/65536", "100/4/2/Door/65536/65536"}},
        {"one channel", cache.FindDeviceChannel(gate, 3), &empty, {"100/3/3/Gate-3/4/7"}},
        {"one input", cache.FindDeviceAlarm(gate, 2), &empty, {"100/4/2/Door/65536/65536"}},
        {"alarm host", cache.FindAlarmHost("500"), &empty, {"500/5/7/Panel/65536/65536"}},
        {"iDms", cache.FindIDms("900"), &empty, {"900/7/1/Lane-1/65536/65536", "900/7/2/Lane-2/65536/65536"}},
        {"department",
         cache.FindDepartment(3),
         &empty,
         {"102/3/1/Shed-1/4/7", "102/3/2/Shed-2/4/7"}},
    };
    for (const Case& c : cases) {
        // Collected sources take their ids from a shared table. Without this reset the second case
        // would go on after the first one's ids, and the check for 1, 2, 3 would fail.
        ClearAlarmIdTables();
        std::vector<tagAlarmParam> out;
        CConfigAlarmDlg::CollectSources(c.node, *c.task, out);
        EXPECT_EQ(describe(out), c.expected) << c.what;
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i].id, static_cast<int>(i) + 1) << c.what;
    }

    // The whole organisation: departments first, then a department's devices, hosts and iDms.
    std::vector<tagAlarmParam> all;
    ClearAlarmIdTables();
    CConfigAlarmDlg::CollectSources(&cache, empty, all);
    // The sum of the separate cases: camera 1, recorder 5, alarm host 1, iDms 2 and department 2
    // make 11.
    EXPECT_EQ(all.size(), 11u);

    // Four ids left: the recorder's channels take three, its two inputs are dropped together.
    std::vector<int> taken;
    // Marks every id from 1 up to the last one minus 4 as used. After the three channels one id is
    // left, which the two inputs cannot share, so neither is added.
    for (int id = 1; id <= ALARM_PARAM_ID_LAST - 4; ++id)
        taken.push_back(id);
    ReplaceAlarmIds(AlarmIdTable::Param, taken);
    std::vector<tagAlarmParam> some;
    CConfigAlarmDlg::CollectSources(gate, empty, some);
    EXPECT_EQ(describe(some), (std::vector<std::string>{"100/3/1/Gate-1/4/7", "100/3/2/Gate-2/4/7",
                                                         "100/3/3/Gate-3/4/7"}));
}

TEST_F(ConfigAlarmDlgTest, NamesAreCountedInUtf8BytesAndMustDifferFromOtherTasks)
{
    Open();
    Press(IDC_ALARMTASK_NEW);
    // The first task is saved as Subzone1, the name the second case collides with. The second task
    // then stays in the edit state for the loop.
    Press(IDC_ALARMTASK_SAVE);
    Press(IDC_ALARMTASK_NEW);
    ui.AnswerMessageBoxes(IDOK);
    // Each of these characters takes 3 bytes in UTF-8. With "ab" the name has 32 bytes and is
    // refused, with "a" it has 31 and passes, although they are only 12 and 11 characters long.
    const std::wstring ten = L"\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d";  // 30 bytes
    struct Case {
        std::wstring name;
        const wchar_t* refusal;
    };
    // The accepted name has to come last, because a successful save ends the edit state that the
    // refused names leave open.
    const Case cases[] = {
        {ten + L"ab", L"The alarmtask name is too long!"},
        {L"Subzone1", L"This alarmtask exists!"},
        {ten + L"a", nullptr},
    };
    for (const Case& c : cases) {
        // The record of message boxes grows over the whole test, so each case checks only what it
        // added.
        const std::size_t before = ui.MessageBoxes().size();
        // Typed keys carry no Chinese characters: the text goes in as an input method leaves it.
        ::SetWindowTextW(Item(IDC_ALARMTASK_NAME_EDIT), c.name.c_str());
        Press(IDC_ALARMTASK_SAVE);
        RunEngine();
        const AlarmTaskMap tasks = EngineTasks();
        if (c.refusal != nullptr) {
            ASSERT_EQ(ui.MessageBoxes().size(), before + 1);
            EXPECT_EQ(ui.MessageBoxes().back().text, c.refusal);
            EXPECT_TRUE(Visible(IDC_ALARMTASK_SAVE)) << "the edit state stays";
            EXPECT_EQ(tasks.size(), 1u) << "nothing reaches the engine";
        } else {
            EXPECT_EQ(ui.MessageBoxes().size(), before);
            ASSERT_EQ(tasks.size(), 2u);
            EXPECT_EQ(std::wstring(FieldText(tasks.at(1).name)), c.name);
        }
    }
}

TEST_F(ConfigAlarmDlgTest, DeletingTheOnlyTaskLogsItsNameAndLeavesOnlyNew)
{
    AlarmTaskMap tasks;
    // Id 4 instead of 0 shows that the dialog works with the task's own id and not with its
    // position.
    tasks[4].id = 4;
    CopyFixedText(tasks[4].name, L"Night");
    engine.SetTasks(tasks);
    Open();
    // Set up before the press, because the message box is modal and the click would not return
    // without an answer.
    ui.AnswerMessageBoxes(IDYES);
    Press(IDC_ALARMTASK_DELETE);
    RunEngine();
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Are you sure to delete the task?"});
    EXPECT_TRUE(EngineTasks().empty());
    // The log line still carries the name, although the task is gone from the engine by now.
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].code, LOGIC_CMD_LOG_DELETE_ALARM_CONFIG);
    EXPECT_EQ(LogText(host.posted[0]), "Delete config:Night");
    EXPECT_EQ(dlg.taskCombo.GetCount(), 0);
    // With no task left there is nothing to modify or delete, so only New stays enabled.
    EXPECT_TRUE(Enabled(IDC_ALARMTASK_NEW));
    EXPECT_FALSE(Enabled(IDC_ALARMTASK_MODIFY));
    EXPECT_FALSE(Enabled(IDC_ALARMTASK_DELETE));
}

TEST_F(ConfigAlarmDlgTest, RunningTaskIsNotModifiedAndCancelRestoresTheSources)
{
    AlarmTaskMap tasks;
    tasks[0].id = 0;
    CopyFixedText(tasks[0].name, L"Day");
    // Channel 1 of Shed, with chlname left empty. The list still shows "Shed-1" further down, so
    // that text is not taken from this record.
    tagAlarmParam source{};
    source.id = 1;
    CopyFixedText(source.devid, "102");
    source.chlindex = 1;
    source.devtype = 3;
    source.alarmtype = ALARM_MASK_DETECT;
    source.valid = 7;
    tasks[0].channels.push_back(source);
    engine.SetTasks(tasks);
    host.runningTasks = {0};
    Open();
    ui.AnswerMessageBoxes(IDOK);
    Press(IDC_ALARMTASK_MODIFY);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Alarmtask is running!"});
    EXPECT_EQ(dlg.EditMode(), ALARMTASK_EDIT_NONE);

    // The dialog is not reopened here, so Modify has to ask about running tasks at the moment it
    // is pressed.
    host.runningTasks.clear();
    Press(IDC_ALARMTASK_MODIFY);
    SelectInTree({L"Yard", L"Shed"});
    Press(IDC_ALARMTASK_ADD);
    // Shed has two channels and the task already holds the first, so adding the device brings one
    // new row and not two.
    EXPECT_EQ(dlg.list.GetItemCount(), 2);
    // Selects the first row and deselects the second, so Remove takes exactly one of them.
    dlg.list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    dlg.list.SetItemState(1, 0, LVIS_SELECTED);
    Press(IDC_ALARMTASK_REMOVE);
    ASSERT_EQ(dlg.list.GetItemCount(), 1);
    // The row that is left moves up and is renumbered from 2 to 1.
    EXPECT_EQ(Cell(0, 0), L"1");
    EXPECT_EQ(Cell(0, 2), L"Shed-2");
    // Cancel undoes both edits: the removed Shed-1 comes back and the added Shed-2 goes.
    Press(IDC_ALARMTASK_CANCEL);
    ASSERT_EQ(dlg.list.GetItemCount(), 1);
    EXPECT_EQ(Cell(0, 2), L"Shed-1");
    EXPECT_EQ(dlg.Tasks().at(0).channels.size(), 1u);
    EXPECT_EQ(dlg.Tasks().at(0).change, CONFIG_SAVED);
}

TEST_F(ConfigAlarmDlgTest, ATickChangesTheNotifiedRowWithoutMarkingTheTask)
{
    AlarmTaskMap tasks;
    tasks[0].id = 0;
    CopyFixedText(tasks[0].name, L"Day");
    for (int n : {1, 2}) {
        tagAlarmParam source{};
        source.id = n;
        CopyFixedText(source.devid, "102");
        source.chlindex = n;
        source.devtype = 3;
        source.alarmtype = ALARM_MASK_DETECT;
        source.valid = 7;
        tasks[0].channels.push_back(source);
    }
    engine.SetTasks(tasks);
    Open();
    // The selected row is deliberately not the ticked one. A handler that used the selection would
    // change channel 0.
    dlg.list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // What the list does for a click on row 2's "Lose" box.
    dlg.list.ToggleCheckCell(1, 4);
    // The cell is row 1, column 4, both counted from 0, and the last argument is the new tick
    // state.
    dlg.SendMessage(WM_PLIST_CHECK_CHANGED, PlistCell(1, 4), 1);
    const tagAlarmTask& task = dlg.Tasks().at(0);
    EXPECT_EQ(task.channels[0].alarmtype, ALARM_MASK_DETECT);
    // The tick adds its bit to the mask and leaves the detect bit set.
    EXPECT_EQ(task.channels[1].alarmtype, ALARM_MASK_DETECT | ALARM_MASK_LOSE);
    EXPECT_EQ(task.change, CONFIG_SAVED);
}

TEST_F(ConfigAlarmDlgTest, SaveKeepsARunningStateSetElsewhereWhileTheDialogWasOpen)
{
    AlarmTaskMap tasks;
    for (int id : {0, 1}) {
        tasks[id].id = id;
        CopyFixedText(tasks[id].name, id == 0 ? L"Day" : L"Night");
    }
    engine.SetTasks(tasks);
    Open();
    // The alarm centre starts task 1 meanwhile.
    engine.PostCommand(ALARM_CMD_TASK_RUNNING, 1, 1);
    RunEngine();
    // Modify acts on the task being shown, which is the one with id 0.
    Press(IDC_ALARMTASK_MODIFY);
    TypeName(L"Morning");
    Press(IDC_ALARMTASK_SAVE);
    RunEngine();
    const AlarmTaskMap saved = EngineTasks();
    EXPECT_EQ(saved.at(1).used, 1);
    EXPECT_EQ(saved.at(1).show, 1);
    EXPECT_EQ(FieldText(saved.at(0).name), L"Morning");
    EXPECT_EQ(LogText(host.posted.back()), "Modify config:Morning");
}

TEST_F(ConfigAlarmDlgTest, ClosingAsksAboutAnUnsavedTaskUnlessEveryDialogIsClosing)
{
    Open();
    Press(IDC_ALARMTASK_NEW);
    int depthDuringQuestion = -1;
    // The callback runs while the box is open, the only time the prompt count can be seen at 1.
    // Clicking No inside it lets the blocked Exit press return.
    ui.WhenMessageBoxOpens([&](const ShownMessageBox& box) {
        depthDuringQuestion = AlarmConfigPromptCount;
        ui.Click(ui.Control(box.box, IDNO));
    });
    Press(IDC_ALARMTASK_EXIT);
    RunEngine();
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Do you save this alarmtask?"});
    EXPECT_EQ(depthDuringQuestion, 1);
    EXPECT_EQ(AlarmConfigPromptCount, 0);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(EngineTasks().empty());
    EXPECT_FALSE(IsAlarmIdUsed(AlarmIdTable::Param, 1)) << "the ids of the discarded task are free again";

    dlg.Open();
    Press(IDC_ALARMTASK_NEW);
    // A global flag, so it is set just for this press and cleared at once.
    g_bClosingDialogs = true;
    Press(IDC_ALARMTASK_EXIT);
    g_bClosingDialogs = false;
    // Still the one box from the first close, so the second close asked nothing.
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_FALSE(dlg.IsWindowVisible());
}

TEST_F(ConfigAlarmDlgTest, IdmsChooserShowsTwentyFiveKindsForATaskAndTwentySixForARelation)
{
    AlarmTaskMap tasks;
    tasks[0].id = 0;
    CopyFixedText(tasks[0].name, L"Lanes");
    tagAlarmParam source{};
    source.id = 3;
    CopyFixedText(source.devid, "900");
    source.chlindex = 2;
    source.devtype = 7;
    source.alarmtype = ALARM_MASK_EXTERNAL;
    source.valid = ALARM_MASK_EXTERNAL;
    // The array has one entry per iDms kind, 1 meaning chosen. Kinds 0 and 4 are set, which gives
    // the count of 2 below.
    source.idmsalarm[0] = 1;
    source.idmsalarm[4] = 1;
    tasks[0].channels.push_back(source);
    engine.SetTasks(tasks);
    Open();
    Press(IDC_ALARMTASK_MODIFY);
    dlg.SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(0, 6), 0);
    ASSERT_TRUE(dlg.idmsChooser.IsWindowVisible());
    EXPECT_EQ(dlg.idmsChooser.list.GetItemCount(), 25);
    std::vector<char> choices = dlg.idmsChooser.ReadChoices();
    EXPECT_EQ(std::count(choices.begin(), choices.end(), 1), 2);
    // For a task the chooser's row equals the kind's index, so ticking row 7 sets idmsalarm[7]
    // once OK is pressed.
    dlg.idmsChooser.list.ToggleCheckCell(7, 1);
    PressButton(ui, ui.Control(dlg.idmsChooser.GetSafeHwnd(), IDC_IDMS_OK));
    ui.Pump();
    // OK writes to the dialog's own task. The engine is not involved, since nothing has been
    // saved.
    EXPECT_EQ(dlg.Tasks().at(0).channels[0].idmsalarm[7], 1);
    tagRowCellValues values{};
    dlg.list.GetRowCellValues(0, &values);
    EXPECT_EQ(std::string(values.text[6]), "") << "the button keeps no label";

    // Marks the kinds at 0 and 3 as already having a relation. They must not come back as choices.
    char used[26] = {};
    used[0] = 1;
    used[3] = 1;
    dlg.idmsChooser.ShowRelateChoices(used, "900", 1);
    EXPECT_EQ(dlg.idmsChooser.list.GetItemCount(), 26);
    EXPECT_EQ(dlg.idmsChooser.list.GetItemText(0, 0), CString(L"Disconnect"));
    choices = dlg.idmsChooser.ReadChoices();
    EXPECT_EQ(std::count(choices.begin(), choices.end(), 1), 0) << "kinds that have a relation read as not chosen";
}

}  // namespace

namespace {

TEST_F(ConfigAlarmDlgTest, ScreenshotWhileEditing)
{
    Open();
    Press(IDC_ALARMTASK_NEW);
    SelectInTree({L"HQ", L"Gate"});
    Press(IDC_ALARMTASK_ADD);
    SelectInTree({L"HQ", L"Brain"});
    Press(IDC_ALARMTASK_ADD);
    // Gate gives five rows and Brain two more, so the picture shows a filled list in the edit
    // state.
    EXPECT_EQ(dlg.list.GetItemCount(), 7);
    Screenshot(dlg.GetSafeHwnd(), "alarm-task-dialog.png");
}

}  // namespace
