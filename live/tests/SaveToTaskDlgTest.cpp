/*
 * Tests saving the current pane layout as a task, and the two dialogs that ask for a name before
 * saving. GridHost plays the main view: the test sets up which panes show, what they stream and
 * which of them the running task drives, and SaveLayoutAsTask reads that through the host. Results
 * are read back from the plan, the save and menu counters and the posted commands. The dialog
 * tests type names and press buttons or keys, with message boxes answered automatically, and check
 * which names get through.
 */
#include "live/SaveToTaskDlg.h"

#include "TaskEditorFixture.h"
#include "corvex/LogicCodes.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace vela::automation;

// The main view as saving sees it: pane p has window id 100 + p; streams, task-driven panes and
// the running task are set by the test.
class GridHost : public RecordingTaskHost, public ISaveToTaskHost {
public:
    // The qualified name sends the call to the recording base; a plain MonitorPlan() here would
    // call itself without end. The other forwarding overrides follow the same pattern.
    XMLMonitorScheme& MonitorPlan() override { return RecordingTaskHost::MonitorPlan(); }
    void SaveMonitorPlan() override { RecordingTaskHost::SaveMonitorPlan(); }
    void PostLogicCommand(const LogicCommand& record) override { RecordingTaskHost::PostLogicCommand(record); }
    COrganizationCache* Organization() override { return RecordingTaskHost::Organization(); }
    CImageList* DeviceIcons() override { return nullptr; }
    void RebuildRunMenus() override { RecordingTaskHost::RebuildRunMenus(); }
    void RebuildDecoderPlanFiles() override {}
    bool IsClosingAll() override { return false; }

    int FirstVisibleWindow() override { return firstVisible; }
    int ShownWindowCount() override { return shown; }
    int PaneWindowId(int pane) override { return 100 + pane; }
    XMLTask* RunningTask() override { return running; }
    int WindowState(int windowId) override { return driven.count(windowId) ? 2 : 0; }
    // The count comes first because operator[] would add a missing window with index 0, and the
    // pane would then pass for a driven one.
    int WindowTaskIndex(int windowId) override { return driven.count(windowId) ? driven[windowId] : -1; }
    // A window without streams gives -1 and leaves the list alone; otherwise the streams are
    // appended to what it already holds.
    int GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out) override
    {
        auto found = streams.find(windowId);
        if (found == streams.end() || found->second.empty())
            return -1;
        out.insert(out.end(), found->second.begin(), found->second.end());
        return 0;
    }

    // Calling it again for the same pane adds a second stream, which is how a pane comes to have
    // several channels. The window id has to agree with PaneWindowId.
    void Show(int pane, const char* deviceId, int channel, int stream)
    {
        LogicStreamInfo info{};
        std::snprintf(info.deviceId, sizeof info.deviceId, "%s", deviceId);
        info.channel = channel;
        info.stream = stream;
        info.windowId = 100 + pane;
        info.state = 1;
        streams[100 + pane].push_back(info);
    }

    int firstVisible = 0;
    int shown = 4;
    // Not owned: it points to a task inside the plan.
    XMLTask* running = nullptr;
    std::map<int, int> driven;  // window id -> the running task's window index
    std::map<int, std::vector<LogicStreamInfo>> streams;
};

class SaveToTaskTest : public TaskEditorFixture {
protected:
    SaveToTaskTest()
    {
        grid.organization = &cache;
        grid.path = host.path;
    }
    // One saved channel in a form that compares as a whole. The braces in the expectations follow
    // this field order: id, subStream, dwell, preset, devType.
    struct Saved {
        std::uint32_t id;
        int subStream;
        std::uint32_t dwell;
        std::uint32_t preset;
        int devType;
        bool operator==(const Saved&) const = default;
    };
    // A missing window and a window without channels both give an empty list, so an empty result
    // alone does not prove that the window exists.
    static std::vector<Saved> Channels(XMLTask* task, int window)
    {
        std::vector<Saved> out;
        XMLWindow* w = task->windows[window];
        if (w == nullptr)
            return out;
        for (XMLChannel* c = w->FirstChannel(); c != nullptr; c = w->NextChannel())
            out.push_back({c->id, c->subStream, c->timeSpan, c->presetPos, c->devType});
        return out;
    }

    GridHost grid;
};

// The largest 32-bit value, which a channel saved from a live pane carries as its preset position.
constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

TEST_F(SaveToTaskTest, FourLivePanesBecomeFourWindowsWithTheirChannels)
{
    grid.Show(0, "100", 1, 1);
    grid.Show(0, "100", 2, 0);
    grid.Show(1, "1024", 0, 1);
    grid.Show(2, "999", 1, 1);   // a device the organisation no longer has
    grid.Show(2, "100", 42, 1);  // a channel it no longer has
    ASSERT_EQ(SaveLayoutAsTask(grid, L"Lobby"), 0);
    XMLTask* task = grid.plan.FindTask("Lobby");
    ASSERT_NE(task, nullptr);
    // The count follows the four shown panes, not those with something to save: panes 2 and 3
    // still get their windows.
    EXPECT_EQ(task->windowCount, 4);
    // The saved subStream is the reverse of the pane's stream: stream 1 gives 0 and stream 0 gives
    // 1. Device "100" with channels 1 and 2 is found as ids 1001 and 1002, and each channel gets a
    // dwell of 20.
    EXPECT_EQ(Channels(task, 0), (std::vector<Saved>{{1001, 0, 20, kNone, 3}, {1002, 1, 20, kNone, 3}}));
    EXPECT_EQ(Channels(task, 1), (std::vector<Saved>{{1024, 0, 20, kNone, 2}}));
    EXPECT_TRUE(Channels(task, 2).empty());
    EXPECT_TRUE(Channels(task, 3).empty());
    EXPECT_EQ(grid.saves, 1);
    EXPECT_EQ(grid.menuRebuilds, 1);
    ASSERT_EQ(grid.posted.size(), 1u);
    EXPECT_EQ(grid.posted[0].code, LOGIC_CMD_LOG_NEW_TASK);
    EXPECT_EQ(std::strcmp(grid.posted[0].thirdText, "New task:Lobby"), 0);
}

TEST_F(SaveToTaskTest, AnEnlargedPaneGivesOneWindowAndNoVisiblePaneSavesNothing)
{
    // Pane 4 fills the view alone. It must become window 0 of the task, and the stream on pane 5
    // must stay out since that pane is not shown.
    grid.firstVisible = 4;
    grid.shown = 1;
    grid.Show(4, "100", 5, 1);
    grid.Show(5, "100", 6, 1);
    ASSERT_EQ(SaveLayoutAsTask(grid, L"Zoomed"), 0);
    XMLTask* task = grid.plan.FindTask("Zoomed");
    EXPECT_EQ(task->windowCount, 1);
    EXPECT_EQ(Channels(task, 0), (std::vector<Saved>{{1005, 0, 20, kNone, 3}}));

    // With no first pane the save fails before a task is added to the plan.
    grid.firstVisible = -1;
    EXPECT_EQ(SaveLayoutAsTask(grid, L"None"), -1);
    EXPECT_EQ(grid.plan.FindTask("None"), nullptr);
}

TEST_F(SaveToTaskTest, APaneOfTheRunningTaskCopiesItsWindowAndABadIndexCopiesNothing)
{
    XMLTask* running = AddPlanTask("Patrol", 2);
    // Dwell and preset differ from the 20 and kNone given to live panes, so the check below can
    // tell a copied window from one built anew.
    running->windows[1]->AddChannel(2001, 1, 30, 7, 3);
    running->windows[1]->AddChannel(2002, 0, 15, 0, 3);
    grid.running = running;
    // Window 100 takes the task's window 1. The indexes 64 and 2 both lie past the task's two
    // windows, 0 and 1, so those panes must come out empty.
    grid.driven = {{100, 1}, {101, 64}, {102, 2}};
    grid.shown = 3;
    grid.Show(1, "100", 1, 1);  // the stream shown is the task's, not the pane's own
    ASSERT_EQ(SaveLayoutAsTask(grid, L"Copy"), 0);
    XMLTask* task = grid.plan.FindTask("Copy");
    EXPECT_EQ(Channels(task, 0), (std::vector<Saved>{{2001, 1, 30, 7, 3}, {2002, 0, 15, 0, 3}}));
    EXPECT_TRUE(Channels(task, 1).empty());
    EXPECT_TRUE(Channels(task, 2).empty());
}

TEST_F(SaveToTaskTest, TheDialogProposesAFreeNameChecksItAndSaves)
{
    grid.plan.AddTask("NewTask1", 1);
    grid.plan.AddTask("NewTask2", 1);
    CSaveToTaskDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr, &grid));
    dlg.SuggestTaskName();
    dlg.ShowWindow(SW_SHOW);
    ui.Pump();
    HWND edit = ui.Control(dlg.GetSafeHwnd(), IDC_SAVE_TASK_NAME);
    EXPECT_EQ(ReadText(edit), L"NewTask3");
    grid.Show(0, "100", 3, 1);

    // Set before the first button press, because a message box is modal and would hold up the test
    // until someone answered it.
    ui.AnswerMessageBoxes(IDOK);
    // One name for each refusal, in the order of the texts expected below: a quotation mark,
    // blanks alone, 64 characters, and a name already in the plan. After each one the dialog stays
    // open with the typed text intact.
    for (const std::wstring& name :
         {std::wstring(L"a\"b"), std::wstring(L"   "), std::wstring(64, L'n'), std::wstring(L"NewTask2")}) {
        SetEditText(ui, edit, name);
        PressButton(ui, ui.Control(dlg.GetSafeHwnd(), IDC_SAVE_TASK_SAVE));
        ui.Pump();
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_EQ(ReadText(edit), name);
    }
    std::vector<std::wstring> texts;
    for (const ShownMessageBox& box : ui.MessageBoxes())
        texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Task name can't use maohao!", L"You must input task name!",
                                                L"The task name is too long!", L"This task exists!"}));
    EXPECT_EQ(grid.saves, 0);

    // Leading blanks are dropped, while the colon and the trailing blank are kept: the task is
    // found as "Gate: night ".
    SetEditText(ui, edit, L"  Gate: night ");
    PressButton(ui, ui.Control(dlg.GetSafeHwnd(), IDC_SAVE_TASK_SAVE));
    ui.Pump();
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_NE(grid.plan.FindTask("Gate: night "), nullptr);
    Screenshot(dlg.GetSafeHwnd(), "save-to-task.png");
}

TEST_F(SaveToTaskTest, TheModelDialogChecksTheNameAndHandsItToTheWall)
{
    // Declared before the dialog because its callbacks refer to them, so they have to outlive it.
    std::vector<std::string> asked;
    std::vector<std::wstring> stored;
    CSaveToVmsDlg dlg;
    ASSERT_TRUE(dlg.Create(
        nullptr,
        [&](const std::string& name) {
            asked.push_back(name);
            // Stands for the wall's list of models: Model1 is the one name already taken.
            return name == "Model1";
        },
        [&](const CString& name) { stored.push_back(name.GetString()); }));
    dlg.SetModelName(L"Model1");
    dlg.ShowWindow(SW_SHOW);
    ui.Pump();
    Screenshot(dlg.GetSafeHwnd(), "save-to-model.png");
    ui.AnswerMessageBoxes(IDOK);
    HWND ok = ui.Control(dlg.GetSafeHwnd(), IDC_SAVE_VMS_OK);
    PressButton(ui, ok);
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"This Model exists!");
    EXPECT_TRUE(stored.empty());
    SetEditText(ui, ui.Control(dlg.GetSafeHwnd(), IDC_SAVE_VMS_NAME), L"\"");
    PressButton(ui, ok);
    ui.Pump();
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Model name can't use maohao!");
    // The leading blank is dropped before the name is handed over, so "Model2" is stored.
    SetEditText(ui, ui.Control(dlg.GetSafeHwnd(), IDC_SAVE_VMS_NAME), L" Model2");
    PressButton(ui, ok);
    ui.Pump();
    EXPECT_EQ(stored, std::vector<std::wstring>{L"Model2"});
    EXPECT_FALSE(dlg.IsWindowVisible());

    // Typed and Return: saved as by OK, a name refused keeps the dialog; Escape saves nothing.
    const struct {
        const wchar_t* typed;
        UINT key;
        std::vector<std::wstring> stored;
        bool shown;
    } keys[] = {
        {L"Model1", VK_RETURN, {}, true},
        {L"Model3", VK_RETURN, {L"Model3"}, false},
        {L"Model4", VK_ESCAPE, {}, false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.typed);
        // Cleared for each row, so what is found afterwards came from this key alone.
        stored.clear();
        // Needed in each row, since an accepted name or Escape in the row before hides the dialog.
        dlg.ShowWindow(SW_SHOW);
        HWND name = ui.Control(dlg.GetSafeHwnd(), IDC_SAVE_VMS_NAME);
        // The click puts the keyboard focus in the name field, so the key pressed below reaches
        // this dialog.
        ui.Click(name);
        SetEditText(ui, name, k.typed);
        ui.PressKey(k.key);
        ui.Pump();
        EXPECT_EQ(stored, k.stored);
        EXPECT_EQ(dlg.IsWindowVisible() != FALSE, k.shown);
    }
}

}  // namespace
