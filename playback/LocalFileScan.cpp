#include "LocalFileScan.h"

#include "win/Files.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <map>
#include <string_view>

namespace {

constexpr std::size_t kIdFieldMax = 31;      // department and device ids
constexpr std::size_t kChannelFieldMax = 9;  // the channel number
// 100 ns steps from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kFileTimeTo1970 = 116444736000000000ULL;

// The first four '_'-separated tokens of a name (empty ones do not count); false when there are
// fewer.
bool FirstTokens(std::string_view text, std::array<std::string_view, 4>& tokens)
{
    std::size_t found = 0;
    std::size_t from = 0;
    while (from <= text.size() && found < tokens.size()) {
        const std::size_t to = std::min(text.find('_', from), text.size());
        if (to > from)
            tokens[found++] = text.substr(from, to - from);
        from = to + 1;
    }
    return found == tokens.size();
}

// The text between a token's first '(' and first ')' when there is some; else the whole token.
std::string_view TokenValue(std::string_view token)
{
    const std::size_t open = token.find('(');
    const std::size_t close = token.find(')');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open + 1)
        return token.substr(open + 1, close - open - 1);
    return token;
}

bool Digits(std::string_view text, std::size_t at, std::size_t count, int& out)
{
    if (at + count > text.size())
        return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

bool Number(std::string_view text, int& out)
{
    return !text.empty() && text.size() <= kChannelFieldMax && Digits(text, 0, text.size(), out);
}

std::int64_t LocalMoment(int year, int month, int day, int hour, int minute, int second)
{
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return -1;
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    const std::int64_t time = PlatformMkTime(&fields);
    // A day the month does not have (31 April) is not a time of the name.
    return fields.tm_mday == day ? time : -1;
}

// The local times of calendar days. mktime reads the zone file's state on every call when the
// environment names no zone, which costs as much as the stat of the file being looked at; on a day
// without a change to or from summer time a clock time is its midnight plus its seconds, so a
// search calls mktime twice a day instead of once a file.
class LocalDays {
public:
    std::int64_t Moment(int year, int month, int day, int hour, int minute, int second)
    {
        if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
            return -1;
        const int key = year * 10000 + month * 100 + day;
        auto known = days.find(key);
        if (known == days.end()) {
            const std::int64_t midnight = LocalMoment(year, month, day, 0, 0, 0);
            const std::int64_t last = LocalMoment(year, month, day, 23, 59, 59);
            known = days.emplace(key, Day{midnight, midnight >= 0 && last - midnight == 86399}).first;
        }
        if (!known->second.even)
            return LocalMoment(year, month, day, hour, minute, second);
        return known->second.midnight + hour * 3600 + minute * 60 + second;
    }

private:
    struct Day {
        std::int64_t midnight;
        bool even;  // 86,400 seconds long: no change to or from summer time
    };
    std::map<int, Day> days;  // by year * 10000 + month * 100 + day
};

struct DayDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

bool DateOf(std::int64_t time, DayDate& date)
{
    std::tm fields{};
    if (!PlatformLocalTime(static_cast<std::time_t>(time), &fields))
        return false;
    date = DayDate{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday};
    return true;
}

// hhmmss at "at" on the given local day.
std::int64_t ClockOnDay(std::string_view text, std::size_t at, const DayDate& date, LocalDays& days)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!Digits(text, at, 2, hour) || !Digits(text, at + 2, 2, minute) || !Digits(text, at + 4, 2, second))
        return -1;
    return days.Moment(date.year, date.month, date.day, hour, minute, second);
}

// YYYYMMDDhhmmss at "at".
std::int64_t FullMoment(std::string_view text, std::size_t at, LocalDays& days)
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!Digits(text, at, 4, year) || !Digits(text, at + 4, 2, month) || !Digits(text, at + 6, 2, day) ||
        !Digits(text, at + 8, 2, hour) || !Digits(text, at + 10, 2, minute) || !Digits(text, at + 12, 2, second))
        return -1;
    return days.Moment(year, month, day, hour, minute, second);
}

// A name without its extension; date is the day folder's (recordings, snapshots and talk files).
bool ParseName(std::string_view baseName, int fileType, const DayDate& date, LocalDays& days, tagLocalFileName& out)
{
    std::array<std::string_view, 4> tokens;
    if (!FirstTokens(baseName, tokens))
        return false;
    const std::string_view department = TokenValue(tokens[0]);
    const std::string_view device = TokenValue(tokens[1]);
    const std::string_view channel = TokenValue(tokens[2]);
    const std::string_view time = tokens[3];
    if (department.size() > kIdFieldMax || device.size() > kIdFieldMax || channel.size() > kChannelFieldMax)
        return false;
    tagLocalFileName name;
    if (!Number(department, name.departmentId) || !Number(channel, name.channel))
        return false;
    name.deviceId = device;
    const bool download = fileType == kLocalDownload;
    const std::size_t endAt = download ? 15 : 7;
    name.begin = download ? FullMoment(time, 0, days) : ClockOnDay(time, 0, date, days);
    if (name.begin < 0)
        return false;
    name.end = -1;
    if (time.find('-') != std::string_view::npos) {
        if (time.size() <= endAt - 1 || time[endAt - 1] != '-')
            return false;
        name.end = download ? FullMoment(time, endAt, days) : ClockOnDay(time, endAt, date, days);
        if (name.end < 0)
            return false;
    }
    out = std::move(name);
    return true;
}

std::int64_t UnixOfFileTime(const FILETIME& time)
{
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return ticks < kFileTimeTo1970 ? 0 : static_cast<std::int64_t>((ticks - kFileTimeTo1970) / 10000000ULL);
}

bool Within(std::int64_t time, const tagLocalSearchParams& params)
{
    return time >= 0 && params.start <= time && time <= params.end;
}

std::wstring WithoutLast(const std::wstring& text, std::size_t count)
{
    return text.size() >= count ? text.substr(0, text.size() - count) : std::wstring();
}

}  // namespace

const std::vector<std::string>& LocalFileExtensions(int fileType)
{
    static const std::vector<std::string> kTalk{".src", ".des", ".dat"};
    static const std::vector<std::string> kRecord{".dav"};
    static const std::vector<std::string> kSnapshot{".bmp"};
    // Every extension a download can be given, the platform's ".qy" copies included.
    static const std::vector<std::string> kDownload{".dad", ".dh", ".hik", ".vl", ".xm", ".bk", ".qy", ".tvt"};
    static const std::vector<std::string> kNone;
    switch (fileType) {
    case kLocalVoiceTalk:
        return kTalk;
    case kLocalRecord:
        return kRecord;
    case kLocalSnapshot:
        return kSnapshot;
    case kLocalDownload:
        return kDownload;
    default:
        return kNone;
    }
}

bool ParseLocalFileName(const std::string& baseName, int fileType, std::int64_t dayStart, tagLocalFileName& out)
{
    DayDate date;
    if (fileType != kLocalDownload && !DateOf(dayStart, date))
        return false;
    LocalDays days;
    return ParseName(baseName, fileType, date, days, out);
}

bool LocalFileMatches(const tagLocalSearchParams& params, const tagLocalFileName& name)
{
    switch (params.nodeKind) {
    case kLocalNodeAny:
        return true;
    case kLocalNodeDevice:
        return name.deviceId == params.deviceId;
    case kLocalNodeChannel:
        return name.deviceId == params.deviceId && name.channel == params.channel;
    case kLocalNodeDepartment:
        return params.departmentIds.count(name.departmentId) != 0;
    default:
        return false;
    }
}

std::vector<std::int64_t> LocalSearchDays(std::int64_t start, std::int64_t end)
{
    std::vector<std::int64_t> days;
    std::tm first{};
    if (end < start || !PlatformLocalTime(static_cast<std::time_t>(start), &first))
        return days;
    for (int step = 0;; ++step) {
        std::tm day{};
        day.tm_year = first.tm_year;
        day.tm_mon = first.tm_mon;
        day.tm_mday = first.tm_mday + step;
        day.tm_isdst = -1;
        const std::int64_t midnight = PlatformMkTime(&day);
        if (midnight > end || midnight < 0)
            break;
        days.push_back(midnight);
    }
    return days;
}

std::vector<tagLocalFileRow> ScanLocalDayFolder(const std::wstring& folder, const tagLocalSearchParams& params,
                                                std::int64_t dayStart, const std::atomic<bool>& stop)
{
    std::vector<tagLocalFileRow> rows;
    DayDate date;
    const bool download = params.fileType == kLocalDownload;
    if (!download && !DateOf(dayStart, date))
        return rows;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return rows;
    const std::vector<std::string>& extensions = LocalFileExtensions(params.fileType);
    LocalDays days;
    std::map<std::string, std::size_t> talkRows;  // base name to its row
    std::string name;
    do {
        const DWORD skipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        const std::uint64_t size = (static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
        if ((entry.dwFileAttributes & skipped) != 0 || size == 0)
            continue;
        name = WideToUtf8(entry.cFileName);
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos)
            continue;
        const std::string_view extension = std::string_view(name).substr(dot);
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
            continue;
        const std::string_view base = std::string_view(name).substr(0, dot);
        tagLocalFileName parsed;
        if (!ParseName(base, params.fileType, date, days, parsed) || !LocalFileMatches(params, parsed))
            continue;
        const std::int64_t lastWrite = UnixOfFileTime(entry.ftLastWriteTime);
        const std::int64_t end = download ? parsed.end : lastWrite;
        if (!Within(parsed.begin, params) && !Within(end, params))
            continue;
        std::wstring path = folder + L"\\" + entry.cFileName;
        if (params.fileType == kLocalVoiceTalk) {
            auto known = talkRows.find(std::string(base));
            if (known != talkRows.end()) {
                tagLocalFileRow& row = rows[known->second];
                row.fileName = Utf8ToWide(std::string(base));
                if (extension == ".dat")
                    row.path = std::move(path);
                continue;
            }
            talkRows.emplace(std::string(base), rows.size());
        }
        tagLocalFileRow row;
        row.begin = parsed.begin;
        row.end = end;
        row.fileName = entry.cFileName;
        row.path = std::move(path);
        row.fileType = params.fileType;
        row.sizeKb = static_cast<std::int64_t>(size < (1ULL << 32) ? (size + 1) / 1024 : size / 1024);
        rows.push_back(std::move(row));
    } while (!stop.load() && FindNextFileW(find, &entry));
    FindClose(find);
    return rows;
}

int ScanLocalFolders(const std::wstring& root, const std::wstring& user, const tagLocalSearchParams& params,
                     const std::atomic<bool>& stop, const std::function<void(std::vector<tagLocalFileRow>&&)>& sink)
{
    int count = 0;
    for (std::int64_t day : LocalSearchDays(params.start, params.end)) {
        if (stop.load())
            break;
        std::tm local{};
        if (!PlatformLocalTime(static_cast<std::time_t>(day), &local))
            continue;
        wchar_t text[16] = {};
        std::wcsftime(text, std::size(text), L"%Y%m%d", &local);
        std::vector<tagLocalFileRow> rows = ScanLocalDayFolder(root + L"\\" + user + L"\\" + text, params, day, stop);
        count += static_cast<int>(rows.size());
        if (!rows.empty())
            sink(std::move(rows));
    }
    return count;
}

bool DeleteLocalFile(const std::wstring& path)
{
    const std::wstring extension = path.size() >= 4 ? path.substr(path.size() - 4) : std::wstring();
    const std::wstring base = WithoutLast(path, 4);
    if (extension == L".dat") {
        if (!DeleteFileW(path.c_str()))
            return false;
        DeleteFileW((base + L".src").c_str());
        DeleteFileW((base + L".des").c_str());
        return true;
    }
    if (extension == L".src" || extension == L".des") {
        const std::wstring partner = base + (extension == L".src" ? L".des" : L".src");
        const bool deleted = DeleteFileW(path.c_str()) != 0;
        const bool partnerDeleted = deleted && DeleteFileW(partner.c_str()) != 0;
        return deleted || partnerDeleted;
    }
    return DeleteFileW(path.c_str()) != 0;
}
