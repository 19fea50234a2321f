/*
 * Turns a raw alarm data block into a fixed-size tagIDmsAlarmRecord and moves such records to and
 * from a byte image. FillIDmsAlarmRecord walks the block's groups and their entries, with FillItem
 * copying one entry by fixed offsets. SerializeIDmsRecords and ParseIDmsRecordFile share one
 * layout, a 32-bit count followed by the records' raw memory, so a change to the struct changes
 * that format too. Two small text helpers build a key and a list of item codes.
 */
#include "IDmsRecords.h"

#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Copying the bytes allows any alignment, which a cast pointer would not; the value is taken in
// the machine's own byte order.
std::int32_t ReadInt(const unsigned char* at)
{
    std::int32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Copies at most maxChars characters of a text that may fill its whole span unterminated; the
// destination is zero-filled, so it stays terminated.
void CopyText(char* destination, std::size_t maxChars, const unsigned char* source, std::size_t span)
{
    const std::size_t length = strnlen(reinterpret_cast<const char*>(source), std::min(maxChars, span));
    std::memcpy(destination, source, length);
}

// The spans of an entry's fields, from their offsets to the next field.
constexpr std::size_t kText1 = 8, kText1Span = 44 - 8;
constexpr std::size_t kFlag = 44;
constexpr std::size_t kText2 = 81, kText2Span = 114 - 81;
constexpr std::size_t kText4 = 114, kText4Span = 370 - 114;
constexpr std::size_t kText3 = 370, kText3Span = kIDmsEntrySize - 370;

void FillItem(tagIDmsAlarmItem& item, const unsigned char* entry)
{
    item.code = ReadInt(entry);
    // The stored number is an integer that is converted, not reinterpreted: 25 becomes 25.0.
    item.value = static_cast<float>(ReadInt(entry + 4));
    item.flag = entry[kFlag];
    CopyText(item.text1, sizeof item.text1 - 1, entry + kText1, kText1Span);
    CopyText(item.text2, sizeof item.text2 - 1, entry + kText2, kText2Span);
    CopyText(item.text2Copy, sizeof item.text2Copy - 1, entry + kText2, kText2Span);
    CopyText(item.text3, sizeof item.text3 - 1, entry + kText3, kText3Span);
    CopyText(item.text4, 254, entry + kText4, kText4Span);
}

}  // namespace

// Zeroes the record first, as CopyText relies on, and fills the identity and time even when the
// block is then rejected. Returns how many entries found no free item slot; a missing or
// wrong-sized block also returns 0.
int FillIDmsAlarmRecord(tagIDmsAlarmRecord& record, const char* idmsId, int channel, int code, std::int64_t time,
                        const void* block, std::size_t blockSize)
{
    std::memset(&record, 0, sizeof record);
    if (idmsId != nullptr)
        std::memcpy(record.idmsId, idmsId, strnlen(idmsId, sizeof record.idmsId - 1));
    record.channel = channel;
    record.code = code;
    record.time = time;
    std::tm local{};
    if (PlatformLocalTime(static_cast<std::time_t>(time), &local)) {
        // Formatted wide and cut into the field: a year past 9999 must not overrun it.
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        CopyFixedText(record.timeText, sizeof record.timeText, text);
    }
    if (block == nullptr || blockSize != kIDmsAlarmDataSize)
        return 0;
    const auto* data = static_cast<const unsigned char*>(block);
    record.valueA = ReadInt(data + 4);
    record.valueB = ReadInt(data + 12);
    int left = 0;
    for (int g = 0; g < kIDmsSlots; ++g) {
        const unsigned char* group = data + kIDmsGroupOffset + static_cast<std::size_t>(g) * kIDmsGroupSize;
        const std::int32_t h0 = ReadInt(group), h1 = ReadInt(group + 4), h2 = ReadInt(group + 8),
                           h3 = ReadInt(group + 12);
        // A group whose four header numbers are all zero is skipped with its entries, but later
        // groups are still read.
        if (h0 == 0 && h1 == 0 && h2 == 0 && h3 == 0)
            continue;
        // Five groups fit the five head slots.
        std::int32_t* head = record.heads[record.headCount++];
        // The header order changes here: 10, 20, 30, 40 in the block is stored as 30, 10, 40, 20.
        head[0] = h2, head[1] = h0, head[2] = h3, head[3] = h1;
        for (int e = 0; e < kIDmsSlots; ++e) {
            const unsigned char* entry = group + kIDmsEntryOffset + static_cast<std::size_t>(e) * kIDmsEntrySize;
            if (ReadInt(entry) == 0)
                continue;
            // Item slots are shared by all groups, so with five slots two full groups keep the
            // first five entries and return 5.
            if (record.itemCount == kIDmsSlots) {
                ++left;
                continue;
            }
            FillItem(record.items[record.itemCount++], entry);
        }
    }
    return left;
}

std::vector<tagIDmsAlarmRecord> ParseIDmsRecordFile(const unsigned char* data, std::size_t size, bool& whole)
{
    std::vector<tagIDmsAlarmRecord> records;
    whole = false;
    if (data == nullptr || size < sizeof(std::int32_t))
        return records;
    const std::int32_t count = ReadInt(data);
    // The records that really fit bound the count, so a corrupt count cannot drive the allocation.
    // A count of 3 with bytes for two and a half records yields 2 records and whole false; a count
    // of 0 yields none and whole true. Extra bytes at the end are ignored.
    const std::size_t available = (size - sizeof(std::int32_t)) / sizeof(tagIDmsAlarmRecord);
    const std::size_t taken = count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), available);
    whole = count >= 0 && static_cast<std::size_t>(count) <= available;
    records.resize(taken);
    if (taken > 0)
        std::memcpy(records.data(), data + sizeof(std::int32_t), taken * sizeof(tagIDmsAlarmRecord));
    for (tagIDmsAlarmRecord& record : records) {
        // Texts read back stay terminated whatever the file held.
        record.timeText[sizeof record.timeText - 1] = '\0';
        record.idmsId[sizeof record.idmsId - 1] = '\0';
        record.itemCount = std::clamp(record.itemCount, 0, kIDmsSlots);
        record.headCount = std::clamp(record.headCount, 0, kIDmsSlots);
        for (tagIDmsAlarmItem& item : record.items) {
            item.text1[sizeof item.text1 - 1] = '\0';
            item.text2[sizeof item.text2 - 1] = '\0';
            item.text2Copy[sizeof item.text2Copy - 1] = '\0';
            item.text3[sizeof item.text3 - 1] = '\0';
            item.text4[sizeof item.text4 - 1] = '\0';
        }
    }
    return records;
}

// The pointers must not be null, as each record is copied straight from memory.
std::string SerializeIDmsRecords(const std::vector<const tagIDmsAlarmRecord*>& records)
{
    std::string bytes(sizeof(std::int32_t) + records.size() * sizeof(tagIDmsAlarmRecord), '\0');
    const auto count = static_cast<std::int32_t>(records.size());
    std::memcpy(bytes.data(), &count, sizeof count);
    std::size_t at = sizeof count;
    for (const tagIDmsAlarmRecord* record : records) {
        std::memcpy(bytes.data() + at, record, sizeof *record);
        at += sizeof *record;
    }
    return bytes;
}

CString MakeIDmsRecordKey(const char* idmsId, int channel, int index)
{
    CString key;
    // The id "A1" with channel 2 and index 0 gives "A1|2|0"; a null id leaves the first part
    // empty.
    key.Format(L"%s|%d|%d", CString(idmsId != nullptr ? idmsId : "").GetString(), channel, index);
    return key;
}

// Codes 7 and 12 give "7,12"; a record without items gives an empty text. The count is clamped
// here too, for records that did not come through ParseIDmsRecordFile.
std::string IDmsItemCodes(const tagIDmsAlarmRecord& record)
{
    std::string codes;
    for (int i = 0; i < std::clamp(record.itemCount, 0, kIDmsSlots); ++i) {
        if (i > 0)
            codes += ",";
        codes += std::to_string(record.items[i].code);
    }
    return codes;
}
