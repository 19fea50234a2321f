#pragma once
// The bottom toolbar (template 132) of the full-screen layout: the main buttons, the pane-count
// buttons, the alarm lamp and count, the clock and the CPU and NET load meters. The main working
// dialog creates it as its child and shows it only in the full-screen layout; in the normal
// layout the dialog's own buttons call the toolbar's operations and the dialog draws the same
// indicators with the painters below.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "devices/RemoteDlg.h"
#include "live/SelectTaskDlg.h"
#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"
#include "users/SoftUpdataDlg.h"

// A plan, task or file name in the 8-bit form the plan document and the file functions take.
std::string PlanAnsiName(const CString& text);

constexpr UINT IDD_BOTTOM_TOOL = 132;
constexpr UINT IDC_TOOL_ALARM = 5020;
constexpr UINT IDC_TOOL_PLAYBACK = 5021;
constexpr UINT IDC_TOOL_EMAP = 5022;
constexpr UINT IDC_TOOL_STATE = 5023;
constexpr UINT IDC_TOOL_TVWALL = 5024;
constexpr UINT IDC_TOOL_QUIT = 146;
constexpr UINT IDC_TOOL_FROM_ONE = 5025;
constexpr UINT IDC_TOOL_FULL = 5037;
constexpr UINT IDC_TOOL_SIXTYFOUR = 5075;
constexpr UINT IDC_TOOL_LAMP_ON = 5018;
constexpr UINT IDC_TOOL_LAMP_OFF = 5019;
constexpr UINT IDC_TOOL_CLOSE_ALL = 5272;
constexpr UINT IDC_TOOL_MULTI = 5686;

// The run menu (menu 142) and its commands; the tasks and plans listed after its fixed items.
constexpr UINT IDM_RUN_MENU = 142;
constexpr UINT ID_RUN_TASK_EDITOR = 32671;
constexpr UINT ID_RUN_PLAN_EDITOR = 32672;
constexpr UINT ID_RUN_PAUSE = 32673;
constexpr UINT ID_RUN_IMPORT = 32674;
constexpr UINT ID_RUN_EXPORT = 32675;
constexpr UINT ID_RUN_FIRST_PLAN = 34000;
constexpr UINT ID_RUN_FIRST_TASK = 34200;
constexpr int kRunMenuLimit = 100;
// The toolbar's own command ids for the menus, also the main dialog's 1047 and 1051.
constexpr UINT ID_TOOL_RUN_MENU = 10001;
constexpr UINT ID_TOOL_ALARM_CENTRE = 10002;
constexpr UINT ID_TOOL_PLAYBACK = 10003;
constexpr UINT ID_TOOL_SYSTEM_MENU = 10005;
constexpr UINT kScheduleTimer = 1;

// The system menu (menu 143, "Others") and its commands.
constexpr UINT IDM_SYSTEM_MENU = 143;
constexpr UINT ID_SYS_CHINESE = 32805;
constexpr UINT ID_SYS_LOCAL_SET = 32802;
constexpr UINT ID_SYS_PASSWORD = 32803;
constexpr UINT ID_SYS_LOG = 32796;
constexpr UINT ID_SYS_UPDATE = 32814;
constexpr UINT ID_SYS_SCREEN_OUT = 32798;
constexpr UINT ID_SYS_BOARD_OUT = 32817;
constexpr UINT ID_SYS_ABOUT = 32799;
constexpr UINT ID_SYS_LICENSED_TO = 32831;

// The alarm menu, built in code under a menu bar "&ALARM"; the items after its separator carry
// an alarm task id (from 20210) or alarm plan id (from 20010) as item data.
constexpr UINT ID_ALARM_TASK = 20000;
constexpr UINT ID_ALARM_PLAN = 20114;
constexpr UINT ID_ALARM_GLOBAL = 20111;
constexpr UINT ID_ALARM_RELATE = 20112;
constexpr UINT ID_ALARM_STOP_ALL = 20113;
// The alarm engine's command that confirms every alarm job.
constexpr int kAlarmEngineConfirmAll = 101;

class CCoreContext;
class XMLMonitorScheme;
class XMLTask;
class CAlarmDlg;
class CPictureDlg;
class CVelaAboutDlg;
class CConfigAlarmDlg;
class CRelateAlarmDlg;
class CAlarmOutDlg;
class CAlarmPlanDlg;
class CGlobalAlarmDlg;
class CAppAlarmConfigHost;

constexpr int kToolIniButtonCount = 20;
constexpr int kToolTableButtonCount = 4;

// Fixed places of the indicators in the toolbar's client area.
constexpr RECT kToolLampRect{569, 51, 592, 78};
constexpr RECT kToolCountRect{592, 51, 644, 79};
constexpr RECT kToolClockRect{644, 51, 794, 79};

// The clock ("YYYY-MM-DD hh:mm:ss" of local time, centred, cyan) or the alarm count (nothing
// below 1, else the number left-aligned in orange) in the rectangle.
void DrawClockOrAlarmCount(int count, HDC dc, const RECT& rect, bool clock);
// The CPU graph of the samples (oldest first, percent) from (x1, y1) and the NET bars of the load
// fraction from (x2, y2), each after its label.
void DrawLoadMeters(HDC dc, CWnd* window, int x1, int y1, int x2, int y2, double loadFraction, const int* samples,
                    int sampleCount);
// Lit NET bars of a load fraction: 9 at 0, none from 0.9 on.
int LitLoadBars(double loadFraction);
// Repaints the meters, lamp, count and clock of the toolbar's window, without erasing.
void InvalidateToolbarIndicators(CWnd* window);

class CBottomToolBmp : public CLoadBmp {
public:
    void CreateControls() override;
    // Buttons of the skin INI and of the compiled table, by control id; null when absent.
    CxSkinButton* Button(UINT id);

    CxSkinButton iniButtons[kToolIniButtonCount];
    CxSkinButton tableButtons[kToolTableButtonCount];
};

class CBottomToolDlg : public CDialog, public ISelectTaskHost {
public:
    // The context outlives the toolbar: the windows it opens and the task runner are found there.
    explicit CBottomToolDlg(CCoreContext& context);
    ~CBottomToolDlg() override;

    BOOL Create(CWnd* parent);
    BOOL PreTranslateMessage(MSG* msg) override;

    // The full-screen layout flag, with the buttons shown in it and hidden out of it.
    void SetFullScreen(int on);
    // The toolbar and every button drawn afresh, as after it rises.
    void RepaintAll();

    // The main working dialog's split command for a toolbar pane button, 0 for any other id.
    static UINT SplitCommandOfButton(UINT id);
    void OnSplitButton(UINT id);
    void HighlightSplitButton(int count);
    // Opens the alarm centre when the user may use it.
    void OnAlarmLamp();
    // Shows the alarm centre afresh: on its own monitor when the local settings name one, else
    // centred on the full-screen monitor, else over the main working dialog.
    void OnAlarmCenter();
    // Shows the electronic map over the main working window, loading the maps when marked; false
    // when the user may not use the map.
    bool ShowElectricMap();
    void OnElectricMap();
    // "EMapInit.ini" asks for the map at start: shown, with the map over its whole monitor.
    void OpenMapAtStart();
    // The count of unconfirmed alarms the lamp and count show.
    int AlarmCount() const;
    // Enables the buttons and menu items by the user's rights (or the all-rights flag), and has
    // the windows that follow the same rights apply theirs.
    void ApplyUserRights();

    // The system menu and its commands, the alarm menu and the rights.
    afx_msg void OnSystemMenu();
    afx_msg void OnLocalSettings();
    afx_msg void OnShowLog();
    afx_msg void OnAbout();
    afx_msg void OnLicensedToUser();
    afx_msg void OnChangePassword();
    // "Updata": asks first, then runs the update dialog, made on the first update and kept.
    afx_msg void OnSoftUpdate();
    std::unique_ptr<CSoftUpdataDlg> updateDialog;
    afx_msg void OnAlarmStopAll();
    // The alarm menu's configuration dialogs, made when one is first needed and only hidden
    // afterwards.
    afx_msg void OnAlarmTask();
    afx_msg void OnAlarmRelate();
    afx_msg void OnAlarmPlan();
    afx_msg void OnAlarmGlobal();
    void CreateAlarmConfigDialogs();
    void DestroyAlarmConfigDialogs();
    // The configuration dialogs' host over the context, made with the first of them; it outlives them.
    CAppAlarmConfigHost& AlarmConfigHost();
    std::unique_ptr<CAppAlarmConfigHost> alarmConfigHost;
    std::unique_ptr<CConfigAlarmDlg> alarmTaskDlg;
    std::unique_ptr<CRelateAlarmDlg> relateAlarmDlg;
    std::unique_ptr<CAlarmPlanDlg> alarmPlanDlg;
    // Made the first time "AlarmGlobal" is chosen.
    std::unique_ptr<CGlobalAlarmDlg> globalAlarmDlg;
    // The alarm output list, made hidden with the others; nothing shows it.
    std::unique_ptr<CAlarmOutDlg> alarmOutDlg;
    // Marks the alarm menu's items of that alarm task or plan id: checked when state is 1.
    void MarkAlarmMenuItems(int id, int state);
    // Once, when the first device list after the login arrives: the login's log entry and the
    // start of the remembered task or plan.
    void OnLoginCompleted();
    // The login's start step: the task or plan of the chosen saved monitor state, else the start-up task.
    void StartAtLogin();
    CMenu systemMenu;
    CMenu alarmMenuBar;
    std::unique_ptr<CVelaAboutDlg> aboutBox;

    // Plan files: the whole user plan written to a file, and the tasks and plans picked from one
    // merged into it.
    afx_msg void OnExportPlanFile();
    afx_msg void OnImportPlanFile();
    // False when the file could not be written; the message says so either way.
    bool ExportPlanFile(const CString& path);
    // Loads the file into the picker and shows it; false when nothing was offered.
    bool ImportPlanFile(const CString& path);
    void ImportSchemeItems() override;
    CWnd* MainView() override { return GetParent(); }
    std::unique_ptr<CSelectTaskDlg> selectTask;

    // Running tasks and plans.
    void OnMonitorMenu();
    afx_msg void OnTaskEditor();
    afx_msg void OnPlanEditor();
    void RebuildRunMenus();
    void OnRunTask(UINT id);
    void OnRunPlan(UINT id);
    void OnPauseResume();
    // 0 start, 1 pause or resume, 2 stop: the serial control keyboard's task keys.
    void ControlTask(int action, int taskId);
    void RunTaskOrPlan(int id, int isPlan, const CString& name);
    // Close-all's first step: the task panes handed back, the task on screen stopped, and the
    // names of the task on screen and of the selected plan cleared; StopRunning follows.
    void StopTaskOnScreen();
    void StopRunning();
    // The directly started task, else the one on screen; null when neither.
    XMLTask* GetRunningTask();
    void SetTaskWindowStatus(int mode);
    // The user's monitor plan, loaded when it is not yet.
    XMLMonitorScheme* UserPlan();
    // The largest pane count of the layouts not above MaxScreen.
    int LayoutLimit() const;
    // One schedule check of the running plan, as the timer does every second.
    void CheckSchedule();

    CBottomToolBmp skin;
    // The alarm centre (dialog 154), a pop-up the toolbar owns; in the context's slot while it lives.
    std::unique_ptr<CAlarmDlg> alarmCentre;
    // The electronic map window (dialog 133), made hidden with the toolbar; in the context's slot.
    std::unique_ptr<CPictureDlg> mapWindow;
    // Set by the main working dialog's layout switch.
    int fullScreen = 0;
    int ptzHold = 0;
    int remoteHold = 0;
    int talkHold = 0;
    int pauseHold = 0;
    int idle = 1;
    int paused = 0;
    UINT_PTR scheduleTimer = 0;
    // The plan whose schedule the timer checks, and the task whose steps run now.
    CString selectedPlanName;
    CString onScreenTaskName;
    // The names the task and plan editors keep while something runs: the directly started task,
    // the running plan and the task editor's copy of it.
    CString directTaskName;
    CString runningPlanName;
    CString runningPlanCopy;
    // The names listed in the run menu, in menu order.
    std::vector<CString> taskNames;
    std::vector<CString> planNames;
    CMenu runMenu;
    int mainWidth = 0;
    int mainHeight = 0;
    // Where the count of unconfirmed alarms comes from; none until the alarm centre gives it.
    std::function<int()> alarmCountSource;
    // Opening the alarm centre and the log window, as the lamp, count and clock ask.
    std::function<void()> openAlarmCentre;
    std::function<void()> openLog;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnSplitButtonCommand(UINT id);
    afx_msg void OnLampCommand(UINT id);
    afx_msg void OnCloseAllCommand();
    afx_msg void OnMultiCommand();
    afx_msg void OnQuitCommand();
    afx_msg void OnPlaybackCommand();
    // Shows the main view's device state list.
    afx_msg void OnDeviceStateCommand();
    // Button 5024: the right tool column shows the TV-wall window.
    afx_msg void OnTvWallCommand();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnRunTaskCommand(UINT id);
    afx_msg void OnRunPlanCommand(UINT id);
    afx_msg LRESULT OnHoldPtz(WPARAM, LPARAM);
    afx_msg LRESULT OnReleasePtz(WPARAM, LPARAM);
    afx_msg LRESULT OnHoldRemote(WPARAM, LPARAM);
    afx_msg LRESULT OnReleaseRemote(WPARAM, LPARAM);
    afx_msg LRESULT OnTalkStarted(WPARAM, LPARAM);
    afx_msg LRESULT OnTalkStopped(WPARAM, LPARAM);
    afx_msg void OnSixtyFourCommand();
    DECLARE_MESSAGE_MAP()

private:
    CCoreContext& context;

    void CreateTableButtons();
    void CreateAlarmCentre();
    void CreateMapWindow();
    void DestroyMapWindow();
    void ShowButtons();
    void LimitSplitButtons();
    void PlaceLamps(int count);
    bool OperationBlocked() const;
    // Queues the task's steps for the panes; setNames runs after the previous task was stopped.
    void PlaceTaskOnScreen(XMLTask& task, const std::function<void()>& setNames);
    void StartDirectTask(XMLTask& task, const CString& name);
    void StartTimer();
    void KillScheduleTimer();
    void Hold(int& flag);
    void Release(int& flag);
    void ClearRunNames();
    void LoadRunMenu();
    void LoadSystemMenu();
    void BuildAlarmMenu();
    void ApplyMenuRights();
};
