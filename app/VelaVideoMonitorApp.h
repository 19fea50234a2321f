#pragma once
// The application object: the program's entry. It opens the local database, reads the language
// and the local settings, shows the splash, loads the skin bitmaps, creates the application
// context, the frame, document and view, opens the administration library and runs the login;
// at exit it logs the logout and releases everything in order.

#include "users/BoardHost.h"
#include "users/LocalConfig.h"
#include "users/LoginIdentity.h"
#include "SkinBitmaps.h"

#include "model/XMLMonitorScheme.h"
#include "skin/ScreenPlaces.h"
#include "tvwall/VmsPlanFiles.h"

#include "mfc/DocView.h"
#include "mfc/WinApp.h"
#include "ovssqlite/OVSSQLite.h"
#include "win/Sync.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

template <class Result>
class WorkAhead;

class CLoginDlg;
class CScrollSkin;
class CLogDlg;
class CAppLogHost;
class CCoreContext;
class CAppLocalSetHost;
class CAppBoardHost;
class CLocalSetDlg;
class IRightsHost;
class ILockHost;
class CPasswordDlg;
class ISoftUpdateHost;

// WM_USER + 556: save the frame's state and close the program.
constexpr UINT WM_APP_EXIT = 0x0400 + 556;
constexpr std::size_t kBoardFrameLimit = 1000;
constexpr std::size_t kLogTextMax = 1024;

// What the command line asks beyond the normal start: pictures of the windows (with four cameras
// playing, if asked), and for a demonstration without an operator, a login and an exit.
struct StartOptions {
    std::wstring screenshotFolder;
    std::wstring loginUser;
    std::wstring loginPassword;
    bool exitAfterLogin = false;
    // With screenshotFolder: after the main window, a picture of every window and the texts they cut.
    bool allWindows = false;
    bool fourCameras = false;
};
StartOptions ParseStartOptions(const std::vector<std::wstring>& arguments);

// The crash filter's notice once windows exist: a message box with an OK button.
void ShowCrashNotice(const wchar_t* text);
// "EMapInit.ini" of the program folder asks for the electronic map at start ([EMapShow] InitMax 1).
bool StartsWithElectronicMap(const CString& programFolder);

class CVelaVideoMonitorApp : public CWinApp {
public:
    CVelaVideoMonitorApp();
    ~CVelaVideoMonitorApp() override;

    BOOL InitInstance() override;
    std::wstring HelpText() const override;
    void OnBackendChosen(const std::string& backend) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    int ExitInstance() override;

    afx_msg void OnAppAbout();
    // The administration library deleted the logged-in user: tell the operator and close.
    void OnUserDeleted();
    // A signal asked the program to end (EndSignals.h): it closes as its quit does.
    void EndOnSignal(int number);
    // The hidden window the signal watcher posts to.
    HWND signalWindow = nullptr;

    // Serial keyboard frames (reader thread) and device-logic log texts (its threads).
    void OnBoardFrame(const BYTE* data, int length);
    void OnCorvexLogText(const char* text);
    // The log window takes what the callbacks queued; clearing the notice lets the next one go.
    std::vector<std::vector<BYTE>> TakeBoardFrames();
    std::vector<CString> TakeLogTexts(std::size_t limit = SIZE_MAX);
    void ClearBoardNotice(UINT message);

    // Opens "VSoft_Sqlite.db" of the program folder.
    bool OpenLocalDatabase(const CString& programFolder);
    // The same connection, null when the database cannot be opened; nothing of the application
    // object is touched, so the start opens it on a thread of its own.
    static VELA_SQLITE_HANDLE ConnectLocalDatabase(const CString& programFolder);

    // The logged-in user's monitor plan and saved window layout, in files named after the login's
    // server and user. Loading a plan sets planLoaded; a successful save clears it, so that the
    // next user reads the file again. GUI thread only.
    void LoadMonitorPlan(XMLMonitorScheme& plan);
    void SaveMonitorPlan(XMLMonitorScheme& plan);
    // Rebuilds the VMS server list from "<server>_<user>.vVms" of the program folder (created
    // empty when missing) and sets vmsServersLoaded; an unreadable file changes nothing.
    void LoadVmsServers();
    // Saves the document as "<server>_<user>.velaVms": 0, or the save's negative result after
    // "failed to save xml!". A save clears vmsServersLoaded, so the next TV-wall window reloads.
    int SaveVmsPlan(XMLMonitorScheme& plan);
    // Reads the models saved by SaveVmsPlan back at login, so they outlive the run; a missing or
    // unreadable file leaves an empty plan.
    void LoadVmsPlan();
    // Mode 1 reads "<server>_<user>.velaMonitor", any other mode "<server>.velaMonitor".
    void LoadMonitorState(XMLMonitorScheme& state, int mode);
    // A non-zero flag writes "<server>.velaMonitor", 0 "<server>_<user>.velaMonitor"; the save's result.
    int SaveMonitorState(XMLMonitorScheme& state, int flag);
    // The login dialog's monitor-state choice: 0 none, 1 the user's, 2 the server's.
    int MonitorStateChoice() const;

    // Who is logged in: every window and file named after the login asks here, also after the
    // login dialog has gone and after the context has been released (the log's closing entry).
    const LoginIdentity& Login() const { return login; }
    // The login dialog's success.
    void SetLogin(const CString& serverAddress, const CString& userName);

    // The program's context from the start until it is released at exit, null outside: what the
    // application's own hosts reach it through, since they are made before it and the log's
    // closing entry is written after it. A test that does not start the application sets its own.
    CCoreContext* coreContext = nullptr;
    VELA_SQLITE_HANDLE database = nullptr;
    // The last-login record the database did not take; the log's drain tries it again.
    std::optional<tagLoginData> unstoredLoginRecord;
    LocalSettings settings;
    SkinBitmapStore skinBitmaps;
    // Numbered at start, as the local settings' monitor choices count them.
    MonitorMap monitors;
    bool loggedIn = false;
    // Set when the first organisation notice after the login has been dispatched.
    // Both read by the serial keyboard's reader thread.
    std::atomic<bool> organizationReady{false};
    std::atomic<bool> screenLocked{false};
    bool unlockDialogOpen = false;
    bool fullScreenAtLogin = false;
    bool electronicMapAtStart = false;
    std::atomic<bool> databaseNotice{true};
    int pendingBoardNotice = -1;
    bool restart = false;
    bool closing = false;
    CString loginPassword;
    CLoginDlg* loginDlg = nullptr;
    CScrollSkin* scrollSkin = nullptr;
    HBRUSH loginBrush = nullptr;
    // The operation-log window, alive as long as the application object; its window is made by
    // the main working dialog. The serial keyboard's notices go to that window.
    std::unique_ptr<CAppLogHost> logHost;
    std::unique_ptr<CLogDlg> logDialog;
    // What the serial keyboard's keys reach; its commands run in the log window.
    std::unique_ptr<CAppBoardHost> boardHost;
    // Posted to by the serial reader and the library's threads.
    std::atomic<HWND> logWindow{nullptr};
    // The local settings dialog, made on its first showing.
    std::unique_ptr<CAppLocalSetHost> localSetHost;
    std::unique_ptr<CLocalSetDlg> localSetDialog;
    // The same host, as the rights, unlock, password and update dialogs see it.
    IRightsHost* rightsHost = nullptr;
    ILockHost* lockHost = nullptr;
    ISoftUpdateHost* updateHost = nullptr;
    // The password dialog, made on its first showing.
    std::unique_ptr<CPasswordDlg> passwordDialog;
    // Set while the unlock dialog runs for the lock code rather than the locked screen.
    bool lockCodeMode = false;
    // The unlock dialog's window while the screen is locked: the only one input reaches.
    HWND unlockWindow = nullptr;
    HHOOK keyboardHook = nullptr;
    StartOptions options;
    // The exit status of a run that failed: the program says why and ends with it.
    int exitStatus = 0;

    XMLMonitorScheme userPlan;
    int planLoaded = 0;
    // The decoders' plan entries, written to their plan files by the TV-wall windows.
    CDecoderPlanStore decoderPlanStore;
    // The TV-wall send records; the server list itself is GetVmsServerList().
    XMLMonitorScheme vmsPlanDocument;
    int vmsServersLoaded = 0;
    XMLMonitorScheme monitorState;
    // The login the last state file was named after.
    CString stateServer;
    CString stateUser;
    // Where the plan and state files live; empty means the program folder.
    CString planFolder;

    // The start's steps that wait for the login dialog to be on screen: the main windows (made
    // hidden), the event window and the administration library. Run once, when the dialog is first
    // shown or at its first login, whichever comes first; true once they are done, and always
    // outside a start. After a failure the start is over: the dialog ends the program.
    bool CompleteStart();
    bool StartFailed() const { return startStage == StartStage::Failed; }
    // The login dialog has been painted: its picture and the scripted login of --screenshots and
    // --login are taken here, around the rest of the start.
    void LoginDialogShown(CLoginDlg& dialog);
    // The first device list has filled the main window: the picture --screenshots takes of it is
    // taken now rather than at the next look of its timer, and MainWindowUp follows it.
    void FirstDeviceListShown();
    // The main window is shown with its first device list: the login is remembered and the skin
    // packs are written now, not while the operator waits for the window.
    void MainWindowUp();

private:
    DECLARE_MESSAGE_MAP()

    enum class StartStage { None, Pending, Running, Done, Failed };
    StartStage startStage = StartStage::None;
    // Makes the pixels of the images the main window's buttons show first, while the operator logs
    // in; joined before the program's windows and skin go.
    std::jthread buttonImages;
    // A new local database being made while the splash and the login dialog show: it holds nothing
    // they could read, and its flush to the disk need not keep them waiting. Joined before anything
    // else uses the database (the rest of the start behind the login dialog, or the exit).
    std::unique_ptr<WorkAhead<VELA_SQLITE_HANDLE>> databaseOpening;
    // Takes the database once it is open; false when it cannot be.
    bool JoinLocalDatabase();
    void TellNoDatabase(const CString& programFolder);

    bool ShowSplashScreen();
    // With --exit-after-login nobody answers: a message box ends the run, its text on standard error.
    void EndRunOnMessageBoxes();
    bool CreateMainWindows();
    void PostLogoutEntry();
    void ScheduleScreenshots();
    CString PlanFolder() const;

    LoginIdentity login;

    CRITICAL_SECTION logLock;
    std::deque<CString> logTexts;              // guarded by logLock
    std::deque<std::vector<BYTE>> boardFrames;  // guarded by logLock
    // A notice posted and not yet taken by the log window: the reader thread cannot look into
    // another thread's queue, so it remembers what it posted.
    std::atomic<bool> boardDataPending{false};
    std::atomic<bool> boardIdlePending{false};
};

// The one application object, or null before it is constructed.
CVelaVideoMonitorApp* GetVelaApp();
// The application's login as ANSI texts, as the alarm files are named; false before the login.
bool LoginIdentityText(std::string& serverAddress, std::string& userName);
void SetVelaApp(CVelaVideoMonitorApp* app);
// The administration library deleted the logged-in user: tell the operator and close.
void NotifyUserDeleted();

// The thread keyboard hook: Escape leaves full screen or the monitor-size layout.
LRESULT KeyboardHookProc(int code, WPARAM key, LPARAM flags);
void BoardFrameCallback(const BYTE* data, int length);
void CorvexLogTextCallback(void* user, const char* text, void* reserved);
int SplashMessageCallback();
void DatabaseMessageCallback(VELA_SQLITE_HANDLE handle, int code, int a, int b, void* user);
