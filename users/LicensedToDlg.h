#pragma once
// The rights dialog (dialog 214, "Licensed To"): the logged-in user's 27 menu rights as a tree of
// check boxes. Checking a right checks the rights it belongs to and those under it; clearing it
// clears those under it; "MainMonitor" cannot be cleared. OK stores the rights in the
// application's buffer, applies them and writes the user's rights file.

#include "users/RightsHost.h"

#include "mfc/AfxWin.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"

#include <string>

class CLicensedToDlg : public CDialog {
public:
    explicit CLicensedToDlg(IRightsHost& host, CWnd* parent = nullptr);

    // Runs the dialog modally over its parent.
    INT_PTR DoModal() override;

    // The tree item of a right (byte 0..26), null before the dialog is shown.
    HTREEITEM ItemOfRight(int right) const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnTreeClick(NMHDR* header, LRESULT* result);
    afx_msg void OnSelectAll();
    DECLARE_MESSAGE_MAP()

private:
    std::wstring T(const wchar_t* key) { return host.TranslateText(key); }
    // Direction 1: the block into the check boxes; 0: the check boxes into the block.
    void SyncChecks(int direction);
    void SyncItemChecks(HTREEITEM item, int direction);
    void SetDescendantChecks(HTREEITEM item, BOOL checked);
    void SaveRights();

    IRightsHost& host;
    CTreeCtrl tree;
    BYTE block[35] = {};
    BYTE selectAll = 0;
    HTREEITEM items[27] = {};
};
