#pragma once
// The simulated device site behind ICorvex. The site is the administration store of the "admin"
// folder: at login the library reads it, keeps the devices the program handed over, and builds the
// logged-in user's organisation from it; "Simulator.ini" beside it says how the site behaves.
// Requests are answered and the site's events reported on the library's event loop thread.

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "DecoderSite.h"
#include "EventLoop.h"
#include "LocalRecording.h"
#include "PlaybackStream.h"
#include "PtzChannel.h"
#include "RecordPlan.h"
#include "SiteBehaviour.h"
#include "SoftwareUpdate.h"
#include "StreamWorker.h"
#include "corvex/Corvex.h"
#include "corvex/CorvexSimulator.h"
#include "corvex/LogicCommand.h"
#include "recording/RecordingFile.h"
#include "setvane/AdminStore.h"

namespace corvex {

// A text the program handed in, read up to its terminator and never past limit bytes.
inline std::string Text(const char* text, std::size_t limit = 256)
{
    return std::string(FieldText(text, limit));
}

// Result codes of the library, as the program's result table knows them.
constexpr int kResultParamError = static_cast<int>(0x81000004u);
constexpr int kResultConnectError = static_cast<int>(0x81000005u);
constexpr int kResultDisconnected = static_cast<int>(0x8100000Eu);
constexpr int kResultNoSuchDevice = static_cast<int>(0x81000007u);
constexpr int kResultRepeated = static_cast<int>(0x81000011u);
constexpr int kResultInvalidOperation = static_cast<int>(0x81000016u);
constexpr int kResultNoRight = static_cast<int>(0x8100000Bu);
constexpr int kResultFileError = static_cast<int>(0x81000012u);
constexpr int kResultUserNotFound = 423;
constexpr int kResultBadPassword = 424;
constexpr int kResultBadUserId = 425;
constexpr int kResultUserLocked = 426;
constexpr int kResultNoSession = 428;
constexpr int kResultBadChannel = 431;
constexpr int kResultNoDevice = 432;

// One object of the site whose on-line state the library reports.
struct SiteObject {
    std::string kind;  // "Device", "Server", "AlarmHost", "IDms"
    std::string id;
    // Into the session's site behaviour, which is read again only with the objects: each object
    // holding a copy made a large site's login write megabytes of fresh memory.
    const ObjectBehaviour* behaviour = nullptr;
    bool reachable = true;  // the site's own state: dropped off line or not
    bool connected = false; // the library has reached it since login
    bool loggedIn = true;   // devices only: SetDeviceLogin
    bool rebooting = false;           // devices only: off line for the reboot's while (416)
    std::int64_t clockOffsetSec = 0;  // devices only: how far the device's clock is off
    bool Online() const { return reachable && connected && loggedIn && !rebooting; }
};

struct SimStream {
    std::string deviceId;
    int channel = 0;
    bool mainStream = true;
    std::int32_t windowId = 0;
    int source = 1;
    bool preOpen = false;  // opened ahead of its switch and not yet opened to show
    std::unique_ptr<StreamWorker> worker;
};

// Alarm sources as the arming requests number them.
constexpr int kTargetDevice = 1;
constexpr int kTargetAlarmHost = 2;
constexpr int kTargetIdms = 3;

// One alarm of the site: a device channel or input, an alarm-host zone or an iDms channel, with one
// alarm code. Inputs change by the site's schedule or a hook; only armed ones are reported.
struct AlarmOccurrence {
    bool active = false;     // in alarm now
    bool reported = false;   // its start went out; its end will too
    bool confirmed = false;  // acknowledged by ConfirmAlarm
};

// A recording started by request 212 and running until 213.
struct ChannelRecording {
    int recordType = 0;
    int minutes = 0;
    std::int64_t start = 0;  // seconds since 1970
    std::string fileName;
    std::int64_t markTime = 0;  // SetChannelMarkTime, 0 none
};

class CorvexSimulator final : public ICorvex {
public:
    CorvexSimulator();
    ~CorvexSimulator();

    int SetEventCallback(CorvexEventCallbackFunc callback, void* user) override;
    void Shutdown() override;
    int PostCommand(const LogicCommand* record) override;
    bool IsReady() override;
    int IsOperationBlocked() override;
    int CopyOrganization(CFLOrganization* root) override;
    int GetDeviceOnlineState(const char* deviceId, int* state) override;
    int GetServerOnlineState(const char* serverId, int* state) override;
    int GetAlarmHostOnlineState(const char* hostId, int* state) override;
    int GetIdmsOnlineState(const char* idmsId, int channel, int* state) override;
    int GetWindowStreams(int windowId, LogicStreamInfo** list, int* count) override;
    int GetChannelStreams(const char* deviceId, int channel, int streamFlag, LogicStreamInfo** list,
                          int* count) override;
    int GetAllStreams(LogicStreamInfo** list, int* count) override;
    int GetStreamByteRate(const char* deviceId, int channel, int streamFlag, int* bytesPerSecond) override;
    int GetVideoColor(const char* deviceId, int channel, int* brightness, int* contrast, int* saturation,
                      int* hue) override;
    int SetVideoColor(const char* deviceId, int channel, int brightness, int contrast, int saturation,
                      int hue) override;
    int GetRecordState(const char* deviceId, int channel, int streamFlag) override;
    int SetTransportMode(int mode) override;
    int GetTransportMode() override;
    double GetLoadFraction() override;
    int OpenSound(int windowId) override;
    int CloseSound() override;
    int SetPlaybackVolume(int windowId, int level) override;
    int PlaybackFaster(int windowId) override;
    int PlaybackSlower(int windowId) override;
    int PlaybackResume(int windowId) override;
    int PlaybackStepFrame(int windowId, int reserved) override;
    int CapturePlaybackPicture(int windowId, const char* path) override;
    int ClearAlarmArming() override;
    int SetAlarmArming(const AlarmArmRequest* request, int flag) override;
    int GetAlarmArmed(const char* sourceId, int channel, int alarmType, BYTE* armed, int sourceKind) override;
    int GetAlarmActive(const char* sourceId, int channel, int alarmType, BYTE* active, int sourceKind) override;
    int SetAlarmHostArming(const AlarmArmRequest* request, int flag) override;
    int GetAlarmHostArmed(const char* hostId, int zone, int alarmType, BYTE* bypassed) override;
    int ClearAlarmHost(const void* selection) override;
    int ConfirmAlarm(const char* sourceId, int channel, int alarmType) override;
    bool IsChannelStreamOpen(const char* deviceId, int channel, int mainStream) override;
    bool IsDeviceLoggedIn(const char* deviceId) override;
    bool IsDeviceRebooting(const char* deviceId) override;
    int SetDeviceLogin(const char* deviceId, int login) override;
    int RefreshDeviceState(const char* deviceId) override;
    int SetAdminDataPath(const char* path) override;
    int SetDeviceEntry(const void* loginPart, int index, int lastIndex, int flag, int reserved) override;
    int SetServerEntry(const char* address, int first, int second, int index, int lastIndex, int enabled) override;
    bool RequestDeviceStatus(const char* deviceId) override;
    int SetFaceDatabase(const char* address, int port, const char* name, const char* user, const char* password,
                        const char* path, int maxFaceSize, int minFaceSize, int faceConfidence,
                        int eyeConfidence) override;
    bool GetWindowChannelFlag(const char* deviceId, int channel, int windowId) override;
    int SearchLanDevices(const char* kind) override;
    int GetLanDevices(const char* kind, void* entries, int count) override;
    int GetChannelStreamStatus(const char* deviceId, int channel, int streamFlag,
                               LogicChannelStatus* status) override;
    int SetChannelMarkTime(const char* deviceId, int channel, int flag, std::int64_t time) override;
    int SendDecoderText(const char* decoderId, const char* text) override;
    int GetVideoSize(const char* deviceId, int channel, int streamFlag, int* first, int* second,
                     int* third) override;
    int QueryDecoder(const char* decoderId, const char* request, int requestSize, char* reply,
                     int replySize) override;

    // Test and demonstration hooks (corvex/CorvexSimulator.h).
    int InjectEvent(const LogicCommand& record);
    int SetObjectOnline(const std::string& kind, const std::string& id, bool online);
    int SetStreamStatus(std::int32_t windowId, int status);
    int FireDeviceAlarm(const std::string& deviceId, int kind, int channel, bool started);
    int GetAlarmState(const std::string& sourceId, int channel, int alarmCode, int sourceKind);
    int GetChannelMark(const std::string& deviceId, int channel, std::int64_t* time);
    std::uint64_t FramesRendered() const { return framesRendered.load(); }
    // The 902 requests accepted so far and the last one's server id and channel mask.
    int MatrixSends(std::string* serverId, std::array<BYTE, 32>* mask);
    int StorageFullNotices() const { return storageFullNotices.load(); }
    DecoderSite& Decoders() { return decoderSite; }
    int PlanRecordings(const std::string& deviceId, int channel, std::int64_t dayTime, std::vector<PlannedRecord>& out);
    std::string PlatformStoreFolder();
    int GetPlaybackState(std::int32_t windowId, PlaybackState& state);
    // The camera of a PTZ channel of the session; null for a fixed channel or no session.
    std::shared_ptr<const PtzChannel> FindPtzChannel(const std::string& deviceId, int channel);
    // The running talk: its device-level flag, or -1 when none talks.
    int GetTalk(std::string& deviceId, int* channel, bool* recording);
    int RequestCount(int code);
    std::vector<std::string> TunnelTexts(int code);
    std::vector<CorvexAlarmCentreDelivery> AlarmCentreJournal();
    int SoundWindow();

private:
    using Events = std::vector<LogicCommand>;
    using AlarmKey = std::tuple<std::string, int, int, int>;  // source, channel, alarm code, target
    using ChannelKey = std::pair<std::string, int>;
    // Orders channel keys and finds them by a device id held as a view: the program asks of every
    // channel of its tree whether it records, and a string built per question was most of the cost.
    struct ChannelKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const
        {
            const int order = std::string_view(a.first).compare(std::string_view(b.first));
            return order < 0 || (order == 0 && a.second < b.second);
        }
    };
    using ChannelKeyView = std::pair<std::string_view, int>;

    // Everything below runs on the loop thread unless it says otherwise.
    void Deliver(const Events& events, const std::vector<std::string>& logTexts);
    void HandleCommand(const LogicCommand& record);
    void HandleLogin(const LogicCommand& record);
    void Connect(std::uint64_t session);
    void HandleOpen(const LogicCommand& record);
    void HandleClose(const LogicCommand& record);
    // 216 and 217: the electronic zoom of a live pane; region is the record's rectangle, copied
    // when the request was posted (null without one).
    void HandleLiveZoom(const LogicCommand& record, const ZoomRect* region);
    SimStream* ShownStreamLocked(std::int32_t windowId);
    void HandleAdminDeviceLogin(const LogicCommand& record);
    void HandleStartRecord(const LogicCommand& record);
    void HandleStopRecord(const LogicCommand& record);
    void HandleStartLocalRecord(const LogicCommand& record);
    void HandleStopLocalRecord(const LogicCommand& record);
    void HandleSearchRecords(const LogicCommand& record);
    void HandlePlay(const LogicCommand& record);
    void HandlePause(const LogicCommand& record);
    void HandleStopPlay(const LogicCommand& record);
    void HandleSeek(const LogicCommand& record);
    void HandleStartClip(const LogicCommand& record);
    void HandleStartDownload(const LogicCommand& record);
    void HandleStopDownload(const LogicCommand& record);
    // One second of a running download: its progress, or its end.
    void DownloadTick(std::uint64_t expectedSession, const ChannelKey& key, std::uint64_t serial);
    void HandleStopClip(const LogicCommand& record);
    void HandleRetargetZoom(const LogicCommand& record);
    void HandleZoom(const LogicCommand& record);
    // 513 to 517: the stills of slice analysis (SimulatorSlices.cpp).
    void HandleOpenSlice(const LogicCommand& record);
    void HandleEndSlices(const LogicCommand& record);
    void HandleSliceZoom(const LogicCommand& record, bool show);
    // 416: the device goes off line for kRebootSeconds and comes back; 417 answers its clock,
    // 418 sets it to the platform clock; 902 is kept for the test hook.
    void HandleReboot(const LogicCommand& record);
    void HandleDeviceTime(const LogicCommand& record);
    void HandleTimeSync(const LogicCommand& record);
    void HandleSendToMatrix(const LogicCommand& record);
    // Event 423 for a device whose streams are open: its connection kind and a quality word per
    // channel, in a NewMemory record (part1) of kQualityReportSize bytes (part2).
    void AppendQualityReportLocked(const SiteObject& object, Events& events);
    // Event 421: the device's text, and per channel or input 1 on, 2 off, 0 not there: its
    // recording, motion, cover, loss and external inputs; its disks and talk. NewMemory record
    // (part1) of kDeviceStatusSize bytes (part2).
    void AppendDeviceStatusLocked(const std::string& deviceId, Events& events);
    // 601, 602, 603, 607 and 608 on a PTZ channel; a fixed channel drops them (603 fails).
    void HandlePtz(const LogicCommand& record);
    // 701 and 702: the one talk of the site; 210 and 703: its recording; 901 and 907: Tunnel texts.
    void HandleStartTalk(const LogicCommand& record);
    void HandleStopTalk(const LogicCommand& record);
    void HandleTalkRecord(const LogicCommand& record, bool start);
    void HandleTunnelText(const LogicCommand& record);
    // 1101 and 1102: face detection on a playing channel, and the faces it reports (1103).
    void HandleFaceDetectStart(const LogicCommand& record);
    void HandleFaceDetectStop(const LogicCommand& record);
    void FaceTick(std::uint64_t expectedSession, const ChannelKey& key, std::int32_t detection);
    std::filesystem::path FaceFolderLocked() const;
    // The site's electronic map: the document (301) and its pictures (302) from the map folder.
    void HandleMapDownload();
    void HandleMapPicture(const LogicCommand& record);
    // 903: the walls of the VMS servers the user sees, as the "TvWalls" text; 904: a TV wall's
    // picture from the "vms" folder beside the site's files.
    void HandleTvWallData();
    void HandleTvWallPicture(const LogicCommand& record);
    void HandleAlarmCentreMessage(const LogicCommand& record);
    // 410: the program's own update, started (1) or stopped (0); UpdateTick fetches one file.
    void HandleSoftwareUpdate(const LogicCommand& record);
    void UpdateTick(std::uint64_t serial, std::size_t index);
    // Event 604 with the presets of the camera, after a stream of it opened.
    void DeliverPresetList(const std::string& deviceId, int channel);
    // One reply of a search: its items in a NewMemory array, or the closing reply when empty.
    void DeliverRecordPart(std::uint64_t expectedSession, LogicCommand answer, const std::vector<LogicRecordFile>& part);
    // Sends what a caller's thread produced from the loop thread, after the caller's lock is gone.
    void PostDelivery(Events events, std::vector<std::string> logs);
    void ScheduleBehaviours(std::uint64_t session);
    void ScheduleDrop(std::uint64_t session, const std::string& key, std::uint32_t delayMs);
    // second: the object's second input ("Alarm2..."), else its first.
    // left: the alarms still to come in the current burst, this one included.
    void ScheduleAlarm(std::uint64_t session, const std::string& key, std::uint32_t delayMs, bool second, int left);

    // Called with lock held; add what to report to events and logs.
    int LoginResultLocked(const std::string& user, const std::string& password);
    void ChangeOnlineLocked(SiteObject& object, bool online, Events& events, std::vector<std::string>& logs);
    void AppendStateEventLocked(const SiteObject& object, Events& events) const;
    void SetStreamsPausedLocked(const std::string& deviceId, bool paused, Events& events,
                                std::vector<std::string>& logs);
    void UpdateShownLocked(std::int32_t windowId);
    void RemoveStreamsLocked(const std::function<bool(const SimStream&)>& match,
                             std::vector<std::unique_ptr<SimStream>>& removed);
    SiteObject* FindObjectLocked(std::string_view kind, std::string_view id);
    const setvane::DeviceInfo* FindDeviceLocked(const std::string& deviceId) const;
    // The decoder's starting window count; online tells whether it is an on-line "NVD" device.
    int DecoderWindowsLocked(const std::string& decoderId, bool* online);
    // What a recording of the channel is of: the device, the channel labelled as playback, its
    // picture, and the device's vendor kind.
    recording::RecordingInfo RecordingInfoLocked(const setvane::DeviceInfo& device, const setvane::ChannelInfo& channel,
                                                 std::int64_t beginMs) const;
    std::string PlatformStoreLocked() const;
    // 0, or the refusal of a search or a play of the channel.
    int CheckPlaybackRightLocked(const std::string& deviceId, int channel, const setvane::DeviceInfo** device,
                                 const setvane::ChannelInfo** channelInfo);
    PlaybackStream* FindPlaybackLocked(std::int32_t windowId);
    RecordWindow RecordWindowLocked() const;
    std::string DeviceNameLocked(const std::string& deviceId) const;
    void BuildSessionLocked(const std::string& user);
    LogicStreamInfo StreamInfoLocked(const SimStream& stream) const;
    int CopyStreamsLocked(const std::function<bool(const SimStream&)>& match, LogicStreamInfo** list, int* count);
    int TargetOfLocked(const std::string& id);
    bool ChannelExistsLocked(const std::string& deviceId, int channel) const;
    // What a plan or local recording of a channel into the file may not start for; 0 when it may.
    int RecordStartRefusalLocked(const std::string& deviceId, int channel, const std::string& file,
                                 bool alreadyRecording);
    // What a talk with the device channel may not start for; 0 when it may.
    int TalkRefusalLocked(const std::string& deviceId, int channel);
    void CountRequestLocked(int code);
    bool HostHasZoneLocked(const std::string& hostId, int zone) const;
    bool IdmsHasChannelLocked(const std::string& idmsId, int channel) const;
    bool HostArmedLocked(const std::string& hostId, int zone) const;
    bool AlarmReportableLocked(const AlarmKey& key) const;
    // The key of an input of the site; false when the source, code or channel is not the site's.
    bool AlarmKeyOfLocked(const std::string& id, int code, int channel, AlarmKey& key);
    // An input of the site starts or ends; -1 when the source or code is not the site's.
    int SetAlarmInputLocked(const std::string& id, int code, int channel, bool started, Events& events,
                            std::vector<std::string>& logs);
    void ReportAlarmLocked(const AlarmKey& key, bool started, Events& events, std::vector<std::string>& logs);
    void ReportPendingAlarmsLocked(Events& events, std::vector<std::string>& logs);
    void AppendHostNoticeLocked(const std::string& hostId, int zone, int bypassFlag, Events& events) const;

    EventLoop loop;
    // The decoders keep their own lock; the site's lock is never held while it is taken.
    DecoderSite decoderSite;
    std::atomic<std::uint64_t> framesRendered{0};
    std::atomic<int> storageFullNotices{0};

    mutable std::mutex lock;
    // All below guarded by lock.
    CorvexEventCallbackFunc callback = nullptr;
    void* callbackUser = nullptr;
    bool shutDown = false;
    std::string adminFolder;
    // The numbers of the devices the program's login handed over (SetDeviceEntry), and of those
    // of a list still arriving: the session is built from the site's own records of them.
    std::vector<int> deviceEntries;
    std::vector<int> pendingEntries;
    struct ServerEntry {
        std::string address;
        int first = 0;
        int second = 0;
        bool enabled = false;
    } serverEntries[6];
    bool loginPending = false;
    bool loggedIn = false;
    std::uint64_t session = 0;  // raised by every login and shut-down, so older jobs see they are stale
    std::string userName;
    setvane::AdminStore store;
    const setvane::UserInfo* user = nullptr;  // into store
    SiteBehaviour behaviour;
    std::map<std::string, SiteObject> objects;  // keyed "Kind id"
    // The same objects by key, for the look-ups the trees make of every device: rebuilt with
    // objects, never kept across a change of it.
    std::unordered_map<std::string, SiteObject*> objectIndex;
    // Where a look-up puts its key together (the alarm centre asks about every cell of a large site).
    std::string lookupKey;
    std::vector<std::unique_ptr<SimStream>> streams;  // in open order
    std::map<std::int32_t, std::unique_ptr<PlaybackStream>> playbacks;  // by window; not live streams
    // Slice windows holding the still of their slice's begin, and the zoom windows showing one.
    struct SliceStill {
        recording::PatternLabel label;
        std::int64_t timeMs = 0;
        int width = 0;
        int height = 0;
    };
    std::map<std::int32_t, SliceStill> sliceStills;   // by slice window
    std::map<std::int32_t, std::int32_t> sliceZooms;  // zoom window -> slice window
    std::set<AlarmKey> armed;  // channel -1 with code 2 and target 2: a whole alarm host
    std::map<AlarmKey, AlarmOccurrence> alarms;
    std::set<ChannelKey> bypassedZones;
    // iDms alarms reported so far: each one's access-control content follows from its number.
    int idmsAlarmSerial = 0;
    std::map<ChannelKey, ChannelRecording, ChannelKeyLess> recordings;
    // Record downloads, one per device channel.
    struct RecordDownload {
        std::uint64_t serial = 0;
        std::int32_t word = 0;  // the request's queue index and key, given back in every answer
        std::string path;       // native
        recording::RecordingInfo info;
        std::int64_t lengthMs = 0;
        std::uint64_t total = 0;
        std::uint64_t received = 0;
    };
    std::map<ChannelKey, RecordDownload> downloads;
    std::uint64_t nextDownloadSerial = 0;
    // The program's update: the package being fetched, the bytes so far; a new start or a stop
    // raises the serial, so the jobs of an older download see they are stale.
    UpdatePackage updatePackage;
    std::int64_t updateDone = 0;
    bool updateRunning = false;
    std::uint64_t updateSerial = 0;
    // Picture adjustments by (device id, channel), shared with the channel's stream workers.
    std::map<std::pair<std::string, int>, std::shared_ptr<SharedVideoColour>> videoColours;
    std::shared_ptr<SharedVideoColour> VideoColourLocked(const std::string& deviceId, int channel);
    // The cameras of the session's PTZ channels, made on first use from the site file.
    std::map<ChannelKey, std::shared_ptr<PtzChannel>> ptzChannels;
    // Null unless the device is the session's and on line and the channel pans and tilts.
    std::shared_ptr<PtzChannel> PtzChannelLocked(const std::string& deviceId, int channel);
    // The operator's own recordings (206 to 207), apart from the device's plan recordings.
    std::map<ChannelKey, std::unique_ptr<LocalRecording>, ChannelKeyLess> localRecordings;
    // The voice talk (701 to 702) and the talk recording it may carry (210 to 703).
    struct SiteTalk {
        std::string deviceId;
        int channel = 0;
        int deviceLevel = 0;
        std::unique_ptr<LocalRecording> recording;
    };
    std::unique_ptr<SiteTalk> talk;
    // Face detections by channel: the detection value the start answered and the faces so far.
    struct FaceDetection {
        std::int32_t detection = 0;
        int faces = 0;
    };
    std::map<ChannelKey, FaceDetection> faceDetections;
    std::uint32_t faceDetectionSerial = 0;
    // Requests the site took without answering them, by code, and the Tunnel texts of 901 and 907.
    std::map<int, int> requestCounts;
    std::map<int, std::vector<std::string>> tunnelTexts;
    std::vector<CorvexAlarmCentreDelivery> alarmCentreJournal;
    int transportMode = 0;
    int soundWindow = 0;
    std::string faceDatabase;
    int matrixSends = 0;
    std::string lastMatrixServer;
    std::array<BYTE, 32> lastMatrixMask{};
};

constexpr int kQualityReportSize = 228 + 4 * 64;
constexpr int kDeviceStatusSize = 812;

// How long a device stays off line after a reboot request.
constexpr int kRebootSeconds = 30;

}  // namespace corvex
