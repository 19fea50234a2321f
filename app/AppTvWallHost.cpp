/*
 * Gives the TV-wall windows their plans, stores and commands, and manages the life of the TV-wall
 * window itself. The host takes plan and decoder store from the application object, or from its
 * own spares without one, and passes editor commands to the bottom toolbar. CTvWallWindow hands
 * that host to the window, so the host must outlive it. ShowAt is the full path: load servers,
 * make the window, place it, load the plan, then rebuild the decoder files.
 */
#include "AppTvWallHost.h"

#include "BottomToolDlg.h"
#include "ColorSettings.h"
#include "CoreContext.h"
#include "InitLanguage.h"
#include "ModulePath.h"
#include "VelaVideoMonitorApp.h"
#include "devices/DeviceTreeDlg.h"
#include "tvwall/DlgTvWall.h"
#include "win/Utf.h"

std::string CAppTvWallHost::ProgramFolder()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    const CString folder = app != nullptr && !app->planFolder.IsEmpty() ? app->planFolder : GetModulePathInfo().folder;
    return WideToUtf8(folder.GetString());
}

CDecoderPlanStore& CAppTvWallHost::PlanStore()
{
    // Returned by reference, so edits land in the application's store; the spare is a separate
    // store whose contents are not carried over.
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        return app->decoderPlanStore;
    return spareStore;
}

XMLMonitorScheme& CAppTvWallHost::MonitorPlan()
{
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        return app->userPlan;
    return sparePlan;
}

COrganizationCache& CAppTvWallHost::Organization()
{
    return context.OrganizationCache();
}

ICorvex* CAppTvWallHost::Corvex()
{
    return context.Corvex();
}

void CAppTvWallHost::SetDecoderLayout(const char* decoderId, int windows)
{
    Vela_Config_SetNVDWindow(context.SetvaneHandle(), decoderId, windows);
}

CAlarmEngine* CAppTvWallHost::AlarmEngine()
{
    return &context.AlarmEngine();
}

void CAppTvWallHost::OpenTaskEditor()
{
    if (CBottomToolDlg* toolbar = context.GetWindow<CBottomToolDlg>())
        toolbar->OnTaskEditor();
}

void CAppTvWallHost::OpenPlanEditor()
{
    if (CBottomToolDlg* toolbar = context.GetWindow<CBottomToolDlg>())
        toolbar->OnPlanEditor();
}

// The toolbar's message map turns this command into OnAlarmRelate, which checks the user's right
// first. SendMessage returns after that handler has run.
void CAppTvWallHost::OpenAlarmRelate()
{
    // The alarm relation editor comes with the alarm configuration dialogs.
    if (CBottomToolDlg* toolbar = context.GetWindow<CBottomToolDlg>())
        toolbar->SendMessage(WM_COMMAND, ID_ALARM_RELATE, 0);
}

CImageList* CAppTvWallHost::DeviceIcons()
{
    return &context.DeviceTreeIcons();
}

void CAppTvWallHost::StyleTree(CTreeCtrl& tree)
{
    RgbColor back{};
    RgbColor text{};
    SetTreeBkColorFromIni(L"MainWindow", L"DeviceTreeCtrlBK", back, &tree);
    SetTreeTextColorFromIni(L"MainWindow", L"DeviceTreeCtrlTextColor", text, &tree);
}

CString CAppTvWallHost::Translate(const wchar_t* key)
{
    return CInitLanguage::GetInstance()->TranslateText(key);
}

CTvWallWindow::CTvWallWindow(CCoreContext& context) : context(context), host(context)
{}

CTvWallWindow::~CTvWallWindow()
{
    // The slot is cleared ahead of DestroyWindow, so code run by the destruction does not find a
    // half-destroyed window in the context.
    context.ClearWindow<CDlgTvWall>(window.get());
    if (window && window->GetSafeHwnd() != nullptr)
        window->DestroyWindow();
}

void CTvWallWindow::Create(CWnd* newOwner)
{
    if (window)
        return;
    owner = newOwner;
    window = std::make_unique<CDlgTvWall>(host);
    if (!window->Create(owner)) {
        // Dropping the object keeps "window is set" equal to "Create succeeded", so a later call
        // tries again and ShowAt can test the pointer alone.
        window.reset();
        return;
    }
    // The organisation came before the window did.
    window->SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
    context.SetWindow<CDlgTvWall>(window.get());
}

void CTvWallWindow::ShowAt(const RECT& place)
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr)
        return;
    // Loaded before the window is made, and skipped once the flag is set, so showing the window
    // again does not load the servers a second time.
    if (app->vmsServersLoaded == 0)
        app->LoadVmsServers();
    Create(owner);
    if (!window)
        return;
    window->SetWindowPos(&CWnd::wndTop, place.left, place.top, place.right - place.left, place.bottom - place.top,
                         SWP_SHOWWINDOW);
    // The plan has to be in userPlan before the rebuild below, which brings the decoder files in
    // line with it.
    if (app->planLoaded == 0)
        app->LoadMonitorPlan(app->userPlan);
    window->RebuildDecoderPlanFiles();
}
