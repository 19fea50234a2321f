#pragma once
// The alarm-log search page of the playback module (dialog 232): a tree of the organisation in
// device or alarm-host mode, a day with a time span, an alarm kind, a confirmation state and a
// user; Search runs one worker over the day's alarm log of that user and the alarm centre's open
// records, and lists the alarms found with a Link cell that opens their linked channels.
//
// The worker builds its results on its own and posts the page when it has finished; the page
// alone owns the result and row maps and fills the list on the GUI thread.

#include "alarm/centre/AlarmSearchJob.h"
#include "alarm/centre/SAResLinkDlg.h"
#include "alarm/centre/SearchAlarmHost.h"
#include "devices/MyTreeCtrl.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/LoadBmp.h"
#include "skin/ProcessListCtrl.h"
#include "skin/SkinButton.h"
#include "skin/SkinCbx.h"
#include "skin/StaticEx.h"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>

constexpr UINT IDD_SEARCH_ALARM = 232;
constexpr UINT IDC_SEARCH_ALARM_SEARCH = 145;
constexpr UINT IDC_SEARCH_ALARM_DEVICES = 1228;
constexpr UINT IDC_SEARCH_ALARM_HOSTS = 1245;
constexpr UINT IDC_SEARCH_ALARM_TREE = 1280;
constexpr UINT IDC_SEARCH_ALARM_RESULTS = 1281;
constexpr UINT IDC_SEARCH_ALARM_DATE = 1084;
constexpr UINT IDC_SEARCH_ALARM_START = 1088;
constexpr UINT IDC_SEARCH_ALARM_END = 1282;
constexpr UINT IDC_SEARCH_ALARM_KIND = 1283;
constexpr UINT IDC_SEARCH_ALARM_USER = 1284;
constexpr UINT IDC_SEARCH_ALARM_STATUS = 1285;

// The organisation changed: the page refills its tree.
constexpr UINT WM_SEARCH_ALARM_DEVICE_LIST_CHANGED = WM_USER + 305;
// Posted by a search's worker when it has collected its results; wParam the search's number.
constexpr UINT WM_SEARCH_ALARM_FINISHED = WM_USER + 1320;

// The page's skin, read from "SearchAlarm_config.ini".
class CSearchAlarmBmp : public CLoadBmp {
public:
    void CreateControls() override;

    ISearchAlarmHost* host = nullptr;
    CxSkinButton deviceButton;
    CxSkinButton hostButton;
    CxSkinButton searchButton;
    std::array<CStaticEx, 7> texts;  // Date, StartTime, EndTime, UserList, AlarmType, AlarmStatus, Result
    CSkinCbx userCombo;
    CSkinCbx kindCombo;
    CSkinCbx statusCombo;
    COLORREF comboBack = RGB(0, 0, 0);
    COLORREF comboText = RGB(255, 255, 255);
};

// The combo entry of an alarm kind (0..6) as the kind filter: 5 and 6 stand for 7 and 8.
int AlarmKindFilterOfEntry(int entry);
// The event description, state and time texts of a result row.
CString AlarmResultDescription(const tagAlarmLogRecord& record, const std::function<CString(const wchar_t*)>& tr);
CString AlarmResultState(const tagAlarmLogRecord& record, const std::function<CString(const wchar_t*)>& tr);
// "%Y-%m-%d %H:%M:%S" local; empty unless the time's low 32 bits, unsigned, pass minimum and its
// high 32 bits are not negative.
CString AlarmResultTime(std::int64_t time, unsigned minimum);

class CSearchAlarmDlg : public CDialog {
public:
    explicit CSearchAlarmDlg(ISearchAlarmHost& host);
    ~CSearchAlarmDlg() override;

    // Template 232 is registered beforehand; the page is a child of the playback module.
    BOOL Create(CWnd* parent);

    // Each time the playback module opens: the logged-in user, and every user's log folder when
    // all rights are unlocked.
    void FillUserList();
    // Before the playback module closes: 0 when it may close, 1 when the page keeps it open.
    int ConfirmStopSearch();

    // The search button's two roles.
    void OnSearch();
    bool IsSearching() const;
    // The last search's worker thread (null before the first search), for waiting on its end.
    HANDLE Worker() const { return worker; }
    // Waits (on the platform clock) at most this long for a stopping worker.
    static constexpr DWORD kStopWaitMs = 1000;

    // Criteria of the next search, read from the controls; exposed for the tests.
    CString ResultText() const;
    int treeMode = 0;  // 0 devices, 1 alarm hosts
    tagAlarmSearchCriteria criteria;

    // What the list shows: results by key and the key of each row; touched on the GUI thread only.
    AlarmSearchResults resultMap;
    std::map<int, std::wstring> rowMap;

    CMyTreeCtrl tree;
    CProcessListCtrl resultList;
    CDateTimeCtrl datePicker;
    CDateTimeCtrl startPicker;
    CDateTimeCtrl endPicker;
    CSearchAlarmBmp skin;
    CSAResLinkDlg linkDialog;

    // Test hook: made after the criteria are fixed, before the worker starts.
    std::function<void(CAlarmSearchJob&)> onJobCreated;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    afx_msg void OnDestroy();
    afx_msg void OnSearchButton() { OnSearch(); }
    afx_msg void OnShowDevices();
    afx_msg void OnShowHosts();
    afx_msg LRESULT OnDeviceListChanged(WPARAM, LPARAM);
    afx_msg LRESULT OnResultButtonClick(WPARAM cell, LPARAM);
    afx_msg LRESULT OnSearchFinished(WPARAM number, LPARAM);
    afx_msg void OnTreeInfoTip(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void SetResultText(const CString& text);
    void SetSearchCaption(const wchar_t* key);
    void ReadColours();
    void InsertColumns();
    void ResetPickers();
    void MarkTreeMode();
    // Fixes the target from the selected tree item; false without a selection.
    bool TakeTarget();
    void CollectDepartmentIds(CFLXmlNode* department);
    void CollectSources();
    bool StartWorker();
    // Waits for the worker; true when it has ended.
    bool WaitForWorker(DWORD milliseconds);
    void EndWorker(bool closing);
    // Takes the finished job's results into the page and lists them.
    void TakeResults();
    void FillResultList();
    CString T(const wchar_t* key) { return host.Translate(key); }

    ISearchAlarmHost& host;
    std::shared_ptr<CAlarmSearchJob> job;
    HANDLE worker = nullptr;
    int searchNumber = 0;
    std::set<std::string> departmentDevices;
    std::set<std::string> departmentHosts;
    CBrush background;
    CBrush dropListBrush;
    COLORREF dropListBack = RGB(255, 255, 255);
    COLORREF dropListText = RGB(0, 0, 0);
};
