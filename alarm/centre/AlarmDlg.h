#pragma once
// The alarm centre: a device tree with its alarm sources, the alarm task and plan lists, the
// device information list with one cell per channel and alarm kind, the alarm list with its
// filter tabs and the box with the text of the selected alarm, in a frameless skinned window of
// 1024x768 that can be enlarged over its monitor. It is created once, hidden, and shown by the
// bottom tool bar or popped up by the alarm engine's reports.

#include "alarm/centre/AlarmCentreHost.h"
#include "alarm/centre/AlarmCentreRecords.h"
#include "alarm/centre/AlarmCentreShared.h"
#include "alarm/centre/AlarmDevInfoListCtrl.h"
#include "alarm/centre/AlarmInfoListCtrl.h"
#include "alarm/centre/AlarmLinkageRecords.h"
#include "alarm/centre/AlarmLog.h"
#include "alarm/centre/AlarmShowBtn.h"
#include "alarm/centre/IDmsRecords.h"
#include "alarm/centre/iDmsAlarmInfoDlg.h"
#include "alarm/engine/AlarmRecords.h"
#include "live/TaskRunner.h"
#include "devices/MyTreeCtrl.h"
#include "mfc/AfxWin.h"
#include "mfc/OleControl.h"
#include "skin/ProcessListCtrl.h"
#include "skin/SkinButton.h"

#include <array>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

class CFLDevice;
class CFLAlarmHost;
class CFLXmlNode;
class CFLDepartment;
class CFLiDms;
class CSendCDSDlg;
class CSaveToConfig;
class CRelateWndToolDlg;
class XMLMonitorScheme;
class COrganizationCache;
struct OrgTreeFillOptions;

enum : UINT {
    IDD_ALARM_CENTRE = 154,
    IDC_ALARM_LIST = 1092,
    IDC_ALARM_TASK_LIST = 1093,
    IDC_ALARM_TREE = 1094,
    IDC_ALARM_DEVICE_INFO = 1095,
    IDC_ALARM_PLAN_LIST = 1096,
    IDC_ALARM_LIST_INFO = 1086,
    IDC_ALARM_DEVICE_INFO_CAPTION = 1088,
    IDC_ALARM_DETAIL_CAPTION = 1089,
    IDC_ALARM_DETAIL = 1131,
    IDC_ALARM_VIDEO_GRID = 1132,
    IDM_ALARM_VIDEO = 141,
    IDM_ALARM_LISTS = 145,
    IDM_ALARM_IDMS_CHANNEL = 247,
    IDM_ALARM_HOST_BUTTON = 248,
    ID_ALARM_SAVE_TO_CONFIG = 32796,
    ID_ALARM_BY_TREE = 32798,
    ID_ALARM_BY_NAME = 32799,
    ID_ALARM_BY_STATE = 32800,
};

// The operator right that arms and disarms alarm sources.
constexpr int kRightAlarmOnOff = 18;
// Alarm sources numbered in the device list and on the board; those past it go unnumbered.
constexpr int kMaxNumbered = 256;

// The device list changed: the alarm centre refills its tree.
constexpr UINT WM_ALARM_DEVICE_LIST_CHANGED = WM_USER + 305;


class CAlarmDlg : public CDialog {
public:
    // The panes of the alarms' linked cameras open and close through steps (null: they do not).
    CAlarmDlg(IAlarmCentreHost& host, ITaskStepSink* taskSteps);
    ~CAlarmDlg() override;

    // Template 154 and the menus are registered with the program's resources beforehand.
    BOOL Create(CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;

    // Showing.
    void KeepOperatorDialogsAbove();
    void PopUpOnAlarm();
    void ResetView();
    void ApplyUserRights();

    // Layout and panels.
    void SetWindowRegion(int width, int height);
    void LayoutWindow(int width, int height);
    void LayoutLeftPanel();
    void ShowLeftPanel();
    void LayoutAlarmArea();
    void ShowRightPanel();
    // The right panel is decided here from the alarms that wait and the operator's choice: the
    // videos show only while an alarm has its videos queued or playing, so the end of the last
    // one brings the information view back.
    bool AlarmsWaiting() const;
    bool ShowsAlarmVideos() const;
    // Lays the panel out again when what it would show has changed.
    void RefreshRightPanel();
    void OnEnlargeButton();

    // Task and plan lists.
    int ReloadTasksAndPlans();
    int IsTaskRunning(int taskId) const;
    int IsPlanRunning(int planId) const;
    int GetSelectedTaskId();
    int GetSelectedPlanId();
    void SwitchTaskByNumber(int flag, int number);
    void SetPlanRunning(int planId, int on);
    int FindFreeTaskNumber() const;
    // The name "SaveToConfig" proposes for task number n: "Subzone" and the first free number
    // from n + 1 on.
    CString ProposeTaskName(int number) const;
    // Command 32796 and button 1186: prepares the new task that the save dialog names and fills.
    void OnSaveToConfig();
    // The task "SaveToConfig" prepared last (the save dialog's record).
    tagAlarmTask proposedTask;

    // Device information list.
    void RebuildDeviceList();
    // With the tree's fill options, the devices each department shows in that tree are counted in
    // the same walk of the organisation, into treeDeviceCounts.
    void CollectDeviceEntries(const OrgTreeFillOptions* tree = nullptr);
    // The entries collected last, in the list's order, into the list.
    void ShowDeviceEntries();
    // A device as its department's walk gathered it: what its entries are made from, read while
    // its node was at hand. Read again after the sort, ten thousand nodes were fetched twice.
    struct tagGatheredDevice {
        CFLDevice* node = nullptr;
        const char* id = nullptr;  // in sourceIds
        bool camera = false;
        bool cameraInput = false;  // a camera with an alarm input granted
    };
    void AddDeviceEntries(const tagGatheredDevice& device, std::uint32_t department);
    // A device's channels and inputs (a large site lists a hundred thousand) are made when its
    // group is first drawn or read, when a look-up by its id reaches it (EntriesOf: alarms, blinks,
    // tiles), or when something needs every source: the board, the order by state, a task saved.
    // Until then the head stands for its group alone; made, they are kept in a block of their own.
    bool MembersMadeLater() const;
    void ListedMembers(CFLDevice* device, std::vector<std::pair<int, int>>& members);
    void MakeGroupMembers(tagDeviceInfoList& head);
    // The sources in list order; a group not made shows its head only.
    SourceWalk Sources();
    // The sources of the group whose first row is row, made first; none when no group starts there.
    SourceWalk GroupAt(int row);
    // The sources with every group made.
    SourceWalk AllSources();
    tagDeviceInfoList& SourceAt(tagSourceAt at);
    // Where a listed source is; an entry not in the list is at the end.
    tagSourceAt PositionOf(const tagDeviceInfoList& entry);
    void AddAlarmHostEntries(CFLAlarmHost* host, std::uint32_t department);
    int IsSourceListed(const char* sourceId, int channel, int kind);
    void CollectShownTaskSources();
    void OnOrderByTree();
    void OnOrderByName();
    void OnOrderByState();
    void FillDeviceInfoList();
    void UpdateBlinkRows();
    CString GetDeviceInfoCellTip(int row, int column);

    // Source states.
    void OnDeviceStateChanged(const char* deviceId);
    void RefreshAllDeviceStates();
    void OnAlarmHostStateChanged(const char* hostId);
    void RefreshAllAlarmHostStates();
    void OnIDmsStateChanged(const char* idmsId, int channel);
    void RefreshAllIDmsStates();
    void OnAlarmHostAlarm(const char* hostId, int zone, int bypass);
    void RefreshAlarmHostZones();
    void RefreshAllAlarmStates();
    // Every source's alarm cells from the library's answers.
    void DrawAlarmCells();
    bool HasUnarmedListedSource();
    int MarkHostZonesPending(int requestKind, int on, CFLAlarmHost* host, int zone);

    // Alarm list.
    void FilterAlarmList(int filter);
    void RestoreAlarmSelection();
    CString AlarmKindText(int kind, int sourceKind);
    // The kind text of the detail box for an alarm of the list: an iDms alarm's by its code.
    CString EntryKindText(const tagAlarmInfo& entry);
    void OnDeviceAlarm(const LogicCommand* event, std::int64_t receiveTime);
    void UpdateDeviceAlarmState(const char* deviceId, int channel, int state, int alarmType, int sourceKind);
    int InsertAlarmRow(tagAlarmInfo& entry);

    // Daily alarm log.
    void LogAlarmEvent(int mode, const char* sourceId, int channel, int logType, std::int64_t eventTime,
                       int sourceKind, std::int64_t startTime);
    void GetPendingLogRecords(const char* sourceId, int channel, int logType, std::vector<tagAlarmLogRecord>& out)
    {
        logBook.GetPendingLogRecords(sourceId, channel, logType, out);
    }
    void FlushAlarmLog() { logBook.FlushAlarmLog(); }

    // Alarm video grid.
    void InitVideoGrid();
    void UpdateVideoMenu();
    long FindFreePaneForLinkedVideo(const char* deviceId, int channel, int alarmType, int value, const char* timeText,
                                    int pane);
    int FindPaneByWindowHandle(long window);
    void OnGridClick();
    void OnGridDblClick();
    void OnGridRightClick(long, long, long);
    void OnGridMouseUp(short, short, long, long) {}

    // Replies to record searches made for the alarm centre (request source 4): nothing asks for
    // them yet, so only the reply's item array is freed.
    static bool OnRecordSearchResult(const LogicCommand& record);

    // Arming and relation commands of the device lists and the alarm tree.
    struct tagAlarmSelection {
        char devid[256] = {};
        std::int32_t channel = 0;
        std::int32_t alarmCode = 0;
        std::int32_t sourceKind = 0;  // 1 device, 2 alarm host, 3 iDms
        std::int32_t relateKind = 0;  // the relation's (and the task source's) kind
        std::int32_t column = 0;
        std::int32_t row = 0;
    };
    // Filled by the right click on the list and by the tile menus; read by the menu commands.
    tagAlarmSelection selection;
    void ToggleCellArming(int row, int column);
    void ToggleRowAtCursor();
    bool IsSourceArmed(int sourceKind, int code, int channel, const char* id);
    void OnDefend();
    void OnDefendCommand(UINT) { OnDefend(); }
    void OnConfigRelateCommand(UINT) { OnConfigRelate(); }
    void OnRelatePre();
    void OnDeviceRelatePre();
    void OnHostRelatePre();
    void OnConfigRelate();
    void OnClearHost();
    void OnTreeAlarmCommand(UINT id);
    void OnTreeIDmsKindArm(UINT id);
    void ArmTreeSource(CFLXmlNode* node, int enable, int code, CFLXmlNode* parent);
    void ArmTreeDepartment(CFLXmlNode* department, int enable, int code);
    void BypassTreeZone(CFLXmlNode* zone, CFLAlarmHost* alarmHost, int enable);
    // Per tree-menu item (1167..1172, then 5074..5098): 1 armed below the node, 0 not, 2 or -1
    // the kind does not apply.
    void CollectNodeArmStates(CFLXmlNode* node, CFLXmlNode* parent, std::array<int, 31>& states);
    void CollectDepartmentArmStates(CFLXmlNode* department, std::array<int, 31>& states);
    // Rebuilds the tree's "&ALARM" pop-up for the node; the pop-up, or null without a node.
    CMenu* BuildTreeAlarmMenu(CFLXmlNode* node, CFLXmlNode* parent);

    // iDms alarm records: every iDms alarm is kept (in memory and in the user's ".idms" file), its
    // unhandled ones indexed by iDms, channel, code and time text.
    CString OnIDmsAlarm(const char* idmsId, int channel, int code, std::int64_t time, const void* block,
                        std::size_t blockSize);
    void OnIDmsAlarmLinkage(const LogicCommand& event, const CString& key, std::int64_t time);
    void LoadIDmsAlarmRecords();
    void SaveIDmsAlarmRecords();
    int GetPendingIDmsAlarmCount(const char* idmsId, int channel, int code);
    void FillIDmsAlarmInfoList(const char* idmsId, int channel, int code);
    void RemovePendingIDmsAlarm(const char* name, const char* text, int number);
    void AddPendingIDmsAlarm(const char* idmsId, int channel, int code, const CString& timeText, int index);
    void PostIDmsAlarmLog(const tagIDmsAlarmRecord& record);
    // The ".idms" file of the login; false while the login is not known.
    bool IDmsRecordFile(CString& userFolder, CString& path);
    std::map<CString, tagIDmsAlarmRecord> idmsRecords;
    std::map<std::string, std::map<int, std::map<int, std::map<CString, int>>>> idmsPending;
    std::map<CString, std::set<CString>> idmsHandledNames;
    bool idmsRecordsLoaded = false;
    // The iDms channel menu (247) and the host tile's "Defend" (248).
    void OnIDmsLinkagePreviewAll();
    void OnIDmsDefend();
    void OnIDmsRelateConfigAll();
    void OnIDmsRelateConfig();
    void OnShowIDmsAlarmInfo();
    void OnHostTileDefend();
    CiDmsAlarmInfoDlg idmsAlarmInfoDlg;

    // Device alarm board: the sources as status tiles over the device information list's area,
    // paged; only the current page holds tile windows.
    void LayoutAlarmBoard();
    void RefreshBoardPage();
    void ShowAlarmBoard(bool show);
    void OnBoardViewOn();
    void OnBoardViewOff();
    void OnBoardPageButton(UINT id);
    void UpdateTileCounts();
    void OnAlarmTileClick(const char* sourceId, int channel, int entryKind, CAlarmShowBtn* tile, int x, int y,
                          int menu);
    void AddIDmsEntries(CFLiDms* idms, std::uint32_t department);
    // A tree click on a source marks its tiles and shows their page.
    void LocateTreeNodeOnBoard(CFLXmlNode* node, CFLXmlNode* parent);
    bool BoardShown() const;
    void DestroyTiles();
    // The tile window of an entry's cell, while the board's page shows it.
    CAlarmShowBtn* TileOf(tagSourceAt at, int key) const;
    // A cell the layout placed: its source, key, rectangle and page. In list order, so also by
    // page; dropped at a change of the entries until the next layout.
    struct tagBoardPlace {
        tagSourceAt at;
        std::int32_t key = 0;
        RECT rect{};
        std::int32_t page = 0;
    };
    // A tile window of the current page and the cell it shows. The source's id, kind and channel
    // find the entry again once the entries were reordered.
    struct tagBoardTile {
        tagSourceAt at;
        std::int32_t key = 0;
        CAlarmShowBtn* window = nullptr;
        std::string id;
        std::int32_t kind = 0;
        std::int32_t channel = 0;
    };
    void RebindBoardTiles();
    std::vector<tagBoardPlace> boardPlaces;
    std::vector<tagBoardTile> boardTiles;  // by source, then key
    bool boardTilesRebind = false;
    int boardPageCount = -1;
    int boardPage = -1;
    char highlightId[32] = {};
    int highlightChannel = -1;

    // What the dispatcher hands over.
    void OnDeviceListEvent();

    // What the tree and the device information list were made from: the organisation, the view
    // and order, the shown tasks' sources and, where the view lists or orders by arming, the
    // arming changes seen. Showing the window makes again only what no longer matches; on a site
    // of ten thousand devices the two are most of a show's cost, and the events that come while
    // the window is hidden keep their cells current.
    struct tagMadeFrom {
        const COrganizationCache* cache = nullptr;
        std::uint64_t organisation = 0;
        int panelMode = -1;
        int kindView = -1;
        int order = -1;
        std::uint64_t armingChanges = 0;
        std::vector<std::tuple<std::string, int, int>> taskSources;
        std::vector<std::wstring> taskKeys;
        bool operator==(const tagMadeFrom&) const = default;
    };
    tagMadeFrom CurrentSources(bool tree);
    void MakeTreeAndListCurrent();
    tagMadeFrom treeMadeFrom;
    tagMadeFrom listMadeFrom;
    std::uint64_t entriesOrganisation = 0;
    // Arming changes reported; the cells of a hidden window are drawn again at its show.
    std::uint64_t armingChanges = 0;
    bool alarmCellsStale = false;
    // Some source has a tile window (the board's current page).
    bool tilesMade = false;

    // State, read by the dispatcher, the bottom tool bar and the tests.
    int shown = 0;
    int poppedUp = 0;
    int enlarged = 0;
    int panelMode = 0;
    int kindView = 0;
    int order = 0;
    // The operator's choice while alarms wait: their videos (an alarm's arrival and button 1203
    // choose them) or the information view (button 1204).
    bool videosChosen = false;
    // What the right panel last showed: the videos, and the button between them and the
    // information view.
    bool panelShowsVideos = false;
    bool panelShowsSwitch = false;
    int tileBoard = 0;
    int largeInfo = 0;
    int alarmFilter = 0;
    int layoutA = 0;
    int layoutD = 0;
    int rowCounter = 0;
    int lastGroupRow = 0;
    int blinkPhase = 0;
    int currentAlarmKey = -1;
    int lastLinkedKey = -1;
    int deviceAlarmCount = 0;
    RECT frameRect{};
    RECT savedRect{};
    // In one block: a large site lists a hundred thousand sources. Pointers into it hold until
    // the next change of the entries (EntriesChanged).
    SourceEntries entries;
    // The members of the groups made after their collection; freed with the entries.
    MemberBlocks memberBlocks;
    // The departments' names, one after the other; made again with the entries.
    std::vector<char> entryNames;
    // The entries' ids; made again with the entries.
    tagSourceIds sourceIds;
    tagNameSpan AddEntryName(std::string_view name);
    CString EntryText(tagNameSpan name) const;
    // A group's head is named by its device, alarm host or iDms; a channel's, input's or zone's
    // name is its own. Both are looked up when a tile shows them (a large site lists ten thousand
    // groups of a hundred thousand sources), and are empty once the source is gone.
    CString EntryName(const tagDeviceInfoList& entry) const;
    CString OwnerName(const tagDeviceInfoList& entry) const
    {
        bool found = false;
        return EntryNodeName(entry, found);
    }
    // The departments of the entries, by number (tagDeviceInfoList::department).
    std::vector<tagNameSpan> departmentNames;
    std::uint32_t AddDepartment(std::string_view name);
    CString DeptName(const tagDeviceInfoList& entry) const
    {
        return entry.department < departmentNames.size() ? EntryText(departmentNames[entry.department]) : CString();
    }
    std::list<tagAlarmBmp> blinking;
    // The entries of one source id in list order, so that an alarm or a blink costs the same however
    // many sources are listed. Rebuilt at the first look-up after entries were added, removed or
    // cleared (EntriesChanged).
    const std::vector<tagDeviceInfoList*>& EntriesOf(const char* id);
    void EntriesChanged()
    {
        entryIndexValid = false;
        boardPlaces.clear();
        boardTilesRebind = !boardTiles.empty();
    }
    std::unordered_map<std::string, std::vector<tagDeviceInfoList*>> entryIndex;
    std::size_t entryIndexSize = 0;
    bool entryIndexValid = false;
    // The blinking sources by what ends their blink (id, channel, alarm type, zone or not), oldest
    // first.
    std::unordered_map<std::string, std::vector<std::list<tagAlarmBmp>::iterator>> blinkIndex;
    std::map<int, tagAlarmInfo> alarms;
    AlarmTaskMap taskCopy;
    AlarmPlanMap planCopy;
    AlarmTaskMap shownTasks;
    std::map<CString, int> shownTaskKeys;
    CAlarmLogBook logBook;

    CProcessListCtrl taskList;
    CProcessListCtrl planList;
    CAlarmDevInfoListCtrl deviceInfoList;
    // The four-pane video grid (control 1132), reached by its dispatch ids.
    CWnd videoGrid;
    int paneEnlarged = 0;
    // The videos linked to the alarm the panes show (filled by the engine's linkage reports).
    struct tagLinkedVideo {
        char devid[32] = {};
        std::int32_t channel = 0;
        std::int32_t alarmType = 0;
        std::int32_t value = 0;
        char timeText[32] = {};
        long window = 0;
        char linkDevid[32] = {};
        std::int32_t linkChannel = 0;
        std::int32_t finished = 0;  // 1 for the placeholder of a queued report
    };
    std::vector<tagLinkedVideo> linkedVideos;
    CAlarmInfoListCtrl alarmList;
    CMyTreeCtrl tree;
    CImageList deviceInfoImages;
    // Buttons by table entry (0..47); entry 30 is never created.
    std::array<CxSkinButton, 48> buttons;
    CMenu videoMenu;
    CMenu listsMenu;
    CMenu idmsChannelMenu;
    CMenu hostButtonMenu;
    CMenu alarmMenuBar;
    CMenu fileMenuBar;

    CxSkinButton* Button(UINT id);
    CWnd* Item(UINT id) { return GetDlgItem(static_cast<int>(id)); }

    // Operator-side linkage: reports to CDS servers, speech and text messages, verifications.
    void RunOperatorLinkage(std::vector<std::int32_t>& cdsOut, const char* sourceId, int channel, int sourceKind,
                            int alarmKind, std::int64_t alarmTime);
    void SendAlarmReportToServers(const char* sourceId, int channel, int sourceKind, int alarmKind,
                                  std::int64_t alarmTime, std::vector<std::int32_t>& cdsOut);
    void ForwardSelectedAlarms();
    void OnSendCdsButton();
    void SendAlarmVerification(const char* sourceId, int channel, int sourceKind, int alarmKind, std::int64_t alarmTime,
                               std::vector<std::int32_t> cdsIds);
    void SendVerificationToAllCds();
    // The CDS servers ticked in the forwarding dialog, ascending.
    std::vector<std::int32_t> CheckedCdsServers();

    // TV-wall linkage.
    void RunTvWallLinkage(std::vector<TvWallLinkRecord>& out, int alarmKind, const char* sourceId, int channel,
                          int sourceKind, const char* alarmText);
    void EndTvWallLinkage(std::vector<TvWallLinkRecord> records);
    void ClearTvWallLinkage();
    void ClearServerChannelLinkage(int serverId, const BYTE mask[32]);
    // Decoder commands go out 1000 ms apart, the next one on the timer rather than by waiting.
    struct tagDecoderCommand {
        std::string decoderId;
        std::string text;
        std::int32_t sequence = 0;  // the placement a start command makes; 0 for a stop
    };
    std::deque<tagDecoderCommand> decoderQueue;
    bool decoderResting = false;  // a command went out less than 1000 ms ago
    static constexpr UINT_PTR kDecoderTimer = 35;
    // Sends at once when the decoders rest (the send's result), otherwise queues it (0).
    int SendDecoderCommand(tagDecoderCommand command);
    void OnDecoderTimer();
    // A queued start command failed: its placement is taken back from the alarm that holds it.
    void DropDecoderPlacement(std::int32_t sequence);
    // The videos of the panes as the task "sendtomatrix" of the scheme (mode 0 the current pane,
    // 1 every pane that plays, 2 the visible panes); 1 filled, -1 nothing to send, 0 failed.
    int FillSendToMatrix(XMLMonitorScheme& scheme, int mode, COrganizationCache& cache, int keepPosition);
    // The first of the four panes more than 1 pixel wide, -1 none.
    int FirstVisiblePane();

    // Engine reports: the panes' linked videos and the display queue.
    void OpenLinkedVideo(const LogicCommand& event);
    void OnAlarmEvent(const LogicCommand& event, int queued, int preview);
    void OnLinkageAction(const LogicCommand& event, int ended);
    void CloseLinkedVideos();
    // Closes the panes of the linked videos (a placeholder has none) and ends a talk started there.
    void ClosePanesOfLinkedVideos();
    void OpenQueueItemCameras(const tagAlarmQueueItem& item);
    // What every linkage report does alike: the list's selection cleared; an alarm's row
    // selected, focused, shown and marked current (false when the list has no row of it); the
    // alarm of a relation preview held in previewAlarm until it is confirmed, with its operator and
    // TV-wall linkage run; or that linkage run again for a listed alarm.
    void ClearAlarmListSelection();
    bool SelectAlarmRow(int key);
    // The entry of an engine report: same source, channel, alarm type, source kind and time.
    tagAlarmInfo* EntryOfReport(const char* deviceId, int channel, int alarmCode, int sourceKind, const char* timeText);
    // The alarm that raised the window, on a tab that lists it.
    void ShowRaisingAlarm(const tagAlarmInfo& entry);
    // Deletes a row of the alarm list; the alarm details go with the last one.
    void DeleteAlarmRow(int row);
    void HoldPreviewAlarm(const char* sourceId, int channel, int sourceKind, int alarmCode, const char* timeText);
    void RunPreviewLinkage(const char* sourceId, int channel, int sourceKind, int alarmCode, const char* timeText);
    void RunEntryLinkage(tagAlarmInfo& entry, const char* sourceId, int channel, int sourceKind, int alarmCode,
                         const char* timeText);
    void OnIDmsAlarmEvent(const char* timeText, const char* sourceId, int channel, int code, int preview);
    void OnLastLinkageReport(const tagRelateChannel* items, const char* sourceId, int channel, int alarmType,
                             const char* timeText, int sourceKind, int count);
    int RepeatLastLinkage();

    // The panes, their tool bar and the confirmations.
    void ShowSelectedAlarm(int openVideos, int force);
    void SelectPreviousAlarm();
    void SelectNextAlarm();
    void StartTalkOnCurrentPane();
    void SendLinkedVideosToMainView();
    void ConfirmCurrentAlarm();
    void OnVideoOpenResult(const LogicCommand& reply);
    void ShowAlarmVideoPanel();
    void HideAlarmVideoPanel();
    void OnAlarmOk();
    void OnMenuAlarmOk() { OnAlarmOk(); }
    void OnAllAlarmOk();
    void OnAlarmListClick(NMHDR* header, LRESULT* result);
    void OnAlarmListDoubleClick();
    void OnAlarmListHeaderClick(NMHDR* header, LRESULT* result);
    void RefillSortedAlarmList(int filter);
    void OnAlarmListRightClick(NMHDR* header, LRESULT* result);
    void ConfirmMatchingAlarm(const char* sourceId, int channel, int alarmType, const char* timeText, int sourceKind);

    // Import and export of the alarm configuration.
    void OnImportAlarmFile();
    void OnExportAlarmFile();
    void DeleteImportedConfigFiles();
    // The import of one chosen file: 0 done, -1 failed (shown to the operator by the caller).
    int ImportAlarmFile(const CString& path);
    int ExportAlarmFile(const CString& path);

    std::unique_ptr<CSendCDSDlg> sendCdsDlg;
    // "SaveToConfig"'s dialog, made at its first use; it reads the entries and the task copy.
    std::unique_ptr<CSaveToConfig> saveToConfigDlg;
    // The tool bar under the video panes, made with the window (dialog 197).
    std::unique_ptr<CRelateWndToolDlg> relateToolBar;
    // Shows the tool bar while the cursor is in the panes' bottom band as high as the tool bar.
    void FollowMouseForToolBar(POINT cursor);
    std::list<tagAlarmQueueItem> displayQueue;
    tagPreviewAlarm previewAlarm;
    tagLastLinkedAlarm lastLinked;
    int talkFlag = 0;
    int linkageCounter = 0;
    std::list<tagAlarmInfo> sortedAlarms;
    int timeDirection = 1;
    int statusDirection = 1;
    int kindDirection = 1;
    static constexpr UINT_PTR kMainSendTimer = 34;
    CMainViewSender mainSender{*this, kMainSendTimer};

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // The linkage commands and notifications: buttons, tool bar, list clicks and header.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg LRESULT OnDeviceListChanged(WPARAM, LPARAM);
    afx_msg void OnCloseButton();
    afx_msg void OnHideButton();
    afx_msg void OnPanelButton(UINT id);
    afx_msg void OnNormalDeviceTab() { SelectKindView(0); }
    afx_msg void OnHostDeviceTab() { SelectKindView(1); }
    afx_msg void OnIdmsDeviceTab() { SelectKindView(2); }
    void SelectKindView(int view);
    afx_msg void OnOrderButton(UINT id);
    afx_msg void OnInfoButton(UINT id);
    afx_msg void OnFilterTab(UINT id);
    afx_msg void OnToggleArmedOnlyView();
    afx_msg void OnIgnoredCommand(UINT id);
    afx_msg void OnTreeClick(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeInfoTip(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeExpanding(NMHDR* header, LRESULT* result);
    afx_msg void OnTreePlaceRowsLater(NMHDR* header, LRESULT* result);
    afx_msg void OnAlarmListDblClk(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnListCheckQuery(WPARAM, LPARAM);
    afx_msg LRESULT OnListCheckChanged(WPARAM cell, LPARAM state);
    afx_msg LRESULT OnListClickDone(WPARAM cell, LPARAM);
    afx_msg void OnStopAllButton();
    afx_msg void OnDeviceListClick(NMHDR* header, LRESULT* result);
    afx_msg void OnDeviceListRightClick(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeRightClick(NMHDR* header, LRESULT* result);
    // Buttons 1101..1104: the owner's (bottom tool bar's) alarm menu commands of the configuration dialogs.
    afx_msg void OnConfigButton(UINT id);

private:
    void CreateSkinButtons();
    void TranslateMenus();
    void ReadColours();
    void InsertColumns();
    void ApplyCellRule(tagDeviceInfoList& entry, int row, int column, int code, int cellKey, int sourceKind);
    void SetCellImage(int row, int column, int image);
    void SetOnlineMark(tagDeviceInfoList& entry, int state, bool hostOnly);
    void SetOnlineMarks(const char* id, int state, bool hostOnly);
    void ShowZoneArmCell(tagDeviceInfoList& entry);
    void ShowZoneBypassCell(const tagDeviceInfoList& entry, ICorvex* corvex);
    void ApplyAlarmCellRules(tagDeviceInfoList& entry);
    // The device logic is asked for the alarm cells of the rows drawn, not of every row listed: a
    // fill and a redraw of every cell mark the cells, and the list asks for a group's cells when
    // one of them is first drawn or read.
    enum class CellPass { Ask, Mark, AskMarked };
    CellPass cellPass = CellPass::Ask;
    // Whether the current pass asks the device logic for this cell (marking it when it does not).
    bool CellWanted(int row, int column);
    void AskGroupCells(int group);
    // The name and state image of a device's or camera's group, when still to ask about.
    void ShowGroupHead(const tagDeviceInfoList& head);
    void ArmedOnlyTail(bool hosts);
    void Renumber(std::list<tagDeviceInfoList>& sorted);
    CString EntryNodeName(const tagDeviceInfoList& entry, bool& found) const;
    void ScrollDeviceInfoTo(const char* id, std::initializer_list<int> kinds);
    void OnBlinkTimer();
    void OnWheelTimer();
    BYTE Armed(const char* id, int channel, int code, int sourceKind);
    BYTE Active(const char* id, int channel, int code, int sourceKind);
    void ShowSwitchOverCell(const MSG& message);
    void Place(UINT id, int x, int y, int w, int h, bool show, bool repaint = false);
    void ShowControl(UINT id, bool show);
    // The process list whose click is being handled: the one that took the focus with the click,
    // when it is shown.
    CProcessListCtrl* ClickedList();
    void PostTaskCommandsForRunning(int command);
    // The running tasks (task-copy order, which is also their row in the task list) holding a source.
    std::vector<std::pair<int, int>> RunningTasksHolding(const char* id, int channel, int kind) const;
    // One source of a cell: arms it by hand or, in a running task, through the hand-disarmed
    // lists. True when the walk over the group's entries ends here.
    bool ToggleTaskSource(const char* id, int channel, int kind, int code, int column, int& newState, int& done);
    CFLXmlNode* TreeNodeOf(HTREEITEM item);
    // A device's channels and inputs go into the tree when it is first expanded or one of them is
    // selected, as the last fill's view (its family and armed-only filter) shows them.
    void PlaceTreeDeviceChildren(HTREEITEM item);
    // An open department's devices, alarm hosts and iDms nodes go into the tree when it is
    // scrolled to or walked into, or one of them is looked for (a source's item of the department).
    void PlaceTreeMembersOf(CFLXmlNode* source);
    int treeFamily = 0;
    int treeArmedOnly = 0;
    // The tree's fill for a view: its family of sources and its armed-only filter.
    OrgTreeFillOptions TreeFill(int family, int armedOnly);
    // The devices each department shows in the tree, counted by the list's collection when a show
    // makes both (MakeTreeAndListCurrent) and taken by the tree's fill that follows; empty otherwise.
    std::unordered_map<const CFLDepartment*, int> treeDeviceCounts;
    void ArmTreeDevice(CFLDevice* device, int enable, int code);
    void ArmHostFromTree(CFLAlarmHost* alarmHost, int enable);
    bool lastToggleTaken = false;
    DWORD lastToggleTick = 0;

    IAlarmCentreHost& host;
    ITaskStepSink* taskSteps;
    CFont font;
    CBrush detailBrush;
    CBrush captionBrush;
    int armedOnlySwitch = 0;
    RECT switchRect{};
    UINT_PTR wheelTimer = 0;
    int treeColour[3] = {};
};
