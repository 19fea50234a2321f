#pragma once
// CWinApp: the program's one application object. The program's main (library
// platform_ui_appmain) picks the backend, runs InitInstance, the message loop with
// PreTranslateMessage first, and ExitInstance.

#include "mfc/WinThread.h"
#include "mfc/Wnd.h"

class CDocTemplate;
class CDocManager;

class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 } m_nShellCommand = FileNew;
    CString m_strFileName;
    BOOL m_bShowSplash = TRUE;
    virtual ~CCommandLineInfo() = default;
    virtual void ParseParam(const wchar_t* param, BOOL flag, BOOL last);
};

class CWinApp : public CWinThread, public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG count) override;
    // The gate every message of the GUI thread passes: the windows from the message's window up
    // to its top-level window get their PreTranslateMessage.
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual int DoMessageBox(LPCWSTR text, UINT type, UINT helpId);
    // The program's own options for --help (the framework adds its own lines); empty: none.
    virtual std::wstring HelpText() const { return {}; }
    // Called once the display backend is chosen ("x11" or "headless"), before InitInstance, with
    // the arguments already in place.
    virtual void OnBackendChosen(const std::string&) {}

    void AddDocTemplate(CDocTemplate* docTemplate);
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    afx_msg void OnFileNew();
    void SetRegistryKey(LPCWSTR key);
    void LoadStdProfileSettings(UINT maxMru = 4);
    HICON LoadIcon(UINT id) const;
    HICON LoadStandardIcon(LPCWSTR name) const;
    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadStandardCursor(LPCWSTR name) const;

    LPCWSTR m_pszAppName = nullptr;
    LPCWSTR m_pszRegistryKey = nullptr;
    LPCWSTR m_pszExeName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPWSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    std::vector<CDocTemplate*> docTemplates;
    std::wstring commandLine;
    std::vector<std::wstring> arguments;

protected:
    DECLARE_MESSAGE_MAP()
    std::wstring appName_;
    std::wstring registryKey_;
};

// Offers a message to the application's gate; true when it was consumed.
BOOL AfxPreTranslateMessage(MSG* msg);
// Walks from msg->hwnd up to (and including) stop, asking each CWnd; true when one consumed it.
BOOL AfxWalkPreTranslateTree(HWND stop, MSG* msg);
// A window that handles WM_IDLEUPDATECMDUI asks for it (and gives the request back when it goes);
// the idle pass sends it through the main frame's windows only while someone asks.
void AfxRequestIdleUpdateCmdUI(bool on);
// The program's entry: call from main.
int AfxWinMain(int argc, char** argv);
// The message loop of CWinThread::Run for the GUI thread and user-interface threads.
int AfxRunMessageLoop(CWinThread* thread);
