/*
 * Fixes the binary contract between plug-in and host: every record has a set size and field
 * offsets, and the assertions after the records stop the build when an edit moves a checked field.
 * A stream event travels either as plain arguments or, in the V30 callbacks, as a leading constant
 * word plus a pointer to a descriptor record. The data word of a stream descriptor is a 32-bit
 * handle, so the record is 20 bytes in 32-bit and 64-bit builds alike. Both callback forms end
 * with a user word.
 */
#pragma once
// What crosses the boundary between a device plug-in and its host: result codes, the records the
// exports fill or read, and the host's callbacks. Records keep their byte layout; a pointer that a
// record carries in a 32-bit field is a handle of the platform's handle table (win/Handles.h).

#include "win/Types.h"

#include <cstddef>
#include <cstdint>

// Stream kinds, handed over as the kind argument of the plain data callbacks and as the kind field
// of SdkStreamDesc, so both routes must keep using the same three numbers.
#define SDK_STREAM_HEADER 1
#define SDK_STREAM_DATA 2
#define SDK_STREAM_END 3

// The underlying type is fixed, so a result is a signed 32-bit word on both sides. The numbers are
// part of the contract and have gaps; give each new code an explicit value, since an implicit one
// is just the previous value plus one and could collide with a code further down.
enum SdkResult : std::int32_t {
    SDK_OK = 0,
    SDK_ERR_ARGUMENT = -1,
    SDK_ERR_NOT_ADAPTED = -9999,
    SDK_ERR_SETUP_FAILED = -9984,
    SDK_ERR_INIT_FAILED = -9983,
    SDK_ERR_CLEANUP_FAILED = -9982,
    SDK_ERR_RESOLVE_FAILED = -9980,
    SDK_ERR_LOGIN_FAILED = -9979,
    SDK_ERR_STOP_LISTEN_FAILED = -9973,
    SDK_ERR_LOGOUT_FAILED = -9971,
    SDK_ERR_REALPLAY_FAILED = -9967,
    SDK_ERR_STOP_REALPLAY_FAILED = -9966,
    SDK_ERR_DATA_CALLBACK_FAILED = -9964,
    SDK_ERR_KEYFRAME_FAILED = -9963,
    SDK_ERR_PLAYBACK_FAILED = -9959,
    SDK_ERR_STOP_PLAYBACK_FAILED = -9958,
    SDK_ERR_SEEK_FAILED = -9957,
    SDK_ERR_PAUSE_FAILED = -9956,
    SDK_ERR_PLAYDATA_CALLBACK_FAILED = -9954,
    SDK_ERR_QUERY_FAILED = -9953,
    SDK_ERR_START_TALK_FAILED = -9948,
    SDK_ERR_STOP_TALK_FAILED = -9947,
    SDK_ERR_SEND_TALK_FAILED = -9944,
    SDK_ERR_SET_TIME_FAILED = -9941,
    SDK_ERR_PTZ_FAILED = -9940,
    SDK_ERR_TALK_MODE_FAILED = -9939,
    SDK_ERR_TALK_FORMAT_FAILED = -9938,
    SDK_ERR_SETUP_ALARM_FAILED = -9937,
    SDK_ERR_CLOSE_ALARM_FAILED = -9936,
    SDK_ERR_REBOOT_FAILED = -9935,
    SDK_ERR_RECORD_STATE_FAILED = -9934,
    SDK_ERR_DISK_STATE_FAILED = -9933,
    // The six login codes run upwards without a gap, from -9932 to -9927.
    SDK_ERR_LOGIN_1 = -9932,
    SDK_ERR_LOGIN_2 = -9931,
    SDK_ERR_LOGIN_3 = -9930,
    SDK_ERR_LOGIN_4 = -9929,
    SDK_ERR_LOGIN_5 = -9928,
    SDK_ERR_LOGIN_6 = -9927,
};

// Alarm types between the plug-ins, the dispatcher and the host.
enum SdkAlarmType : std::int32_t {
    // These values are not contiguous (7 and 9 to 17 have no name here), so they do not suit a
    // dense array index without a range check.
    SDK_ALARM_VIDEO_LOSS = 1,
    SDK_ALARM_INPUT = 2,
    SDK_ALARM_MOTION = 3,
    SDK_ALARM_TAMPER = 4,
    SDK_ALARM_DISK_FULL = 5,
    SDK_ALARM_DISK_ERROR = 6,
    SDK_ALARM_FINCH_EXTRA = 8,
    SDK_ALARM_V30 = 18,
};

#pragma pack(push, 4)

// Seven 32-bit words, 28 bytes. The record is embedded by value in SdkRecordFile and SdkLogQuery,
// so growing it shifts the fields that follow it there.
struct SdkTime {
    std::int32_t size;
    std::int32_t year;
    std::int32_t month;
    std::int32_t day;
    std::int32_t hour;
    std::int32_t minute;
    std::int32_t second;
};

// The byte fields add up to 4 + 48 + 5 + 1 + 2 = 60. The two trailing bytes are spelled out so
// that the padding to a multiple of four is visible.
struct SdkDeviceInfo {
    std::int32_t size;
    char identity[48];
    std::uint8_t counts[5];
    std::uint8_t zero;
    // Padding whose content the reader must not rely on.
    std::uint8_t notWritten[2];
};

// The two embedded times start at 144 and 172, and the 64 bytes after them put the vendor words at
// 264 and 268. The total is 276.
struct SdkRecordFile {
    std::int32_t size;
    std::int32_t channel;
    std::int32_t recordType;
    char recordText[128];
    std::uint32_t fileLength;
    SdkTime start;
    SdkTime end;
    // Holds the distance between the end time (172 + 28 = 200) and the vendor words at 264;
    // removing it would break both offsets.
    std::uint8_t notWritten[64];
    std::uint32_t vendorWord1;
    std::uint32_t vendorWord2;
    std::uint8_t tail[4];
};

// Has no leading size word, unlike SdkDeviceInfo or SdkRecordFile; its first word is the type. The
// text fields have fixed widths, so a writer must keep each string within its own array.
struct SdkNetDevice {
    std::int32_t type;
    char address[16];
    std::int32_t port;
    char secondAddress[16];
    char thirdAddress[16];
    char deviceText[40];
    char name[32];
    std::uint8_t zero[68];
};

// Passed to the V30 data callbacks by pointer. A receiver turns the data handle into a pointer
// while the call runs and copies whatever it wants to keep.
struct SdkStreamDesc {
    std::int32_t size;
    std::int32_t hostId;
    std::int32_t kind;
    std::uint32_t data;  // handle of the data buffer, live for the duration of the call
    std::uint32_t length;
};

// Carries a position without a total; the plain position callback has a separate argument for
// that.
struct SdkPosDesc {
    std::int32_t size;
    std::int32_t hostId;
    std::uint32_t position;
};

// Four words followed by 64 bytes, 80 in all.
struct SdkTalkFormat {
    std::int32_t size;
    std::int32_t encodeType;
    std::int32_t word2;
    std::int32_t word3;
    std::uint8_t extra[64];
};

// Two words and four single bytes give 12 bytes, so consecutive entries of the array in
// SdkDiskInfo have no gaps between them.
struct SdkDiskEntry {
    std::uint32_t capacity;
    std::uint32_t freeSpace;
    std::uint8_t state;
    std::uint8_t diskNumber;
    std::uint8_t zero[2];
};

constexpr int kSdkMaxDisks = 256;

// The array is always present in full, so the record takes 4 + 256 * 12 = 3076 bytes whatever the
// count says. An index into the array must stay below kSdkMaxDisks.
struct SdkDiskInfo {
    std::uint32_t count;
    SdkDiskEntry disks[kSdkMaxDisks];
};

// Three words, one byte and three bytes of padding make 16.
struct SdkDevConfig {
    std::int32_t size;
    std::int32_t version1;
    std::int32_t version2;
    std::uint8_t deviceByte;
    std::uint8_t notWritten[3];
};

constexpr int kScheduleDays = 7;
constexpr int kScheduleSlots = 8;
constexpr int kScheduleWords = 6;

// Indexed by day, then slot, then word: 7 * 8 * 6 words of 4 bytes are 1344 bytes. Changing any of
// the three constants changes the record's size.
struct SdkRecordSchedule {
    std::int32_t slots[kScheduleDays][kScheduleSlots][kScheduleWords];
};

// The eight reserved bytes put the start time at 8 and the end time at 36.
struct SdkLogQuery {
    std::uint8_t reserved[8];
    SdkTime start;
    SdkTime end;
};

#pragma pack(pop)

// Sizes and offsets are checked at compile time because the other side of the boundary is built
// separately and could not notice a shifted field.
static_assert(sizeof(SdkTime) == 28);
static_assert(offsetof(SdkTime, year) == 4 && offsetof(SdkTime, second) == 24);

static_assert(sizeof(SdkDeviceInfo) == 60);
static_assert(offsetof(SdkDeviceInfo, identity) == 4);
static_assert(offsetof(SdkDeviceInfo, counts) == 52);
static_assert(offsetof(SdkDeviceInfo, zero) == 57);

static_assert(sizeof(SdkRecordFile) == 276);
static_assert(offsetof(SdkRecordFile, channel) == 4);
static_assert(offsetof(SdkRecordFile, recordType) == 8);
static_assert(offsetof(SdkRecordFile, recordText) == 12);
static_assert(offsetof(SdkRecordFile, fileLength) == 140);
static_assert(offsetof(SdkRecordFile, start) == 144);
static_assert(offsetof(SdkRecordFile, end) == 172);
static_assert(offsetof(SdkRecordFile, notWritten) == 200);
static_assert(offsetof(SdkRecordFile, vendorWord1) == 264);
static_assert(offsetof(SdkRecordFile, vendorWord2) == 268);
static_assert(offsetof(SdkRecordFile, tail) == 272);

static_assert(sizeof(SdkNetDevice) == 196);
static_assert(offsetof(SdkNetDevice, address) == 4);
static_assert(offsetof(SdkNetDevice, port) == 20);
static_assert(offsetof(SdkNetDevice, secondAddress) == 24);
static_assert(offsetof(SdkNetDevice, thirdAddress) == 40);
static_assert(offsetof(SdkNetDevice, deviceText) == 56);
static_assert(offsetof(SdkNetDevice, name) == 96);
static_assert(offsetof(SdkNetDevice, zero) == 128);

static_assert(sizeof(SdkStreamDesc) == 20);
static_assert(offsetof(SdkStreamDesc, hostId) == 4 && offsetof(SdkStreamDesc, kind) == 8);
static_assert(offsetof(SdkStreamDesc, data) == 12 && offsetof(SdkStreamDesc, length) == 16);

static_assert(sizeof(SdkPosDesc) == 12);
static_assert(offsetof(SdkPosDesc, hostId) == 4 && offsetof(SdkPosDesc, position) == 8);

static_assert(sizeof(SdkTalkFormat) == 80);
static_assert(offsetof(SdkTalkFormat, encodeType) == 4);
static_assert(offsetof(SdkTalkFormat, word2) == 8 && offsetof(SdkTalkFormat, word3) == 12);
static_assert(offsetof(SdkTalkFormat, extra) == 16);

static_assert(sizeof(SdkDiskEntry) == 12);
static_assert(offsetof(SdkDiskEntry, freeSpace) == 4 && offsetof(SdkDiskEntry, state) == 8);
static_assert(offsetof(SdkDiskEntry, diskNumber) == 9);
static_assert(sizeof(SdkDiskInfo) == 3076);
static_assert(offsetof(SdkDiskInfo, disks) == 4);

static_assert(sizeof(SdkDevConfig) == 16);
static_assert(offsetof(SdkDevConfig, version1) == 4 && offsetof(SdkDevConfig, version2) == 8);
static_assert(offsetof(SdkDevConfig, deviceByte) == 12);

static_assert(sizeof(SdkRecordSchedule) == 1344);

static_assert(sizeof(SdkLogQuery) == 64);
static_assert(offsetof(SdkLogQuery, start) == 8 && offsetof(SdkLogQuery, end) == 36);

// Host callbacks. Words that carry a pointer are pointers here; every other word stays 32-bit.
using SdkMessCallBackV30 = void (*)(std::int32_t nine, char* stateBuffer, DWORD user);
using SdkDisconnectCallBack = void (*)(std::int32_t hostId, SdkMessCallBackV30 v30Callback, DWORD user);
using SdkMessageCallBack = void (*)(std::int32_t alarmType, std::int32_t hostId, char* stateBuffer,
                                    DWORD length, std::int32_t zero, DWORD user);
using SdkRealDataCallBack = void (*)(std::int32_t hostId, DWORD kind, BYTE* buffer, DWORD length,
                                     DWORD streamUser, DWORD user);
using SdkRealDataCallBackV30 = void (*)(std::int32_t two, SdkStreamDesc* stream, DWORD user);
using SdkPlayBackDataCallBack = void (*)(std::int32_t hostId, DWORD kind, BYTE* buffer, DWORD length, DWORD user);
using SdkPlayBackDataCallBackV30 = void (*)(std::int32_t three, SdkStreamDesc* stream, DWORD user);
using SdkPlayBackPosCallBack = void (*)(std::int32_t hostId, DWORD total, DWORD position, DWORD user);
using SdkPlayBackPosCallBackV30 = void (*)(std::int32_t four, SdkPosDesc* position, DWORD user);
using SdkTalkDataCallBack = void (*)(std::int32_t hostId, char* buffer, DWORD length, DWORD user);
