#pragma once
// The main working dialog of the live view (template 130): the video grid with its screen
// divisions and pane lookups, the grid's events and pane menus, the live-video results of the
// grids, the skinned frame and buttons, the right-column pages and side panels, full screen, the
// timers and the VMS client. Other windows reach it through the context slot of CManageDlg.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ContextLocalRecord.h"
#include "CpuSampler.h"
#include "users/LocalConfig.h"
#include "ManageButtonBar.h"
#include "ManageFullScreen.h"
#include "ManageScreenDivision.h"
#include "MsgBar.h"
#include "Paneluxctrl1.h"
#include "corvex/Corvex.h"
#include "devices/LiveVideoOpener.h"
#include "live/LocalRecordSplitter.h"
#include "live/PaneMenu.h"
#include "live/RightToolDlg.h"
#include "live/ScreenDlg.h"
#include "live/VideoForRoomDlg.h"
#include "live/WindowToolBarDlg.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "model/DeviceKindCode.h"
#include "tvwall/TvWallRecords.h"

constexpr UINT IDD_MANAGE_DLG = 130;
constexpr UINT IDC_VIDEO_GRID = 1001;
constexpr UINT IDR_PANE_MENU = 137;
constexpr UINT IDR_SCREEN_MENU = 138;

// Screen-division commands: 4717..4729 the layouts from the first page on, 4730..4739 the same
// restarted at pane 0, 4740..4742 full-screen arrangements.
constexpr UINT ID_SPLIT_FIRST = 4717;
constexpr UINT ID_SPLIT_FROM_FIRST = 4730;
constexpr UINT ID_SPLIT_LAST = 4742;

// Pane-menu commands.
constexpr UINT ID_PANE_CLOSE = 32772;
constexpr UINT ID_PANE_CLOSE_ALL = 32774;
constexpr UINT ID_PANE_SAVE_TO_TASK = 32776;
constexpr UINT ID_PANE_AUDIO = 32779;
constexpr UINT ID_PANE_SNAPSHOT = 32806;
constexpr UINT ID_PANE_RECORD = 32807;
constexpr UINT ID_PANE_COLOR = 32808;
constexpr UINT ID_PANE_TALK = 32809;
constexpr UINT ID_PANE_MAP_TO_VMS = 32810;

// Buttons of the dialog's skin table.
constexpr UINT IDC_BTN_MINIMIZE = 4981;
constexpr UINT IDC_BTN_MAXIMIZE = 4982;
constexpr UINT IDC_BTN_QUIT = 4983;
constexpr UINT IDC_BTN_LAST_RELATE = 4984;
constexpr UINT IDC_BTN_ALARM_CONFIG = 4988;
constexpr UINT IDC_BTN_PLAYBACK = 4989;
constexpr UINT IDC_BTN_DEVICE_STATE = 4991;
constexpr UINT IDC_BTN_TV_WALL = 4992;
constexpr UINT IDC_LAMP_ON = 4993;
constexpr UINT IDC_LAMP_OFF = 4994;
constexpr UINT IDC_SPLIT_FIRST_SCREEN = 4995;
constexpr UINT IDC_SPLIT_1 = 4996;
constexpr UINT IDC_SPLIT_64 = 5007;
constexpr UINT IDC_SPLIT_FULL = 5009;
constexpr UINT IDC_CLOSE_ALL = 4975;
constexpr UINT IDC_PAGE_CHANNELS = 5273;
constexpr UINT IDC_PAGE_LAST = 5278;
constexpr UINT IDC_BTN_MULTI = 5685;

constexpr UINT WM_RIGHTTOOL_NOTIFY = WM_USER + 307;
// Posted to the bottom toolbar (wParam the dialog), which holds the running task while a talk runs.
constexpr UINT WM_TALK_STOPPED = WM_USER + 533;
constexpr UINT WM_TALK_STARTED = WM_USER + 534;

constexpr int kManageButtonCount = 33;
constexpr int kLayoutCounts[] = {1, 4, 6, 8, 9, 10, 13, 16, 20, 25, 36, 64, 100};
constexpr int kLayoutCountSize = 13;

// The grid maximum that the "MaxScreen" setting gives (see the dialog's initialisation), and the
// split buttons its value (MaxScreenValue) disables: counts above it, only for values 1..64.
int MaxScreenLayoutCount(const CString& maxScreen, bool* unlimited);
std::vector<int> DisabledSplitCounts(int maxScreen);
// "NN-name": the pane number with a leading zero below 10.
CString PaneCaption(int index, const CString& name);

// The 3D-positioning request of a rectangle drawn on a pane: offsets of its centre from the
// pane's centre scaled to 16384 per pane width and height, and a zoom ratio (negative when drawn
// from right to left). False, with nothing computed, for a pane without a size.
bool ComputePtzPosition(const RECT& pane, long x1, long y1, long x2, long y2, short flag, int& x, int& y, int& z);

// The window id a grid kind (1 main, 2 map pane, 3 alarm centre, 4 map pop-up, 5 zoom) holds.
struct GridLocation {
    int kind = 0;
    int index = -1;
};

// The stage of the one talk: none, asked for (the library has not answered yet), talking. The
// numbers are what GetTalkState answers.
enum TalkStage : std::int32_t { kTalkIdle = 0, kTalkOpening = 1, kTalkTalking = 2 };

// The talk state block, cleared as one.
struct tagTalkState {
    TalkStage state;
    char deviceId[32];
    std::int32_t channel;
    bool wholeDevice;  // the device itself talks, not one of its channels
};
static_assert(sizeof(tagTalkState) == 44);

class CCoreContext;

// The panels other subsystems own are created through factories they register, so the dialog
// hosts each once it exists: template id to factory, given the dialog and its context.
using ManagePanelFactory = std::function<std::unique_ptr<CDialog>(CWnd* parent, CCoreContext& context)>;
void RegisterManagePanel(UINT templateId, ManagePanelFactory factory);
// Menus 137 and 138; the dialog registers them when it is constructed.
void RegisterManageDlgMenus();

class CBottomToolDlg;
struct SavedGridChannel;
class CDeviceTreeDlg;
class CTaskEditors;
class CDeviceState;
class CDevStateShowDlg;
class CManageDeviceTreeHost;
class CManagePtzHost;
class CManageScreenHost;
class CPTZControlDlg;
class CManageZoomHost;
class CManageToolBarHost;
class CManageRightToolHost;
class CSystemTextWindow;
class CAlarmVideoWindow;
class CFaceShowWindow;
class CFaceShowDlg;
class CRemoteDlg;
class CSelFavFolderDlg;
class CAppSendToVmsHost;
class CSendtoVMSDlg;
class COrganizationCache;
class XMLMonitorScheme;

class CManageDlg : public CDialog,
                   public ILiveGridView,
                   public ILiveMessagePresenter,
                   public IPaneMenuHost,
                   public IScreenDivisionHost {
public:
    // The context outlives the dialog; the dialog's hosts and helpers are handed it from here.
    explicit CManageDlg(CCoreContext& context);
    ~CManageDlg() override;
    CCoreContext& Context() const { return context; }
    // Decodes the skin's frame pieces, the largest pictures of the dialog's first paint, which
    // would otherwise be decoded by that paint. Safe on any thread.
    static void DecodeFramePieces();

    // Screen division, pane lookup and selection (held by screenDivision).
    void OnSplitScreen(UINT commandId) { screenDivision.OnSplitScreen(commandId); }
    void SetWindowCountFromFirst(int count) { screenDivision.SetWindowCountFromFirst(count); }
    void TranslateScreenMenu();
    void SetFullScreenLayout(bool on);
    void SelectWindow(int index) override { screenDivision.SelectWindow(index); }
    int WindowIndexFromPoint(POINT screenPoint) override { return screenDivision.WindowIndexFromPoint(screenPoint); }
    int SelectWindowAtPoint(POINT screenPoint) { return screenDivision.SelectWindowAtPoint(screenPoint); }
    int GetFirstVisibleWindow() override { return screenDivision.GetFirstVisibleWindow(); }
    int FindFreeWindow() { return screenDivision.FindFreeWindow(); }
    void GetWindowChannel(int index, char* deviceIdOut, int* channelOut);
    int CountWindowsShowingChannel(const char* deviceId, int channel) override;
    void ShowTextInWindow(int windowId, LPCTSTR text);
    GridLocation FindGridOfWindow(int windowId);

    // Live-video results.
    void OnVideoEvent(const LogicCommand& record);
    void UpdateWindowCaption(const char* deviceId, int channel, int windowId, bool opened, int gridKind);
    void RefreshWindowCaptions();
    void StopRecordOnClose(const char* deviceId, int channel);

    // Grid events and pane menus.
    void OnGridClick();
    void OnGridDblClick();
    void OnGridMouseMove(short pane, short shift, long x, long y);
    void OnGridRightClick();
    // The skinned pane menu for the grid's selected pane, at the cursor.
    void ShowWindowMenu();
    void OnGridPanesSwapped(long first, long second);
    void OnGridRegionSelected(long pane, long x1, long y1, long x2, long y2, short flag);
    // Region-zoom mode: the rectangle drawn on a pane opens the zoom window on it.
    void ZoomRegion(long pane, long x1, long y1, long x2, long y2);
    void OnGridPtzGesture(long pane, short operation, short speed);
    void OnMouseWheelZoom(int direction, int steps);
    void TranslatePaneMenu();
    void UpdateRecordItems(bool hasStreams);

    // Full screen, buttons and side panels.
    void ToggleDialogFullScreen();
    void RestoreFromFullScreen();
    void LayoutButtons(int width, int height);
    void OnSplitButton(UINT id);
    void OnRightPage(UINT id);
    void LayoutRightColumn();
    void HighlightSplitButton(int count) override;
    void ShowBottomButtons(bool show);
    void ShowSidePanel(UINT templateId);

    // The pane menu's items, by id, on the selected pane.
    void OnPaneMenuCommand(UINT commandId) override;
    HWND PaneMenuTarget() override { return m_hWnd; }
    COrganizationCache* PaneMenuOrganization() override;

    // The pane commands the menus reach first.
    void OnCloseWindow();
    void OnCloseAllWindows();
    void CloseWindowStreams(int windowId);
    void CloseAllWindowStreams();
    void OnCatchPicture();
    // The shown panes' channels as a new task of the user's monitor plan (dialog 1504).
    void OnSaveToTask();
    void OnVideoColor();
    void OnRecord();
    // Button 5685: the region-zoom mode of the grid; a rectangle drawn then opens the zoom window.
    void ToggleZoomMode();
    // The pane menu's "FullRes": the selected pane alone over the monitor, or back.
    void ToggleFullScreenWindow();
    // The pane menu's "NoOriginal": the selected pane's picture at its native ratio, or stretched.
    void ToggleOriginalRatio();
    // The pane menu's "PlayPb": the playback module plays the selected pane's camera or channel.
    void PlaybackSelectedChannel();
    // The pane menu's "Favorite": the favourites folder chooser for the panes' channels.
    void SaveSelectedToFavorite();
    // Whether the window's playing channel may be played back: the user's and the device's
    // playback rights, and the channel's own for a channel of a recorder.
    bool CanPlaybackWindow(int windowId);
    // The pane menu's "MapPos": the electronic map shown and turned to the selected pane's camera.
    void LocateSelectedOnMap();
    // Whether a map holds the camera the window plays.
    bool IsWindowOnMap(int windowId);
    // The serial keyboard's pane number (1..100): selects it, widening the layout when it lies
    // outside the shown page.
    void SelectWindowByNumber(int number) { screenDivision.SelectWindowByNumber(number); }
    // The serial keyboard's PTZ request (code, and its two values) for the selected pane's camera.
    void SendPtzToSelectedWindow(int first, int second, int code);
    // The six page buttons by the user's rights; then the configuration menu and the monitor panel.
    void ApplyUserRights();
    // The administration library's device login test: its record (AdminDeviceRecord) goes to the
    // device-logic library as 420, and the answer goes back into the record and the library.
    void OnAdminDeviceRecord(const void* record, int size);
    void OnAdminDeviceLoginResult(int deviceNumber, int result, int value1, int value2);
    // The five on-screen-display values of the local settings, passed on to the grids.
    void ApplyOsdStyle(long textColor, long bandColor, long size, long position, long enabled);
    // The recording mark (kind 3 while the library records the channel) on every pane showing it.
    void UpdateRecordMarks(int channel, const char* deviceId, int value);
    // Posts 210 (start) or 703 (stop) with a new ".dat" file for the talk of a device channel.
    void RecordTalk(const char* deviceId, int channel, bool start);
    // Voice talk: one device or device channel talks at a time. ToggleTalk answers 1 when it sent a
    // start, -1 otherwise; GetTalkState 0 idle, 1 being opened (for every channel), 2 talking.
    void OnVoiceTalk();
    void ToggleTalkForWindow(int windowId);
    int ToggleTalk(const char* deviceId, int channel, int windowId);
    int GetTalkState(const char* deviceId, int channel);
    // The answers of 701 (started) and 702 (stopped); ok for result 0.
    void OnTalkResult(int deviceLevel, bool started, bool ok, const char* deviceId, int channel);
    // Stops the talk when forced, when its device went off line, when the pane it was started
    // from closed (window id) or when no pane shows a channel talk any more.
    void CheckTalkChannel(bool force, int windowId);
    // The sound and talk items of menu 137 for the selected pane.
    void UpdateTalkItems(bool hasStreams);
    // The user's talk right on the device (rights flag 11).
    bool MayTalkTo(const char* deviceId);
    // Switches the sound of the grid's current pane.
    void OnAudio();
    // The alarm, recording and talk marks of a pane that opened, or none for one that closed, in
    // the grid of the kind (1 main, 2 map pane, 3 alarm centre, 4 map pop-up).
    void UpdateWindowStatusMarks(const char* deviceId, int windowId, int channel, bool opened, int gridKind);
    // The monitor state: the layout, first pane and the channels the operator opened in panes
    // 0..63, written for both state files; and the restore of the pending state, all panes or
    // those of a device that came on line (once), when the history page has loaded.
    void SaveGridState();
    void RestoreMonitorState();
    void RestoreDeviceMonitorState(const char* deviceId);
    // The picture, record or talk folder of the logged-in user for the day of now, made when
    // missing; false, after "The path is wrong!", when a folder can neither be found nor made.
    bool PrepareDayFolder(const CString& root, const SYSTEMTIME& now, CString& dayFolder);

    // What opening live video from the device tree asks of the main view.
    int GetSelectedWindow() override { return screenDivision.SelectedWindow(); }
    int GetWindowCount() override { return screenDivision.WindowCount(); }
    bool IsPaneEnlarged() override { return screenDivision.IsPaneEnlarged(); }
    int GetWindowHandle(int index) override { return grid.GetWindowHandle(index); }
    int GetWindowState(int windowHandle) override { return grid.GetWindowState(windowHandle); }
    bool IsTaskRunning() override { return false; }
    void ShowMessageByIndex(int number) override;
    // A notice in red on the message bar, as the low-disk one.
    void ShowNotice(const CString& text);
    // The failure text of an open result, in the pane that asked.
    void ShowOpenFailure(const LogicCommand& record);

    CDialog* Panel(UINT templateId);

    // The application's local settings and the user's rights; set by the view before the window
    // is created. Without them the dialog starts with 4 panes, no pane limit and every right.
    const LocalSettings* settings = nullptr;
    // The program folder the pane menu's skins are read from; the module's folder when left empty.
    CString programFolder;

    // The bottom toolbar (template 132): shown only in the full-screen layout.
    std::unique_ptr<CBottomToolDlg> bottomTool;
    void CreateBottomTool();
    // At the bottom centre of the monitor in the full-screen layout; hidden until the mouse
    // reaches it.
    void PlaceBottomTool();
    // Full-screen layout: the toolbar shows while the cursor lies in the strip from its top edge
    // to the dialog's bottom edge, and hides elsewhere.
    void ShowBottomToolAtCursor();
    // The commands the toolbar carries out for the dialog's own buttons: the run, alarm, playback,
    // map and system menus (1047-1051), quit (4983, 1057), the bottom buttons (4988-4990) and the
    // lamps (4993, 4994).
    afx_msg void OnToolbarCommand(UINT id);
    // Button 4984 "LastRelate": the alarm centre brings its current alarm back to the front, or has
    // the engine repeat the last alarm's linkage.
    afx_msg void OnLastRelateButton();

    // The monitoring-task editors, created hidden after the bottom toolbar.
    std::unique_ptr<CTaskEditors> taskEditors;

    // The device tree panel (template 104), once created, and what its context menu sees of
    // this dialog.
    CDeviceTreeDlg* deviceTree = nullptr;
    std::unique_ptr<CManageDeviceTreeHost> deviceTreeHost;
    // The device state list its "Device State" button (4991) shows.
    std::unique_ptr<CDeviceState> deviceStateWindow;
    // The device status panel (template 307, the "Device Status" page), once created.
    CDevStateShowDlg* devStatePanel = nullptr;
    // The message window, made hidden at creation without a parent and destroyed with this dialog.
    std::unique_ptr<CSystemTextWindow> systemTextWindow;
    // The alarm video pop-up, made hidden at creation without a parent and destroyed with this dialog.
    std::unique_ptr<CAlarmVideoWindow> alarmVideoWindow;
    // Face detection: the view, made hidden at creation as this dialog's pop-up; the request of
    // the tool bar's face button (its latched state: 0 starts, else stops); the library's start
    // and stop answers place or hide the view; its faces go to it.
    std::unique_ptr<CFaceShowWindow> faceShowWindow;
    void CreateFaceView();
    CFaceShowDlg* FaceView();
    void SendFaceDetectCommand(int state);
    void ShowFacePanel(const LogicCommand& event);
    void OnFaceDetected(const LogicCommand& event);
    // The favourites folder chooser of the pane menu's "Favorite", made on first use.
    std::unique_ptr<CSelFavFolderDlg> favoriteChooser;
    afx_msg void OnDeviceStateButton();
    // Button 4992 "TvWallS": the right tool column shows the TV-wall window.
    afx_msg void OnTvWallButton();
    // The remote keypad (dialog 153) and what it sees of this dialog.
    std::unique_ptr<CManagePtzHost> ptzHost;
    std::unique_ptr<CRemoteDlg> remoteKeypad;
    void UpdateRemoteKeys();
    // The PTZ panel (template 160) of the "PTZ Control" page, once created; it follows the
    // selected pane.
    CPTZControlDlg* ptzPanel = nullptr;
    void FollowSelectedPaneForPtz();
    // The grid's selected pane taken and followed by the keypad, PTZ panel, device tree and device
    // state list; the pane's device and channel (-1 for none) come back.
    void FollowGridSelection(char (&deviceId)[32], int& channel);
    // The PTZ panel steers the selected pane's channel once it exists.
    std::function<void(int x, int y, int z)> onPtzPosition;
    std::function<void(short operation, short speed)> onPtzMove;
    std::function<void(int direction, int steps)> onLensZoom;

    CPaneluxctrl1 grid;
    // The grid's layout and its selected pane.
    CManageScreenDivision screenDivision{grid, *this};
    int menuWindowId = 0;
    tagTalkState talk{};
    int talkWindowId = 0;
    // Region-zoom mode: a rectangle drawn on a pane opens the zoom window.
    bool regionZoom = false;
    // The TV wall: the last synchronised send (its screens, the window type it took, -1 none, and
    // the pane of a one-pane send), the send-to-VMS dialog and a pane sent to a decoder's output.
    int tvWallSendMode = -1;
    int tvWallSentPane = -1;
    std::vector<tagTvWallScreen> lastSendTargets;
    std::unique_ptr<CAppSendToVmsHost> sendToVmsHost;
    std::unique_ptr<CSendtoVMSDlg> sendToVmsDlg;
    // Mode 1 the main view's videos, 0 the alarm centre's.
    void ShowSendToVmsDlg(int sendMode);
    afx_msg void OnMapToVms();
    // The grid as the task "sendtomatrix" of the scheme; sendMode is the window type (0 one pane,
    // 1 every pane that plays, other values the shown page), callType the send method (2 a
    // re-send). 1 built, 0 failed, -1 nothing to send.
    int BuildMatrixTask(XMLMonitorScheme& scheme, int sendMode, COrganizationCache& cache, int& pane, int callType,
                        bool startAtSelection);
    void RememberMatrixSend(std::vector<tagTvWallScreen> targets, int sendMode, int pane);
    afx_msg LRESULT OnSendToTvChannel(WPARAM output, LPARAM decoderNumber);
    void RefreshTvWallIcons();
    // The message bar shows the low-disk notice.
    bool diskNotice = false;
    // The dialog's own message bar: device results, saved pictures, the disk notice.
    CMsgBar msgBar;
    void UpdateDiskNotice();
    CString vmsPlanPath;
    COLORREF gridBorderColors[3] = {};
    CMenu paneMenu;
    CMenuDlg windowMenu;
    // The screen layout pop-up (dialog 142): the split button 5009 and the pane menu's full-screen
    // item switch full screen through it.
    std::unique_ptr<CManageScreenHost> screenHost;
    CScreenDlg screenDlg;
    // The electronic zoom window (dialog 312): in region-zoom mode a rectangle drawn on a pane
    // opens it over the rectangle, magnified.
    std::unique_ptr<CManageZoomHost> zoomHost;
    CVideoForRoomDlg zoomWindow;
    // The floating pane tool bar (dialog 203): over the selected pane's top-left corner while the
    // mouse is there.
    std::unique_ptr<CManageToolBarHost> toolBarHost;
    CWindowToolBarDlg windowToolBar;
    // Shows the tool bar over the selected pane when the grid's mouse is in its band, else hides it.
    void FollowPaneToolBar(short pane, long x, long y);
    // The talk, recording and face states of the selected pane's channel on the tool bar.
    void UpdateWindowToolBar();
    // The right tool column (dialog 131): at the dialog's right edge in the full-screen layout,
    // while the mouse is in the band from its left edge to the dialog's right edge.
    std::unique_ptr<CManageRightToolHost> rightToolHost;
    CRightToolDlg rightTool;
    void PlaceRightTool();
    void ShowRightToolAtCursor();
    // The floating right tool column gives way to a side panel the operator works in.
    void HideRightTool();
    CMenu screenMenu;
    // The skinned buttons of the dialog's table, by control id; null until they exist.
    CManageButtonBar buttonBar;
    CWnd* ButtonWindow(UINT controlId) { return buttonBar.Button(controlId); }
    void SetButtonPressed(UINT controlId, bool pressed) { buttonBar.SetPressed(controlId, pressed); }
    void MoveOverScreenRect(const RECT& screen);
    // Local recordings started from the main grid: device id and channel, each with the splitter
    // that moves it into the next day's folder, stopped and deleted with the entry.
    struct ManualRecord {
        std::string deviceId;
        int channel;
        std::unique_ptr<LocalRecordSplitter> splitter;
    };
    std::vector<ManualRecord> manualRecords;
    std::unique_ptr<ContextLocalRecordHost> recordHost;
    // The full-screen layout and the dialog over its monitor.
    CManageFullScreen fullScreen;
    // The right-column page.
    int rightPage = 0;
    CpuUsageState cpu;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    afx_msg void OnSplitCommand(UINT id);
    afx_msg void OnIgnoredCommand(UINT id);
    afx_msg void OnSplitButtonCommand(UINT id);
    afx_msg void OnRightPageCommand(UINT id);
    afx_msg void OnMaximizeButton();
    afx_msg void OnMinimizeButton();
    afx_msg LRESULT OnRightToolNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeviceListChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CCoreContext& context;

    // The grid's events (event sink map).
    void OnGridRightClickEvent(long, long, long) { OnGridRightClick(); }
    void OnGridKey(long*, long) {}
    DECLARE_EVENTSINK_MAP()

    void CreatePanels();
    void CreateDeviceTreePanel();
    void CreateDevStatePanel();
    // The status panel follows the device of the selected pane.
    void ShowSelectedPaneDevice(const char* deviceId);
    // What the screen division asks of the dialog.
    void ShowFirstScreenPressed(bool pressed) override { SetButtonPressed(IDC_SPLIT_FIRST_SCREEN, pressed); }
    bool IsFullScreenLayout() override { return fullScreen.IsLayout(); }
    void PlaceGridNormally() override;
    void FillDialogWithGrid() override;
    bool PaneHasStreams(int windowId) override { return HasStreams(windowId); }
    bool HasStreams(int windowId);
    void PostCloseSteps(int windowId);
    bool HistoryReadyForRestore();
    bool QueueRestoredPane(int pane, const SavedGridChannel& channel);
    void ApplyRestoredLayout();
    int TalkMarkValue() const;
    // A wrapper of its own of the grid of a kind: 1 the main grid, 2 the map window's pane, 3 the
    // alarm centre's grid, 4 the map's pop-up video; of no control (GetSafeHwnd() null) when that
    // window is not there.
    CPaneluxctrl1 GridOfKind(int gridKind);
    void PostToBottomTool(UINT message);
    // Sets a mark on every pane that plays the channel; anyPlaying tells whether one did.
    void MarkChannelPanes(const char* deviceId, int channel, int kind, int value, bool* anyPlaying);
    // The talk items and buttons of the alarm centre, the map window, its pop-up video and the
    // floating tool bar, after the talk changed.
    void UpdateTalkItemsElsewhere();
    void WriteVideoLog(const LogicCommand& record, int code, int gridKind, int index);
    // The idle mark of a pane of the map window, the alarm centre or the map's pop-up, and that
    // window's video menu.
    void SetOtherPaneIdle(int gridKind, int index, bool idle);
    int AlarmCount() const;
    int Width() const;
    int Height() const;

    std::vector<std::pair<UINT, std::unique_ptr<CDialog>>> panels;
    // Device records whose login test waits for its 420 answer, by device number.
    std::map<std::int32_t, std::vector<std::uint8_t>> adminDeviceLogins;
};

class CFLDepartment;
class CFLDevice;
class CFLChannel;
// Request 418 with the local settings' time interval and bound, to the library when it exists.
void SendIntervalAndBound(ICorvex* corvex, int interval, int bound);
// "<department>(<number>)_<device>(<id>)_<channel>(<number>)_<HHMMSS>.bmp", each name made safe
// for a file name; a camera names itself "<device>(0)" in place of the channel.
CString SnapshotFileName(const CFLDepartment& department, const CFLDevice& device, const CFLChannel* channel,
                         const SYSTEMTIME& now);

// The monitor state waiting to be restored, read at the first device list after a login.
struct SavedGridChannel {
    std::string deviceId;
    std::uint32_t id = 0;
    std::int32_t subStream = 0;
    std::uint32_t timeSpan = 0;
    std::uint32_t presetPos = 0;
    std::int32_t no = -1;
    std::int32_t devType = 0;
};
struct PendingGridRestore {
    int runType = 0;  // 1 a task, 2 a plan to start again
    std::string runName;
    std::uint32_t runId = 0;
    int layoutCount = 0;
    int firstPane = 0;
    std::map<int, std::vector<SavedGridChannel>> panes;  // pane index to its saved channels
    void Clear();
};
PendingGridRestore& PendingGridState();
class XMLMonitorScheme;
// The first config of a monitor-state document into the pending restore (windows 0..63).
void TakeGridState(XMLMonitorScheme& state, PendingGridRestore& pending);
// The monitor state the login chose (none for choice 0) into the pending restore.
void LoadSavedGridState();
// The layout command of a saved pane count; 4717 (one pane) for a count no button has.
int RestoreLayoutCommand(int count);

// Streams a pane plays in the organisation cache: true when there is at least one.
bool HasWindowStreams(COrganizationCache& cache, int windowId);
// The purpose mask of the pane's playing stream, -1 when none.
int GetWindowStreamPurpose(COrganizationCache& cache, int windowId);
// The VMS client's disconnect callback.
void VmsDisconnectCallback(int loginId, const char* serverAddress, unsigned short port, void* user);
