/*
 * Edits the monitor plan through a modeless dialog with a combo of projects, a list of tasks and a
 * list of timed rows for the project shown. While browsing, the rows are filled from the plan that
 * the host owns. New and Modify switch to editing, during which changed rows live in the list
 * control until SaveCurrentMode has checked them and writes them back to the plan. The fields
 * mode, cellEditing, previousName and editedProjectName carry the edit from handler to handler,
 * and indexMap ties combo rows to project ids. Create has to run first, because it stores the host
 * that Plan and PostLog go through.
 */
#include "live/PlanDlg.h"

#include <algorithm>
#include <ctime>

#include "corvex/LogicCodes.h"
#include "live/TaskChannels.h"
#include "live/TaskRunner.h"
#include "model/XMLMonitorScheme.h"
#include "skin/SkinServices.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

// Subitem indexes of entryList; inserting the columns, filling rows and reading them back all
// depend on the same order.
enum Column { kColTask, kColStart, kColEnd };

// The stored value is a full date and time, but just the local hour and minute are shown. An end
// saved as 18:30:59 appears as 18:30, and the next save puts the 59 seconds back.
CString DayTimeText(std::uint32_t seconds)
{
    std::tm fields{};
    if (!PlatformLocalTime(static_cast<std::time_t>(seconds), &fields))
        return L"00:00";
    CString text;
    text.Format(L"%02d:%02d", fields.tm_hour, fields.tm_min);
    return text;
}

// Sort key in minutes since midnight: "08:30" gives 8 * 60 + 30 = 510. Text that does not parse
// gives -1 and so sorts ahead of 00:00.
int Minutes(const CString& text)
{
    int hour = 0;
    int minute = 0;
    return ParseDayTime(text, hour, minute) ? hour * 60 + minute : -1;
}

}  // namespace

// hour and minute are written before the final range check, so "24:10" returns false but leaves 24
// and 10 behind. Use them only when the result is true.
bool ParseDayTime(const CString& text, int& hour, int& minute)
{
    const std::wstring value = text.GetString();
    // The exact length makes the fixed indexes below valid; it also means "8:30" is refused and
    // has to be written "08:30".
    if (value.size() != 5 || value[2] != L':')
        return false;
    for (int i : {0, 1, 3, 4})
        if (value[i] < L'0' || value[i] > L'9')
            return false;
    hour = (value[0] - L'0') * 10 + (value[1] - L'0');
    minute = (value[3] - L'0') * 10 + (value[4] - L'0');
    return hour <= 23 && minute <= 59;
}

// Stability keeps rows with equal keys in their present order, which includes rows whose start
// does not parse, since they all share the key -1.
void SortRowsByStart(std::vector<PlanRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PlanRow& a, const PlanRow& b) { return Minutes(a.start) < Minutes(b.start); });
}

// Compares the texts themselves and reports the pair with the lowest first index. Starts of 08:00,
// 09:00, 10:00, 09:00 return 1 and set second to 3.
int FirstRepeatedStart(const std::vector<PlanRow>& rows, int& second)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (rows[i].start == rows[j].start) {
                second = static_cast<int>(j);
                return static_cast<int>(i);
            }
    second = -1;
    return -1;
}

// Takes the date from the local clock and replaces the time of day. The date thus becomes part of
// the stored value, although DayTimeText later shows just the hour and minute.
std::uint32_t TodayAt(int hour, int minute, int second)
{
    std::tm fields{};
    PlatformLocalTime(PlatformTime(), &fields);
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // Leaves it to the conversion to decide whether daylight saving applies at the requested hour.
    // Keeping the flag of the present moment could shift the result by an hour on a changeover
    // day.
    fields.tm_isdst = -1;
    return static_cast<std::uint32_t>(PlatformMkTime(&fields));
}

BEGIN_MESSAGE_MAP(CPlanDlg, CDialog)
ON_WM_CLOSE()
ON_BN_CLICKED(IDC_TASK_EXIT, &CPlanDlg::OnExit)
ON_BN_CLICKED(IDC_TASK_NEW, &CPlanDlg::OnNewProject)
ON_BN_CLICKED(IDC_TASK_MODIFY, &CPlanDlg::OnModifyProject)
ON_BN_CLICKED(IDC_TASK_DELETE, &CPlanDlg::OnDeleteProject)
ON_BN_CLICKED(IDC_TASK_SAVE, &CPlanDlg::OnSaveProject)
ON_BN_CLICKED(IDC_TASK_CANCEL, &CPlanDlg::OnCancelEdit)
ON_BN_CLICKED(IDC_TASK_ADD, &CPlanDlg::OnAddTask)
ON_BN_CLICKED(IDC_TASK_REMOVE, &CPlanDlg::OnRemoveEntries)
ON_BN_CLICKED(IDC_PLAN_CLEAR, &CPlanDlg::OnClearPlan)
ON_CBN_SELCHANGE(IDC_PLAN_COMBO, &CPlanDlg::OnProjectSelChange)
ON_CBN_DROPDOWN(IDC_PLAN_COMBO, &CPlanDlg::OnProjectDropDown)
ON_LBN_DBLCLK(IDC_PLAN_TASKS, &CPlanDlg::OnTaskDblClick)
ON_NOTIFY(NM_DBLCLK, IDC_PLAN_ENTRIES, &CPlanDlg::OnEntriesDblClick)
END_MESSAGE_MAP()

CPlanDlg::CPlanDlg() = default;

// The window is destroyed here, while the control members and this class's overrides still exist;
// by the time the base destructor runs they are gone.
CPlanDlg::~CPlanDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// The host is kept as a plain pointer that this class does not delete, so it must be non-null and
// outlive the dialog.
BOOL CPlanDlg::Create(CWnd* owner, ITaskEditorHost* editorHost)
{
    host = editorHost;
    RegisterTaskEditorResources();
    return CDialog::Create(IDD_PLAN_DIALOG, owner);
}

XMLMonitorScheme& CPlanDlg::Plan()
{
    return host->MonitorPlan();
}

void CPlanDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PLAN_COMBO, projectCombo);
    DDX_Control(dx, IDC_PLAN_TASKS, taskList);
    DDX_Control(dx, IDC_PLAN_ENTRIES, entryList);
    DDX_Control(dx, IDC_PLAN_NAME_EDIT, nameEdit);
}

BOOL CPlanDlg::OnInitDialog()
{
    // Has to come first: the base call runs DoDataExchange, which attaches the control members
    // that the rest of this method uses.
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    CListCtrlDateEdit::CreateForList(this, &timeEditor, &entryList);
    // One editor serves both time columns. The task column gets none, so its text changes by
    // adding and removing rows.
    timeEditor.columnEditors.SetColumnEditor(&entryList, kColStart, &timeEditor);
    timeEditor.columnEditors.SetColumnEditor(&entryList, kColEnd, &timeEditor);
    timeEditor.SetEditMode(L"TIMEEDIT");
    entryList.InsertColumn(kColTask, TranslateSkinText(L"TaskName"), LVCFMT_CENTER, 120);
    entryList.InsertColumn(kColStart, TranslateSkinText(L"Start Time"), LVCFMT_CENTER, 80);
    entryList.InsertColumn(kColEnd, TranslateSkinText(L"End Time"), LVCFMT_CENTER, 80);
    entryList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    return TRUE;
}

// Swallows Return and Escape before the dialog's own key handling, so neither key can press a
// default button or dismiss the window in the middle of an edit.
BOOL CPlanDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// Hands back the button pressed, so the same helper serves plain notices and the yes/no questions
// whose answer is compared with IDYES.
int CPlanDlg::Warn(const wchar_t* key, UINT type)
{
    return SkinPrompt(this, key, type);
}

void CPlanDlg::PostLog(int code, const wchar_t* key, const CString& name)
{
    host->PostLogicCommand(BuildTaskLogEntry(code, TranslateSkinText(key).GetString(), name.GetString()));
}

// ---- filling ----

void CPlanDlg::ReloadProjects()
{
    // Must precede the branches below: it enables the combo and the buttons, and the branch for an
    // empty plan then disables some of them again.
    ResetEditControls();
    FillTasks();
    XMLMonitorScheme& plan = Plan();
    if (XMLProject* first = plan.FirstProject()) {
        ShowProjectEntries(first);
        FillProjects();
    } else {
        projectCombo.ResetContent();
        indexMap.clear();
        entryList.DeleteAllItems();
        DisableBrowsingWithoutProjects();
    }
}

// New stays enabled, as creating a project is the way out of an empty plan. Call this after
// ResetEditControls, which would undo it.
void CPlanDlg::DisableBrowsingWithoutProjects()
{
    projectCombo.EnableWindow(FALSE);
    GetDlgItem(IDC_TASK_MODIFY)->EnableWindow(FALSE);
    GetDlgItem(IDC_TASK_DELETE)->EnableWindow(FALSE);
}

// Rebuilds the combo and indexMap together so that row n maps to the id of the nth project. This
// holds only while the combo keeps insertion order, so the control must not sort. Row 0 ends up
// selected, and setting the selection from code sends no change notification, so callers restore
// the row and the entry list themselves.
void CPlanDlg::FillProjects()
{
    indexMap.clear();
    projectCombo.ResetContent();
    XMLMonitorScheme& plan = Plan();
    int row = 0;
    // NextProject takes no position, so the plan itself remembers where the walk is; do not start
    // another project walk inside this loop.
    for (XMLProject* project = plan.FirstProject(); project != nullptr; project = plan.NextProject(), ++row) {
        indexMap[row] = static_cast<int>(project->id);
        projectCombo.AddString(TaskFieldText(project->name, sizeof project->name));
    }
    projectCombo.SetCurSel(0);
}

void CPlanDlg::FillTasks()
{
    taskList.ResetContent();
    XMLMonitorScheme& plan = Plan();
    for (XMLTask* task = plan.FirstTask(); task != nullptr; task = plan.NextTask())
        taskList.AddString(TaskFieldText(task->name, sizeof task->name));
    // Preselects the first task so that Add works without a click in the list.
    taskList.SetCurSel(0);
}

// A null project just empties the list, which is what OnProjectSelChange relies on when no row
// matches.
void CPlanDlg::ShowProjectEntries(XMLProject* project)
{
    entryList.DeleteAllItems();
    if (project == nullptr)
        return;
    XMLMonitorScheme& plan = Plan();
    int row = 0;
    for (XMLITask* entry = project->FirstITask(); entry != nullptr; entry = project->NextITask(), ++row) {
        XMLTask* task = plan.FindTaskById(entry->taskId);
        // An entry whose task id is no longer found keeps its row and times but shows an empty
        // name, so the row numbers still follow the project's entries.
        entryList.InsertItem(row, task != nullptr ? TaskFieldText(task->name, sizeof task->name) : CString());
        entryList.SetItemText(row, kColStart, DayTimeText(entry->beginTime));
        entryList.SetItemText(row, kColEnd, DayTimeText(entry->endTime));
    }
}

// Restores the look of browsing but leaves mode, cellEditing and the remembered names alone; the
// callers that end an edit clear those themselves.
void CPlanDlg::ResetEditControls()
{
    nameEdit.ShowWindow(SW_HIDE);
    for (int id : {IDC_TASK_SAVE, IDC_TASK_CANCEL, IDC_TASK_UP, IDC_TASK_DOWN})
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_TASK_ADD)->EnableWindow(FALSE);
    GetDlgItem(IDC_TASK_REMOVE)->EnableWindow(FALSE);
    projectCombo.ShowWindow(SW_SHOW);
    projectCombo.EnableWindow(TRUE);
    for (int id : {IDC_TASK_NEW, IDC_TASK_MODIFY, IDC_TASK_DELETE})
        GetDlgItem(id)->EnableWindow(TRUE);
}

// Swapping the combo for the name box is left to the callers, which first measure the combo to
// place the box over it.
void CPlanDlg::EnterEditControls()
{
    for (int id : {IDC_TASK_DELETE, IDC_TASK_NEW, IDC_TASK_MODIFY})
        GetDlgItem(id)->EnableWindow(FALSE);
    GetDlgItem(IDC_TASK_SAVE)->ShowWindow(SW_SHOW);
    GetDlgItem(IDC_TASK_CANCEL)->ShowWindow(SW_SHOW);
    GetDlgItem(IDC_TASK_ADD)->EnableWindow(TRUE);
    GetDlgItem(IDC_TASK_REMOVE)->EnableWindow(TRUE);
}

// With nothing selected GetCurSel returns -1, which is never a key because rows start at 0, so the
// result is null. Callers must test for that.
XMLProject* CPlanDlg::SelectedProject()
{
    auto id = indexMap.find(projectCombo.GetCurSel());
    return id != indexMap.end() ? Plan().FindProjectById(static_cast<std::uint32_t>(id->second)) : nullptr;
}

void CPlanDlg::OnProjectSelChange()
{
    ShowProjectEntries(SelectedProject());
}

void CPlanDlg::OnProjectDropDown()
{
    CDC* dc = projectCombo.GetDC();
    if (dc == nullptr)
        return;
    // Text is measured in whatever font the device context holds, so the combo's own font goes in
    // first; the old one has to be put back before the context is released.
    CFont* old = dc->SelectObject(projectCombo.GetFont());
    int width = 0;
    for (int i = 0; i < projectCombo.GetCount(); ++i) {
        CString text;
        projectCombo.GetLBText(i, text);
        width = std::max(width, static_cast<int>(dc->GetTextExtent(text).cx));
    }
    // Leaves room for the scroll bar and one digit of margin. With a longest name of 180 pixels, a
    // 17 pixel bar and a 7 pixel digit, the list drops 204 wide.
    width += ::GetSystemMetrics(SM_CXVSCROLL) + dc->GetTextExtent(CString(L"0")).cx;
    dc->SelectObject(old);
    projectCombo.ReleaseDC(dc);
    projectCombo.SetDroppedWidth(width);
}

// ---- rows ----

std::vector<PlanRow> CPlanDlg::Rows() const
{
    // Unsaved rows exist nowhere but in the list control, so they are read back as text, including
    // times changed in the cells.
    std::vector<PlanRow> rows;
    for (int i = 0; i < entryList.GetItemCount(); ++i)
        rows.push_back({entryList.GetItemText(i, kColTask), entryList.GetItemText(i, kColStart),
                        entryList.GetItemText(i, kColEnd)});
    return rows;
}

// Vector index i becomes list row i. SaveCurrentMode depends on this when it marks a row it could
// not resolve.
void CPlanDlg::SetRows(const std::vector<PlanRow>& rows)
{
    entryList.DeleteAllItems();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        entryList.InsertItem(row, rows[i].taskName);
        entryList.SetItemText(row, kColStart, rows[i].start);
        entryList.SetItemText(row, kColEnd, rows[i].end);
    }
}

void CPlanDlg::DeselectAllRows()
{
    for (int i = 0; i < entryList.GetItemCount(); ++i)
        entryList.SetItemState(i, 0, LVIS_SELECTED);
}

// Returns true only if a row was added, which OnAddTask uses to decide whether to move on. The
// same task may be added repeatedly. Two new rows left at their default 00:00 start share a start
// time, so a save is refused until one is changed.
bool CPlanDlg::AppendTaskRow()
{
    DeselectAllRows();
    const int selected = taskList.GetCurSel();
    if (selected < 0) {
        Warn(L"please select one task to the project!");
        return false;
    }
    if (entryList.GetItemCount() >= kPlanMaxEntries) {
        Warn(L"the project cann't input more than 100 tasks!");
        return false;
    }
    CString name;
    taskList.GetText(selected, name);
    const int row = entryList.GetItemCount();
    entryList.InsertItem(row, name);
    entryList.SetItemText(row, kColStart, L"00:00");
    entryList.SetItemText(row, kColEnd, L"23:59");
    entryList.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    entryList.EnsureVisible(row, FALSE);
    return true;
}

void CPlanDlg::OnAddTask()
{
    // Moves to the next task so that repeated presses add the tasks in turn. With 4 tasks and the
    // last one (index 3) selected, 3 + 1 < 4 fails and the selection stays.
    if (AppendTaskRow() && taskList.GetCurSel() + 1 < taskList.GetCount())
        taskList.SetCurSel(taskList.GetCurSel() + 1);
}

void CPlanDlg::OnTaskDblClick()
{
    // The task list still takes double clicks while browsing, when the Add button is disabled, so
    // the edit state is checked here.
    if (cellEditing)
        AppendTaskRow();
}

void CPlanDlg::OnRemoveEntries()
{
    int topmost = -1;
    // Runs from the bottom because deleting a row shifts the ones below it up; the indexes still
    // to be visited stay valid, and topmost finishes as the smallest one removed.
    for (int i = entryList.GetItemCount() - 1; i >= 0; --i)
        if ((entryList.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) != 0) {
            entryList.DeleteItem(i);
            topmost = i;
        }
    if (topmost < 0) {
        Warn(L"please select one channel to remove!");
        return;
    }
    const int count = entryList.GetItemCount();
    // Selects the row that moved into the gap, or the last row if there is none. Removing row 4 of
    // 5 gives min(4, 3) = 3; removing rows 1 and 3 selects row 1, formerly row 2.
    if (count > 0)
        entryList.SetItemState(std::min(topmost, count - 1), LVIS_SELECTED, LVIS_SELECTED);
}

void CPlanDlg::OnClearPlan()
{
    // Empties just the list on screen; the plan keeps its entries until a save.
    if (Warn(L"Are you sure to clear the plan?", MB_YESNO | MB_ICONQUESTION) == IDYES)
        entryList.DeleteAllItems();
}

void CPlanDlg::OnEntriesDblClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (cellEditing)
        CListCtrlEditBase::DispatchCellClick(&entryList, &timeEditor, header);
}

// ---- lifecycle ----

void CPlanDlg::OnNewProject()
{
    XMLMonitorScheme& plan = Plan();
    if (CountProjects(plan) >= kPlanMaxProjects) {
        Warn(L"Project number can't more than 100!");
        return;
    }
    EnterEditControls();
    // Rows left from the project shown before would otherwise be saved into the new one.
    entryList.DeleteAllItems();
    CRect rect;
    projectCombo.GetWindowRect(&rect);
    // GetWindowRect reports screen coordinates, while MoveWindow expects those of the dialog's
    // client area. The name box takes the combo's place and width but keeps its own height.
    ScreenToClient(&rect);
    projectCombo.ShowWindow(SW_HIDE);
    CRect editRect;
    nameEdit.GetWindowRect(&editRect);
    nameEdit.MoveWindow(rect.left, rect.top, rect.Width(), editRect.Height());
    nameEdit.ShowWindow(SW_SHOW);
    nameEdit.SetFocus();
    // The callback lets the suggestion pass over names already in the plan. The text is then fully
    // selected so that typing replaces it.
    nameEdit.SetWindowText(SuggestNumberedName(
        TranslateSkinText(L"NewPlan"), [&plan](const std::string& name) { return plan.ProjectExists(name.c_str()); }));
    nameEdit.SetSel(0, -1);
    mode = PLAN_EDIT_NEW;
    cellEditing = 1;
}

void CPlanDlg::OnModifyProject()
{
    CString name;
    projectCombo.GetWindowText(name);
    // An empty runningPlanName means no plan is running; otherwise the project of that name may
    // not be edited.
    if (!runningPlanName.IsEmpty() && name == runningPlanName) {
        Warn(L"The Plan can't config!");
        return;
    }
    EnterEditControls();
    CRect rect;
    projectCombo.GetWindowRect(&rect);
    ScreenToClient(&rect);
    projectCombo.ShowWindow(SW_HIDE);
    CRect editRect;
    nameEdit.GetWindowRect(&editRect);
    nameEdit.MoveWindow(rect.left, rect.top, rect.Width(), editRect.Height());
    nameEdit.SetWindowText(name);
    nameEdit.ShowWindow(SW_SHOW);
    nameEdit.SetFocus();
    nameEdit.SetSel(0, -1);
    mode = PLAN_EDIT_MODIFY;
    editedProjectName = name;
    cellEditing = 1;
    // SaveCurrentMode compares against this copy so that keeping the old name does not count as a
    // duplicate.
    previousName = name;
}

// Checks start times, name and rows in that order, and only then touches the plan. No false return
// changes mode, so the dialog stays in editing and the save can be tried again.
bool CPlanDlg::SaveCurrentMode()
{
    // Cleared first so that a row selected after a refusal is the one at fault.
    DeselectAllRows();
    std::vector<PlanRow> rows = Rows();
    int second = -1;
    // Done before sorting, while the index found still matches the row on screen.
    const int first = FirstRepeatedStart(rows, second);
    if (first >= 0) {
        Warn(L"Start Time must be different!");
        entryList.SetItemState(first, LVIS_SELECTED, LVIS_SELECTED);
        return false;
    }
    // Whole rows move, so every task keeps its own end time.
    SortRowsByStart(rows);
    // Puts the sorted order on screen, so index i below names the same row in both places. The
    // rows stay sorted even if a later check refuses the save.
    SetRows(rows);

    CString name;
    nameEdit.GetWindowText(name);
    TrimLeadingSpaces(name);
    XMLMonitorScheme& plan = Plan();
    const bool modifying = mode == PLAN_EDIT_MODIFY;
    const CString before = previousName;
    const wchar_t* refusal = CheckSchemeName(
        name,
        [&](const std::string& bytes) {
            // A project being modified is itself in the plan, so its unchanged name must not be
            // reported as taken.
            if (modifying && name == before)
                return false;
            return plan.ProjectExists(bytes.c_str());
        },
        kPlanNameMessages);
    if (refusal != nullptr) {
        Warn(refusal);
        return false;
    }

    // Every row is checked before the plan changes, so a task that vanished meanwhile leaves the
    // project as it was; its row is shown selected.
    struct Entry {
        std::uint32_t taskId;
        std::uint32_t begin;
        std::uint32_t end;
    };
    std::vector<Entry> resolved;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        XMLTask* task = plan.FindTask(SchemeName(rows[i].taskName).c_str());
        int startHour = 0, startMinute = 0, endHour = 0, endMinute = 0;
        if (task == nullptr || !ParseDayTime(rows[i].start, startHour, startMinute) ||
            !ParseDayTime(rows[i].end, endHour, endMinute)) {
            entryList.SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
            return false;
        }
        // The start gets second 0 and the end second 59, so the last minute is included: 08:00 to
        // 08:59 runs from 08:00:00 through 08:59:59.
        resolved.push_back({task->id, TodayAt(startHour, startMinute, 0), TodayAt(endHour, endMinute, 59)});
    }

    const std::string bytes = SchemeName(name);
    // Read now because FillProjects rebuilds the combo and selects row 0.
    const int selectedRow = projectCombo.GetCurSel();
    XMLProject* project = nullptr;
    if (mode == PLAN_EDIT_NEW) {
        editedProjectName.Empty();
        project = plan.AddProject(bytes.c_str());
    } else {
        // The combo is hidden during an edit, but its selection still identifies the project, so
        // nothing may change it until the save or cancel.
        project = SelectedProject();
        if (project == nullptr)
            return false;
        editedProjectName.Empty();
        CopyFixedText(project->name, bytes);
        // The entries are replaced as a whole: the old ones go and the resolved rows are added in
        // start order.
        project->ClearITasks();
    }
    if (project == nullptr)
        return false;
    for (const Entry& entry : resolved)
        project->AddITask(entry.taskId, entry.begin, entry.end);
    host->SaveMonitorPlan();
    ResetEditControls();
    FillProjects();
    // Kept because mode is cleared before the log entry is chosen.
    const int saved = mode;
    // A new project is expected on the last row, which relies on AddProject appending; a modified
    // one keeps its row.
    projectCombo.SetCurSel(saved == PLAN_EDIT_NEW ? projectCombo.GetCount() - 1 : selectedRow);
    mode = PLAN_EDIT_NONE;
    cellEditing = 0;
    previousName.Empty();
    PostLog(saved == PLAN_EDIT_NEW ? LOGIC_CMD_LOG_NEW_PLAN : LOGIC_CMD_LOG_MODIFY_PLAN,
            saved == PLAN_EDIT_NEW ? L"New plan" : L"Modify plan", name);
    host->RebuildRunMenus();
    return true;
}

void CPlanDlg::OnSaveProject()
{
    SaveCurrentMode();
}

void CPlanDlg::OnCancelEdit()
{
    // Nothing is written to the plan before a save, so cancelling needs no undo: the typed rows
    // are dropped and the first project is shown, whichever one was being edited.
    editedProjectName.Empty();
    entryList.DeleteAllItems();
    ResetEditControls();
    projectCombo.SetCurSel(0);
    if (XMLProject* first = Plan().FirstProject()) {
        ShowProjectEntries(first);
        FillProjects();
    } else {
        DisableBrowsingWithoutProjects();
    }
    mode = PLAN_EDIT_NONE;
    cellEditing = 0;
    previousName.Empty();
}

void CPlanDlg::OnDeleteProject()
{
    // Stays 1 while the prompts are open, and messages are still handled during those, so each way
    // out of this method has to set it back to 0.
    deleting = 1;
    CString name;
    projectCombo.GetWindowText(name);
    if (!runningPlanName.IsEmpty() && name == runningPlanName) {
        Warn(L"The Plan can't config!");
        deleting = 0;
        return;
    }
    const int row = projectCombo.GetCurSel();
    XMLMonitorScheme& plan = Plan();
    if (XMLProject* project = SelectedProject();
        project != nullptr && Warn(L"Are you sure to delete this project?", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // A copy, because the name belongs to the project that RemoveProject is about to take out.
        const std::string bytes(FieldText(project->name));
        if (plan.RemoveProject(bytes.c_str()) < 0) {
            Warn(L"Failed to delete project!");
            deleting = 0;
            return;
        }
        host->SaveMonitorPlan();
        PostLog(LOGIC_CMD_LOG_DELETE_PLAN, L"Delete plan", name);
        host->RebuildRunMenus();
    }
    // Also reached when the question is answered with No; the refill resets the selection, and the
    // code below then restores it.
    FillProjects();
    const int count = projectCombo.GetCount();
    if (count > 0) {
        // The next project moves into the deleted row. Deleting row 4 of 5 leaves 4 rows, and
        // min(4, 3) selects row 3.
        projectCombo.SetCurSel(std::min(row, count - 1));
        ShowProjectEntries(SelectedProject());
    } else {
        entryList.DeleteAllItems();
        DisableBrowsingWithoutProjects();
    }
    deleting = 0;
}

void CPlanDlg::OnClose()
{
    OnExit();
}

void CPlanDlg::OnExit()
{
    // No question is asked when nothing is being edited or when the host is closing everything. A
    // save that is refused keeps the window open with the edit intact.
    if (mode != PLAN_EDIT_NONE && !host->IsClosingAll() &&
        Warn(L"Are you sure to exit the window?", MB_YESNO | MB_ICONQUESTION) == IDYES && !SaveCurrentMode())
        return;
    // The window is hidden, not destroyed, so leftover edit state would still be there when it is
    // next shown.
    mode = PLAN_EDIT_NONE;
    cellEditing = 0;
    editedProjectName.Empty();
    previousName.Empty();
    ShowWindow(SW_HIDE);
    host->RebuildDecoderPlanFiles();
}
