#include "LocalSetWindow.h"

#include "CoreContext.h"
#include "ManageDlg.h"
#include "VelaVideoMonitorApp.h"

#include "users/LicensedToDlg.h"
#include "users/LocalSetDlg.h"
#include "users/LogDlg.h"
#include "users/PasswordDlg.h"
#include "users/UnLockDlg.h"
#include "BottomToolDlg.h"
#include "win/System.h"

void OpenLocalSettings()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr || app->localSetDialog == nullptr)
        return;
    CCoreContext* context = GetCoreContext();
    context->HidePopupWindows();
    RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    CManageDlg* owner = context->GetWindow<CManageDlg>();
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
    CLicensedToDlg dialog(*app->rightsHost, GetCoreContext()->GetWindow<CManageDlg>());
    dialog.DoModal();
}

void OpenPasswordDialog()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr || app->passwordDialog == nullptr)
        return;
    CCoreContext* context = GetCoreContext();
    context->HidePopupWindows();
    RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    CManageDlg* owner = context->GetWindow<CManageDlg>();
    if (owner != nullptr && owner->GetSafeHwnd() != nullptr)
        owner->GetWindowRect(&over);
    else
        owner = nullptr;
    app->passwordDialog->Open(owner, over);
    context->SetWindow<CPasswordDlg>(app->passwordDialog.get());
}

bool RunUnlockDialog(bool lockCode)
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr || app->lockHost == nullptr)
        return false;
    CCoreContext* context = GetCoreContext();
    app->lockCodeMode = lockCode;
    CUnLockDlg dialog(*app->lockHost, context->GetWindow<CManageDlg>());
    const INT_PTR result = dialog.DoModal();
    app->lockCodeMode = false;
    return result == IDOK;
}

void UnlockAllRights()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr || app->settings.allRights)
        return;
    if (!RunUnlockDialog(true))
        return;
    app->settings.allRights = true;
    CCoreContext* context = GetCoreContext();
    if (context->GetWindow<CLogDlg>() != nullptr && context->GetWindow<CLogDlg>()->GetSafeHwnd() != nullptr)
        context->GetWindow<CLogDlg>()->FillUserCombo();
    if (context->GetWindow<CBottomToolDlg>() != nullptr &&
        context->GetWindow<CBottomToolDlg>()->GetSafeHwnd() != nullptr)
        context->GetWindow<CBottomToolDlg>()->ApplyUserRights();
}
