/*
 * Packs a record search into the fixed fields of a LogicCommand, unpacks the replies and merges
 * their items into a pane's list; it also words the list's cells and the operation log. The day,
 * requester and request id travel in one key and are read from the reply's first words, which is
 * how a reply finds its search. A receiver checks the requester first, then takes the reply with
 * its item array, and then passes the items to the merge.
 */
#include "RecordSearch.h"

#include "corvex/LogicCommand.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

namespace {

// Ends the text at the array's last byte at the latest; a text that fills the whole array gives up
// its last character.
template <std::size_t N>
void Terminate(char (&text)[N])
{
    text[N - 1] = '\0';
}

// The begin time is not compared here: AddSearchResults calls this only for entries that share
// one.
bool SameRecord(const tagRecordFile& a, const tagRecordFile& b)
{
    return a.source == b.source && a.recordType == b.recordType && a.endTime == b.endTime &&
           a.fileLength == b.fileLength && std::strncmp(a.vendorCode, b.vendorCode, sizeof a.vendorCode) == 0;
}

std::wstring LogTimeText(std::int64_t time)
{
    std::tm local{};
    if (!PlatformLocalTime(static_cast<std::time_t>(time), &local))
        return L"";
    wchar_t text[64];
    std::swprintf(text, std::size(text), L"%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

}  // namespace

LogicCommand BuildRecordSearch(const RecordSearchRequest& request)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_QUERY_RECORDS);
    // Days take 14 bits, the requester 2 and the id 16. Day 9000, requester 3 and id 5 give
    // 0x8CA30005; from an upper half of 0x8CA3, TakeRecordSearchReply gets 3 by the mask and 9000
    // by the shift.
    const std::uint32_t key = (static_cast<std::uint32_t>(request.days & 0x3FFF) << 18) |
                              (static_cast<std::uint32_t>(request.requester & 0x3) << 16) |
                              (static_cast<std::uint32_t>(request.requestId) & 0xFFFFu);
    record.kind = static_cast<std::int32_t>(key);
    // Type above, source below: type 5 from source 2 becomes 0x00050002.
    record.value = static_cast<std::int32_t>((static_cast<std::uint32_t>(request.recordType) << 16) |
                                             (static_cast<std::uint32_t>(request.source) & 0xFFFFu));
    record.channel = request.channel;
    PutRecordInt32(record, 32, static_cast<std::int32_t>(request.begin));
    PutRecordInt32(record, 36, static_cast<std::int32_t>(request.end));
    CopyFixedText(record.deviceId, request.deviceId);
    if (request.recordType == kRecordTypeCard && !request.cardNumber.empty())
        CopyFixedText(record.secondText, 64, request.cardNumber);
    return record;
}

int RecordSearchRequester(const LogicCommand& record)
{
    return GetRecordUint16(record, 6) & 0x3;
}

RecordSearchReply TakeRecordSearchReply(LogicCommand& record)
{
    RecordSearchReply reply;
    reply.requestId = GetRecordUint16(record, 4);
    reply.requester = GetRecordUint16(record, 6) & 0x3;
    reply.days = GetRecordUint16(record, 6) >> 2;
    reply.result = GetRecordInt32(record, 8);
    reply.channel = GetRecordInt32(record, 12);
    reply.begin = static_cast<std::uint32_t>(GetRecordInt32(record, 32));
    reply.end = static_cast<std::uint32_t>(GetRecordInt32(record, 36));
    const auto word = static_cast<std::uint32_t>(GetRecordInt32(record, 40));
    reply.recordType = static_cast<int>(word >> 16);
    reply.source = static_cast<int>(word & 0xFFFF);
    reply.count = GetRecordInt32(record, 44);
    // The length is bounded because the field may be filled to its last byte without a terminator.
    reply.deviceId.assign(record.deviceId, strnlen(record.deviceId, sizeof record.deviceId));

    // From here the function owns the block, so each later return has to release it.
    void* block = TakeHeapPart(record.part1);
    if (block == nullptr) {
        reply.dropped = reply.count > 0 ? reply.count : 0;
        return reply;
    }
    // The count bounds the loop over the array, so it is checked before any item is read. A
    // negative count is reported as no dropped items.
    if (reply.count <= 0 || reply.count > kMaxItemsPerReply) {
        reply.dropped = reply.count > 0 ? reply.count : 0;
        DeleteMemory(block);
        return reply;
    }
    const auto* items = static_cast<const tagRecordFile*>(block);
    for (int i = 0; i < reply.count; ++i) {
        // Works on a copy, so the terminators are not written into the received block.
        tagRecordFile item = items[i];
        Terminate(item.vendorCode);
        Terminate(item.fileName);
        // Times are compared unsigned; an item that begins and ends in the same second is kept.
        if (static_cast<std::uint32_t>(item.endTime) < static_cast<std::uint32_t>(item.beginTime)) {
            ++reply.dropped;
            continue;
        }
        reply.items.push_back(item);
    }
    DeleteMemory(block);
    return reply;
}

void AddSearchResults(tagWindowPlayState& state, const std::vector<tagRecordFile>& items, int channel,
                      const std::string& deviceId, std::int64_t searchBegin, const std::function<int()>& nextFileId,
                      int (*typeCode)(int))
{
    // A reply without items leaves the pane's channel, device and play state as they were.
    if (!items.empty()) {
        state.channel = channel;
        state.playState = kPlayStopped;
        CopyFixedText(state.deviceId, deviceId);
    }
    for (const tagRecordFile& item : items) {
        if (static_cast<std::int64_t>(RecordEnd(item)) < searchBegin)
            continue;
        tagWindowRecordFile entry;
        entry.channel = channel;
        CopyFixedText(entry.deviceId, deviceId);
        // Ids are drawn before repeats are removed, so the ids left in the list may have gaps.
        entry.fileId = nextFileId();
        entry.typeCode = typeCode(item.recordType);
        entry.recordFile = item;
        state.recordFiles.push_back(entry);
    }
    // Several replies of one search may repeat a file: the first of equal ones is kept.
    std::multimap<std::uint32_t, tagWindowRecordFile> ordered;
    for (const tagWindowRecordFile& entry : state.recordFiles) {
        const std::uint32_t begin = RecordBegin(entry.recordFile);
        auto [first, last] = ordered.equal_range(begin);
        bool repeated = false;
        for (auto it = first; it != last && !repeated; ++it)
            repeated = SameRecord(it->second.recordFile, entry.recordFile);
        // Equal keys keep their order of insertion, so records that begin together stay in order
        // of arrival. If the list holds begins 100 and 300 and a reply brings 200 and the same
        // 300, the result is 100, 200, 300, the last with its earlier file id.
        if (!repeated)
            ordered.emplace(begin, entry);
    }
    state.recordFiles.clear();
    for (const auto& [begin, entry] : ordered)
        state.recordFiles.push_back(entry);
}

std::wstring LocalClockText(std::int64_t time)
{
    std::tm local{};
    const bool known = PlatformLocalTime(static_cast<std::time_t>(time), &local);
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%02d:%02d:%02d", known ? local.tm_hour : -1, known ? local.tm_min : -1,
                  known ? local.tm_sec : -1);
    return text;
}

std::wstring SourceText(int source, const Translator& translate)
{
    constexpr const wchar_t* kNames[] = {L"All", L"Device", L"Center"};
    // A source the library does not name shows as all sources.
    return translate(source >= 1 && source <= 3 ? kNames[source - 1] : kNames[0]);
}

std::wstring RecordTypeListText(int recordType, const Translator& translate)
{
    constexpr const wchar_t* kNames[] = {L"All",  L"External", L"Motion", L"Manual",
                                         L"Card", L"normal",   L"Lose",   L"Cover"};
    // Codes count from 1: 3 reads "Motion". A code outside 1 to 8 reads like type 6.
    return translate(recordType >= 1 && recordType <= 8 ? kNames[recordType - 1] : L"normal");
}

std::wstring RecordTypeLogText(int recordType, const Translator& translate)
{
    constexpr const wchar_t* kNames[] = {
        L"All record source", L"Alarm Record", L"Dynamic Detect record", L"hand",
        L"Card Record",       L"TimeRecord",   L"VideoLose record",      L"Video Cover record"};
    // Unlike the list text, an unknown type gives an empty text here and is not translated.
    return recordType >= 1 && recordType <= 8 ? translate(kNames[recordType - 1]) : std::wstring();
}

LogicCommand BuildRecordQueryLog(const RecordQueryLog& log, const Translator& translate)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_LOG_RECORD_QUERY);
    record.value = log.failed ? 1 : 0;
    // The record type travels in the channel field and the channel itself in wide32; a reader of
    // this record has to follow that layout, not the field names.
    record.channel = log.recordType;
    record.part1 = log.entries;
    record.wide32 = log.channel;
    PutRecordInt32(record, 40, static_cast<std::int32_t>(log.begin));
    PutRecordInt32(record, 44, static_cast<std::int32_t>(log.end));
    CopyFixedText(record.deviceId, log.deviceId);
    const std::wstring text = translate(L"record query") + translate(log.failed ? L"Fail" : L"Success") + L" " +
                              translate(L"Device") + L":" + log.deviceName + L" " + translate(L"Channel") + L":" +
                              log.channelName + L" " + translate(L"RecordType") + L":" +
                              RecordTypeLogText(log.recordType, translate) + L" " + translate(L"StartTime:") +
                              LogTimeText(log.begin) + L" " + translate(L"EndTime:") + LogTimeText(log.end) + L" " +
                              translate(L"RecordNum:") + std::to_wstring(log.entries);
    SetOperationLogText(record, WideToUtf8(text));
    return record;
}
