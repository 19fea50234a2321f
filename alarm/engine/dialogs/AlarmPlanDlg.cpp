/*
 * Edits a working copy of the engine's alarm plans, each a named list of tasks with start and end
 * times. Open copies tasks and plans into taskMap and planMap; currentPlanId tells which plan
 * fills the entry list, where row n mirrors element n of that plan's entries. New, Modify and
 * Delete set editMode and mark the plan's change field. OnSave then checks the input, hands the
 * whole map to the engine and logs by editMode, while OnCancelEdit undoes a new or modified plan.
 * CloseDialog empties both maps, so the next opening starts from the engine again.
 */
#include "alarm/engine/dialogs/AlarmPlanDlg.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "alarm/engine/AlarmConfigPrompt.h"
#include "alarm/engine/AlarmEngine.h"
#include "alarm/engine/dialogs/AlarmDialogCommon.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "res/AlarmConfigResources.h"
#include "skin/OperatorDialogs.h"
#include "skin/SkinServices.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

// Column indices of the entry list; the two time columns also select which in-place editor is
// bound to which column.
enum PlanColumn { kPlanColTask, kPlanColStart, kPlanColEnd };

// Highest id AllocPlanId may hand out.
constexpr int kPlanIdLast = 255;
// Names are limited in bytes of the ANSI code page (UTF-8), the terminating zero included.
constexpr std::size_t kPlanNameBytes = 32;

// Two to four digits around one ":" with hours 0..23 and minutes 0..59.
bool ReadClock(const CString& text, int& hour, int& minute)
{
    const std::wstring value(text.GetString());
    const std::size_t colon = value.find(L':');
    // One or two characters are required on either side: "8:5" passes and means 08:05, while
    // ":30", "8:" and "123:00" are refused.
    if (colon == std::wstring::npos || colon == 0 || colon > 2 || value.size() - colon - 1 == 0 ||
        value.size() - colon - 1 > 2)
        return false;
    auto number = [](const std::wstring& digits, int& out) {
        out = 0;
        for (wchar_t c : digits) {
            // Signs, blanks and a second colon end up here, so "1:2:" is refused because its
            // minute part is "2:".
            if (!std::iswdigit(c))
                return false;
            out = out * 10 + (c - L'0');
        }
        return true;
    };
    // The range test comes last, since hour and minute are set only once both halves have parsed.
    // On failure the outputs may already be overwritten, so callers must not use them.
    return number(value.substr(0, colon), hour) && number(value.substr(colon + 1), minute) && hour <= 23 &&
           minute <= 59;
}

}  // namespace

BEGIN_MESSAGE_MAP(CAlarmPlanDlg, CDialog)
ON_WM_CLOSE()
ON_BN_CLICKED(IDC_ALARMPLAN_NEW, &CAlarmPlanDlg::OnNew)
ON_BN_CLICKED(IDC_ALARMPLAN_MODIFY, &CAlarmPlanDlg::OnModify)
ON_BN_CLICKED(IDC_ALARMPLAN_DELETE, &CAlarmPlanDlg::OnDel)
ON_BN_CLICKED(IDC_ALARMPLAN_ADD, &CAlarmPlanDlg::OnAddTask)
ON_BN_CLICKED(IDC_ALARMPLAN_REMOVE, &CAlarmPlanDlg::OnRemoveEntry)
ON_BN_CLICKED(IDC_ALARMPLAN_SAVE, &CAlarmPlanDlg::OnSave)
ON_BN_CLICKED(IDC_ALARMPLAN_CANCEL, &CAlarmPlanDlg::OnCancelEdit)
ON_BN_CLICKED(IDC_ALARMPLAN_EXIT, &CAlarmPlanDlg::OnExit)
ON_CBN_SELCHANGE(IDC_ALARMPLAN_COMBO, &CAlarmPlanDlg::OnPlanSelChange)
ON_CBN_DROPDOWN(IDC_ALARMPLAN_COMBO, &CAlarmPlanDlg::OnPlanDropDown)
ON_NOTIFY(NM_DBLCLK, IDC_ALARMPLAN_ENTRIES, &CAlarmPlanDlg::OnEntriesDblClick)
END_MESSAGE_MAP()

CAlarmPlanDlg::CAlarmPlanDlg() = default;

CAlarmPlanDlg::~CAlarmPlanDlg()
{
    // Destroys the window while the controls and editors that belong to it are still alive as
    // members.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CAlarmPlanDlg::Create(CWnd* parent, IAlarmConfigHost* configHost)
{
    host = configHost;
    RegisterAlarmConfigResources();
    return CDialog::Create(IDD_ALARM_PLAN, parent);
}

void CAlarmPlanDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ALARMPLAN_COMBO, planCombo);
    DDX_Control(dx, IDC_ALARMPLAN_NAME_EDIT, nameEdit);
    DDX_Control(dx, IDC_ALARMPLAN_TASKS, taskList);
    DDX_Control(dx, IDC_ALARMPLAN_ENTRIES, entryList);
}

BOOL CAlarmPlanDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    // Both editors serve the same list; each is bound to its own time column and switched to time
    // entry, and OnEntriesDblClick later passes them the clicks.
    CListCtrlDateEdit::CreateForList(this, &startEditor, &entryList);
    CListCtrlDateEdit::CreateForList(this, &endEditor, &entryList);
    startEditor.columnEditors.SetColumnEditor(&entryList, kPlanColStart, &startEditor);
    endEditor.columnEditors.SetColumnEditor(&entryList, kPlanColEnd, &endEditor);
    startEditor.SetEditMode(L"TIMEEDIT");
    endEditor.SetEditMode(L"TIMEEDIT");
    entryList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    entryList.InsertColumn(kPlanColTask, TranslateSkinText(L"AlarmTaskName"), LVCFMT_CENTER, 80);
    entryList.InsertColumn(kPlanColStart, TranslateSkinText(L"StartTime"), LVCFMT_CENTER, 70);
    entryList.InsertColumn(kPlanColEnd, TranslateSkinText(L"Endtime"), LVCFMT_CENTER, 70);
    GetDlgItem(IDC_ALARMPLAN_NEW)->EnableWindow(TRUE);
    // Without a selected plan there is nothing for these four buttons to act on. RefreshLists and
    // the selection handlers set the states again once plans are loaded.
    if (planCombo.GetCurSel() < 0)
        for (int id : {IDC_ALARMPLAN_ADD, IDC_ALARMPLAN_REMOVE, IDC_ALARMPLAN_DELETE, IDC_ALARMPLAN_MODIFY})
            GetDlgItem(id)->EnableWindow(FALSE);
    LeaveEditMode();
    return TRUE;
}

BOOL CAlarmPlanDlg::PreTranslateMessage(MSG* message)
{
    // Swallows Enter and Escape for the whole dialog, so neither presses a default button nor
    // cancels while a name or time is being typed.
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(message);
}

int CAlarmPlanDlg::Warn(const CString& text, UINT type)
{
    return MessageBox(text, TranslateSkinText(L"System Prompt"), type);
}

tagAlarmPlan* CAlarmPlanDlg::CurrentPlan()
{
    // Looked up afresh at each call, so an erased plan or the id -1 gives null. The pointer refers
    // into planMap and must not be kept across an erase or a reload.
    auto found = planMap.find(currentPlanId);
    return found != planMap.end() ? &found->second : nullptr;
}

// ---- opening and the lists ----

void CAlarmPlanDlg::Open()
{
    if (host == nullptr || host->AlarmEngine() == nullptr)
        return;
    OpenOrRaise(GetSafeHwnd(), [this] {
        // The maps are emptied first so that nothing from an earlier opening mixes with the
        // engine's present tasks and plans.
        taskMap.clear();
        planMap.clear();
        host->AlarmEngine()->GetTasks(taskMap);
        host->AlarmEngine()->GetPlans(planMap);
        PlaceDialogOver(this, host->CentreWindow(), 515, 397);
        // The window must be visible before RefreshLists runs, because SelectPlan does nothing on
        // a hidden window and no plan would be selected.
        ShowWindow(SW_SHOW);
        RefreshLists();
    });
}

void CAlarmPlanDlg::ClearLists()
{
    entryList.DeleteAllItems();
    planCombo.ResetContent();
    planCombo.SetWindowText(L"");
    taskList.ResetContent();
}

void CAlarmPlanDlg::AddPlanLine(const tagAlarmPlan& plan)
{
    const int line = planCombo.AddString(WideText(plan.name));
    // The item data carries the plan id, which is how a combo line leads back to planMap; the line
    // text is for display only.
    planCombo.SetItemData(line, static_cast<DWORD_PTR>(plan.id));
}

void CAlarmPlanDlg::RefreshLists()
{
    // Filled from the two maps, so calling this again discards typed cell text that has not been
    // applied.
    ClearLists();
    for (const auto& [id, task] : taskMap) {
        const int line = taskList.AddString(WideText(task.name));
        taskList.SetItemData(line, static_cast<DWORD_PTR>(id));
    }
    for (const auto& [id, plan] : planMap)
        AddPlanLine(plan);
    if (planMap.empty())
        ShowNoPlanButtons();
    else
        SelectPlan(host != nullptr ? host->SelectedPlanId() : -1, 1);
    LeaveEditMode();
}

void CAlarmPlanDlg::ReloadPlanCombo()
{
    // Unlike RefreshLists this leaves the task list alone and keeps currentPlanId, selecting its
    // line again if the plan is still in the map.
    entryList.DeleteAllItems();
    planCombo.ResetContent();
    planCombo.SetWindowText(L"");
    for (const auto& [id, plan] : planMap) {
        AddPlanLine(plan);
        if (id == currentPlanId)
            planCombo.SetCurSel(planCombo.GetCount() - 1);
    }
    ShowPlanEntries(currentPlanId);
    // Clears the change marks of the whole map, so CloseDialog will not ask about saving for edits
    // made before this call.
    for (auto& [id, plan] : planMap)
        plan.change = CONFIG_SAVED;
}

void CAlarmPlanDlg::SetPlanRunning(int planId, int on)
{
    // An id that is not in planMap posts nothing. CloseDialog empties the map, so this has an
    // effect only while plans are loaded.
    auto found = planMap.find(planId);
    if (found == planMap.end())
        return;
    // The local copy is updated along with the command, so the dialog's map agrees with the state
    // being requested.
    found->second.used = on;
    if (host != nullptr && host->AlarmEngine() != nullptr)
        host->AlarmEngine()->PostCommand(ALARM_CMD_PLAN_RUNNING, planId, on);
}

void CAlarmPlanDlg::FollowSelectedLine()
{
    ShowPlanEntries(currentPlanId);
    const tagAlarmPlan* plan = CurrentPlan();
    // A plan still marked as changed comes up in edit mode with New, Modify and Delete disabled;
    // otherwise the dialog returns to browsing.
    if (plan != nullptr && plan->change == CONFIG_CHANGED) {
        EnablePlanButtons(false);
        EnterEditMode();
    } else {
        EnablePlanButtons(true);
        LeaveEditMode();
    }
}

void CAlarmPlanDlg::SelectPlan(int planId, int force)
{
    // With force 0, selecting the current plan again is skipped, which keeps its rows and typed
    // times; a nonzero force redraws them.
    if (!IsWindowVisible() || (planId == currentPlanId && force == 0) || planCombo.GetCount() == 0)
        return;
    const int line = ComboLineOf(planCombo, planId);
    planCombo.SetCurSel(line);
    // The id is read back from the line actually selected instead of being taken from planId, so
    // currentPlanId and the combo agree.
    currentPlanId = static_cast<int>(planCombo.GetItemData(line));
    FollowSelectedLine();
}

void CAlarmPlanDlg::OnPlanSelChange()
{
    const int line = planCombo.GetCurSel();
    if (line < 0)
        return;
    currentPlanId = static_cast<int>(planCombo.GetItemData(line));
    FollowSelectedLine();
}

void CAlarmPlanDlg::OnPlanDropDown()
{
    // Stores the typed times in the current plan before another line can be picked, since the
    // change of selection rebuilds the rows.
    ApplyEntryTimes();
}

CString CAlarmPlanDlg::EntryTimeText(std::int64_t time)
{
    std::tm local{};
    // An unconvertible time gives an empty cell, which ParseEntryTime later takes as "leave the
    // stored value".
    if (!PlatformLocalTime(static_cast<std::time_t>(time), &local))
        return CString();
    CString text;
    // Date and seconds are not shown: an end stored as 17:30:59 appears as 17:30, and
    // ParseEntryTime puts the 59 back.
    text.Format(L"%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

void CAlarmPlanDlg::AddEntryRow(int row, const tagAlarmTask& entry)
{
    entryList.InsertItem(row, WideText(entry.name));
    entryList.SetItemText(row, kPlanColStart, EntryTimeText(entry.start));
    entryList.SetItemText(row, kPlanColEnd, EntryTimeText(entry.end));
    // The id is that of the task, so it need not be unique among the rows; edits find their entry
    // by row index instead.
    entryList.SetItemData(row, static_cast<DWORD_PTR>(entry.id));
}

void CAlarmPlanDlg::ShowPlanEntries(int planId)
{
    entryList.DeleteAllItems();
    auto found = planMap.find(planId);
    if (found == planMap.end())
        return;
    int row = 0;
    // Rows are added in the order of the entries vector, which sets up the row-to-element match
    // that OnRemoveEntry and ApplyEntryTimes rely on.
    for (const tagAlarmTask& entry : found->second.entries)
        AddEntryRow(row++, entry);
}

// ---- control states ----

void CAlarmPlanDlg::EnablePlanButtons(bool enable)
{
    for (int id : {IDC_ALARMPLAN_NEW, IDC_ALARMPLAN_MODIFY, IDC_ALARMPLAN_DELETE})
        GetDlgItem(id)->EnableWindow(enable ? TRUE : FALSE);
}

void CAlarmPlanDlg::ShowNoPlanButtons()
{
    GetDlgItem(IDC_ALARMPLAN_NEW)->EnableWindow(TRUE);
    GetDlgItem(IDC_ALARMPLAN_MODIFY)->EnableWindow(FALSE);
    GetDlgItem(IDC_ALARMPLAN_DELETE)->EnableWindow(FALSE);
}

void CAlarmPlanDlg::EnterEditMode()
{
    ShowEditMode(this, EditControls(), true);
}

void CAlarmPlanDlg::LeaveEditMode()
{
    ShowEditMode(this, EditControls(), false);
}

EditModeControls CAlarmPlanDlg::EditControls()
{
    // The single list of controls that take part in edit mode, shared by entering and leaving it
    // so that both switch the same set.
    return {IDC_ALARMPLAN_ADD, IDC_ALARMPLAN_REMOVE, IDC_ALARMPLAN_SAVE, IDC_ALARMPLAN_CANCEL, planCombo, nameEdit};
}

// ---- new, modify, delete ----

int CAlarmPlanDlg::AllocPlanId(const AlarmPlanMap& plans)
{
    return FirstFreeId(plans, kPlanIdLast);
}

CString CAlarmPlanDlg::NewPlanName(const AlarmPlanMap& plans, int id)
{
    return FirstFreeName(plans, TranslateSkinText(L"Project"), id);
}

void CAlarmPlanDlg::OnNew()
{
    entryList.DeleteAllItems();
    const int id = AllocPlanId(planMap);
    // A negative id means that none is free; the map and the combo are then left as they were.
    if (id < 0)
        return;
    tagAlarmPlan plan;
    plan.id = id;
    CopyFixedText(plan.name, std::wstring_view(NewPlanName(planMap, id).GetString()));
    plan.used = 0;
    // The mark makes OnEntriesDblClick accept time edits and CloseDialog ask about saving, even if
    // nothing is typed.
    plan.change = CONFIG_CHANGED;
    // Entered in the map at once, so the edit handlers reach the new plan through CurrentPlan like
    // any other; OnCancelEdit takes it out again.
    planMap[id] = plan;
    AddPlanLine(plan);
    planCombo.SetCurSel(planCombo.GetCount() - 1);
    currentPlanId = id;
    editMode = ALARMPLAN_EDIT_NEW;
    EnablePlanButtons(false);
    EnterEditMode();
}

void CAlarmPlanDlg::OnModify()
{
    // A running plan may not be edited; OnDel and OnSave repeat the check, as the plan can be
    // started in between.
    if (host != nullptr && host->IsPlanRunning(currentPlanId)) {
        Warn(TranslateSkinText(L"Alarmplan is running!"));
        return;
    }
    tagAlarmPlan* plan = CurrentPlan();
    if (planCombo.GetCurSel() < 0 || plan == nullptr)
        return;
    // Copied before the change mark is set, so that restoring it in OnCancelEdit brings back the
    // old mark as well as the old name and entries.
    savedPlan = *plan;
    plan->change = CONFIG_CHANGED;
    editMode = ALARMPLAN_EDIT_MODIFY;
    EnablePlanButtons(false);
    EnterEditMode();
}

void CAlarmPlanDlg::OnDel()
{
    if (host != nullptr && host->IsPlanRunning(currentPlanId)) {
        Warn(TranslateSkinText(L"Alarmplan is running!"));
        return;
    }
    const int line = planCombo.GetCurSel();
    if (line < 0)
        return;
    if (Warn(TranslateSkinText(L"Are you sure to delete the plan?"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        entryList.DeleteAllItems();
        auto found = planMap.find(static_cast<int>(planCombo.GetItemData(line)));
        if (found != planMap.end()) {
            // The plan is not erased here but marked, and OnSave settles the marks before the map
            // goes to the engine.
            found->second.entries.clear();
            found->second.change = CONFIG_DELETED;
        }
        planCombo.DeleteString(line);
        // This mode makes OnSave skip the name and time checks, which have no meaning for a plan
        // being removed.
        editMode = ALARMPLAN_EDIT_DELETE;
        OnSave();
    }
    if (planCombo.GetCount() == 0) {
        ShowNoPlanButtons();
        planCombo.SetWindowText(L"");
        currentPlanId = -1;
    } else {
        const int last = planCombo.GetCount() - 1;
        planCombo.SetCurSel(last);
        currentPlanId = static_cast<int>(planCombo.GetItemData(last));
        ShowPlanEntries(currentPlanId);
        EnablePlanButtons(true);
    }
    LeaveEditMode();
}

// ---- entries ----

void CAlarmPlanDlg::OnAddTask()
{
    tagAlarmPlan* plan = CurrentPlan();
    if (plan == nullptr)
        return;
    plan->change = CONFIG_CHANGED;
    const int line = taskList.GetCurSel();
    if (line < 0) {
        Warn(TranslateSkinText(L"Please select one alarm area"));
        return;
    }
    // Moves the task selection on by one, so repeated presses of Add walk down the list; the last
    // task stays selected. The task added is still the one at the old line.
    if (line < taskList.GetCount() - 1)
        taskList.SetCurSel(line + 1);
    auto found = taskMap.find(static_cast<int>(taskList.GetItemData(line)));
    if (found == taskMap.end())
        return;
    // Deselects the old rows so that only the new one is selected, and a Remove right afterwards
    // takes back just that entry.
    for (int row = 0; row < entryList.GetItemCount(); ++row)
        entryList.SetItemState(row, 0, LVIS_SELECTED);
    const int row = entryList.GetItemCount();
    AddEntryRow(row, found->second);
    // The entry is a copy of the task, so its times can be edited without touching taskMap, and
    // the same task may be added more than once. Row and element are both appended, which keeps
    // them matched.
    plan->entries.push_back(found->second);
    entryList.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    entryList.EnsureVisible(row, FALSE);
}

void CAlarmPlanDlg::OnRemoveEntry()
{
    tagAlarmPlan* plan = CurrentPlan();
    if (plan == nullptr)
        return;
    int lowest = -1;
    // Runs from the bottom up, because deleting a row shifts those below it, and the indices still
    // to be visited must stay valid in both the list and the vector.
    for (int row = entryList.GetItemCount() - 1; row >= 0; --row) {
        if ((entryList.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) == 0)
            continue;
        if (row >= static_cast<int>(plan->entries.size()))
            continue;
        plan->entries.erase(plan->entries.begin() + row);
        plan->change = CONFIG_CHANGED;
        entryList.DeleteItem(row);
        lowest = row;
    }
    if (lowest < 0) {
        Warn(TranslateSkinText(L"please select one channel to remove!"));
        return;
    }
    const int count = entryList.GetItemCount();
    // Selects the row that moved into the lowest gap. Removing rows 1 and 3 of four leaves two
    // rows and lowest at 1, so row 1 is selected; removing the last row selects the new last one.
    if (count > 0)
        entryList.SetItemState(std::min(lowest, count - 1), LVIS_SELECTED, LVIS_SELECTED);
}

void CAlarmPlanDlg::OnEntriesDblClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const tagAlarmPlan* plan = CurrentPlan();
    // Times can be edited only in a plan marked as changed, that is after New, Modify or an added
    // or removed entry.
    if (plan == nullptr || plan->change != CONFIG_CHANGED)
        return;
    CListCtrlEditBase::DispatchCellClick(&entryList, &startEditor, header);
    CListCtrlEditBase::DispatchCellClick(&entryList, &endEditor, header);
}

bool CAlarmPlanDlg::ParseEntryTime(const CString& text, std::int64_t& time, bool start)
{
    // An empty cell counts as valid and leaves time untouched, so the caller must pass in the
    // value to keep.
    if (text.IsEmpty())
        return true;
    int hour = 0;
    int minute = 0;
    if (!ReadClock(text, hour, minute))
        return false;
    std::tm local{};
    // Today supplies the date, so an applied cell keeps only its time of day and loses the date
    // stored before.
    if (!PlatformLocalTime(PlatformTime(), &local))
        return false;
    local.tm_hour = hour;
    local.tm_min = minute;
    // An end covers its whole minute: 08:00 to 08:00 becomes 08:00:00 to 08:00:59 and is accepted
    // as a span of one minute.
    local.tm_sec = start ? 0 : 59;
    // Lets the conversion work out whether daylight saving applies at the new hour, which may
    // differ from the present moment.
    local.tm_isdst = -1;
    const std::time_t made = PlatformMkTime(&local);
    if (made == static_cast<std::time_t>(-1))
        return false;
    time = made;
    return true;
}

int CAlarmPlanDlg::ApplyEntryTimes()
{
    tagAlarmPlan* plan = CurrentPlan();
    if (plan == nullptr)
        return 0;
    CString name;
    if (planCombo.GetCurSel() >= 0)
        planCombo.GetLBText(planCombo.GetCurSel(), name);
    if (name.GetLength() >= 32)
        return 0;
    CopyFixedText(plan->name, std::wstring_view(name.GetString()));
    // Bounded by the shorter of the two, so neither a surplus row nor a surplus entry is reached.
    const int rows = std::min(entryList.GetItemCount(), static_cast<int>(plan->entries.size()));
    for (int row = 0; row < rows; ++row) {
        tagAlarmTask& entry = plan->entries[static_cast<std::size_t>(row)];
        // Preloaded with the stored times, which remain if the cell is empty.
        std::int64_t start = entry.start;
        std::int64_t end = entry.end;
        // A cell that is no time of day is refused, not read as whatever digits it holds.
        if (!ParseEntryTime(entryList.GetItemText(row, kPlanColStart), start, true) ||
            !ParseEntryTime(entryList.GetItemText(row, kPlanColEnd), end, false)) {
            CString text;
            text.Format(TranslateSkinText(L"The time of row %d is not correct!"), row + 1);
            Warn(text);
            return 0;
        }
        // Both typed times lie on the same day, so a span over midnight such as 22:00 to 06:00 is
        // refused.
        if (start >= end) {
            Warn(TranslateSkinText(L"Endtime must be more than Starttime!"));
            return 0;
        }
        // Written only after both cells of the row have parsed and are in order, so an entry never
        // gets a new start with an unchecked end.
        entry.start = start;
        entry.end = end;
    }
    return 1;
}

// ---- save, cancel, close ----

void CAlarmPlanDlg::OnSave()
{
    if (host != nullptr && host->IsPlanRunning(currentPlanId)) {
        Warn(TranslateSkinText(L"Alarmplan is running!"));
        return;
    }
    CString name;
    nameEdit.GetWindowText(name);
    if (editMode != ALARMPLAN_EDIT_DELETE) {
        // Counted in UTF-8 bytes, not characters: 31 ASCII letters fit, while 16 letters of two
        // bytes each make 32 and are refused.
        const std::size_t bytes = WideToUtf8(name.GetString()).size();
        if (bytes == 0 || bytes >= kPlanNameBytes) {
            Warn(TranslateSkinText(L"The alarmplan name is not correct!"));
            nameEdit.SetFocus();
            return;
        }
        if (ApplyEntryTimes() == 0)
            return;
        // The plan's own id is passed along so that saving under an unchanged name is not taken
        // for a duplicate.
        if (NameTakenByOther(planMap, currentPlanId, name)) {
            Warn(TranslateSkinText(L"This alarmplan exists!"));
            nameEdit.SetFocus();
            return;
        }
    }
    const CString logName = SettleEditedItems(planMap, name);
    if (tagAlarmPlan* plan = CurrentPlan()) {
        // Has to follow ApplyEntryTimes, which writes the combo's text into the plan's name; the
        // name typed in the edit replaces it here and in the combo line.
        CopyFixedText(plan->name, std::wstring_view(name.GetString()));
        RenameSelectedLine(planCombo, name, plan->id);
    }
    if (host != nullptr && host->AlarmEngine() != nullptr) {
        CAlarmEngine* engine = host->AlarmEngine();
        // A plan started or stopped elsewhere while the dialog was open keeps that state.
        AlarmPlanMap current;
        engine->GetPlans(current);
        for (auto& [id, plan] : planMap)
            if (auto held = current.find(id); held != current.end())
                plan.used = held->second.used;
        // The engine receives the complete map before the save command is posted, so the command
        // is handled with the new plans in place.
        engine->SetPlans(planMap);
        engine->PostCommand(ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_PLANS, 0);
    }
    switch (editMode) {
    case ALARMPLAN_EDIT_NEW:
        PostNamedOperationLog(host, LOGIC_CMD_LOG_NEW_ALARM_PLAN, L"New project", logName);
        break;
    case ALARMPLAN_EDIT_MODIFY:
        PostNamedOperationLog(host, LOGIC_CMD_LOG_MODIFY_ALARM_PLAN, L"Modify project", logName);
        break;
    case ALARMPLAN_EDIT_DELETE:
        PostNamedOperationLog(host, LOGIC_CMD_LOG_DELETE_ALARM_PLAN, L"Delete project", logName);
        break;
    default: break;
    }
    // Reset only after the switch above has used it to choose the log entry. The early returns
    // leave it set, so the operator can correct the input and save again.
    editMode = ALARMPLAN_EDIT_NONE;
    EnablePlanButtons(true);
    LeaveEditMode();
}

void CAlarmPlanDlg::OnCancelEdit()
{
    if (editMode == ALARMPLAN_EDIT_NEW) {
        const int line = planCombo.GetCurSel();
        if (line < 0 || planMap.find(static_cast<int>(planCombo.GetItemData(line))) == planMap.end())
            return;
        entryList.DeleteAllItems();
        // The id has to be read from the line before DeleteString removes it together with its
        // item data.
        planMap.erase(static_cast<int>(planCombo.GetItemData(line)));
        planCombo.DeleteString(line);
    } else if (editMode == ALARMPLAN_EDIT_MODIFY) {
        if (tagAlarmPlan* plan = CurrentPlan())
            *plan = savedPlan;
    }
    editMode = ALARMPLAN_EDIT_NONE;
    LeaveEditMode();
    if (planCombo.GetCount() == 0) {
        currentPlanId = -1;
        ShowNoPlanButtons();
    } else {
        // Forced, so the rows are rebuilt from the restored plan even when the same plan stays
        // selected.
        SelectPlan(host != nullptr ? host->SelectedPlanId() : -1, 1);
    }
}

void CAlarmPlanDlg::CloseDialog()
{
    // The question is left out while all dialogs are being closed, and unsaved changes are then
    // dropped with the maps.
    if (AnyItemChanged(planMap) && !g_bClosingDialogs) {
        CAlarmConfigPrompt prompt;
        if (Warn(TranslateSkinText(L"Do you save this alarmplan?"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
            if (host != nullptr && host->IsPlanRunning(currentPlanId)) {
                Warn(TranslateSkinText(L"Alarmplan is running!"));
                // Leaves the dialog open with its edits, because a running plan cannot be saved.
                return;
            }
            OnSave();
        }
    }
    taskMap.clear();
    planMap.clear();
    editMode = ALARMPLAN_EDIT_NONE;
    // Stands for no plan, so CurrentPlan gives null until the next opening selects one.
    currentPlanId = -1;
    ClearLists();
    LeaveEditMode();
    ShowWindow(SW_HIDE);
}

void CAlarmPlanDlg::OnExit()
{
    CloseDialog();
}

void CAlarmPlanDlg::OnClose()
{
    // The base handler is not called, so the close box hides the window like Exit and Open can
    // show it again.
    CloseDialog();
}
