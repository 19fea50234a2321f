#pragma once
// The application context: the one object through which the program's parts find each other. It
// owns the device-logic interface, the administration handle, the hidden event window, the
// organisation cache, the shared fonts and the device-tree icon list, and holds one pointer slot
// per main window.

#include "MsgWnd.h"
#include "alarm/engine/AlarmEngine.h"
#include "corvex/Corvex.h"
#include "mfc/CString.h"
#include "mfc/GdiObjects.h"
#include "model/OrganizationCache.h"
#include "setvane/Setvane.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CWnd;
class CLoginDlg;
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
class CAlarmRelateChannelDlg;
class CAlarmVideoWndDlg;
class CAlarmPlanDlg;
class CSearchDLg;
class CColorDlg;
class CDeviceState;
class CSystemTextInfoDlg;
class CUnLockDlg;
class CQuitDlg;
class CPasswordDlg;
class CRemoteDlg;
class CLogDlg;
class CSoftUpdataDlg;
class CAlarmDlg;
class CRelateChlTreeDlg;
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

    // Empty when the device-logic library loaded; otherwise why it did not, for the start-up to
    // show before it stops.
    const CString& GetCorvexError() const { return corvexError; }

    // Hands the record to the device-logic library when it exists; dropped otherwise. Always 0.
    int PostLogicCommand(const LogicCommand& record);

    void RegisterPopupWindow(HWND window);
    void HidePopupWindows();

    // The hidden event window, owned by the main frame.
    BOOL CreateMsgWnd(CWnd* owner);

    // Opens the administration library (folders, paths, callbacks, system parameters).
    bool OpenSetvane();
    void OnSetvaneMessage(VELA_CONFIG_HANDLE handle, int size, const void* data, int type);

    // Queues a copy of an alarm item for the alarm engine.
    void PostAlarmItem(const tagAlarmCmd& item);

    // What the alarm engine asks of the program.
    ICorvex* Corvex() override { return corvex; }
    bool IsDeviceListReady() override;
    int IsAlarmRecordTime(const char* deviceId, int recordType, int channel) override;
    bool IsRecordPlanEditing() override { return recordPlanEditing; }
    void SetRecordPlanEditing(bool raised) override { recordPlanEditing = raised; }
    int QueryChannelStatus(const char* deviceId, int channel, LogicChannelStatus* status) override;
    int SetChannelMarkTime(const char* deviceId, int channel, std::int64_t time) override;
    std::wstring TranslateText(const wchar_t* key) override;

    // Armed flags of one source into the caller's record: 1 when any query answered, else -1.
    int QueryChannelAlarmStates(const char* deviceId, int channel, int sourceKind, ChannelAlarmArmFlags& flags);

    int OpenSound(int windowId, const char* deviceId, int channel, int kind);
    void StopCurrentSound();
    void CloseSound(int kind, const char* deviceId, int channel);
    bool IsSoundOpen(const char* deviceId, int channel, int kind) const;
    void CheckSoundChannel();

    // Icons "<folder>Host_<type>.ico" for the "|"-separated types, from index 61 on.
    void LoadHostTypeIcons(const CString& folder, const CString& typeList);

    VELA_CONFIG_HANDLE setvaneHandle = nullptr;
    // Read by the alarm engine's worker.
    std::atomic<bool> recordPlanEditing{false};
    std::uint32_t popupMask = 0;
    HWND popupWindows[kPopupTableSize] = {};
    CString configPath;
    CString programFolder;
    CString alarmFolder;
    tagCurrentSound currentSound{};
    // The application's local database, handed to the administration library.
    VelaSQLiteConnection* localDatabase = nullptr;
    // Set by the record-plan service's storage watcher; the main window reads it each second.
    std::atomic<std::int32_t> diskSpaceLow{0};

    CLoginDlg* loginDlg = nullptr;
    // The login dialog's window, where the answer to the login command goes.
    HWND loginWindow = nullptr;
    CDeviceTreeDlg* deviceTreeDlg = nullptr;
    CManageDlg* manageDlg = nullptr;
    CVelaVideoMonitorApp* app = nullptr;
    CPictureDlg* pictureDlg = nullptr;
    CPlaybackDlg* playbackDlg = nullptr;
    CTaskDlg* taskDlg = nullptr;
    CPTZControlDlg* ptzControlDlg = nullptr;
    CBottomToolDlg* bottomToolDlg = nullptr;
    CVideoDownloadDlg* videoDownloadDlg = nullptr;
    CScreenDlg* screenDlg = nullptr;
    CConfigAlarmDlg* configAlarmDlg = nullptr;
    CGlobalAlarmDlg* globalAlarmDlg = nullptr;
    CRelateAlarmDlg* relateAlarmDlg = nullptr;
    CAlarmRelateChannelDlg* alarmRelateChannelDlg = nullptr;
    CAlarmVideoWndDlg* alarmVideoWndDlg = nullptr;
    CAlarmPlanDlg* alarmPlanDlg = nullptr;
    CSearchDLg* searchDlg = nullptr;
    CColorDlg* colorDlg = nullptr;
    CDeviceState* deviceState = nullptr;
    CSystemTextInfoDlg* systemTextInfoDlg = nullptr;
    CUnLockDlg* unLockDlg = nullptr;
    CQuitDlg* quitDlg = nullptr;
    CPasswordDlg* passwordDlg = nullptr;
    CRemoteDlg* remoteDlg = nullptr;
    CLogDlg* logDlg = nullptr;
    CSoftUpdataDlg* softUpdataDlg = nullptr;
    CAlarmDlg* alarmDlg = nullptr;
    CRelateChlTreeDlg* relateChlTreeDlg = nullptr;
    CTvWallWnd* tvWallWnd = nullptr;
    CAlarmTvWnd* alarmTvWnd = nullptr;
    CAlarmOutTvWnd* alarmOutTvWnd = nullptr;
    void* unusedSlot1 = nullptr;
    void* unusedSlot2 = nullptr;
    CLogTreeDlg* logTreeDlg = nullptr;
    CLocalFileSearchDlg* localFileSearchDlg = nullptr;
    CUserFavoriteDlg* userFavoriteDlg = nullptr;
    CUserHistoryDlg* userHistoryDlg = nullptr;
    CSliceAnalyseDlg* sliceAnalyseDlg = nullptr;
    CSearchAlarmDlg* searchAlarmDlg = nullptr;
    CDevStateShowDlg* devStateShowDlg = nullptr;
    CVideoForRoomDlg* videoForRoomDlg = nullptr;
    CPlaybackForRoomDlg* playbackForRoomDlg = nullptr;
    CDlgTvWall* dlgTvWall = nullptr;

    ICorvex* corvex = nullptr;
    CMsgWnd msgWnd;
    COrganizationCache organizationCache;
    HFONT fonts[3] = {};
    CImageList deviceTreeIcons;

    // The workers of subsystem 5: the context starts and stops them once they exist.
    TaskRunner* taskRunner = nullptr;
    RecordPlanService* recordPlanService = nullptr;
    CAlarmEngine alarmEngine{this};

private:
    void CreateFonts();
    void CreateDeviceTreeIcons();
    void HandLanDevices(const char* kindText);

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
