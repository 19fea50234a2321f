#include "LocalSetWindow.h"

#include "CoreContext.h"
#include "ManageDlg.h"
#include "VelaVideoMonitorApp.h"

#include "users/LicensedToDlg.h"
#include "users/LocalSetDlg.h"
#include "win/System.h"

void OpenLocalSettings()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr || app->localSetDialog == nullptr)
        return;
    CCoreContext* context = GetCoreContext();
    context->HidePopupWindows();
    RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    CManageDlg* owner = context->manageDlg;
    if (owner != nullptr && owner->GetSafeHwnd() != nullptr)
        owner->GetWindowRect(&over);
    else
        owner = nullptr;
    app->localSetDialog->Open(owner, over);
}

void RunLicensedToDialog()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr || app->rightsHost == nullptr)
        return;
    CLicensedToDlg dialog(*app->rightsHost, GetCoreContext()->manageDlg);
    dialog.DoModal();
}
