/*
 * Turns one queued log text, made of "key=value" lines, into a LogRow. Parse cuts the text into
 * lines and passes each to ApplyLine, which fills a row field, drops the whole record, or leaves a
 * label and value that Parse appends to the details. Object ids are looked up in the host's
 * organisation, and one that is not found makes Parse return false. What DevId and AlarmType find
 * is kept in members for a Chl line further down, so those lines must come before it; the members
 * are cleared after the record's last line.
 */
#include "users/LogRecordParser.h"

#include "users/LogVocabulary.h"

#include "model/OrganizationCache.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// U+FF1A, the full-width colon between a label and its value.
constexpr wchar_t kLabelColon = L'\xFF1A';

// Labels of the keys that only copy their value.
struct PlainKey {
    // Compared exactly, upper and lower case included.
    const wchar_t* key;
    // A key for the translator, not the text shown.
    const wchar_t* label;
};
// Searched only after ApplyLine's own comparisons, so an entry here for a key handled there would
// have no effect.
constexpr PlainKey kPlainKeys[] = {
    {L"File", L"FileName"},
    {L"Ip", L"IPAddress"},
    {L"Port", L"Port"},
    {L"User", L"UserName"},
    {L"Num", L"Number"},
    {L"Url", L"Url"},
    {L"Card", L"cardNo"},
    {L"RecordFile", L"Record file name"},
    {L"Text", L"Text info"},
    {L"Telephone", L"Telephone"},
    {L"TaskName", L"TaskName"},
    {L"PlanName", L"PlanName"},
    {L"ConfigName", L"ConfigName"},
    {L"ProjectName", L"LinkProjectName"},
};

struct GridLabel {
    LogVideoGrid grid;
    const wchar_t* label;
};
// The order matters: ApplyWindow asks the grids from first to last and a later answer replaces an
// earlier one, so MapPopup outranks Main.
constexpr GridLabel kGridLabels[] = {
    {LogVideoGrid::Main, L"Main window number"},   {LogVideoGrid::Playback, L"Playback window number"},
    {LogVideoGrid::MapPane, L"Map window number"}, {LogVideoGrid::AlarmCentre, L"Relate window number"},
    {LogVideoGrid::Slice, L"Slice window"},        {LogVideoGrid::MapPopup, L"Full map window number"},
};

// A field of an organisation node: up to its NUL or its end.
template <std::size_t N>
std::wstring NodeText(const char (&field)[N])
{
    return Utf8ToWide(FieldText(field));
}

std::string Narrow(const std::wstring& text)
{
    return WideToUtf8(text);
}

// The next line, strtok-like: runs of LF are skipped, so no line is empty.
bool NextLine(std::string_view text, std::size_t& at, std::string_view& line)
{
    while (at < text.size() && text[at] == '\n')
        ++at;
    if (at >= text.size())
        return false;
    // Without a closing LF the find gives npos, and the minimum makes the last line end with the
    // text.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    line = text.substr(at, end - at);
    at = end;
    return true;
}

}  // namespace

bool CLogRecordParser::Parse(std::string_view text, LogRow& row, bool& store)
{
    row = LogRow{};
    store = true;
    // One state serves all lines of the record. Each path that returns AppendDetail has to set
    // both label and value, or the previous line's would be appended again.
    LineState state{row};
    std::size_t at = 0;
    std::string_view line;
    while (NextLine(text, at, line)) {
        std::wstring wide = Utf8ToWide(line);
        if (wide.size() > kLogLineMax)
            wide.resize(kLogLineMax);
        // Only the first "=" splits, so "Url=a?b=c" keeps "a?b=c" as its value. A line without one
        // has an empty key and is appended whole as a value.
        const std::size_t equals = wide.find(L'=');
        const std::wstring key = equals == std::wstring::npos ? std::wstring() : wide.substr(0, equals);
        const std::wstring value = equals == std::wstring::npos ? wide : wide.substr(equals + 1);
        const LineEffect effect = ApplyLine(key, value, state);
        if (effect == LineEffect::Drop) {
            // The per-record members stay as they are, for the next record.
            store = false;
            // True although nothing is to be stored: the caller takes false as an unknown object
            // and would write the text to the error file.
            return true;
        }
        if (effect == LineEffect::AppendDetail) {
            // The blank goes only between parts, giving for example "Device:Gate Port:80", with
            // the full-width colon.
            if (!row.details.empty())
                row.details += L' ';
            row.details += state.label + kLabelColon + state.value;
        }
    }
    // A record without a "Ret" line gets this result.
    if (row.result.empty())
        row.result = T(L"Par");
    ResetRecordMembers();
    // False does not withhold the row: store is still true here, so ParseTexts stores the row and
    // also writes the text to the error file.
    return state.success;
}

CLogRecordParser::LineEffect CLogRecordParser::ApplyLine(const std::wstring& key, const std::wstring& value,
                                                         LineState& state)
{
    LogRow& row = state.row;
    if (key == L"Time") {
        row.time = FormatLogTime(value);
        return LineEffect::NoDetail;
    }
    if (key == L"Op") {
        const std::string code = Narrow(value);
        // Without an organisation no object could be named, so the record is dropped rather than
        // reported as naming unknown ones.
        if (IsDroppedLogOperation(code) || host.Organization() == nullptr)
            return LineEffect::Drop;
        // An operation code missing from the table leaves operation, category and type at their
        // defaults, and the record is still kept.
        if (const LogOperation* operation = FindLogOperation(code)) {
            row.operation = T(operation->text);
            row.category = operation->category;
            row.type = operation->type;
        }
        return LineEffect::NoDetail;
    }
    if (key == L"Ret") {
        row.result = T(LogResultKey(ReadLogInteger(value)));
        return LineEffect::NoDetail;
    }
    if (key == L"DevId") {
        ApplyDeviceId(value, state);
    } else if (key == L"SevId") {
        ApplyServerId(value, state);
    } else if (key == L"Chl") {
        ApplyChannel(value, state);
    } else if (key == L"Wnd") {
        ApplyWindow(value, state);
    } else if (key == L"FileLen") {
        // The label says KB, as the record lists' column does; the record counts bytes.
        state.label = T(L"filelength");
        // Rounds up to whole KB: 1 byte shows as 1, 1024 as 1 and 1025 as 2; a negative length
        // shows as 0.
        state.value = std::to_wstring((std::max<std::int64_t>(ReadLogInteger(value), 0) + 1023) / 1024);
    } else if (key == L"TimeRange") {
        state.label = T(L"time");
        // The second time starts two characters after the first dash, so "100--200" splits into
        // "100" and "200". The size test keeps substr from throwing on a value such as "100-",
        // whose second time is then empty.
        const std::size_t dash = value.find(L'-');
        const std::wstring first = value.substr(0, dash);
        const std::wstring second =
            dash == std::wstring::npos || dash + 2 > value.size() ? std::wstring() : value.substr(dash + 2);
        state.value = FormatLogTime(first) + T(L"Goto") + FormatLogTime(second);
    } else if (key == L"RecordSource") {
        const std::int32_t number = ReadLogInteger(value);
        ApplyListed(L"Record Source", RecordSourceKey(number), number, state);
    } else if (key == L"RecordType") {
        const std::int32_t number = ReadLogInteger(value);
        ApplyListed(L"RecordType", RecordTypeKey(number), number, state);
    } else if (key == L"AlarmType") {
        // Kept in a member because a later "Chl" line needs it to decide between alarm inputs and
        // channels.
        alarmType = ReadLogInteger(value);
        // Codes from 100 up are iDms alarms, which the host names; lower ones come from the
        // vocabulary table.
        if (alarmType >= 100) {
            state.label = T(L"AlarmType");
            state.value = host.IDmsAlarmName(alarmType);
        } else {
            ApplyListed(L"AlarmType", AlarmTypeKey(alarmType), alarmType, state);
        }
    } else if (key == L"StatChange") {
        const std::int32_t number = ReadLogInteger(value);
        ApplyListed(L"Change info", StatChangeKey(number), number, state);
    } else {
        const PlainKey* plain = nullptr;
        for (const PlainKey& entry : kPlainKeys)
            if (key == entry.key)
                plain = &entry;
        // A key of no table shows as itself, with its own value.
        state.label = plain != nullptr ? T(plain->label) : key;
        state.value = value;
    }
    return LineEffect::AppendDetail;
}

// A null key means the table does not list the number, and the bare number is shown instead.
void CLogRecordParser::ApplyListed(const wchar_t* label, const wchar_t* key, std::int32_t number, LineState& state)
{
    state.label = T(label);
    state.value = key != nullptr ? T(key) : std::to_wstring(number);
}

// Looks the id up among devices, then alarm hosts, then iDms, and stops at the first hit. The node
// found is remembered, borrowed from the organisation, for a "Chl" line of the same record.
void CLogRecordParser::ApplyDeviceId(const std::wstring& value, LineState& state)
{
    state.label = T(L"Device");
    COrganizationCache* organization = host.Organization();
    const std::string id = Narrow(value);
    if (organization == nullptr) {
        state.value = T(L"Nothing");
        state.success = false;
        return;
    }
    if (CFLDevice* device = organization->FindDevice(id.c_str())) {
        foundDevice = device;
        // For an "IPC" device ApplyChannel shows the device's own name and ignores the channel
        // number.
        singleChannel = FieldText(device->deviceType) == "IPC";
        state.value = NodeText(device->name);
        state.row.objectKind = LOG_OBJECT_DEVICE;
    } else if (CFLAlarmHost* alarmHost = organization->FindAlarmHost(id.c_str())) {
        foundAlarmHost = alarmHost;
        state.value = NodeText(alarmHost->name);
        state.row.objectKind = LOG_OBJECT_ALARM_HOST;
    } else if (CFLiDms* idms = organization->FindIDms(id.c_str())) {
        foundIDms = idms;
        state.value = NodeText(idms->name);
        state.row.objectKind = LOG_OBJECT_IDMS;
    } else {
        state.value = T(L"Nothing");
        state.success = false;
        return;
    }
    // Reached only when the id was found; an unknown id leaves the row's object as it was.
    state.row.objectId = value;
}

// Keeps no pointer to the server, since ApplyChannel does not look for channels there. When a
// record names both a device and a server, the later line found sets the row's object.
void CLogRecordParser::ApplyServerId(const std::wstring& value, LineState& state)
{
    // The same word in every language.
    state.label = L"VMS";
    COrganizationCache* organization = host.Organization();
    const std::string id = Narrow(value);
    CFLServer* server = organization != nullptr ? organization->FindServer(id.c_str()) : nullptr;
    if (server == nullptr) {
        state.value = T(L"Nothing");
        state.success = false;
        return;
    }
    state.value = NodeText(server->name);
    state.row.objectId = value;
    state.row.objectKind = LOG_OBJECT_VMS_SERVER;
}

// Names the channel within the object an earlier "DevId" line found, trying device, alarm host and
// iDms in that order. With no such object the value is "Nothing" and the record counts as naming
// an unknown one.
void CLogRecordParser::ApplyChannel(const std::wstring& value, LineState& state)
{
    state.label = T(L"Channel");
    channelNumber = ReadLogInteger(value);
    COrganizationCache* organization = host.Organization();
    std::wstring name;
    bool found = false;
    if (organization != nullptr && foundDevice != nullptr) {
        if (singleChannel) {
            name = NodeText(foundDevice->name);
            found = true;
        } else if (alarmType == 2) {
            // With alarm type 2 the number means one of the device's alarm inputs, not a video
            // channel.
            if (CFLAlarm* input = organization->FindDeviceAlarm(foundDevice, channelNumber)) {
                name = NodeText(input->name);
                found = true;
            }
        } else if (CFLChannel* channel = organization->FindDeviceChannel(foundDevice, channelNumber)) {
            name = NodeText(channel->name);
            found = true;
        }
    } else if (organization != nullptr && foundAlarmHost != nullptr) {
        if (CFLHostChannel* channel = organization->FindHostChannel(foundAlarmHost, channelNumber)) {
            name = NodeText(channel->name);
            found = true;
        }
    } else if (organization != nullptr && foundIDms != nullptr) {
        if (CFLiDmsChannel* channel = organization->FindIDmsChannel(foundIDms, channelNumber)) {
            name = NodeText(channel->name);
            found = true;
        }
    }
    if (!found) {
        state.value = T(L"Nothing");
        state.success = false;
        return;
    }
    state.value = name;
}

// Asks each grid in the table for the window id. An id that no grid knows is shown raw and, unlike
// an unknown device or channel, does not make the record fail.
void CLogRecordParser::ApplyWindow(const std::wstring& value, LineState& state)
{
    const int windowId = ReadLogWindowId(value);
    bool known = false;
    // Every grid that knows the id writes over the one before: the last one wins.
    for (const GridLabel& entry : kGridLabels) {
        const int answer = host.GridWindowIndex(entry.grid, windowId);
        if (answer == kLogGridMissing)
            continue;
        // The slice page answers a play number, where 0 means unknown, so its test differs from
        // that of the index grids. Numbers 1 to 8 are shown as they are, higher ones as "Play
        // window".
        if (entry.grid == LogVideoGrid::Slice) {
            if (answer <= 0)
                continue;
            state.label = T(entry.label);
            state.value = answer <= 8 ? std::to_wstring(answer) : T(L"Play window");
        } else {
            if (answer < 0)
                continue;
            state.label = T(entry.label);
            // Pane indexes start at 0 and the log counts from 1: index 3 shows as 4.
            state.value = std::to_wstring(answer + 1);
        }
        known = true;
    }
    if (!known) {
        state.label = L"Wnd";
        state.value = value;
    }
}

// Runs once the last line has been applied. Without it, a "Chl" line in a record with no "DevId"
// would be named after the previous record's device, and a leftover alarm type 2 would send it to
// the alarm inputs.
void CLogRecordParser::ResetRecordMembers()
{
    foundDevice = nullptr;
    foundAlarmHost = nullptr;
    foundIDms = nullptr;
    channelNumber = 0;
    alarmType = 0;
    singleChannel = false;
}
