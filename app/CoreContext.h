#pragma once
// The application context: the one object through which the program's parts find each other. It
// owns the device-logic interface, the administration handle, the hidden event window, the
// organisation cache, the shared fonts and the device-tree icon list, and holds one pointer slot
// per main window (GetWindow/SetWindow by the window's class).

#include "MsgWnd.h"
#include "alarm/engine/AlarmEngine.h"
#include "corvex/Corvex.h"
#include "mfc/CString.h"
#include "mfc/GdiObjects.h"
#include "model/OrganizationCache.h"
#include "setvane/Setvane.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <tuple>

class CWnd;
class CDeviceTreeDlg;
class CManageDlg;
class CVelaVideoMonitorApp;
class CPictureDlg;
class CPlaybackDlg;
class CTaskDlg;
class CPTZControlDlg;
class CBottomToolDlg;
class CVideoDownloadDlg;
class CScreenDlg;
class CConfigAlarmDlg;
class CGlobalAlarmDlg;
class CRelateAlarmDlg;
class CAlarmVideoWndDlg;
class CAlarmPlanDlg;
class CDeviceState;
class CSystemTextInfoDlg;
class CQuitDlg;
class CPasswordDlg;
class CRemoteDlg;
class CLogDlg;
class CSoftUpdataDlg;
class CAlarmDlg;
class CTvWallWnd;
class CAlarmTvWnd;
class CAlarmOutTvWnd;
class CLogTreeDlg;
class CLocalFileSearchDlg;
class CUserFavoriteDlg;
class CUserHistoryDlg;
class CSliceAnalyseDlg;
class CSearchAlarmDlg;
class CDevStateShowDlg;
class CVideoForRoomDlg;
class CPlaybackForRoomDlg;
class CDlgTvWall;
class TaskRunner;
class RecordPlanService;

constexpr int kPopupTableSize = 32;
constexpr int kDeviceTreeIconCount = 61;
constexpr int kFirstHostTypeIcon = 61;
constexpr UINT kDefaultHostIconId = 1027;
constexpr UINT kMsgWndControlId = 10001;

// The 61 icon resources of the device-tree icon list, index 0 first.
extern const UINT kDeviceTreeIconIds[kDeviceTreeIconCount];

// The one channel whose audio is on.
struct tagCurrentSound {
    char deviceId[32];
    std::int32_t channel;
    std::int32_t on;
    std::int32_t kind;  // 1 live video, 2 playback, 3 slice analysis
};
static_assert(sizeof(tagCurrentSound) == 44);

enum SoundKind : int { SOUND_LIVE = 1, SOUND_PLAYBACK = 2, SOUND_SLICE = 3 };

// The armed flags of one alarm source, in the order the alarm views keep them.
struct ChannelAlarmArmFlags {
    std::int32_t type1;
    std::int32_t type4;
    std::int32_t type3;
    std::int32_t type2;
    std::int32_t hostArmed;
    std::int32_t idms[25];  // codes 100..108, 200..211, 300..301, 400..401
};

// The device-logic library's exported entry points. The program uses the linked library; tests
// hand in their own.
struct CorvexLibrary {
    int (*init)();
    ICorvex* (*create)();
    void (*destroy)(ICorvex*);
    void (*uninit)();
};
CorvexLibrary LinkedCorvexLibrary();

class CCoreContext : public IAlarmEngineHost {
public:
    explicit CCoreContext(const CorvexLibrary& library = LinkedCorvexLibrary());
    ~CCoreContext() override;
    CCoreContext(const CCoreContext&) = delete;
    CCoreContext& operator=(const CCoreContext&) = delete;

    // At exit: what posts through the device-logic library stops, then the library carries out
    // what it was given (its last operation-log texts come in) and stops. The organisation stays
    // until the context goes, so those texts can still name their objects.
    void StopLibraryWork();

    // Empty when the device-logic library loaded; otherwise why it did not, for the start-up to
    // show before it stops.
    const CString& GetCorvexError() const { return corvexError; }

    // Hands the record to the device-logic library when it exists; dropped otherwise. Always 0.
    int PostLogicCommand(const LogicCommand& record);

    // The windows the main window hides together; a full table takes no more.
    void RegisterPopupWindow(HWND window);
    void HidePopupWindows();
    // A window that stops being a pop-up (a side panel docked again) leaves the table.
    void ForgetPopupWindow(HWND window);
    std::span<const HWND, kPopupTableSize> PopupWindows() const { return popupWindows; }
    // Bit i set while slot i holds a window.
    std::uint32_t PopupMask() const { return popupMask; }

    // The hidden event window, owned by the main frame.
    BOOL CreateMsgWnd(CWnd* owner);
    CMsgWnd& MessageWindow() { return msgWnd; }

    // Opens the administration library and has it read its store on a thread of its own: a large
    // site's file is megabytes, read while the start goes on. OpenSetvane takes what it read.
    void BeginSetvane();
    // Opens the administration library (folders, paths, callbacks, system parameters), the store
    // read by BeginSetvane, begun here when it was not.
    bool OpenSetvane();
    void OnSetvaneMessage(VELA_CONFIG_HANDLE handle, int size, const void* data, int type);
    // The administration library's handle; null until it opened. The context closes it.
    VELA_CONFIG_HANDLE SetvaneHandle() const { return setvaneHandle; }
    void SetSetvaneHandle(VELA_CONFIG_HANDLE handle) { setvaneHandle = handle; }
    // The application's local database, handed to the administration library when it opens.
    void SetLocalDatabase(VelaSQLiteConnection* database) { localDatabase = database; }
    VelaSQLiteConnection* LocalDatabase() const { return localDatabase; }

    // The program's folder (with its trailing separator) and its settings file in it.
    const CString& ProgramFolder() const { return programFolder; }
    void SetProgramFolder(const CString& folder) { programFolder = folder; }
    const CString& ConfigPath() const { return configPath; }
    void SetConfigPath(const CString& path) { configPath = path; }

    // Queues a copy of an alarm item for the alarm engine.
    void PostAlarmItem(const tagAlarmCmd& item);
    CAlarmEngine& AlarmEngine() { return alarmEngine; }

    // What the alarm engine asks of the program.
    ICorvex* Corvex() override { return corvex; }
    bool IsDeviceListReady() override;
    int IsAlarmRecordTime(const char* deviceId, int recordType, int channel) override;
    bool IsRecordPlanEditing() override { return recordPlanEditing; }
    void SetRecordPlanEditing(bool raised) override;
    int QueryChannelStatus(const char* deviceId, int channel, LogicChannelStatus* status) override;
    int SetChannelMarkTime(const char* deviceId, int channel, std::int64_t time) override;
    std::wstring TranslateText(const wchar_t* key) override;

    // Armed flags of one source into the caller's record: 1 when any query answered, else -1.
    int QueryChannelAlarmStates(const char* deviceId, int channel, int sourceKind, ChannelAlarmArmFlags& flags);

    // The one channel whose audio is on.
    int OpenSound(int windowId, const char* deviceId, int channel, int kind);
    void StopCurrentSound();
    void CloseSound(int kind, const char* deviceId, int channel);
    bool IsSoundOpen(const char* deviceId, int channel, int kind) const;
    void CheckSoundChannel();

    COrganizationCache& OrganizationCache() { return organizationCache; }

    // The three shared fonts: small, normal, narrow.
    std::span<const HFONT, 3> Fonts() const { return fonts; }

    CImageList& DeviceTreeIcons() { return deviceTreeIcons; }
    // Icons "<folder>Host_<type>.ico" for the "|"-separated types, from index 61 on.
    void LoadHostTypeIcons(const CString& folder, const CString& typeList);

    // Set by the record-plan service's storage watcher (on its own thread); the main window reads
    // it each second.
    bool IsDiskSpaceLow() const { return diskSpaceLow; }
    void SetDiskSpaceLow(bool low) { diskSpaceLow = low; }

    // The workers: the context starts and stops them; null while they do not run.
    TaskRunner* GetTaskRunner() const { return taskRunner; }
    void SetTaskRunner(TaskRunner* runner) { taskRunner = runner; }
    RecordPlanService* GetRecordPlanService() const { return recordPlanService.load(); }
    void SetRecordPlanService(RecordPlanService* service) { recordPlanService = service; }

    // One slot per main window, found by the window's class: each window puts itself in when it
    // is created and takes itself out when it goes, so a null slot means the window is not there.
    template <class Window>
    Window* GetWindow() const
    {
        return std::get<Window*>(windows);
    }
    template <class Window>
    void SetWindow(Window* window)
    {
        std::get<Window*>(windows) = window;
    }
    // Empties the slot only while it still holds this window: a newer one may have taken it.
    template <class Window>
    void ClearWindow(const Window* window)
    {
        if (std::get<Window*>(windows) == window)
            std::get<Window*>(windows) = nullptr;
    }

    CVelaVideoMonitorApp* App() const { return app; }
    void SetApp(CVelaVideoMonitorApp* application) { app = application; }
    // The login dialog's window, where the answer to the login command goes.
    HWND LoginWindow() const { return loginWindow; }
    void SetLoginWindow(HWND window) { loginWindow = window; }

private:
    void CreateFonts();
    void CreateDeviceTreeIcons();
    void HandLanDevices(const char* kindText);

    VELA_CONFIG_HANDLE setvaneHandle = nullptr;
    // Between BeginSetvane and OpenSetvane: the library's handle, given out by OpenSetvane, and its
    // store's read.
    VELA_CONFIG_HANDLE setvaneOpening = nullptr;
    std::future<int> setvaneRead;
    // Read by the alarm engine's worker.
    std::atomic<bool> recordPlanEditing{false};
    std::uint32_t popupMask = 0;
    HWND popupWindows[kPopupTableSize] = {};
    CString configPath;
    CString programFolder;
    CString alarmFolder;
    tagCurrentSound currentSound{};
    VelaSQLiteConnection* localDatabase = nullptr;
    std::atomic<bool> diskSpaceLow{false};

    std::tuple<CDeviceTreeDlg*, CManageDlg*, CPictureDlg*, CPlaybackDlg*, CTaskDlg*, CPTZControlDlg*, CBottomToolDlg*,
               CVideoDownloadDlg*, CScreenDlg*, CConfigAlarmDlg*, CGlobalAlarmDlg*, CRelateAlarmDlg*,
               CAlarmVideoWndDlg*, CAlarmPlanDlg*, CDeviceState*, CSystemTextInfoDlg*, CQuitDlg*, CPasswordDlg*,
               CRemoteDlg*, CLogDlg*, CSoftUpdataDlg*, CAlarmDlg*, CTvWallWnd*, CAlarmTvWnd*, CAlarmOutTvWnd*,
               CLogTreeDlg*, CLocalFileSearchDlg*, CUserFavoriteDlg*, CUserHistoryDlg*, CSliceAnalyseDlg*,
               CSearchAlarmDlg*, CDevStateShowDlg*, CVideoForRoomDlg*, CPlaybackForRoomDlg*, CDlgTvWall*>
        windows{};
    CVelaVideoMonitorApp* app = nullptr;
    HWND loginWindow = nullptr;

    ICorvex* corvex = nullptr;
    CMsgWnd msgWnd;
    COrganizationCache organizationCache;
    HFONT fonts[3] = {};
    CImageList deviceTreeIcons;

    TaskRunner* taskRunner = nullptr;
    // Read by the alarm engine's worker, which also raises the editing flag.
    std::atomic<RecordPlanService*> recordPlanService{nullptr};
    CAlarmEngine alarmEngine{this};

    CorvexLibrary library;
    std::unique_ptr<CorvexOrganizationSource> organizationSource;
    CString corvexError;
};

// The one context: created on first use, or the one a test constructed.
CCoreContext* GetCoreContext();
// Destroys the context at program exit.
void ReleaseCoreContext();

// Producers of event records; each copies its record into the event window's queue and returns
// at once, on the calling thread.
int CorvexEventCallback(LogicCommand* record, void* user);
// The alarm engine's notices; see BuildAlarmEngineRecord for what item is.
int AlarmEngineNotify(int code, const void* item, int value);
// The 1524 notice of the task runner and the record-plan service.
void QueueRunnerNotice(int kind, int first, int second, const char* text);

// The administration library's callbacks.
void SetvaneMessageCallback(VELA_CONFIG_HANDLE handle, int type, const void* data, int size, void* user);
const wchar_t* SetvaneTranslateText(const wchar_t* text);
void SetvaneTranslateDialog(HWND dialog);

// The administration library's device kind number of a LAN search kind text; 8 for any other.
int LanDeviceKindNumber(const char* kindText);
