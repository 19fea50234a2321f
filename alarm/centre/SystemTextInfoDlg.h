#pragma once
// The message window (dialog 118): device alarm events as numbered text lines, filtered by a tab
// strip, unread lines bold. A right click on an alarm line offers to confirm the alarm or to run
// its linkage through the alarm engine. The main working dialog makes it hidden; nothing in the
// program fills it yet, so it stays empty and hidden.

#include "mfc/AfxWin.h"
#include "skin/ProcessListCtrl.h"

#include <cstdint>
#include <map>

class COrganizationCache;
class CSystemTextInfoDlg;
struct tagAlarmCmd;

enum : UINT {
    IDD_SYSTEM_TEXT_INFO = 118,
    IDC_SYSTEM_TEXT_TAB = 1073,
    IDC_SYSTEM_TEXT_LIST = 1074,
    ID_SYSTEM_TEXT_CONFIRM = 10014,
    ID_SYSTEM_TEXT_LINKAGE = 10015,
};

// What the window needs of the program above it; every call is on the GUI thread.
class ISystemTextHost {
public:
    virtual ~ISystemTextHost() = default;
    // Null before the organisation exists: then no line can be listed.
    virtual COrganizationCache* OrganizationCache() = 0;
    virtual CString Translate(const wchar_t* key) = 0;
    virtual void PostAlarmItem(const tagAlarmCmd& item) = 0;
    // The window puts itself into the program's slot when created and takes itself out when
    // destroyed (null).
    virtual void RegisterSystemTextWindow(CSystemTextInfoDlg* window) = 0;
};

// Event kinds; the tabs besides "all" are numbered 1 video loss, 2 video cover, 3 motion
// detection, 4 external alarm.
enum SystemTextKind : std::int32_t {
    SYSTEM_TEXT_VIDEO_LOSS = 1,
    SYSTEM_TEXT_EXTERNAL = 2,
    SYSTEM_TEXT_MOTION = 3,
    SYSTEM_TEXT_COVER = 4,
};

struct SystemTextEntry {
    char deviceId[32] = {};
    std::int32_t channel = 0;  // the alarm input for external alarms
    std::int32_t kind = 0;     // SystemTextKind
    std::int32_t start = 0;    // 1: the alarm began; else it ended
    std::int32_t tab = 0;      // 1..4
    std::int32_t read = 0;     // 0: unread, drawn bold
    std::int32_t key = 0;      // the entry's key in the map, also its row's item data
    CString timeText;
};

class CSystemTextInfoDlg : public CDialog {
public:
    explicit CSystemTextInfoDlg(ISystemTextHost& host);
    ~CSystemTextInfoDlg() override;

    // No parent: the window is a top-level window of its own.
    BOOL Create(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    void ShowTab(int tab);
    // False when the entry's device or its channel (alarm input) is not in the organisation.
    bool AddEventRow(const SystemTextEntry& entry);
    void MarkRowRead(int row);

    // The bottom tool bar's "AlarmStopAll": hides the window while its alarm flag is set.
    void HideForStopAll();

    CTabCtrl tabs;
    CProcessListCtrl list;
    CMenu menuBar;
    std::int32_t alarmFlag = 0;
    std::map<std::int32_t, SystemTextEntry> events;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnTabChange(NMHDR* notify, LRESULT* result);
    afx_msg void OnListRightClick(NMHDR* notify, LRESULT* result);
    afx_msg LRESULT OnRowClick(WPARAM row, LPARAM);
    afx_msg void OnConfirmAlarm();
    afx_msg void OnRunLinkage();

private:
    SystemTextEntry* RowEntry(int row);
    // The first selected row's entry to the alarm engine with the given state.
    void PostSelectedAlarm(std::int32_t state);

    ISystemTextHost& host;
};
