#include "VelaVideoMonitorApp.h"

#include "ConfigTransfer.h"
#include "CoreContext.h"
#include "CrashDump.h"
#include "EndSignals.h"
#include "EventDispatch.h"
#include "InitLanguage.h"
#include "Translate.h"
#include "AppBoardHost.h"
#include "AppLogHost.h"
#include "AppLocalSetHost.h"
#include "BottomToolDlg.h"
#include "QuitDlg.h"
#include "LoginDlg.h"
#include "MainFrame.h"
#include "ManageDlg.h"
#include "ManageDlgVms.h"
#include "ModulePath.h"
#include "ProgramHeaps.h"
#include "PlaybackWindow.h"
#include "StartupSteps.h"
#include "VelaVideoMonitorView.h"
#include "WindowTour.h"
#include "WorkAhead.h"

#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "corvex/Corvex.h"
#include "devices/BoardControl.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/UserFavoriteDlg.h"
#include "model/FLXmlNode.h"
#include "playback/PlaybackDlg.h"
#include "res/LogResources.h"
#include "res/FavoritePageResources.h"
#include "res/SkinControlResources.h"
#include "res/StartupResources.h"
#include "skin/LoadBmp.h"
#include "skin/ResizableLayout.h"
#include "skin/ScreenPlaces.h"
#include "skin/ScrollSkin.h"
#include "skin/SkinButton.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"
#include "splash/Splash.h"
#include "users/LocalSetDlg.h"
#include "users/PasswordDlg.h"
#include "users/LogDlg.h"
#include "video/VideoSurface.h"
#include "win/Controls.h"
#include "win/Crash.h"
#include "win/FontLibrary.h"
#include "win/Profile.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace {

constexpr UINT_PTR kScreenshotTimer = 0x5C01;
// The main window's picture is taken soon after the first device list has filled it, as start-up
// is timed by it.
constexpr int kScreenshotPollMs = 10;
constexpr int kScreenshotWaitTicks = 1000;  // ten seconds for the first device list
// --four-cameras: the main window is pictured once each of the four panes has shown a few pictures
// of its camera, or after a minute without them.
constexpr int kPlayingPanes = 4;
constexpr std::uint64_t kPlayingPictures = 5;
constexpr int kPlayingWaitTicks = 6000;

struct SplashRow {
    int administrationCode;
    const wchar_t* bitmap;
};
// By language number 1..10.
constexpr SplashRow kSplashRows[10] = {
    {4, L"LoginWait_C.bmp"}, {9, L"LoginWait_E.bmp"},  {5, L"LoginWait_E.bmp"},  {8, L"LoginWait_E.bmp"},
    {6, L"LoginWait_E.bmp"}, {7, L"LoginWait_C.bmp"},  {10, L"LoginWait_E.bmp"}, {11, L"LoginWait_E.bmp"},
    {12, L"LoginWait_E.bmp"}, {13, L"LoginWait_E.bmp"},
};

HBITMAP FindBitmap(SkinBitmapStore& store, const wchar_t* name)
{
    return store.Find(CString(name));
}

const SplashRow& SplashRowOf(int language)
{
    return kSplashRows[language >= 1 && language <= 10 ? language - 1 : 0];
}

constexpr const wchar_t* kSplashProgressPieces[] = {L"Progress_Left.bmp", L"Progress_Mid.bmp", L"Progress_Right.bmp"};

// The folder of the splash's pictures, with those the splash shows in the language decoded: the
// splash draws them at once, and a first write to fresh memory is dear on some machines.
void LoadSplashPictures(const CString& programFolder, int language, SkinBitmapStore& store)
{
    LoadSplashBitmaps(programFolder, store);
    MakeSkinBitmapPixels(FindBitmap(store, SplashRowOf(language).bitmap));
    for (const wchar_t* piece : kSplashProgressPieces)
        MakeSkinBitmapPixels(FindBitmap(store, piece));
}

std::unique_ptr<vela::automation::Session> screenshotSession;
int screenshotTicks = 0;
// The timer that waits for the first device list before the main window's picture; 0 once it
// is taken.
UINT_PTR mainFrameShotTimer = 0;

// The picture's path in the screenshot folder, which is made when it does not exist yet.
std::string ScreenshotPath(const std::wstring& folder, const char* name)
{
    std::string path = WideToUtf8(folder);
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
    }
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + name;
}

// One step of opening the device tree's first cameras as a person does, in the order the tree
// shows them: the next folder or device on the way is expanded, or the next camera double-clicked
// into the next pane. Each step walks the tree afresh, since the device list may refill it between
// steps. False when there is nothing more to open.
bool OpenNextCamera(vela::automation::Session& ui, int count, int& opened)
{
    CManageDlg* grid = GetCoreContext()->GetWindow<CManageDlg>();
    CDeviceTreeDlg* panel = grid != nullptr ? grid->deviceTree : nullptr;
    if (panel == nullptr || opened >= count)
        return false;
    CMyTreeCtrl& tree = panel->Tree();
    const HWND treeWindow = tree.GetSafeHwnd();
    int seen = 0;
    HTREEITEM next = nullptr;
    bool expand = false;
    std::function<bool(HTREEITEM)> find = [&](HTREEITEM item) {
        for (; item != nullptr; item = tree.GetNextSiblingItem(item)) {
            CFLXmlNode* node = tree.TreeNode(item);
            if (node != nullptr && node->GetNodeType() == FL_NODE_CHANNEL) {
                if (seen++ == opened) {
                    next = item;
                    return true;
                }
            } else if (tree.ItemHasChildren(item)) {
                if (!vela::automation::IsTreeItemExpanded(treeWindow, item)) {
                    next = item;
                    expand = true;
                    return true;
                }
                if (find(tree.GetChildItem(item)))
                    return true;
            }
        }
        return false;
    };
    if (!find(tree.GetRootItem()))
        return false;
    if (expand) {
        vela::automation::ExpandTreeItem(ui, treeWindow, next);
        return true;
    }
    tree.EnsureVisible(next);
    CRect row;
    tree.GetItemRect(next, &row, TRUE);
    POINT centre{row.CenterPoint().x, row.CenterPoint().y};
    ::ClientToScreen(treeWindow, &centre);
    ui.DoubleClick(centre);
    ++opened;
    return true;
}

// Every one of the first panes has shown a few pictures of its camera.
bool PanesPlaying(int count)
{
    CManageDlg* grid = GetCoreContext()->GetWindow<CManageDlg>();
    if (grid == nullptr)
        return false;
    for (int pane = 0; pane < count; ++pane) {
        std::uint64_t shown = 0;
        ReadVideoFrame(WindowFromId(grid->grid.GetWindowHandle(pane)),
                       [&](const VideoFrame& frame) { shown = frame.sequence; });
        if (shown < kPlayingPictures)
            return false;
    }
    return true;
}

// Pictures are taken only into a folder named for them: a login from the command line alone
// leaves none of the live screen behind.
void TakeScreenshot(const CVelaVideoMonitorApp& app, HWND window, const char* name)
{
    if (!app.options.screenshotFolder.empty())
        screenshotSession->Screenshot(window, ScreenshotPath(app.options.screenshotFolder, name));
}

void TakePlayingScreenshot(HWND, UINT, UINT_PTR id, DWORD)
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr || screenshotSession == nullptr)
        return;
    static int opened = 0;
    if (OpenNextCamera(*screenshotSession, kPlayingPanes, opened))
        return;
    if (!PanesPlaying(opened) && ++screenshotTicks < kPlayingWaitTicks)
        return;
    KillTimer(nullptr, id);
    CWnd* frame = app->m_pMainWnd;
    if (frame != nullptr && frame->GetSafeHwnd() != nullptr) {
        frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        TakeScreenshot(*app, frame->m_hWnd, "mainframe-playing.png");
        if (app->options.exitAfterLogin)
            frame->PostMessage(WM_APP_EXIT);
    }
}

void TakeMainFrameScreenshot(HWND, UINT, UINT_PTR id, DWORD)
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr || screenshotSession == nullptr)
        return;
    if (initialDeviceListDone == 0 && ++screenshotTicks < kScreenshotWaitTicks)
        return;
    KillTimer(nullptr, id);
    mainFrameShotTimer = 0;
    CWnd* frame = app->m_pMainWnd;
    if (frame != nullptr && frame->GetSafeHwnd() != nullptr) {
        // The main window has had its first paint; what still waits for its paint (the first
        // device list's tree) gets it before the picture, and nothing is painted a second time.
        frame->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        TakeScreenshot(*app, frame->m_hWnd, "mainframe.png");
        app->MainWindowUp();
        if (app->options.allWindows && !app->options.screenshotFolder.empty()) {
            const WindowTourResult tour = RunWindowTour(*screenshotSession, app->options.screenshotFolder);
            std::fprintf(stdout, "OVS200: %d windows and pages, %d texts, %zu faults\n", tour.windows, tour.texts,
                         tour.faults.size());
            for (const std::wstring& fault : tour.faults)
                std::fprintf(stdout, "%s\n", WideToUtf8(fault).c_str());
            std::fflush(stdout);
        }
        if (app->options.fourCameras) {
            screenshotTicks = 0;
            SetTimer(nullptr, kScreenshotTimer, kScreenshotPollMs, &TakePlayingScreenshot);
        } else if (app->options.exitAfterLogin) {
            frame->PostMessage(WM_APP_EXIT);
        }
    }
}

// Standard error hears of every failure that ends the run, whether or not a window shows it.
void ReportFailure(const CString& text)
{
    std::fprintf(stderr, "OVS200: %s\n", WideToUtf8(text.GetString()).c_str());
    std::fflush(stderr);
}

constexpr UINT kEndSignalMessage = WM_APP + 0x5C1;
// The first device list is in: the main window's picture is taken without waiting for the
// timer's next tick.
constexpr UINT kMainFrameShotMessage = WM_APP + 0x5C2;
// Posted behind the picture's message: what waits for the main window does not delay its picture.
constexpr UINT kMainWindowUpMessage = WM_APP + 0x5C3;

LRESULT CALLBACK SignalWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kEndSignalMessage) {
        if (CVelaVideoMonitorApp* app = GetVelaApp())
            app->EndOnSignal(static_cast<int>(wParam));
        return 0;
    }
    if (message == kMainFrameShotMessage) {
        if (mainFrameShotTimer != 0)
            TakeMainFrameScreenshot(nullptr, WM_TIMER, mainFrameShotTimer, 0);
        return 0;
    }
    if (message == kMainWindowUpMessage) {
        if (CVelaVideoMonitorApp* app = GetVelaApp())
            app->MainWindowUp();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void ShowCrashNotice(const wchar_t* text)
{
    ::MessageBoxW(nullptr, text, L"VelaVideoMonitor", MB_OK);
}

bool StartsWithElectronicMap(const CString& programFolder)
{
    wchar_t value[256] = {};
    GetPrivateProfileStringW(L"EMapShow", L"InitMax", L"0", value, 256,
                             (programFolder + L"EMapInit.ini").GetString());
    return _wtoi(value) == 1;
}

StartOptions ParseStartOptions(const std::vector<std::wstring>& arguments)
{
    StartOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == L"--screenshots" && hasValue) {
            options.screenshotFolder = arguments[++i];
        } else if (argument == L"--login" && hasValue) {
            const std::wstring value = arguments[++i];
            const std::size_t colon = value.find(L':');
            options.loginUser = value.substr(0, colon);
            if (colon != std::wstring::npos)
                options.loginPassword = value.substr(colon + 1);
        } else if (argument == L"--exit-after-login") {
            options.exitAfterLogin = true;
        } else if (argument == L"--all-windows") {
            options.allWindows = true;
        } else if (argument == L"--four-cameras") {
            options.fourCameras = true;
        }
    }
    return options;
}

std::wstring CVelaVideoMonitorApp::HelpText() const
{
    return L"Options:\n"
           L"  --screenshots FOLDER     write pictures of the login dialog and the main window there\n"
           L"  --login USER:PASSWORD    log in without the operator (with --screenshots, the empty file\n"
           L"                           \"login-pressed\" there marks the moment OK is pressed)\n"
           L"  --exit-after-login       end once the main window has been shown\n"
           L"  --all-windows            with --screenshots: pictures of every window and page in its\n"
           L"                           \"windows\" folder, and the texts they cut in \"texts.txt\"\n"
           L"  --four-cameras           with --screenshots: open the device tree's first four cameras and\n"
           L"                           picture the main window playing them (mainframe-playing.png)\n";
}

void CVelaVideoMonitorApp::OnBackendChosen(const std::string& backend)
{
    if (backend != "headless" || std::getenv("VELA_UI_BACKEND") != nullptr)
        return;
    if (!ParseStartOptions(arguments).screenshotFolder.empty())
        return;
    std::fputs("OVS200: no X display (DISPLAY is not set or cannot be opened): running headless, with nothing "
               "on the screen.\nStart it under an X server (DISPLAY=:0), or give --screenshots FOLDER to see its "
               "windows as pictures; --help lists the options.\n",
               stderr);
}

BEGIN_MESSAGE_MAP(CVelaVideoMonitorApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, &CVelaVideoMonitorApp::OnAppAbout)
END_MESSAGE_MAP()

CVelaVideoMonitorApp::CVelaVideoMonitorApp() : CWinApp(L"VelaVideoMonitor")
{
    SetUpProgramHeaps();
    InitializeCriticalSection(&logLock);
    SetVelaApp(this);
    InstallCrashFilter();
    SetLogCallbackFunc(&CorvexLogTextCallback, nullptr);
    RegisterMessageCallback(&SplashMessageCallback);
    scrollSkin = new CScrollSkin;
    CBoardControl::GetInstance()->SetFrameCallback(&BoardFrameCallback);
    logHost = std::make_unique<CAppLogHost>(*this);
    logDialog = std::make_unique<CLogDlg>(*logHost);
    boardHost = std::make_unique<CAppBoardHost>(*this);
    logDialog->SetBoardHost(boardHost.get());
    localSetHost = std::make_unique<CAppLocalSetHost>(*this);
    localSetDialog = std::make_unique<CLocalSetDlg>(*localSetHost);
    rightsHost = localSetHost.get();
    lockHost = localSetHost.get();
    updateHost = localSetHost.get();
    passwordDialog = std::make_unique<CPasswordDlg>(*localSetHost);
}

CVelaVideoMonitorApp::~CVelaVideoMonitorApp()
{
    SetLogCallbackFunc(nullptr, nullptr);
    passwordDialog.reset();
    localSetDialog.reset();
    lockHost = nullptr;
    updateHost = nullptr;
    rightsHost = nullptr;
    localSetHost.reset();
    logDialog.reset();
    boardHost.reset();
    logHost.reset();
    delete scrollSkin;
    scrollSkin = nullptr;
    DeleteCriticalSection(&logLock);
    if (GetVelaApp() == this)
        SetVelaApp(nullptr);
}

bool CVelaVideoMonitorApp::OpenLocalDatabase(const CString& programFolder)
{
    database = ConnectLocalDatabase(programFolder);
    return database != nullptr;
}

VELA_SQLITE_HANDLE CVelaVideoMonitorApp::ConnectLocalDatabase(const CString& programFolder)
{
    if (vela_SQLite_Initialize() < 0)
        return nullptr;
    // A database the last run imported takes the old one's place now that nothing writes to it.
    TakeImportedDatabase(programFolder);
    // By its full path: the current directory changes while the program runs.
    const std::string path = WideToUtf8((programFolder + L"VSoft_Sqlite.db").GetString());
    VELA_SQLITE_HANDLE connection = nullptr;
    if (vela_SQLite_Connect(path.c_str(), &connection) < 0 || connection == nullptr) {
        vela_SQLite_UnInitialize();
        return nullptr;
    }
    vela_SQLite_CreateTab(connection);
    vela_SQLite_SetMsgCallback(connection, &DatabaseMessageCallback, nullptr);
    return connection;
}

bool CVelaVideoMonitorApp::JoinLocalDatabase()
{
    if (databaseOpening != nullptr) {
        database = databaseOpening->Get();
        databaseOpening.reset();
        if (coreContext != nullptr)
            coreContext->SetLocalDatabase(database);
    }
    return database != nullptr;
}

void CVelaVideoMonitorApp::TellNoDatabase(const CString& programFolder)
{
    // Nothing is stored without it; a damaged file is left as it is for the operator to look at.
    const CString text = L"The local database cannot be opened: " + programFolder + L"VSoft_Sqlite.db";
    ReportFailure(text);
    exitStatus = 1;
    MessageBoxW(nullptr, text.GetString(), L"VelaVideoMonitor", MB_OK | MB_ICONERROR);
}

bool CVelaVideoMonitorApp::ShowSplashScreen()
{
    static constexpr const wchar_t* needed[] = {L"LoginWait_C.bmp", L"LoginWait_E.bmp"};
    for (const wchar_t* name : needed)
        if (FindBitmap(skinBitmaps, name) == nullptr)
            return false;
    for (const wchar_t* piece : kSplashProgressPieces)
        if (FindBitmap(skinBitmaps, piece) == nullptr)
            return false;
    const SplashRow& row = SplashRowOf(CInitLanguage::GetInstance()->GetLanguageId());
    Vela_Config_Initialize(row.administrationCode);
    if (SetSplashLogBmp(FindBitmap(skinBitmaps, row.bitmap), 0, 0) != 0)
        return false;
    SetSplashProgressBmp(FindBitmap(skinBitmaps, kSplashProgressPieces[0]),
                         FindBitmap(skinBitmaps, kSplashProgressPieces[1]),
                         FindBitmap(skinBitmaps, kSplashProgressPieces[2]));
    return ShowSplash() == 0;
}

bool CVelaVideoMonitorApp::CreateMainWindows()
{
    auto* docTemplate = new CSingleDocTemplate(128, RUNTIME_CLASS(CVelaVideoMonitorDoc), RUNTIME_CLASS(CMainFrame),
                                               RUNTIME_CLASS(CVelaVideoMonitorView));
    AddDocTemplate(docTemplate);
    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    return ProcessShellCommand(commandLine) && m_pMainWnd != nullptr;
}

BOOL CVelaVideoMonitorApp::InitInstance()
{
    options = ParseStartOptions(arguments);
    // Ready by the splash's text, read meanwhile, with the faces of the splash and the login
    // dialog's caption.
    StartFontLibrary({SplashTextFont(), CLoginDlg::TitleFont()});
    CInitLanguage* language = CInitLanguage::GetInstance();
    const CString folder = GetModulePathInfo().folder;
    // Settings the last run imported take the old ones' place before anything reads them.
    TakeImportedSettings(folder);
    // The control files are loaded while the language is read and the splash is drawn: opening
    // the two libraries on this thread kept the login dialog waiting. Their failures are told
    // where their registration always was.
    WorkAhead<std::vector<std::wstring>> controlFiles([folder] {
        std::vector<std::wstring> failures;
        for (const wchar_t* file : {L"ocx\\Panelux.ocx", L"ocx\\Chartix.ocx"})
            failures.push_back(RegisterOcxFile((folder + file).GetString()));
        return failures;
    });
    // The skin folder's hundreds of files are looked over while the language is read and the
    // splash is drawn, into a store of its own: the splash takes its bitmaps meanwhile. Its
    // bitmaps join the map after the splash's, as loading them then would have left them.
    SkinBitmapStore skinFolder;
    WorkAhead<bool> skinLoaded([&skinFolder, folder] { return LoadSkinBitmaps(folder, skinFolder); });

    monitors = NumberMonitors();

    if (options.exitAfterLogin)
        EndRunOnMessageBoxes();
    // A new database's first writes wait for the disk: it is opened while the language is read
    // and the splash is drawn, which do not use it. One the start makes holds no local settings and
    // no remembered login: the splash and the login dialog go on without it. Its thread keeps the
    // start's priority: it mostly waits for the disk, and the making of the main windows waits for
    // it; giving way, it waited for a core behind a large site's parse at each of its writes.
    const bool newDatabase = LogDatabaseIsNew(folder);
    databaseOpening = std::make_unique<WorkAhead<VELA_SQLITE_HANDLE>>([folder] { return ConnectLocalDatabase(folder); },
                                                                      AheadOfNeed::NeededFirst);

    wchar_t solution[256] = {};
    GetPrivateProfileStringW(L"Interface", L"Solution", L"", solution, 256,
                             (folder + L"VSoft_Config.ini").GetString());
    language->interfaceRoot = L"Interface";
    // The language names the splash's picture: it is chosen first (it needs only the folder), so
    // that the picture is read and decoded while the language files are looked over and the
    // resources registered.
    language->basePath = folder;
    language->SelectLanguage(_wtoi(solution));
    SkinBitmapStore splashFolder;
    // The splash waits for them before the other work begun ahead.
    WorkAhead<bool> splashPictures(
        [&splashFolder, folder, id = language->GetLanguageId()] {
            LoadSplashPictures(folder, id, splashFolder);
            return true;
        },
        AheadOfNeed::NeededFirst);
    language->Init(folder);

    WNDCLASSW signalClass{};
    signalClass.lpfnWndProc = &SignalWindowProc;
    signalClass.lpszClassName = L"OVS200Signals";
    RegisterClassW(&signalClass);
    signalWindow = CreateWindowExW(0, L"OVS200Signals", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (signalWindow != nullptr)
        StartEndSignals(signalWindow, kEndSignalMessage);
    RegisterStartupResources();
    RegisterSkinControlResources();
    RegisterFavoritePageResources();
    RegisterResizeSupportMessage();
    RegisterLogResources();
    // From here on windows can be shown, so a crash is told in a message box.
    SetCrashNoticeFunction(&ShowCrashNotice);

    // Nothing of the program looks the colour dialog up, so no hook keeps it.
    InstallSkinServices(SkinServices{
        .findBitmap = [this](const CString& name) -> HBITMAP { return skinBitmaps.Find(name); },
        .translate = [](const CString& key) { return CInitLanguage::GetInstance()->TranslateText(key.GetString()); },
        .translateDialog = [](CWnd* dialog) { CInitLanguage::GetInstance()->TranslateDialog(dialog->GetSafeHwnd()); },
        .deviceLogic = [] { return GetCoreContext()->Corvex(); },
        .favourites = []() -> XMLHistory* {
            CUserFavoriteDlg* page = GetCoreContext()->GetWindow<CUserFavoriteDlg>();
            return page != nullptr ? &page->Document() : nullptr;
        }});

    splashPictures.Get();
    TakeSkinBitmaps(skinBitmaps, splashFolder);
    ShowSplashScreen();
    ShowSplashStep(0);
    if (!newDatabase && !JoinLocalDatabase()) {
        CloseSplash();
        TellNoDatabase(folder);
        return FALSE;
    }
    tagLocalConfig record;
    std::memset(&record, 0, sizeof(record));
    const int stored = newDatabase ? 0 : vela_SQLite_SelectLocalConfigData(database, &record);
    LoadLocalConfig(folder, stored >= 1 ? &record : nullptr, settings);
    loginBrush = CreateSolidBrush(settings.loginColor);
    ShowSplashStep(1);
    skinLoaded.Get();
    TakeSkinBitmaps(skinBitmaps, skinFolder);
    // The login dialog's backgrounds are decoded beside the making of the program's context, so
    // that the dialog's shape and first paint find them ready.
    std::jthread loginBackgrounds([file = CLoginDlg::SkinFile(folder)] {
        GiveWayToTheStart();
        CLoadBmp::MakeBackgroundPixels(file);
    });

    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), 0xFF};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();

    CCoreContext* context = coreContext = GetCoreContext();
    if (!context->GetCorvexError().IsEmpty()) {
        // Nothing of the program works without the device-logic library.
        CloseSplash();
        MessageBoxW(nullptr, context->GetCorvexError().GetString(), Translate(L"System Prompt").GetString(),
                    MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The site's store is read meanwhile, before the login needs it.
    context->BeginSetvane();
    context->HidePopupWindows();
    context->SetLocalDatabase(database);
    const CString& mode = settings.transportMode;
    if (mode == L"0" || mode == L"1" || mode == L"2")
        context->Corvex()->SetTransportMode(_wtoi(mode.GetString()));
    ShowSplashStep(2);
    for (const std::wstring& failure : controlFiles.Get())
        ShowOcxFailure(failure);
    context->SetApp(this);

    SetRegistryKey(L"应用程序向导生成的本地应用程序");
    LoadStdProfileSettings(4);
    CloseSplash();

    // The main windows and the administration library are made behind the login dialog, once
    // it is on screen (CompleteStart): the operator meets the dialog without waiting for them.
    startStage = StartStage::Pending;
    loginDlg = new CLoginDlg;
    if (!options.screenshotFolder.empty() || !options.loginUser.empty())
        ScheduleScreenshots();
    if (loginDlg->DoModal() != IDOK || startStage != StartStage::Done)
        return FALSE;
    // The site's organisation notices follow its login answer and are mostly queued by now, yet
    // are dispatched only after the first paint: their copy is begun here, beside the paint.
    context->OrganizationCache().CopyAhead();

    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    // The per-user VMS server list is read here once its plan file has a reader.
    electronicMapAtStart = StartsWithElectronicMap(folder);
    if (CBottomToolDlg* toolbar = context->GetWindow<CBottomToolDlg>(); electronicMapAtStart && toolbar != nullptr)
        toolbar->OpenMapAtStart();
    if (keyboardHook == nullptr)
        keyboardHook = SetWindowsHookExW(WH_KEYBOARD, &KeyboardHookProc, nullptr, GetCurrentThreadId());
    if (screenshotSession != nullptr)
        mainFrameShotTimer = SetTimer(nullptr, kScreenshotTimer, kScreenshotPollMs, &TakeMainFrameScreenshot);
    if (initialDeviceListDone != 0)
        FirstDeviceListShown();
    return TRUE;
}

void CVelaVideoMonitorApp::EndRunOnMessageBoxes()
{
    if (screenshotSession == nullptr)
        screenshotSession = std::make_unique<vela::automation::Session>();
    screenshotSession->WhenMessageBoxOpens([this](const vela::automation::ShownMessageBox& box) {
        ReportFailure(CString(box.caption.c_str()) + L": " + box.text.c_str());
        if (exitStatus == 0)
            exitStatus = 1;
        if (HWND ok = GetDlgItem(box.box, IDOK))
            screenshotSession->Click(ok);
        else
            ::EndDialog(box.box, IDCANCEL);
        if (loginDlg != nullptr && loginDlg->GetSafeHwnd() != nullptr)
            loginDlg->EndDialog(IDCANCEL);
        else if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr)
            m_pMainWnd->PostMessage(WM_APP_EXIT);
    });
}

void CVelaVideoMonitorApp::ScheduleScreenshots()
{
    if (screenshotSession == nullptr)
        screenshotSession = std::make_unique<vela::automation::Session>();
    screenshotTicks = 0;
}

bool CVelaVideoMonitorApp::CompleteStart()
{
    switch (startStage) {
    case StartStage::None:
    case StartStage::Done:
        return true;
    case StartStage::Running:
    case StartStage::Failed:
        return false;
    case StartStage::Pending:
        break;
    }
    startStage = StartStage::Running;
    // The windows made now and the login write to the database.
    if (!JoinLocalDatabase()) {
        startStage = StartStage::Failed;
        TellNoDatabase(GetModulePathInfo().folder);
        return false;
    }
    // Decoded beside the windows' making, so that the main window's first paint finds them ready.
    std::jthread framePieces(&CManageDlg::DecodeFramePieces);
    // Made hidden: the frame is first shown after the login. Windows made behind the login dialog
    // take its activation and focus as they are made; the operator's typing stays with it.
    const HWND active = ::GetActiveWindow();
    const HWND focus = ::GetFocus();
    const int show = std::exchange(m_nCmdShow, SW_HIDE);
    const bool created = CreateMainWindows();
    m_nCmdShow = show;
    if (active != nullptr && ::IsWindow(active) && ::GetActiveWindow() != active)
        ::SetActiveWindow(active);
    if (focus != nullptr && ::IsWindow(focus) && ::GetFocus() != focus)
        ::SetFocus(focus);
    if (!created) {
        startStage = StartStage::Failed;
        return false;
    }
    // The skin's pictures are decoded at their first use: those of the buttons the main window
    // shows first are decoded now, beside the rest of the start and the login, not in its first paint.
    buttonImages = std::jthread([images = ButtonImagesToShow(m_pMainWnd->GetSafeHwnd())] {
        for (HBITMAP image : images)
            MakeSkinBitmapPixels(image);
    });
    m_pMainWnd->ShowWindow(SW_HIDE);
    coreContext->CreateMsgWnd(m_pMainWnd);
    startStage = coreContext->OpenSetvane() ? StartStage::Done : StartStage::Failed;
    if (startStage == StartStage::Failed) {
        char file[1024] = {};
        if (coreContext->SetvaneHandle() != nullptr)
            Vela_Config_GetUnreadableFile(coreContext->SetvaneHandle(), file, sizeof file);
        const CString text = L"The administration store cannot be read: " + CString(Utf8ToWide(file).c_str());
        ReportFailure(text);
        exitStatus = 1;
        MessageBoxW(nullptr, text.GetString(), L"VelaVideoMonitor", MB_OK | MB_ICONERROR);
    }
    return startStage == StartStage::Done;
}

void CVelaVideoMonitorApp::LoginDialogShown(CLoginDlg& dialog)
{
    HWND window = dialog.GetSafeHwnd();
    if (screenshotSession != nullptr && !options.screenshotFolder.empty()) {
        // The first paint is done by now; a part still waiting for its paint gets it before the
        // picture, and nothing is painted a second time.
        ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        screenshotSession->Screenshot(window, ScreenshotPath(options.screenshotFolder, "login.png"));
    }
    if (!CompleteStart()) {
        if (startStage == StartStage::Failed)
            dialog.EndDialog(IDCANCEL);
        return;
    }
    if (screenshotSession != nullptr && !options.loginUser.empty()) {
        dialog.skin.userCombo.SetWindowText(options.loginUser.c_str());
        dialog.skin.passwordEdit.SetWindowText(options.loginPassword.c_str());
        // The moment of the press, for whoever times the login: the start's work behind the dialog
        // is done by now, as it is by the time a person has read the dialog.
        if (!options.screenshotFolder.empty())
            std::ofstream(ScreenshotPath(options.screenshotFolder, "login-pressed"));
        screenshotSession->Click(dialog.skin.ok.GetSafeHwnd());
    }
}

void CVelaVideoMonitorApp::FirstDeviceListShown()
{
    if (signalWindow == nullptr)
        return;
    if (mainFrameShotTimer != 0)
        ::PostMessageW(signalWindow, kMainFrameShotMessage, 0, 0);
    ::PostMessageW(signalWindow, kMainWindowUpMessage, 0, 0);
}

void CVelaVideoMonitorApp::MainWindowUp()
{
    // A device list that came in before the main window was shown asks again once it is; a
    // picture still to be taken calls again once it is taken.
    if (m_pMainWnd == nullptr || !::IsWindowVisible(m_pMainWnd->GetSafeHwnd()) || mainFrameShotTimer != 0)
        return;
    if (loginDlg != nullptr)
        loginDlg->SaveRememberedUsers();
    // The skin packs the start read past serve only the next start. Written behind the login
    // dialog, their sync (the whole skin, tens of MB, at a first start) held up the login's own
    // durable writes and the main window whenever the login came at once (the automatic login):
    // a sync waits for the disk to take everything written before it.
    WritePendingPacks(skinBitmaps);
}

void CVelaVideoMonitorApp::PostLogoutEntry()
{
    CCoreContext* context = GetCoreContext();
    const CString text = Translate(L"Login out the system") + L" " + Translate(L"ServerIP:") + login.serverAddress +
                         L" " + Translate(L"UserName:") + login.userName;
    LogicCommand entry = MakeLogicCommand(LOGIC_CMD_LOG_LOGOUT);
    SetOperationLogText(entry, WideToUtf8(text.GetString()));
    if (context->Corvex() != nullptr)
        context->Corvex()->PostCommand(&entry);
}

namespace {

// The windows whose modal loops run on this thread, innermost first: each is shown over an
// owner it disabled, and a loop deeper in the stack has more owners above it.
std::vector<HWND> ModalWindowsInnermostFirst()
{
    std::vector<std::pair<int, HWND>> found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            const HWND owner = GetWindow(window, GW_OWNER);
            if (IsWindowVisible(window) && owner != nullptr && !IsWindowEnabled(owner)) {
                int depth = 0;
                for (HWND above = owner; above != nullptr && depth < 64; above = GetWindow(above, GW_OWNER))
                    ++depth;
                reinterpret_cast<std::vector<std::pair<int, HWND>>*>(param)->emplace_back(depth, window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<HWND> windows;
    for (const auto& [depth, window] : found)
        windows.push_back(window);
    return windows;
}

// A loop runs until its own window ends, so each loop between the signal's handler and the one to
// end (a message box over the login dialog) is ended too, innermost first.
void EndModalLoops()
{
    for (HWND window : ModalWindowsInnermostFirst()) {
        if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(window)))
            dialog->EndDialog(IDCANCEL);
        else
            ::EndDialog(window, IDCANCEL);
    }
}

}  // namespace

void CVelaVideoMonitorApp::EndOnSignal(int number)
{
    std::fprintf(stderr, "OVS200: signal %d: closing\n", number);
    std::fflush(stderr);
    EndModalLoops();
    if (loginDlg != nullptr && loginDlg->GetSafeHwnd() != nullptr) {
        loginDlg->EndDialog(IDCANCEL);
        return;
    }
    if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr && loggedIn) {
        QuitProgram(settings.configPath, m_pMainWnd->m_hWnd);
        return;
    }
    PostQuitMessage(0);
}

int CVelaVideoMonitorApp::ExitInstance()
{
    // A start ended before its windows were made still closes the database it opened.
    JoinLocalDatabase();
    if (buttonImages.joinable())
        buttonImages.join();
    // A run that ended before its main window was up still remembers its login.
    if (loginDlg != nullptr)
        loginDlg->SaveRememberedUsers();
    if (loggedIn)
        PostLogoutEntry();
    if (loginBrush != nullptr)
        DeleteObject(loginBrush);
    loginBrush = nullptr;
    if (keyboardHook != nullptr)
        UnhookWindowsHookEx(keyboardHook);
    keyboardHook = nullptr;
    screenshotSession.reset();
    DestroyPlaybackModule();

    // Its reader hands frames to this object: it ends before the object does.
    CBoardControl::DeleteInstance();
    const bool databaseOpened = database != nullptr;
    // The library's last texts (the logout entry among them) are stored while the organisation
    // that names their objects is there: after the context they would be dropped unnamed.
    if (coreContext != nullptr) {
        coreContext->StopLibraryWork();
        logDialog->StoreQueuedRecords();
    }
    coreContext = nullptr;
    ReleaseCoreContext();
    // With the closing flag set this stores what is still queued, writes the closing entry,
    // closes the database and restarts the program when asked.
    logDialog->ProcessLogQueue();
    if (database != nullptr)
        vela_SQLite_DisConnect(database);
    database = nullptr;
    if (databaseOpened)
        vela_SQLite_UnInitialize();
    CInitLanguage::ReleaseInstance();

    delete loginDlg;
    loginDlg = nullptr;
    delete scrollSkin;
    scrollSkin = nullptr;
    VmsServerList& vms = GetVmsServerList();
    EnterCriticalSection(&vms.lock);
    vms.servers.clear();
    LeaveCriticalSection(&vms.lock);
    InstallSkinServices(SkinServices{});
    // A run that ended before the main window showed its first device list still leaves its packs.
    WritePendingPacks(skinBitmaps);
    WaitForPendingPacks(skinBitmaps);
    ReleaseSkinBitmaps(skinBitmaps);
    CloseSplash();
    StopEndSignals();
    if (signalWindow != nullptr)
        DestroyWindow(signalWindow);
    signalWindow = nullptr;
    const int status = CWinApp::ExitInstance();
    return exitStatus != 0 ? exitStatus : status;
}

namespace {

// Whether window is outer or one of its children, at any depth. A window outer owns is a window
// of its own, not inside it.
bool IsInsideWindow(HWND outer, HWND window)
{
    for (int depth = 0; window != nullptr && depth < 64; ++depth) {
        if (window == outer)
            return true;
        if (!(::GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
            return false;
        window = ::GetParent(window);
    }
    return false;
}

} // namespace

BOOL CVelaVideoMonitorApp::PreTranslateMessage(MSG* msg)
{
    CCoreContext* context = GetCoreContext();
    if (context->SetvaneHandle() != nullptr)
        Vela_Config_PreTranslateMessage(context->SetvaneHandle(), msg);

    const UINT message = msg->message;
    const bool input = (message >= 0x100 && message <= 0x109) || (message >= 0x200 && message <= 0x20D);
    if (screenLocked && input) {
        HWND window = msg->hwnd;
        while (window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_POPUP) == 0 &&
               GetParent(window) != nullptr)
            window = GetParent(window);
        if (window == nullptr || window != unlockWindow) {
            // A click anywhere brings up the unlock dialog, once.
            if (message == WM_LBUTTONDOWN && !unlockDialogOpen)
                ShowQuitDialog();
            return TRUE;
        }
    }
    // Escape and Enter anywhere inside the main frame are the frame's: a panel inside it would
    // otherwise take them as IDCANCEL/IDOK and hide itself. The dialogs over the frame (its own
    // windows, modal or not) keep their keys, each doing with them what it does. Enter in the
    // device tree panel and in the playback page searches: their own pre-translation runs it.
    // A label being edited (a favourite's rename) takes its own: Enter commits it, Escape cancels it.
    if (message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN) &&
        IsTreeLabelEditor(msg->hwnd)) {
        ::TranslateMessage(msg);
        ::DispatchMessageW(msg);
        return TRUE;
    }
    if (message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
        auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
        if (frame != nullptr && frame->GetSafeHwnd() != nullptr && ::IsWindowEnabled(frame->m_hWnd) &&
            IsInsideWindow(frame->m_hWnd, msg->hwnd)) {
            if (msg->wParam == VK_RETURN)
                for (CWnd* searching : {static_cast<CWnd*>(DeviceTree()),
                                        static_cast<CWnd*>(GetCoreContext()->GetWindow<CPlaybackDlg>())})
                    if (searching != nullptr && searching->GetSafeHwnd() != nullptr &&
                        IsInsideWindow(searching->m_hWnd, msg->hwnd))
                        return searching->PreTranslateMessage(msg);
            return frame->PreTranslateMessage(msg);
        }
    }
    return CWinApp::PreTranslateMessage(msg);
}

void CVelaVideoMonitorApp::OnAppAbout()
{
    CDialog about(100);
    about.DoModal();
}

void CVelaVideoMonitorApp::OnUserDeleted()
{
    NotifyUserDeleted();
}

void CVelaVideoMonitorApp::OnBoardFrame(const BYTE* data, int length)
{
    if (length == 0) {
        if (logWindow != nullptr && !boardIdlePending.exchange(true))
            ::PostMessageW(logWindow, WM_BOARD_IDLE, 0, 0);
        return;
    }
    // Nothing runs before the organisation is there or while the screen is locked; a frame too
    // short to hold a command and its value is noise.
    if (data == nullptr || length < 3 || !organizationReady || screenLocked)
        return;
    EnterCriticalSection(&logLock);
    const bool queued = boardFrames.size() < kBoardFrameLimit;
    if (queued)
        boardFrames.emplace_back(data, data + length);
    LeaveCriticalSection(&logLock);
    if (queued && logWindow != nullptr && !boardDataPending.exchange(true))
        ::PostMessageW(logWindow, WM_BOARD_DATA, 0, 0);
}

void CVelaVideoMonitorApp::ClearBoardNotice(UINT message)
{
    if (message == WM_BOARD_DATA)
        boardDataPending = false;
    else if (message == WM_BOARD_IDLE)
        boardIdlePending = false;
}

void CVelaVideoMonitorApp::OnCorvexLogText(const char* text)
{
    if (text == nullptr)
        return;
    const std::string bounded(text, strnlen(text, kLogTextMax));
    EnterCriticalSection(&logLock);
    // The window drains until the queue is empty: only the first text after that wakes it.
    const bool first = logTexts.empty();
    logTexts.emplace_back(Utf8ToWide(bounded).c_str());
    LeaveCriticalSection(&logLock);
    if (const HWND window = logWindow; first && window != nullptr)
        ::PostMessageW(window, WM_LOG_TEXTS_QUEUED, 0, 0);
}

std::vector<std::vector<BYTE>> CVelaVideoMonitorApp::TakeBoardFrames()
{
    EnterCriticalSection(&logLock);
    std::vector<std::vector<BYTE>> taken(boardFrames.begin(), boardFrames.end());
    boardFrames.clear();
    LeaveCriticalSection(&logLock);
    return taken;
}

std::vector<CString> CVelaVideoMonitorApp::TakeLogTexts(std::size_t limit)
{
    EnterCriticalSection(&logLock);
    const std::size_t count = std::min(limit, logTexts.size());
    std::vector<CString> taken(logTexts.begin(), logTexts.begin() + static_cast<std::ptrdiff_t>(count));
    logTexts.erase(logTexts.begin(), logTexts.begin() + static_cast<std::ptrdiff_t>(count));
    LeaveCriticalSection(&logLock);
    return taken;
}

LRESULT KeyboardHookProc(int code, WPARAM key, LPARAM flags)
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    const bool goingDown = (static_cast<std::uint32_t>(flags) & 0x80000000u) == 0;
    if (app != nullptr && !app->screenLocked && code == 0 && key == VK_ESCAPE && goingDown) {
        auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        if (frame != nullptr && frame->GetSafeHwnd() != nullptr &&
            (GetActiveWindow() == frame->m_hWnd || app->fullScreenAtLogin)) {
            if (frame->fullScreen != 0)
                frame->LeaveFullScreen();
            else
                frame->NotifyLeaveLayout();
        }
    }
    return CallNextHookEx(nullptr, code, key, flags);
}

void BoardFrameCallback(const BYTE* data, int length)
{
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        app->OnBoardFrame(data, length);
}

void CorvexLogTextCallback(void*, const char* text, void*)
{
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        app->OnCorvexLogText(text);
}

int SplashMessageCallback()
{
    return 0;
}

void DatabaseMessageCallback(VELA_SQLITE_HANDLE, int code, int, int, void*)
{
    if (code == -1)
        if (CVelaVideoMonitorApp* app = GetVelaApp())
            app->databaseNotice = true;
}
