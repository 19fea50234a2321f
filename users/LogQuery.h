#pragma once
// Reading the log back: the query row of the log window's filters, the two-call fetch bounded by
// the "log number" setting, the CSV export of what a query fetched, and the retention that the
// administration pages keep in "admin\xml\system.xml".

#include "ovssqlite/OVSSQLite.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// One fetched row as the list shows it.
struct tagLogEntry {
    std::int32_t category = 0;
    std::wstring operation;
    std::wstring result;
    std::wstring time;
    std::wstring details;
    std::int32_t type = 0;
    std::wstring objectId;
    std::int32_t objectKind = 0;
};

// The "log number" setting held to the rows a query may fetch.
constexpr int kLogCountMin = 500;
constexpr int kLogCountMax = 50000;
int ClampLogCount(int logCount);

// "%04d-%02d-%02d %02d:%02d:%02d" of a broken-down local time.
std::string FormatLogRangeTime(const std::tm& local);

struct LogQueryFilter {
    std::tm begin{};
    std::tm end{};
    std::wstring user;      // empty: every user
    std::wstring objectId;  // empty: every object
    int objectKind = 0;
    int language = 0;
};
tagLogData BuildLogQueryRow(const LogQueryFilter& filter);

// Counts, then fetches min(count, log number) rows; the result starts with the last row fetched.
// Empty when the database is closed, nothing matches or the fetch fails.
std::vector<tagLogEntry> FetchLogEntries(VELA_SQLITE_HANDLE database, const tagLogData& query, int logCount);

// The retention in months from the first "Log" element with an attribute under the root of
// "<programFolder>admin\xml\system.xml"; false when there is none.
bool ReadLogRetention(const std::wstring& programFolder, std::int32_t& months);
// Deletes the rows from 1971-01-01 00:00:00 up to now - months x 30 days (local time). Nothing
// for months 0 or less, or when that limit lies before 1971.
void DeleteExpiredLogs(VELA_SQLITE_HANDLE database, std::int32_t months, std::time_t now);

// The export file: the header, then one line per entry in the given order; lines end in CR LF.
struct LogExportHeader {
    std::wstring time;
    std::wstring operation;
    std::wstring result;
    std::wstring details;
};
std::string BuildLogExport(const LogExportHeader& header, const std::vector<tagLogEntry>& entries);
// False when the file could not be created or written whole.
bool WriteLogExport(const std::wstring& path, const std::string& contents);
