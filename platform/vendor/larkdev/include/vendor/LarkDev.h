/*
 * Lays out a C-linkage device interface, where records cross as fixed byte layouts and sessions as
 * 32-bit integers, and a C++ control side in larkdev_test. A login yields the number that alarm,
 * configuration, live, query, playback, camera control and talk calls take. Calls that start a
 * stream, a listen or a talk return a second handle, and the matching stop call takes that handle,
 * not the login. Data and events come back through callbacks that carry the DWORD given at
 * registration.
 */
#pragma once
// Stand-in of the second vendor's network SDK: a simulated device behind the vendor's calls, and
// the controls a test uses to script it, read what it was asked and fire its callbacks.

#include "win/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// C linkage keeps the names unmangled, so they can be looked up by plain name, but it also rules
// out overloads. Default visibility keeps them exported when the library is built with hidden
// symbols.
#define LARKDEV_API extern "C" __attribute__((visibility("default")))

#pragma pack(push, 4)

// The reserved arrays hold the named fields at fixed offsets: 224 + 48 + 16 puts diskCount at 288,
// 1 + 7 more puts alarmInputs at 296, and 1 + 3 more puts alarmOutputs at 300. A new field must be
// carved out of a reserved array, or everything after it moves.
struct LarkDevDeviceBlock {
    std::uint8_t reserved0[224];
    char serial[48];
    std::uint8_t reserved1[16];
    std::uint8_t diskCount;
    std::uint8_t reserved2[7];
    std::uint8_t alarmInputs;
    std::uint8_t reserved3[3];
    std::uint8_t alarmOutputs;
    std::uint8_t reserved4[23];
};

struct LarkDevLiveRequest {
    std::int32_t channel;
    std::int32_t streamType;
    std::int32_t reserved1;
    std::int32_t reserved2;
};

// Each date and each time is three integers followed by a reserved one, so a start or end here
// cannot be block-copied into the six adjacent integers of LarkDevQuery or LarkDevPlayRequest.
struct LarkDevRecordEntry {
    std::int32_t channel;
    std::uint32_t fileLength;
    char fileName[108];
    std::int32_t startYear, startMonth, startDay;
    std::int32_t reserved0;
    std::int32_t startHour, startMinute, startSecond;
    std::int32_t reserved1;
    std::int32_t endYear, endMonth, endDay;
    std::int32_t reserved2;
    std::int32_t endHour, endMinute, endSecond;
    std::int32_t reserved3;
};

// Query types: 0 every recording, 1 regular, 2 alarm, 3 motion.
struct LarkDevQuery {
    std::int32_t channel;
    std::int32_t type;
    std::int32_t start[6];
    std::int32_t end[6];
};

struct LarkDevPlayRequest {
    std::int32_t channel;
    std::int32_t reserved0;
    std::int32_t start[6];
    std::int32_t end[6];
    std::uint8_t reserved1[32];
};

// The alarm callback gets only a char pointer and a length, so a receiver should compare the
// length with these 16 bytes before reading the fields.
struct LarkDevAlarmBlock {
    std::int32_t channel;
    std::int32_t eventType;
    std::int32_t reserved[2];
};

// The weekday sits between day and hour, which puts hour at 4 * 4 = 16. The seven integers take 28
// bytes and the reserve fills the rest up to 192.
struct LarkDevTimeConfig {
    std::int32_t year, month, day, weekday, hour, minute, second;
    std::uint8_t reserved[164];
};

// Each row is 64 bytes, so the name at index 2 begins at byte 128, and a terminated name has room
// for 63 bytes.
struct LarkDevChannelNames {
    char names[32][64];
};

#pragma pack(pop)

// Caller and library must agree on these layouts byte for byte, so a shift stops the build instead
// of corrupting data at run time.
static_assert(sizeof(LarkDevDeviceBlock) == 324);
static_assert(offsetof(LarkDevDeviceBlock, serial) == 224 && offsetof(LarkDevDeviceBlock, diskCount) == 288);
static_assert(offsetof(LarkDevDeviceBlock, alarmInputs) == 296 && offsetof(LarkDevDeviceBlock, alarmOutputs) == 300);
static_assert(sizeof(LarkDevRecordEntry) == 180);
static_assert(offsetof(LarkDevRecordEntry, fileLength) == 4 && offsetof(LarkDevRecordEntry, fileName) == 8);
// The name ends at 8 + 108 = 116, and each group of four integers adds 16, giving 132, 148, 164
// and the total of 180.
static_assert(offsetof(LarkDevRecordEntry, startYear) == 116 && offsetof(LarkDevRecordEntry, startHour) == 132);
static_assert(offsetof(LarkDevRecordEntry, endYear) == 148 && offsetof(LarkDevRecordEntry, endHour) == 164);
static_assert(sizeof(LarkDevPlayRequest) == 88);
static_assert(offsetof(LarkDevPlayRequest, start) == 8 && offsetof(LarkDevPlayRequest, end) == 32);
static_assert(sizeof(LarkDevTimeConfig) == 192 && offsetof(LarkDevTimeConfig, hour) == 16);
static_assert(sizeof(LarkDevChannelNames) == 2048);

// These go in the command argument of the configuration calls. The buffer there is a void pointer,
// so the compiler cannot catch a command paired with the wrong struct.
constexpr std::int32_t LARKDEV_CONFIG_TIME = 18;
constexpr std::int32_t LARKDEV_CONFIG_CHANNEL_NAMES = 31;

// The codes have gaps after 6 and 11, so translate them with a switch rather than by indexing a
// table.
constexpr std::int32_t LARKDEV_EVENT_INPUT = 3;
constexpr std::int32_t LARKDEV_EVENT_MOTION = 4;
constexpr std::int32_t LARKDEV_EVENT_VIDEO_LOSS = 5;
constexpr std::int32_t LARKDEV_EVENT_TAMPER = 6;
constexpr std::int32_t LARKDEV_EVENT_DISK_FULL = 11;
constexpr std::int32_t LARKDEV_EVENT_DISK_ERROR = 15;
constexpr std::int32_t LARKDEV_EVENT_DISK_MISSING = 16;

// Every code here is negative and none is -1, so the -1 from LarkDev_SendTalk marks failure
// without being one of these codes.
constexpr std::int32_t LARKDEV_ERROR_PASSWORD = -11301;
constexpr std::int32_t LARKDEV_ERROR_USER = -11302;
constexpr std::int32_t LARKDEV_ERROR_LOCKED = -11303;
constexpr std::int32_t LARKDEV_ERROR_RELOGIN = -11305;
constexpr std::int32_t LARKDEV_ERROR_TIMEOUT = -10005;
constexpr std::int32_t LARKDEV_ERROR_NETWORK = -10001;
constexpr std::int32_t LARKDEV_ERROR_INVALID_HANDLE = -10002;
constexpr std::int32_t LARKDEV_ERROR_INVALID_ARGUMENT = -10003;
constexpr std::int32_t LARKDEV_ERROR_NOT_FOUND = -10004;

using LarkDevDisconnectCallback = void (*)(std::int32_t login, const char* address, std::int32_t port, DWORD user);
using LarkDevDataCallback = std::int32_t (*)(std::int32_t handle, DWORD dataType, BYTE* buffer, DWORD length,
                                             DWORD user);
using LarkDevPositionCallback = void (*)(std::int32_t handle, DWORD total, DWORD position, DWORD user);
using LarkDevTalkCallback = void (*)(std::int32_t handle, char* buffer, DWORD length, BYTE flag, DWORD user);
using LarkDevAlarmCallback = BOOL (*)(std::int32_t login, char* block, DWORD length, DWORD user);

// One disconnect callback is given for the whole library, and its login argument tells sessions
// apart. A Win32 DWORD has 32 bits, so in a 64-bit build pass an id as the user value, not a
// pointer.
LARKDEV_API BOOL LarkDev_Init(LarkDevDisconnectCallback callback, DWORD user);
LARKDEV_API void LarkDev_Cleanup();
LARKDEV_API std::int32_t LarkDev_GetLastError();
LARKDEV_API void LarkDev_SetConnectTimeout(std::int32_t timeoutMs, std::int32_t tries);
LARKDEV_API std::int32_t LarkDev_Login(const char* address, std::uint16_t port, const char* user,
                                       const char* password, LarkDevDeviceBlock* device, std::int32_t* error);
LARKDEV_API BOOL LarkDev_Logout(std::int32_t login);
// No login is passed, so the receiver must tell devices apart by the callback's login argument.
// Setting it before LarkDev_StartAlarmListen leaves no gap in which an event has no receiver.
LARKDEV_API void LarkDev_SetAlarmCallback(LarkDevAlarmCallback callback, DWORD user);
LARKDEV_API std::int32_t LarkDev_StartAlarmListen(std::int32_t login);
LARKDEV_API BOOL LarkDev_StopAlarmListen(std::int32_t handle);
LARKDEV_API BOOL LarkDev_GetConfig(std::int32_t login, std::int32_t command, std::int32_t channel, void* buffer,
                                   std::int32_t size, std::int32_t* returned, std::int32_t waitMs);
LARKDEV_API BOOL LarkDev_SetConfig(std::int32_t login, std::int32_t command, std::int32_t channel,
                                   const void* buffer, std::int32_t size, std::int32_t waitMs);
// The request has no place for a callback, so it is attached afterwards using the returned handle.
// Playback differs by taking its callbacks in the starting call.
LARKDEV_API std::int32_t LarkDev_StartLive(std::int32_t login, const LarkDevLiveRequest* request);
LARKDEV_API BOOL LarkDev_StopLive(std::int32_t handle);
LARKDEV_API BOOL LarkDev_SetLiveDataCallback(std::int32_t handle, LarkDevDataCallback callback, DWORD user);
// Sets the data callback of any stream, live or playback.
LARKDEV_API BOOL LarkDev_SetStreamDataCallback(std::int32_t handle, LarkDevDataCallback callback, DWORD user);
// The caller owns the array and maxCount is its capacity in entries, not bytes: 100 entries need
// 18000 bytes.
LARKDEV_API std::int32_t LarkDev_QueryRecords(std::int32_t login, const LarkDevQuery* query,
                                              LarkDevRecordEntry* entries, std::int32_t maxCount,
                                              std::int32_t* count, std::int32_t waitMs);
// Takes a whole record entry, the same type a query fills in. The position and data callbacks
// share the single user value.
LARKDEV_API std::int32_t LarkDev_PlaybackByFile(std::int32_t login, const LarkDevRecordEntry* file,
                                                LarkDevPositionCallback position, LarkDevDataCallback data,
                                                DWORD user);
LARKDEV_API std::int32_t LarkDev_PlaybackByTime(std::int32_t login, const LarkDevPlayRequest* request,
                                                LarkDevPositionCallback position, LarkDevDataCallback data,
                                                DWORD user);
LARKDEV_API BOOL LarkDev_StopPlayback(std::int32_t handle);
// Mode 0 pauses, 1 resumes.
LARKDEV_API BOOL LarkDev_PausePlayback(std::int32_t handle, std::int32_t mode, std::int32_t reserved);
LARKDEV_API BOOL LarkDev_PtzControl(std::int32_t login, std::int32_t channel, std::int32_t command,
                                    std::int32_t param1, std::int32_t param2, std::int32_t param3, std::int32_t stop);
// Sound from the device arrives through the callback, while LarkDev_SendTalk carries the other
// direction on the returned handle. Compare its result with the length passed, as it reports bytes
// taken.
LARKDEV_API std::int32_t LarkDev_StartTalk(std::int32_t login, LarkDevTalkCallback callback, DWORD user);
// Bytes taken, or -1.
LARKDEV_API std::int32_t LarkDev_SendTalk(std::int32_t handle, const char* data, DWORD length);
LARKDEV_API BOOL LarkDev_StopTalk(std::int32_t handle);
LARKDEV_API BOOL LarkDev_MakeKeyFrame(std::int32_t login, std::int32_t channel, std::int32_t stream);

namespace vendor_sim {
// Forward declarations are enough for returning references; a test that calls members needs the
// full class definitions.
class TestDouble;
class SimDevice;
}

// The test side of the stand-in. Journal and script names are the function names without prefix.
namespace larkdev_test {
// Returns a reference, so changes made through it reach the shared object rather than a copy.
// These functions have C++ linkage, unlike the device calls, so their exported names are mangled.
__attribute__((visibility("default"))) vendor_sim::TestDouble& Double();
__attribute__((visibility("default"))) vendor_sim::SimDevice& Device();
__attribute__((visibility("default"))) void Reset();
__attribute__((visibility("default"))) void FireDisconnect(std::int32_t login);
__attribute__((visibility("default"))) BOOL FireAlarm(std::int32_t login, std::int32_t channel,
                                                      std::int32_t eventType);
// The total comes before the position, in the same order as in LarkDevPositionCallback; both are
// DWORD, so swapped arguments would still compile.
__attribute__((visibility("default"))) void FirePlaybackPosition(std::int32_t handle, DWORD total, DWORD position);
__attribute__((visibility("default"))) bool IsStreaming(std::int32_t handle);
__attribute__((visibility("default"))) bool IsPaused(std::int32_t handle);
// Returned by value, so the test holds its own snapshot that later talk data does not alter.
__attribute__((visibility("default"))) std::vector<std::uint8_t> TalkReceived();
}  // namespace larkdev_test
