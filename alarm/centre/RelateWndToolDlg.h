#pragma once
// The alarm-video tool bar (dialog 197, skin "AlarmVideo_config.ini"): a strip of six image buttons
// under the alarm centre's video panes. The alarm centre creates it as its child, places it on the
// lower edge of the panes, shows it while the mouse is over their bottom band and keeps its talk
// button's latch; the buttons only hand their commands on: talk, send the linked videos to the main
// view, the previous and next alarm and confirm go to the alarm centre, "Vms" to the main view's
// send-to-VMS dialog whatever the alarm centre shows.

#include "alarm/centre/AlarmCentreHost.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "mfc/GdiObjects.h"
#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"

constexpr UINT IDD_RELATE_WND_TOOL = 197;
constexpr UINT IDC_RELATE_TOOL_UP = 1190;
constexpr UINT IDC_RELATE_TOOL_DOWN = 1191;
constexpr UINT IDC_RELATE_TOOL_TALK = 1192;
constexpr UINT IDC_RELATE_TOOL_MAIN = 1193;
constexpr UINT IDC_RELATE_TOOL_VMS = 1194;
constexpr UINT IDC_RELATE_TOOL_CONFIRM = 1195;
constexpr int kRelateToolHeight = 48;

class CRelateWndToolBmp : public CLoadBmp {
public:
    void CreateControls() override;

    CxSkinButton talk, main, vms, up, down, confirm;
};

class CRelateWndToolDlg : public CDialog {
public:
    explicit CRelateWndToolDlg(IAlarmCentreHost& host);
    ~CRelateWndToolDlg() override;

    // The window from template 197 as a child of the alarm centre, hidden.
    BOOL Create(CWnd* alarmCentre);

    CRelateWndToolBmp skin;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnButton(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    // The buttons in one row across the strip, whatever shape the shared skin gives them.
    void LayoutButtons(int width, int height);

    IAlarmCentreHost& host;
};
