/*
 * Edits the alarm tasks, each a named list of sources with the alarm kinds ticked for them, on a
 * private copy of the engine's tasks. Opening copies them into taskMap; the combo line picks
 * currentTaskId, and each list row carries the id of its source, by which edits find their way
 * back. New or Modify opens the edit mode, in which tree nodes are turned into sources and ticks
 * are written straight into the current task. Saving hands the whole map back to the engine,
 * cancelling undoes the one edit, and closing empties the copy.
 */
#include "alarm/engine/dialogs/ConfigAlarmDlg.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "alarm/engine/AlarmConfigPrompt.h"
#include "alarm/engine/AlarmEngine.h"
#include "alarm/engine/AlarmIdTable.h"
#include "alarm/engine/dialogs/AlarmDialogCommon.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "devices/DeviceTreeDlg.h"
#include "model/FLAlarmHost.h"
#include "model/FLCursorChildren.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/FLiDms.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "res/AlarmConfigResources.h"
#include "skin/OperatorDialogs.h"
#include "skin/SkinServices.h"
#include "win/Utf.h"

namespace {

// These values index the list's columns as well as both tables below. Detect to External must stay
// next to each other and in this order, because AddSourceRow loops over that range and
// OnCheckChanged accepts a column by it.
enum TaskColumn {
    kTaskColNumber,
    kTaskColDevice,
    kTaskColChannel,
    kTaskColDetect,
    kTaskColLose,
    kTaskColCover,
    kTaskColExternal,
    kTaskColumnCount
};

// One entry for each TaskColumn, in the same order; a column added to the enum without an entry
// here would get a null title and no width. The widths add up to 520 of the list's 545, before the
// Channel column is given the rest.
constexpr DialogListColumn kTaskColumns[kTaskColumnCount] = {
    {L"NO.", 40, LVCFMT_CENTER},     {L"Device", 100, LVCFMT_LEFT}, {L"Channel", 100, LVCFMT_LEFT},
    {L"Detect", 70, LVCFMT_CENTER},  {L"Lose", 70, LVCFMT_CENTER},  {L"Cover", 70, LVCFMT_CENTER},
    {L"External", 70, LVCFMT_CENTER}};

// The alarm kind of each check column.
constexpr std::int32_t kTaskColumnMask[kTaskColumnCount] = {
    0, 0, 0, ALARM_MASK_DETECT, ALARM_MASK_LOSE, ALARM_MASK_COVER, ALARM_MASK_EXTERNAL};

// The list keeps this size whatever the dialog's layout does: OnSize and RefreshLists both set it
// again.
constexpr int kTaskListWidth = 545;
constexpr int kTaskListHeight = 382;
// The highest id that AllocTaskId may hand out.
constexpr int kTaskIdLast = 255;
// Names are limited in bytes of the ANSI code page (UTF-8), the terminating zero included.
constexpr std::size_t kTaskNameBytes = 32;

// Task-source kinds.
constexpr std::int32_t kSourceCamera = 2;
constexpr std::int32_t kSourceChannel = 3;
constexpr std::int32_t kSourceInput = 4;
constexpr std::int32_t kSourceHost = 5;
constexpr std::int32_t kSourceIdms = 7;

// The kinds a camera or a channel can raise. It serves as the source's valid mask, so Detect, Lose
// and Cover can be ticked in such a row while External stays disabled.
constexpr std::int32_t kVideoKinds = ALARM_MASK_LOSE | ALARM_MASK_COVER | ALARM_MASK_DETECT;

// Counts the entries equal to 1, so the choices 1, 0, 1 followed by zeros give 2. That number is
// the text of the row's button cell.
int IdmsChoiceCount(const tagAlarmParam& source)
{
    return static_cast<int>(std::count(source.idmsalarm, source.idmsalarm + IDMS_ALARM_TYPES, 1));
}

// Builds a source that has no id of its own yet; AppendGroup gives it one. The alarmType mask
// holds the kinds ticked at the start, the valid mask those the operator may tick at all. Each
// text is read up to 32 bytes.
tagAlarmParam NewSource(const char* id, const char* deviceName, const char* objectName, int number,
                        std::int32_t kind, std::int32_t alarmType, std::int32_t valid)
{
    tagAlarmParam source;
    CopyFixedText(source.devid, FieldText(id, 32));
    CopyFixedText(source.devname, FieldText(deviceName, 32));
    CopyFixedText(source.chlname, FieldText(objectName, 32));
    source.chlindex = number;
    source.devtype = kind;
    source.alarmtype = alarmType;
    source.valid = valid;
    return source;
}

// Appends the group when every source of it got an id; the ids of a dropped group stay taken
// until the next rebuild of the table, as any other unsaved id.
void AppendGroup(std::vector<tagAlarmParam>& group, const tagAlarmTask& task, std::vector<tagAlarmParam>& out)
{
    std::vector<tagAlarmParam> fresh;
    for (tagAlarmParam& source : group) {
        // A source is known by device id, number and kind together, so channel 1 and alarm input 1
        // of one device are two different sources. One that the task already has is passed over
        // before an id is taken for it.
        if (task.HasChannel(source.devid, source.chlindex, source.devtype))
            continue;
        source.id = AllocAlarmParamId();
        if (source.id < 0)
            return;
        fresh.push_back(source);
    }
    // Reached only when no allocation failed. Until then the sources wait in fresh, so a group
    // that runs out of ids halfway leaves nothing in out.
    out.insert(out.end(), fresh.begin(), fresh.end());
}

// Puts children in the order of their numbers, whatever order the model holds them in. The sort is
// stable, so children with equal numbers keep their order.
template <class Child>
void SortByNumber(std::vector<Child*>& children)
{
    std::stable_sort(children.begin(), children.end(),
                     [](const Child* a, const Child* b) { return a->number < b->number; });
}

// A camera is one source with number 0 that bears the device's name twice. Another device gives
// two groups, its channels and then its alarm inputs; as each is appended on its own, a failure to
// get ids for one does not drop the other. A device with 4 channels and 2 inputs, all granted and
// new to the task, adds 6 sources.
void CollectDevice(CFLDevice* device, const tagAlarmTask& task, std::vector<tagAlarmParam>& out)
{
    const char* id = device->deviceId;
    if (device->IsCamera()) {
        std::vector<tagAlarmParam> one{
            NewSource(id, device->name, device->name, 0, kSourceCamera, ALARM_MASK_DETECT, kVideoKinds)};
        AppendGroup(one, task, out);
        return;
    }
    auto channels = ChannelsOf(device);
    SortByNumber(channels);
    std::vector<tagAlarmParam> group;
    for (CFLChannel* channel : channels)
        group.push_back(NewSource(id, device->name, channel->name, channel->number, kSourceChannel, ALARM_MASK_DETECT,
                                  kVideoKinds));
    AppendGroup(group, task, out);

    auto inputs = AlarmInputsOf(device);
    SortByNumber(inputs);
    group.clear();
    // An input that the user has no alarm right for is left out before the group is formed, so it
    // neither takes an id nor shows in the list.
    for (CFLAlarm* input : inputs)
        if (device->rights.IsChannelGranted(RIGHT_BLOCK_ALARM, input->number))
            group.push_back(NewSource(id, device->name, input->name, input->number, kSourceInput, ALARM_MASK_EXTERNAL,
                                      ALARM_MASK_EXTERNAL));
    AppendGroup(group, task, out);
}

void CollectIdms(CFLiDms* idms, const tagAlarmTask& task, std::vector<tagAlarmParam>& out)
{
    auto channels = CursorChildren(idms, &CFLiDms::FirstChannelId, &CFLiDms::GetChannel, &CFLiDms::NextChannel,
                                   &CFLiDms::IsChannelCursorValid);
    SortByNumber(channels);
    std::vector<tagAlarmParam> group;
    for (CFLiDmsChannel* channel : channels)
        group.push_back(NewSource(idms->idmsId, idms->name, channel->name, channel->number, kSourceIdms,
                                  ALARM_MASK_EXTERNAL, ALARM_MASK_EXTERNAL));
    AppendGroup(group, task, out);
}

// Walks the tree depth first: the sources of the departments below come before the node's own
// devices, alarm hosts and iDMS. The order in which sources are collected is the order of the new
// rows. Each device, host and iDMS forms groups of its own, so a failed allocation drops only the
// group it happens in.
void CollectContainer(CFLXmlNode* node, const tagAlarmTask& task, std::vector<tagAlarmParam>& out)
{
    for (CFLDepartment* department : DepartmentsOf(node))
        CollectContainer(department, task, out);
    for (CFLDevice* device : DevicesOf(node))
        CollectDevice(device, task, out);
    for (CFLAlarmHost* host : AlarmHostsOf(node)) {
        std::vector<tagAlarmParam> one{NewSource(host->hostId, host->name, host->name, host->extraNumber1, kSourceHost,
                                                 ALARM_MASK_EXTERNAL, ALARM_MASK_EXTERNAL)};
        AppendGroup(one, task, out);
    }
    for (CFLiDms* idms : IDmsOf(node))
        CollectIdms(idms, task, out);
}

}  // namespace

BEGIN_MESSAGE_MAP(CConfigAlarmDlg, CDialog)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_BN_CLICKED(IDC_ALARMTASK_NEW, &CConfigAlarmDlg::OnNewTask)
ON_BN_CLICKED(IDC_ALARMTASK_MODIFY, &CConfigAlarmDlg::OnModifyTask)
ON_BN_CLICKED(IDC_ALARMTASK_DELETE, &CConfigAlarmDlg::OnDeleteTask)
ON_BN_CLICKED(IDC_ALARMTASK_ADD, &CConfigAlarmDlg::OnAddSources)
ON_BN_CLICKED(IDC_ALARMTASK_REMOVE, &CConfigAlarmDlg::OnRemoveSources)
ON_BN_CLICKED(IDC_ALARMTASK_SAVE, &CConfigAlarmDlg::OnSaveTask)
ON_BN_CLICKED(IDC_ALARMTASK_CANCEL, &CConfigAlarmDlg::OnCancelEdit)
ON_BN_CLICKED(IDC_ALARMTASK_EXIT, &CConfigAlarmDlg::OnExit)
ON_CBN_SELCHANGE(IDC_ALARMTASK_COMBO, &CConfigAlarmDlg::OnTaskSelChange)
ON_NOTIFY(NM_DBLCLK, IDC_ALARMTASK_TREE, &CConfigAlarmDlg::OnTreeDblClick)
ON_NOTIFY(TVN_GETINFOTIPW, IDC_ALARMTASK_TREE, &CConfigAlarmDlg::OnTreeInfoTip)
ON_MESSAGE(WM_DEVICE_LIST_CHANGED, &CConfigAlarmDlg::OnDeviceListChanged)
ON_MESSAGE(WM_PLIST_CHECK_CHANGED, &CConfigAlarmDlg::OnCheckChanged)
ON_MESSAGE(WM_PLIST_BUTTON_CLICK, &CConfigAlarmDlg::OnButtonCell)
END_MESSAGE_MAP()

CConfigAlarmDlg::CConfigAlarmDlg() = default;

// Both windows are destroyed here, while the members their handlers use still exist. The chooser
// goes first because this dialog is its parent.
CConfigAlarmDlg::~CConfigAlarmDlg()
{
    if (idmsChooser.GetSafeHwnd() != nullptr)
        idmsChooser.DestroyWindow();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// The order matters. CDialog::Create runs OnInitDialog before it returns, and that already needs
// the host; the resources have to be registered before the dialog template is looked up.
BOOL CConfigAlarmDlg::Create(CWnd* parent, IAlarmConfigHost* configHost)
{
    host = configHost;
    RegisterAlarmConfigResources();
    return CDialog::Create(IDD_CONFIG_ALARM, parent);
}

void CConfigAlarmDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ALARMTASK_COMBO, taskCombo);
    DDX_Control(dx, IDC_ALARMTASK_NAME_EDIT, nameEdit);
    DDX_Control(dx, IDC_ALARMTASK_TREE, tree);
    DDX_Control(dx, IDC_ALARMTASK_LIST, list);
}

int CConfigAlarmDlg::OnCreate(LPCREATESTRUCT create)
{
    return CDialog::OnCreate(create);
}

BOOL CConfigAlarmDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the combo, edit, tree and list members to
    // their controls. Nothing below may use them before it.
    CDialog::OnInitDialog();
    PrepareTreeAndList(this, host, tree, list);
    list.SetHeaderColors(kDialogListHeaderColour, list.headerTextColor);
    InsertDialogListColumns(list, kTaskColumns, kTaskColumnCount, 8);
    // The channel's name takes the list's whole width left; a longer one shows whole in a tip.
    list.GiveRoomTo(kTaskColChannel);
    list.ShowCutTextsInTips();
    nameEdit.ShowWindow(SW_HIDE);
    return TRUE;
}

void CConfigAlarmDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // Sizing messages can arrive while the dialog is still being created, before the list member
    // is attached to its control.
    if (list.GetSafeHwnd() != nullptr)
        list.SetWindowPos(nullptr, 0, 0, kTaskListWidth, kTaskListHeight, SWP_NOMOVE | SWP_NOZORDER);
}

int CConfigAlarmDlg::Warn(const wchar_t* key, UINT type)
{
    return SkinPrompt(this, key, type);
}

// Looks the task up anew on each call and gives null when currentTaskId is -1 or names a task no
// longer in the map, so each caller has to check the result.
tagAlarmTask* CConfigAlarmDlg::CurrentTask()
{
    auto found = taskMap.find(currentTaskId);
    return found != taskMap.end() ? &found->second : nullptr;
}

// ---- opening and the lists ----

void CConfigAlarmDlg::Open()
{
    if (host == nullptr || host->AlarmEngine() == nullptr)
        return;
    // The window is shown before the lists are filled, because SelectTask does nothing while the
    // dialog is invisible; the other way round no task would be selected.
    OpenOrRaise(GetSafeHwnd(), [this] {
        taskMap.clear();
        host->AlarmEngine()->GetTasks(taskMap);
        PlaceDialogOver(this, host->CentreWindow(), 837, 551);
        ShowWindow(SW_SHOW);
        RefreshLists();
    });
}

void CConfigAlarmDlg::ClearLists()
{
    list.DeleteAllRows();
    taskCombo.ResetContent();
}

// The task's id travels as the line's item data. Selection and deletion read it from there, so a
// line's position need not match the id.
void CConfigAlarmDlg::AddTaskLine(const tagAlarmTask& task)
{
    const int line = taskCombo.AddString(WideText(task.name));
    taskCombo.SetItemData(line, static_cast<DWORD_PTR>(task.id));
}

void CConfigAlarmDlg::RefreshLists()
{
    // Asks the engine to rebuild the table of source ids, which frees the ids taken for sources
    // that were never saved.
    if (host != nullptr && host->AlarmEngine() != nullptr)
        host->AlarmEngine()->PostCommand(ALARM_CMD_REBUILD_SOURCE_IDS, 0, 0);
    ClearLists();
    for (const auto& [id, task] : taskMap)
        AddTaskLine(task);
    if (taskMap.empty())
        ShowNoTaskButtons();
    else
        SelectTask(host != nullptr ? host->SelectedTaskId() : -1, 1);
    LeaveEditMode();
    list.SetWindowPos(nullptr, 0, 0, kTaskListWidth, kTaskListHeight, SWP_NOMOVE | SWP_NOZORDER);
}

// Fills the combo again from the working copy and keeps the current task selected. The line just
// added is taken to be the last one, which holds as long as the combo does not sort. Afterwards
// each task is marked as saved.
void CConfigAlarmDlg::ReloadTaskCombo()
{
    list.DeleteAllRows();
    taskCombo.ResetContent();
    for (const auto& [id, task] : taskMap) {
        AddTaskLine(task);
        if (id == currentTaskId)
            taskCombo.SetCurSel(taskCombo.GetCount() - 1);
    }
    ShowTaskChannels(currentTaskId);
    for (auto& [id, task] : taskMap)
        task.change = CONFIG_SAVED;
}

// Keeps the working copy and the engine in step. An id that the working copy does not hold is
// ignored, and then the engine is not told either.
void CConfigAlarmDlg::SetTaskRunning(int taskId, int on)
{
    auto found = taskMap.find(taskId);
    if (found == taskMap.end())
        return;
    found->second.used = on;
    if (host != nullptr && host->AlarmEngine() != nullptr)
        host->AlarmEngine()->PostCommand(ALARM_CMD_TASK_RUNNING, taskId, on);
}

// Brings the list, the buttons and the edit controls in line with currentTaskId, which must be set
// before the call. A task with unsaved changes opens in edit mode with New, Modify and Delete
// disabled; another one opens for viewing.
void CConfigAlarmDlg::FollowSelectedLine()
{
    ShowTaskChannels(currentTaskId);
    const tagAlarmTask* task = CurrentTask();
    if (task != nullptr && task->change == CONFIG_CHANGED) {
        EnableTaskButtons(false);
        EnterEditMode();
    } else {
        EnableTaskButtons(true);
        LeaveEditMode();
    }
}

// With force 0 a call for the task already shown does nothing; any other value loads it again. An
// invisible dialog or an empty combo leaves the selection alone.
void CConfigAlarmDlg::SelectTask(int taskId, int force)
{
    if (!IsWindowVisible() || (taskId == currentTaskId && force == 0))
        return;
    if (taskCombo.GetCount() == 0)
        return;
    const int line = ComboLineOf(taskCombo, taskId);
    taskCombo.SetCurSel(line);
    // The id is read back from the line rather than taken from the parameter, so the current task
    // is the one the combo shows.
    currentTaskId = static_cast<int>(taskCombo.GetItemData(line));
    FollowSelectedLine();
}

void CConfigAlarmDlg::OnTaskSelChange()
{
    const int line = taskCombo.GetCurSel();
    if (line < 0)
        return;
    currentTaskId = static_cast<int>(taskCombo.GetItemData(line));
    FollowSelectedLine();
}

void CConfigAlarmDlg::ShowTaskChannels(int taskId)
{
    list.DeleteAllRows();
    auto found = taskMap.find(taskId);
    if (found == taskMap.end())
        return;
    int row = 0;
    // The row number moves on only when a row was made. With three sources whose second device is
    // gone, the first and third stand in rows 0 and 1, so a row is no index into channels.
    for (tagAlarmParam& source : found->second.channels)
        if (AddSourceRow(source, row))
            ++row;
}

// Shows a source under its present names, looked up in the organization cache by kind. Returns
// false and adds no row when there is no cache or when the device, alarm host or iDMS is not
// found. The row must be the list's next free one.
bool CConfigAlarmDlg::AddSourceRow(tagAlarmParam& source, int row)
{
    COrganizationCache* cache = host != nullptr ? host->OrganizationCache() : nullptr;
    if (cache == nullptr)
        return false;
    std::string deviceName;
    // The stored name is the fallback: it stays when the device is found but its channel or input
    // is not.
    std::string objectName = std::string(FieldText(source.chlname));
    if (source.devtype == kSourceIdms) {
        CFLiDms* idms = cache->FindIDms(source.devid);
        if (idms == nullptr)
            return false;
        deviceName = FieldText(idms->name);
        if (CFLiDmsChannel* channel = cache->FindIDmsChannel(idms, source.chlindex))
            objectName = FieldText(channel->name);
    } else if (source.devtype == kSourceHost) {
        CFLAlarmHost* alarmHost = cache->FindAlarmHost(source.devid);
        if (alarmHost == nullptr)
            return false;
        deviceName = FieldText(alarmHost->name);
        objectName = deviceName;
    } else {
        CFLDevice* device = cache->FindDevice(source.devid);
        if (device == nullptr)
            return false;
        deviceName = FieldText(device->name);
        if (source.devtype == kSourceInput) {
            if (CFLAlarm* input = cache->FindDeviceAlarm(device, source.chlindex))
                objectName = FieldText(input->name);
        } else if (source.devtype == kSourceChannel) {
            if (CFLChannel* channel = cache->FindDeviceChannel(device, source.chlindex))
                objectName = FieldText(channel->name);
        } else {
            objectName = deviceName;
        }
    }
    // The names go back into the caller's source, so renamed devices and channels are also renamed
    // in the task and are handed to the engine with the next save.
    CopyFixedText(source.devname, deviceName);
    CopyFixedText(source.chlname, objectName);

    CString number;
    number.Format(L"%d", row + 1);
    list.InsertItem(row, number);
    list.SetItemText(row, kTaskColDevice, AnsiText(source.devname));
    list.SetItemText(row, kTaskColChannel, AnsiText(source.chlname));
    const bool idms = source.devtype == kSourceIdms;
    for (int column = kTaskColDetect; column <= kTaskColExternal; ++column) {
        // An iDMS row has a button with the number of choices in this column instead of a check
        // box; it is set after the loop.
        if (idms && column == kTaskColExternal)
            continue;
        list.SetCheckCell(row, column, (source.alarmtype & kTaskColumnMask[column]) != 0 ? 1 : 0);
        list.SetCheckCellEnabled(row, column, (source.valid & kTaskColumnMask[column]) != 0 ? 1 : 0);
    }
    if (idms) {
        CString count;
        count.Format(L"%d", IdmsChoiceCount(source));
        list.SetButtonCell(row, kTaskColExternal, L"", count);
    }
    // The id ties the row to its source. The tick, button and remove handlers find the source
    // through it, never by position.
    list.SetItemData(row, static_cast<DWORD_PTR>(source.id));
    return true;
}

// Takes over the iDMS choices for the source shown in a row, and renews the count on its button. A
// row that is out of range, or whose source the current task does not hold, changes nothing.
void CConfigAlarmDlg::SetIdmsChoices(const char* choices, int count, int row)
{
    tagAlarmTask* task = CurrentTask();
    if (task == nullptr || row < 0 || row >= list.GetItemCount())
        return;
    const int id = static_cast<int>(list.GetItemData(row));
    for (tagAlarmParam& source : task->channels) {
        if (source.id != id)
            continue;
        // Keeps the copy inside the source's field: a count of -1 copies nothing, and one above
        // IDMS_ALARM_FIELD is cut to it. Entries after the last one copied keep their old values.
        const int n = std::clamp(count, 0, IDMS_ALARM_FIELD);
        std::copy(choices, choices + n, source.idmsalarm);
        CString text;
        text.Format(L"%d", IdmsChoiceCount(source));
        list.SetButtonCell(row, kTaskColExternal, L"", text);
        list.RedrawItems(row, row);
        return;
    }
}

// ---- control states ----

void CConfigAlarmDlg::EnableTaskButtons(bool enable)
{
    for (int id : {IDC_ALARMTASK_NEW, IDC_ALARMTASK_MODIFY, IDC_ALARMTASK_DELETE})
        GetDlgItem(id)->EnableWindow(enable ? TRUE : FALSE);
}

void CConfigAlarmDlg::ShowNoTaskButtons()
{
    GetDlgItem(IDC_ALARMTASK_NEW)->EnableWindow(TRUE);
    GetDlgItem(IDC_ALARMTASK_MODIFY)->EnableWindow(FALSE);
    GetDlgItem(IDC_ALARMTASK_DELETE)->EnableWindow(FALSE);
}

void CConfigAlarmDlg::EnterEditMode()
{
    ShowEditMode(this, EditControls(), true);
}

void CConfigAlarmDlg::LeaveEditMode()
{
    ShowEditMode(this, EditControls(), false);
}

EditModeControls CConfigAlarmDlg::EditControls()
{
    return {IDC_ALARMTASK_ADD, IDC_ALARMTASK_REMOVE, IDC_ALARMTASK_SAVE, IDC_ALARMTASK_CANCEL, taskCombo, nameEdit};
}

// ---- new, modify, delete ----

int CConfigAlarmDlg::AllocTaskId(const AlarmTaskMap& tasks)
{
    return FirstFreeId(tasks, kTaskIdLast);
}

CString CConfigAlarmDlg::NewTaskName(const AlarmTaskMap& tasks, int id)
{
    return FirstFreeName(tasks, TranslateSkinText(L"Subzone"), id);
}

// The new task enters the working copy at once, marked as changed, with a free id and a name not
// yet used. Nothing reaches the engine before the save, and OnCancelEdit takes the task out again.
void CConfigAlarmDlg::OnNewTask()
{
    list.DeleteAllRows();
    const int id = AllocTaskId(taskMap);
    if (id < 0)
        return;
    tagAlarmTask task;
    task.id = id;
    CopyFixedText(task.name, std::wstring_view(NewTaskName(taskMap, id).GetString()));
    task.change = CONFIG_CHANGED;
    taskMap[id] = task;
    AddTaskLine(task);
    taskCombo.SetCurSel(taskCombo.GetCount() - 1);
    currentTaskId = id;
    editMode = ALARMTASK_EDIT_NEW;
    EnableTaskButtons(false);
    EnterEditMode();
}

void CConfigAlarmDlg::OnModifyTask()
{
    if (host != nullptr && host->IsTaskRunning(currentTaskId)) {
        Warn(L"Alarmtask is running!");
        return;
    }
    tagAlarmTask* task = CurrentTask();
    if (taskCombo.GetCurSel() < 0 || task == nullptr)
        return;
    // Copied before the task is marked as changed, so a cancel brings back the old change mark
    // together with the name and the sources.
    savedTask = *task;
    task->change = CONFIG_CHANGED;
    editMode = ALARMTASK_EDIT_MODIFY;
    EnableTaskButtons(false);
    EnterEditMode();
}

// The entry stays in the map, emptied and marked, so that the save that follows still finds the
// task that was deleted.
void CConfigAlarmDlg::MarkTaskDeleted(int taskId)
{
    auto found = taskMap.find(taskId);
    if (found == taskMap.end())
        return;
    found->second.channels.clear();
    found->second.change = CONFIG_DELETED;
}

void CConfigAlarmDlg::OnDeleteTask()
{
    if (host != nullptr && host->IsTaskRunning(currentTaskId)) {
        Warn(L"Alarmtask is running!");
        return;
    }
    const int line = taskCombo.GetCurSel();
    if (line < 0)
        return;
    if (Warn(L"Are you sure to delete the task?", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        list.DeleteAllRows();
        MarkTaskDeleted(static_cast<int>(taskCombo.GetItemData(line)));
        taskCombo.DeleteString(line);
        // Set before the save, which by this mode skips the name checks and writes the deletion to
        // the operation log.
        editMode = ALARMTASK_EDIT_DELETE;
        OnSaveTask();
    }
    if (taskCombo.GetCount() == 0) {
        ShowNoTaskButtons();
        taskCombo.SetWindowText(L"");
        currentTaskId = -1;
    } else {
        // The deleted line is gone, so the last one left becomes current and its sources are
        // listed.
        const int last = taskCombo.GetCount() - 1;
        taskCombo.SetCurSel(last);
        currentTaskId = static_cast<int>(taskCombo.GetItemData(last));
        ShowTaskChannels(currentTaskId);
        EnableTaskButtons(true);
    }
    LeaveEditMode();
}

// ---- sources ----

void CConfigAlarmDlg::CollectSources(CFLXmlNode* node, const tagAlarmTask& task, std::vector<tagAlarmParam>& out)
{
    if (node == nullptr)
        return;
    switch (node->GetNodeType()) {
    case FL_NODE_ORGANIZATION:
    case FL_NODE_DEPARTMENT:
        CollectContainer(node, task, out);
        break;
    case FL_NODE_DEVICE:
        CollectDevice(static_cast<CFLDevice*>(node), task, out);
        break;
    case FL_NODE_CHANNEL:
        // The source needs the id and name of its device, which only the parent has. A channel
        // that does not lie directly under a device is passed over.
        if (node->parent != nullptr && node->parent->GetNodeType() == FL_NODE_DEVICE) {
            auto* device = static_cast<CFLDevice*>(node->parent);
            auto* channel = static_cast<CFLChannel*>(node);
            std::vector<tagAlarmParam> one{NewSource(device->deviceId, device->name, channel->name, channel->number,
                                                     kSourceChannel, ALARM_MASK_DETECT, kVideoKinds)};
            AppendGroup(one, task, out);
        }
        break;
    case FL_NODE_ALARM:
        if (node->parent != nullptr && node->parent->GetNodeType() == FL_NODE_DEVICE) {
            auto* device = static_cast<CFLDevice*>(node->parent);
            auto* input = static_cast<CFLAlarm*>(node);
            std::vector<tagAlarmParam> one{NewSource(device->deviceId, device->name, input->name, input->number,
                                                     kSourceInput, ALARM_MASK_EXTERNAL, ALARM_MASK_EXTERNAL)};
            AppendGroup(one, task, out);
        }
        break;
    case FL_NODE_ALARMHOST: {
        auto* alarmHost = static_cast<CFLAlarmHost*>(node);
        std::vector<tagAlarmParam> one{NewSource(alarmHost->hostId, alarmHost->name, alarmHost->name,
                                                 alarmHost->extraNumber1, kSourceHost, ALARM_MASK_EXTERNAL,
                                                 ALARM_MASK_EXTERNAL)};
        AppendGroup(one, task, out);
        break;
    }
    case FL_NODE_IDMS:
        CollectIdms(static_cast<CFLiDms*>(node), task, out);
        break;
    case FL_NODE_IDMSCHANNEL:
        if (node->parent != nullptr && node->parent->GetNodeType() == FL_NODE_IDMS) {
            auto* idms = static_cast<CFLiDms*>(node->parent);
            auto* channel = static_cast<CFLiDmsChannel*>(node);
            std::vector<tagAlarmParam> one{NewSource(idms->idmsId, idms->name, channel->name, channel->number,
                                                     kSourceIdms, ALARM_MASK_EXTERNAL, ALARM_MASK_EXTERNAL)};
            AppendGroup(one, task, out);
        }
        break;
    default:
        break;
    }
}

void CConfigAlarmDlg::AddNodeSources(HTREEITEM item, bool moveSelection)
{
    tagAlarmTask* task = CurrentTask();
    if (task == nullptr)
        return;
    task->change = CONFIG_CHANGED;
    if (item == nullptr) {
        Warn(L"Please select device");
        return;
    }
    CFLXmlNode* node = tree.TreeNode(item);
    if (node == nullptr)
        return;
    std::vector<tagAlarmParam> collected;
    CollectSources(node, *task, collected);
    if (collected.empty()) {
        Warn(L"The Channel is exist!");
        return;
    }
    // Clears the old selection, so that afterwards exactly the rows added now are selected.
    for (int row = 0; row < list.GetItemCount(); ++row)
        list.SetItemState(row, 0, LVIS_SELECTED);
    for (tagAlarmParam& source : collected) {
        const int row = list.GetItemCount();
        // A source that cannot be shown is not put into the task either. For the others,
        // AddSourceRow has already written the present names into the source before it is copied
        // into the task.
        if (!AddSourceRow(source, row))
            continue;
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        task->channels.push_back(source);
    }
    if (list.GetItemCount() > 0)
        list.EnsureVisible(list.GetItemCount() - 1, FALSE);
    // Moving on to the next sibling lets the operator add a run of nodes by pressing Add
    // repeatedly. A double click passes false and leaves the selection where it is.
    if (moveSelection)
        if (HTREEITEM next = tree.GetNextSiblingItem(item))
            tree.SelectItem(next);
}

void CConfigAlarmDlg::OnAddSources()
{
    AddNodeSources(tree.GetSelectedItem(), true);
}

void CConfigAlarmDlg::OnTreeDblClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // Double clicks add sources only during an edit. The test relies on the three edit modes
    // having consecutive values from new to delete.
    if (editMode < ALARMTASK_EDIT_NEW || editMode > ALARMTASK_EDIT_DELETE)
        return;
    CPoint point;
    GetCursorPos(&point);
    tree.ScreenToClient(&point);
    UINT flags = 0;
    HTREEITEM item = tree.HitTest(point, &flags);
    // The item under the cursor must be the selected one and have no children. A double click on a
    // node with children opens or closes it, and must not add everything below it as well.
    if (item == nullptr || item != tree.GetSelectedItem() || tree.GetChildItem(item) != nullptr)
        return;
    AddNodeSources(item, false);
}

void CConfigAlarmDlg::OnRemoveSources()
{
    tagAlarmTask* task = CurrentTask();
    if (task == nullptr)
        return;
    int lowest = -1;
    // Goes from the bottom up, so removing a row does not shift those still to be visited, and
    // lowest ends as the topmost row removed. With rows 1 and 3 of five selected, row 3 goes
    // first, then row 1, and lowest is 1.
    for (int row = list.GetItemCount() - 1; row >= 0; --row) {
        if ((list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) == 0)
            continue;
        const int id = static_cast<int>(list.GetItemData(row));
        auto found = std::find_if(task->channels.begin(), task->channels.end(),
                                  [id](const tagAlarmParam& source) { return source.id == id; });
        if (found == task->channels.end())
            continue;
        task->channels.erase(found);
        task->change = CONFIG_CHANGED;
        list.RemoveRow(row, 1);
        lowest = row;
    }
    if (lowest < 0) {
        Warn(L"please select one channel to remove!");
        return;
    }
    // Rows above the topmost removed one keep their numbers; only those from there on are numbered
    // again.
    for (int row = lowest; row < list.GetItemCount(); ++row) {
        CString number;
        number.Format(L"%d", row + 1);
        list.SetItemText(row, kTaskColNumber, number);
    }
    const int count = list.GetItemCount();
    // Selects the row that moved up into the gap, or the last one when the end was cut off: with
    // row 3 of four removed, row 2 is selected. Pressing Remove again then goes on from there.
    if (count > 0)
        list.SetItemState(std::min(lowest, count - 1), LVIS_SELECTED, LVIS_SELECTED);
}

LRESULT CConfigAlarmDlg::OnCheckChanged(WPARAM cell, LPARAM state)
{
    // The notified row, not the first selected one: a tick may land on a row that is not selected.
    const int row = static_cast<int>(cell & 0xFFFF);
    // The row is in the low 16 bits and the column in the high 16. A cell value of 0x00050002
    // means row 2, column 5, so the tick sets or clears ALARM_MASK_COVER in that row's source.
    const int column = static_cast<int>((cell >> 16) & 0xFFFF);
    tagAlarmTask* task = CurrentTask();
    if (task == nullptr || row >= list.GetItemCount() || column < kTaskColDetect || column > kTaskColExternal)
        return 0;
    const int id = static_cast<int>(list.GetItemData(row));
    for (tagAlarmParam& source : task->channels)
        if (source.id == id) {
            if (state != 0)
                source.alarmtype |= kTaskColumnMask[column];
            else
                source.alarmtype &= ~kTaskColumnMask[column];
        }
    return 0;
}

// Opens the iDMS chooser for a row, only during an edit. The column is not read, since the only
// button cells this dialog sets are those of the External column in iDMS rows.
LRESULT CConfigAlarmDlg::OnButtonCell(WPARAM cell, LPARAM)
{
    if (editMode == ALARMTASK_EDIT_NONE)
        return 0;
    const int row = static_cast<int>(cell & 0xFFFF);
    tagAlarmTask* task = CurrentTask();
    if (task == nullptr || row >= list.GetItemCount())
        return 0;
    const int id = static_cast<int>(list.GetItemData(row));
    auto found = std::find_if(task->channels.begin(), task->channels.end(),
                              [id](const tagAlarmParam& source) { return source.id == id; });
    if (found == task->channels.end())
        return 0;
    // The chooser is created at the first use and then kept; later clicks only load it with the
    // choices of another row.
    if (idmsChooser.GetSafeHwnd() == nullptr && !idmsChooser.Create(this, this, nullptr))
        return 0;
    idmsChooser.ShowTaskChoices(found->idmsalarm, row);
    PlaceDialogOver(&idmsChooser, GetSafeHwnd(), 251, 223);
    idmsChooser.ShowWindow(SW_SHOW);
    if (host != nullptr)
        host->RegisterPopupWindow(idmsChooser.GetSafeHwnd());
    return 0;
}

// ---- save, cancel, close ----

void CConfigAlarmDlg::OnSaveTask()
{
    if (host != nullptr && host->IsTaskRunning(currentTaskId)) {
        Warn(L"Alarmtask is running!");
        return;
    }
    CString name;
    nameEdit.GetWindowText(name);
    // A deletion skips both name checks, so that the text in the name field cannot stop it.
    if (editMode != ALARMTASK_EDIT_DELETE) {
        // The size counts UTF-8 bytes without the terminating zero, so 31 is the longest that
        // fits. Ten characters of three bytes make 30 and pass; eleven make 33 and are refused.
        if (WideToUtf8(name.GetString()).size() >= kTaskNameBytes) {
            Warn(L"The alarmtask name is too long!");
            nameEdit.SetFocus();
            return;
        }
        if (NameTakenByOther(taskMap, currentTaskId, name)) {
            Warn(L"This alarmtask exists!");
            nameEdit.SetFocus();
            return;
        }
    }
    const CString logName = SettleEditedItems(taskMap, name);
    // Looked up only after SettleEditedItems has worked on the map; when the current task is no
    // longer there, nothing is renamed.
    if (tagAlarmTask* task = CurrentTask()) {
        CopyFixedText(task->name, std::wstring_view(name.GetString()));
        RenameSelectedLine(taskCombo, name, task->id);
    }

    if (host != nullptr && host->AlarmEngine() != nullptr) {
        CAlarmEngine* engine = host->AlarmEngine();
        // A task started or stopped elsewhere while the dialog was open keeps that state.
        AlarmTaskMap current;
        engine->GetTasks(current);
        for (auto& [id, task] : taskMap)
            if (auto held = current.find(id); held != current.end()) {
                task.used = held->second.used;
                task.show = held->second.show;
            }
        // The engine gets the whole working copy, not just the edited task, and gets it before the
        // save command is posted.
        engine->SetTasks(taskMap);
        engine->PostCommand(ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_TASKS, 0);
    }
    // The edit mode decides which entry the operation log gets, so it may be reset only after
    // this. A save outside an edit writes no entry.
    switch (editMode) {
    case ALARMTASK_EDIT_NEW:
        PostNamedOperationLog(host, LOGIC_CMD_LOG_NEW_ALARM_CONFIG, L"New config", logName);
        break;
    case ALARMTASK_EDIT_MODIFY:
        PostNamedOperationLog(host, LOGIC_CMD_LOG_MODIFY_ALARM_CONFIG, L"Modify config", logName);
        break;
    case ALARMTASK_EDIT_DELETE:
        PostNamedOperationLog(host, LOGIC_CMD_LOG_DELETE_ALARM_CONFIG, L"Delete config", logName);
        break;
    default:
        break;
    }
    editMode = ALARMTASK_EDIT_NONE;
    EnableTaskButtons(true);
    LeaveEditMode();
}

// Undoes the edit in the working copy only, as the engine has not seen it: a new task is erased
// with its combo line, a modified one is replaced by the copy that OnModifyTask took.
void CConfigAlarmDlg::OnCancelEdit()
{
    if (editMode == ALARMTASK_EDIT_NEW) {
        const int line = taskCombo.GetCurSel();
        if (line >= 0) {
            const int id = static_cast<int>(taskCombo.GetItemData(line));
            if (taskMap.erase(id) != 0)
                taskCombo.DeleteString(line);
        }
    } else if (editMode == ALARMTASK_EDIT_MODIFY) {
        taskMap[currentTaskId] = savedTask;
    }
    editMode = ALARMTASK_EDIT_NONE;
    LeaveEditMode();
    if (taskCombo.GetCount() > 0) {
        // Forced, because the task selected may be the one just restored, whose rows still show
        // the abandoned edit.
        SelectTask(host != nullptr ? host->SelectedTaskId() : -1, 1);
    } else {
        list.DeleteAllRows();
        currentTaskId = -1;
        ShowNoTaskButtons();
    }
}

void CConfigAlarmDlg::CloseDialog()
{
    // While all dialogs are being closed, no question is asked and unsaved changes are dropped.
    if (AnyItemChanged(taskMap) && !g_bClosingDialogs) {
        CAlarmConfigPrompt prompt;
        if (Warn(L"Do you save this alarmtask?", MB_YESNO | MB_ICONQUESTION) == IDYES) {
            if (host != nullptr && host->IsTaskRunning(currentTaskId)) {
                Warn(L"Alarmtask is running!");
                // Leaves the dialog open with its changes, since a running task cannot be saved.
                return;
            }
            OnSaveTask();
        }
    }
    if (host != nullptr && host->AlarmEngine() != nullptr)
        host->AlarmEngine()->PostCommand(ALARM_CMD_REBUILD_SOURCE_IDS, 0, 0);
    // Whatever was not saved goes with the working copy; the next Open reads the tasks from the
    // engine again. The window is only hidden, so its controls and the tree are kept.
    taskMap.clear();
    editMode = ALARMTASK_EDIT_NONE;
    currentTaskId = -1;
    ClearLists();
    LeaveEditMode();
    ShowWindow(SW_HIDE);
}

void CConfigAlarmDlg::OnExit()
{
    CloseDialog();
}

void CConfigAlarmDlg::OnClose()
{
    CloseDialog();
}

// ---- the tree ----

LRESULT CConfigAlarmDlg::OnDeviceListChanged(WPARAM, LPARAM)
{
    if (treeFill.FillNow(*this, tree) && tree.GetSafeHwnd() != nullptr)
        FillAlarmDialogTree(tree, 8);
    return 0;
}

void CConfigAlarmDlg::OnWindowPosChanged(WINDOWPOS* pos)
{
    CDialog::OnWindowPosChanged(pos);
    if (treeFill.Shown(pos) && tree.GetSafeHwnd() != nullptr)
        FillAlarmDialogTree(tree, 8);
}

void CConfigAlarmDlg::OnTreeInfoTip(NMHDR* header, LRESULT* result)
{
    AnswerTreeInfoTip(tree, header, result);
}
