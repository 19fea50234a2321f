#pragma once
// The linked channels of one alarm found by the alarm-log search ("Alarm Linkage", dialog 233):
// one row per window 1 to 4 with the device and channel its linkage showed; "SwitchTo" plays one
// of them, "GoToAllPlayback" all of them, in the playback module from the alarm's appear time.

#include "alarm/centre/AlarmLog.h"
#include "alarm/centre/SearchAlarmHost.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/ProcessListCtrl.h"

#include <cstdint>
#include <vector>

constexpr UINT IDD_SEARCH_ALARM_LINK = 233;
constexpr UINT IDC_SEARCH_ALARM_LINK_LIST = 1286;
constexpr UINT IDC_SEARCH_ALARM_LINK_ALL = 145;

class COrganizationCache;

// What plays a linked window: an IP camera as the device itself (flag 1, key its id), another
// device's channel by its channel id (flag 0); false when the organisation no longer knows it or
// the user may not play it back.
bool LinkedPlaybackKey(COrganizationCache* cache, const tagAlarmLogCamera& entry, CString& key, int& deviceFlag);

class CSAResLinkDlg : public CDialog {
public:
    explicit CSAResLinkDlg(ISearchAlarmHost& host);
    ~CSAResLinkDlg() override;

    // Template 233 is registered beforehand; created hidden, owned by the search page.
    BOOL Create(CWnd* owner);

    void SetLinks(const std::vector<tagAlarmLogCamera>& entries, std::int64_t time);
    void FillList();

    afx_msg void OnGoToAllPlayback();
    afx_msg LRESULT OnCellButtonClick(WPARAM cell, LPARAM);

    CProcessListCtrl list;
    std::vector<tagAlarmLogCamera> links;
    std::int64_t alarmTime = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    // "Exit" only hides the dialog: the page shows it again for the next result.
    void OnCancel() override { ShowWindow(SW_HIDE); }
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    ISearchAlarmHost& host;
};
