/*
 * Runs the editor in which tasks of the monitor plan are viewed, created, changed and deleted. The
 * working copy of a task is entries, covering its windows, but the rows of the shown tab live in
 * the list control and are the newer ones while editing. StoreWindowChannels therefore copies them
 * back before a tab or layout change, the default spread and a save, and ShowWindowChannels fills
 * the list again. Edits stay in this copy until SaveCurrentMode writes them to the plan, while a
 * deletion goes to the plan directly. editMode tells a new task from a changed one, and editing
 * opens the tree and cell actions.
 */
#include "live/TaskDlg.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "corvex/LogicCodes.h"
#include "devices/DeviceTreeDlg.h"
#include "live/TaskRunner.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "devices/OrganizationTreeFill.h"
#include "model/XMLMonitorScheme.h"
#include "skin/SkinServices.h"
#include "win/Utf.h"

namespace {

// The values are the column indexes of the list and the positions in kTaskColumns, so both must
// change together. The number column must stay first, because SwapRows exchanges the columns from
// kTaskColDevice on.
enum TaskColumn {
    kTaskColNumber,
    kTaskColDevice,
    kTaskColChannel,
    kTaskColId,
    kTaskColDwell,
    kTaskColPreset,
    kTaskColStream,
    kTaskColumnCount
};

// The title is a text key that is translated when the column is inserted; the width is in pixels.
struct ColumnSpec {
    const wchar_t* title;
    int width;
};
// "Channel Name" wider than laid out to show whole; the stop time gives the pixels up.
constexpr ColumnSpec kTaskColumns[kTaskColumnCount] = {{L"NO.", 50},       {L"DeviceName", 80},   {L"ChannelName", 92},
                                                       {L"ChannelID", 80}, {L"StopTime(s)", 128}, {L"StopPos", 100},
                                                       {L"MaLiu", 70}};

// The device tree of the editor: departments, devices and channels.
constexpr int kTreePurpose = 2;
constexpr int kTreeKinds = 1;
constexpr int kTreeStreamMask = 256;

// The range in seconds that the dwell cell editor is given; the default of 20 for a new entry lies
// inside it.
constexpr int kDwellMinimum = 10;
constexpr int kDwellMaximum = 3600;

// The buttons that change the channel lists; enabled only while editing.
constexpr int kListButtons[] = {IDC_TASK_ADD, IDC_TASK_REMOVE, IDC_TASK_UP, IDC_TASK_DOWN, IDC_TASK_CLEAR};

CString Number(int value)
{
    CString text;
    text.Format(L"%d", value);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTaskDlg, CDialog)
ON_WM_CLOSE()
ON_WM_WINDOWPOSCHANGED()
ON_BN_CLICKED(IDC_TASK_EXIT, &CTaskDlg::OnExit)
ON_BN_CLICKED(IDC_TASK_NEW, &CTaskDlg::OnNewTask)
ON_BN_CLICKED(IDC_TASK_MODIFY, &CTaskDlg::OnModifyTask)
ON_BN_CLICKED(IDC_TASK_DELETE, &CTaskDlg::OnDeleteTask)
ON_BN_CLICKED(IDC_TASK_SAVE, &CTaskDlg::OnSaveTask)
ON_BN_CLICKED(IDC_TASK_CANCEL, &CTaskDlg::OnCancelEdit)
ON_CBN_SELCHANGE(IDC_TASK_LAYOUT, &CTaskDlg::OnLayoutChange)
ON_CBN_SELCHANGE(IDC_TASK_COMBO, &CTaskDlg::OnTaskSelChange)
ON_CBN_DROPDOWN(IDC_TASK_COMBO, &CTaskDlg::OnTaskComboDropDown)
ON_NOTIFY(TCN_SELCHANGING, IDC_TASK_TABS, &CTaskDlg::OnTabSelChanging)
ON_NOTIFY(TCN_SELCHANGE, IDC_TASK_TABS, &CTaskDlg::OnTabSelChange)
ON_BN_CLICKED(IDC_TASK_ADD, &CTaskDlg::OnAddChannels)
ON_BN_CLICKED(IDC_TASK_REMOVE, &CTaskDlg::OnRemoveChannels)
ON_BN_CLICKED(IDC_TASK_UP, &CTaskDlg::OnMoveUp)
ON_BN_CLICKED(IDC_TASK_DOWN, &CTaskDlg::OnMoveDown)
ON_BN_CLICKED(IDC_TASK_CLEAR, &CTaskDlg::OnClearTask)
ON_BN_CLICKED(IDC_TASK_DEFAULT, &CTaskDlg::OnDefaultDistribute)
ON_NOTIFY(NM_DBLCLK, IDC_TASK_LIST, &CTaskDlg::OnListDblClick)
ON_NOTIFY(NM_CLICK, IDC_TASK_LIST, &CTaskDlg::OnListClick)
ON_NOTIFY(NM_RCLICK, IDC_TASK_LIST, &CTaskDlg::OnListRClick)
ON_NOTIFY(NM_DBLCLK, IDC_TASK_TREE, &CTaskDlg::OnTreeDblClick)
ON_NOTIFY(TVN_GETINFOTIP, IDC_TASK_TREE, &CTaskDlg::OnTreeGetInfoTip)
ON_COMMAND(ID_TASK_DWELL_WINDOW, &CTaskDlg::OnApplyDwellToWindow)
ON_COMMAND(ID_TASK_DWELL_ALL, &CTaskDlg::OnApplyDwellToAllWindows)
ON_MESSAGE(WM_DEVICE_LIST_CHANGED, &CTaskDlg::OnDeviceListChanged)
END_MESSAGE_MAP()

CTaskDlg::CTaskDlg() = default;

CTaskDlg::~CTaskDlg()
{
    // Destroyed here, while the object is still a CTaskDlg, so messages sent during destruction
    // find its members alive.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CTaskDlg::Create(CWnd* owner, ITaskEditorHost* editorHost)
{
    // Set before the window is created, because OnInitDialog already asks the host for the device
    // icons.
    host = editorHost;
    RegisterTaskEditorResources();
    return CDialog::Create(IDD_TASK_DIALOG, owner);
}

// The plan belongs to the host and is fetched anew at each call. The host is not tested, so Create
// must have been given one before a task is shown or edited.
XMLMonitorScheme& CTaskDlg::Plan()
{
    return host->MonitorPlan();
}

void CTaskDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TASK_TABS, tabs);
    DDX_Control(dx, IDC_TASK_TREE, tree);
    DDX_Control(dx, IDC_TASK_LAYOUT, layoutCombo);
    DDX_Control(dx, IDC_TASK_COMBO, taskCombo);
    DDX_Control(dx, IDC_TASK_LIST, list);
    DDX_Control(dx, IDC_TASK_NAME_EDIT, nameEdit);
}

BOOL CTaskDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members; the tabs, the list
    // and the combos cannot be used before it.
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    tabs.SetItemSize(CSize(39, 19));

    // The three cell editors work on the one list, each registered for its own column: dwell,
    // preset and stream.
    CListCtrlEdit::CreateForList(this, &dwellEditor, &list);
    dwellEditor.minimum = kDwellMinimum;
    dwellEditor.maximum = kDwellMaximum;
    dwellEditor.columnEditors.SetColumnEditor(&list, kTaskColDwell, &dwellEditor);
    CListCtrlEdit::CreateForList(this, &presetEditor, &list);
    presetEditor.columnEditors.SetColumnEditor(&list, kTaskColPreset, &presetEditor);
    CListCtrlComboBox::CreateForList(&list, &streamEditor);
    streamEditor.columnEditors.SetColumnEditor(&list, kTaskColStream, &streamEditor);
    streamEditor.AddString(TranslateSkinText(L"Major"));

    if (host != nullptr)
        if (CImageList* icons = host->DeviceIcons())
            tree.SetImageList(icons, TVSIL_NORMAL);

    for (int c = 0; c < kTaskColumnCount; ++c)
        list.InsertColumn(c, TranslateSkinText(kTaskColumns[c].title), LVCFMT_CENTER, kTaskColumns[c].width);
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);

    // The layouts are added in the order of kTaskLayouts, since SaveCurrentMode uses the combo's
    // selection as an index into that array. Sorting the combo would break that.
    for (int count : kTaskLayouts)
        layoutCombo.AddString(Number(count));

    // The menu is loaded once. Its first two items are given their command ids by position as well
    // as their translated texts, so the order in the resource matters.
    if (menu.GetSafeHmenu() == nullptr && menu.LoadMenu(IDR_TASK_MENU))
        if (CMenu* popup = menu.GetSubMenu(0)) {
            popup->ModifyMenu(0, MF_BYPOSITION | MF_STRING, ID_TASK_DWELL_WINDOW, TranslateSkinText(L"CurTaskWindow"));
            popup->ModifyMenu(1, MF_BYPOSITION | MF_STRING, ID_TASK_DWELL_ALL, TranslateSkinText(L"AllTaskWindow"));
        }
    return TRUE;
}

BOOL CTaskDlg::PreTranslateMessage(MSG* msg)
{
    // Enter and Escape are swallowed, so typing either in the name box does not trigger the
    // dialog's default closing.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// Returns the button the user chose, which the yes/no questions compare with IDYES.
int CTaskDlg::Warn(const wchar_t* key, UINT type)
{
    return SkinPrompt(this, key, type);
}

void CTaskDlg::PostLog(int code, const wchar_t* key, const CString& name)
{
    host->PostLogicCommand(BuildTaskLogEntry(code, TranslateSkinText(key).GetString(), name.GetString()));
}

// ---- control states ----

void CTaskDlg::SetViewControls()
{
    // The state for viewing: the combo names the task and the name box is hidden, and nothing that
    // changes the channel lists can be pressed.
    nameEdit.ShowWindow(SW_HIDE);
    layoutCombo.EnableWindow(FALSE);
    GetDlgItem(IDC_TASK_SAVE)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_TASK_CANCEL)->ShowWindow(SW_HIDE);
    for (int id : kListButtons)
        GetDlgItem(id)->EnableWindow(FALSE);
    taskCombo.ShowWindow(SW_SHOW);
    taskCombo.EnableWindow(TRUE);
    for (int id : {IDC_TASK_NEW, IDC_TASK_MODIFY, IDC_TASK_DELETE})
        GetDlgItem(id)->EnableWindow(TRUE);
    GetDlgItem(IDC_TASK_DEFAULT)->EnableWindow(FALSE);
    // With an empty plan there is nothing to choose, modify or delete, so this undoes what was
    // enabled above and leaves New as the way on.
    if (Plan().FirstTask() == nullptr) {
        taskCombo.EnableWindow(FALSE);
        GetDlgItem(IDC_TASK_MODIFY)->EnableWindow(FALSE);
        GetDlgItem(IDC_TASK_DELETE)->EnableWindow(FALSE);
    }
}

void CTaskDlg::SetEditControls()
{
    for (int id : {IDC_TASK_NEW, IDC_TASK_MODIFY, IDC_TASK_DELETE})
        GetDlgItem(id)->EnableWindow(FALSE);
    GetDlgItem(IDC_TASK_DEFAULT)->EnableWindow(TRUE);
    GetDlgItem(IDC_TASK_SAVE)->ShowWindow(SW_SHOW);
    GetDlgItem(IDC_TASK_CANCEL)->ShowWindow(SW_SHOW);
    for (int id : kListButtons)
        GetDlgItem(id)->EnableWindow(TRUE);
    layoutCombo.EnableWindow(TRUE);
    CRect rect;
    // The name box takes the combo's place and width but keeps its own height. The combo's
    // rectangle comes in screen coordinates and must be converted before MoveWindow, which expects
    // client ones.
    taskCombo.GetWindowRect(&rect);
    ScreenToClient(&rect);
    taskCombo.ShowWindow(SW_HIDE);
    CRect editRect;
    nameEdit.GetWindowRect(&editRect);
    nameEdit.MoveWindow(rect.left, rect.top, rect.Width(), editRect.Height());
    nameEdit.ShowWindow(SW_SHOW);
    // Focus is set after the box is shown, and selecting the whole text lets the first keystroke
    // replace it.
    nameEdit.SetFocus();
    nameEdit.SetSel(0, -1);
}

// ---- showing a task ----

void CTaskDlg::ReloadTasks()
{
    tree.SelectItem(tree.GetRootItem());
    ShowFirstTask();
}

void CTaskDlg::ShowFirstTask()
{
    // The controls are reset first, since ShowNoTask and the selections below build on the viewing
    // state.
    SetViewControls();
    FillTaskCombo();
    if (XMLTask* first = Plan().FirstTask()) {
        LoadTaskChannels(first);
        ShowWindowChannels(1);
        taskCombo.SetCurSel(0);
        const CString count = Number(first->windowCount);
        SelectLayoutText(count, false);
        SetupWindowTabs(count);
    } else {
        ShowNoTask();
    }
    tabs.SetCurSel(0);
}

void CTaskDlg::ShowNoTask()
{
    // Leaves one empty window on screen. The entries are emptied before the list is refilled, or
    // the rows of the last task would stay visible.
    entries.clear();
    ShowWindowChannels(1);
    SetupWindowTabs(L"1");
    layoutCombo.SetCurSel(0);
    taskCombo.EnableWindow(FALSE);
    GetDlgItem(IDC_TASK_MODIFY)->EnableWindow(FALSE);
    GetDlgItem(IDC_TASK_DELETE)->EnableWindow(FALSE);
}

// Rebuilds the combo together with indexMap, which leads from a combo position to a task id. The
// two are valid only as a pair: later lookups go by position and id, so a renamed task is still
// found. The combo must keep the order of insertion.
void CTaskDlg::FillTaskCombo()
{
    indexMap.clear();
    taskCombo.ResetContent();
    XMLMonitorScheme& plan = Plan();
    int k = 0;
    for (XMLTask* task = plan.FirstTask(); task != nullptr; task = plan.NextTask(), ++k) {
        indexMap[k] = static_cast<int>(task->id);
        taskCombo.AddString(TaskFieldText(task->name, sizeof task->name));
    }
    taskCombo.SetCurSel(0);
}

// When the text is not found the index is -1, which clears the selection; a save then takes the
// window count from the tabs.
void CTaskDlg::SelectLayoutText(const CString& text, bool exact)
{
    const int index = exact ? layoutCombo.FindStringExact(-1, text) : layoutCombo.FindString(-1, text);
    layoutCombo.SetCurSel(index);
}

void CTaskDlg::OnTaskSelChange()
{
    CString name;
    if (taskCombo.GetCurSel() >= 0)
        taskCombo.GetLBText(taskCombo.GetCurSel(), name);
    // The task is found by its name here, in the same UTF-8 form the plan stores.
    XMLTask* task = Plan().FindTask(SchemeName(name).c_str());
    if (task == nullptr)
        return;
    const CString count = Number(task->windowCount);
    SetupWindowTabs(count);
    SelectLayoutText(count, true);
    LoadTaskChannels(task);
    ShowWindowChannels(1);
}

void CTaskDlg::LoadTaskChannels(XMLTask* task)
{
    entries = task != nullptr ? LoadTaskEntries(*task, host->Organization()) : std::vector<TaskChannelEntry>{};
}

// Rebuilds the tabs for a window count given as text; text that is not a number gives none. The
// tab strip is made just as high as its rows, and the list takes the space below while its bottom
// edge stays where it was. It does not touch entries or the list's rows, so callers fill those
// themselves.
void CTaskDlg::SetupWindowTabs(const CString& countText)
{
    tabs.DeleteAllItems();
    const int count = std::max(0, static_cast<int>(std::wcstol(countText.GetString(), nullptr, 10)));
    for (int i = 0; i < count; ++i)
        tabs.InsertItem(i, Number(i + 1));
    // The list starts below the last row of tabs, which wrap into more rows as the count grows.
    CRect tabsRect;
    tabs.GetWindowRect(&tabsRect);
    ScreenToClient(&tabsRect);
    int bottom = tabsRect.top;
    for (int i = 0; i < count; ++i) {
        CRect item;
        // Item rectangles are relative to the tab control, so its top is added to bring them into
        // the dialog's coordinates. With a top of 40 and an item ending at 38, the list starts at
        // 78.
        if (tabs.GetItemRect(i, &item))
            bottom = std::max(bottom, tabsRect.top + static_cast<int>(item.bottom));
    }
    tabs.MoveWindow(tabsRect.left, tabsRect.top, tabsRect.Width(),
                    std::max(1, bottom - static_cast<int>(tabsRect.top)));
    CRect listRect;
    list.GetWindowRect(&listRect);
    ScreenToClient(&listRect);
    list.MoveWindow(listRect.left, bottom, listRect.Width(), std::max(0, static_cast<int>(listRect.bottom) - bottom));
    list.ShowWindow(SW_SHOW);
    // Ends on the first tab. Selecting a tab from code sends no change notification, so the store
    // and show handlers do not run here.
    for (int i = count - 1; i >= 0; --i)
        tabs.SetCurSel(i);
}

// The 1-based number of the selected tab. With no tab selected, GetCurSel gives -1 and the result
// is window 1.
int CTaskDlg::ShownWindow() const
{
    return std::max(0, tabs.GetCurSel()) + 1;
}

void CTaskDlg::AppendRow(const TaskChannelEntry& entry)
{
    const int row = list.GetItemCount();
    list.InsertItem(row, Number(row + 1));
    list.SetItemText(row, kTaskColDevice, entry.deviceName);
    list.SetItemText(row, kTaskColChannel, entry.channelName);
    list.SetItemText(row, kTaskColId, Number(entry.channelId));
    list.SetItemText(row, kTaskColDwell, Number(entry.dwell));
    list.SetItemText(row, kTaskColPreset, entry.preset == -1 ? TranslateSkinText(L"Nothing") : Number(entry.preset));
    list.SetItemText(row, kTaskColStream, TranslateSkinText(L"Major"));
    // The node kind has no column of its own, so it travels as the row's item data until
    // StoreWindowChannels reads it back.
    list.SetItemData(row, static_cast<DWORD_PTR>(entry.nodeKind));
}

void CTaskDlg::ShowWindowChannels(int window)
{
    list.DeleteAllItems();
    for (const TaskChannelEntry& entry : entries)
        if (entry.window == window)
            AppendRow(entry);
}

// Rebuilds a window's entries from the texts of the list, including cells the user has edited. Row
// order becomes entry order. Since the rows are filed under the given number, it must be the
// window the list is showing at that moment.
void CTaskDlg::StoreWindowChannels(int window)
{
    std::vector<TaskChannelEntry> rows;
    const CString nothing = TranslateSkinText(L"Nothing");
    for (int i = 0; i < list.GetItemCount(); ++i) {
        TaskChannelEntry entry;
        entry.window = window;
        entry.deviceName = list.GetItemText(i, kTaskColDevice);
        entry.channelName = list.GetItemText(i, kTaskColChannel);
        entry.channelId = static_cast<int>(std::wcstol(list.GetItemText(i, kTaskColId).GetString(), nullptr, 10));
        entry.dwell = static_cast<int>(std::wcstol(list.GetItemText(i, kTaskColDwell).GetString(), nullptr, 10));
        const CString preset = list.GetItemText(i, kTaskColPreset);
        // Relies on the same translated word that AppendRow wrote: a matching cell becomes -1, and
        // other text is read as a number.
        entry.preset = preset == nothing ? -1 : static_cast<int>(std::wcstol(preset.GetString(), nullptr, 10));
        entry.subStream = 0;
        entry.nodeKind = static_cast<int>(list.GetItemData(i));
        rows.push_back(entry);
    }
    ReplaceWindowEntries(entries, window, rows);
}

void CTaskDlg::OnTabSelChanging(NMHDR*, LRESULT* result)
{
    // This arrives before the selection moves, so ShownWindow still names the tab being left. A
    // result of 0 lets the change go on.
    StoreWindowChannels(ShownWindow());
    *result = 0;
}

void CTaskDlg::OnTabSelChange(NMHDR*, LRESULT* result)
{
    // By now the selection has moved, so ShownWindow names the new tab.
    ShowWindowChannels(ShownWindow());
    *result = 0;
}

void CTaskDlg::OnLayoutChange()
{
    // Must come before the tabs are rebuilt, as the number of the shown window is read from them.
    // Entries of windows beyond a smaller layout stay in the working copy, so going back to a
    // larger one before saving brings them back; a save writes just the windows that exist.
    StoreWindowChannels(ShownWindow());
    ShowWindowChannels(1);
    CString text;
    if (layoutCombo.GetCurSel() >= 0)
        layoutCombo.GetLBText(layoutCombo.GetCurSel(), text);
    SetupWindowTabs(text);
}

void CTaskDlg::OnTaskComboDropDown()
{
    CDC* dc = taskCombo.GetDC();
    if (dc == nullptr)
        return;
    // A fresh device context does not carry the combo's font, so without this the texts would be
    // measured in the wrong one. The old font is put back before the context is released.
    CFont* old = dc->SelectObject(taskCombo.GetFont());
    int width = 0;
    for (int i = 0; i < taskCombo.GetCount(); ++i) {
        CString text;
        taskCombo.GetLBText(i, text);
        width = std::max(width, static_cast<int>(dc->GetTextExtent(text).cx) + ::GetSystemMetrics(SM_CXVSCROLL));
    }
    // One more digit's width serves as a margin. If the widest name takes 120 pixels, the scroll
    // bar 17 and the digit 7, the drop-down list becomes 144 wide.
    width += dc->GetTextExtent(CString(L"0")).cx;
    dc->SelectObject(old);
    taskCombo.ReleaseDC(dc);
    taskCombo.SetDroppedWidth(width);
}

// ---- rows ----

bool CTaskDlg::RowSelected(int row) const
{
    return (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void CTaskDlg::SelectRow(int row, bool selected)
{
    list.SetItemState(row, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void CTaskDlg::DeselectAllRows()
{
    for (int i = 0; i < list.GetItemCount(); ++i)
        SelectRow(i, false);
}

void CTaskDlg::RenumberRows()
{
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemText(i, kTaskColNumber, Number(i + 1));
}

void CTaskDlg::ScrollListToEnd()
{
    if (list.GetItemCount() > 0)
        list.EnsureVisible(list.GetItemCount() - 1, FALSE);
}

// Exchanges two rows except for their numbers, which belong to the positions. The item data is
// swapped too, or the node kinds would end up on the wrong channels. The selection is left to the
// caller.
void CTaskDlg::SwapRows(int a, int b)
{
    for (int c = kTaskColDevice; c < kTaskColumnCount; ++c) {
        const CString first = list.GetItemText(a, c);
        list.SetItemText(a, c, list.GetItemText(b, c));
        list.SetItemText(b, c, first);
    }
    const DWORD_PTR data = list.GetItemData(a);
    list.SetItemData(a, list.GetItemData(b));
    list.SetItemData(b, data);
}

void CTaskDlg::OnRemoveChannels()
{
    int lowest = -1;
    // Goes from the bottom up, so a deletion does not shift the rows still to be looked at, and
    // lowest ends as the smallest index removed.
    for (int i = list.GetItemCount() - 1; i >= 0; --i)
        if (RowSelected(i)) {
            list.DeleteItem(i);
            lowest = i;
        }
    if (lowest < 0) {
        Warn(L"please select one channel to remove!");
        return;
    }
    const int count = list.GetItemCount();
    // Selects the row that moved into the gap, or the new last one. Removing rows 1 and 3 of five
    // leaves three and selects row 1; removing just row 4 leaves four, so lowest equals count and
    // row 3 is selected.
    if (count > 0)
        SelectRow(lowest == count ? lowest - 1 : lowest, true);
    RenumberRows();
}

void CTaskDlg::OnMoveUp()
{
    // Walks from the top so that a selected block moves as a whole: with rows 2 and 3 selected, 2
    // goes to 1 and then 3 to the freed place 2. From the bottom, row 3 would be swapped with its
    // selected neighbour.
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (!RowSelected(i))
            continue;
        // Row 0 is looked at first, so when it is selected nothing moves at all.
        if (i == 0) {
            list.EnsureVisible(0, FALSE);
            return;
        }
        SwapRows(i, i - 1);
        SelectRow(i, false);
        SelectRow(i - 1, true);
        list.EnsureVisible(i - 1, FALSE);
    }
}

void CTaskDlg::OnMoveDown()
{
    const int last = list.GetItemCount() - 1;
    // The mirror of OnMoveUp: from the bottom up, with a selected last row stopping the whole
    // move.
    for (int i = last; i >= 0; --i) {
        if (!RowSelected(i))
            continue;
        if (i == last) {
            list.EnsureVisible(last, FALSE);
            return;
        }
        SwapRows(i, i + 1);
        SelectRow(i, false);
        SelectRow(i + 1, true);
        list.EnsureVisible(i + 1, FALSE);
    }
}

void CTaskDlg::OnClearTask()
{
    // The question covers the whole task: the entries of the other windows go as well, not just
    // the visible rows. The plan stays untouched until a save.
    if (Warn(L"Are you sure to clear the task?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    list.DeleteAllItems();
    entries.clear();
}

// ---- adding from the tree ----

bool CTaskDlg::TreeLeafEntry(HTREEITEM item, TaskChannelEntry& entry)
{
    CFLXmlNode* node = tree.TreeNode(item);
    if (node == nullptr)
        return false;
    // Fills the entry from a channel or a camera device and returns true; other nodes return false
    // and leave it unchanged. Window, dwell and preset are not touched, so they keep what the
    // caller or the defaults gave them.
    if (node->GetNodeType() == FL_NODE_CHANNEL) {
        auto* channel = static_cast<CFLChannel*>(node);
        entry.channelName = TaskFieldText(channel->name, sizeof channel->name);
        entry.channelId = channel->channelId;
        entry.nodeKind = kTaskNodeChannel;
        CFLXmlNode* parent = tree.TreeNode(tree.GetParentItem(item));
        if (parent != nullptr && parent->GetNodeType() == FL_NODE_DEVICE) {
            auto* device = static_cast<CFLDevice*>(parent);
            entry.deviceName = TaskFieldText(device->name, sizeof device->name);
        }
        return true;
    }
    if (node->GetNodeType() == FL_NODE_DEVICE && static_cast<CFLDevice*>(node)->IsCamera()) {
        auto* device = static_cast<CFLDevice*>(node);
        entry.deviceName = entry.channelName = TaskFieldText(device->name, sizeof device->name);
        // A camera is its own channel, so its device id, held as text, serves as the channel id.
        entry.channelId = static_cast<int>(std::strtol(device->deviceId, nullptr, 10));
        entry.nodeKind = kTaskNodeDevice;
        return true;
    }
    return false;
}

// Counts the leaves below an item that TreeLeafEntry accepts. It follows the same recursion as
// AddTreeItemChannels, and the two must stay alike, because the row limit is checked with this
// count before anything is added. An item with children does not count itself.
int CTaskDlg::CountTreeItemChannels(HTREEITEM item)
{
    HTREEITEM child = tree.GetChildItem(item);
    if (child == nullptr) {
        TaskChannelEntry entry;
        return TreeLeafEntry(item, entry) ? 1 : 0;
    }
    int count = 0;
    for (; child != nullptr; child = tree.GetNextSiblingItem(child))
        count += CountTreeItemChannels(child);
    return count;
}

void CTaskDlg::AddTreeItemChannels(HTREEITEM item)
{
    HTREEITEM child = tree.GetChildItem(item);
    if (child == nullptr) {
        TaskChannelEntry entry;
        // The rows go into the list only; entries receives them at the next StoreWindowChannels.
        entry.window = ShownWindow();
        if (TreeLeafEntry(item, entry)) {
            AppendRow(entry);
            SelectRow(list.GetItemCount() - 1, true);
        }
        return;
    }
    for (; child != nullptr; child = tree.GetNextSiblingItem(child))
        AddTreeItemChannels(child);
}

void CTaskDlg::OnAddChannels()
{
    pendingCount = 0;
    const int rows = list.GetItemCount();
    HTREEITEM item = tree.GetSelectedItem();
    if (item == nullptr) {
        Warn(L"Please select one device to the list!");
        return;
    }
    pendingCount = CountTreeItemChannels(item);
    // The selection is added whole or not at all: with 95 rows, 5 more channels reach 100 and are
    // accepted, while 6 are refused.
    if (rows + pendingCount > kTaskMaxRows) {
        Warn(L"the window task cann't input more than 100 channel!");
        return;
    }
    DeselectAllRows();
    // Moves the tree selection on to the next sibling, so pressing Add repeatedly works down the
    // tree. item still holds the original choice, which is what gets added below.
    if (HTREEITEM next = tree.GetNextSiblingItem(item))
        tree.SelectItem(next);
    AddTreeItemChannels(item);
    ScrollListToEnd();
}

void CTaskDlg::OnTreeDblClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (!editing)
        return;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // The hit test works in the tree's own coordinates, while the cursor position comes in screen
    // ones.
    tree.ScreenToClient(&cursor);
    HTREEITEM hit = tree.HitTest(cursor, nullptr);
    if (hit == nullptr)
        return;
    HTREEITEM selected = tree.GetSelectedItem();
    if (selected == nullptr) {
        Warn(L"Please select one device to the list!");
        return;
    }
    // Only a leaf is added here; a double click on an item with children is left to the tree for
    // opening and closing.
    if (selected != hit || tree.GetChildItem(selected) != nullptr)
        return;
    if (list.GetItemCount() >= kTaskMaxRows) {
        Warn(L"the window task cann't input more than 100 channel!");
        return;
    }
    TaskChannelEntry entry;
    entry.window = ShownWindow();
    if (!TreeLeafEntry(selected, entry))
        return;
    AppendRow(entry);
    DeselectAllRows();
    SelectRow(list.GetItemCount() - 1, true);
    ScrollListToEnd();
}

void CTaskDlg::OnDefaultDistribute()
{
    HTREEITEM item = tree.GetSelectedItem();
    HTREEITEM first = item != nullptr ? tree.GetChildItem(item) : nullptr;
    // The selected item must have children, and the first of them must be a leaf. This refuses a
    // department whose first entry is a device with channels.
    if (first == nullptr || tree.GetChildItem(first) != nullptr) {
        Warn(L"Please select one device to the list!");
        return;
    }
    CString deviceName;
    if (CFLXmlNode* node = tree.TreeNode(item); node != nullptr && node->GetNodeType() == FL_NODE_DEVICE) {
        auto* device = static_cast<CFLDevice*>(node);
        deviceName = TaskFieldText(device->name, sizeof device->name);
    }
    std::vector<DefaultChannel> channels;
    for (HTREEITEM child = first; child != nullptr; child = tree.GetNextSiblingItem(child)) {
        CFLXmlNode* node = tree.TreeNode(child);
        if (node == nullptr || node->GetNodeType() != FL_NODE_CHANNEL)
            continue;
        auto* channel = static_cast<CFLChannel*>(node);
        channels.push_back({TaskFieldText(channel->name, sizeof channel->name), channel->channelId});
    }
    // The shown window's rows are the truth for that window; the spread then counts them too.
    const int shown = ShownWindow();
    StoreWindowChannels(shown);
    // The spread is tried on a copy. If one window would exceed the row limit, the method returns
    // with entries holding just what was stored from the list.
    std::vector<TaskChannelEntry> spread = entries;
    DistributeChannels(spread, tabs.GetItemCount(), deviceName, channels);
    for (int w = 1; w <= tabs.GetItemCount(); ++w)
        if (static_cast<int>(WindowEntries(spread, w).size()) > kTaskMaxRows) {
            Warn(L"the window task cann't input more than 100 channel!");
            return;
        }
    const int before = list.GetItemCount();
    entries = std::move(spread);
    ShowWindowChannels(shown);
    // DistributeChannels appends to the end of the list, so the new rows of the shown window start
    // at the former row count and can be selected from there.
    for (int i = before; i < list.GetItemCount(); ++i)
        SelectRow(i, true);
}

void CTaskDlg::OnTreeGetInfoTip(NMHDR* header, LRESULT* result)
{
    auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(header);
    *result = 0;
    CString text;
    if (tip->pszText == nullptr || tip->cchTextMax <= 0 || !tree.BuildItemInfoTip(tip->hItem, text))
        return;
    // cchTextMax includes the terminating null: a buffer of 80 takes up to 79 characters, and
    // longer text is cut.
    const int length = std::min(tip->cchTextMax - 1, text.GetLength());
    wmemcpy(tip->pszText, text.GetString(), static_cast<std::size_t>(length));
    tip->pszText[length] = L'\0';
}

LRESULT CTaskDlg::OnDeviceListChanged(WPARAM, LPARAM)
{
    // treeFill decides here and in OnWindowPosChanged whether the tree is to be filled at that
    // moment.
    if (treeFill.FillNow(*this, tree))
        FillTree();
    return 0;
}

void CTaskDlg::OnWindowPosChanged(WINDOWPOS* pos)
{
    CDialog::OnWindowPosChanged(pos);
    if (treeFill.Shown(pos))
        FillTree();
}

void CTaskDlg::FillTree()
{
    if (tree.GetSafeHwnd() != nullptr)
        FillOrganizationTree(
            {.tree = &tree, .purpose = kTreePurpose, .kinds = kTreeKinds, .streamMask = kTreeStreamMask});
}

// ---- cell editing ----

void CTaskDlg::OnListDblClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (!editing)
        return;
    // The event is offered to both editors; they were registered for different columns in
    // OnInitDialog.
    CListCtrlEditBase::DispatchCellClick(&list, &dwellEditor, header);
    CListCtrlEditBase::DispatchCellClick(&list, &presetEditor, header);
}

void CTaskDlg::OnListClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (editing)
        CListCtrlEditBase::DispatchCellClick(&list, &streamEditor, header);
}

void CTaskDlg::OnListRClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (!editing)
        return;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // Two positions are needed: the hit test wants the list's coordinates, while the menu is
    // placed in screen coordinates.
    CPoint inList = cursor;
    list.ScreenToClient(&inList);
    const int row = list.HitTest(inList);
    if (row < 0)
        return;
    // Remembers the dwell of the row under the cursor, which need not be the selected one. The
    // menu commands below copy this value and then empty it, so it serves one choice.
    rememberedDwell = list.GetItemText(row, kTaskColDwell);
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

// Changes the visible rows only. The entries of the shown window follow when its rows are next
// stored.
void CTaskDlg::OnApplyDwellToWindow()
{
    if (rememberedDwell.IsEmpty())
        return;
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemText(i, kTaskColDwell, rememberedDwell);
    rememberedDwell.Empty();
}

void CTaskDlg::OnApplyDwellToAllWindows()
{
    if (rememberedDwell.IsEmpty())
        return;
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemText(i, kTaskColDwell, rememberedDwell);
    const int dwell = static_cast<int>(std::wcstol(rememberedDwell.GetString(), nullptr, 10));
    // The other windows have no rows on screen, so their value is set in entries directly. Both
    // places get the same value, so storing the shown window later does not undo it.
    for (TaskChannelEntry& entry : entries)
        entry.dwell = dwell;
    rememberedDwell.Empty();
}

// ---- lifecycle ----

void CTaskDlg::OnNewTask()
{
    XMLMonitorScheme& plan = Plan();
    // The limit of 100 channels per window also serves as the limit on the number of tasks.
    if (CountTasks(plan) >= kTaskMaxRows) {
        Warn(L"Task number can't more than 100!");
        return;
    }
    SetEditControls();
    layoutCombo.SetCurSel(0);
    SetupWindowTabs(L"1");
    list.DeleteAllItems();
    entries.clear();
    // The proposed name is tested against the tasks of the plan, so it is the first free number
    // after the translated prefix.
    const CString name = SuggestNumberedName(TranslateSkinText(L"NewTask"),
                                             [&plan](const std::string& n) { return plan.TaskExists(n.c_str()); });
    nameEdit.SetWindowText(name);
    nameEdit.SetSel(0, -1);
    // The mode is set last; until then a return leaves the dialog in its viewing state.
    editMode = TASK_EDIT_NEW;
    editing = 1;
}

void CTaskDlg::OnModifyTask()
{
    CString name;
    taskCombo.GetWindowText(name);
    // A running task cannot be changed, and the loop below extends this to the tasks that the
    // running plan contains. An empty name means that nothing of the kind is running.
    if (!runningTaskName.IsEmpty() && name == runningTaskName) {
        Warn(L"The Task can't config!");
        return;
    }
    XMLMonitorScheme& plan = Plan();
    const std::string runningPlan = SchemeName(runningPlanName);
    const std::string taskName = SchemeName(name);
    for (XMLProject* project = plan.FirstProject(); project != nullptr; project = plan.NextProject()) {
        if (runningPlan.empty() || runningPlan != FieldText(project->name))
            continue;
        for (XMLITask* entry = project->FirstITask(); entry != nullptr; entry = project->NextITask()) {
            // The plan's entries hold task ids, so the task is looked up to compare its name. An
            // id without a task is passed over.
            XMLTask* task = plan.FindTaskById(entry->taskId);
            if (task != nullptr && taskName == FieldText(task->name)) {
                Warn(L"The Task can't config 1!");
                return;
            }
        }
    }
    SetEditControls();
    nameEdit.SetWindowText(name);
    nameEdit.SetSel(0, -1);
    editMode = TASK_EDIT_MODIFY;
    editedTaskName = name;
    // Kept so that NameRefused can let the task keep its own name, which is of course already in
    // the plan.
    nameAtModifyStart = name;
    editing = 1;
}

// Reads the name into the caller's variable without leading spaces, and shows the reason when it
// is refused. The caller must use this trimmed text, not the box's content.
bool CTaskDlg::NameRefused(CString& name)
{
    nameEdit.GetWindowText(name);
    TrimLeadingSpaces(name);
    XMLMonitorScheme& plan = Plan();
    const bool modifying = editMode == TASK_EDIT_MODIFY;
    const CString startName = nameAtModifyStart;
    const wchar_t* refusal = CheckSchemeName(
        name,
        [&](const std::string& bytes) {
            // An unchanged name would be found in the plan as the task itself, so it is let
            // through. This holds for modifying only; a new task must differ from every existing
            // one.
            if (modifying && name == startName)
                return false;
            return plan.TaskExists(bytes.c_str());
        },
        kTaskNameMessages);
    if (refusal != nullptr) {
        Warn(refusal);
        return true;
    }
    return false;
}

// Returns false when the save was refused, in which case the dialog stays in edit mode. With no
// edit under way it returns true without touching the plan.
bool CTaskDlg::SaveCurrentMode()
{
    // The shown rows exist only in the list, so without this the last changes to the visible
    // window would be lost.
    StoreWindowChannels(ShownWindow());
    CString name;
    if (NameRefused(name))
        return false;
    const int layout = layoutCombo.GetCurSel();
    // The combo's position is the index into kTaskLayouts. Without a selection the number of tabs
    // stands in for the count.
    const int count = layout >= 0 ? kTaskLayouts[layout] : tabs.GetItemCount();
    // A task keeps at most 64 window records; a larger layout would keep none of its channels.
    if (count > kTaskMaxWindows) {
        Warn(L"The task can't have more than 64 windows!");
        return false;
    }
    XMLMonitorScheme& plan = Plan();
    const std::string bytes = SchemeName(name);
    if (editMode == TASK_EDIT_NEW) {
        editedTaskName.Empty();
        XMLTask* task = plan.AddTask(bytes.c_str(), count);
        if (task == nullptr)
            return false;
        // The count must be set before the entries are written, because WriteTaskEntries drops
        // those above the task's own window count.
        task->SetWindowCount(count);
        WriteTaskEntries(*task, entries);
        host->SaveMonitorPlan();
        SetViewControls();
        FillTaskCombo();
        // Selects the last entry, which relies on the plan listing a new task at its end.
        taskCombo.SetCurSel(taskCombo.GetCount() - 1);
        ShowWindowChannels(1);
        editMode = TASK_EDIT_NONE;
        editing = 0;
        SetupWindowTabs(Number(count));
        PostLog(LOGIC_CMD_LOG_NEW_TASK, L"New task", name);
        host->RebuildRunMenus();
        return true;
    }
    if (editMode == TASK_EDIT_MODIFY) {
        editedTaskName.Empty();
        const int index = taskCombo.GetCurSel();
        // The hidden combo still has the edited task selected. It is looked up by id, since the
        // name may just have been changed.
        auto id = indexMap.find(index);
        XMLTask* task = id != indexMap.end() ? plan.FindTaskById(static_cast<std::uint32_t>(id->second)) : nullptr;
        if (task == nullptr)
            return false;
        CopyFixedText(task->name, bytes);
        // Resized before writing, so that the entries of added windows find a record to go to.
        task->ResizeWindows(count);
        // One save after the windows are rebuilt, so a failed write never leaves them empty.
        WriteTaskEntries(*task, entries);
        host->SaveMonitorPlan();
        SetViewControls();
        FillTaskCombo();
        taskCombo.SetCurSel(index);
        ShowWindowChannels(1);
        editMode = TASK_EDIT_NONE;
        editing = 0;
        nameAtModifyStart.Empty();
        SetupWindowTabs(Number(count));
        PostLog(LOGIC_CMD_LOG_MODIFY_TASK, L"Modify task", name);
        host->RebuildRunMenus();
        return true;
    }
    return true;
}

void CTaskDlg::OnSaveTask()
{
    SaveCurrentMode();
}

void CTaskDlg::OnCancelEdit()
{
    editedTaskName.Empty();
    // Reloads from the plan, which throws the working copy away. The view returns to the first
    // task, not to the one being edited.
    ShowFirstTask();
    editMode = TASK_EDIT_NONE;
    editing = 0;
    nameAtModifyStart.Empty();
}

void CTaskDlg::ShowTaskAt(int index)
{
    const int count = taskCombo.GetCount();
    if (count == 0) {
        list.DeleteAllItems();
        entries.clear();
        tabs.DeleteAllItems();
        SetupWindowTabs(L"1");
        layoutCombo.SetCurSel(0);
        for (int id : {IDC_TASK_COMBO, IDC_TASK_MODIFY, IDC_TASK_DELETE, IDC_TASK_DEFAULT})
            GetDlgItem(id)->EnableWindow(FALSE);
        return;
    }
    // Keeps a position past the end on the last task; the empty combo was dealt with above, so
    // count - 1 is at least 0.
    index = std::clamp(index, 0, count - 1);
    taskCombo.SetCurSel(index);
    auto id = indexMap.find(index);
    XMLTask* task = id != indexMap.end() ? Plan().FindTaskById(static_cast<std::uint32_t>(id->second)) : nullptr;
    if (task == nullptr)
        return;
    const CString windows = Number(task->windowCount);
    SetupWindowTabs(windows);
    SelectLayoutText(windows, true);
    LoadTaskChannels(task);
    ShowWindowChannels(1);
}

void CTaskDlg::OnDeleteTask()
{
    deleting = 1;
    CString name;
    taskCombo.GetWindowText(name);
    const int index = taskCombo.GetCurSel();
    XMLMonitorScheme& plan = Plan();
    const std::string bytes = SchemeName(name);
    if (!runningTaskName.IsEmpty() && name == runningTaskName) {
        Warn(L"The Task can't config!");
        deleting = 0;
        return;
    }
    const std::string runningPlan = SchemeName(runningPlanName);
    for (XMLProject* project = plan.FirstProject(); project != nullptr; project = plan.NextProject()) {
        if (runningPlan.empty() || runningPlan != FieldText(project->name))
            continue;
        for (XMLITask* entry = project->FirstITask(); entry != nullptr; entry = project->NextITask()) {
            XMLTask* task = plan.FindTaskById(entry->taskId);
            if (task != nullptr && bytes == FieldText(task->name)) {
                Warn(L"The Task can't config 1!");
                deleting = 0;
                return;
            }
        }
    }
    if (XMLTask* task = plan.FindTask(bytes.c_str());
        task != nullptr && Warn(L"Are you sure to delete this task?", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // The id is copied now, because the task record must not be used after it has been
        // removed.
        const std::uint32_t id = task->id;
        if (plan.RemoveTask(bytes.c_str()) < 0) {
            Warn(L"Failed to delete task!");
            deleting = 0;
            return;
        }
        // A plan may list the same task more than once, so removal is repeated until it finds no
        // more. Otherwise plans would keep entries pointing to a task that is gone.
        for (XMLProject* project = plan.FirstProject(); project != nullptr; project = plan.NextProject())
            while (project->RemoveITask(id) == 0) {
            }
        host->SaveMonitorPlan();
        PostLog(LOGIC_CMD_LOG_DELETE_TASK, L"Delete task", name);
        host->RebuildRunMenus();
    }
    deleting = 0;
    // Also reached when the user declines: filling the combo resets it to the first task, and
    // ShowTaskAt brings back the former position. After deleting position 4 of five tasks, count
    // is 4 and position 3 is shown.
    FillTaskCombo();
    const int count = taskCombo.GetCount();
    ShowTaskAt(index >= count ? count - 1 : index);
}

void CTaskDlg::OnClose()
{
    OnExit();
}

void CTaskDlg::OnExit()
{
    // When the host is closing everything, no question is asked and unsaved edits are dropped.
    if (editMode != TASK_EDIT_NONE && !host->IsClosingAll()) {
        if (Warn(L"Are you sure to exit the window?", MB_YESNO | MB_ICONQUESTION) == IDYES)
            if (!SaveCurrentMode())
                return;
    }
    // Reached once no refused save holds the window open. The window is then only hidden, so the
    // edit state is reset by hand for the next time it is shown.
    host->RebuildDecoderPlanFiles();
    editMode = TASK_EDIT_NONE;
    editing = 0;
    editedTaskName.Empty();
    nameAtModifyStart.Empty();
    entries.clear();
    ShowWindow(SW_HIDE);
}
