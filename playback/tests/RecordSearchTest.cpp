/*
 * Checks a record search from end to end: packing the request, unpacking the reply, merging the
 * found items into a window's play state, the list texts and the operation log. Replies are built
 * here in the library's layout, with their items in a heap block that the reading code must take
 * over and release. The live block count is process-wide, so a test notes it before building a
 * reply and compares it at the end. Time texts depend on the zone, which a guard sets before local
 * times are made.
 */
#include "playback/RecordSearch.h"

#include "PlaybackTestTime.h"
#include "corvex/CorvexSimulator.h"
#include "corvex/LogicCommand.h"
#include "model/LocalDays.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Fills one item; the times are cut to 32 bits, as the record stores them. Since the item starts
// zeroed and the copy stops one byte short, the vendor code stays terminated.
tagRecordFile Item(std::int64_t begin, std::int64_t end, int type = 6, const char* vendor = "dahua", int length = 100)
{
    tagRecordFile item{};
    item.source = 2;
    item.recordType = static_cast<std::uint8_t>(type);
    item.beginTime = static_cast<std::int32_t>(begin);
    item.endTime = static_cast<std::int32_t>(end);
    std::strncpy(item.vendorCode, vendor, sizeof item.vendorCode - 1);
    item.fileLength = length;
    return item;
}

// A reply as the library sends it: the items in a NewMemory block attached to the record.
constexpr int kCountOfItems = INT32_MIN;

// The default count means "as many as there are items". INT32_MIN stands for it so that a test can
// pass wrong counts, such as -3, or 4 with no items at all.
LogicCommand Reply(int requestId, int requester, const std::vector<tagRecordFile>& items, int count = kCountOfItems)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_QUERY_RECORDS);
    // The second argument holds the days above two requester bits: (9 << 2) | 1 is 37, read back
    // as days 9 and requester 1.
    record.kind = MakeRequestTag(requestId, (9 << 2) | requester);
    record.channel = 3;
    // The upper half carries the count; the lower half holds record type 1 above source 2.
    record.wide40 = (static_cast<std::int64_t>(count == kCountOfItems ? static_cast<int>(items.size()) : count) << 32) |
                    ((1 << 16) | 2);
    std::strcpy(record.deviceId, "DEV-1");
    // Without items no block is attached, whatever the count claims.
    if (!items.empty()) {
        void* block = NewMemory(static_cast<int>(items.size() * sizeof(tagRecordFile)));
        std::memcpy(block, items.data(), items.size() * sizeof(tagRecordFile));
        AttachHeapPart(record.part1, block);
    }
    return record;
}

// Returns the key itself, so expected texts can be written as plain keys.
std::wstring Untranslated(const wchar_t* key)
{
    return key;
}

TEST(RecordSearch, RequestCarriesDayRequesterIdTypeSourceSpanAndCard)
{
    RecordSearchRequest request;
    request.requestId = 0x1234;
    request.days = 9801;
    request.recordType = 5;
    request.source = kSourcePlatform;
    request.channel = 7;
    request.begin = 1780000000;
    request.end = 1780086399;
    request.deviceId = "DEV-42";
    request.cardNumber = "CARD-9";
    const LogicCommand record = BuildRecordSearch(request);
    EXPECT_EQ(record.code, 501);
    // The id fills bits 0 to 15, the requester starts at bit 16 and the days at bit 18.
    EXPECT_EQ(static_cast<std::uint32_t>(record.kind), (9801u << 18) | (1u << 16) | 0x1234u);
    EXPECT_EQ(record.value, (5 << 16) | 3);
    EXPECT_EQ(record.channel, 7);
    EXPECT_EQ(GetRecordInt32(record, 32), 1780000000);
    EXPECT_EQ(GetRecordInt32(record, 36), 1780086399);
    EXPECT_STREQ(record.deviceId, "DEV-42");
    EXPECT_STREQ(record.secondText, "CARD-9");

    request.recordType = 1;
    EXPECT_STREQ(BuildRecordSearch(request).secondText, "") << "the card goes only with type Card";
    request.days = 0x4000 + 3;  // 14 bits of days are kept
    // Days 0x4003 shifted by 18 lose their top bit beyond 32 bits, which leaves 3.
    EXPECT_EQ(static_cast<std::uint32_t>(BuildRecordSearch(request).kind) >> 18, 3u);
}

// Reading a reply also takes its block: part1 is zero afterwards, so the record no longer points
// at released memory, and the live block count is back where it began.
TEST(RecordSearch, ReplyIsReadAndItsArrayReleased)
{
    const int blocks = CorvexLiveMemoryBlocks();
    LogicCommand record = Reply(77, 1, {Item(100, 200), Item(300, 400)});
    EXPECT_EQ(RecordSearchRequester(record), 1);
    const RecordSearchReply reply = TakeRecordSearchReply(record);
    EXPECT_EQ(reply.requestId, 77);
    EXPECT_EQ(reply.requester, 1);
    EXPECT_EQ(reply.days, 9);
    EXPECT_EQ(reply.channel, 3);
    EXPECT_EQ(reply.recordType, 1);
    EXPECT_EQ(reply.source, 2);
    EXPECT_EQ(reply.deviceId, "DEV-1");
    ASSERT_EQ(reply.items.size(), 2u);
    EXPECT_EQ(reply.items[1].beginTime, 300);
    EXPECT_EQ(record.part1, 0);
    EXPECT_EQ(CorvexLiveMemoryBlocks(), blocks);
}

TEST(RecordSearch, MalformedRepliesAreBoundedAndDropped)
{
    const int blocks = CorvexLiveMemoryBlocks();
    // A count without an array.
    LogicCommand noArray = Reply(5, 1, {}, 4);
    RecordSearchReply reply = TakeRecordSearchReply(noArray);
    EXPECT_TRUE(reply.items.empty());
    // Items that were announced but have no array count as dropped.
    EXPECT_EQ(reply.dropped, 4);

    // Items that end before they begin, and texts without their terminator.
    tagRecordFile unterminated = Item(500, 600);
    // Filling the whole field leaves no terminator. The reader has to end the text in the last
    // byte, hence the expected length of size minus one.
    std::memset(unterminated.vendorCode, 'v', sizeof unterminated.vendorCode);
    std::memset(unterminated.fileName, 'f', sizeof unterminated.fileName);
    LogicCommand mixed = Reply(5, 1, {Item(200, 100), unterminated});
    reply = TakeRecordSearchReply(mixed);
    ASSERT_EQ(reply.items.size(), 1u);
    // The item from 200 to 100 is the dropped one; the item with the overlong texts is kept.
    EXPECT_EQ(reply.dropped, 1);
    EXPECT_EQ(std::strlen(reply.items[0].vendorCode), sizeof unterminated.vendorCode - 1);
    EXPECT_EQ(std::strlen(reply.items[0].fileName), sizeof unterminated.fileName - 1);

    // An array whose count is not believable is released unread.
    LogicCommand huge = Reply(5, 1, {Item(1, 2)}, kMaxItemsPerReply + 1);
    // The block holds one item, so trusting this count would read far past its end.
    reply = TakeRecordSearchReply(huge);
    EXPECT_TRUE(reply.items.empty());
    LogicCommand negative = Reply(5, 1, {Item(1, 2)}, -3);
    reply = TakeRecordSearchReply(negative);
    EXPECT_TRUE(reply.items.empty());
    // Covers the mixed, huge and negative replies together: even a block whose items are refused
    // has to be released.
    EXPECT_EQ(CorvexLiveMemoryBlocks(), blocks);
}

// Two batches go into the same state, the second overlapping the first, with 95 as the search's
// begin.
TEST(RecordSearch, RepliesMergeInBeginOrderWithoutRepeatsOrItemsBeforeTheSearch)
{
    tagWindowPlayState state;
    int nextId = 100;
    auto next = [&] { return ++nextId; };
    AddSearchResults(state, {Item(500, 600), Item(100, 200), Item(50, 90)}, 4, "DEV-7", 95, next);
    AddSearchResults(state, {Item(300, 400), Item(100, 200), Item(100, 250, 3), Item(100, 200, 6, "hik")}, 4, "DEV-7",
                     95, next);
    EXPECT_EQ(state.playState, kPlayStopped);
    EXPECT_EQ(state.channel, 4);
    EXPECT_STREQ(state.deviceId, "DEV-7");
    std::vector<std::pair<int, int>> spans;
    std::vector<int> ids;
    for (const tagWindowRecordFile& entry : state.recordFiles) {
        spans.emplace_back(entry.recordFile.beginTime, entry.recordFile.endTime);
        ids.push_back(entry.fileId);
    }
    // The item ending before the search's begin is left out; the exact repeat of 100-200 is
    // dropped, the ones differing in end or vendor are kept, in the order they came.
    EXPECT_EQ(spans, (std::vector<std::pair<int, int>>{{100, 200}, {100, 250}, {100, 200}, {300, 400}, {500, 600}}));
    // Ids show what asked for one: 50-90 is left out before it takes an id, while the repeated
    // 100-200 uses up 104 and is then dropped. Items with an equal begin go behind those already
    // there, so 102 comes before 105 and 106.
    EXPECT_EQ(ids, (std::vector<int>{102, 105, 106, 103, 101}));
    EXPECT_EQ(state.recordFiles[1].typeCode, 4) << "motion";
    EXPECT_EQ(state.recordFiles[0].typeCode, 1) << "normal";

    tagWindowPlayState untouched;
    AddSearchResults(untouched, {}, 9, "X", 0, next);
    // An empty result leaves the state as it was, so neither the play state nor the channel is
    // set.
    EXPECT_EQ(untouched.playState, kPlayIdle);
    EXPECT_EQ(untouched.channel, 0);
}

TEST(RecordSearch, ListTexts)
{
    EXPECT_EQ(SourceText(1, Untranslated), L"All");
    EXPECT_EQ(SourceText(2, Untranslated), L"Device");
    EXPECT_EQ(SourceText(3, Untranslated), L"Center");
    // A source outside the known ones reads as All, while the unknown record types below read as
    // normal.
    EXPECT_EQ(SourceText(9, Untranslated), L"All");
    const wchar_t* types[] = {L"normal", L"All",    L"External", L"Motion", L"Manual",
                              L"Card",   L"normal", L"Lose",     L"Cover",  L"normal"};
    for (int type = 0; type <= 9; ++type)
        EXPECT_EQ(RecordTypeListText(type, Untranslated), types[type]) << type;
    TimeZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // Summer time puts this moment at 22:05:09 UTC on the day before, so a text made from UTC
    // would fail here.
    EXPECT_EQ(LocalClockText(LocalTime(2026, 7, 1, 0, 5, 9)), L"00:05:09");
}

TEST(RecordSearch, OperationLogOfASearch)
{
    TimeZoneGuard zone("UTC");
    RecordQueryLog log;
    log.recordType = 3;
    log.entries = 12;
    log.channel = 2;
    log.begin = LocalTime(2026, 6, 10, 0, 0, 0);
    log.end = LocalTime(2026, 6, 10, 23, 59, 59);
    log.deviceId = "DEV-3";
    log.deviceName = L"Gate";
    log.channelName = L"Door";
    // The brackets mark what passed through the translator: labels and type names have them, while
    // the device name, channel name, times and count go in as they are.
    LogicCommand record = BuildRecordQueryLog(log, [](const wchar_t* key) { return std::wstring(L"<") + key + L">"; });
    EXPECT_EQ(record.code, 1037);
    EXPECT_EQ(record.value, 0);
    EXPECT_EQ(record.channel, 3);
    EXPECT_EQ(record.part1, 12);
    EXPECT_EQ(record.wide32, 2);
    // Begin and end lie side by side as 32-bit values at byte offsets 40 and 44.
    EXPECT_EQ(GetRecordInt32(record, 40), static_cast<std::int32_t>(log.begin));
    EXPECT_EQ(GetRecordInt32(record, 44), static_cast<std::int32_t>(log.end));
    EXPECT_STREQ(record.deviceId, "DEV-3");
    EXPECT_EQ(Utf8ToWide(record.thirdText),
              L"<record query><Success> <Device>:Gate <Channel>:Door <RecordType>:<Dynamic Detect record> "
              L"<StartTime:>2026-06-10-00-00-00 <EndTime:>2026-06-10-23-59-59 <RecordNum:>12");
    log.failed = true;
    // Type 9 has no name in the log, so its label is followed directly by the start time's label.
    log.recordType = 9;
    record = BuildRecordQueryLog(log, Untranslated);
    EXPECT_EQ(record.value, 1);
    EXPECT_NE(Utf8ToWide(record.thirdText).find(L"record queryFail "), std::wstring::npos);
    EXPECT_NE(Utf8ToWide(record.thirdText).find(L"RecordType: StartTime:"), std::wstring::npos);
}

}  // namespace
