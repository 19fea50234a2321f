#include "ManagePtzHost.h"

#include "CoreContext.h"
#include "ManageDlg.h"
#include "ModulePath.h"
#include "devices/RemoteDlg.h"

int CManagePtzHost::GetSelectedWindow()
{
    return dialog.selectedWindow;
}

int CManagePtzHost::GetWindowHandle(int index)
{
    return static_cast<int>(dialog.grid.GetWindowHandle(index));
}

bool CManagePtzHost::GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& streams)
{
    CCoreContext* context = GetCoreContext();
    return context != nullptr && context->organizationCache.GetWindowStreams(windowId, streams) == 0;
}

void CManagePtzHost::PostLogicCommand(const LogicCommand& record)
{
    if (CCoreContext* context = GetCoreContext())
        context->PostLogicCommand(record);
}

CString CManagePtzHost::ProgramFolder()
{
    return GetModulePathInfo().folder;
}

CRect CManagePtzHost::MainViewRect()
{
    CRect rect;
    dialog.GetWindowRect(&rect);
    return rect;
}

bool CManagePtzHost::IsFullScreenLayout()
{
    return dialog.fullScreen != 0;
}

CRect CManagePtzHost::MonitorRect()
{
    return CRect(dialog.monitorRect);
}

void CManagePtzHost::HidePopupWindows()
{
    if (CCoreContext* context = GetCoreContext())
        context->HidePopupWindows();
}

void CManagePtzHost::RegisterPopupWindow(HWND window)
{
    if (CCoreContext* context = GetCoreContext())
        context->RegisterPopupWindow(window);
}

CWnd* CManagePtzHost::BottomToolBar()
{
    // The bottom tool bar takes the keypad's and the panel's holds once it exists.
    return nullptr;
}

void CManagePtzHost::PauseRunningTask()
{
    // Pausing by the running task's name comes with the bottom tool bar.
}

void CreateRemoteKeypad(CManageDlg& dialog)
{
    dialog.ptzHost = std::make_unique<CManagePtzHost>(dialog);
    auto keypad = std::make_unique<CRemoteDlg>();
    if (!keypad->Create(dialog.ptzHost.get(), &dialog))
        return;
    keypad->ShowWindow(SW_HIDE);
    dialog.remoteKeypad = std::move(keypad);
    if (CCoreContext* context = GetCoreContext())
        context->remoteDlg = dialog.remoteKeypad.get();
}

void ReleaseRemoteKeypad(CManageDlg& dialog)
{
    if (CCoreContext* context = GetCoreContext(); context != nullptr && context->remoteDlg == dialog.remoteKeypad.get())
        context->remoteDlg = nullptr;
    dialog.remoteKeypad.reset();
}
