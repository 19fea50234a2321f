#pragma once
// The remote keypad: a small skinned pop-up of 30 keys (digits, arrows, Enter, Esc, menu and
// playback keys). Each key sends one 603 record with its key code to the device of the selected
// pane; while the keypad is open the running task or plan is held.

#include <memory>

#include "devices/PtzHost.h"
#include "mfc/AfxWin.h"
#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"

// The running task's holds, sent to the bottom tool bar (wParam the window that holds).
constexpr UINT WM_TASK_RELEASE_PTZ = WM_USER + 529;
constexpr UINT WM_TASK_HOLD_PTZ = WM_USER + 530;
constexpr UINT WM_TASK_RELEASE_REMOTE = WM_USER + 531;
constexpr UINT WM_TASK_HOLD_REMOTE = WM_USER + 532;

class CRemoteBmp : public CLoadBmp {
public:
    static constexpr int kKeyCount = 30;

    void CreateControls() override;
    // The 29 keys that send codes; "Exit" stays enabled.
    void EnableKeys();
    void DisableKeys();

    CxSkinButton keys[kKeyCount];  // in the order of kRemoteKeys, "Exit" first
    int width = 0;
    int height = 0;
};

class CRemoteDlg : public CDialog {
public:
    CRemoteDlg();
    ~CRemoteDlg() override;

    // Creates the hidden keypad, owned by the main view.
    BOOL Create(IPtzHost* host, CWnd* owner);
    // Opens the keypad beside the main view (or in full screen by the monitor's corner), or only
    // gives it the focus when it shows.
    void ShowKeypad();
    // Keys on while the selected pane shows video; unchanged without a selected pane.
    void UpdateKeysEnabled();

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CRemoteBmp skin;

protected:
    afx_msg void OnExit();
    afx_msg void OnKey(UINT id);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    void ReleaseHold();

    IPtzHost* host = nullptr;
};
