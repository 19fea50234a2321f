#pragma once
// The alarm configuration as plain values: tasks with their sources, plans, the global setting of
// each alarm kind and the relation of each alarm source. Copies are deep; no record points to
// another. Texts are 8-bit ANSI, NUL-terminated in their fixed fields; task and plan names are
// wide because the editors show them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "win/Utf.h"

// Alarm-kind mask bits of task sources.
constexpr std::int32_t ALARM_MASK_LOSE = 0x1;
constexpr std::int32_t ALARM_MASK_COVER = 0x2;
constexpr std::int32_t ALARM_MASK_DETECT = 0x4;
constexpr std::int32_t ALARM_MASK_EXTERNAL = 0x10000;

// The number of iDms alarm types a source can choose, and the size of the field that holds them.
constexpr int IDMS_ALARM_TYPES = 25;
constexpr int IDMS_ALARM_FIELD = 28;

// The built-in task that records sources armed by hand from the alarm tree.
constexpr std::int32_t ALARM_TREE_TASK_ID = 1000;
inline constexpr wchar_t ALARM_TREE_TASK_NAME[] = L"ALARMTREETASK";

struct tagAlarmParam {
    std::int32_t id = 0;
    char devid[32] = {};
    std::int32_t chlindex = 0;
    std::int32_t chlid = 0;
    char devname[32] = {};
    char chlname[32] = {};
    std::int32_t devtype = 0;
    std::int32_t alarmtype = 0;
    std::int32_t valid = 0;
    char idmsalarm[IDMS_ALARM_FIELD] = {};
};

struct tagAlarmTask {
    // Throws std::invalid_argument when a default time has no local-time form.
    tagAlarmTask();

    bool HasChannel(const char* devid, std::int32_t chlindex, std::int32_t devtype) const;

    std::int32_t id = 0;
    wchar_t name[32] = {};
    std::int32_t change = 1;
    std::int32_t used = 0;
    std::int32_t show = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::vector<tagAlarmParam> channels;
};

struct tagAlarmPlan {
    std::int32_t id = 0;
    wchar_t name[32] = {};
    std::int32_t used = 0;
    std::int32_t change = 1;
    std::vector<tagAlarmTask> entries;
};

struct tagAlarmTv {
    std::int32_t devid = 0;
    std::int32_t chlindex = 0;
    std::int32_t wndnum = 0;
    // Run-time state of the alarm centre's TV-wall linkage; never stored.
    std::int32_t nextWindow = 0;
    std::map<std::int32_t, std::int32_t> windowMap;
};

// One action block of a global setting; the order is the order of the stored record.
struct tagAlarmAction {
    std::int32_t nparam2 = 0;
    std::int32_t nparam1 = 0;
    std::int32_t nparam10 = 0;
};

struct tagAlarmAudio {
    std::int32_t nparam2 = 0;
    std::int32_t nparam1 = 0;
    char szParam10[256] = {};
};

// Action switches of a global setting.
constexpr std::int32_t GLOBAL_SWITCH_SOUND = 0x1;
constexpr std::int32_t GLOBAL_SWITCH_VIDEO = 0x2;
constexpr std::int32_t GLOBAL_SWITCH_ASSISTANT = 0x4;
constexpr std::int32_t GLOBAL_SWITCH_REPORT = 0x8;
constexpr std::int32_t GLOBAL_SWITCH_MAP = 0x10;
constexpr std::int32_t GLOBAL_SWITCH_OUTPUT = 0x20;
constexpr std::int32_t GLOBAL_SWITCH_RECORD = 0x40;
// The one global record that carries only the TV-wall targets.
constexpr std::int32_t GLOBAL_TV_RECORD = -1;

struct tagAlarmGlobal {
    std::int32_t alarmtype = 0;
    std::int32_t switchBits = 0;  // "switch" in the files
    tagAlarmAudio Autio;
    tagAlarmAction Video;
    tagAlarmAction Assistant;
    tagAlarmAction Record;
    std::int32_t nparam1 = 0;
    std::int32_t nparam2 = 0;
    char szParam2[32] = {};
    std::vector<tagAlarmTv> tvs;
};

// Linked-camera switches.
constexpr std::int32_t RELATE_CAMERA_LIGHT = 0x1;
constexpr std::int32_t RELATE_CAMERA_ASSIST1 = 0x2;
constexpr std::int32_t RELATE_CAMERA_ASSIST2 = 0x4;
constexpr std::int32_t RELATE_CAMERA_RECORD = 0x8;

// One linked camera. Kept trivially copyable: arrays of it travel in event records.
struct tagRelateChannel {
    std::int32_t id;
    char devid[32];
    std::int32_t chlindex;
    std::int32_t chlid;
    char devname[32];
    char chlname[32];
    char depname[32];
    char point[32];
    std::int32_t devtype;
    std::int32_t nparam2;
};
static_assert(sizeof(tagRelateChannel) == 180);
static_assert(offsetof(tagRelateChannel, devid) == 4);
static_assert(offsetof(tagRelateChannel, chlindex) == 36);
static_assert(offsetof(tagRelateChannel, depname) == 108);
static_assert(offsetof(tagRelateChannel, point) == 140);
static_assert(offsetof(tagRelateChannel, devtype) == 172);
static_assert(offsetof(tagRelateChannel, nparam2) == 176);

struct tagRelateTts {
    char ip[32] = {};
    std::int32_t port = 0;
    std::int32_t language = 0;
};

struct tagRelateSend {
    char ip[32] = {};
    std::int32_t port = 0;
    char telephone[32] = {};
};

struct tagRelateTv {
    std::uint32_t devid = 0;  // the decoder's IPv4 address, first octet most significant
    std::int32_t chlindex = 0;
    std::int32_t linkState = 0;  // run-time state of the linkage; never stored
};

// Relation action switches.
constexpr std::int32_t RELATE_SWITCH_SOUND = 0x1;
constexpr std::int32_t RELATE_SWITCH_PAGE = 0x2;
constexpr std::int32_t RELATE_SWITCH_MAP = 0x4;
constexpr std::int32_t RELATE_SWITCH_TVWALL = 0x8;

struct tagAlarmRelate {
    std::int32_t id = 0;
    char devid[32] = {};
    std::int32_t chlindex = 0;
    std::int32_t chlid = 0;
    char devname[32] = {};
    char chlname[32] = {};
    std::int32_t devtype = 0;
    std::int32_t alarmtype = 0;
    std::int32_t nparam2 = 0;
    std::vector<tagRelateChannel> channels;
    std::vector<std::int32_t> cds;
    std::vector<tagRelateTts> tts;
    std::vector<tagRelateSend> sends;
    std::vector<tagRelateTv> tvs;
};

using AlarmTaskMap = std::map<std::int32_t, tagAlarmTask>;
using AlarmPlanMap = std::map<std::int32_t, tagAlarmPlan>;
using AlarmGlobalList = std::vector<tagAlarmGlobal>;
using AlarmRelateList = std::vector<tagAlarmRelate>;

// A zeroed linked camera.
tagRelateChannel MakeRelateChannel();

// Exact byte comparison of an id field with a text, as the lookups compare source ids.
template <std::size_t N>
bool SameId(const char (&field)[N], const char* text)
{
    return text != nullptr && FieldText(field) == std::string_view(text);
}
