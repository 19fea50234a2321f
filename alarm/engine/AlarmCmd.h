#pragma once
// The one element of the engine's two queues: a numbered command (type, a, b) or an alarm item
// (types 100 and 300) that carries one alarm, its confirmation or a replay into the engine.

#include <cstddef>
#include <cstdint>

#include "corvex/EventRecords.h"

// Alarm item types and states.
constexpr std::int32_t ALARM_ITEM_ALARM = 100;
constexpr std::int32_t ALARM_ITEM_REPLAY = 300;
constexpr std::int32_t ALARM_STATE_STARTED = 1;
constexpr std::int32_t ALARM_STATE_ENDED = 2;
constexpr std::int32_t ALARM_STATE_CONFIRMED = 3;
// Modes: 0 preview without a mode, 1 alarms reported by devices, 2 replays.
constexpr std::int32_t ALARM_MODE_NONE = 0;
constexpr std::int32_t ALARM_MODE_DEVICE = 1;
constexpr std::int32_t ALARM_MODE_REPLAY = 2;
// Source kinds of alarm items.
constexpr std::int32_t ALARM_SOURCE_DEVICE = 1;
constexpr std::int32_t ALARM_SOURCE_HOST = 2;
constexpr std::int32_t ALARM_SOURCE_IDMS = 3;

struct tagAlarmCmd {
    std::int32_t type = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    char firstText[32] = {};   // source id
    char secondText[32] = {};  // occurrence name: the local time of the event
    char thirdText[32] = {};   // marker for the alarm centre, passed on unchanged
    std::int32_t channel = 0;
    std::int32_t mode = 0;
    std::int32_t sourceKind = 0;
    union {
        void* list = nullptr;        // replay items: b linked cameras (tagRelateChannel), a NewMemory block
        std::int32_t listValue;      // the engine's own camera reports
    };
    std::int32_t lastValue = 0;
};

// The reports read the item through the event records' view of it.
static_assert(offsetof(tagAlarmCmd, a) == offsetof(AlarmNoticeItem, a));
static_assert(offsetof(tagAlarmCmd, b) == offsetof(AlarmNoticeItem, b));
static_assert(offsetof(tagAlarmCmd, firstText) == offsetof(AlarmNoticeItem, firstText));
static_assert(offsetof(tagAlarmCmd, secondText) == offsetof(AlarmNoticeItem, secondText));
static_assert(offsetof(tagAlarmCmd, thirdText) == offsetof(AlarmNoticeItem, thirdText));
static_assert(offsetof(tagAlarmCmd, channel) == offsetof(AlarmNoticeItem, channel));
static_assert(offsetof(tagAlarmCmd, mode) == offsetof(AlarmNoticeItem, mode));
static_assert(offsetof(tagAlarmCmd, sourceKind) == offsetof(AlarmNoticeItem, sourceKind));
static_assert(offsetof(tagAlarmCmd, list) == offsetof(AlarmNoticeItem, linkedItems));
static_assert(offsetof(tagAlarmCmd, lastValue) == offsetof(AlarmNoticeItem, lastValue));
static_assert(sizeof(tagAlarmCmd) == sizeof(AlarmNoticeItem));
