#pragma once
// The SQL of a log query, written from the fields the query row fills: a filter that names only
// those fields lets SQLite pick the time or the (user, time) index, where "(? = '' OR ...)" for
// every field would make it read the whole table. Values are bound, never written into the text.

#include "ovssqlite/OVSSQLite.h"

#include <string>

// The fields of a query row that filter: an empty text or a zero number does not.
struct LogFilterFields {
    bool begin = false;
    bool end = false;
    bool user = false;
    bool objectId = false;
    bool objectKind = false;
    bool language = false;
};
LogFilterFields LogFilterFieldsOf(const tagLogData& query);

enum class LogQueryShape {
    Count,       // SELECT COUNT(*)
    NewestRows,  // the newest rows that match, oldest first; the last parameter is the row limit
};

// Parameters are numbered from 1 in the order of LogFilterFields' members.
std::string BuildLogQuerySql(const tagLogData& query, LogQueryShape shape);
