#pragma once
// One search of the alarm-log search page, run on its own worker thread: the day's alarm log
// file of the chosen server and user, read line by line, and the records the alarm centre still
// held when the search started. The page fixes the criteria before the worker starts; the worker
// alone writes the results until it has finished, and then only the page reads them.

#include "alarm/centre/AlarmLog.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// What the search knows of a device or alarm host of the organisation, read on the GUI thread.
struct tagAlarmSearchSource {
    int channelCount = 0;  // channels of a device, zones of an alarm host
    int alarmCount = 0;    // alarm inputs of a device
};

struct tagAlarmSearchCriteria {
    // 0 department, 1 device, 2 IP-camera device, 3 channel, 4 alarm host, 5 host channel,
    // 6 alarm input.
    int targetKind = 0;
    std::string targetId;
    int targetIndex = 0;
    int statusFilter = 0;  // 0 only unconfirmed alarms, 1 only confirmed ones
    int kindFilter = 0;    // 0 every kind, else the kind code 1, 2, 3, 4, 7 or 8
    std::int64_t start = 0;
    std::int64_t end = 0;  // both inclusive
    std::wstring logFolder;
    std::wstring filePrefix;
    // A department search: the ids below it, by the tree's mode.
    std::set<std::string> deviceIds;
    std::set<std::string> hostIds;
    // The devices and alarm hosts the alarm centre is asked about, as the organisation knew them;
    // an id missing here is skipped.
    std::map<std::string, tagAlarmSearchSource> devices;
    std::map<std::string, tagAlarmSearchSource> hosts;
    // The log's kind texts as the alarm centre wrote them (translated), tried in this order.
    std::array<std::string, 6> kindTexts;
};

// The kind codes of kindTexts, in the same order, and the untranslated texts.
inline constexpr int kAlarmLogKindCodes[6] = {1, 4, 3, 2, 8, 7};
inline constexpr const wchar_t* kAlarmLogKindKeys[6] = {L"Video Lose", L"VideoCover", L"Motion Detect",
                                                        L"OuterAlarm", L"HostAlarm",  L"DisconAlarm"};

// The alarm centre's open records under (id, channel or index, kind).
class IAlarmRecordQuery {
public:
    virtual ~IAlarmRecordQuery() = default;
    virtual void GetPendingLogRecords(const char* sourceId, int channel, int logType,
                                      std::vector<tagAlarmLogRecord>& out) = 0;
};

// A copy of the alarm centre's open records, taken on the GUI thread for one search.
class CAlarmCentreSnapshot final : public IAlarmRecordQuery {
public:
    explicit CAlarmCentreSnapshot(const std::map<CString, std::vector<tagAlarmLogRecord>>& records) : records(records)
    {}
    void GetPendingLogRecords(const char* sourceId, int channel, int logType,
                              std::vector<tagAlarmLogRecord>& out) override;

private:
    std::map<CString, std::vector<tagAlarmLogRecord>> records;
};

// Results by key: the appear time as local "%Y-%m-%d %H:%M:%S", the device id, the channel, the
// kind and a counter, joined by "_"; keys sort by appear time first.
using AlarmSearchResults = std::map<std::wstring, tagAlarmLogRecord>;
std::wstring AlarmResultKey(const tagAlarmLogRecord& record, int counter);
// Inserts under the first key whose counter is free, so that equal alarms are all kept.
std::wstring InsertAlarmResult(AlarmSearchResults& results, const tagAlarmLogRecord& record);

// A log time "yyyy-mm-dd hh:mm:ss" as local time; false for an empty field or a time that does
// not exist (a month 13, a 31 February, a year before 1900).
bool ParseAlarmLogTime(std::string_view field, std::int64_t& time);
// "name(id)": the name and the id between the last "(" and the last ")"; false when the field
// has no such parentheses or both parts are empty.
bool SplitAlarmLogName(std::string_view field, std::string& name, std::string& id);

class CAlarmSearchJob {
public:
    CAlarmSearchJob(tagAlarmSearchCriteria criteria, std::shared_ptr<IAlarmRecordQuery> centre);

    // The worker's two collecting steps.
    void ScanLogFiles();
    void QueryAlarmCentre();
    // One line without its line end: 0 when taken or empty, -1 when a criterion rejected it.
    int ParseLogLine(std::string_view line);
    // The alarm centre's records under (id, index, kind): 0, or -1 when the search was stopped.
    int CollectCentreRecords(const char* sourceId, int kind, int index);
    // Reads one file whole, line by line; false when it cannot be opened.
    bool ScanLogFile(const std::wstring& path);

    const tagAlarmSearchCriteria criteria;
    // Written by the GUI thread, polled by the worker.
    std::atomic<int> stop{0};
    std::atomic<int> closing{0};
    // Set before the worker starts; cleared by the GUI thread when the search's list is filled or
    // the search was stopped.
    std::atomic<int> searching{0};
    // Set by the worker after its last write of results; the GUI thread reads results only then.
    std::atomic<int> finished{0};
    AlarmSearchResults results;
    int unreadableFiles = 0;

private:
    std::shared_ptr<IAlarmRecordQuery> centre;
    std::string dayText;
};
