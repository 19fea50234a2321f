#pragma once
// The daily alarm log: one text file per login and local day below the program's "Alarm" folder,
// one line per alarm occurrence with its source, kind, start, end and confirmation times and its
// linked cameras. An occurrence is kept in memory from its start until its end and confirmation
// are both known; then its line is appended and the record dropped.

#include "mfc/CString.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class IAlarmCentreHost;

struct tagAlarmLogCamera {
    std::int32_t id = 0;  // pane number 1..4 of the camera in its relation
    char devid[32] = {};
    std::int32_t chlindex = 0;
    char deviceName[32] = {};
    char channelName[32] = {};
    char department[32] = {};
    char kindCode[32] = {};
    char reserved[32] = {};
};

struct tagAlarmLogRecord {
    char sourceId[32] = {};
    std::int32_t channel = 0;
    char sourceName[32] = {};
    char channelName[32] = {};
    char department[32] = {};
    std::int32_t type = 0;
    std::int64_t appearTime = 0;
    std::int64_t disappearTime = 0;
    std::int64_t confirmTime = 0;
    std::vector<tagAlarmLogCamera> cameras;
};

// Log type: the alarm type, 8 for an external alarm of an alarm host.
int AlarmLogType(int alarmType, int sourceKind);
// Log channel: -1 for a disconnection that is not an iDms channel's.
int AlarmLogChannel(int logType, int channel, int sourceKind);
CString MakeAlarmLogKey(const char* sourceId, int channel, int logType);

// The line of a record, CR LF included; kinds and times as the search page reads them.
std::wstring FormatAlarmLogLine(const tagAlarmLogRecord& record,
                                const std::function<CString(const wchar_t*)>& translate);
// The file of a record: "<program>\Alarm\<user>\<server>_<user>_<date of the start>.txt", with
// the server and user names made safe for a file name.
CString AlarmLogFilePath(const CString& programFolder, const std::string& serverAddress, const std::string& userName,
                         std::int64_t appearTime);

class CAlarmLogBook {
public:
    explicit CAlarmLogBook(IAlarmCentreHost& host);

    // mode 0 start, 1 end, 2 confirmation. The source kind is read in mode 0 only, the start time
    // (naming the occurrence) in mode 2 only.
    void LogAlarmEvent(int mode, const char* sourceId, int channel, int logType, std::int64_t eventTime,
                       int sourceKind, std::int64_t startTime);
    void GetPendingLogRecords(const char* sourceId, int channel, int logType,
                              std::vector<tagAlarmLogRecord>& out) const;
    // Every open record by its key, for a copy handed to the alarm-log search.
    const std::map<CString, std::vector<tagAlarmLogRecord>>& PendingLogRecords() const { return pending; }
    // Writes every open record as it stands (at the end of the program).
    void FlushAlarmLog();
    // Appends the record's line; false (counted in lostLines) when the file cannot be written.
    bool WriteAlarmLogLine(const tagAlarmLogRecord& record);

    int lostLines = 0;

private:
    void PostLogEntry(int code, const char* sourceId, int channel, int logType, std::int64_t first,
                      std::int64_t second, int sourceKind);
    void FillNames(tagAlarmLogRecord& record, int sourceKind);
    void CollectLogCameras(const char* sourceId, int channel, int logType, int sourceKind,
                           std::vector<tagAlarmLogCamera>& out);
    void CompleteIfDone(const CString& key, std::size_t index);

    IAlarmCentreHost& host;
    std::map<CString, std::vector<tagAlarmLogRecord>> pending;
};
