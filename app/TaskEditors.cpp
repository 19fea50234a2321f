#include "TaskEditors.h"

#include "CoreContext.h"
#include "InitLanguage.h"
#include "VelaVideoMonitorApp.h"

namespace {

void CentreOver(CWnd& window, CWnd* mainWindow, int width, int height)
{
    CRect main(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (mainWindow != nullptr && mainWindow->GetSafeHwnd() != nullptr)
        mainWindow->GetWindowRect(&main);
    window.SetWindowPos(&CWnd::wndTop, main.left + (main.Width() - width) / 2, main.top + (main.Height() - height) / 2,
                        width, height, SWP_SHOWWINDOW);
}

// True when the other editor is shown, after telling the operator to close it first.
bool RefusedWhileShown(CWnd& other, const wchar_t* key)
{
    if (other.GetSafeHwnd() == nullptr || !other.IsWindowVisible())
        return false;
    CInitLanguage* language = CInitLanguage::GetInstance();
    ::MessageBoxW(other.GetSafeHwnd(), language->TranslateText(key).GetString(),
                  language->TranslateText(L"System Prompt").GetString(), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

}  // namespace

CTaskEditors::~CTaskEditors()
{
    CCoreContext* context = GetCoreContext();
    if (context != nullptr && context->taskDlg == &taskDlg)
        context->taskDlg = nullptr;
}

BOOL CTaskEditors::Create(CWnd* owner)
{
    if (taskDlg.GetSafeHwnd() == nullptr) {
        if (!taskDlg.Create(owner, &host))
            return FALSE;
        taskDlg.ShowWindow(SW_HIDE);
        GetCoreContext()->taskDlg = &taskDlg;
    }
    if (planDlg.GetSafeHwnd() == nullptr) {
        if (!planDlg.Create(owner, &host))
            return FALSE;
        planDlg.ShowWindow(SW_HIDE);
    }
    return TRUE;
}

void CTaskEditors::OpenTaskEditor(CWnd* mainWindow)
{
    if (RefusedWhileShown(planDlg, L"please close the project first!"))
        return;
    if (!Create(mainWindow))
        return;
    GetCoreContext()->HidePopupWindows();
    CentreOver(taskDlg, mainWindow, 701, 454);
    taskDlg.ReloadTasks();
}

void CTaskEditors::OpenPlanEditor(CWnd* mainWindow)
{
    if (RefusedWhileShown(taskDlg, L"please close the task first!"))
        return;
    if (!Create(mainWindow))
        return;
    CentreOver(planDlg, mainWindow, 515, 391);
    planDlg.ReloadProjects();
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
