/*
 * Packs the notices of the runner and the alarm engine into LogicCommand records. Each builder
 * starts from a zeroed record, so fields that a code does not use stay 0. The code decides where a
 * value goes and whether the untyped argument is a notice item or a plain id. Linkage reports also
 * carry a copy of their linked items in library memory, which the receiver must take and free.
 */
#include "corvex/EventRecords.h"
#include "win/Utf.h"

#include <cstring>
#include <limits>
#include <string_view>

// A null text leaves deviceId empty.
LogicCommand BuildRunnerTextRecord(int kind, int first, int second, const char* text)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_RUNNER_TEXT);
    record.kind = kind;
    record.value = first;
    record.channel = second;
    if (text != nullptr)
        CopyFixedText(record.deviceId, text);
    return record;
}

// The item is a pointer to a notice for the five codes listed in carriesItem, and otherwise an id
// in pointer form, which must not be dereferenced. A code whose case reads notice must therefore
// be in that list too. If its item is null, the record goes out with nothing but the code.
LogicCommand BuildAlarmEngineRecord(int code, const void* item, int value)
{
    LogicCommand record = MakeLogicCommand(code);
    const auto* notice = static_cast<const AlarmNoticeItem*>(item);
    const bool carriesItem = code == LOGIC_CMD_ALARM_EVENT || code == LOGIC_CMD_ALARM_LINKAGE_STEP ||
                             code == LOGIC_CMD_ALARM_LINKAGE_DONE || code == LOGIC_CMD_ALARM_LINKAGE_REPORT ||
                             code == LOGIC_CMD_ALARM_LINKAGE_LAST;
    if (carriesItem && notice == nullptr)
        return record;

    switch (code) {
    case LOGIC_CMD_ALARM_EVENT:
        record.value = notice->a;
        // The argument takes the channel field here, so the notice's own channel moves to wide32.
        record.channel = value;
        record.part1 = notice->sourceKind;
        record.part2 = notice->listValue;
        record.word24 = notice->lastValue;
        record.wide32 = notice->channel;
        record.wide40 = notice->mode;
        CopyFixedText(record.deviceId, FieldText(notice->firstText));
        CopyFixedText(record.secondText, FieldText(notice->secondText));
        CopyFixedText(record.thirdText, FieldText(notice->thirdText));
        break;
    case LOGIC_CMD_ALARM_LINKAGE_STEP:
    case LOGIC_CMD_ALARM_LINKAGE_DONE:
        record.value = notice->a;
        record.channel = value;
        record.part1 = notice->sourceKind;
        record.part2 = notice->mode;
        record.wide32 = notice->channel;
        CopyFixedText(record.deviceId, FieldText(notice->firstText));
        CopyFixedText(record.secondText, FieldText(notice->secondText));
        break;
    case LOGIC_CMD_ALARM_STATE_CHANGED:
    case LOGIC_CMD_ALARM_REPORT_EMPTY:
        break;
    case LOGIC_CMD_ALARM_LINKAGE_REPORT:
    // Here part1 is a heap handle, not the source kind as in the cases above, so the source kind
    // goes to channel and the value argument is not used.
    case LOGIC_CMD_ALARM_LINKAGE_LAST: {
        record.value = notice->a;
        record.channel = notice->sourceKind;
        record.wide32 = notice->channel;
        const int count = notice->b > 0 ? notice->b : 0;
        // The division keeps count times the record size within an int before it is multiplied. A
        // negative count has already become 0.
        if (notice->linkedItems != nullptr && count > 0 &&
            static_cast<std::size_t>(count) <= std::numeric_limits<int>::max() / kRelateChannelRecordSize) {
            const int bytes = count * static_cast<int>(kRelateChannelRecordSize);
            void* block = NewMemory(bytes);
            if (block != nullptr) {
                std::memcpy(block, notice->linkedItems, static_cast<std::size_t>(bytes));
                // The record now owns the copy, so the notice's own array need not outlive this
                // call.
                AttachHeapPart(record.part1, block);
                record.part2 = bytes;
            }
        }
        // The count goes with the array: without one the consumer must see 0 items.
        record.wide40 = record.part1 != 0 ? count : 0;
        CopyFixedText(record.deviceId, FieldText(notice->firstText));
        CopyFixedText(record.secondText, FieldText(notice->secondText));
        CopyFixedText(record.thirdText, FieldText(notice->thirdText));
        break;
    }
    default:
        // Every other notice carries an id (a task or plan id, or 0), never an item.
        record.value = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(item));
        record.channel = value;
        break;
    }
    return record;
}
