#pragma once
// The main frame: a captionless, menu-less 1024x768 window on the configured monitor. It can be
// stretched over a monitor (full screen) or take a placement the main working dialog chooses;
// the system close command does nothing, and only WM_APP_EXIT closes it, after saving its
// rectangle and the screen-lock code.

#include "mfc/AfxWin.h"
#include "mfc/DocView.h"

constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;
// WM_USER + 535 / 554: the view leaves full screen / the monitor-size layout.
constexpr UINT WM_RESTORE_FROM_FULLSCREEN = 0x0400 + 535;
constexpr UINT WM_LEAVE_MONITOR_FULLSCREEN = 0x0400 + 554;
// The desktop maximised or restored the frame: the view takes (wParam 1) or leaves (0) the
// monitor-size layout.
constexpr UINT WM_TOGGLE_MONITOR_LAYOUT = WM_APP + 0x150;

// "%x&%x&%x&%x" of left, right, top, bottom, as "Ex" "Rect" keeps it.
CString FormatFrameRect(const RECT& rect);

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void EnterFullScreen(int left, int top, int right, int bottom);
    void LeaveFullScreen();
    void SetLayoutPlacement(int left, int top, int right, int bottom, BOOL save);
    // Back to the placement saved when the layout placement was first set; nothing without one.
    void LeaveLayoutPlacement();
    void NotifyLeaveLayout();

    WINDOWPLACEMENT fullScreenPlacement{};
    WINDOWPLACEMENT layoutPlacement{};
    RECT fullScreenRect{};
    int fullScreen = 0;
    RECT layoutRect{};
    int layout = 0;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnClose();
    afx_msg LRESULT OnAppExit(WPARAM wParam, LPARAM lParam);

private:
    void PlaceAtStart();
    void SendToActiveView(UINT message);
};
