#pragma once
// Turns one operation-log record of the device-logic library (LF-separated key=value lines, 8-bit
// text) into one log row: time, translated operation and result, the detail pairs, category,
// type and the object the record is about.

#include "users/LogHost.h"

#include <string>
#include <string_view>

class CFLDevice;
class CFLAlarmHost;
class CFLiDms;

// One row as the log window stores and shows it.
struct LogRow {
    std::wstring time;
    std::wstring details;
    std::wstring operation;
    std::wstring result;
    int category = 0;
    int type = 0;
    std::wstring objectId;
    int objectKind = 1;
};

// Lines are cut to this many characters before they are examined.
constexpr std::size_t kLogLineMax = 1023;

class CLogRecordParser {
public:
    explicit CLogRecordParser(ILogHost& host) : host(host) {}

    // False when the record names a device, server or channel the organisation does not know.
    // `store` is false for a record that is dropped: one of the library's own start and stop
    // records, or any operation met once the application context is gone.
    bool Parse(std::string_view text, LogRow& row, bool& store);

private:
    // The state one line leaves for the next.
    struct LineState {
        LogRow& row;
        std::wstring label;
        std::wstring value;
        bool success = true;
    };
    enum class LineEffect { AppendDetail, NoDetail, Drop };

    LineEffect ApplyLine(const std::wstring& key, const std::wstring& value, LineState& state);
    void ApplyDeviceId(const std::wstring& value, LineState& state);
    void ApplyServerId(const std::wstring& value, LineState& state);
    void ApplyChannel(const std::wstring& value, LineState& state);
    void ApplyWindow(const std::wstring& value, LineState& state);
    // A listed value's text, or the number itself when the list does not hold it.
    void ApplyListed(const wchar_t* label, const wchar_t* key, std::int32_t number, LineState& state);
    std::wstring T(const wchar_t* key) { return host.TranslateText(key); }
    void ResetRecordMembers();

    ILogHost& host;
    // What earlier lines of the record found; "Chl" reads them. Reset after every stored record.
    CFLDevice* foundDevice = nullptr;
    CFLAlarmHost* foundAlarmHost = nullptr;
    CFLiDms* foundIDms = nullptr;
    int channelNumber = 0;
    int alarmType = 0;
    bool singleChannel = false;
};
