#pragma once
// The record-plan and alarm-record-plan pages: every weekly period of every planned channel in one
// list, with fields to add a period and a button to remove the selected one. Each change is
// written to the plan file at once; the program reads the file again when the page closes.

#include <functional>
#include <string>

#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "setvane/AdminStore.h"
#include "setvane/RecordPlans.h"

namespace setvane {

constexpr int IDC_PLAN_LIST = 1101;
constexpr int IDC_PLAN_DEVICE = 1102;
constexpr int IDC_PLAN_CHANNEL = 1103;
constexpr int IDC_PLAN_ALARM_TYPE = 1104;
constexpr int IDC_PLAN_DAY = 1105;
constexpr int IDC_PLAN_START = 1106;
constexpr int IDC_PLAN_END = 1107;
constexpr int IDC_PLAN_ADD = 1108;
constexpr int IDC_PLAN_REMOVE = 1109;
constexpr int IDC_PLAN_FIELDS_LABEL = 1110;

class CRecordPlanPageDlg : public CDialog {
public:
    // alarm chooses the alarm record plans; onClosed runs once the window has gone, after which
    // the object deletes itself.
    CRecordPlanPageDlg(bool alarm, std::function<std::wstring(const wchar_t*)> translate,
                       std::function<void()> onClosed);

    BOOL Open(const AdminStore& store, const RECT& placement);
    bool IsAlarmPage() const { return alarm; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnAdd();
    afx_msg void OnRemove();
    DECLARE_MESSAGE_MAP()

private:
    std::wstring Tr(const wchar_t* key) const;
    std::string FilePath() const;
    void Fill();
    void Save();
    void Refuse(const wchar_t* key);
    void Layout(int width, int height);

    const bool alarm;
    std::function<std::wstring(const wchar_t*)> translate;
    std::function<void()> onClosed;
    const AdminStore* store = nullptr;
    RecordPlans plans;
    CListCtrl list;
    CComboBox day;
};

}  // namespace setvane
