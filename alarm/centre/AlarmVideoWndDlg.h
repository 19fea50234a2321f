#pragma once
// The alarm video pop-up (dialog 116): a shaped, skinned window with a four-pane video grid, a
// list of alarms with linked videos and the text of the chosen alarm. Choosing an alarm closes the
// videos shown so far and opens the alarm's linked cameras, one per pane, through the task
// runner; its buttons talk, send the videos to the main view, step through the alarms and confirm
// them. The main working dialog makes it hidden; nothing in the program adds alarms to it or shows
// it, so it stays empty and hidden.

#include "alarm/centre/AlarmCentreShared.h"
#include "alarm/centre/AlarmLinkageRecords.h"
#include "corvex/Corvex.h"
#include "live/TaskRunner.h"
#include "mfc/AfxWin.h"
#include "mfc/OleControl.h"
#include "skin/LoadBmp.h"
#include "skin/ProcessListCtrl.h"
#include "skin/SkinButton.h"

#include <cstdint>
#include <list>
#include <vector>

class CAlarmDlg;
class CAlarmVideoWndDlg;
class COrganizationCache;
struct tagAlarmCmd;

enum : UINT {
    IDD_ALARM_VIDEO_WND = 116,
    IDC_ALARM_VIDEO_WND_GRID = 1071,
    IDC_ALARM_VIDEO_WND_LIST = 1104,
    IDC_ALARM_VIDEO_WND_TEXT = 1118,
    IDC_ALARM_VIDEO_WND_TALK = 145,
    IDC_ALARM_VIDEO_WND_SEND = 1228,
    IDC_ALARM_VIDEO_WND_VMS = 1229,
    IDC_ALARM_VIDEO_WND_UP = 1105,
    IDC_ALARM_VIDEO_WND_DOWN = 167,
    IDC_ALARM_VIDEO_WND_CONFIRM = 147,
    ID_ALARM_VIDEO_WND_CONFIRM = 10014,
};

// One alarm source with its linked cameras: the alarm centre's record of an alarm it shows.
using AlarmVideoSet = tagAlarmQueueItem;

// One linked camera the pop-up opened, and the alarm it belongs to.
struct AlarmVideoOpen {
    char alarmDeviceId[32] = {};
    std::int32_t alarmChannel = 0;
    std::int32_t alarmKind = 0;
    std::int32_t alarmSourceKind = 0;
    char linkedDeviceId[32] = {};
    std::int32_t linkedChannel = 0;
    std::int32_t windowId = 0;
};

// What the pop-up needs of the program above it; every call is on the GUI thread.
class IAlarmVideoHost {
public:
    virtual ~IAlarmVideoHost() = default;
    // Null when the library is missing.
    virtual ICorvex* Corvex() = 0;
    // Null before the organisation exists: then no alarm can be listed.
    virtual COrganizationCache* OrganizationCache() = 0;
    virtual CString Translate(const wchar_t* key) = 0;
    // The program folder, ending with a path separator.
    virtual CString ProgramFolder() = 0;
    virtual void PostLogicCommand(const LogicCommand& record) = 0;
    virtual void PostAlarmItem(const tagAlarmCmd& item) = 0;
    // A free pane of the main view as its window id; negative when none is left.
    virtual int FindFreeMainWindow() = 0;
    // The main view's voice talk for the stream a window shows, and its forced end.
    virtual void ToggleTalkForWindow(int windowId) = 0;
    virtual void EndMainTalk() = 0;
    // Selects the device's row in the device state list.
    virtual void SelectDeviceRow(const char* deviceId) = 0;
    // The alarm centre when it has a window; null otherwise.
    virtual CAlarmDlg* AlarmCentre() = 0;
    // The window puts itself into the program's slot when created and takes itself out (null)
    // when destroyed.
    virtual void RegisterAlarmVideoWindow(CAlarmVideoWndDlg* window) = 0;
};

// The pop-up's skin, "AlarmVideo_config.ini": the six buttons of section "MainButtons".
class CAlarmVideo : public CLoadBmp {
public:
    void CreateControls() override;

    IAlarmVideoHost* host = nullptr;
    CxSkinButton talkButton;
    CxSkinButton sendButton;
    CxSkinButton vmsButton;
    CxSkinButton upButton;
    CxSkinButton downButton;
    CxSkinButton confirmButton;
};

class CAlarmVideoWndDlg : public CDialog {
public:
    // The linked cameras open and close in the panes through steps (null: they do not).
    CAlarmVideoWndDlg(IAlarmVideoHost& host, ITaskStepSink* taskSteps);
    ~CAlarmVideoWndDlg() override;

    // No parent: the window is a top-level window of its own. Template 116 is registered
    // beforehand.
    BOOL Create(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;

    // Appends an alarm as the last row; false (nothing added) when its source is not in the
    // organisation.
    bool AddAlarm(const AlarmVideoSet& alarm);
    // Closes what the panes show and opens the row's linked cameras; withText also writes the
    // alarm's kind and its source's description into the text box.
    void SwitchToRow(int row, bool withText);
    // As SwitchToRow with the text, the row selected, focused and scrolled into view.
    void SelectRow(int row);
    // The first selected alarm to the alarm engine and the alarm centre as confirmed.
    void ConfirmSelected();

    void OnTalk();
    // Each open video to a free pane of the main view, 100 ms apart.
    void OnSend();
    void OnUp();
    void OnDown();

    CWnd videoGrid;
    std::list<AlarmVideoOpen> openVideos;
    std::int32_t enlarged = 0;
    std::int32_t talkFlag = 0;
    CAlarmVideo skin;
    std::vector<AlarmVideoSet> alarms;
    CProcessListCtrl eventList;
    std::int32_t currentRow = -1;
    CBrush backgroundBrush;
    static constexpr UINT_PTR kSendTimer = 1;
    CMainViewSender sender{*this, kSendTimer};

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // The window id of a pane of the grid; 0 when there is none.
    virtual long PaneWindowId(long pane);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnListClickDone(WPARAM cell, LPARAM);
    void OnListRightClick();
    void OnGridClick();
    void OnGridRightClick(long, long, long) { OnGridClick(); }
    void OnGridDblClick();

private:
    void CloseOpenVideos();
    void EndTalk();
    int RowUnderCursor(CPoint* screen = nullptr);
    long CurrentPane();
    CString AlarmText(const AlarmVideoSet& alarm, bool& found);

    IAlarmVideoHost& host;
    ITaskStepSink* taskSteps;
};
