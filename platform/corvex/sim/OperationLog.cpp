/*
 * Turns a numbered log request, or an event of the library's own, into a text record of key=value
 * lines. A request is looked up by code in a constant table, whose row says which of its fields
 * carry the device, channel, name and result, since the same field means different things under
 * different codes. The lines are then appended in a fixed order, each through one helper that
 * keeps a value on its own line. The functions share no state beyond constant tables, so calls
 * don't depend on one another.
 */
#include "OperationLog.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "corvex/LogicCodes.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace corvex {
namespace {

// Where the channel of a request is, as each code lays it out.
enum class ChannelAt { None, Word12, Wide32, Word8 };
// What the name at 304 stands for, when the code carries one.
enum class NameKind { None, Task, Plan, Config, Project, File };

// One row describes how to read a request of that code. With deviceAt48 false neither DevId nor
// Chl is written, whatever channel says; with resultAt8 false Ret stays 0 unless a special case in
// OperationLogText supplies it.
struct LogCode {
    int code;
    const char* operation;
    bool deviceAt48;
    ChannelAt channel;
    NameKind name;
    bool resultAt8;
};

// Rows are found by comparing code, not by position, so gaps do no harm: 1025 has no row and
// yields an empty record. The operation text is a default that OperationLogText replaces for arm
// states and playback entries.
constexpr LogCode kLogCodes[] = {
    {1001, "RealPlay_StartTask", false, ChannelAt::None, NameKind::Task, false},
    {1002, "RealPlay_StopTask", false, ChannelAt::None, NameKind::Task, false},
    {1003, "RealPlay_PauseTask", false, ChannelAt::None, NameKind::Task, false},
    {1004, "RealPlay_RenewTask", false, ChannelAt::None, NameKind::Task, false},
    {1005, "RealPlay_StartPlan", false, ChannelAt::None, NameKind::Plan, false},
    {1006, "RealPlay_StopPlan", false, ChannelAt::None, NameKind::Plan, false},
    {1007, "RealPlay_NewPlan", false, ChannelAt::None, NameKind::Plan, false},
    {1008, "RealPlay_ModifyPlan", false, ChannelAt::None, NameKind::Plan, false},
    {1009, "RealPlay_DeletePlan", false, ChannelAt::None, NameKind::Plan, false},
    {1010, "RealPlay_NewTask", false, ChannelAt::None, NameKind::Task, false},
    {1011, "RealPlay_ModifyTask", false, ChannelAt::None, NameKind::Task, false},
    {1012, "RealPlay_DeleteTask", false, ChannelAt::None, NameKind::Task, false},
    {1013, "Alarm_NewConfig", false, ChannelAt::None, NameKind::Config, false},
    {1014, "Alarm_ModifyConfig", false, ChannelAt::None, NameKind::Config, false},
    {1015, "Alarm_DeleteConfig", false, ChannelAt::None, NameKind::Config, false},
    {1016, "Alarm_StartConfig", false, ChannelAt::None, NameKind::Config, false},
    {1017, "Alarm_StopConfig", false, ChannelAt::None, NameKind::Config, false},
    {1018, "Alarm_NewProject", false, ChannelAt::None, NameKind::Project, false},
    {1019, "Alarm_ModifyProject", false, ChannelAt::None, NameKind::Project, false},
    {1020, "Alarm_DeleteProject", false, ChannelAt::None, NameKind::Project, false},
    {1021, "Alarm_StartProject", false, ChannelAt::None, NameKind::Project, false},
    {1022, "Alarm_StopProject", false, ChannelAt::None, NameKind::Project, false},
    {1023, "Alarm_ModifyGlobal", false, ChannelAt::None, NameKind::None, false},
    {1024, "Alarm_ModifyRelate", false, ChannelAt::None, NameKind::None, false},
    {1026, "CMS_Login", false, ChannelAt::None, NameKind::File, false},
    {1027, "CMS_Logout", false, ChannelAt::None, NameKind::None, false},
    {1028, "RealPlay_Start", true, ChannelAt::Word12, NameKind::None, true},
    {1029, "RealPlay_Stop", true, ChannelAt::Word12, NameKind::None, true},
    {1030, "PlayBack_Start", true, ChannelAt::Word12, NameKind::None, true},
    {1031, "PlayBack_Stop", true, ChannelAt::Word12, NameKind::None, true},
    {1032, "AudioTalk_Open", true, ChannelAt::None, NameKind::None, true},
    {1033, "AudioTalk_Close", true, ChannelAt::None, NameKind::None, true},
    {1034, "Alarm_Generate", true, ChannelAt::Word8, NameKind::None, false},
    {1035, "Alarm_Confirm", true, ChannelAt::Word8, NameKind::None, false},
    {1036, "Alarm_Link", true, ChannelAt::Wide32, NameKind::None, false},
    {1037, "PlayBack_QueryRecord", true, ChannelAt::Wide32, NameKind::None, true},
    {1038, "Real Capture Pic", true, ChannelAt::Wide32, NameKind::None, false},
    {1039, "RealPlay_StartRecord", true, ChannelAt::Wide32, NameKind::None, true},
    {1040, "RealPlay_StopRecord", true, ChannelAt::Wide32, NameKind::None, true},
    {1041, "Alarm_Generate", true, ChannelAt::Word8, NameKind::None, false},
};

// Values never carry a line break: it would start a line of its own in the record.
std::string OneLine(std::string text)
{
    // Each break character becomes one space, so the length stays the same and "a\r\nb" gives two
    // spaces between a and b.
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// Cleans the value but writes the key as given, so a key must itself hold no '=' or line break.
void AddLine(std::string& text, std::string_view key, const std::string& value)
{
    text.append(key);
    text.push_back('=');
    text.append(OneLine(value));
    text.push_back('\n');
}

}  // namespace

// The division drops the milliseconds. tm_year counts from 1900 and tm_mon from 0, hence the two
// additions: March 2024 arrives as 124 and 2 and prints as 202403.
std::string LogTime(std::int64_t unixMs)
{
    std::tm local{};
    PlatformLocalTime(static_cast<std::time_t>(unixMs / 1000), &local);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d_%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

// Builds the lines in the order Time, Op, Ret, DevId, AlarmType, Chl, name, User, Text, leaving
// out those that don't apply. For example, code 1029 with device D1, channel 3 and value 0 gives
// Op=RealPlay_Stop, Ret=0, DevId=D1, Chl=3 after the time.
std::string OperationLogText(const LogicCommand& request, const std::string& userName, std::int64_t unixMs)
{
    const LogCode* entry = nullptr;
    for (const LogCode& c : kLogCodes)
        if (c.code == request.code)
            entry = &c;
    if (entry == nullptr)
        return {};
    std::string text;
    AddLine(text, "Time", LogTime(unixMs));
    const char* operation = entry->operation;
    if (request.code == LOGIC_CMD_LOG_ARM_STATE) {
        // The arm state at 12; alarm kind 8 is a whole alarm host, the others a channel.
        bool armed = request.channel == 1;
        operation = request.value == 8 ? (armed ? "Alarm_Arm" : "Alarm_NoArm") : (armed ? "Alarm_Link" : "Alarm_NoLink");
    }
    // The playback pages write their picture and clip entries with kind 2 at 12 and the result at 8.
    static constexpr const char* kPlaybackOperations[] = {"Pb Capture Pic", "PlayBack_Record_Start",
                                                          "PlayBack_Record_Stop"};
    // The code range also bounds the index below: 1038 maps to 0 and 1040 to 2, the last of the
    // three names. Widening it needs more names in the array.
    bool playbackKind = request.code >= 1038 && request.code <= 1040 && request.channel == 2;
    if (playbackKind)
        operation = kPlaybackOperations[request.code - 1038];
    AddLine(text, "Op", operation);
    int result = 0;
    // Playback entries are tested before the capture case because their channel field holds the
    // kind 2, which would otherwise be reported as the result.
    if (entry->resultAt8 || playbackKind)
        result = request.value;
    else if (request.code == LOGIC_CMD_LOG_CAPTURE_PICTURE)
        result = request.channel;
    AddLine(text, "Ret", std::to_string(result));
    std::string device(FieldText(request.deviceId, sizeof request.deviceId));
    if (entry->deviceAt48 && !device.empty())
        AddLine(text, "DevId", device);
    // Alarm entries keep the alarm type in channel, while an arm state keeps it in value, since
    // its channel field already holds the armed flag. Kind 8 concerns a whole host, so it gets no
    // AlarmType here and no Chl below.
    if (request.code == LOGIC_CMD_LOG_ALARM || request.code == LOGIC_CMD_LOG_ALARM_CONFIRM ||
        request.code == LOGIC_CMD_LOG_ALARM_CENTRE)
        AddLine(text, "AlarmType", std::to_string(request.channel));
    else if (request.code == LOGIC_CMD_LOG_ARM_STATE && request.value != 8)
        AddLine(text, "AlarmType", std::to_string(request.value));
    // A channel number means nothing without its device, so an empty device id suppresses Chl too.
    if (entry->deviceAt48 && !device.empty() && !(request.code == LOGIC_CMD_LOG_ARM_STATE && request.value == 8)) {
        switch (entry->channel) {
        case ChannelAt::Word12:
            AddLine(text, "Chl", std::to_string(request.channel));
            break;
        case ChannelAt::Wide32:
            AddLine(text, "Chl", std::to_string(request.wide32));
            break;
        case ChannelAt::Word8:
            AddLine(text, "Chl", std::to_string(request.value));
            break;
        case ChannelAt::None:
            break;
        }
    }
    std::string name(FieldText(request.secondText, sizeof request.secondText));
    static constexpr const char* kNameKeys[] = {nullptr, "TaskName", "PlanName", "ConfigName", "ProjectName", "File"};
    // The enum value is the index into kNameKeys, so the keys must stay in the order of NameKind.
    // None maps to the null entry, which skips the line even if the request carries text there.
    if (const char* key = kNameKeys[static_cast<int>(entry->name)]; key != nullptr && !name.empty())
        AddLine(text, key, name);
    if (request.code == LOGIC_CMD_LOG_LOGIN && !userName.empty())
        AddLine(text, "User", userName);
    std::string detail(FieldText(request.thirdText, sizeof request.thirdText));
    if (!detail.empty())
        AddLine(text, "Text", detail);
    return text;
}

// Writes Time, Op and Ret, then the pairs as they come: repeated keys are all kept, and an empty
// value still gives a "key=" line, unlike the optional fields of OperationLogText.
std::string LibraryLogText(const char* operation, int result,
                           const std::vector<std::pair<std::string, std::string>>& pairs, std::int64_t unixMs)
{
    std::string text;
    AddLine(text, "Time", LogTime(unixMs));
    AddLine(text, "Op", operation);
    AddLine(text, "Ret", std::to_string(result));
    for (const auto& [key, value] : pairs)
        AddLine(text, key, value);
    return text;
}

}  // namespace corvex
