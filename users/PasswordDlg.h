#pragma once
// The password dialog (dialog 149, "Change Password"): changes the login password on the platform
// and tells the device-logic library (command 408, whose answer finishes the change), or, while
// the lock code is confirmed and the user is of kind 1, changes the lock code. Modeless, made once.

#include "users/LockHost.h"

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"

#include <string>

// The request 408 of a password change: the mapped result, the old and the new password (UTF-8,
// cut at a character boundary to 255 and 1535 bytes).
LogicCommand MakePasswordCommand(int result, const CString& oldPassword, const CString& newPassword);
// The administration library's result as the request carries it.
int MapModifyPasswordResult(int result);

class CPasswordDlg : public CDialog {
public:
    explicit CPasswordDlg(ILockHost& host);
    ~CPasswordDlg() override;

    BOOL Create(CWnd* owner);
    // Creates the window when it has none, centres it over `over` (screen coordinates), shows it
    // and resets the form, as the tool bar's "Change Password" does.
    void Open(CWnd* owner, const RECT& over);
    void ResetForm();
    // The answer 408 of the device-logic library; nothing while no change is waiting for it.
    void OnModifyResult(int result);
    bool WaitingForResult() const { return waiting; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnModify();
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    std::wstring T(const wchar_t* key) { return host.TranslateText(key); }
    bool LockCodeMode();
    void Warn(const wchar_t* key);
    void ClearEdits(bool all);

    ILockHost& host;
    CString newPassword;
    bool waiting = false;
};
