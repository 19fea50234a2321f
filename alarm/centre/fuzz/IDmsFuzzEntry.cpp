#include "IDmsFuzzEntry.h"

#include "alarm/centre/IDmsRecords.h"

#include <cstring>
#include <vector>

int IDmsFuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t* input = data + 1;
    const std::size_t length = size - 1;
    if ((data[0] & 1) == 0) {
        bool whole = false;
        const std::vector<tagIDmsAlarmRecord> records = ParseIDmsRecordFile(input, length, whole);
        // Every record read is used as the alarm centre uses it.
        for (const tagIDmsAlarmRecord& record : records) {
            IDmsItemCodes(record);
            MakeIDmsRecordKey(record.idmsId, record.channel, record.index);
            (void)std::strlen(record.timeText);
        }
        return 0;
    }
    // A block of the expected size, its start taken from the input and the rest zero.
    std::vector<std::uint8_t> block(kIDmsAlarmDataSize, 0);
    std::memcpy(block.data(), input, length < block.size() ? length : block.size());
    tagIDmsAlarmRecord record;
    FillIDmsAlarmRecord(record, "fuzz", 0, 100, 0, block.data(), block.size());
    IDmsItemCodes(record);
    return 0;
}
