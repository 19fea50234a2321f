/*
 * Serves the right tool column from the main dialog and decides when that column is seen. Requests
 * from the column go through CManageRightToolHost to the dialog's side panels, keypad, settings
 * and full-screen state. CreateRightTool has to run first; PlaceRightTool then sets the column at
 * the right edge but leaves it hidden, and ShowRightToolAtCursor shows or hides it by the mouse
 * position.
 */
#include "ManageRightToolHost.h"

#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "ManageDlg.h"
#include "ManagePtzHost.h"
#include "ModulePath.h"
#include "VelaVideoMonitorApp.h"
#include "devices/DeviceState.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/RemoteDlg.h"
#include "res/PtzResources.h"
#include "res/TaskEditorResources.h"

namespace {
// The configuration menu's template.
constexpr UINT kConfigPanel = 244;
}  // namespace

UINT RightToolPanelTemplate(UINT commandId)
{
    switch (commandId) {
    case IDC_RIGHT_TREE:
        return IDD_DEVICE_TREE;
    case IDC_RIGHT_PTZ:
        return IDD_PTZ_CONTROL;
    case IDC_RIGHT_TASK:
        return IDD_MONITOR_DIALOG;
    case IDC_RIGHT_SETTING:
        return kConfigPanel;
    default:
        return 0;
    }
}

void CManageRightToolHost::ShowPanel(UINT id)
{
    // A template of 0 means that the command opens no panel, and it is ignored.
    if (const UINT templateId = RightToolPanelTemplate(id))
        dialog.ShowSidePanel(templateId);
}

void CManageRightToolHost::NotifyMainDialog()
{
    dialog.SendMessage(WM_RIGHTTOOL_NOTIFY, 0, 0);
}

CWnd* CManageRightToolHost::DeviceStateWindow()
{
    return dialog.deviceStateWindow.get();
}

void CManageRightToolHost::HidePopupWindows()
{
    context.HidePopupWindows();
}

CString CManageRightToolHost::RemoteSetting()
{
    return dialog.settings != nullptr ? dialog.settings->remote : CString(L"0");
}

void CManageRightToolHost::ShowRemoteKeypad()
{
    // Made when first asked for: it keeps nothing while hidden, and takes the selected pane's keys
    // as it shows.
    if (dialog.remoteKeypad == nullptr)
        CreateRemoteKeypad(dialog);
    // Tested again because CreateRemoteKeypad leaves the pointer null when the window cannot be
    // made.
    if (dialog.remoteKeypad != nullptr)
        dialog.remoteKeypad->ShowKeypad();
}

bool CManageRightToolHost::IsLoggedIn()
{
    return context.App() != nullptr && context.App()->loggedIn;
}

bool CManageRightToolHost::DialogFullScreen()
{
    return dialog.fullScreen.IsDialogOverMonitor();
}

RECT CManageRightToolHost::MainScreenRect()
{
    return dialog.fullScreen.Monitor();
}

void CreateRightTool(CManageDlg& dialog)
{
    // The column is given a plain pointer to this host, so the host is made first and has to
    // outlive the column's use of it.
    dialog.rightToolHost = std::make_unique<CManageRightToolHost>(dialog, dialog.Context());
    const CString folder = dialog.programFolder.IsEmpty() ? GetModulePathInfo().folder : dialog.programFolder;
    dialog.rightTool.Create(dialog.rightToolHost.get(), &dialog, folder);
    dialog.rightToolHost->tvWall.SetOwner(&dialog);
}

void CManageRightToolHost::ShowTvWallAt(const RECT& place)
{
    tvWall.ShowAt(place);
}

void CManageDlg::OnTvWallButton()
{
    rightTool.ShowTvWall();
}

void CBottomToolDlg::OnTvWallCommand()
{
    if (CManageDlg* manage = context.GetWindow<CManageDlg>())
        manage->rightTool.ShowTvWall();
}

void CManageDlg::PlaceRightTool()
{
    if (rightTool.GetSafeHwnd() == nullptr)
        return;
    if (!fullScreen.IsLayout()) {
        rightTool.ShowWindow(SW_HIDE);
        return;
    }
    CRect client;
    // Child positions count from the client area, while GetWindowRect gives screen coordinates, so
    // only the column's width is used. A client width of 1920 and a column of 60 give x = 1860.
    GetClientRect(&client);
    CRect column;
    rightTool.GetWindowRect(&column);
    // At the right edge, level with the side panels it opens; shown when the mouse comes near.
    rightTool.SetWindowPos(&CWnd::wndTop, client.right - column.Width(), 43, 0, 0, SWP_NOSIZE | SWP_HIDEWINDOW);
}

void CManageDlg::HideRightTool()
{
    if (rightTool.GetSafeHwnd() != nullptr && rightTool.IsWindowVisible())
        rightTool.ShowWindow(SW_HIDE);
}

void CManageDlg::ShowRightToolAtCursor()
{
    if (rightTool.GetSafeHwnd() == nullptr)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    RECT column;
    rightTool.GetWindowRect(&column);
    RECT own;
    GetWindowRect(&own);
    // The band runs from the column's left edge to the dialog's right edge over the dialog's full
    // height, all in screen coordinates. A hidden window keeps its rectangle, so the test also
    // works before the column shows.
    const bool inBand = cursor.x >= column.left && cursor.x < own.right && cursor.y >= own.top && cursor.y < own.bottom;
    // Visibility is checked first so that repeated calls with the mouse at rest change nothing.
    // The position set by PlaceRightTool is kept.
    if (inBand && !rightTool.IsWindowVisible())
        rightTool.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    else if (!inBand && rightTool.IsWindowVisible())
        rightTool.ShowWindow(SW_HIDE);
}
