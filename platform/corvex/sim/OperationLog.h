#pragma once
// Operation-log records: the texts the library hands to the log-text callback, lines of key=value
// separated by LF. The program's operation-log requests (1001..1041) come back as such records,
// and the library writes its own for what happens on the site (device states, broken streams,
// alarms).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "corvex/Corvex.h"

namespace corvex {

// "YYYYMMDD_HHMMSS" of a platform time, local.
std::string LogTime(std::int64_t unixMs);

// The record of a request 1001..1041; empty for other codes.
std::string OperationLogText(const LogicCommand& request, const std::string& userName, std::int64_t unixMs);

// A record of the library's own: Time and Op first, then the pairs in order.
std::string LibraryLogText(const char* operation, int result,
                           const std::vector<std::pair<std::string, std::string>>& pairs, std::int64_t unixMs);

}  // namespace corvex
