/*
 * Declares the C interface of a DVR network SDK together with the binary layout of the blocks that
 * cross it. A caller logs in, uses the login handle to open live streams, playbacks, searches,
 * voice and alarm channels, and closes each by its own handle; media and alarms come back through
 * callbacks that carry a 32-bit user value. Static asserts pin the block layouts, and the
 * constants name the codes used in blocks and return values. The finchdev_test functions at the
 * end script the simulation and fire callbacks on demand.
 */
#pragma once
// Stand-in of the DVR network SDK under the second plug-in: a simulated device behind the vendor's
// calls, and the controls a test uses to script it, read what it was asked and fire its callbacks.

#include "win/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// C linkage keeps the function names unmangled, and default visibility exports them even from a
// library built with hidden symbols, so callers can look them up by name.
#define FINCHDEV_API extern "C" __attribute__((visibility("default")))

#pragma pack(push, 4)

// Second, minute, hour, 0, day, month - 1, year - 1900.
struct FinchDevDate {
    std::uint8_t second;
    std::uint8_t minute;
    std::uint8_t hour;
    std::uint8_t zero;
    std::uint8_t day;
    std::uint8_t month;
    std::uint16_t year;
};

// Filled by a successful login. Apart from the counts it holds two fixed-length texts, and being
// all bytes it has no padding: 2 + 1 + 1 + 15 + 1 + 8 + 1 + 267 = 296.
struct FinchDevDeviceBlock {
    std::uint8_t reserved0[2];
    std::uint8_t videoInputs;
    std::uint8_t audioInputs;
    char model[15];
    std::uint8_t alarmInputs;
    char serial[8];
    std::uint8_t alarmOutputs;
    std::uint8_t reserved1[267];
};

struct FinchDevLiveBlock {
    std::int32_t channel;
    std::int32_t streamType;
    // Kept at 32 bits even where pointers have 64, as a wider field would change the 12-byte
    // layout.
    std::uint32_t window;  // handle of the window
};

// Passed by value to the frame callback, beside a pointer to length bytes of data. The simulation
// puts the stream's handle in streamId.
struct FinchDevFrameInfo {
    std::uint32_t streamId;
    std::uint32_t channel;
    std::uint32_t frameType;  // 5 stream header, 1 video frame, 2 audio frame
    std::uint32_t length;
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t timestamp;
    std::uint32_t frameIndex;
    std::uint8_t reserved[20];
};

// One search hit. The two dates begin at offsets 8 and 16 and are device-local fields, not
// seconds.
struct FinchDevRecordEntry {
    std::int32_t channel;
    std::int32_t reserved0;
    FinchDevDate start;
    FinchDevDate end;
    std::int32_t type;  // 8 regular, 4 alarm, 2 motion
    std::uint32_t fileSize;
    std::uint32_t reserved1;
};

// Reaches the message callback as a char pointer with a length, so the receiver casts it back;
// type holds one of the FINCHDEV_ALARM constants.
struct FinchDevAlarmBlock {
    std::int32_t type;
    std::int32_t channel;
    std::uint8_t state;
    std::uint8_t reserved0[3];
    std::uint8_t diskState;
    std::uint8_t reserved1[3];
};

struct FinchDevDiskBlock {
    // Counts from 1 in the order in which the disks are listed.
    std::uint8_t number;
    std::uint8_t reserved0[3];
    std::uint16_t state;  // 0 normal, 1 faulty
    std::uint16_t reserved1;
    std::uint32_t capacity;
    std::uint32_t freeSpace;
};

// Answer to FINCHDEV_CONFIG_DEVICE. The caller's buffer must hold all 468 bytes, or the request is
// refused.
struct FinchDevDeviceConfig {
    std::uint8_t reserved0[4];
    std::uint8_t deviceType;
    std::uint8_t reserved1[131];
    char firmware[64];
    char build[64];
    std::uint8_t reserved2[204];
};

// Used both ways with FINCHDEV_CONFIG_CHANNEL: read by FinchDev_GetConfig and written by
// FinchDev_SetConfig.
struct FinchDevChannelConfig {
    std::int32_t channel;
    std::int32_t reserved;
    char name[132];
};

// One device found on the network. Sixteen bytes hold the longest dotted IPv4 address, 15
// characters, and its terminator.
struct FinchDevLanEntry {
    std::int32_t reserved0;
    char name[16];
    char address[16];
    char mask[16];
    char gateway[16];
    char serial[8];
    std::uint16_t port;
    std::uint8_t reserved1[10];
};

#pragma pack(pop)

// The asserts stop the build when an edit moves a field or changes a size. Caller and library are
// compiled apart and share just these bytes, so a mismatch would otherwise appear as wrong values
// at run time.
static_assert(sizeof(FinchDevDate) == 8 && offsetof(FinchDevDate, year) == 6);
static_assert(sizeof(FinchDevDeviceBlock) == 296);
static_assert(offsetof(FinchDevDeviceBlock, videoInputs) == 2 && offsetof(FinchDevDeviceBlock, audioInputs) == 3);
static_assert(offsetof(FinchDevDeviceBlock, alarmInputs) == 19 && offsetof(FinchDevDeviceBlock, alarmOutputs) == 28);
static_assert(sizeof(FinchDevLiveBlock) == 12);
static_assert(sizeof(FinchDevFrameInfo) == 56);
static_assert(offsetof(FinchDevFrameInfo, frameType) == 8 && offsetof(FinchDevFrameInfo, length) == 12);
static_assert(sizeof(FinchDevRecordEntry) == 36);
static_assert(offsetof(FinchDevRecordEntry, start) == 8 && offsetof(FinchDevRecordEntry, end) == 16);
static_assert(offsetof(FinchDevRecordEntry, type) == 24);
static_assert(sizeof(FinchDevAlarmBlock) == 16);
static_assert(offsetof(FinchDevAlarmBlock, state) == 8 && offsetof(FinchDevAlarmBlock, diskState) == 12);
static_assert(sizeof(FinchDevDiskBlock) == 16);
static_assert(offsetof(FinchDevDiskBlock, state) == 4 && offsetof(FinchDevDiskBlock, capacity) == 8);
static_assert(offsetof(FinchDevDiskBlock, freeSpace) == 12);
static_assert(sizeof(FinchDevDeviceConfig) == 468);
static_assert(offsetof(FinchDevDeviceConfig, deviceType) == 4 && offsetof(FinchDevDeviceConfig, firmware) == 136);
static_assert(offsetof(FinchDevDeviceConfig, build) == 200);
static_assert(sizeof(FinchDevChannelConfig) == 140 && offsetof(FinchDevChannelConfig, name) == 8);
static_assert(sizeof(FinchDevLanEntry) == 88);
static_assert(offsetof(FinchDevLanEntry, name) == 4 && offsetof(FinchDevLanEntry, address) == 20);
static_assert(offsetof(FinchDevLanEntry, mask) == 36 && offsetof(FinchDevLanEntry, gateway) == 52);
static_assert(offsetof(FinchDevLanEntry, serial) == 68 && offsetof(FinchDevLanEntry, port) == 76);

constexpr std::uint32_t FINCHDEV_FRAME_HEADER = 5;
constexpr std::uint32_t FINCHDEV_FRAME_VIDEO = 1;
constexpr std::uint32_t FINCHDEV_FRAME_AUDIO = 2;

// FinchDev_FindNextRecord has three outcomes: an entry was written, the list is finished, or -1
// for an error. A loop that tests for one end value alone misses the other.
constexpr std::int32_t FINCHDEV_FIND_FOUND = 85;
constexpr std::int32_t FINCHDEV_FIND_NONE = 86;

// The command decides which block the config calls expect in the buffer. The simulation reads both
// kinds but writes channel configs alone.
constexpr std::int32_t FINCHDEV_CONFIG_DEVICE = 257;
constexpr std::int32_t FINCHDEV_CONFIG_CHANNEL = 769;

constexpr std::int32_t FINCHDEV_PLAY_PAUSE = 0;
constexpr std::int32_t FINCHDEV_PLAY_RESUME = 3;

// Alarm types of the alarm block.
constexpr std::int32_t FINCHDEV_ALARM_MOTION = 0;
constexpr std::int32_t FINCHDEV_ALARM_VIDEO_LOSS = 1;
constexpr std::int32_t FINCHDEV_ALARM_INPUT = 2;
constexpr std::int32_t FINCHDEV_ALARM_TAMPER = 3;
constexpr std::int32_t FINCHDEV_ALARM_DISK_FULL = 4;
constexpr std::int32_t FINCHDEV_ALARM_SHELTER = 5;
constexpr std::int32_t FINCHDEV_ALARM_DISK_ERROR = 6;
constexpr std::int32_t FINCHDEV_ALARM_OTHER = 7;

// Reported through FinchDev_GetLastError after a call returned FALSE or -1.
constexpr DWORD FINCHDEV_ERROR_PASSWORD = 1;
constexpr DWORD FINCHDEV_ERROR_NETWORK = 3;
constexpr DWORD FINCHDEV_ERROR_INVALID_HANDLE = 12;
constexpr DWORD FINCHDEV_ERROR_INVALID_ARGUMENT = 17;
constexpr DWORD FINCHDEV_ERROR_USER_LOCKED = 50;

using FinchDevFrameCallback = void (*)(std::int32_t handle, FinchDevFrameInfo info, BYTE* data, DWORD user);
using FinchDevTalkCallback = void (*)(std::int32_t handle, char* buffer, DWORD length, BYTE flag, DWORD user);
using FinchDevMessageCallback = BOOL (*)(std::int32_t messageKind, std::int32_t login, char* block, DWORD length,
                                         DWORD user);

FINCHDEV_API BOOL FinchDev_Init();
FINCHDEV_API BOOL FinchDev_Cleanup();
// The code belongs to the calling thread, so it must be read on the thread whose call failed,
// before that thread makes another call.
FINCHDEV_API DWORD FinchDev_GetLastError();
// The text of an error code; the last error's when `code` is null.
FINCHDEV_API const char* FinchDev_GetErrorMessage(const DWORD* code);
// Returns a handle of 0 or more, or -1 on failure. The device block is optional and is filled on
// success.
FINCHDEV_API std::int32_t FinchDev_Login(const char* address, std::uint16_t port, const char* user,
                                         const char* password, FinchDevDeviceBlock* device);
FINCHDEV_API BOOL FinchDev_Logout(std::int32_t login);
// The user value has 32 bits, too few for a 64-bit pointer, so callers should pass a key they can
// look up.
FINCHDEV_API std::int32_t FinchDev_StartLive(std::int32_t login, const FinchDevLiveBlock* block,
                                             FinchDevFrameCallback callback, DWORD user);
FINCHDEV_API BOOL FinchDev_StopLive(std::int32_t handle);
FINCHDEV_API BOOL FinchDev_MakeKeyFrame(std::int32_t login, std::int32_t channel);
FINCHDEV_API std::int32_t FinchDev_FindRecords(std::int32_t login, std::int32_t channel, const FinchDevDate* start,
                                               const FinchDevDate* end);
FINCHDEV_API std::int32_t FinchDev_FindNextRecord(std::int32_t find, FinchDevRecordEntry* entry);
FINCHDEV_API BOOL FinchDev_FindClose(std::int32_t find);
// Takes a channel array with its count, but the simulation accepts exactly one channel. Data flows
// once FinchDev_SetPlaybackDataCallback has set a callback.
FINCHDEV_API std::int32_t FinchDev_PlaybackByTime(std::int32_t login, const std::int32_t* channels,
                                                  std::int32_t count, const FinchDevDate* start,
                                                  const FinchDevDate* end, const HWND* windows);
FINCHDEV_API BOOL FinchDev_SetPlaybackDataCallback(std::int32_t handle, FinchDevFrameCallback callback, DWORD user);
FINCHDEV_API BOOL FinchDev_StopPlayback(std::int32_t handle);
FINCHDEV_API BOOL FinchDev_PlaybackControl(std::int32_t handle, std::int32_t code, std::int32_t value,
                                           std::int32_t* out);
FINCHDEV_API BOOL FinchDev_SetMessageCallback(FinchDevMessageCallback callback, DWORD user);
FINCHDEV_API std::int32_t FinchDev_OpenAlarmChannel(std::int32_t login);
FINCHDEV_API BOOL FinchDev_CloseAlarmChannel(std::int32_t handle);
FINCHDEV_API std::int32_t FinchDev_StartVoice(std::int32_t login, BOOL reserved, FinchDevTalkCallback callback,
                                              DWORD user);
FINCHDEV_API BOOL FinchDev_StopVoice(std::int32_t handle);
FINCHDEV_API BOOL FinchDev_SendVoice(std::int32_t handle, const char* data, DWORD length);
FINCHDEV_API BOOL FinchDev_PtzControl(std::int32_t login, std::int32_t channel, std::int32_t command,
                                      std::int32_t speed);
FINCHDEV_API BOOL FinchDev_PtzPreset(std::int32_t login, std::int32_t channel, std::int32_t command,
                                     std::int32_t index);
FINCHDEV_API BOOL FinchDev_PtzCruise(std::int32_t login, std::int32_t channel, std::int32_t command,
                                     std::int32_t index);
FINCHDEV_API BOOL FinchDev_SetTime(std::int32_t login, DWORD time);
FINCHDEV_API BOOL FinchDev_Reboot(std::int32_t login);
// Returns the number of disks and rewinds the listing of this login; it has to come before
// FinchDev_NextDisk.
FINCHDEV_API std::int32_t FinchDev_FindDisks(std::int32_t login);
FINCHDEV_API BOOL FinchDev_NextDisk(std::int32_t login, FinchDevDiskBlock* disk);
FINCHDEV_API BOOL FinchDev_GetConfig(std::int32_t login, std::int32_t command, std::int32_t channel, void* buffer,
                                     std::int32_t size, std::int32_t* returned, BOOL wait);
// Needs FinchDev_EnterConfig on the same login first.
FINCHDEV_API BOOL FinchDev_SetConfig(std::int32_t login, std::int32_t command, std::int32_t channel,
                                     const void* buffer, std::int32_t size);
FINCHDEV_API BOOL FinchDev_EnterConfig(std::int32_t login);
FINCHDEV_API BOOL FinchDev_ExitConfig(std::int32_t login);
FINCHDEV_API BOOL FinchDev_SaveConfig(std::int32_t login);
FINCHDEV_API BOOL FinchDev_CapturePicture(std::int32_t handle, const char* fileName);
FINCHDEV_API std::int32_t FinchDev_FindLog(std::int32_t login, std::int32_t type, const FinchDevDate* start,
                                           const FinchDevDate* end);
FINCHDEV_API std::int32_t FinchDev_Discover(FinchDevLanEntry* entries, std::int32_t maxEntries,
                                            std::int32_t seconds);

namespace vendor_sim {
// Forward declarations are enough for the references returned below, so plug-in code is spared the
// simulation's header; tests that call members have to include it.
class TestDouble;
class SimDevice;
}

// The test side of the stand-in. Journal and script names are the function names without prefix.
namespace finchdev_test {
// These are C++ functions exported one by one, so that test code outside the library can link to
// them.
__attribute__((visibility("default"))) vendor_sim::TestDouble& Double();
__attribute__((visibility("default"))) vendor_sim::SimDevice& Device();
__attribute__((visibility("default"))) void Reset();
// Runs the registered callback on a vendor thread and returns its answer, or FALSE when none is
// set.
__attribute__((visibility("default"))) BOOL FireAlarm(std::int32_t messageKind, std::int32_t login,
                                                      FinchDevAlarmBlock block);
__attribute__((visibility("default"))) void FireLiveFrame(std::int32_t handle, std::uint32_t frameType,
                                                          std::vector<std::uint8_t> data);
__attribute__((visibility("default"))) void FireTalkData(std::int32_t handle, std::vector<char> data, BYTE flag);
// True for a voice channel as well as for a live or playback stream.
__attribute__((visibility("default"))) bool IsStreaming(std::int32_t handle);
__attribute__((visibility("default"))) bool IsPaused(std::int32_t handle);
// Devices answering a discovery beyond the simulated device's LAN list, as raw entries.
__attribute__((visibility("default"))) void SetDiscoveryAnswers(std::vector<FinchDevLanEntry> entries);
// Number of record searches not yet closed, which lets a test detect a forgotten
// FinchDev_FindClose.
__attribute__((visibility("default"))) std::size_t OpenFinds();
}  // namespace finchdev_test
