/*
 * Fetches the application object, gives up quietly when it or the needed dialog or host is null,
 * and otherwise opens one of the settings and rights dialogs. The local settings and password
 * dialogs are kept by the application and opened after the popup windows are hidden; the rights
 * and unlock dialogs are built on the stack and run modally. UnlockAllRights builds on
 * RunUnlockDialog and then refreshes the log and bottom tool windows.
 */
#include "LocalSetWindow.h"

#include "CoreContext.h"
#include "ManageDlg.h"
#include "UserRights.h"
#include "VelaVideoMonitorApp.h"

#include "users/LicensedToDlg.h"
#include "users/LocalSetDlg.h"
#include "users/LogDlg.h"
#include "users/PasswordDlg.h"
#include "users/UnLockDlg.h"
#include "BottomToolDlg.h"
#include "win/System.h"

namespace {

// The main working dialog when it has a window: the dialogs' owner and the area they centre on
// (the screen without it).
CManageDlg* MainDialog(const CVelaVideoMonitorApp& app, RECT& over)
{
    // Set first, so the area is usable even when null is returned.
    over = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    CManageDlg* owner = app.coreContext != nullptr ? app.coreContext->GetWindow<CManageDlg>() : nullptr;
    if (owner == nullptr || owner->GetSafeHwnd() == nullptr)
        return nullptr;
    owner->GetWindowRect(&over);
    return owner;
}

void HidePopupWindows(const CVelaVideoMonitorApp& app)
{
    if (app.coreContext != nullptr)
        app.coreContext->HidePopupWindows();
}

}  // namespace

void OpenLocalSettings()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    // Without the local-setting right the call ends before any popup is hidden.
    if (app == nullptr || app->localSetDialog == nullptr || !UserMay(&app->settings, kRightLocalSetting))
        return;
    HidePopupWindows(*app);
    RECT over;
    CManageDlg* owner = MainDialog(*app, over);
    app->localSetDialog->Open(owner, over);
}

void RunLicensedToDialog()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr || app->rightsHost == nullptr)
        return;
    CLicensedToDlg dialog(*app->rightsHost,
                          app->coreContext != nullptr ? app->coreContext->GetWindow<CManageDlg>() : nullptr);
    dialog.DoModal();
}

void OpenPasswordDialog()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr || app->passwordDialog == nullptr)
        return;
    HidePopupWindows(*app);
    RECT over;
    CManageDlg* owner = MainDialog(*app, over);
    app->passwordDialog->Open(owner, over);
    // The context gets a plain pointer; the application's smart pointer keeps ownership.
    if (app->coreContext != nullptr)
        app->coreContext->SetWindow<CPasswordDlg>(app->passwordDialog.get());
}

bool RunUnlockDialog(bool lockCode)
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr || app->lockHost == nullptr)
        return false;
    app->lockCodeMode = lockCode;
    CUnLockDlg dialog(*app->lockHost,
                      app->coreContext != nullptr ? app->coreContext->GetWindow<CManageDlg>() : nullptr);
    const INT_PTR result = dialog.DoModal();
    // Lowered whatever the result, so lock-code mode does not carry over to a later locked-screen
    // dialog.
    app->lockCodeMode = false;
    // Cancel and a dialog that fails to open both count as not unlocked.
    return result == IDOK;
}

void UnlockAllRights()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr || app->settings.allRights)
        return;
    if (!RunUnlockDialog(true))
        return;
    // Raised before the refreshes below, so they run with the flag already set.
    app->settings.allRights = true;
    CCoreContext* context = app->coreContext;
    if (context == nullptr)
        return;
    // A slot can hold an object without a window, so the handle is checked too.
    if (context->GetWindow<CLogDlg>() != nullptr && context->GetWindow<CLogDlg>()->GetSafeHwnd() != nullptr)
        context->GetWindow<CLogDlg>()->FillUserCombo();
    if (context->GetWindow<CBottomToolDlg>() != nullptr &&
        context->GetWindow<CBottomToolDlg>()->GetSafeHwnd() != nullptr)
        context->GetWindow<CBottomToolDlg>()->ApplyUserRights();
}
