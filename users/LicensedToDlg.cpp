/*
 * Edits the menu rights held in the host's settings as a tree of check boxes. A byte block sits
 * between the two: opening copies the rights into the block and the block into the boxes, while OK
 * reads the boxes back into a cleared block, updates and applies the host's rights and writes the
 * rights file. Clicks on boxes change only the tree, so the block lags behind until OK. An item's
 * data, its byte index plus one, ties it to its place in the block.
 */
#include "users/LicensedToDlg.h"

#include "LocalSetResources.h"
#include "win/Controls.h"

#include <cstring>
#include <iterator>

namespace {

// A row's position is its byte index in the rights record, so moving a row changes which right it
// edits. AlarmGlobal, row 12, hangs under row 11, which hangs under row 10.
struct RightItem {
    const wchar_t* text;
    int parent;  // the byte of the right it belongs to, -1 for the root
};

// One row per byte of the rights record, parents before their children.
constexpr RightItem kRights[27] = {
    {L"MainMonitor", -1},   {L"MonitorProject", 0}, {L"Task", 1},          {L"Plan", 1},
    {L"Imput&Output", 1},   {L"query", 0},          {L"PlaybackType", 5},  {L"Reocrd download", 5},
    {L"LocalFileSearch", 5}, {L"SearchAlarm", 5},   {L"AlarmWindow", 0},   {L"RelateConfig", 10},
    {L"AlarmGlobal", 11},   {L"AlarmRelate", 11},   {L"AlarmConfig", 10},  {L"AlarmTask", 14},
    {L"AlarmPlan", 14},     {L"AlarmInputOutput", 10}, {L"AlarmOnOff", 10}, {L"TaskAlarmOnOff", 10},
    {L"Emap", 0},           {L"Settings", 0},       {L"LogSearch", 21},    {L"LocalSetting", 21},
    {L"Imput&Output", 21},  {L"User", 0},           {L"Exit", 0},
};

}  // namespace

BEGIN_MESSAGE_MAP(CLicensedToDlg, CDialog)
ON_NOTIFY(NM_CLICK, IDC_LICENSED_TREE, &CLicensedToDlg::OnTreeClick)
ON_BN_CLICKED(IDC_LICENSED_SELECT_ALL, &CLicensedToDlg::OnSelectAll)
END_MESSAGE_MAP()

CLicensedToDlg::CLicensedToDlg(IRightsHost& host, CWnd* parent) : CDialog(IDD_LICENSED_TO_DIALOG, parent), host(host)
{}

INT_PTR CLicensedToDlg::DoModal()
{
    // Comes before the base call because that call creates the window from the dialog template.
    RegisterLicensedToResources();
    return CDialog::DoModal();
}

void CLicensedToDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LICENSED_TREE, tree);
}

HTREEITEM CLicensedToDlg::ItemOfRight(int right) const
{
    return right >= 0 && right < static_cast<int>(std::size(items)) ? items[right] : nullptr;
}

BOOL CLicensedToDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(T(L"Licensed To").c_str());
    for (int id : {IDOK, IDCANCEL, IDC_LICENSED_SELECT_ALL}) {
        // The caption stored in the template doubles as the translation key.
        CString text;
        GetDlgItem(id)->GetWindowText(text);
        GetDlgItem(id)->SetWindowText(T(text.GetString()).c_str());
    }
    CenterWindow();
    tree.DeleteAllItems();
    for (int right = 0; right < static_cast<int>(std::size(kRights)); ++right) {
        const HTREEITEM parent = kRights[right].parent < 0 ? TVI_ROOT : items[kRights[right].parent];
        items[right] = tree.InsertItem(T(kRights[right].text).c_str(), parent, TVI_LAST);
        // One is added so that 0, the data of an item that was given none, matches no right.
        tree.SetItemData(items[right], static_cast<DWORD_PTR>(right + 1));
        // A tree item expands only once it has a child, so this follows the insertion.
        tree.Expand(parent, TVE_EXPAND);
    }
    std::memcpy(block, host.Settings().rights.flags, sizeof(tagUserRights));
    SyncChecks(1);
    return TRUE;
}

void CLicensedToDlg::SyncChecks(int direction)
{
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextSiblingItem(item))
        SyncItemChecks(item, direction);
}

void CLicensedToDlg::SyncItemChecks(HTREEITEM item, int direction)
{
    const auto data = static_cast<int>(tree.GetItemData(item));
    if (data > 0 && data <= static_cast<int>(std::size(block))) {
        if (direction == 1)
            tree.SetCheck(item, block[data - 1] != 0);
        else
            block[data - 1] = tree.GetCheck(item) ? 1 : 0;
    }
    for (HTREEITEM child = tree.GetChildItem(item); child != nullptr; child = tree.GetNextSiblingItem(child))
        SyncItemChecks(child, direction);
}

// Leaves the item itself alone: after a click the control toggles that box.
void CLicensedToDlg::SetDescendantChecks(HTREEITEM item, BOOL checked)
{
    for (HTREEITEM child = tree.GetChildItem(item); child != nullptr; child = tree.GetNextSiblingItem(child)) {
        tree.SetCheck(child, checked);
        SetDescendantChecks(child, checked);
    }
}

void CLicensedToDlg::OnTreeClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    CPoint point;
    ::GetCursorPos(&point);
    tree.ScreenToClient(&point);
    UINT flags = 0;
    const HTREEITEM item = tree.HitTest(point, &flags);
    if (item == nullptr || !(flags & TVHT_ONITEMSTATEICON))
        return;
    // The root, right 0, stays checked: answering 1 keeps the control from toggling it.
    if (tree.GetItemData(item) == 1) {
        *result = 1;
        return;
    }
    // The tree toggles the clicked box itself after this answer.
    const BOOL wasChecked = tree.GetCheck(item);
    tree.SelectItem(item);
    // Clearing AlarmConfig (14) also clears 15 and 16, but its parent AlarmWindow (10) stays
    // checked.
    if (wasChecked) {
        SetDescendantChecks(item, FALSE);
        return;
    }
    // Checking AlarmGlobal (12) walks up through 11 and 10 to 0, so no right is on under a parent
    // that is off.
    for (HTREEITEM parent = tree.GetParentItem(item); parent != nullptr; parent = tree.GetParentItem(parent))
        tree.SetCheck(parent, TRUE);
    SetDescendantChecks(item, TRUE);
}

void CLicensedToDlg::OnSelectAll()
{
    selectAll = selectAll ? 0 : 1;
    std::memset(block, selectAll ? 1 : 0, sizeof(block));
    block[0] = 1;
    SetDlgItemText(IDC_LICENSED_SELECT_ALL, T(selectAll ? L"NotSelectAll" : L"SelectAll").c_str());
    SyncChecks(1);
}

void CLicensedToDlg::OnOK()
{
    SaveRights();
}

void CLicensedToDlg::SaveRights()
{
    // Byte 27 has no tree item, so this clearing is what makes it 0.
    std::memset(block, 0, sizeof(block));
    SyncChecks(0);
    tagUserRights& rights = host.Settings().rights;
    std::memcpy(rights.flags, block, sizeof(rights.flags));
    // The rights take effect before the file is written; a failed write only warns, and the dialog
    // still closes.
    host.ApplyUserRights();
    std::wstring server;
    std::wstring user;
    host.GetUserAndServer(server, user);
    if (!SaveUserRights(CString(host.ProgramFolder().c_str()), CString(server.c_str()), CString(user.c_str()), rights))
        MessageBox(T(L"Failed to write file").c_str(), T(L"System Prompt").c_str(), MB_ICONWARNING);
    CDialog::OnOK();
}
