#pragma once
// The decoder plan assignment dialog (dialog 368, "Plan select"): the plans of the user's monitor
// plan on the left, those assigned to one decoder on the right. ">>" and "<<" change the decoder
// plan store at once; Save ends with OK, after which the caller writes the decoder's plan file.

#include "mfc/Controls.h"
#include "mfc/Dialog.h"

class ITvWallHost;

class CDlgNVDPlan : public CDialog {
public:
    CDlgNVDPlan(ITvWallHost& host, CWnd* parent);

    // The decoder's address (its key in the plan store) and the text of the "NVD name" column.
    char decoderKey[256] = {};
    char decoderLabel[64] = {};

    CListCtrl& PlanList() { return planList; }
    CListCtrl& AssignedList() { return assignedList; }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnAddPlan();
    afx_msg void OnRemovePlan();
    DECLARE_MESSAGE_MAP()

public:
    void FillPlanList();
    void FillAssignedList();

private:
    void AppendAssignedRow(int number, int planId, const CString& planName);

    ITvWallHost& host;
    CListCtrl planList;
    CListCtrl assignedList;
    CString prompt;
};
