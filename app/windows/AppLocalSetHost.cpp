/*
 * Gives the local settings dialogs their access to the running program: its settings, login,
 * monitors, serial ports, device library and open windows. Reads come from the application object
 * or from singletons, and changes are passed on at once to the windows they concern. The context
 * may be absent, so LiveWindow and Library return null in that case and their callers skip the
 * work or return a fallback value.
 */
#include "AppLocalSetHost.h"

#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "InitLanguage.h"
#include "ManageDlg.h"
#include "ModulePath.h"
#include "VelaVideoMonitorApp.h"

#include "corvex/Corvex.h"
#include "devices/BoardControl.h"
#include "devices/DevStateShowDlg.h"
#include "serivo/Comm.h"
#include "setvane/Setvane.h"
#include "tvwall/emap/PictureDlg.h"
#include "win/Process.h"
#include "win/Utf.h"

#include <iterator>

// Returns the dialog only if its window exists as well, so callers need a single null test.
template <class Dialog>
Dialog* CAppLocalSetHost::LiveWindow() const
{
    Dialog* window = app.coreContext != nullptr ? app.coreContext->GetWindow<Dialog>() : nullptr;
    return window != nullptr && window->GetSafeHwnd() != nullptr ? window : nullptr;
}

ICorvex* CAppLocalSetHost::Library() const
{
    return app.coreContext != nullptr ? app.coreContext->Corvex() : nullptr;
}

std::wstring CAppLocalSetHost::TranslateText(const wchar_t* key)
{
    return CInitLanguage::GetInstance()->TranslateText(key).GetString();
}

int CAppLocalSetHost::GetLanguageId()
{
    return CInitLanguage::GetInstance()->GetLanguageId();
}

LocalSettings& CAppLocalSetHost::Settings()
{
    // A reference to the program's own settings, not a copy: what a dialog writes here is seen at
    // once by the rest of the program.
    return app.settings;
}

std::wstring CAppLocalSetHost::ProgramFolder()
{
    return GetModulePathInfo().folder.GetString();
}

std::wstring CAppLocalSetHost::ExecutableName()
{
    const std::wstring path = GetModulePathInfo().fullPath.GetString();
    const std::size_t separator = path.find_last_of(L"\\/");
    // The part after the last slash or backslash: "C:\App\Main.exe" gives "Main.exe". A path
    // without either is returned whole.
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

VELA_SQLITE_HANDLE CAppLocalSetHost::Database()
{
    return app.database;
}

int CAppLocalSetHost::MonitorCount()
{
    return static_cast<int>(app.monitors.size());
}

std::vector<LocalSetTask> CAppLocalSetHost::MonitorTasks()
{
    std::vector<LocalSetTask> tasks;
    // NextTask takes no argument, so the place in the list is kept by the plan itself. Another
    // walk started inside this loop would disturb it.
    for (XMLTask* task = app.userPlan.FirstTask(); task != nullptr; task = app.userPlan.NextTask())
        tasks.push_back({static_cast<int>(task->id), CString(Utf8ToWide(FieldText(task->name)).c_str())});
    return tasks;
}

bool CAppLocalSetHost::ListSerialPorts(std::vector<int>& ports)
{
    CComm* port = CBoardControl::GetInstance()->PortObject();
    if (port == nullptr)
        return false;
    int found[10] = {};
    const int count = port->WnumerateSerialPorts(found, static_cast<int>(std::size(found)));
    // The count is held between 0 and the array's ten places before it is used as a range: -1
    // gives an empty list, and 12 gives ten ports.
    ports.assign(found, found + (count < 0 ? 0 : count > 10 ? 10 : count));
    // True with an empty list means that the search found no ports; false means that there was no
    // port object to search with.
    return true;
}

int CAppLocalSetHost::GetTransportMode()
{
    ICorvex* corvex = Library();
    // -1 tells the caller that there is no library to ask.
    return corvex == nullptr ? -1 : corvex->GetTransportMode();
}

void CAppLocalSetHost::SetTransportMode(int mode)
{
    if (ICorvex* corvex = Library())
        corvex->SetTransportMode(mode);
}

void CAppLocalSetHost::SendIntervalAndBound(int interval, int bound)
{
    ::SendIntervalAndBound(Library(), interval, bound);
}

void CAppLocalSetHost::StartBootWarden(const wchar_t* parameter)
{
    const CString folder = GetModulePathInfo().folder;
    // The name is appended directly, so the folder must end with a separator. The folder is also
    // the new process's working directory.
    ShellExecuteW(nullptr, L"open", folder + L"BootWarden", parameter, folder, SW_SHOWNORMAL);
}

void CAppLocalSetHost::ShowMapDeviceNames(int show)
{
    if (CPictureDlg* map = LiveWindow<CPictureDlg>())
        map->mapControl.ShowDeviceNames(show);
}

void CAppLocalSetHost::SetMapFullShow(int on)
{
    if (CPictureDlg* map = LiveWindow<CPictureDlg>())
        map->mapControl.SetFullShow(on);
}

void CAppLocalSetHost::ArrangeStateIcons(const int (&switches)[5])
{
    if (CDevStateShowDlg* status = LiveWindow<CDevStateShowDlg>())
        status->ArrangeStateIcons(switches[0] != 0, switches[1] != 0, switches[2] != 0, switches[3] != 0,
                                  switches[4] != 0);
}

void CAppLocalSetHost::ApplyOsdStyle(int size, int position, int enable, COLORREF background, COLORREF text)
{
    if (CManageDlg* dialog = LiveWindow<CManageDlg>())
        dialog->ApplyOsdStyle(static_cast<long>(text), static_cast<long>(background), size, position, enable);
}

void CAppLocalSetHost::OpenBoardPort(int port, int baud, int parity, int byteSize, int stopBits)
{
    CBoardControl::GetInstance()->OpenPort(port, baud, parity, byteSize, stopBits);
}

void CAppLocalSetHost::GetUserAndServer(std::wstring& server, std::wstring& user)
{
    LoginIdentityWide(app.Login(), server, user);
}

void CAppLocalSetHost::ApplyUserRights()
{
    if (CBottomToolDlg* toolbar = LiveWindow<CBottomToolDlg>())
        toolbar->ApplyUserRights();
}

CString& CAppLocalSetHost::LoginPassword()
{
    // Returned by reference, so an assignment by the caller replaces the password the program
    // holds.
    return app.loginPassword;
}

bool CAppLocalSetHost::LockCodeMode()
{
    return app.lockCodeMode;
}

void CAppLocalSetHost::SetUnlockWindow(HWND window)
{
    app.unlockWindow = window;
}

void CAppLocalSetHost::ScreenUnlocked()
{
    // Unlocking clears both flags, whereas UnlockCancelled clears only the dialog's and leaves the
    // screen locked.
    app.screenLocked = false;
    app.unlockDialogOpen = false;
}

void CAppLocalSetHost::UnlockCancelled()
{
    app.unlockDialogOpen = false;
}

int CAppLocalSetHost::ModifyUserPassword(const char* oldPassword, const char* newPassword)
{
    VELA_CONFIG_HANDLE handle = app.coreContext != nullptr ? app.coreContext->SetvaneHandle() : nullptr;
    return Vela_Config_ModifyUserPassword(handle, oldPassword, newPassword);
}

bool CAppLocalSetHost::PostLogicCommand(const LogicCommand& command)
{
    ICorvex* corvex = Library();
    if (corvex == nullptr)
        return false;
    // PostCommand takes a pointer to a record that it may change, so it gets a local copy and the
    // caller's stays as it was.
    LogicCommand copy = command;
    corvex->PostCommand(&copy);
    return true;
}

void CAppLocalSetHost::RegisterUpdateDialog(CSoftUpdataDlg* dialog)
{
    if (app.coreContext != nullptr)
        app.coreContext->SetWindow<CSoftUpdataDlg>(dialog);
}

void CAppLocalSetHost::RestartProgram()
{
    // The flag is set before the exit message is posted, so it is in place when the main window
    // handles it. Posting lets the calling dialog return first.
    app.restart = true;
    if (CWnd* main = app.m_pMainWnd; main != nullptr && main->GetSafeHwnd() != nullptr)
        ::PostMessageW(main->GetSafeHwnd(), WM_APP_EXIT, 0, 0);
}
