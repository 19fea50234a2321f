#pragma once
// The unlock dialog (dialog 148): a small modal password box. In password mode the login password
// unlocks the locked screen; in lock-code mode it confirms the workstation's lock code, and where
// none is set yet an administrator sets one by typing it twice. Each showing is a new object, so a
// half-set code is forgotten when the dialog closes.

#include "users/LockHost.h"

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"
#include "skin/StaticEx.h"

#include <string>

// The dialog's skin ("unlock_config.ini"): the two buttons, the title and the prompt line.
class CUnLockDlgBmp : public CLoadBmp {
public:
    void CreateControls() override;

    CxSkinButton ok, cancel;
    CStaticEx title, prompt;
    std::wstring okText, cancelText, titleText;
};

class CUnLockDlg : public CDialog {
public:
    explicit CUnLockDlg(ILockHost& host, CWnd* parent = nullptr);
    ~CUnLockDlg() override;

    INT_PTR DoModal() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnUnlock();
    afx_msg void OnCancelUnlock();
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    std::wstring T(const wchar_t* key) { return host.TranslateText(key); }
    void ShowPrompt(const wchar_t* key);

    // The skin's controls in place of the template's, when the skin and its pictures are there:
    // without them the dialog keeps its plain controls rather than stop on the loader's message.
    bool LoadSkin();

    ILockHost& host;
    CUnLockDlgBmp skin;
    bool skinned = false;
    CBrush background;
    CString firstEntry;
    int waitingForConfirmation = 0;
};
