#include "TaskEditors.h"

#include "CoreContext.h"
#include "VelaVideoMonitorApp.h"

CTaskEditors::~CTaskEditors()
{
    CCoreContext* context = GetCoreContext();
    if (context != nullptr && context->taskDlg == &taskDlg)
        context->taskDlg = nullptr;
}

BOOL CTaskEditors::Create(CWnd* owner)
{
    if (!taskDlg.Create(owner, &host))
        return FALSE;
    taskDlg.ShowWindow(SW_HIDE);
    GetCoreContext()->taskDlg = &taskDlg;
    return TRUE;
}

void CTaskEditors::OpenTaskEditor(CWnd* mainWindow)
{
    if (taskDlg.GetSafeHwnd() == nullptr && !Create(mainWindow))
        return;
    CRect main(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (mainWindow != nullptr && mainWindow->GetSafeHwnd() != nullptr)
        mainWindow->GetWindowRect(&main);
    constexpr int kWidth = 701;
    constexpr int kHeight = 454;
    taskDlg.SetWindowPos(&CWnd::wndTop, main.left + (main.Width() - kWidth) / 2,
                         main.top + (main.Height() - kHeight) / 2, kWidth, kHeight, SWP_SHOWWINDOW);
    taskDlg.ReloadTasks();
}

XMLMonitorScheme& CAppTaskEditorHost::MonitorPlan()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr) {
        static XMLMonitorScheme standalone;
        return standalone;
    }
    if (app->planLoaded == 0)
        app->LoadMonitorPlan(app->userPlan);
    return app->userPlan;
}

void CAppTaskEditorHost::SaveMonitorPlan()
{
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        app->SaveMonitorPlan(app->userPlan);
}

void CAppTaskEditorHost::PostLogicCommand(const LogicCommand& record)
{
    GetCoreContext()->PostLogicCommand(record);
}

COrganizationCache* CAppTaskEditorHost::Organization()
{
    return &GetCoreContext()->organizationCache;
}

CImageList* CAppTaskEditorHost::DeviceIcons()
{
    return &GetCoreContext()->deviceTreeIcons;
}

void CAppTaskEditorHost::RebuildRunMenus()
{
    if (runMenusChanged)
        runMenusChanged();
}

void CAppTaskEditorHost::RebuildDecoderPlanFiles()
{
    // The TV-wall dialog rewrites its decoders' plan files here once it exists (context slot 345).
}

bool CAppTaskEditorHost::IsClosingAll()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr && app->closing;
}
