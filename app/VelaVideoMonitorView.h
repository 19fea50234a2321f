#pragma once
// The document (empty) and the view of the single-document shell. The view hosts the main
// working dialog as a child that fills it and relays full-screen and mouse-wheel notices to it.
//
// Hosting point: the view owns one CManageDlg (member manageDlg), made with the program's context,
// gives it the application's local settings and creates it from template 130 in OnCreate; the
// dialog registers itself in the context's CManageDlg slot from its own initialisation, and other
// windows reach it there.

#include "ManageDlg.h"

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "mfc/DocView.h"

constexpr UINT IDD_MANAGE = IDD_MANAGE_DLG;
// The main dialog's layout toggle: between the 1024x768 layout and the monitor-size one.
constexpr UINT IDC_LAYOUT_TOGGLE = IDC_BTN_MAXIMIZE;

class CVelaVideoMonitorDoc : public CDocument {
    DECLARE_DYNCREATE(CVelaVideoMonitorDoc)

public:
    BOOL OnNewDocument() override;
};

class CVelaVideoMonitorView : public CScrollView {
    DECLARE_DYNCREATE(CVelaVideoMonitorView)

public:
    CVelaVideoMonitorView();
    ~CVelaVideoMonitorView() override;

    void OnInitialUpdate() override;

    CManageDlg manageDlg;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnRestoreFromFullScreen(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLeaveMonitorFullScreen(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnToggleMonitorLayout(WPARAM wParam, LPARAM lParam);

private:
    void StretchMainDialog();
    void ToggleMainDialogLayout();
};

// The wheel notice the view gives the main dialog: direction 1 for a positive delta, else 2, and
// the whole 120-unit steps of the delta's size.
void WheelZoomSteps(short delta, int& direction, int& steps);

class CVelaAboutDlg : public CDialog {
public:
    explicit CVelaAboutDlg(CWnd* parent = nullptr);

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg void OnOkButton();
};
