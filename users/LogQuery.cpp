/*
 * Reads the stored log back for the log window and prunes it. A filter becomes a zeroed database
 * row in BuildLogQueryRow, FetchLogEntries hands that row to the library and turns the answer into
 * wide-text entries, and BuildLogExport and WriteLogExport put such entries into a CSV file.
 * Separately, ReadLogRetention takes a number of months from an XML file, from which
 * DeleteExpiredLogs works out the time range to delete. Nothing is kept between calls: the caller
 * carries the handle, the query row and the results.
 */
#include "users/LogQuery.h"

#include "users/LogStore.h"

#include "win/Files.h"
#include "win/Time.h"
#include "win/Utf.h"
#include "win/WholeFile.h"
#include "model/XmlReading.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <memory>

namespace {

std::wstring FieldWide(std::string_view text)
{
    return Utf8ToWide(text);
}

// Leading blanks, an optional sign and the leading digits; 0 without digits; held to 32 bits.
std::int32_t LeadingInteger(const char* text)
{
    if (text == nullptr)
        return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    std::int64_t value = 0;
    // The cap at 2^40 lies beyond 32 bits yet leaves room for another times ten, so a digit string
    // of any length cannot overflow the 64-bit value; "99999999999" ends as INT32_MAX.
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min<std::int64_t>(value * 10 + (*text - '0'), std::int64_t{1} << 40);
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

int ClampLogCount(int logCount)
{
    // A setting of 100 gives 500 rows and one of 80000 gives 50000.
    return std::clamp(logCount, kLogCountMin, kLogCountMax);
}

std::string FormatLogRangeTime(const std::tm& local)
{
    char text[64];
    // std::tm counts years from 1900 and months from 0, so tm_year 71 with tm_mon 0 prints as
    // 1971-01.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

tagLogData BuildLogQueryRow(const LogQueryFilter& filter)
{
    tagLogData query;
    // Fields the filter leaves unset must reach the library as zeros: an empty user stays an empty
    // field, which stands for every user.
    std::memset(&query, 0, sizeof(query));
    const std::string begin = FormatLogRangeTime(filter.begin);
    const std::string end = FormatLogRangeTime(filter.end);
    CopyFixedText(query.rangeBegin, begin);
    CopyFixedText(query.rangeEnd, end);
    query.language = filter.language;
    if (!filter.user.empty())
        CopyLogField(query.user, sizeof query.user, filter.user);
    // Either part is enough to narrow the query; a kind without an id is passed on with an empty
    // id.
    if (!filter.objectId.empty() || filter.objectKind != 0) {
        CopyLogField(query.objectId, sizeof query.objectId, filter.objectId);
        query.objectKind = filter.objectKind;
    }
    return query;
}

std::vector<tagLogEntry> FetchLogEntries(VELA_SQLITE_HANDLE database, const tagLogData& query, int logCount)
{
    std::vector<tagLogEntry> entries;
    if (database == nullptr)
        return entries;
    // No count first: counting every match of a wide filter costs far more than the page itself.
    // The rows are left uninitialised, so that room for the largest log number costs only what is
    // filled.
    const int wanted = ClampLogCount(logCount);
    const std::unique_ptr<tagLogData[]> rows(new tagLogData[static_cast<std::size_t>(wanted)]);
    const int fetched = vela_SQLite_SelectLogData(database, &query, wanted, rows.get());
    // A failed fetch and one without matches look the same to the caller.
    if (fetched < 1)
        return entries;
    // Keeps the loop inside the array even if the library reports more rows than it was given room
    // for.
    const int usable = std::min(fetched, wanted);
    entries.reserve(static_cast<std::size_t>(usable));
    // Walks backwards, so the last row fetched becomes the first entry; the export keeps that
    // order.
    for (int i = usable - 1; i >= 0; --i) {
        const tagLogData& row = rows[static_cast<std::size_t>(i)];
        tagLogEntry entry;
        entry.category = row.category;
        entry.operation = FieldWide(FieldText(row.operation));
        entry.result = FieldWide(FieldText(row.result));
        entry.time = FieldWide(FieldText(row.time));
        entry.details = FieldWide(FieldText(row.details));
        entry.type = row.type;
        entry.objectId = FieldWide(FieldText(row.objectId));
        entry.objectKind = row.objectKind;
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool ReadLogRetention(const std::wstring& programFolder, std::int32_t& months)
{
    const std::string path = NativePath((programFolder + L"admin\\xml\\system.xml").c_str());
    TiXmlDocument document;
    if (!LoadXmlFile(document, path.c_str()))
        return false;
    const TiXmlElement* root = document.FirstChildElement();
    if (root == nullptr)
        return false;
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        // The attribute's name does not matter, only that there is one; a "Log" element without
        // attributes is passed over.
        if (std::strcmp(child->Value(), "Log") != 0 || child->FirstAttribute() == nullptr)
            continue;
        // Text without leading digits gives 0 and still returns true; DeleteExpiredLogs then
        // deletes nothing.
        months = LeadingInteger(child->FirstAttribute()->Value());
        return true;
    }
    return false;
}

void DeleteExpiredLogs(VELA_SQLITE_HANDLE database, std::int32_t months, std::time_t now)
{
    if (database == nullptr || months <= 0)
        return;
    std::tm begin{};
    begin.tm_year = 71;
    begin.tm_mday = 1;
    begin.tm_isdst = -1;
    const std::time_t first = PlatformMkTime(&begin);
    // A month counts as 30 days; in 64 bits, so that long retentions do not wrap.
    const std::int64_t limit = static_cast<std::int64_t>(now) - std::int64_t{months} * 2592000;
    std::tm end{};
    // With 3 months the limit lies 7776000 seconds, 90 days, before now. A limit earlier than 1971
    // would end the range before its beginning, so nothing is deleted.
    if (limit < static_cast<std::int64_t>(first) || !PlatformLocalTime(static_cast<std::time_t>(limit), &end))
        return;
    tagLogData range;
    std::memset(&range, 0, sizeof(range));
    CopyFixedText(range.rangeBegin, FormatLogRangeTime(begin));
    CopyFixedText(range.rangeEnd, FormatLogRangeTime(end));
    vela_SQLite_DelLogRangeData(database, &range);
}

std::string BuildLogExport(const LogExportHeader& header, const std::vector<tagLogEntry>& entries)
{
    auto line = [](const std::wstring& text) {
        // The length limit counts UTF-8 bytes, so the cut comes after the conversion; CR LF is
        // added after the cut and is never lost to it.
        std::string narrow = WideToUtf8(text);
        narrow.resize(Utf8PrefixLength(narrow, kLogTextBytesMax));
        return narrow + "\r\n";
    };
    std::string contents = line(header.time + L"," + header.operation + L"," + header.result + L"," + header.details);
    for (const tagLogEntry& entry : entries)
        contents += line(L"[" + entry.time + L"]," + entry.operation + L"," + entry.result + L"," + entry.details);
    return contents;
}

bool WriteLogExport(const std::wstring& path, const std::string& contents)
{
    return WriteWholeFile(path.c_str(), contents);
}
