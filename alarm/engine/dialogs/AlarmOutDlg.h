#pragma once
// The alarm output list (dialog 175): rows of output targets with their address, port, kind
// (message or speech) and number. The bottom tool bar creates it hidden; its rows are kept
// nowhere, Del and Save leave them as they are, and Quit hides the window.

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/ProcessListCtrl.h"

class CAlarmOutDlg : public CDialog {
public:
    CAlarmOutDlg();
    ~CAlarmOutDlg() override;

    BOOL Create(CWnd* parent);

    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnSave();
    afx_msg void OnQuit();

    CProcessListCtrl list;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
