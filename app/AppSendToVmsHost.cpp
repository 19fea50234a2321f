/*
 * Serves the send-to-VMS dialog with the folder, plan and tasks it works on. The plan and its
 * saving hang on the application object; the tasks are built by the main dialog or the alarm
 * centre, both found in the context at each call. A missing window gives 0 or false, so the caller
 * has to take those as "nothing to send" or "no owner".
 */
#include "AppSendToVmsHost.h"

#include "CoreContext.h"
#include "InitLanguage.h"
#include "ManageDlg.h"
#include "ModulePath.h"
#include "VelaVideoMonitorApp.h"
#include "alarm/centre/AlarmDlg.h"
#include "win/Utf.h"

std::string CAppSendToVmsHost::ProgramFolder()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    // The application's plan folder wins when it is set; otherwise the module's folder stands in.
    const CString folder = app != nullptr && !app->planFolder.IsEmpty() ? app->planFolder : GetModulePathInfo().folder;
    return WideToUtf8(folder.GetString());
}

COrganizationCache* CAppSendToVmsHost::Organization()
{
    return &context.OrganizationCache();
}

ICorvex* CAppSendToVmsHost::Corvex()
{
    return context.Corvex();
}

XMLMonitorScheme& CAppSendToVmsHost::VmsPlan()
{
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        return app->vmsPlanDocument;
    return sparePlan;
}

int CAppSendToVmsHost::SaveVmsPlan()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    // Saves the document VmsPlan() hands out while an application object exists; without one the
    // result is -1 and sparePlan is not written.
    return app != nullptr ? app->SaveVmsPlan(app->vmsPlanDocument) : -1;
}

int CAppSendToVmsHost::BuildMainViewTask(XMLMonitorScheme& scheme, int windowType, int method, int& kept)
{
    CManageDlg* main = context.GetWindow<CManageDlg>();
    if (main == nullptr)
        return 0;
    // kept is filled from the main dialog before the build uses it; on the early return above it
    // keeps the caller's value.
    kept = main->tvWallSentPane;
    return main->BuildMatrixTask(scheme, windowType, context.OrganizationCache(), kept, method, false);
}

int CAppSendToVmsHost::BuildAlarmCentreTask(XMLMonitorScheme& scheme, int windowType, int method)
{
    CAlarmDlg* centre = context.GetWindow<CAlarmDlg>();
    if (centre == nullptr)
        return 0;
    return centre->FillSendToMatrix(scheme, windowType, context.OrganizationCache(), method);
}

void CAppSendToVmsHost::RememberMatrixSend(std::vector<tagTvWallScreen> screens, int windowType, int kept)
{
    if (CManageDlg* main = context.GetWindow<CManageDlg>())
        main->RememberMatrixSend(std::move(screens), windowType, kept);
}

bool CAppSendToVmsHost::OwnerWindowRect(int sendMode, RECT& rect)
{
    // Mode 1 means the main dialog and any other value the alarm centre; rect is written just when
    // the result is true.
    CWnd* owner = sendMode == 1 ? static_cast<CWnd*>(context.GetWindow<CManageDlg>())
                                : static_cast<CWnd*>(context.GetWindow<CAlarmDlg>());
    if (owner == nullptr || owner->GetSafeHwnd() == nullptr)
        return false;
    owner->GetWindowRect(&rect);
    return true;
}

void CAppSendToVmsHost::RegisterPopupWindow(HWND window)
{
    context.RegisterPopupWindow(window);
}

void CAppSendToVmsHost::SetPictureWindow(CTvWallWnd* window)
{
    context.SetWindow<CTvWallWnd>(window);
}

CString CAppSendToVmsHost::Translate(const wchar_t* key)
{
    return CInitLanguage::GetInstance()->TranslateText(key);
}
