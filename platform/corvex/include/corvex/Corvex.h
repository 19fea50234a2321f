#pragma once
// The outside device-logic library as the program links it: one interface object, ICorvex, the
// fixed-size records that cross its boundary, and the library's exported functions.
// Texts are 8-bit ANSI (UTF-8 here) unless said otherwise; window ids are the video grid's pane
// handles. Heap parts inside records and the lists the queries return come from NewMemory and are
// freed with DeleteMemory by the side that consumes them; inside a record such a part travels as a
// 32-bit handle of the platform's handle table (win/Handles.h).

#include "win/Types.h"

#include <cstddef>
#include <cstdint>

// Organisation nodes are the program's own classes; the library fills a tree of them. This is the
// one place platform/ reaches up into the program (model/FL*.h), and the only one allowed.
class CFLOrganization;

// The one record of the interface, in both directions: requests go out through PostCommand, answers
// and device events come back through the event callback with the code of the request. Every
// sender zero-fills all 1840 bytes first; a field a code does not use stays 0.
struct alignas(8) LogicCommand {
    std::int32_t code;
    std::int32_t kind;       // window kind of video requests; request tag of 501, 502, 513
    std::int32_t value;      // window id of a request; result code or state word of an event
    std::int32_t channel;    // channel, or a second state word
    std::int32_t part1;      // heap part handle or a number
    std::int32_t part2;      // further heap part handle or number
    std::int32_t word24;
    std::int32_t word28;
    std::int64_t wide32;     // stream (0 main, 1 sub), play handle or channel
    std::int64_t wide40;     // window id of video events, item count of lists
    char deviceId[256];
    char secondText[768];    // file path or name
    char thirdText[768];     // operation-log text (UTF-8) or report markers
};
static_assert(sizeof(LogicCommand) == 1840);
static_assert(alignof(LogicCommand) == 8);
static_assert(offsetof(LogicCommand, code) == 0);
static_assert(offsetof(LogicCommand, kind) == 4);
static_assert(offsetof(LogicCommand, value) == 8);
static_assert(offsetof(LogicCommand, channel) == 12);
static_assert(offsetof(LogicCommand, part1) == 16);
static_assert(offsetof(LogicCommand, part2) == 20);
static_assert(offsetof(LogicCommand, word24) == 24);
static_assert(offsetof(LogicCommand, word28) == 28);
static_assert(offsetof(LogicCommand, wide32) == 32);
static_assert(offsetof(LogicCommand, wide40) == 40);
static_assert(offsetof(LogicCommand, deviceId) == 48);
static_assert(offsetof(LogicCommand, secondText) == 304);
static_assert(offsetof(LogicCommand, thirdText) == 1072);

// One stream the library plays, as its stream lists hand it out.
struct LogicStreamInfo {
    char deviceId[32];
    std::int32_t channel;
    std::int32_t stream;       // its first byte: non-zero main stream, zero sub-stream
    std::int32_t windowId;
    std::int32_t state;        // 1 = playing
    std::int32_t purposeMask;  // 1 operator, 4 task or plan, 8 alarm linkage
};
static_assert(sizeof(LogicStreamInfo) == 52);
static_assert(offsetof(LogicStreamInfo, channel) == 32);
static_assert(offsetof(LogicStreamInfo, stream) == 36);
static_assert(offsetof(LogicStreamInfo, windowId) == 40);
static_assert(offsetof(LogicStreamInfo, state) == 44);
static_assert(offsetof(LogicStreamInfo, purposeMask) == 48);

// One record file a search (501) finds; the replies carry arrays of them.
struct LogicRecordFile {
    std::uint8_t source;      // 1 all, 2 device, 3 platform
    std::uint8_t recordType;  // 2 external alarm, 3 motion, 4 manual, 5 card, 6 normal, 7 video loss, 8 cover
    std::uint8_t reserved[2];
    std::int32_t beginTime;   // seconds since 1970
    std::int32_t endTime;
    char vendorCode[64];      // "dahua", "hik", ... of the recording device
    std::int32_t fileLength;  // KB
    std::uint8_t reserved2[48];
    char fileName[512];       // the device's own name of the file, or the platform store's path
};
static_assert(sizeof(LogicRecordFile) == 640);
static_assert(offsetof(LogicRecordFile, beginTime) == 4);
static_assert(offsetof(LogicRecordFile, endTime) == 8);
static_assert(offsetof(LogicRecordFile, vendorCode) == 12);
static_assert(offsetof(LogicRecordFile, fileLength) == 76);
static_assert(offsetof(LogicRecordFile, fileName) == 128);

// The recording status of one channel stream; the caller zero-fills it before each query.
struct alignas(8) LogicChannelStatus {
    BYTE reserved[40];
    std::int32_t recordType;      // 3 or more: a timed recording with a duration
    std::int32_t recording;       // above 0 while the channel records
    std::int32_t durationMinutes;
    std::int32_t reserved2;
    std::int64_t timedStart;      // seconds since 1970; 0 or less = none
    std::int64_t fileStart;       // start of the current record file, seconds since 1970
};
static_assert(sizeof(LogicChannelStatus) == 72);
static_assert(offsetof(LogicChannelStatus, recordType) == 40);
static_assert(offsetof(LogicChannelStatus, recording) == 44);
static_assert(offsetof(LogicChannelStatus, durationMinutes) == 48);
static_assert(offsetof(LogicChannelStatus, timedStart) == 56);
static_assert(offsetof(LogicChannelStatus, fileStart) == 64);

// Arming or disarming one alarm code of one source, or bypassing an alarm-host zone.
struct AlarmArmRequest {
    char sourceId[32];
    std::int32_t channel;    // -1 for a whole alarm host; the zone of a bypass
    std::int32_t alarmCode;  // -1 in a zone bypass
    std::int32_t target;     // 1 device, 2 alarm host, 3 iDms
    std::uint8_t enable;
    std::uint8_t reserved[3];
};
static_assert(sizeof(AlarmArmRequest) == 48);
static_assert(offsetof(AlarmArmRequest, channel) == 32);
static_assert(offsetof(AlarmArmRequest, alarmCode) == 36);
static_assert(offsetof(AlarmArmRequest, target) == 40);
static_assert(offsetof(AlarmArmRequest, enable) == 44);

// Size of one entry of the LAN device search.
constexpr int kLanDeviceEntrySize = 196;

// Called on the library's threads for every event; the record is valid during the call only.
using CorvexEventCallbackFunc = int (*)(LogicCommand* record, void* user);
// Called on the library's threads with one log text (key=value lines).
using CorvexLogCallbackFunc = void (*)(void* user, const char* text, void* reserved);

// The operations in the order of the library's table. Results: 0 (or more) answered/succeeded,
// negative failed, unless an operation says otherwise.
class ICorvex {
public:
    /*  1 */ virtual int SetEventCallback(CorvexEventCallbackFunc callback, void* user) = 0;
    /*  2 */ virtual void Shutdown() = 0;
    // The library copies what it needs during the call; the caller keeps the record.
    /*  3 */ virtual int PostCommand(const LogicCommand* record) = 0;
    /*  4 */ virtual bool IsReady() = 0;
    /*  5 */ virtual int IsOperationBlocked() = 0;
    /*  6 */ virtual int CopyOrganization(CFLOrganization* root) = 0;
    /*  7 */ virtual int GetDeviceOnlineState(const char* deviceId, int* state) = 0;
    /*  9 */ virtual int GetServerOnlineState(const char* serverId, int* state) = 0;
    /* 11 */ virtual int GetAlarmHostOnlineState(const char* hostId, int* state) = 0;
    /* 13 */ virtual int GetIdmsOnlineState(const char* idmsId, int channel, int* state) = 0;
    // The lists are NewMemory blocks of *count entries; the caller frees them with DeleteMemory.
    /* 16 */ virtual int GetWindowStreams(int windowId, LogicStreamInfo** list, int* count) = 0;
    /* 17 */ virtual int GetChannelStreams(const char* deviceId, int channel, int streamFlag,
                                           LogicStreamInfo** list, int* count) = 0;
    /* 18 */ virtual int GetAllStreams(LogicStreamInfo** list, int* count) = 0;
    /* 19 */ virtual int GetStreamByteRate(const char* deviceId, int channel, int streamFlag,
                                           int* bytesPerSecond) = 0;
    /* 20 */ virtual int GetVideoColor(const char* deviceId, int channel, int* brightness, int* contrast,
                                       int* saturation, int* hue) = 0;
    /* 21 */ virtual int SetVideoColor(const char* deviceId, int channel, int brightness, int contrast,
                                       int saturation, int hue) = 0;
    /* 23 */ virtual int GetRecordState(const char* deviceId, int channel, int streamFlag) = 0;
    // 0 automatic, 1 UDP, 2 TCP.
    /* 24 */ virtual int SetTransportMode(int mode) = 0;
    /* 25 */ virtual int GetTransportMode() = 0;
    /* 26 */ virtual double GetLoadFraction() = 0;
    /* 29 */ virtual int OpenSound(int windowId) = 0;
    /* 30 */ virtual int CloseSound() = 0;
    // Level 0..65535.
    /* 32 */ virtual int SetPlaybackVolume(int windowId, int level) = 0;
    /* 33 */ virtual int PlaybackFaster(int windowId) = 0;
    /* 34 */ virtual int PlaybackSlower(int windowId) = 0;
    /* 35 */ virtual int PlaybackResume(int windowId) = 0;
    /* 36 */ virtual int PlaybackStepFrame(int windowId, int reserved) = 0;
    /* 38 */ virtual int CapturePlaybackPicture(int windowId, const char* path) = 0;
    /* 39 */ virtual int ClearAlarmArming() = 0;
    /* 41 */ virtual int SetAlarmArming(const AlarmArmRequest* request, int flag) = 0;
    // Source kind: 1 device, 2 alarm host, 3 iDms. Out 1 when armed / active (active, channel < 0: on any channel).
    /* 42 */ virtual int GetAlarmArmed(const char* sourceId, int channel, int alarmType, BYTE* armed,
                                       int sourceKind) = 0;
    /* 44 */ virtual int GetAlarmActive(const char* sourceId, int channel, int alarmType, BYTE* active,
                                        int sourceKind) = 0;
    /* 46 */ virtual int SetAlarmHostArming(const AlarmArmRequest* request, int flag) = 0;
    /* 47 */ virtual int GetAlarmHostArmed(const char* hostId, int zone, int alarmType, BYTE* bypassed) = 0;
    // The selection record begins with the host id, char[32].
    /* 50 */ virtual int ClearAlarmHost(const void* selection) = 0;
    /* 51 */ virtual int ConfirmAlarm(const char* sourceId, int channel, int alarmType) = 0;
    // mainStream: 1 main, 0 sub.
    /* 52 */ virtual bool IsChannelStreamOpen(const char* deviceId, int channel, int mainStream) = 0;
    /* 53 */ virtual bool IsDeviceLoggedIn(const char* deviceId) = 0;
    /* 54 */ virtual bool IsDeviceRebooting(const char* deviceId) = 0;
    // login: 1 log in, 0 log out.
    /* 55 */ virtual int SetDeviceLogin(const char* deviceId, int login) = 0;
    /* 56 */ virtual int RefreshDeviceState(const char* deviceId) = 0;
    /* 57 */ virtual int SetAdminDataPath(const char* path) = 0;
    // A null record with flag 1 and everything else 0 hands over an empty device list.
    /* 58 */ virtual int SetDeviceEntry(const void* loginPart, int index, int lastIndex, int flag,
                                        int reserved) = 0;
    /* 59 */ virtual int SetServerEntry(const char* address, int first, int second, int index, int lastIndex,
                                        int enabled) = 0;
    // A null id asks for the overall status; false then means no status record will come.
    /* 60 */ virtual bool RequestDeviceStatus(const char* deviceId) = 0;
    /* 63 */ virtual int SetFaceDatabase(const char* address, int port, const char* name, const char* user,
                                         const char* password, const char* path, int maxFaceSize,
                                         int minFaceSize, int faceConfidence, int eyeConfidence) = 0;
    /* 64 */ virtual bool GetWindowChannelFlag(const char* deviceId, int channel, int windowId) = 0;
    /* 65 */ virtual int SearchLanDevices(const char* kind) = 0;
    // Fills count entries of kLanDeviceEntrySize bytes.
    /* 66 */ virtual int GetLanDevices(const char* kind, void* entries, int count) = 0;
    /* 67 */ virtual int GetChannelStreamStatus(const char* deviceId, int channel, int streamFlag,
                                                LogicChannelStatus* status) = 0;
    /* 68 */ virtual int SetChannelMarkTime(const char* deviceId, int channel, int flag, std::int64_t time) = 0;
    // Text up to 81920 bytes.
    /* 69 */ virtual int SendDecoderText(const char* decoderId, const char* text) = 0;
    /* 70 */ virtual int GetVideoSize(const char* deviceId, int channel, int streamFlag, int* first, int* second,
                                      int* third) = 0;
    // 0 or more: reply holds a zero-terminated text.
    /* 72 */ virtual int QueryDecoder(const char* decoderId, const char* request, int requestSize, char* reply,
                                      int replySize) = 0;

protected:
    // Destroyed only through DeleteCorvex.
    ~ICorvex() = default;
};

int InitCorvex();
ICorvex* CreateCorvex();
void DeleteCorvex(ICorvex* corvex);
void UnInitCorvex();

// A zero-filled block of size bytes (null for a negative size); freed with DeleteMemory.
void* NewMemory(int size);
void DeleteMemory(void* block);

void SetLogCallbackFunc(CorvexLogCallbackFunc callback, void* user);
