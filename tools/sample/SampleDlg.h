#pragma once
// The sample dialog's class: the button shows a message box and writes its answer back.

#include "mfc/Dialog.h"

class CSampleDlg : public CDialog {
public:
    CSampleDlg();
    int lastAnswer = 0;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnShowMessage();
    DECLARE_MESSAGE_MAP()
};
