/*
 * Answers the operation log's questions out of the application object and, for windows, icons and
 * the organisation, out of its context. The context is tested at each use: without it the answers
 * are null or a missing grid, and the actions on its windows are left out. Login, flags and
 * database come straight from the application, so they do not depend on the context. A login
 * record that could not be stored waits in the application, where StoreWaitingRecords tries it
 * again and RecordsWaiting reports it.
 */
#include "AppLogHost.h"

#include "CoreContext.h"
#include "alarm/centre/AlarmDlg.h"
#include "InitLanguage.h"
#include "ManageDlg.h"
#include "ModulePath.h"
#include "corvex/iDmsAlarmKinds.h"
#include "VelaVideoMonitorApp.h"

#include "win/Process.h"
#include "win/Utf.h"

#include <cstdio>

#include <utility>
std::wstring CAppLogHost::TranslateText(const wchar_t* key)
{
    return CInitLanguage::GetInstance()->TranslateText(key).GetString();
}

int CAppLogHost::GetLanguageId()
{
    return CInitLanguage::GetInstance()->GetLanguageId();
}

std::wstring CAppLogHost::IDmsAlarmName(int code)
{
    return TranslateText(iDmsAlarmKeyByCode(code));
}

COrganizationCache* CAppLogHost::Organization()
{
    return app.coreContext != nullptr ? &app.coreContext->OrganizationCache() : nullptr;
}

int CAppLogHost::GridWindowIndex(LogVideoGrid grid, int windowId)
{
    // The playback page, the map's pane and pop-up and the slice page answer here once they exist.
    CCoreContext* context = app.coreContext;
    if (context == nullptr)
        return kLogGridMissing;
    if (grid == LogVideoGrid::Main) {
        // The dialog object can exist without a window, so its grid's handle is tested as well
        // before the index is asked for.
        CManageDlg* dialog = context->GetWindow<CManageDlg>();
        if (dialog == nullptr || dialog->grid.GetSafeHwnd() == nullptr)
            return kLogGridMissing;
        return static_cast<int>(dialog->grid.GetWindowIndex(windowId));
    }
    if (grid == LogVideoGrid::AlarmCentre) {
        CAlarmDlg* dialog = context->GetWindow<CAlarmDlg>();
        if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr)
            return kLogGridMissing;
        return dialog->FindPaneByWindowHandle(windowId);
    }
    return kLogGridMissing;
}

void CAppLogHost::GetUserAndServer(std::wstring& server, std::wstring& user)
{
    // The application object outlives the context, so the closing entry still has the login.
    LoginIdentityWide(app.Login(), server, user);
}

std::wstring CAppLogHost::ProgramFolder()
{
    return GetModulePathInfo().folder.GetString();
}

bool CAppLogHost::IsLoggedIn()
{
    return app.loggedIn;
}

bool CAppLogHost::IsOrganizationReady()
{
    return app.organizationReady;
}

bool CAppLogHost::IsClosing()
{
    return app.closing;
}

bool CAppLogHost::TakeRestart()
{
    // Reads and lowers the flag in one step, so one restart request is answered with true only
    // once.
    return std::exchange(app.restart, false);
}

bool CAppLogHost::IsLockCodeConfirmed()
{
    return app.settings.allRights;
}

int CAppLogHost::LogCount()
{
    return app.settings.logCount;
}

VELA_SQLITE_HANDLE CAppLogHost::Database()
{
    return app.database;
}

void CAppLogHost::ForgetDatabase()
{
    // The application and the context each hold the handle; both let go of it here, so that
    // neither hands out the old one. Nothing is closed here.
    app.database = nullptr;
    if (app.coreContext != nullptr)
        app.coreContext->SetLocalDatabase(nullptr);
}

void CAppLogHost::ClearDatabaseNotice()
{
    app.databaseNotice = false;
}

bool CAppLogHost::DatabaseNoticeArrived()
{
    // Reading leaves the flag raised; ClearDatabaseNotice lowers it.
    return app.databaseNotice;
}

void CAppLogHost::TellLogStoreFailing(const std::wstring& text)
{
    // The base class's own handling comes first and needs no window; the notice in the main dialog
    // is added only while that dialog has one.
    ILogHost::TellLogStoreFailing(text);
    CCoreContext* context = app.coreContext;
    CManageDlg* dialog = context != nullptr ? context->GetWindow<CManageDlg>() : nullptr;
    if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr)
        dialog->ShowNotice(text.c_str());
}

void CAppLogHost::StoreWaitingRecords(bool last)
{
    if (!app.unstoredLoginRecord || app.database == nullptr)
        return;
    // Zero means stored, and only then is the record dropped. After a failure it stays for the
    // next call; `last` merely adds the line on stderr.
    if (vela_SQLite_AddLoginData(app.database, &*app.unstoredLoginRecord) == 0)
        app.unstoredLoginRecord.reset();
    else if (last)
        std::fprintf(stderr, "OVS200: the last login could not be stored: the local database cannot be written\n");
}

bool CAppLogHost::RecordsWaiting()
{
    return app.unstoredLoginRecord.has_value();
}

std::vector<std::string> CAppLogHost::TakeLogTexts(std::size_t limit)
{
    std::vector<std::string> texts;
    for (const CString& text : app.TakeLogTexts(limit))
        texts.push_back(WideToUtf8(text.GetString()));
    return texts;
}

void CAppLogHost::StartOwnProgram()
{
    const tagModulePath path = GetModulePathInfo();
    // The program's folder is passed as the working directory, so the new instance does not
    // inherit the current one.
    ShellExecuteW(nullptr, L"open", path.fullPath.GetString(), nullptr, path.folder.GetString(), SW_SHOWNORMAL);
}

CImageList* CAppLogHost::DeviceIcons()
{
    return app.coreContext != nullptr ? &app.coreContext->DeviceTreeIcons() : nullptr;
}

void CAppLogHost::HidePopupWindows()
{
    if (app.coreContext != nullptr)
        app.coreContext->HidePopupWindows();
}
