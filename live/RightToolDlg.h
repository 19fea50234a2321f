#pragma once
// The right tool column (dialog 131) of the full-screen layout: four buttons that open the main
// working dialog's side panels (device tree, PTZ, monitor plans, settings), the remote keypad's
// square at its top, and the device-state list and TV wall it shows on request. The main dialog
// creates it as its hidden child, sets its full-screen flag and shows it while the mouse is at the
// right edge; outside the full-screen layout it draws nothing and its buttons stay hidden.

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "mfc/GdiObjects.h"
#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"

constexpr UINT IDC_RIGHT_TREE = 10006;
constexpr UINT IDC_RIGHT_PTZ = 10007;
constexpr UINT IDC_RIGHT_TASK = 5016;
constexpr UINT IDC_RIGHT_SETTING = 5017;
constexpr UINT IDC_RIGHT_NOTIFY = 10008;
constexpr UINT IDC_RIGHT_TV_WALL = 10009;
constexpr UINT IDC_RIGHT_DEVICE_STATE = 10010;
// Where a click opens the remote keypad, in client pixels.
constexpr RECT kRightToolKeypadArea{5, 2, 29, 26};

// What the column needs of the main working dialog.
class IRightToolHost {
public:
    virtual ~IRightToolHost() = default;
    // A panel button (IDC_RIGHT_TREE, IDC_RIGHT_PTZ, IDC_RIGHT_TASK, IDC_RIGHT_SETTING).
    virtual void ShowPanel(UINT id) = 0;
    // Command 10008, sent on to the main dialog.
    virtual void NotifyMainDialog() = 0;
    // The device-state list the main dialog keeps current; null until it exists.
    virtual CWnd* DeviceStateWindow() = 0;
    virtual void HidePopupWindows() = 0;
    // The "Remote" key of the settings' "Hide" section; "0" turns the keypad square off.
    virtual CString RemoteSetting() = 0;
    virtual void ShowRemoteKeypad() = 0;
    virtual bool IsLoggedIn() = 0;
    // The main dialog's own full-screen mark, and the monitor rectangle of the full-screen layout.
    virtual bool DialogFullScreen() = 0;
    virtual RECT MainScreenRect() = 0;
    // The TV-wall window placed there and shown, made first when it does not exist yet.
    virtual void ShowTvWallAt(const RECT& place) = 0;
};

// Where the TV-wall dialog goes: 1024 x 768 centred in the main screen rectangle in a full-screen
// layout (ending at its right or bottom edge where the rectangle is smaller), else the main
// dialog's window rectangle without its bottom 52 pixels.
RECT TvWallPlacement(bool fullScreenLayout, const RECT& mainScreen, const RECT& mainDialog);

class CRightToolBmp : public CLoadBmp {
public:
    void CreateControls() override;
    CxSkinButton tree, ptz, task, setting;
};

class CRightToolDlg : public CDialog {
public:
    CRightToolDlg();
    ~CRightToolDlg() override;

    // Creates the window from resource 131 as the parent's child, hidden.
    BOOL Create(IRightToolHost* host, CWnd* parent, const CString& applicationDirectory);
    // Command 10010: the device-state list centred over the main dialog.
    void ShowDeviceState();
    // Command 10009: the TV-wall dialog, once the operator is logged in.
    void ShowTvWall();
    // Buttons and background only while set; the main dialog's layout switch sets it.
    void SetFullScreen(int on);

    int fullScreen = 0;
    CRightToolBmp skin;

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnPanelButton(UINT id);
    afx_msg void OnNotifyCommand();
    afx_msg void OnTvWallCommand();
    afx_msg void OnDeviceStateCommand();
    DECLARE_MESSAGE_MAP()

private:
    void ShowButtons(bool show);

    IRightToolHost* host = nullptr;
    CString applicationDirectory;
};
