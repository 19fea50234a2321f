/*
 * Shows the organisation tree in a pop-up pane and hands a double-clicked object to the log
 * window. Two paths lead to FillTree: a window position change that treeFill takes as the pane
 * being shown, and a device list change for which treeFill allows filling at once. Losing
 * activation hides the pane instead of destroying it, so the same window and tree serve the next
 * showing.
 */
#include "users/LogTreeDlg.h"

#include "users/LogDlg.h"
#include "users/LogHost.h"

#include "LogResources.h"
#include "devices/DeviceTreeDlg.h"
#include "model/FLXmlNode.h"
#include "devices/OrganizationTreeFill.h"

#include <algorithm>

namespace {

// Alarm hosts and iDms besides departments, devices and channels.
constexpr int kPickerKinds = 16;
constexpr int kPickerStreamMask = 256;

}  // namespace

BEGIN_MESSAGE_MAP(CLogTreeDlg, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ACTIVATE()
ON_WM_WINDOWPOSCHANGED()
ON_MESSAGE(WM_DEVICE_LIST_CHANGED, &CLogTreeDlg::OnDeviceListChanged)
ON_NOTIFY(NM_DBLCLK, IDC_LOG_PICKER_TREE, &CLogTreeDlg::OnTreeDoubleClick)
ON_NOTIFY(TVN_GETINFOTIP, IDC_LOG_PICKER_TREE, &CLogTreeDlg::OnTreeInfoTip)
END_MESSAGE_MAP()

CLogTreeDlg::CLogTreeDlg(CLogDlg& logDlg, ILogHost& host) : logDlg(logDlg), host(host)
{}

CLogTreeDlg::~CLogTreeDlg()
{
    // Destroyed here, while the tree and this class's handlers still exist for the messages that
    // destruction sends.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CLogTreeDlg::Create(CWnd* owner)
{
    RegisterLogResources();
    return CDialog::Create(IDD_LOG_TREE_DIALOG, owner);
}

void CLogTreeDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LOG_PICKER_TREE, tree);
}

int CLogTreeDlg::OnCreate(LPCREATESTRUCT cs)
{
    return CDialog::OnCreate(cs);
}

BOOL CLogTreeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CImageList* icons = host.DeviceIcons())
        tree.SetImageList(icons, TVSIL_NORMAL);
    return TRUE;
}

void CLogTreeDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // A size message can arrive before DoDataExchange has attached the tree, hence the handle
    // test.
    if (tree.GetSafeHwnd() != nullptr)
        tree.MoveWindow(0, 0, cx, cy);
}

void CLogTreeDlg::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CDialog::OnActivate(state, other, minimized);
    if (state == WA_INACTIVE)
        HidePane();
}

void CLogTreeDlg::HidePane()
{
    // The tip is a window of its own, so hiding the pane alone would leave it on the screen.
    if (tree.GetSafeHwnd() != nullptr)
        if (HWND tip = reinterpret_cast<HWND>(tree.SendMessage(TVM_GETTOOLTIPS)))
            ::SendMessage(tip, TTM_POP, 0, 0);
    ShowWindow(SW_HIDE);
}

LRESULT CLogTreeDlg::OnDeviceListChanged(WPARAM, LPARAM)
{
    if (treeFill.FillNow(*this, tree))
        FillTree();
    // Runs whether or not the tree was refilled, since the picked object may be missing from the
    // changed list.
    logDlg.ClearDeviceFilter();
    return 0;
}

void CLogTreeDlg::OnWindowPosChanged(WINDOWPOS* pos)
{
    CDialog::OnWindowPosChanged(pos);
    if (treeFill.Shown(pos))
        FillTree();
}

void CLogTreeDlg::FillTree()
{
    if (tree.GetSafeHwnd() != nullptr)
        FillOrganizationTree(
            {.tree = &tree, .purpose = ORG_TREE_PURPOSE_LOG, .kinds = kPickerKinds, .streamMask = kPickerStreamMask});
}

void CLogTreeDlg::OnTreeDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // The notification carries no item, so the item is found from the cursor position, converted
    // to the tree's client coordinates.
    CPoint cursor;
    ::GetCursorPos(&cursor);
    tree.ScreenToClient(&cursor);
    UINT flags = 0;
    HTREEITEM item = tree.HitTest(cursor, &flags);
    // Icon, label and state icon count as hits; a double click on the expand button or beside the
    // label picks nothing.
    if (item == nullptr || (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)) == 0)
        return;
    CFLXmlNode* node = tree.TreeNode(item);
    if (node == nullptr)
        return;
    switch (node->GetNodeType()) {
    case FL_NODE_DEVICE:
    case FL_NODE_SERVER:
    case FL_NODE_ALARMHOST:
    case FL_NODE_IDMS:
        logDlg.OnDevicePicked(node);
        break;
    default:
        break;
    }
}

void CLogTreeDlg::OnTreeInfoTip(NMHDR* header, LRESULT* result)
{
    auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(header);
    *result = 0;
    CString text;
    if (tip->pszText == nullptr || tip->cchTextMax <= 0 || !tree.BuildItemInfoTip(tip->hItem, text))
        return;
    // cchTextMax includes the NUL: a buffer of 80 takes at most 79 characters, and a longer tip is
    // cut.
    const int length = std::min(tip->cchTextMax - 1, text.GetLength());
    wmemcpy(tip->pszText, text.GetString(), static_cast<std::size_t>(length));
    tip->pszText[length] = L'\0';
}
