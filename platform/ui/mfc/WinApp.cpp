// CWinApp, the message loop with the application's gate, and the program's entry.

#include "mfc/WinApp.h"

#include "backend/Backend.h"
#include "mfc/DocView.h"
#include "win/System.h"

#include <atomic>
#include <cstdio>
#include <cstring>

// Runs the program from its arguments to its exit code. The CWinApp constructor registers the one
// application object, so that object must exist before AfxWinMain starts. AfxWinMain stores the
// arguments, chooses the display backend, makes the application the current thread object and
// calls InitInstance, then Run. AfxRunMessageLoop, installed as the CWinThread loop hook,
// alternates idle work with messages and offers each message to the PreTranslateMessage chain
// before dispatching it.
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

namespace {

CWinApp* theApp = nullptr; // the one application object, set by its constructor

} // namespace

CWinApp* AfxGetApp()
{
    return theApp;
}

CWnd* AfxGetMainWnd()
{
    CWinThread* thread = AfxGetThread();
    // A thread without a thread object falls back to the application, so it still gets the
    // application's main window.
    if (!thread)
        thread = theApp;
    return thread ? thread->m_pMainWnd : nullptr;
}

CWinApp::CWinApp(LPCWSTR appName)
{
    if (appName) {
        appName_ = appName;
        // The pointer leads into appName_, so it holds only while that string is left unchanged.
        m_pszAppName = appName_.c_str();
    }
    theApp = this;
    CWinThread::SetMessageLoopHook(&AfxRunMessageLoop);
}

CWinApp::~CWinApp()
{
    // Templates passed to AddDocTemplate belong to the application from then on and must be heap
    // objects that nobody else deletes.
    for (CDocTemplate* t : docTemplates)
        delete t;
    if (theApp == this)
        theApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

namespace {

std::atomic<int> g_idleUpdateRequests{0};

} // namespace

void AfxRequestIdleUpdateCmdUI(bool on)
{
    // Requests are counted, so each true needs a matching false: after two windows ask and one
    // withdraws, the count is 1 and the updates go on.
    g_idleUpdateRequests += on ? 1 : -1;
}

// Idle work takes two rounds: count 0 updates the command UI and returns TRUE to be called again,
// and count 1 frees the temporary wrappers and returns FALSE to stop. A pointer from
// CWnd::FromHandle therefore must not be kept across idle time.
BOOL CWinApp::OnIdle(LONG count)
{
    if (count == 0) {
        // The walk over every window of the main frame is paid only while a window wants it.
        if (g_idleUpdateRequests.load() > 0)
            if (auto* main = dynamic_cast<CFrameWnd*>(m_pMainWnd); main && main->m_hWnd && main->IsWindowVisible())
                main->SendMessageToDescendants(0x0363 /* WM_IDLEUPDATECMDUI */, TRUE, 0, TRUE);
        return TRUE;
    }
    CWnd::DeleteTempMap();
    return FALSE;
}

BOOL AfxWalkPreTranslateTree(HWND stop, MSG* msg)
{
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* wnd = CWnd::FromHandlePermanent(h); wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        // The stop window itself still gets its look before the walk ends. GetParent returns the
        // owner of a popup, so the WS_CHILD test keeps a dialog's messages from climbing into the
        // window that owns it.
        if (h == stop || !(::GetWindowLongW(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg)
{
    // A message posted to the thread has no window from which to start the walk.
    if (!msg->hwnd)
        return FALSE;
    return AfxWalkPreTranslateTree(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, msg);
}

BOOL AfxPreTranslateMessage(MSG* msg)
{
    CWinThread* thread = AfxGetThread();
    if (auto* app = dynamic_cast<CWinApp*>(thread))
        return app->PreTranslateMessage(msg);
    if (theApp && (!thread || thread == theApp))
        return theApp->PreTranslateMessage(msg);
    // A thread with its own non-application object walks with no stop window, up to the first
    // window that is not a child.
    return AfxWalkPreTranslateTree(nullptr, msg);
}

int AfxRunMessageLoop(CWinThread* thread)
{
    bool idle = true;
    LONG idleCount = 0;
    MSG msg{};
    for (;;) {
        // Peeking leaves the message queued. Idle rounds go on until a message arrives or OnIdle
        // returns FALSE; after that GetMessageW blocks instead of spinning.
        while (idle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!thread->OnIdle(idleCount++))
                idle = false;
        }
        do {
            const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
            // Zero means WM_QUIT and -1 an error; both leave the loop with ExitInstance's value as
            // the exit code.
            if (got == 0 || got == -1)
                return thread->ExitInstance();
            if (!AfxPreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            // These messages come in streams or on a timer. If they restarted idle work, each
            // mouse move could cost a walk over the frame's windows.
            if (msg.message != WM_MOUSEMOVE && msg.message != WM_NCMOUSEMOVE && msg.message != WM_PAINT &&
                msg.message != 0x0118 /* the caret blink */) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

int CWinApp::DoMessageBox(LPCWSTR text, UINT type, UINT)
{
    const wchar_t* caption = m_pszAppName ? m_pszAppName : L"";
    CWnd* main = AfxGetMainWnd();
    // A hidden main window is a poor owner, so the thread's active window takes its place.
    HWND owner = main && main->IsWindowVisible() ? main->m_hWnd : ::GetActiveWindow();
    return ::MessageBoxW(owner, text, caption, type);
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT helpId)
{
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text, type, helpId);
    return ::MessageBoxW(::GetActiveWindow(), text, L"", type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId)
{
    // The text starts empty, so an id without a string shows an empty box; a string over 1023
    // characters is cut.
    wchar_t text[1024] = L"";
    ::LoadStringW(nullptr, stringId, text, 1024);
    return AfxMessageBox(text, type, helpId);
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    if (docTemplate)
        docTemplates.push_back(docTemplate);
}

void CCommandLineInfo::ParseParam(const wchar_t* param, BOOL flag, BOOL)
{
    if (flag)
        return;
    // The first argument that is not a flag becomes the file name, and later ones are ignored.
    if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
        m_nShellCommand = FileOpen;
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& a = arguments[i];
        const bool flag = !a.empty() && (a[0] == L'-' || a[0] == L'/');
        // One leading character is removed: "-x" arrives as "x" and "--x" as "-x". The last value
        // is TRUE for the final argument.
        info.ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag, i + 1 == arguments.size());
    }
}

void CWinApp::OnFileNew()
{
    if (!docTemplates.empty())
        docTemplates.front()->OpenDocumentFile(nullptr);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
    case CCommandLineInfo::FileOpen:
        OnFileNew();
        // Success is judged by the outcome: a main window exists, or there was no template that
        // could have made one.
        return m_pMainWnd != nullptr || docTemplates.empty();
    case CCommandLineInfo::FileNothing:
        return TRUE;
    default:
        return FALSE;
    }
}

void CWinApp::SetRegistryKey(LPCWSTR key)
{
    registryKey_ = key ? key : L"";
    // Assigning may move the string's storage, so the pointer is taken again afterwards.
    m_pszRegistryKey = registryKey_.c_str();
}

void CWinApp::LoadStdProfileSettings(UINT) {}
HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconW(nullptr, MAKEINTRESOURCEW(id)); }
HICON CWinApp::LoadStandardIcon(LPCWSTR name) const { return ::LoadIconW(nullptr, name); }
HCURSOR CWinApp::LoadCursor(UINT id) const { return ::LoadCursorW(nullptr, MAKEINTRESOURCEW(id)); }
HCURSOR CWinApp::LoadStandardCursor(LPCWSTR name) const { return ::LoadCursorW(nullptr, name); }

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (!app) {
        std::fprintf(stderr, "The program has no application object.\n");
        return 1;
    }
    for (int i = 1; i < argc; ++i)
        app->arguments.push_back(Utf8ToWide(argv[i]));
    // Help is answered before a backend is chosen, so it also works where no display can be
    // opened.
    for (const auto& a : app->arguments) {
        if (a == L"--help" || a == L"-h") {
            const char* name = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
            std::printf("Usage: %s [option]...\n\n", name ? name + 1 : (argc > 0 && argv[0] ? argv[0] : "program"));
            std::fputs(WideToUtf8(app->HelpText()).c_str(), stdout);
            std::fputs("  --help                   print this text and exit\n"
                       "\nEnvironment:\n"
                       "  VELA_UI_BACKEND=x11|headless\n"
                       "                           the display to use; by default the X server named by\n"
                       "                           DISPLAY when it can be opened, else headless (nothing\n"
                       "                           on the screen)\n",
                stdout);
            return 0;
        }
    }
    const std::string backend = vela::ui::SelectDefaultBackend();
    app->OnBackendChosen(backend);
    // Arguments are joined with single spaces and no quoting, so "a" and "b c" become "a b c". The
    // arguments vector keeps the exact boundaries.
    for (const auto& a : app->arguments)
        app->commandLine += (app->commandLine.empty() ? L"" : L" ") + a;
    app->m_lpCmdLine = app->commandLine.data();
    app->m_nThreadID = ::GetCurrentThreadId();
    // This must come before InitInstance, whose code may look up the main window or the thread
    // object.
    AfxSetCurrentThread(app);
    int code = 0;
    // A failed InitInstance skips the loop, but a main window it already made is destroyed and
    // ExitInstance still runs.
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        code = app->ExitInstance();
    } else {
        code = app->Run();
    }
    AfxSetCurrentThread(nullptr);
    return code;
}
