/*
 * Connects the PTZ panel and the remote keypad to the main dialog. Their questions and orders go
 * through one CManagePtzHost, which holds only two references and forwards to the dialog, its
 * grid, its frame or the core context. In the other direction, the callbacks set in CreatePtzPanel
 * carry the dialog's PTZ events to the panel. Both windows are also entered in the context's
 * slots, and the matching release function has to take each out before it is destroyed.
 */
#include "ManagePtzHost.h"

#include "CoreContext.h"
#include "ManageDlg.h"
#include "BottomToolDlg.h"
#include "ColorSettings.h"
#include "MainFrame.h"
#include "RgbText.h"
#include "VelaVideoMonitorApp.h"
#include "devices/PtzControlDlg.h"
#include "devices/RemoteDlg.h"

int CManagePtzHost::GetSelectedWindow()
{
    return dialog.GetSelectedWindow();
}

int CManagePtzHost::GetWindowHandle(int index)
{
    return static_cast<int>(dialog.grid.GetWindowHandle(index));
}

bool CManagePtzHost::GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& streams)
{
    // The cache reports success as 0, which becomes true here.
    return context.OrganizationCache().GetWindowStreams(windowId, streams) == 0;
}

void CManagePtzHost::PostLogicCommand(const LogicCommand& record)
{
    context.PostLogicCommand(record);
}

CString CManagePtzHost::ProgramFolder()
{
    return context.ProgramFolder();
}

CRect CManagePtzHost::MainViewRect()
{
    CRect rect;
    dialog.GetWindowRect(&rect);
    return rect;
}

bool CManagePtzHost::IsFullScreenLayout()
{
    return dialog.fullScreen.IsLayout();
}

CRect CManagePtzHost::MonitorRect()
{
    return CRect(dialog.fullScreen.Monitor());
}

void CManagePtzHost::HidePopupWindows()
{
    context.HidePopupWindows();
}

void CManagePtzHost::RegisterPopupWindow(HWND window)
{
    context.RegisterPopupWindow(window);
}

CWnd* CManagePtzHost::BottomToolBar()
{
    CWnd* bar = dialog.bottomTool.get();
    // The bar object can exist without a window, so callers get it only once it has one.
    return bar != nullptr && bar->GetSafeHwnd() != nullptr ? bar : nullptr;
}

int CManagePtzHost::GetCurrentWindow()
{
    // Pane numbers start at 0, so -1 stands for a grid that has no window yet.
    return dialog.grid.GetSafeHwnd() != nullptr ? static_cast<int>(dialog.grid.GetCurrentWindow()) : -1;
}

bool CManagePtzHost::IsPtzSimulateMode(int pane)
{
    // Without a grid window both mode queries answer false and the setters do nothing.
    return dialog.grid.GetSafeHwnd() != nullptr && dialog.grid.IsPtzSimulateMode(pane) != 0;
}

void CManagePtzHost::SetPtzSimulateMode(int pane, bool on)
{
    if (dialog.grid.GetSafeHwnd() != nullptr)
        dialog.grid.SetPtzSimulateMode(pane, on ? 1 : 0);
}

void CManagePtzHost::SetPtzSimulateSpeed(int speed)
{
    if (dialog.grid.GetSafeHwnd() != nullptr)
        dialog.grid.SetPtzSimulateSpeed(static_cast<short>(speed));
}

bool CManagePtzHost::IsPtzPositionMode(int pane)
{
    return dialog.grid.GetSafeHwnd() != nullptr && dialog.grid.IsPtzPositionMode(pane) != 0;
}

void CManagePtzHost::SetPtzPositionMode(int pane, bool on)
{
    if (dialog.grid.GetSafeHwnd() != nullptr)
        dialog.grid.SetPtzPositionMode(pane, on ? 1 : 0);
}

CString CManagePtzHost::LoginUser()
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr ? app->Login().userName : CString();
}

CString CManagePtzHost::LoginServer()
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr ? app->Login().serverAddress : CString();
}

bool CManagePtzHost::IsMainFrameFullScreen()
{
    // The cast gives null both for no parent frame and for a frame of another class, and either
    // counts as not full screen.
    auto* frame = dynamic_cast<CMainFrame*>(dialog.GetParentFrame());
    return frame != nullptr && frame->fullScreen != 0;
}

void CManagePtzHost::LeaveMonitorFullScreen()
{
    auto* frame = dynamic_cast<CMainFrame*>(dialog.GetParentFrame());
    if (frame == nullptr)
        return;
    // SendMessage returns only after the view has handled the message, so the caller continues
    // with that work done.
    if (CView* view = frame->GetActiveView())
        view->SendMessage(WM_LEAVE_MONITOR_FULLSCREEN, 0, 0);
}

void CManagePtzHost::HideRightToolBar()
{
    dialog.HideRightTool();
}

bool CManagePtzHost::ReadMainWindowColour(const wchar_t* key, COLORREF& colour)
{
    RgbColor rgb{};
    ReadRgbFromIni(L"MainWindow", key, rgb);
    colour = RgbToColorRef(rgb);
    return true;
}

std::unique_ptr<CDialog> CreatePtzPanel(CManageDlg& dialog)
{
    // The panel and the keypad share this host, and whichever is made first creates it. The
    // release functions leave it in place for the other one.
    if (dialog.ptzHost == nullptr)
        dialog.ptzHost = std::make_unique<CManagePtzHost>(dialog, dialog.Context());
    // The window is made when the panel first shows (MakeWindow): until then it follows the main
    // view in its state.
    auto panel = std::make_unique<CPTZControlDlg>();
    panel->Prepare(dialog.ptzHost.get(), &dialog);
    // The caller receives ownership, so the slot, ptzPanel and the three callbacks hold only this
    // plain pointer. ReleasePtzPanel must run while the panel still exists.
    CPTZControlDlg* created = panel.get();
    dialog.Context().SetWindow<CPTZControlDlg>(created);
    dialog.ptzPanel = created;
    // The callback delivers the operation first, but SendPtzMove takes the speed first, so the two
    // change places.
    dialog.onPtzMove = [created](short operation, short speed) { created->SendPtzMove(speed, operation); };
    dialog.onPtzPosition = [created](int x, int y, int z) { created->SendPtzPosition(x, y, z); };
    dialog.onLensZoom = [created](int direction, int steps) { created->SendLensCommand(18, direction, steps); };
    return panel;
}

void ReleasePtzPanel(CManageDlg& dialog)
{
    // The slot is emptied only if it still holds this panel, so another one entered since stays.
    if (CCoreContext& context = dialog.Context(); context.GetWindow<CPTZControlDlg>() == dialog.ptzPanel)
        context.SetWindow<CPTZControlDlg>(nullptr);
    // The callbacks captured the panel's pointer and would call into a destroyed object if they
    // were left set.
    dialog.onPtzMove = nullptr;
    dialog.onPtzPosition = nullptr;
    dialog.onLensZoom = nullptr;
    dialog.ptzPanel = nullptr;
}

void CManagePtzHost::PauseRunningTask()
{
    // The bottom tool bar pauses the running task itself when it takes a hold.
}

void CreateRemoteKeypad(CManageDlg& dialog)
{
    if (dialog.ptzHost == nullptr)
        dialog.ptzHost = std::make_unique<CManagePtzHost>(dialog, dialog.Context());
    auto keypad = std::make_unique<CRemoteDlg>();
    // On failure the local pointer destroys the keypad and remoteKeypad stays as it was, so a
    // later request can try again.
    if (!keypad->Create(dialog.ptzHost.get(), &dialog))
        return;
    keypad->ShowWindow(SW_HIDE);
    dialog.remoteKeypad = std::move(keypad);
    // The pointer is read from the dialog's member because keypad is empty after the move.
    dialog.Context().SetWindow<CRemoteDlg>(dialog.remoteKeypad.get());
}

void ReleaseRemoteKeypad(CManageDlg& dialog)
{
    // This comparison has to come before the reset, after which get() would return null and no
    // longer match the slot.
    if (CCoreContext& context = dialog.Context(); context.GetWindow<CRemoteDlg>() == dialog.remoteKeypad.get())
        context.SetWindow<CRemoteDlg>(nullptr);
    dialog.remoteKeypad.reset();
}
