/*
 * Collects the alarms of one search from two places into one sorted result map. ScanLogFiles picks
 * the day's file out of the log folder, ScanLogFile cuts it into lines, and ParseLogLine turns a
 * line into a record, giving up as soon as a field fails a criterion. QueryAlarmCentre asks for
 * the open records key by key through CollectCentreRecords, which applies the status and time
 * limits again. Both ways end in InsertAlarmResult, whose counter keeps equal alarms apart. The
 * stop flag is polled throughout, so a stopped search leaves the results partly filled.
 */
#include "AlarmSearchJob.h"

#include "model/LocalDays.h"
#include "win/Files.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <cstdio>
#include <cstring>

namespace {

// The separator is two characters, a slash and the letter t, not a tab; ParseLogLine steps over it
// by its size.
constexpr std::string_view kFieldEnd = "/t";
constexpr std::size_t kReadChunk = 64 * 1024;

// atoi's reading: blanks, a sign, digits up to the first other character; bounded so that no
// text overflows it.
int ReadDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    // Once value has ten digits, further ones are passed over without being added, so the long
    // long cannot overflow however long the text is.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 1000000000LL)
            value = value * 10 + (text[i] - '0');
    return static_cast<int>(negative ? -value : value);
}

// Up to three parts of a text split at a separator; missing parts stay empty.
void SplitThree(std::string_view text, char separator, std::string_view (&parts)[3])
{
    // "2024-05-01" split at '-' gives "2024", "05" and "01". With "2024-05" the third part stays
    // empty, which ReadDecimal turns into 0. Anything after a third separator is dropped.
    for (std::string_view& part : parts) {
        const std::size_t at = text.find(separator);
        part = text.substr(0, at);
        text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    }
}

// A text from the file as valid text of the code page: bytes that are not become U+FFFD.
std::string ValidText(std::string_view text)
{
    // Pure ASCII is returned as it is; only a byte from 0x80 up needs the round trip through
    // UTF-16 that replaces broken sequences.
    for (unsigned char c : text)
        if (c >= 0x80)
            return WideToUtf8(Utf8ToWide(text));
    return std::string(text);
}

// The field is taken as a reference to an array, so its size stays part of the type; a plain
// pointer would lose it.
template <std::size_t N>
void CopyName(char (&field)[N], std::string_view text)
{
    CopyFixedText(field, ValidText(text));
}

std::wstring SearchTimeText(std::int64_t time)
{
    std::tm fields{};
    // The fallback has the same 19 characters as a real time, so cutting out the date or building
    // a key needs no special case.
    if (!PlatformLocalTime(static_cast<std::time_t>(time), &fields))
        return L"0000-00-00 00:00:00";
    CString text;
    text.Format(L"%04d-%02d-%02d %02d:%02d:%02d", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                fields.tm_hour, fields.tm_min, fields.tm_sec);
    return text.GetString();
}

}  // namespace

// Appends to out without clearing it. The lookup works only because the key comes from
// MakeAlarmLogKey, so channel and logType must be given exactly as they were when the record was
// filed, -1 included.
void CAlarmCentreSnapshot::GetPendingLogRecords(const char* sourceId, int channel, int logType,
                                                std::vector<tagAlarmLogRecord>& out)
{
    auto found = records.find(MakeAlarmLogKey(sourceId, channel, logType));
    if (found != records.end())
        out.insert(out.end(), found->second.begin(), found->second.end());
}

// An alarm of source "dev7" on channel 2 of kind 4 gets, for example, "2024-05-01
// 08:00:00_dev7_2_4_0". The zero-padded time in front makes text order the same as time order.
std::wstring AlarmResultKey(const tagAlarmLogRecord& record, int counter)
{
    std::wstring key = SearchTimeText(record.appearTime);
    key += L'_';
    key += Utf8ToWide(FieldText(record.sourceId));
    key +=
        L'_' + std::to_wstring(record.channel) + L'_' + std::to_wstring(record.type) + L'_' + std::to_wstring(counter);
    return key;
}

// emplace leaves the map alone when the key is taken, so the loop tries counters 0, 1, 2 and so
// on. Two equal alarms end up under keys ending in "_0" and "_1".
std::wstring InsertAlarmResult(AlarmSearchResults& results, const tagAlarmLogRecord& record)
{
    for (int counter = 0;; ++counter) {
        std::wstring key = AlarmResultKey(record, counter);
        if (results.emplace(key, record).second)
            return key;
    }
}

// Writes time only on success, so a caller must look at the result before using it. An empty field
// fails because its year reads as 0. A date without a clock part is taken as midnight, since the
// missing parts read as 0.
bool ParseAlarmLogTime(std::string_view field, std::int64_t& time)
{
    const std::size_t space = field.find(' ');
    const std::string_view datePart = field.substr(0, space);
    const std::string_view timePart = space == std::string_view::npos ? std::string_view() : field.substr(space + 1);
    std::string_view date[3], clock[3];
    SplitThree(datePart, '-', date);
    SplitThree(timePart, ':', clock);
    const int year = ReadDecimal(date[0]), month = ReadDecimal(date[1]), day = ReadDecimal(date[2]);
    const int hour = ReadDecimal(clock[0]), minute = ReadDecimal(clock[1]), second = ReadDecimal(clock[2]);
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    const std::time_t made = static_cast<std::time_t>(LocalDateTime(year, month, day, hour, minute, second));
    // The C library moves a 31 February into March and an hour skipped by daylight saving
    // forward; such a time was never written, so it counts as absent.
    std::tm back{};
    if (!PlatformLocalTime(made, &back) || back.tm_year != year - 1900 || back.tm_mon != month - 1 ||
        back.tm_mday != day || back.tm_hour != hour || back.tm_min != minute || back.tm_sec != second)
        return false;
    time = made;
    return true;
}

// "Gate (north)(dev7)" gives the name "Gate (north)" and the id "dev7". "(5)" is accepted with an
// empty name, while "()" is refused. name and id are left alone when the result is false.
bool SplitAlarmLogName(std::string_view field, std::string& name, std::string& id)
{
    // The id is the last parenthesised part: names may hold parentheses of their own.
    const std::size_t open = field.rfind('(');
    const std::size_t close = field.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return false;
    if (open == 0 && close == open + 1)
        return false;
    name = field.substr(0, open);
    id = field.substr(open + 1, close - open - 1);
    return true;
}

CAlarmSearchJob::CAlarmSearchJob(tagAlarmSearchCriteria criteria, std::shared_ptr<IAlarmRecordQuery> centre)
    : criteria(std::move(criteria)), centre(std::move(centre))
{
    // The parameter has already been moved into the member, so the member must be named through
    // this; the parameter of the same name is no longer usable. The first ten characters are the
    // local date, "2024-05-01", that ScanLogFiles looks for in file names.
    const std::wstring day = SearchTimeText(this->criteria.start).substr(0, 10);
    dayText = WideToUtf8(day);
}

// Walks the fields by number: 0 source, 1 channel, 3 kind, 4 to 6 start, end and confirmation, 7
// to 10 cameras. A field counts only when its separator follows, so text after the last separator
// is ignored. When the line ends early, the remaining members keep their defaults.
int CAlarmSearchJob::ParseLogLine(std::string_view line)
{
    tagAlarmLogRecord record;
    std::size_t position = 0;
    for (int number = 0; number <= 10; ++number) {
        const std::size_t end = line.find(kFieldEnd, position);
        if (end == std::string_view::npos)
            break;
        const std::string_view field = line.substr(position, end - position);
        position = end + kFieldEnd.size();
        if (number == 0 && field.empty())
            return 0;
        std::string name, id;
        switch (number) {
        case 0:
            if (SplitAlarmLogName(field, name, id)) {
                CopyName(record.sourceName, name);
                CopyName(record.sourceId, id);
                // The id is compared as it stands in the fixed field after the copy, not as it
                // stood in the line. A department search accepts an id from either set; other
                // searches need exactly the target.
                const std::string taken(FieldText(record.sourceId));
                const bool wanted = criteria.targetKind == 0
                                        ? criteria.deviceIds.count(taken) != 0 || criteria.hostIds.count(taken) != 0
                                        : taken == criteria.targetId;
                if (!wanted)
                    return -1;
            }
            break;
        case 1:
            if (SplitAlarmLogName(field, name, id)) {
                CopyName(record.channelName, name);
                // At most nine characters are read, so the largest value, 999999999, fits an int.
                record.channel = ReadDecimal(std::string_view(id).substr(0, 9));
                // Only a channel, a host channel and an alarm input name one index. For the other
                // targets targetIndex is not compared here.
                const int kind = criteria.targetKind;
                if ((kind == 3 || kind == 5 || kind == 6) && record.channel != criteria.targetIndex)
                    return -1;
            }
            break;
        case 2:
            break;
        case 3:
            record.type = 0;
            // The position of the matching text picks the code, so kindTexts and
            // kAlarmLogKindCodes must keep the same order: a match at index 1 gives kind 4. An
            // unknown text leaves 0, which passes only when no kind filter is set.
            for (std::size_t k = 0; k < criteria.kindTexts.size(); ++k)
                if (field == criteria.kindTexts[k]) {
                    record.type = kAlarmLogKindCodes[k];
                    break;
                }
            if (criteria.kindFilter != 0 && criteria.kindFilter != record.type)
                return -1;
            break;
        case 4:
        case 5:
        case 6: {
            std::int64_t time = 0;
            const bool valid = ParseAlarmLogTime(field, time);
            if (number == 4) {
                record.appearTime = valid ? time : 0;
                if (valid && (time < criteria.start || time > criteria.end))
                    return -1;
            } else if (number == 5) {
                record.disappearTime = valid ? time : 0;
            } else {
                // An alarm written out unconfirmed when the alarm centre closed has no confirm
                // time; 1 marks it so.
                record.confirmTime = valid ? time : 1;
                // With statusFilter 0 a valid confirmation time rejects the line; with 1 a missing
                // one does.
                if (valid ? criteria.statusFilter == 0 : criteria.statusFilter == 1)
                    return -1;
            }
            break;
        }
        default: {
            tagAlarmLogCamera camera;
            std::string_view rest = field;
            int parts = 0;
            // Each part must be closed by '&'; text after the last one is not read. In
            // "Cam(d1)&Ch(2)&x&Hall&K&" the parts 0 and 1 give device and channel, part 2 is
            // skipped, and parts 3 and 4 give department and kind code.
            for (std::size_t amp = rest.find('&'); amp != std::string_view::npos; amp = rest.find('&'), ++parts) {
                const std::string_view part = rest.substr(0, amp);
                rest = rest.substr(amp + 1);
                if (parts == 0 && SplitAlarmLogName(part, name, id)) {
                    CopyName(camera.deviceName, name);
                    CopyName(camera.devid, id);
                } else if (parts == 1 && SplitAlarmLogName(part, name, id)) {
                    CopyName(camera.channelName, name);
                    camera.chlindex = ReadDecimal(std::string_view(id).substr(0, 9));
                } else if (parts == 3) {
                    CopyName(camera.department, part);
                } else if (parts == 4) {
                    CopyName(camera.kindCode, part);
                }
            }
            if (parts > 0) {
                // Field 7 is pane 1 and field 10 is pane 4. An empty camera field adds nothing but
                // still counts, so the later cameras keep their pane numbers.
                camera.id = number - 6;
                record.cameras.push_back(camera);
            }
            break;
        }
        }
    }
    // The test against 0 is needed on its own: a missing start time is stored as 0, which a range
    // beginning at 0 or earlier would let in.
    if (record.appearTime >= criteria.start && record.appearTime <= criteria.end && record.appearTime != 0)
        InsertAlarmResult(results, record);
    return 0;
}

bool CAlarmSearchJob::ScanLogFile(const std::wstring& path)
{
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr)
        return false;
    // Read in chunks so that a day file of any size needs no more memory than its longest line.
    std::string pending;
    std::vector<char> chunk(kReadChunk);
    auto flushLine = [this, &pending] {
        if (!pending.empty())
            ParseLogLine(pending);
        pending.clear();
    };
    std::size_t got = 0;
    // stop is tested before the read, so a stopped search does not fetch another chunk.
    while (stop.load() == 0 && (got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
        std::size_t from = 0;
        for (std::size_t i = 0; i < got && stop.load() == 0; ++i) {
            if (chunk[i] != '\r' && chunk[i] != '\n')
                continue;
            // A line lying wholly inside the chunk is parsed in place without a copy; only one
            // begun in an earlier chunk goes through pending. The LF after a CR makes an empty
            // line, which is skipped even when the pair is split between two chunks.
            if (pending.empty()) {
                if (i > from)
                    ParseLogLine(std::string_view(chunk.data() + from, i - from));
            } else {
                pending.append(chunk.data() + from, i - from);
                flushLine();
            }
            from = i + 1;
        }
        if (stop.load() != 0)
            break;
        pending.append(chunk.data() + from, got - from);
    }
    // The last line may lack a line end and is still waiting in pending. After a stop it may be
    // only a fragment, so it is not parsed.
    if (stop.load() == 0)
        flushLine();
    std::fclose(file);
    return true;
}

void CAlarmSearchJob::ScanLogFiles()
{
    const std::wstring& folder = criteria.logFolder;
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring prefix = criteria.filePrefix + L"_";
    const std::wstring day = Utf8ToWide(dayText);
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileW((folder + L"\\*.*").c_str(), &entry);
    // A failed search gives INVALID_HANDLE_VALUE, not null, and must not reach FindClose.
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        // Leaving by break rather than return keeps the FindClose below the loop in force. A
        // continue in this loop still runs FindNextFileW, as it jumps to the loop's condition.
        if (stop.load() != 0)
            break;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        const std::wstring name = entry.cFileName;
        // Only the day file of this server and user: another user's name may begin with this
        // user's, so the prefix must be followed by the separator.
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The date sits between the last underscore and the last dot, since the server and user
        // names in front may hold either character. In "srv_ann_2024-05-01.txt" that leaves
        // "2024-05-01".
        const std::size_t underscore = name.rfind(L'_');
        const std::size_t dot = name.rfind(L'.');
        const std::size_t from = underscore == std::wstring::npos ? 0 : underscore + 1;
        if (dot == std::wstring::npos || dot < from || name.compare(from, dot - from, day) != 0 ||
            dot - from != day.size())
            continue;
        const std::wstring path = folder + L"\\" + name;
        if (!ScanLogFile(path)) {
            ++unreadableFiles;
            std::fprintf(stderr, "[AlarmSearch] the alarm log %s could not be read\n", WideToUtf8(path).c_str());
        }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
}

// Takes kind before index, the reverse of GetPendingLogRecords. Without an alarm centre it finds
// nothing and returns 0; -1 means only that the search was stopped, and callers use it to leave
// their loops.
int CAlarmSearchJob::CollectCentreRecords(const char* sourceId, int kind, int index)
{
    std::vector<tagAlarmLogRecord> records;
    if (centre != nullptr)
        centre->GetPendingLogRecords(sourceId, index, kind, records);
    for (const tagAlarmLogRecord& record : records) {
        if (stop.load() != 0)
            return -1;
        // In an open record 0 means not confirmed, whereas ParseLogLine marks the same state of a
        // log line with 1.
        if (criteria.statusFilter == 0 ? record.confirmTime > 0 : record.confirmTime == 0)
            continue;
        if (record.appearTime < criteria.start || record.appearTime > criteria.end)
            continue;
        InsertAlarmResult(results, record);
    }
    return 0;
}

void CAlarmSearchJob::QueryAlarmCentre()
{
    // One query per kind and channel or alarm input of a device, as the alarm centre keys its
    // records: a disconnection under -1, an alarm input under its number.
    auto deviceKind = [this](const std::string& id, const tagAlarmSearchSource& device, int kind) {
        if (kind == 7)
            return CollectCentreRecords(id.c_str(), 7, -1);
        const int count = kind == 2 ? device.alarmCount : device.channelCount;
        for (int i = 0; i < count; ++i)
            if (CollectCentreRecords(id.c_str(), kind, i) < 0)
                return -1;
        return 0;
    };
    auto device = [&](const std::string& id, std::initializer_list<int> allKinds) {
        // An id the organisation did not know gives 0 rather than -1, so a department search goes
        // on with the next device.
        auto found = criteria.devices.find(id);
        if (found == criteria.devices.end())
            return 0;
        if (criteria.kindFilter != 0)
            return deviceKind(id, found->second, criteria.kindFilter);
        for (int kind : allKinds)
            if (deviceKind(id, found->second, kind) < 0)
                return -1;
        return 0;
    };
    auto host = [this](const std::string& id) {
        auto found = criteria.hosts.find(id);
        if (found == criteria.hosts.end())
            return 0;
        // Of the kind filters only 7 and 8 can match an alarm host; with another filter the host
        // is passed over without a query.
        const int filter = criteria.kindFilter;
        if ((filter == 0 || filter == 7) && CollectCentreRecords(id.c_str(), 7, -1) < 0)
            return -1;
        if (filter == 0 || filter == 8)
            for (int zone = 0; zone < found->second.channelCount; ++zone)
                if (CollectCentreRecords(id.c_str(), 8, zone) < 0)
                    return -1;
        return 0;
    };
    const std::string& id = criteria.targetId;
    const int index = criteria.targetIndex;
    switch (criteria.targetKind) {
    case 0:
        for (const std::string& deviceId : criteria.deviceIds)
            if (device(deviceId, {0, 1, 2, 3, 4, 7, 8}) < 0)
                return;
        for (const std::string& hostId : criteria.hostIds)
            if (host(hostId) < 0)
                return;
        break;
    case 1:
        device(id, {0, 1, 2, 3, 4, 7});
        break;
    case 2:
    case 3:
        if (criteria.kindFilter != 0) {
            // The alarm centre keeps a camera's disconnection under -1, not under its channel.
            const bool disconnection = criteria.kindFilter == 7 && criteria.targetKind == 2;
            CollectCentreRecords(id.c_str(), criteria.kindFilter, disconnection ? -1 : index);
            break;
        }
        for (int kind : {0, 1, 2, 3, 4}) {
            if (CollectCentreRecords(id.c_str(), kind, index) < 0)
                return;
        }
        if (criteria.targetKind == 2 && CollectCentreRecords(id.c_str(), 7, -1) < 0)
            return;
        CollectCentreRecords(id.c_str(), 8, index);
        break;
    case 4:
        host(id);
        break;
    case 5:
        CollectCentreRecords(id.c_str(), 8, index);
        break;
    case 6:
        CollectCentreRecords(id.c_str(), 2, index);
        break;
    default:
        break;
    }
}
