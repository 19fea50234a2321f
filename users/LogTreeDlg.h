#pragma once
// The device picker of the log window (dialog 216): a pop-up pane with the organisation tree,
// devices, alarm hosts, iDms and VMS servers, from which one object is picked as the query's
// filter by a double click. It hides itself when it loses activation. Its tree
// is filled when the pane is shown, not while it waits hidden.

#include "devices/MyTreeCtrl.h"
#include "devices/TreeFillWhenShown.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"

class CLogDlg;
class ILogHost;

class CLogTreeDlg : public CDialog {
public:
    CLogTreeDlg(CLogDlg& logDlg, ILogHost& host);
    ~CLogTreeDlg() override;

    BOOL Create(CWnd* owner);
    // Hides the pane and any tip its tree still shows.
    void HidePane();
    CMyTreeCtrl& Tree() { return tree; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // The pane has no buttons; the keyboard neither confirms nor closes it.
    void OnOK() override {}
    void OnCancel() override { HidePane(); }

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg LRESULT OnDeviceListChanged(WPARAM, LPARAM);
    afx_msg void OnTreeDoubleClick(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeInfoTip(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void FillTree();

    CLogDlg& logDlg;
    ILogHost& host;
    CMyTreeCtrl tree;
    CTreeFillWhenShown treeFill;
};
