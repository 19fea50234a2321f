#pragma once
// The alarm centre's records of iDms alarms: one fixed-size record per alarm, built from the data
// block the device-logic library sends with event 807 and kept in the per-user ".idms" file in the
// same bytes. The block and the file are untrusted: every copy is bounded by the field it goes into
// and by the bytes that are really there.

#include "mfc/CString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 4)
struct tagIDmsAlarmItem {
    std::int32_t code;
    float value;
    std::uint8_t flag;
    char text1[31];
    char text2[32];
    char text2Copy[32];
    char text3[64];
    char text4[256];
};
#pragma pack(pop)
static_assert(sizeof(tagIDmsAlarmItem) == 424);

struct tagIDmsAlarmRecord {
    std::int32_t valueB;
    std::int32_t itemCount;
    tagIDmsAlarmItem items[5];
    std::int64_t time;  // seconds since 1970 (UTC)
    char timeText[32];  // the same time, local, "%04d-%02d-%02d %02d:%02d:%02d"
    char reserved1[32];
    std::int32_t code;
    std::int32_t handled;
    std::int32_t headCount;
    std::int32_t heads[5][4];  // per non-empty group: h2, h0, h3, h1
    char reserved2[944];
    std::int32_t valueA;
    char idmsId[32];
    std::int32_t channel;
    std::int32_t index;
    std::int32_t alarmId;  // the alarm-list entry made for it, 0 when none
    char reserved3[4];
};
static_assert(sizeof(tagIDmsAlarmRecord) == 3288);
static_assert(offsetof(tagIDmsAlarmRecord, time) == 2128);
static_assert(offsetof(tagIDmsAlarmRecord, code) == 2200);
static_assert(offsetof(tagIDmsAlarmRecord, heads) == 2212);
static_assert(offsetof(tagIDmsAlarmRecord, valueA) == 3236);
static_assert(offsetof(tagIDmsAlarmRecord, idmsId) == 3240);
static_assert(offsetof(tagIDmsAlarmRecord, alarmId) == 3280);

// The data block of event 807 and its parts.
constexpr std::size_t kIDmsAlarmDataSize = 52268;
constexpr std::size_t kIDmsGroupOffset = 288;
constexpr std::size_t kIDmsGroupSize = 10396;
constexpr std::size_t kIDmsEntryOffset = 16;
constexpr std::size_t kIDmsEntrySize = 2076;
constexpr int kIDmsSlots = 5;

// The ".idms" file: a 32-bit count, then the records. Larger files are not read.
constexpr std::size_t kIDmsFileLimit = 64u << 20;

// A zero-filled record of one alarm with the block's values, groups and entries copied in; a block
// that is missing or of another size gives a record without items. Returns the number of non-empty
// groups and entries past the record's five slots, which are left out.
int FillIDmsAlarmRecord(tagIDmsAlarmRecord& record, const char* idmsId, int channel, int code, std::int64_t time,
                        const void* block, std::size_t blockSize);

// The records of a ".idms" file's bytes: only as many whole records as the bytes hold, however
// large the stated count. whole is false when the count promised more than was there (or the
// file has no count).
std::vector<tagIDmsAlarmRecord> ParseIDmsRecordFile(const unsigned char* data, std::size_t size, bool& whole);

// The file's bytes for the records, in the given order.
std::string SerializeIDmsRecords(const std::vector<const tagIDmsAlarmRecord*>& records);

// "id|channel|index", the key of a record in the alarm centre's map.
CString MakeIDmsRecordKey(const char* idmsId, int channel, int index);

// The record's item codes in decimal, joined by ",".
std::string IDmsItemCodes(const tagIDmsAlarmRecord& record);
