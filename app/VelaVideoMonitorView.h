#pragma once
// The document (empty) and the view of the single-document shell. The view hosts the main
// working dialog as a child that fills it and relays full-screen notices to it.

#include "mfc/Dialog.h"
#include "mfc/AfxWin.h"
#include "mfc/DocView.h"

constexpr UINT IDD_MANAGE = 130;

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

    // The main working dialog (template 130).
    CDialog manageDlg;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnRestoreFromFullScreen(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLeaveMonitorFullScreen(WPARAM wParam, LPARAM lParam);

private:
    void StretchMainDialog();
};

class CVelaAboutDlg : public CDialog {
public:
    explicit CVelaAboutDlg(CWnd* parent = nullptr);

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg void OnOkButton();
};
