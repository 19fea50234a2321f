#pragma once
// What the operation log needs of the application, handed in by the application when it creates
// the log window: the translator, the login identity and flags, the local database, the queue of
// the device-logic library's log texts, the organisation and the video grids. The log code never
// reaches the application any other way.

#include "ovssqlite/OVSSQLite.h"
#include "win/Types.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// WM_USER + 323: a library log text entered the empty queue; the log window drains it.
constexpr UINT WM_LOG_TEXTS_QUEUED = 0x0400 + 323;

class COrganizationCache;
class CImageList;
class CWnd;

// The video grids a "Wnd" window id is offered to, in the order they are asked.
enum class LogVideoGrid { Main, Playback, MapPane, AlarmCentre, Slice, MapPopup };
constexpr int kLogGridMissing = -2;

class ILogHost {
public:
    virtual std::wstring TranslateText(const wchar_t* key) = 0;
    // 1..10.
    virtual int GetLanguageId() = 0;
    // The translated name of an iDms alarm code ("iDmsAlarm" for codes it does not know).
    virtual std::wstring IDmsAlarmName(int code) = 0;

    // The organisation, or null once the application context is gone.
    virtual COrganizationCache* Organization() = 0;
    // The pane index of a window id in one grid: -1 when it is none of the grid's panes,
    // kLogGridMissing when the grid has no window. The slice page answers its play number
    // (0 unknown) instead of an index.
    virtual int GridWindowIndex(LogVideoGrid grid, int windowId) = 0;

    // Server address and user name of the current login, from the login dialog.
    virtual void GetUserAndServer(std::wstring& server, std::wstring& user) = 0;
    // The program folder, ending with a backslash.
    virtual std::wstring ProgramFolder() = 0;

    virtual bool IsLoggedIn() = 0;
    virtual bool IsOrganizationReady() = 0;
    virtual bool IsClosing() = 0;
    // Reads and clears the restart flag.
    virtual bool TakeRestart() = 0;
    // The lock code was confirmed: every user's logs may be listed.
    virtual bool IsLockCodeConfirmed() = 0;
    // The local setting "log number": how many rows a query fetches at most.
    virtual int LogCount() = 0;

    // The local database (null when there is none); forgetting it after the closing entry.
    virtual VELA_SQLITE_HANDLE Database() = 0;
    virtual void ForgetDatabase() = 0;
    // The database library's disconnect notice (code -1): cleared before a disconnect, set by the
    // library's callback.
    virtual void ClearDatabaseNotice() = 0;
    virtual bool DatabaseNoticeArrived() = 0;
    // The local database could not take the log's rows (another program holds it, or it is
    // damaged): told once while it lasts. The rows wait and are stored when it can take them again.
    virtual void TellLogStoreFailing(const std::wstring& text) { std::fprintf(stderr, "OVS200: %ls\n", text.c_str()); }
    // Records of the program's own that the database did not take: tried again with every drain,
    // and a last time (the argument true) before the closing entry ends the database's use.
    virtual void StoreWaitingRecords(bool) {}
    virtual bool RecordsWaiting() { return false; }

    // Takes at most `limit` queued log texts from the head of the queue, oldest first.
    virtual std::vector<std::string> TakeLogTexts(std::size_t limit) = 0;
    // Starts the program's own executable again, shown normally, from the program folder.
    virtual void StartOwnProgram() = 0;

    // The application's 16x16 device icon list, borrowed.
    virtual CImageList* DeviceIcons() = 0;
    // Hides the registered pop-up windows before the log window shows.
    virtual void HidePopupWindows() = 0;

protected:
    ~ILogHost() = default;
};
