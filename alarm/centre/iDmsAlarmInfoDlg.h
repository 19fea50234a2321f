#pragma once
// The alarms of one iDms channel and alarm kind, one row each with a "CheckShow" button: the small
// list the alarm centre's "ShowAlarmInfo" opens (dialog 249). Rows own a small entry as their item
// data until the next reset or until the window is closed.

#include "mfc/AfxWin.h"
#include "skin/ProcessListCtrl.h"

#include <cstdint>
#include <functional>

enum : UINT {
    IDD_IDMS_ALARM_INFO = 249,
    IDC_IDMS_ALARM_INFO_LIST = 1298,
};

class CiDmsAlarmInfoDlg : public CDialog {
public:
    CiDmsAlarmInfoDlg();
    ~CiDmsAlarmInfoDlg() override;

    BOOL Create(CWnd* parent);
    BOOL OnInitDialog() override;

    void AddAlarmEntry(const CString& text, const char* sourceId, int value1, int value2);
    void ResetForDevice(const char* deviceId, int value1, int value2);

    struct tagDevice {
        char id[32] = {};
        std::int32_t value1 = 0;
        std::int32_t value2 = 0;
    };
    struct tagRowEntry {
        char id[32] = {};
        std::int32_t value1 = 0;
        std::int32_t value2 = 0;
    };
    tagDevice device;
    CProcessListCtrl list;
    // Set by the alarm centre: its texts, and what a row's "CheckShow" does (the alarm pop-ups are
    // hidden before another shows).
    std::function<CString(const wchar_t*)> translate;
    std::function<void()> prepareAlarmPopup;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg LRESULT OnListButton(WPARAM cell, LPARAM);
    afx_msg void OnClose();
    afx_msg void OnDestroy();

private:
    // Frees every row's entry and clears the rows' item data; the rows stay.
    void ReleaseEntries();
};
