// The alarm task and plan lists of the alarm centre: views of the engine's tasks and plans whose
// check cells start and stop them, and the copies and shown tasks the task views list.

#include "AlarmDlg.h"

#include "alarm/centre/SaveToConfig.h"
#include "alarm/engine/AlarmEngine.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "win/Text.h"
#include "win/Utf.h"
#include "win/Time.h"

#include <cstring>
#include <string>

namespace {

constexpr int kRightTaskAlarmOnOff = 19;  // the 20th flag

// The first call only measures. The explicit length means no terminator is counted, so the second
// call fills the string exactly. Empty text measures 0 and comes back as an empty string without a
// second call.
std::string CodePageText(const CString& text, UINT codePage)
{
    const int count = WideCharToMultiByte(codePage, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(count > 0 ? count : 0), '\0');
    if (count > 0)
        WideCharToMultiByte(codePage, 0, text, text.GetLength(), out.data(), count, nullptr, nullptr);
    return out;
}

// Ids count from 0 but are shown from 1: id 0 with the name "Gate" becomes "1 Gate".
CString TaskLabel(int id, const wchar_t* name)
{
    CString label;
    label.Format(L"%d %s", id + 1, name);
    return label;
}

}  // namespace

// Both lists report through the same check messages, and the handlers read only a cell and a state
// from them, so the keyboard focus decides which list is meant. Null means neither visible list
// has it, and the handlers then do nothing.
CProcessListCtrl* CAlarmDlg::ClickedList()
{
    const HWND focus = ::GetFocus();
    if (focus == taskList.GetSafeHwnd() && taskList.IsWindowVisible())
        return &taskList;
    if (focus == planList.GetSafeHwnd() && planList.IsWindowVisible())
        return &planList;
    return nullptr;
}

// Fetches both copies from the engine, refills the two lists from them and brings shownTasks in
// line with the panel mode. Returns 1 when the tree and list were rebuilt, 0 when not or when
// there is no engine.
int CAlarmDlg::ReloadTasksAndPlans()
{
    CAlarmEngine* engine = host.AlarmEngine();
    if (engine == nullptr)
        return 0;
    taskCopy.clear();
    planCopy.clear();
    engine->GetTasks(taskCopy);
    // FindFreeTaskNumber gives up on any id above 255, so with id 1000 left in the copy it would
    // report that no number is free. Dropping it here also keeps it out of the list.
    taskCopy.erase(1000);
    engine->GetPlans(planCopy);
    if (panelMode == 2)
        CollectShownTaskSources();
    const bool mayToggle = host.HasAllRights() || host.HasRight(kRightTaskAlarmOnOff);
    const std::int64_t now = PlatformTime();
    bool changed = false;

    if (taskList.GetSafeHwnd() != nullptr)
        taskList.DeleteAllRows();
    int row = 0;
    for (const auto& [id, task] : taskCopy) {
        // The list may have no window yet. The copies and shownTasks are still kept up, so only
        // the row work depends on it.
        if (taskList.GetSafeHwnd() != nullptr) {
            taskList.InsertItem(row, TaskLabel(id, task.name));
            // The id travels in the row's item data. The handlers read it back from there, because
            // a row's position need not equal its task's id.
            taskList.SetItemData(row, static_cast<DWORD_PTR>(id));
            taskList.SetCheckCell(row, 1, task.show);
            taskList.SetCheckCell(row, 2, task.used);
            // A task that a running plan holds right now is the plan's to start and stop; the
            // plan's window is the engine's, start and end included.
            bool enabled = true;
            // A stopped task is never locked by a plan, so the plans are searched only for a
            // running one.
            if (task.used == 1)
                for (const auto& [planId, plan] : planCopy) {
                    if (plan.used != 1)
                        continue;
                    for (const tagAlarmTask& entry : plan.entries)
                        if (entry.id == id && PlanWindowHolds(entry.start, entry.end, now))
                            enabled = false;
                }
            if (!mayToggle)
                enabled = false;
            // Column 1 is the show flag and column 2 the running flag. Both are locked together.
            taskList.SetCheckCellEnabled(row, 1, enabled ? 1 : 0);
            taskList.SetCheckCellEnabled(row, 2, enabled ? 1 : 0);
        }
        ++row;
        // In mode 2 shownTasks follows the running tasks: a running one is overwritten with the
        // fresh copy, a stopped one is taken out. One task in the copy is enough to set changed,
        // so the tree is rebuilt even if nothing differs.
        if (panelMode == 2) {
            if (task.used == 1)
                shownTasks[id] = task;
            else
                shownTasks.erase(id);
            changed = true;
        }
    }

    if (planList.GetSafeHwnd() != nullptr)
        planList.DeleteAllRows();
    // Outside mode 2 the set is emptied before the plans are walked, so mode 3 builds it anew
    // below and tasks of a plan that has stopped do not linger.
    if (panelMode != 2 && !shownTasks.empty()) {
        shownTasks.clear();
        changed = true;
    }
    row = 0;
    for (const auto& [id, plan] : planCopy) {
        if (planList.GetSafeHwnd() != nullptr) {
            planList.InsertItem(row, TaskLabel(id, plan.name));
            planList.SetItemData(row, static_cast<DWORD_PTR>(id));
            planList.SetCheckCell(row, 1, plan.used);
            planList.SetCheckCellEnabled(row, 1, mayToggle ? 1 : 0);
        }
        ++row;
        // Mode 3 shows the tasks of all running plans. A task named by two of them is taken once,
        // and an entry whose id is not in taskCopy is passed over.
        if (panelMode == 3 && plan.used == 1)
            for (const tagAlarmTask& entry : plan.entries) {
                if (shownTasks.count(entry.id) != 0)
                    continue;
                auto task = taskCopy.find(entry.id);
                if (task != taskCopy.end()) {
                    shownTasks[entry.id] = task->second;
                    changed = true;
                }
            }
    }
    if (changed)
        MakeTreeAndListCurrent();
    return changed ? 1 : 0;
}

// Gives the id stored in the selected row, or 0 when the list has no window or no selection.
int CAlarmDlg::GetSelectedTaskId()
{
    const int row = taskList.GetSafeHwnd() != nullptr ? taskList.GetNextItem(-1, LVNI_SELECTED) : -1;
    return row < 0 ? 0 : static_cast<int>(taskList.GetItemData(row));
}

int CAlarmDlg::GetSelectedPlanId()
{
    const int row = planList.GetSafeHwnd() != nullptr ? planList.GetNextItem(-1, LVNI_SELECTED) : -1;
    return row < 0 ? 0 : static_cast<int>(planList.GetItemData(row));
}

// The copy is changed at once, so it agrees with the clicked cell before the next reload. Without
// an engine only the copy changes.
void CAlarmDlg::SetPlanRunning(int planId, int on)
{
    auto plan = planCopy.find(planId);
    if (plan != planCopy.end())
        plan->second.used = on;
    if (CAlarmEngine* engine = host.AlarmEngine())
        engine->PostCommand(32, planId, on);
}

// Command 8 carries each task's own show flag, any other command carries 1. With tasks 0 and 2
// running, shown and hidden, command 8 posts (0, 1) and (2, 0). The running state is read from
// taskCopy, so callers must update the copy first.
void CAlarmDlg::PostTaskCommandsForRunning(int command)
{
    CAlarmEngine* engine = host.AlarmEngine();
    if (engine == nullptr)
        return;
    for (int row = 0; row < taskList.GetItemCount(); ++row) {
        auto task = taskCopy.find(static_cast<int>(taskList.GetItemData(row)));
        if (task != taskCopy.end() && task->second.used == 1)
            engine->PostCommand(command, task->first, command == 8 ? task->second.show : 1);
    }
}

LRESULT CAlarmDlg::OnListCheckQuery(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CAlarmDlg::OnListCheckChanged(WPARAM cell, LPARAM state)
{
    CProcessListCtrl* list = ClickedList();
    if (list == nullptr)
        return 0;
    // The cast to short turns a low word of 0xFFFF into -1, which the range check below refuses.
    // Without it the row would read as 65535.
    const int row = static_cast<short>(LOWORD(cell));
    const int column = HIWORD(cell);
    const int on = static_cast<int>(state);
    if (row < 0 || row >= list->GetItemCount())
        return 0;
    const int id = static_cast<int>(list->GetItemData(row));
    // The plan list has a single check column, so the column number is not looked at.
    if (list == &planList) {
        SetPlanRunning(id, on);
        return 0;
    }
    auto found = taskCopy.find(id);
    CAlarmEngine* engine = host.AlarmEngine();
    if (found == taskCopy.end() || engine == nullptr)
        return 0;
    // This is a reference into taskCopy, so the changes below are what PostTaskCommandsForRunning
    // sees at the end.
    tagAlarmTask& task = found->second;
    if (column == 1) {
        task.show = on;
        engine->PostCommand(6, id, on);
        return 0;
    }
    if (column != 2)
        return 0;
    // Starting a task also shows it. No start command is posted in this branch: with used now 1,
    // the task is among those that get command 8 at the end.
    if (on == 1) {
        task.used = 1;
        task.show = 1;
        LogicCommand entry = MakeLogicCommand(LOGIC_CMD_LOG_START_ALARM_CONFIG);
        const CString name(task.name);
        // The name is stored twice in different encodings: deviceId holds it in the system's ANSI
        // code page, secondText in UTF-8.
        CopyFixedText(entry.deviceId, CodePageText(name, CP_ACP));
        CopyFixedText(entry.secondText, CodePageText(name, CP_UTF8));
        SetOperationLogText(entry, CodePageText(host.Translate(L"Start config") + L":" + name, CP_UTF8));
        host.PostLogicCommand(entry);
    } else {
        task.used = 0;
        if (engine->ClearManualDisarms(id))
            list->SetCheckCellMark(row, 0);
        engine->PostCommand(4, id, 0);
    }
    // This must follow the change of used: a task just started is then included and one just
    // stopped is left out.
    PostTaskCommandsForRunning(8);
    return 0;
}

LRESULT CAlarmDlg::OnListClickDone(WPARAM cell, LPARAM)
{
    const int row = static_cast<short>(LOWORD(cell));
    if (row < 0 || ClickedList() == nullptr)
        return 0;
    // The task and plan dialogs follow the selection once they exist; they are opened by the
    // bottom tool bar.
    return 0;
}

// Number is the row counted from 1. Flag 0 starts the task and any other flag stops it. A row
// already in the wanted state returns early: flag 0 on a running row compares true with true, flag
// 1 on a stopped row false with false.
void CAlarmDlg::SwitchTaskByNumber(int flag, int number)
{
    if (number < 1 || taskList.GetSafeHwnd() == nullptr || taskList.GetItemCount() < number)
        return;
    const int row = number - 1;
    tagRowCellValues values;
    std::memset(&values, 0, sizeof values);
    taskList.GetRowCellValues(row, &values);
    const int armed = values.value[2] != 0 ? 1 : 0;
    if ((flag == 0) == (armed != 0))
        return;
    auto found = taskCopy.find(static_cast<int>(taskList.GetItemData(row)));
    CAlarmEngine* engine = host.AlarmEngine();
    if (found == taskCopy.end() || engine == nullptr)
        return;
    found->second.used = armed ? 0 : 1;
    // A stopped task gets its command and its cell here, because the loop below passes over tasks
    // that are not running.
    if (armed) {
        engine->PostCommand(4, found->first, 0);
        taskList.SetCheckCell(row, 2, found->second.used);
    }
    // A task just started is handled here along with those already running: each is posted command
    // 4 with 1 again, and both its cells are redrawn from the copy.
    for (int r = 0; r < taskList.GetItemCount(); ++r) {
        auto task = taskCopy.find(static_cast<int>(taskList.GetItemData(r)));
        if (task == taskCopy.end() || task->second.used != 1)
            continue;
        engine->PostCommand(4, task->first, 1);
        taskList.SetCheckCell(r, 1, task->second.show);
        taskList.SetCheckCell(r, 2, task->second.used);
    }
}

// Gives the lowest unused id from 0 to 255: with 0, 1 and 3 taken it is 2. The result is -1 when
// all are taken or when the copy holds an id outside that range.
int CAlarmDlg::FindFreeTaskNumber() const
{
    bool used[256] = {};
    for (const auto& [id, task] : taskCopy) {
        if (id < 0 || id > 255)
            return -1;
        used[id] = true;
    }
    for (int n = 0; n < 256; ++n)
        if (!used[n])
            return n;
    return -1;
}

// Counting starts at number + 1, the number TaskLabel shows. For number 2 it tries the translated
// "Subzone" with 3, then 4 and so on. The loop ends because the copy holds a finite number of
// names.
CString CAlarmDlg::ProposeTaskName(int number) const
{
    for (int n = number + 1;; ++n) {
        CString name;
        name.Format(L"%s%d", host.Translate(L"Subzone").GetString(), n);
        bool taken = false;
        for (const auto& [id, task] : taskCopy)
            if (name == task.name)
                taken = true;
        if (!taken)
            return name;
    }
}

void CAlarmDlg::OnSaveToConfig()
{
    const int number = FindFreeTaskNumber();
    if (number == -1) {
        MessageBox(host.Translate(L"Config Number can not more than 256!"), host.Translate(L"System Prompt"),
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (CAlarmEngine* engine = host.AlarmEngine()) {
        taskCopy.clear();
        engine->GetTasks(taskCopy);
        taskCopy.erase(1000);
    }
    tagAlarmTask task;
    task.id = number;
    const CString name = ProposeTaskName(number);
    wcsncpy(task.name, name.GetString(), sizeof task.name / sizeof task.name[0] - 1);
    task.change = 1;
    task.used = 0;
    task.show = 0;
    proposedTask = task;
    // The dialog is made once and then reused. It is kept only after Create succeeds, so a failed
    // attempt is repeated at the next click.
    if (saveToConfigDlg == nullptr) {
        auto dialog = std::make_unique<CSaveToConfig>(
            host,
            [this] {
                // The sources are gathered when the dialog asks, not when it is made. The callback
                // uses this window, so the dialog must not outlive it.
                const SourceWalk sources = AllSources();
                return SourceEntries(sources.begin(), sources.end());
            },
            taskCopy);
        if (!dialog->Create())
            return;
        saveToConfigDlg = std::move(dialog);
    }
    // A reused dialog still holds the previous proposal, so the task and name are set at every
    // opening.
    saveToConfigDlg->task = task;
    saveToConfigDlg->SetConfigName(name);
    host.HidePopupWindows();
    CRect centre;
    GetWindowRect(&centre);
    CRect own;
    saveToConfigDlg->GetWindowRect(&own);
    // Half the difference in size goes on each side: a dialog 300 wide over a window 800 wide at
    // 100 starts at 350. SWP_NOSIZE makes the two zero sizes count for nothing.
    saveToConfigDlg->SetWindowPos(&CWnd::wndTop, centre.left + (centre.Width() - own.Width()) / 2,
                                  centre.top + (centre.Height() - own.Height()) / 2, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    saveToConfigDlg->SetFocus();
    host.RegisterPopupWindow(saveToConfigDlg->GetSafeHwnd());
}

// Only the command is posted. The copies and check cells are not touched here and catch up when
// the lists are reloaded.
void CAlarmDlg::OnStopAllButton()
{
    // The bottom tool bar's "AlarmStopAll": every task and plan stops.
    if (CAlarmEngine* engine = host.AlarmEngine())
        engine->PostCommand(101, 0, 0);
}

void CAlarmDlg::OnConfigButton(UINT id)
{
    // The bottom tool bar's alarm menu commands "AlarmTask", "AlarmPlan", "AlarmRelate" and
    // "AlarmGlobal"; the tool bar owns the dialogs and places them over this window.
    struct ButtonCommand {
        UINT button;
        UINT command;
    };
    // Pairs of button id and tool bar command. A button that is not in the table does nothing.
    constexpr ButtonCommand kCommands[] = {{1101, 20000}, {1102, 20114}, {1103, 20112}, {1104, 20111}};
    for (const ButtonCommand& entry : kCommands)
        if (entry.button == id)
            host.RunToolbarCommand(entry.command);
}
