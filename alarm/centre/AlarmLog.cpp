/*
 * Follows each alarm from its appearance to its confirmation and writes it as one line of a text
 * file. LogAlarmEvent opens a record when an alarm appears, with names from the organization cache
 * and cameras from the engine's relation, and keeps it in pending under a key of source, channel
 * and log type. Later events fill in the disappearance and confirmation times in either order.
 * Once all three times are set, the line goes to the user's file for the day the alarm appeared
 * and the record is dropped. FlushAlarmLog writes what is still open. Appearances and
 * confirmations are also posted to the host as commands.
 */
#include "AlarmLog.h"

#include "AlarmCentreHost.h"
#include "alarm/engine/AlarmEngine.h"
#include "model/OrganizationCache.h"
#include "model/SafeFileName.h"
#include "win/Files.h"
#include "win/Text.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <cstdio>
#include <cstring>

namespace {

std::wstring AnsiWide(const char* text, std::size_t size)
{
    // Stops at the terminator or at size, whichever comes first, so a field filled to its last
    // byte is not read beyond its end. The text must not be null.
    const std::size_t length = strnlen(text, size);
    if (length == 0)
        return {};
    // The first call only counts the wide characters and the second fills them in. As the length
    // is given explicitly, the count includes no terminator.
    const int count = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count > 0 ? count : 0), L'\0');
    if (count > 0)
        MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.data(), count);
    return wide;
}

// Takes the size from the array itself, so a field's bound cannot differ from its declaration.
template <std::size_t N>
std::wstring AnsiWide(const char (&field)[N])
{
    return AnsiWide(field, N);
}

// The counterpart of AnsiWide, used with UTF-8 for the posted command and with the system's code
// page for the log file. Characters the code page lacks come out as its default character.
std::string ToCodePage(const std::wstring& text, UINT codePage)
{
    if (text.empty())
        return {};
    const int count =
        WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(count > 0 ? count : 0), '\0');
    if (count > 0)
        WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), out.data(), count, nullptr,
                            nullptr);
    return out;
}

// Copies a source field (which may lack its terminator) into a fixed field.
template <std::size_t N>
void CopyField(char (&field)[N], const char* text)
{
    // Null is copied as empty text, and at most 256 characters of the source are looked at.
    CopyFixedText(field, std::string_view(text != nullptr ? text : "", text != nullptr ? strnlen(text, 256) : 0));
}

std::wstring TimeText(std::int64_t time)
{
    // Time 0 stands for "not yet happened" and gives an empty column. A time that cannot be
    // converted still gives a text, 0000-00-00 -1:-1:-1.
    if (time == 0)
        return {};
    std::tm fields{};
    CString text;
    if (PlatformLocalTime(static_cast<std::time_t>(time), &fields))
        text.Format(L"%04d-%02d-%02d %02d:%02d:%02d", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                    fields.tm_hour, fields.tm_min, fields.tm_sec);
    else
        text.Format(L"%04d-%02d-%02d %02d:%02d:%02d", 0, 0, 0, -1, -1, -1);
    return text.GetString();
}

// The translation key of a log type, or null for a type without wording; both callers then leave
// the kind empty.
const wchar_t* KindKey(int logType)
{
    switch (logType) {
    case 1:
        return L"Video Lose";
    case 2:
        return L"OuterAlarm";
    case 3:
        return L"Motion Detect";
    case 4:
        return L"VideoCover";
    case 7:
        return L"DisconAlarm";
    case 8:
        return L"HostAlarm";
    default:
        return nullptr;
    }
}

}  // namespace

int AlarmLogType(int alarmType, int sourceKind)
{
    // External alarms (2) of source kind 2 get a log type of their own: type 2 with source 2 gives
    // 8, type 2 with source 1 stays 2, and type 3 with source 2 stays 3.
    return alarmType == 2 && sourceKind == 2 ? 8 : alarmType;
}

int AlarmLogChannel(int logType, int channel, int sourceKind)
{
    // A disconnection concerns the whole device, so its channel becomes -1, except for source kind
    // 3: type 7 on channel 5 gives -1 for source 1 but 5 for source 3.
    return logType == 7 && sourceKind != 3 ? -1 : channel;
}

CString MakeAlarmLogKey(const char* sourceId, int channel, int logType)
{
    CString key;
    // Source "A", channel 3 and type 1 give "A&3&1". Every event of an alarm has to bring the same
    // channel and log type, or its pending record is not found.
    key.Format(L"%s&%d&%d", AnsiWide(sourceId, 32).c_str(), channel, logType);
    return key;
}

// Builds seven fields and four camera slots in fixed order. Empty fields are written too, so that
// a column keeps its place whatever is missing.
std::wstring FormatAlarmLogLine(const tagAlarmLogRecord& record,
                                const std::function<CString(const wchar_t*)>& translate)
{
    std::wstring line;
    auto field = [&line](const std::wstring& text) {
        line += text;
        line += L"/t";
    };
    field(AnsiWide(record.sourceName) + L"(" + AnsiWide(record.sourceId) + L")");
    field(AnsiWide(record.channelName) + L"(" + std::to_wstring(record.channel) + L")");
    field(AnsiWide(record.department));
    const wchar_t* kind = KindKey(record.type);
    field(kind != nullptr ? std::wstring(translate(kind).GetString()) : std::wstring());
    field(TimeText(record.appearTime));
    field(TimeText(record.disappearTime));
    field(TimeText(record.confirmTime));
    // A camera stands in the slot of its pane number, so that the reader finds pane n in slot n.
    std::wstring slots[4];
    for (const tagAlarmLogCamera& camera : record.cameras) {
        // Ids outside 1 to 4 have no slot and are left out; of two cameras with the same id the
        // later one stays.
        if (camera.id < 1 || camera.id > 4)
            continue;
        slots[camera.id - 1] = AnsiWide(camera.deviceName) + L"(" + AnsiWide(camera.devid) + L")&" +
                               AnsiWide(camera.channelName) + L"(" + std::to_wstring(camera.chlindex) + L")&" +
                               AnsiWide(camera.department) + L"&" + AnsiWide(camera.kindCode);
    }
    for (const std::wstring& slot : slots)
        field(slot);
    line += L"\r\n";
    return line;
}

CString AlarmLogFilePath(const CString& programFolder, const std::string& serverAddress, const std::string& userName,
                         std::int64_t appearTime)
{
    std::tm fields{};
    int year = 0, month = 0, day = 0;
    if (PlatformLocalTime(static_cast<std::time_t>(appearTime), &fields)) {
        year = fields.tm_year + 1900;
        month = fields.tm_mon + 1;
        day = fields.tm_mday;
    }
    const CString server = SafeFileNamePart(CString(AnsiWide(serverAddress.c_str(), serverAddress.size()).c_str()));
    const CString user = SafeFileNamePart(CString(AnsiWide(userName.c_str(), userName.size()).c_str()));
    CString path;
    // "Alarm" is joined straight onto the program folder, which therefore has to end in a
    // backslash.
    path.Format(L"%sAlarm\\%s\\%s_%s_%04d-%02d-%02d.txt", programFolder.GetString(), user.GetString(),
                server.GetString(), user.GetString(), year, month, day);
    return path;
}

CAlarmLogBook::CAlarmLogBook(IAlarmCentreHost& host) : host(host) {}

void CAlarmLogBook::PostLogEntry(int code, const char* sourceId, int channel, int logType, std::int64_t first,
                                 std::int64_t second, int sourceKind)
{
    CString kind;
    if (const wchar_t* key = KindKey(logType))
        kind = host.Translate(key);
    CString deviceName = host.Translate(L"Nothing");
    CString channelName = deviceName;
    // The source kind decides first; the log type is looked at only for the remaining sources,
    // where 2 means an alarm input and anything else a video channel.
    const int nodeKind = sourceKind == 3 ? ORG_NAMES_IDMS
                         : sourceKind == 2 ? ORG_NAMES_ALARM_HOST
                         : logType == 2    ? ORG_NAMES_ALARM_INPUT
                                           : ORG_NAMES_CHANNEL;
    host.GetDeviceChannelNames(deviceName, sourceId, channelName, channel, nodeKind);
    CString text = kind + L" " + host.Translate(L"Device") + L":" + deviceName;
    // Every alarm names its channel except a disconnection, which names it only for source kind 3
    // with a real channel. Type 7, source 1 leaves it out, and so does type 7, source 3 with
    // channel -1.
    if (!(logType == 7 && !(sourceKind == 3 && channel != -1)))
        text += L" " + host.Translate(L"Channel") + L":" + channelName;
    if (code == 1035)
        text += L" " + host.Translate(L"Alarm confirm");

    LogicCommand record;
    // Zeroing the record also supplies the terminators that the two bounded copies below do not
    // write themselves.
    std::memset(&record, 0, sizeof record);
    record.code = code;
    // The field names mislead here: value carries the channel and channel carries the log type.
    record.value = channel;
    record.channel = logType;
    record.wide32 = first;
    record.wide40 = second;
    std::strncpy(record.deviceId, sourceId, 31);
    const std::string utf8 = ToCodePage(text.GetString(), CP_UTF8);
    std::size_t length = std::min<std::size_t>(utf8.size(), sizeof(record.thirdText) - 1);
    // Keeps the cut from splitting a UTF-8 character. Bytes of the form 10xxxxxx continue a
    // character, so while the first byte left out is one, the cut moves back. If it falls before
    // the third byte of a three-byte character, it moves back two and the whole character is
    // dropped.
    while (length > 0 && length < utf8.size() && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(record.thirdText, utf8.data(), length);
    host.PostLogicCommand(record);
}

// Source kind 1 is looked up as a device, all others as an alarm host. Names that are not found
// keep what the record had, and only devices get a department.
void CAlarmLogBook::FillNames(tagAlarmLogRecord& record, int sourceKind)
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return;
    if (sourceKind == 1) {
        CFLDevice* device = cache->FindDevice(record.sourceId);
        if (device == nullptr)
            return;
        CopyField(record.sourceName, device->name);
        // An alarm of the whole device, or of a camera, shows the device's own name in the channel
        // column.
        if (record.channel == -1 || device->IsCamera()) {
            CopyField(record.channelName, device->name);
        } else if (record.type == 2) {
            if (CFLAlarm* input = cache->FindDeviceAlarm(device, record.channel))
                CopyField(record.channelName, input->name);
        } else if (CFLChannel* channel = cache->FindDeviceChannel(device, record.channel)) {
            CopyField(record.channelName, channel->name);
        }
        CFLXmlNode* parent = cache->GetParentNode(device);
        // The node type is checked before the cast. A device whose direct parent is not a
        // department gets none; the search goes no further up.
        if (parent != nullptr && parent->GetNodeType() == FL_NODE_DEPARTMENT)
            CopyField(record.department, static_cast<CFLDepartment*>(parent)->name);
        return;
    }
    CFLAlarmHost* alarmHost = cache->FindAlarmHost(record.sourceId);
    if (alarmHost == nullptr)
        return;
    CopyField(record.sourceName, alarmHost->name);
    if (record.channel == -1)
        CopyField(record.channelName, alarmHost->name);
    else if (CFLHostChannel* zone = cache->FindHostChannel(alarmHost, record.channel))
        CopyField(record.channelName, zone->name);
}

// Adds the cameras that the engine's relation links to the alarm. Nothing is added for an unknown
// log type, without an engine, without the global setting of the kind or without a fitting
// relation.
void CAlarmLogBook::CollectLogCameras(const char* sourceId, int channel, int logType, int sourceKind,
                                      std::vector<tagAlarmLogCamera>& out)
{
    CAlarmEngine* engine = host.AlarmEngine();
    if (engine == nullptr)
        return;
    int relationKind = 0;
    // The relations number the kinds differently: external is 2 in the log and 4 here, cover is 4
    // in the log and 2 here, and disconnection goes from 7 to 5.
    switch (logType) {
    case 1: relationKind = 1; break;
    case 2: relationKind = 4; break;
    case 3: relationKind = 3; break;
    case 4: relationKind = 2; break;
    case 7: relationKind = 5; break;
    case 8: relationKind = 6; break;
    default: return;
    }
    const int globalKind = sourceKind == 2 && relationKind == 4 ? 6 : relationKind;
    // An alarm of the whole device has channel -1 in the log, while its relation is looked up
    // under channel 0.
    if (channel == -1)
        channel = 0;
    tagAlarmGlobal global;
    if (!engine->FindGlobal(globalKind, global))
        return;
    tagAlarmRelate relate;
    const bool related = engine->FindRelate(
        [&](const tagAlarmRelate& candidate) {
            if (std::strncmp(candidate.devid, sourceId, 32) != 0 || candidate.chlindex != channel)
                return false;
            // devtype separates alarm hosts from other sources with the same id and kind. Source
            // kind 2 needs devtype 6 for a disconnection and 5 for all else; the other sources
            // take the relations that do not carry that value.
            if (sourceKind == 2)
                return relationKind == 5 ? candidate.alarmtype == 5 && candidate.devtype == 6
                                         : candidate.alarmtype == relationKind && candidate.devtype == 5;
            return relationKind == 5 ? candidate.alarmtype == 5 && candidate.devtype != 6
                                     : candidate.alarmtype == relationKind && candidate.devtype != 5;
        },
        relate);
    if (!related)
        return;
    COrganizationCache* cache = host.OrganizationCache();
    for (const tagRelateChannel& linked : relate.channels) {
        tagAlarmLogCamera camera;
        camera.id = linked.id;
        CopyField(camera.devid, linked.devid);
        camera.chlindex = linked.chlindex;
        CFLDevice* device = cache != nullptr ? cache->FindDevice(camera.devid) : nullptr;
        // A linked camera whose device is not in the cache is still listed, with its id and
        // channel but without names.
        if (device != nullptr) {
            CopyField(camera.deviceName, device->name);
            CopyField(camera.kindCode, device->protocol);
            if (device->IsCamera())
                CopyField(camera.channelName, device->name);
            else if (CFLChannel* ch = cache->FindDeviceChannel(device, linked.chlindex))
                CopyField(camera.channelName, ch->name);
            CFLXmlNode* parent = cache->GetParentNode(device);
            if (parent != nullptr && parent->GetNodeType() == FL_NODE_DEPARTMENT)
                CopyField(camera.department, static_cast<CFLDepartment*>(parent)->name);
        }
        out.push_back(camera);
    }
}

// Mode 0 is an appearance, 1 a disappearance and 2 a confirmation. startTime matters only for mode
// 2, where it names the appearance being confirmed. A confirmation is posted to the host even if
// no record is pending, while a disappearance is not posted at all.
void CAlarmLogBook::LogAlarmEvent(int mode, const char* sourceId, int channel, int logType, std::int64_t eventTime,
                                  int sourceKind, std::int64_t startTime)
{
    if (sourceId == nullptr)
        return;
    const CString key = MakeAlarmLogKey(sourceId, channel, logType);
    if (mode == 0) {
        PostLogEntry(1034, sourceId, channel, logType, eventTime, 0, sourceKind);
        tagAlarmLogRecord record;
        CopyField(record.sourceId, sourceId);
        record.channel = channel;
        record.type = logType;
        record.appearTime = eventTime;
        FillNames(record, sourceKind);
        CollectLogCameras(sourceId, channel, logType, sourceKind, record.cameras);
        // An alarm can appear again before its earlier record is complete, so a key holds a list
        // in order of arrival.
        pending[key].push_back(std::move(record));
        return;
    }
    if (mode == 2)
        PostLogEntry(1035, sourceId, channel, logType, startTime, eventTime, 0);
    if (mode != 1 && mode != 2)
        return;
    auto found = pending.find(key);
    if (found == pending.end())
        return;
    std::vector<tagAlarmLogRecord>& records = found->second;
    for (std::size_t i = 0; i < records.size(); ++i) {
        tagAlarmLogRecord& record = records[i];
        // A disappearance goes to the oldest record still lacking one, a confirmation to the
        // record with exactly the given start. With appearances at 100 and 200 both open, a
        // disappearance at 250 closes the first, while a confirmation with start 200 goes to the
        // second.
        if (mode == 1 && record.disappearTime == 0) {
            record.disappearTime = eventTime;
            // CompleteIfDone may erase the record, after which the reference and the index no
            // longer hold; the method has to return straight away.
            CompleteIfDone(key, i);
            return;
        }
        if (mode == 2 && record.appearTime == startTime) {
            record.confirmTime = eventTime;
            CompleteIfDone(key, i);
            return;
        }
    }
}

void CAlarmLogBook::CompleteIfDone(const CString& key, std::size_t index)
{
    std::vector<tagAlarmLogRecord>& records = pending[key];
    const tagAlarmLogRecord& record = records[index];
    // Zero means that the event has not come yet, so the record waits until all three times are
    // set.
    if (record.appearTime == 0 || record.disappearTime == 0 || record.confirmTime == 0)
        return;
    // Written before the erase because record refers into the vector. The record goes even when
    // writing fails; lostLines then counts it.
    WriteAlarmLogLine(record);
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(index));
}

void CAlarmLogBook::GetPendingLogRecords(const char* sourceId, int channel, int logType,
                                         std::vector<tagAlarmLogRecord>& out) const
{
    auto found = pending.find(MakeAlarmLogKey(sourceId, channel, logType));
    // Copies are added behind what out already holds; the pending records stay as they are.
    if (found != pending.end())
        out.insert(out.end(), found->second.begin(), found->second.end());
}

// Appends one line to the user's file. Each way to fail adds to lostLines, reports to stderr and
// returns false.
bool CAlarmLogBook::WriteAlarmLogLine(const tagAlarmLogRecord& record)
{
    std::string serverAddress, userName;
    if (!host.LoginIdentity(serverAddress, userName) || serverAddress.empty() || userName.empty()) {
        ++lostLines;
        std::fprintf(stderr, "[AlarmCentre] the alarm log line of %.31s was dropped: no login\n", record.sourceId);
        return false;
    }
    // CreateDirectoryW makes one level at a time, so the parent comes first. Its result is not
    // needed: an existing folder is the normal case, and a missing one shows when the file is
    // opened. Both names must match those built in AlarmLogFilePath.
    const CString folder = host.ProgramFolder() + L"Alarm";
    ::CreateDirectoryW(folder, nullptr);
    const CString userFolder =
        folder + L"\\" + SafeFileNamePart(CString(AnsiWide(userName.c_str(), userName.size()).c_str()));
    ::CreateDirectoryW(userFolder, nullptr);
    const CString path = AlarmLogFilePath(host.ProgramFolder(), serverAddress, userName, record.appearTime);
    // Binary mode keeps the line's own "\r\n" as it is; text mode would turn it into "\r\r\n".
    FILE* file = _wfopen(path, L"ab");
    if (file == nullptr) {
        ++lostLines;
        std::fprintf(stderr, "[AlarmCentre] the alarm log line of %.31s could not be written\n", record.sourceId);
        return false;
    }
    const std::string bytes =
        ToCodePage(FormatAlarmLogLine(record, [this](const wchar_t* key) { return host.Translate(key); }), CP_ACP);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write. The file is closed even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        ++lostLines;
        std::fprintf(stderr, "[AlarmCentre] the alarm log line of %.31s was not written whole\n", record.sourceId);
        return false;
    }
    return true;
}

// Writes the records still waiting, with empty columns for the times that never came. pending is
// not emptied, so a second call would write the same lines again.
void CAlarmLogBook::FlushAlarmLog()
{
    std::string serverAddress, userName;
    // Asked once ahead of the loop, so that a missing login gives one message with the total
    // instead of one for each record.
    if (!host.LoginIdentity(serverAddress, userName) || serverAddress.empty() || userName.empty()) {
        std::size_t open = 0;
        for (const auto& [key, records] : pending)
            open += records.size();
        if (open != 0) {
            lostLines += static_cast<int>(open);
            std::fprintf(stderr, "[AlarmCentre] %zu open alarm log records dropped: no login identity\n", open);
        }
        return;
    }
    for (const auto& [key, records] : pending)
        for (const tagAlarmLogRecord& record : records)
            WriteAlarmLogLine(record);
}
