#pragma once
// The task and plan picker of a plan-file import (dialog 212): one check box per task and per plan
// of the imported file, five to a row under the headings "Mission" and "MonitorProject". The
// bottom toolbar loads the file into the picker's own document, has it build its boxes and, on
// "OK", asks it for the checked ids and merges those items into the user's plan.

#include <map>
#include <memory>
#include <vector>

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "model/XMLMonitorScheme.h"
#include "res/TaskEditorResources.h"

class ISelectTaskHost {
public:
    // The bottom toolbar merges the checked tasks and plans (CBottomToolDlg::ImportSchemeItems).
    virtual void ImportSchemeItems() = 0;
    // The main view the picker is centred over; may be null.
    virtual CWnd* MainView() = 0;

protected:
    ~ISelectTaskHost() = default;
};

class CSelectTaskDlg : public CDialog {
public:
    CSelectTaskDlg();
    ~CSelectTaskDlg() override;

    BOOL Create(CWnd* owner, ISelectTaskHost* host);

    // Builds one box per task and plan of the document, lays the window out and shows it.
    void CreateCheckBoxes();
    void DestroyCheckBoxes();
    // The checked task ids (tasks true) or plan ids, ascending; the array is emptied first.
    void GetCheckedIds(std::vector<int>& ids, bool tasks);

    // The imported file; the picker only reads it.
    XMLMonitorScheme document;
    std::map<int, std::unique_ptr<CButton>> taskBoxes;
    std::map<int, std::unique_ptr<CButton>> planBoxes;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override { ShowWindow(SW_HIDE); }
    afx_msg void OnConfirm();
    DECLARE_MESSAGE_MAP()

private:
    CButton* MakeBox(const char* name, int id, const CRect& rect);

    ISelectTaskHost* host = nullptr;
};
