/*
 * Declares the calls, structures and codes that a caller shares with the simulated recorder. A
 * caller logs in and gets a positive handle, then passes it to the live, playback, talk,
 * configuration and state calls; the streams started that way have handles of their own, which
 * their stop calls take. The packed structures are copied as raw bytes through void pointers with
 * a size, so their layout is part of the contract. Failures are reported by the return value, with
 * the reason kept for WrenDev_GetLastError. The functions in wrendev_test act on the same device
 * and handles from the test's side.
 */
#pragma once
// Stand-in of the first vendor's network SDK: a simulated device behind the vendor's calls, and
// the controls a test uses to script it, read what it was asked and fire its callbacks.

#include "win/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#define WRENDEV_API extern "C" __attribute__((visibility("default")))

#pragma pack(push, 4)

// Local wall-clock fields without a time zone, so the implementation converts through the
// platform's time zone in both directions.
struct WrenDevTime {
    std::int32_t year, month, day, hour, minute, second;
};

// All members are single bytes, so the size is 48 + 5 = 53 with no padding. A login fills counts
// in the order alarm inputs, alarm outputs, disks, device type, channels.
struct WrenDevDeviceBlock {
    char identity[48];
    std::uint8_t counts[5];
};

// WrenDev_QueryRecords fills these and WrenDev_PlaybackByFile takes one back. Playback checks the
// channel and derives its length from start and end; the file name plays no part in it.
struct WrenDevRecordEntry {
    std::int32_t channel;
    char fileName[128];
    std::uint32_t fileLength;
    WrenDevTime start;
    WrenDevTime end;
    std::uint32_t drive;
    std::uint32_t cluster;
    // Copied from the simulated record's kind: 1 regular, 2 alarm, 3 motion.
    std::int32_t type;
};

struct WrenDevDiskEntry {
    std::uint32_t capacity;
    std::uint32_t freeSpace;
    std::uint32_t state;  // 1 normal, 2 faulty
};

// The size is fixed at 4 + 32 * 12 = 388 bytes, however many disks count announces. Entries from
// count onwards are zero.
struct WrenDevDiskReply {
    std::uint32_t count;
    WrenDevDiskEntry disks[32];
};

struct WrenDevTalkFormat {
    std::int32_t encodeType;
    std::int32_t word2;
    std::int32_t word3;
    std::uint8_t extra[64];
};

// The size is 4 + 64 * 76 + 64 = 4932 bytes, and a caller must offer all of it even though only
// the first count formats carry data.
struct WrenDevTalkFormatList {
    std::int32_t count;
    WrenDevTalkFormat formats[64];
    std::uint8_t reserved[64];
};

// The reserved blocks hold the later fields in place: 32 + 4 + 4 + 136 puts deviceType at offset
// 176.
struct WrenDevDeviceConfig {
    char name[32];
    std::int32_t version1;
    std::int32_t version2;
    std::uint8_t reserved1[136];
    std::uint8_t deviceType;
    std::uint8_t reserved2[63];
};

// On writing, the channel argument of WrenDev_SetConfig selects the channel, not the field in
// here.
struct WrenDevChannelConfig {
    std::int32_t channel;
    char name[32];
    std::uint8_t reserved[304];
};

struct WrenDevRecordPeriod {
    std::int32_t flags;  // 1, 2, 4: the kinds of recording the period makes
    // The simulated device fills these with the day index, the period index, and then two pairs of
    // numbers for the start and the end of the period.
    std::int32_t times[6];
};

// Seven days of six periods each: 4 + 42 * 28 + 4 = 1184 bytes.
struct WrenDevRecordConfig {
    std::int32_t channel;
    WrenDevRecordPeriod periods[7][6];
    std::uint8_t reserved[4];
};

// Used in both directions: WrenDev_ControlIo reads one entry to set an output, and
// WrenDev_QueryIoState writes one per input, numbered from 0.
struct WrenDevIoEntry {
    std::uint16_t number;
    std::uint16_t state;
};

#pragma pack(pop)

// These checks pin the binary layout. Changing a field, its order or the packing stops the build
// here instead of shifting data between caller and device.
static_assert(sizeof(WrenDevTime) == 24);
static_assert(sizeof(WrenDevDeviceBlock) == 53);
static_assert(sizeof(WrenDevRecordEntry) == 196);
// The offsets add up from the front: 4 + 128 = 132 for fileLength, 136 for start, 160 for end, 184
// for drive, 188 for cluster and 192 for type.
static_assert(offsetof(WrenDevRecordEntry, fileLength) == 132 && offsetof(WrenDevRecordEntry, start) == 136);
static_assert(offsetof(WrenDevRecordEntry, end) == 160 && offsetof(WrenDevRecordEntry, drive) == 184);
static_assert(offsetof(WrenDevRecordEntry, cluster) == 188 && offsetof(WrenDevRecordEntry, type) == 192);
static_assert(sizeof(WrenDevDiskReply) == 388);
static_assert(sizeof(WrenDevTalkFormat) == 76);
static_assert(sizeof(WrenDevTalkFormatList) == 4932);
static_assert(sizeof(WrenDevDeviceConfig) == 240);
static_assert(offsetof(WrenDevDeviceConfig, version2) == 36 && offsetof(WrenDevDeviceConfig, deviceType) == 176);
static_assert(sizeof(WrenDevChannelConfig) == 340 && offsetof(WrenDevChannelConfig, name) == 4);
static_assert(sizeof(WrenDevRecordPeriod) == 28);
static_assert(sizeof(WrenDevRecordConfig) == 1184 && offsetof(WrenDevRecordConfig, periods) == 4);

// Must stay equal to sizeof(WrenDevDeviceBlock), which is asserted against the same literal above.
constexpr std::size_t kWrenDeviceBlockSize = 53;

// Device-state commands.
constexpr std::int32_t WRENDEV_STATE_RECORDING = 3;
// Needs room for a whole WrenDevDiskReply, otherwise the query fails.
constexpr std::int32_t WRENDEV_STATE_DISKS = 4;
// Answers with a 4-byte integer, which a test sets through SetProtocolVersion.
constexpr std::int32_t WRENDEV_STATE_PROTOCOL = 8;
// Needs room for a whole WrenDevTalkFormatList, otherwise the query fails.
constexpr std::int32_t WRENDEV_STATE_TALK_FORMATS = 9;
// Configuration commands.
constexpr std::int32_t WRENDEV_CONFIG_DEVICE = 1;
constexpr std::int32_t WRENDEV_CONFIG_CHANNEL = 3;
constexpr std::int32_t WRENDEV_CONFIG_RECORD = 5;
// Talk parameters.
constexpr std::int32_t WRENDEV_TALK_MODE = 1;
constexpr std::int32_t WRENDEV_TALK_FORMAT = 2;
// Alarm commands of the message callback.
constexpr std::int32_t WRENDEV_ALARM_INPUT = 0x2101;
// The one alarm the simulated device also raises on its own, once per alarm period while a login
// listens. The others arrive only through FireAlarm.
constexpr std::int32_t WRENDEV_ALARM_MOTION = 0x2102;
constexpr std::int32_t WRENDEV_ALARM_VIDEO_LOSS = 0x2103;
constexpr std::int32_t WRENDEV_ALARM_TAMPER = 0x2104;
constexpr std::int32_t WRENDEV_ALARM_DISK_FULL = 0x2106;
constexpr std::int32_t WRENDEV_ALARM_DISK_ERROR = 0x2107;
// Last errors.
constexpr DWORD WRENDEV_ERROR_NETWORK = 0x80000001u;
constexpr DWORD WRENDEV_ERROR_INVALID_HANDLE = 0x80000004u;
// Also the answer to an unsupported command and to a picture file that can't be written.
constexpr DWORD WRENDEV_ERROR_INVALID_ARGUMENT = 0x80000007u;
constexpr DWORD WRENDEV_ERROR_PASSWORD = 0x80000064u;
constexpr DWORD WRENDEV_ERROR_USER = 0x80000065u;
constexpr DWORD WRENDEV_ERROR_TIMEOUT = 0x80000066u;
constexpr DWORD WRENDEV_ERROR_RELOGIN = 0x80000067u;
constexpr DWORD WRENDEV_ERROR_LOCKED = 0x80000068u;
constexpr DWORD WRENDEV_ERROR_BLACKLIST = 0x80000069u;
// Live data types: 0 is the device's own stream.
constexpr DWORD WRENDEV_DATA_STREAM = 0;

using WrenDevDisconnectCallback = void (*)(std::int32_t login, const char* address, std::int32_t port, DWORD user);
using WrenDevDataCallback = std::int32_t (*)(std::int32_t handle, DWORD dataType, BYTE* buffer, DWORD length,
                                             DWORD user);
using WrenDevPositionCallback = void (*)(std::int32_t handle, DWORD total, DWORD position, DWORD user);
using WrenDevTalkCallback = void (*)(std::int32_t handle, char* buffer, DWORD length, BYTE flag, DWORD user);
using WrenDevMessageCallback = BOOL (*)(std::int32_t command, std::int32_t login, char* buffer, DWORD length,
                                        const char* address, std::int32_t port, DWORD user);

WRENDEV_API BOOL WrenDev_Init(WrenDevDisconnectCallback callback, DWORD user);
WRENDEV_API void WrenDev_Cleanup();
WRENDEV_API DWORD WrenDev_GetLastError();
// Returns a handle of 1 or more, or 0 on refusal. The device block is optional and is filled only
// when the device accepts the login.
WRENDEV_API std::int32_t WrenDev_LoginEx(const char* address, std::uint16_t port, const char* user,
                                         const char* password, std::int32_t mode, void* reserved,
                                         WrenDevDeviceBlock* device, std::int32_t* errorDetail);
WRENDEV_API BOOL WrenDev_Logout(std::int32_t login);
WRENDEV_API void WrenDev_SetMessageCallback(WrenDevMessageCallback callback, DWORD user);
WRENDEV_API BOOL WrenDev_StartAlarmListen(std::int32_t login);
WRENDEV_API BOOL WrenDev_StartAlarmListenEx(std::int32_t login);
WRENDEV_API BOOL WrenDev_StopAlarmListen(std::int32_t login);
WRENDEV_API std::int32_t WrenDev_StartLive(std::int32_t login, std::int32_t channel, HWND window,
                                           std::int32_t playType);
WRENDEV_API BOOL WrenDev_StopLive(std::int32_t handle);
// Frames start to flow with WrenDev_StartLive, so those that fall due before this call are not
// delivered.
WRENDEV_API BOOL WrenDev_SetLiveDataCallback(std::int32_t handle, WrenDevDataCallback callback, DWORD user);
WRENDEV_API BOOL WrenDev_CapturePicture(std::int32_t handle, const char* fileName);
// The buffer size is in bytes, not entries. The count is the number of matches and can exceed what
// the buffer holds.
WRENDEV_API BOOL WrenDev_QueryRecords(std::int32_t login, std::int32_t channel, std::int32_t type,
                                      const WrenDevTime* start, const WrenDevTime* end, void* cardId,
                                      WrenDevRecordEntry* entries, std::int32_t bufferSize, std::int32_t* count,
                                      std::int32_t waitMs, BYTE flag);
WRENDEV_API BOOL WrenDev_PausePlayback(std::int32_t handle, BYTE pause);
// The offset is in seconds from the start of the playback. The time argument is only journaled.
WRENDEV_API BOOL WrenDev_SeekPlayback(std::int32_t handle, std::int32_t time, std::int32_t offset);
WRENDEV_API BOOL WrenDev_StopPlayback(std::int32_t handle);
WRENDEV_API BOOL WrenDev_GetDeviceTime(std::int32_t login, WrenDevTime* time, std::int32_t waitMs);
WRENDEV_API BOOL WrenDev_SetDeviceTime(std::int32_t login, const WrenDevTime* time);
WRENDEV_API BOOL WrenDev_ResolveByNameServer(const char* serverAddress, std::int32_t serverPort,
                                             const char* serial, void* addressOut, std::int32_t addressSize,
                                             void* portOut, std::int32_t reserved);
WRENDEV_API BOOL WrenDev_MakeKeyFrame(std::int32_t login, std::int32_t channel, std::int32_t stream);
WRENDEV_API BOOL WrenDev_GetConfig(std::int32_t login, std::int32_t command, std::int32_t channel, void* buffer,
                                   std::int32_t size, std::int32_t* returned, std::int32_t waitMs);
WRENDEV_API BOOL WrenDev_SetConfig(std::int32_t login, std::int32_t command, std::int32_t channel,
                                   const void* buffer, std::int32_t size, std::int32_t waitMs);
WRENDEV_API BOOL WrenDev_ControlIo(std::int32_t login, std::int32_t type, const void* block, std::int32_t size);
// Unlike in WrenDev_GetConfig, the returned pointer is required here, because it carries the
// number of entries written.
WRENDEV_API BOOL WrenDev_QueryIoState(std::int32_t login, std::int32_t type, void* buffer, std::int32_t size,
                                      std::int32_t* returned, std::int32_t waitMs);
WRENDEV_API BOOL WrenDev_Reboot(std::int32_t login);
WRENDEV_API BOOL WrenDev_QueryDeviceState(std::int32_t login, std::int32_t command, void* buffer,
                                          std::int32_t size, std::int32_t* returned, std::int32_t waitMs);
WRENDEV_API std::int32_t WrenDev_PlaybackByFile(std::int32_t login, const WrenDevRecordEntry* record, HWND window,
                                                WrenDevPositionCallback position, DWORD positionUser,
                                                WrenDevDataCallback data, DWORD dataUser);
WRENDEV_API std::int32_t WrenDev_PlaybackByTime(std::int32_t login, std::int32_t channel, const WrenDevTime* start,
                                                const WrenDevTime* end, HWND window,
                                                WrenDevPositionCallback position, DWORD positionUser,
                                                WrenDevDataCallback data, DWORD dataUser);
WRENDEV_API std::int32_t WrenDev_StartTalk(std::int32_t login, WrenDevTalkCallback callback, DWORD user);
// Returns the number of bytes taken, or -1 on failure, since 0 is a valid length.
WRENDEV_API std::int32_t WrenDev_SendTalk(std::int32_t handle, const char* data, DWORD length);
WRENDEV_API BOOL WrenDev_StopTalk(std::int32_t handle);
WRENDEV_API BOOL WrenDev_PtzControl(std::int32_t login, std::int32_t channel, std::int32_t command,
                                    std::int32_t param1, std::int32_t param2, std::int32_t param3, BYTE stop);
WRENDEV_API BOOL WrenDev_SetTalkParameter(std::int32_t login, std::int32_t kind, void* parameter);

namespace vendor_sim {
class TestDouble;
class SimDevice;
}

// The test side of the stand-in. Every function name of the journal and the scripts is the
// vendor function's name without its prefix ("LoginEx", "StartLive", ...).
namespace wrendev_test {
// Refers to the one process-wide object, so scripts set here apply to logins on all threads until
// they are used up or Reset is called.
__attribute__((visibility("default"))) vendor_sim::TestDouble& Double();
__attribute__((visibility("default"))) vendor_sim::SimDevice& Device();
// Stops every stream and forgets every login, callback and script.
__attribute__((visibility("default"))) void Reset();
__attribute__((visibility("default"))) void SetProtocolVersion(std::int32_t version);
// The next login is refused with this last error and error detail.
__attribute__((visibility("default"))) void ScriptLoginRefusal(DWORD error, std::int32_t detail);
// Only calls the callback; the login stays registered and can still be used.
__attribute__((visibility("default"))) void FireDisconnect(std::int32_t login);
// Returns what the message callback returned, or FALSE when none is set.
__attribute__((visibility("default"))) BOOL FireAlarm(std::int32_t command, std::int32_t login,
                                                      std::vector<char> buffer);
__attribute__((visibility("default"))) void FireLiveData(std::int32_t handle, DWORD dataType,
                                                         std::vector<std::uint8_t> data);
// Returns what the data callback returned, or -1 when the handle is unknown or has no data
// callback.
__attribute__((visibility("default"))) std::int32_t FirePlaybackData(std::int32_t handle, DWORD dataType,
                                                                     std::vector<std::uint8_t> data);
__attribute__((visibility("default"))) void FirePlaybackPosition(std::int32_t handle, DWORD total,
                                                                 DWORD position);
__attribute__((visibility("default"))) void FireTalkData(std::int32_t handle, std::vector<char> data, BYTE flag);
// True for a live, playback or talk handle from its start until its stop call, even if a playback
// has already run out of frames.
__attribute__((visibility("default"))) bool IsStreaming(std::int32_t handle);
__attribute__((visibility("default"))) bool IsPaused(std::int32_t handle);
}  // namespace wrendev_test
