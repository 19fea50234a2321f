#pragma once
// The quit dialog (template 145): the one place where the operator leaves the program, locks the
// screen, changes the user or switches the all-rights mode. It shows modally; one second after it
// opens the screen behind it starts fading to grey.

#include "users/LocalConfig.h"

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"
#include "skin/StaticEx.h"

#include <memory>

class CFadeWnd;

constexpr UINT IDD_QUIT_DLG = 145;
constexpr UINT IDC_QUIT_LOCK = 1058;
constexpr UINT IDC_QUIT_CHANGE = 1059;
constexpr UINT IDC_QUIT_QUIT = 1060;
constexpr UINT IDC_QUIT_CANCEL = 1061;
constexpr UINT IDC_QUIT_LOGIN_IN = 4946;
constexpr UINT IDC_QUIT_LOGIN_OUT = 4947;
// The menu command of the quit paths beside the toolbar's Quit button.
constexpr UINT ID_MENU_QUIT = 32804;
// The rights bytes that let a user without all rights change the user ("User") and quit
// ("Exit"). The byte after them is no right at all: the rights dialog always writes it as 0.
constexpr int kRightUser = 25;
constexpr int kRightExit = 26;

class CQuitDlgBMP : public CLoadBmp {
public:
    void CreateControls() override;

    CxSkinButton lock, change, quit, cancel;
    CStaticEx lockText, changeText, quitText, licenseText;
    CxSkinButton loginIn, loginOut;
};

class CQuitDlg : public CDialog {
public:
    explicit CQuitDlg(CWnd* parent = nullptr);
    ~CQuitDlg() override;

    // Which of LoginIn and LoginOut shows, and whether Change and Quit may be used.
    void ApplyRights();

    CQuitDlgBMP skin;
    std::unique_ptr<CFadeWnd> fade;
    int quitting = 0;
    // LoginIn was pressed: the unlock dialog runs once this dialog is gone.
    bool unlockAfterClose = false;
    // The rights shown; the application's settings unless a caller gives others.
    LocalSettings* settings = nullptr;
    // Where "AutoLogin" goes, and the window WM_APP_EXIT goes to.
    CString configPath;
    HWND mainWindow = nullptr;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnLock();
    afx_msg void OnChangeUserButton();
    afx_msg void OnQuit();
    afx_msg void OnLoginIn();
    afx_msg void OnLoginOut();
    DECLARE_MESSAGE_MAP()

private:
    void CreateTableButtons();
    void CloseFade();
};

// Saves what the next start needs and closes the program for a change of user: the login that
// follows waits for the operator. Also run by the configuration import with no quit dialog open.
void ChangeUserAndRestart(const CString& configPath, HWND mainWindow);

// Leaves the program as the quit button does: the grid's state saved, the next start logging in
// by itself, the main frame asked to close.
void QuitProgram(const CString& configPath, HWND mainWindow);

// The quit paths (toolbar, main dialog, main view, log window): the unlock dialog while the
// screen is locked, else the quit dialog.
void ShowQuitDialog();
