#pragma once
// The iDms alarm-kind chooser (dialog 246): one check row per iDms alarm kind. In task mode it
// edits the kinds of one iDms source of the alarm task dialog; in relation mode it offers the
// kinds an iDms channel has no relation for yet and has the relation editor create the chosen.

#include <string>
#include <vector>

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/ProcessListCtrl.h"

class CConfigAlarmDlg;
class CRelateAlarmDlg;

enum IdmsChooserMode : int { IDMS_CHOOSER_NONE = 0, IDMS_CHOOSER_TASK = 1, IDMS_CHOOSER_RELATE = 2 };

class CConfigiDmsDlg : public CDialog {
public:
    // The owner is told of a confirmed choice; exactly one of them is set.
    BOOL Create(CWnd* parent, CConfigAlarmDlg* taskOwner, CRelateAlarmDlg* relateOwner);

    // 25 rows, row i checked when choice byte i is set; every box enabled.
    void ShowTaskChoices(const char* choices, int row);
    // 26 rows: "Disconnect", then the 25 kinds; a kind that has a relation is checked and greyed.
    void ShowRelateChoices(const char* choices, const char* idmsId, int channel);
    // One byte per row: 1 checked and enabled, else 0.
    std::vector<char> ReadChoices();

    afx_msg void OnConfirm();
    afx_msg void OnDiscard();

    CProcessListCtrl list;
    int mode = IDMS_CHOOSER_NONE;
    int ownerRow = -1;
    std::string idmsId;
    int channel = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void FillRows(int count, const char* choices, bool relate);

    CConfigAlarmDlg* taskOwner = nullptr;
    CRelateAlarmDlg* relateOwner = nullptr;
};
