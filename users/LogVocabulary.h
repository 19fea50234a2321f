#pragma once
// The vocabulary of the device-logic library's operation-log records: the operation codes with
// their display texts, categories and types, the result codes, the labels of the parameter keys
// and the value lists of the enumerated keys. Texts here are translation keys.

#include <cstdint>
#include <string>
#include <string_view>

// Categories and types of the log rows; the type tree and the type combo use the same numbers.
enum LogCategory : int { LOG_EVENT_INFO = 1, LOG_OPTION_INFO = 2, LOG_ALARM_INFO = 3 };
enum LogType : int {
    LOG_SERVER_TYPE = 11,
    LOG_REALPLAY_TYPE = 12,
    LOG_EMAP_TYPE = 13,
    LOG_LOCAL_RECORD_TYPE = 14,
    LOG_PLAYBACK_TYPE = 15,
    LOG_TALK_TYPE = 16,
    LOG_ALARM_TYPE = 17,
    LOG_UPDATE_TYPE = 18,
};

// Object kinds of a row: what the record is about.
enum LogObjectKind : int {
    LOG_OBJECT_NONE = 1,
    LOG_OBJECT_DEVICE = 2,
    LOG_OBJECT_VMS_SERVER = 5,
    LOG_OBJECT_ALARM_HOST = 6,
    LOG_OBJECT_IDMS = 8,
};

struct LogOperation {
    const char* code;
    const wchar_t* text;
    int category;
    int type;
};

// The row of an "Op" value, or null when the library's code is none of ours.
const LogOperation* FindLogOperation(std::string_view code);
// The four codes of the library's own start and stop: such records are never stored.
bool IsDroppedLogOperation(std::string_view code);
// Every operation row, for tests and the type names.
const LogOperation* LogOperationsBegin();
const LogOperation* LogOperationsEnd();

// The result text key of a "Ret" value.
const wchar_t* LogResultKey(std::int32_t result);

// The key of a value of an enumerated parameter, or null outside the list.
const wchar_t* RecordSourceKey(std::int32_t value);
const wchar_t* RecordTypeKey(std::int32_t value);
const wchar_t* AlarmTypeKey(std::int32_t value);
const wchar_t* StatChangeKey(std::int32_t value);

// A decimal value as the records write them: leading blanks and a sign, digits up to the first
// other character, 0 without digits, held to the 32-bit limits.
std::int32_t ReadLogInteger(std::wstring_view text);
// A hexadecimal window id, read alike.
std::int32_t ReadLogWindowId(std::wstring_view text);

// "YYYYMMDD_HHMMSS" as "YYYY-MM-DD HH:MM:SS": the same insertions whatever the value holds, each
// only where the text is long enough for it.
std::wstring FormatLogTime(std::wstring_view value);
