#pragma once
// The login dialog: the first window the operator sees. It checks the user through the
// administration library, hands the user's devices to the device-logic library, posts the login
// command and waits for its answer (event 101, delivered as WM_LOGIN_RESULT). The dialog object
// lives for the whole run: other parts read the user name, server address and monitor-state
// choice from it.

#include "LoginMessages.h"

#include "mfc/Dialog.h"
#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"
#include "skin/SkinCbx.h"
#include "skin/StaticEx.h"

#include <map>
#include <thread>
#include <vector>

constexpr UINT IDD_LOGIN = 108;
constexpr UINT IDC_LOGIN_OK = 2301;
constexpr UINT IDC_LOGIN_CANCEL = 2302;
constexpr UINT IDC_LOGIN_SERVER = 2303;
constexpr UINT IDC_LOGIN_PORT = 2304;
constexpr UINT IDC_LOGIN_PASSWORD = 2306;
constexpr UINT IDC_LOGIN_SAVE_PASSWORD = 2307;
constexpr UINT IDC_LOGIN_MONITOR1 = 2308;
constexpr UINT IDC_LOGIN_MONITOR2 = 2309;
constexpr UINT IDC_LOGIN_MONITOR3 = 2310;
constexpr UINT IDC_LOGIN_HIGH = 2311;
constexpr UINT IDC_LOGIN_AUTO_LOGIN = 2312;
constexpr UINT IDC_LOGIN_USER = 2313;

constexpr int kLoginWidth = 356;
constexpr int kLoginHeight = 233;
constexpr int kLoginExpandedHeight = 310;

// The skin of the login window; it creates every control.
class CVelaVideoMonitorApp;

class CLoginInterface : public CLoadBmp {
public:
    void CreateControls() override;
    // Gives every control the skin file left without a usable place the shipped skin's place.
    void PlaceMissingControls();

    CxSkinButton ok, cancel, savePassword, autoLogin;
    CSkinCbx serverCombo, userCombo;
    CStaticEx staticIp, staticUserName, staticPassword, staticSavePassword, staticAutoLogin, staticPort;
    CWnd passwordEdit, portEdit;
    CStaticEx staticMonitorState, staticMonitor1, staticMonitor2, staticMonitor3;
    CxSkinButton monitor1, monitor2, monitor3, high;
};

// The skin file of a language id.
const wchar_t* LoginSkinFileName(int languageId);
// The first IPv4 address of the host's name as dotted text; empty when there is none.
CString GetLocalHostAddress();

class CLoginDlg : public CDialog {
public:
    explicit CLoginDlg(CWnd* parent = nullptr);
    ~CLoginDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    afx_msg void OnLogin();
    afx_msg LRESULT OnLoginResult(WPARAM wParam, LPARAM lParam);
    // Posted to itself when first shown: the rest of the start follows the dialog's first paint.
    static constexpr UINT kShownMessage = WM_USER + 305;
    afx_msg LRESULT OnShown(WPARAM wParam, LPARAM lParam);
    // The font of the caption drawn in the title band.
    static LOGFONTW TitleFont();
    // The dialog's skin file in the program folder (ending with a backslash), for the language chosen.
    static CString SkinFile(const CString& programFolder);
    afx_msg void OnCancelButton();
    afx_msg void OnSavePassword();
    afx_msg void OnAutoLogin();
    afx_msg void OnHigh();
    afx_msg void OnMonitorState(UINT id);
    afx_msg void OnUserSelChange();
    afx_msg void OnUserEditChange();

    bool FillRememberedPassword(const CString& name);
    // Remembers the user of an answered login, in the file and the database, once. The program
    // calls it when the main window is up: the writes are durable, and a sync or a database that
    // another program holds would keep the main window waiting.
    void SaveRememberedUsers();

    int rememberPassword = 0;
    int autoLogin = 0;
    CString userName;
    CString loginIniPath;
    CString password;
    CString serverAddress = L"0.0.0.0";
    CLoginInterface skin;
    CRgn windowRegion;
    CFont titleFont;
    int loginPending = 0;
    bool loginToRemember = false;
    int port = 9000;
    int monitorState = 0;
    int expanded = 0;
    int recentreOnSize = 1;
    std::map<CString, CString> rememberedUsers;
    BYTE passwordFromMemory = 1;
    // Writes the main window's memory while the user is checked; ended before that window shows.
    std::jthread mainWindowPages;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnSize(UINT type, int cx, int cy);

private:
    // The context's program folder, where the skin, "VSoft_Config.ini" and the user's files are read
    // (the program's own folder; tests give each run a folder of its own).
    static CString ProgramFolder();
    void ApplyUserSettings();
    // With the control keyboard on, opens its port with the stored line settings.
    void OpenControlKeyboard(CVelaVideoMonitorApp& app);
    void ShowTicked(CxSkinButton& button, bool ticked);
    void ShowMonitorState();
    void Refuse(const wchar_t* key);
    CString ControlText(CWnd& control) const;
};
