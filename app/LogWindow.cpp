/*
 * Creates the log window hidden and shows it later on request. CreateLogWindow has to succeed
 * first: OpenLogWindow does nothing while the dialog has no window, or when the user lacks the log
 * right. The application keeps the dialog and the context gets plain pointers.
 */
#include "LogWindow.h"

#include "CoreContext.h"
#include "ManageDlg.h"
#include "UserRights.h"
#include "VelaVideoMonitorApp.h"

#include "users/LogDlg.h"
#include "win/System.h"

void CreateLogWindow(CWnd* owner, CCoreContext& context)
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    // An existing window ends the call, so a repeat changes nothing.
    if (app == nullptr || app->logDialog == nullptr || app->logDialog->GetSafeHwnd() != nullptr)
        return;
    if (!app->logDialog->Create(owner))
        return;
    app->logDialog->ShowWindow(SW_HIDE);
    context.SetWindow<CLogDlg>(app->logDialog.get());
    context.SetWindow<CLogTreeDlg>(app->logDialog->Picker());
    app->logWindow = app->logDialog->GetSafeHwnd();
}

void OpenLogWindow()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr || app->logDialog == nullptr || app->logDialog->GetSafeHwnd() == nullptr ||
        !UserMay(&app->settings, kRightLog))
        return;
    // The screen's area stands in when the main dialog has no window.
    RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (CManageDlg* dialog = app->coreContext != nullptr ? app->coreContext->GetWindow<CManageDlg>() : nullptr;
        dialog != nullptr && dialog->GetSafeHwnd() != nullptr)
        dialog->GetWindowRect(&over);
    app->logDialog->ShowLogWindow(over);
}
