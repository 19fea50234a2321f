#pragma once
// The record search (command 501) as the playback page sends it and reads its replies: the
// request record, the checked reading of a reply with its item array, the merge of a reply's
// items into a pane's list, the record list's cell texts and the search's operation-log record.

#include "WindowPlayState.h"
#include "corvex/Corvex.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int kRequesterPlayback = 1;
constexpr int kRequesterSlice = 3;
constexpr int kSourceDevice = 2;
constexpr int kSourcePlatform = 3;
// More items than this in one reply are taken for a malformed reply.
constexpr int kMaxItemsPerReply = 10000;

// The record-type codes of the record-type combo's rows "All", "recordAlarm", "move",
// "Common Record", "Card".
constexpr int kRecordTypeOfRow[] = {1, 2, 3, 6, 5};
constexpr int kRecordTypeCard = 5;

struct RecordSearchRequest {
    int requestId = 0;
    int requester = kRequesterPlayback;
    std::int64_t days = 0;  // DaysSince2000 of the searched day
    int recordType = 1;
    int source = kSourceDevice;
    int channel = 0;
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::string deviceId;
    std::string cardNumber;  // sent only with record type 5
};

LogicCommand BuildRecordSearch(const RecordSearchRequest& request);

struct RecordSearchReply {
    int requestId = 0;
    int requester = 0;
    int days = 0;
    int result = 0;
    int channel = 0;
    std::int64_t begin = 0;
    std::int64_t end = 0;
    int recordType = 0;
    int source = 0;
    int count = 0;  // as the reply says
    std::string deviceId;
    std::vector<tagRecordFile> items;  // the usable ones, texts terminated
    int dropped = 0;                   // items that end before they begin, or of a malformed reply
};

// The requester of a reply, without touching it.
int RecordSearchRequester(const LogicCommand& record);
// Reads a reply and takes its item array out of the record, releasing the array (DeleteMemory).
// Only a reply's own requester may call it: the array belongs to whoever the reply answers.
RecordSearchReply TakeRecordSearchReply(LogicCommand& record);

// Appends the items of one reply that end at or after the search's begin to the pane's list (new
// file ids from nextFileId, timeline types by typeCode), then orders the whole list by begin time
// and drops exact repeats.
void AddSearchResults(tagWindowPlayState& state, const std::vector<tagRecordFile>& items, int channel,
                      const std::string& deviceId, std::int64_t searchBegin, const std::function<int()>& nextFileId,
                      int (*typeCode)(int) = PlaybackTypeCode);

// Texts of the record list's columns; translate gives the language's words.
using Translator = std::function<std::wstring(const wchar_t*)>;
std::wstring LocalClockText(std::int64_t time);  // "hh:mm:ss", fields -1 when it has no local form
std::wstring SourceText(int source, const Translator& translate);
std::wstring RecordTypeListText(int recordType, const Translator& translate);
std::wstring RecordTypeLogText(int recordType, const Translator& translate);

struct RecordQueryLog {
    bool failed = false;
    int recordType = 0;
    int entries = 0;
    int channel = 0;
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::string deviceId;
    std::wstring deviceName;
    std::wstring channelName;
};
// Operation-log record 1037 of a search that failed or ended.
LogicCommand BuildRecordQueryLog(const RecordQueryLog& log, const Translator& translate);
