/*
 * Translates the codes and numbers of operation-log records into translation keys, and reads the
 * numbers and times those records carry. The lookups answer from constant tables, so returned
 * pointers stay valid for the whole run and are not to be freed. Operations are searched by their
 * code text, while results and enumerated values are used as table positions through Listed, which
 * makes the order of those tables part of their meaning. Both number readers share ReadNumber and
 * differ only in the base.
 */
#include "users/LogVocabulary.h"

#include <algorithm>
#include <cwctype>
#include <limits>

namespace {

// Columns are the record's code, the display text, the category and the type. Codes must be
// unique, because the search stops at the first match; texts need not be: "CapturePic" stands once
// for live video (type 12) and once for playback (type 15).
constexpr LogOperation kOperations[] = {
    {"CMS_Login", L"Start up CMS", 1, 11},
    {"CMS_Logout", L"Close CMS", 1, 11},
    {"CMS_Discon", L"Stop CMS", 1, 11},
    {"CMS_Recon", L"Recon CMS", 1, 11},
    {"Rtsp_Con", L"Con Rtsp", 1, 11},
    {"Rtsp_Discon", L"Stop Rtsp", 1, 11},
    {"Dms_Con", L"Con DMS", 1, 11},
    {"Dms_Discon", L"Stop DMS", 1, 11},
    {"VmsStat_Change", L"VMS state change", 1, 11},
    {"DevOrg_Change", L"Device org change", 1, 11},
    {"DevStat_Change", L"Device state change", 1, 11},
    {"HostStat_Change", L"Host state change", 1, 11},
    {"User_Deleted", L"Delete user", 1, 11},
    {"User_Locked", L"Lock user", 1, 11},
    {"RealPlay_Start", L"Open video", 2, 12},
    {"RealPlay_Pause", L"Pause video", 2, 12},
    {"RealPlay_Stop", L"Stop video", 2, 12},
    {"RealPlay_StartTask", L"Open task", 2, 12},
    {"RealPlay_PauseTask", L"Pause task", 2, 12},
    {"RealPlay_RenewTask", L"Renew task", 2, 12},
    {"RealPlay_StopTask", L"Stop task", 2, 12},
    {"RealPlay_StartPlan", L"Start plan", 2, 12},
    {"RealPlay_StopPlan", L"Stop plan", 2, 12},
    {"RealPlay_NewTask", L"New task", 2, 12},
    {"RealPlay_ModifyTask", L"Modify task", 2, 12},
    {"RealPlay_DeleteTask", L"Delete task", 2, 12},
    {"RealPlay_NewPlan", L"New plan", 2, 12},
    {"RealPlay_ModifyPlan", L"Modify plan", 2, 12},
    {"RealPlay_DeletePlan", L"Delete plan", 2, 12},
    {"RealPlay_StreamBreak", L"Break stream", 2, 12},
    {"RealPlay_StreamContinue", L"Recon stream", 2, 12},
    {"RealPlay_StreamStop", L"Stop stream", 2, 12},
    {"EPic_DownMapXml", L"Download map xml file", 1, 13},
    {"EPic_DownPic", L"Download map pic file", 1, 13},
    {"EPic_MapXmlChange", L"Change map xml file", 1, 13},
    {"VMS_DownXml", L"Download tvwall xml file", 1, 13},
    {"VMS_DownPic", L"Download tvwall pic file", 1, 13},
    {"VMS_XmlChange", L"Change tvwall xml file", 1, 13},
    {"VMS_Packet", L"Packet tvwall", 1, 13},
    {"RealPlay_StartRecord", L"Start record", 2, 14},
    {"RealPlay_StopRecord", L"Stop record", 2, 14},
    {"RealPlay_RecordError", L"Error record", 2, 14},
    {"PlayBack_QueryRecord", L"Query playback", 2, 15},
    {"PlayBack_Start", L"Play playback", 2, 15},
    {"PlayBack_Pause", L"Pause playback", 2, 15},
    {"PlayBack_Stop", L"Stop playback", 2, 15},
    {"PlayBack_Record_Start", L"Start playback record", 2, 15},
    {"PlayBack_Record_Stop", L"Stop playback record", 2, 15},
    {"PlayBack_DownRecord", L"Download playback", 2, 15},
    {"PlayBack_StopDown", L"Stop download playback", 2, 15},
    {"PlayBack_StreamBreak", L"Break playback stream", 2, 15},
    {"PlayBack_StreamContinue", L"Recon playback stream", 2, 15},
    {"PlayBack_StreamStop", L"Stop playback stream", 2, 15},
    {"AudioTalk_Open", L"Open talk", 2, 16},
    {"AudioTalk_Close", L"Hide talk", 2, 16},
    {"AudioTalk_StreamBreak", L"Break talk stream", 2, 16},
    {"AudioTalk_StreamContinue", L"Recon talk stream", 2, 16},
    {"AudioTalk_StreamStop", L"Stop talk stream", 2, 16},
    {"Alarm_Generate", L"Alarm appear", 3, 17},
    {"Alarm_Clear", L"Alarm disappear", 3, 17},
    {"Alarm_Arm", L"Host arm", 3, 17},
    {"Alarm_NoArm", L"Host disarm", 3, 17},
    {"Alarm_Link", L"Channel arm", 3, 17},
    {"Alarm_NoLink", L"Channel disarm", 3, 17},
    {"Alarm_ByPass", L"Host bypass", 3, 17},
    {"Alarm_NoByPass", L"Host disbypass", 3, 17},
    {"Alarm_ClearHost", L"Host clear", 3, 17},
    {"Alarm_NewConfig", L"New config", 3, 17},
    {"Alarm_ModifyConfig", L"Modify config", 3, 17},
    {"Alarm_DeleteConfig", L"Delete config", 3, 17},
    {"Alarm_StartConfig", L"Start config", 3, 17},
    {"Alarm_StopConfig", L"Stop config", 3, 17},
    {"Alarm_NewProject", L"New project", 3, 17},
    {"Alarm_ModifyProject", L"Modify project", 3, 17},
    {"Alarm_DeleteProject", L"Delete project", 3, 17},
    {"Alarm_StartProject", L"Start project", 3, 17},
    {"Alarm_StopProject", L"Stop project", 3, 17},
    {"Alarm_ModifyGlobal", L"Modify global", 3, 17},
    {"Alarm_ModifyRelate", L"Modify relate", 3, 17},
    {"Alarm_Output_SendNote", L"MsgOut", 3, 17},
    {"Alarm_Output_TTS", L"TalkOut", 3, 17},
    {"Alarm_Confirm", L"Alarm confirm", 3, 17},
    {"AppUpdate_Notify", L"Update file", 1, 18},
    {"AppUpdate_Update", L"Finish update", 1, 18},
    {"AppUpdate_Progress", L"Progress update", 1, 18},
    {"Real Capture Pic", L"CapturePic", 2, 12},
    {"Face_Start", L"FaceStart", 2, 12},
    {"Face_Stop", L"FaceStop", 2, 12},
    {"Pb Capture Pic", L"CapturePic", 2, 15},
};

// Compared as whole codes, case included. None of them has a row in kOperations, so
// FindLogOperation gives null for them and a caller has to ask IsDroppedLogOperation to tell them
// from unknown codes.
constexpr const char* kDroppedOperations[] = {"Corvex_Uninit", "CorvexObj_Uninit", "Corvex_Init", "CorvexObj_Init"};

// Results from 0x81000002 on, one text per code.
constexpr std::int32_t kFirstResultCode = -2130706430;
// The position is the code minus kFirstResultCode, so new texts go at the end and none may be
// removed or moved. For example, 0x81000004 is position 2, "Param error", and 0x81000014 is
// position 18, "Error old password".
constexpr const wchar_t* kResultTexts[] = {
    L"Fail to new memory",
    L"Request timeout",
    L"Param error",
    L"Connect error",
    L"Connect Discon",
    L"Device is not exist",
    L"Device type is not exist",
    L"The user is locked",
    L"The user is deleted",
    L"The user has no right",
    L"Window is used",
    L"File has been userd",
    L"Discon",
    L"Playback video has been recorded",
    L"Palyback video has been used",
    L"Echo oper",
    L"Failed to write file",
    L"VMS discon",
    L"Error old password",
    L"Attest fail",
    L"Invalid oper",
};

// Record sources and record types are numbered from 1 in the records; their lookups subtract 1
// before indexing.
constexpr const wchar_t* kRecordSources[] = {L"Device and platform", L"Device", L"Platform"};
constexpr const wchar_t* kRecordTypes[] = {
    L"All record source", L"Alarm Record", L"Dynamic Detect record", L"hand",
    L"Card Record",       L"TimeRecord",   L"VideoLose record",      L"Video Cover record"};
// Alarm types and state changes are numbered from 0 and index their tables directly: alarm type 8
// is "HostAlarm", the last entry.
constexpr const wchar_t* kAlarmTypes[] = {L"Unknow",    L"VideoLose", L"OutAlarm", L"Dynamic Detect", L"Video Cover",
                                          L"Full disk", L"Disk bug",  L"Discon",   L"HostAlarm"};
constexpr const wchar_t* kStatChanges[] = {L"Device Dicon", L"Device recon"};

// Takes the table length from the array type, so a longer table needs no change here. The 64-bit
// index lets callers subtract an offset from any 32-bit value without overflow; a negative or too
// large index gives null.
template <std::size_t N>
const wchar_t* Listed(const wchar_t* const (&list)[N], std::int64_t index)
{
    return index >= 0 && index < static_cast<std::int64_t>(N) ? list[index] : nullptr;
}

// Gives -1 for a character that is no digit in this base. The start value 99 lies above both
// bases, so unknown characters fail the same test as 'a' (10) does in base 10.
int DigitValue(wchar_t ch, int base)
{
    int value = 99;
    if (ch >= L'0' && ch <= L'9')
        value = ch - L'0';
    else if (ch >= L'a' && ch <= L'f')
        value = ch - L'a' + 10;
    else if (ch >= L'A' && ch <= L'F')
        value = ch - L'A' + 10;
    return value < base ? value : -1;
}

// Skips blanks, takes one optional sign, then adds digits up to the first character that is none.
// In base 10, " -12abc" gives -12, while "abc" and an empty text give 0; no error is reported, so
// a caller cannot tell a missing number from a real 0.
std::int32_t ReadNumber(std::wstring_view text, int base)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == L' ' || text[at] == L'\t' || text[at] == L'\n' || text[at] == L'\r' ||
                                text[at] == L'\v' || text[at] == L'\f'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-'))
        negative = text[at++] == L'-';
    // The prefix is skipped only when a hexadecimal digit follows it, so "0x1F" gives 31, the same
    // as "1F".
    if (base == 16 && at + 1 < text.size() && text[at] == L'0' && (text[at + 1] == L'x' || text[at + 1] == L'X') &&
        at + 2 < text.size() && DigitValue(text[at + 2], 16) >= 0)
        at += 2;
    // Past the limit the value only has to stay there, so the sum stops growing.
    constexpr std::int64_t kCap = std::int64_t{1} << 40;
    // The cap is far outside the 32-bit range, and the cap times 16 still fits in 64 bits, so a
    // digit string of any length cannot overflow the sum.
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        const int digit = DigitValue(text[at], base);
        if (digit < 0)
            break;
        value = std::min<std::int64_t>(value * base + digit, kCap);
    }
    if (negative)
        value = -value;
    // Clamped rather than wrapped: decimal "3000000000" gives 2147483647, and hexadecimal
    // "FFFFFFFF" gives the same value, not -1.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

const LogOperation* FindLogOperation(std::string_view code)
{
    for (const LogOperation& operation : kOperations)
        if (code == operation.code)
            return &operation;
    return nullptr;
}

bool IsDroppedLogOperation(std::string_view code)
{
    // The searched value is a string_view, so the table's pointers are compared by their text and
    // not by address.
    return std::find(std::begin(kDroppedOperations), std::end(kDroppedOperations), code) !=
           std::end(kDroppedOperations);
}

const LogOperation* LogOperationsBegin()
{
    return std::begin(kOperations);
}

const LogOperation* LogOperationsEnd()
{
    return std::end(kOperations);
}

const wchar_t* LogResultKey(std::int32_t result)
{
    // Success has its own key, because 0 lies outside the range of the table and would otherwise
    // end as "Error".
    if (result == 0)
        return L"Par";
    // Widened before the subtraction: a positive result minus the negative first code can exceed
    // 32 bits. Codes below or beyond the table come back as null and get the general text.
    if (const wchar_t* text = Listed(kResultTexts, std::int64_t{result} - kFirstResultCode))
        return text;
    return L"Error";
}

const wchar_t* RecordSourceKey(std::int32_t value)
{
    // 1 gives "Device and platform" and 3 "Platform"; 0 and 4 give null. Widening first keeps the
    // smallest 32-bit value from overflowing when 1 is taken off.
    return Listed(kRecordSources, std::int64_t{value} - 1);
}

const wchar_t* RecordTypeKey(std::int32_t value)
{
    return Listed(kRecordTypes, std::int64_t{value} - 1);
}

const wchar_t* AlarmTypeKey(std::int32_t value)
{
    return Listed(kAlarmTypes, value);
}

const wchar_t* StatChangeKey(std::int32_t value)
{
    return Listed(kStatChanges, value);
}

std::int32_t ReadLogInteger(std::wstring_view text)
{
    return ReadNumber(text, 10);
}

std::int32_t ReadLogWindowId(std::wstring_view text)
{
    return ReadNumber(text, 16);
}

std::wstring FormatLogTime(std::wstring_view value)
{
    // Without a "_" the whole value is the date and the time stays empty, so "20240305" becomes
    // "2024-03-05" with a trailing space.
    const std::size_t split = value.find(L'_');
    std::wstring date(value.substr(0, split));
    std::wstring time = split == std::wstring_view::npos ? std::wstring() : std::wstring(value.substr(split + 1));
    // The right-hand separator goes in first so that the left offset still holds: "20240305"
    // becomes "202403-05", then "2024-03-05". A six-character "202403" gets only the second step
    // and becomes "2024-03".
    if (date.size() > 6)
        date.insert(6, 1, L'-');
    if (date.size() > 4)
        date.insert(4, 1, L'-');
    // Same order as for the date: "142530" becomes "1425:30", then "14:25:30".
    if (time.size() > 4)
        time.insert(4, 1, L':');
    if (time.size() > 2)
        time.insert(2, 1, L':');
    return date + L" " + time;
}
