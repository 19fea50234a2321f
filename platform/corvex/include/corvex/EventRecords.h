#pragma once
// The records that the program's own workers queue for the GUI thread (runner texts and alarm
// engine notices), built in a local buffer before they are pushed.

#include "corvex/LogicCommand.h"

#include <cstddef>
#include <cstdint>

// The alarm engine's queue item as its notices read it: the field order and widths of the
// engine's tagAlarmCmd, which must keep this layout.
struct AlarmNoticeItem {
    std::int32_t type;
    std::int32_t a;
    std::int32_t b;           // count of linked cameras in replay items
    char firstText[32];       // device id
    char secondText[32];      // name or time text
    char thirdText[32];
    std::int32_t channel;     // c
    std::int32_t mode;        // d
    std::int32_t sourceKind;  // e
    union {
        const void* linkedItems;  // replay items: b linked cameras
        std::int32_t listValue;   // the engine's own camera reports
    };
    std::int32_t lastValue;   // f
};
static_assert(offsetof(AlarmNoticeItem, firstText) == 12);
static_assert(offsetof(AlarmNoticeItem, channel) == 108);
static_assert(offsetof(AlarmNoticeItem, sourceKind) == 116);
static_assert(offsetof(AlarmNoticeItem, linkedItems) == 120);
static_assert(offsetof(AlarmNoticeItem, lastValue) == 128);

// What an alarm event of the alarm engine (1536) asks for, in its channel field.
constexpr int ALARM_EVENT_LINKED_CAMERA = 2;  // show one linked camera
constexpr int ALARM_EVENT_PAGE = 3;           // pop the alarm page up
constexpr int ALARM_EVENT_MAP = 4;            // show the alarm on the map
constexpr int ALARM_EVENT_OUTPUT = 5;         // list the alarm among the alarm outputs

// In-memory size of one linked camera (tagRelateChannel) in the arrays of notices 1545 and 1552.
constexpr std::size_t kRelateChannelRecordSize = 180;

// Notice 1524 of the task runner and the record-plan service: kind at 4, two numbers at 8 and 12,
// a text (a device id) from 48.
LogicCommand BuildRunnerTextRecord(int kind, int first, int second, const char* text);

// An alarm engine notice. item is an AlarmNoticeItem for the codes that carry one (1536, 1537,
// 1545, 1551, 1552); for every other code it is the notice's id (or 0) carried as a value.
// For 1545 and 1552 the linked cameras are copied into a NewMemory block whose handle sits at 16
// and whose size in bytes at 20, so that a reader never goes past it; the consumer takes it with
// TakeHeapPart and frees it with DeleteMemory.
LogicCommand BuildAlarmEngineRecord(int code, const void* item, int value);
