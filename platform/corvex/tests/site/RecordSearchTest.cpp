/*
 * Posts recording searches and checks the listed files against the recording plan, the clock and,
 * for platform storage, the files on disk. A search is answered in parts of at most 16 items and
 * closed by an empty part, while a refused one gets a single failing reply. Search gathers these
 * parts into one result and frees each array, so the tests work on plain copies. Most expectations
 * are derived from the fixture's clock, which stands on a fixed date until a test moves it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "SiteFixture.h"
#include "corvex/LogicCommand.h"
#include "recording/RecordingFile.h"
#include "win/Handles.h"

namespace {

constexpr std::int64_t kNow = 1700000000;  // 2023-11-14 22:13:20 UTC, the fixture's clock
constexpr std::int64_t kToday = 1699920000;  // 2023-11-14 00:00:00 UTC

// One search gathered from all its replies; result and last are those of the final reply.
struct SearchResult {
    int result = 0;
    std::vector<LogicRecordFile> items;
    std::vector<int> partSizes;  // item counts of the replies, in order, the closing 0 included
    LogicCommand last{};
};

// The end second belongs to the span, so a full day runs from its midnight to the second before
// the next.
LogicCommand SearchRequest(const char* device, int channel, int source, int type, std::int64_t begin,
                           std::int64_t end, const char* card = "")
{
    // Gives each request its own id, which comes back in the replies.
    static int requestId = 100;
    LogicCommand request = SiteFixture::Command(501);
    // The id fills the low 16 bits and the other two values the bits above. The sum is built
    // unsigned because 8718 shifted by 18 exceeds the signed 32-bit range.
    request.kind = static_cast<std::int32_t>((8718u << 18) | (1u << 16) | static_cast<unsigned>(++requestId));
    // Type in the high half, source in the low half: type 6 in source 2 gives 393218.
    request.value = (type << 16) | source;
    request.channel = channel;
    std::int32_t b = static_cast<std::int32_t>(begin), e = static_cast<std::int32_t>(end);
    // Begin and end are two 32-bit values at bytes 32 and 36, so they are written by offset rather
    // than through a field.
    std::memcpy(reinterpret_cast<char*>(&request) + 32, &b, 4);
    std::memcpy(reinterpret_cast<char*>(&request) + 36, &e, 4);
    std::strcpy(request.deviceId, device);
    std::strcpy(request.secondText, card);
    return request;
}

// Posts a search and collects its replies until the closing or failing one; frees every array.
SearchResult Search(SiteFixture& site, const LogicCommand& request)
{
    // Replies of an earlier search would otherwise end the wait at once and be counted here.
    site.ClearEvents();
    site.corvex->PostCommand(&request);
    SearchResult out;
    // Finished at a failing reply or at one whose item count at byte 44 is 0; parts that carry
    // items keep the wait going.
    bool done = PlatformClock::AdvanceUntil(
        [&] {
            for (const LogicCommand& e : site.Events())
                if (e.code == 501 && (e.value != 0 || GetRecordInt32(e, 44) == 0))
                    return true;
            return false;
        },
        10, 20000);
    EXPECT_TRUE(done);
    for (const LogicCommand& e : site.TakeEvents()) {
        if (e.code != 501)
            continue;
        EXPECT_EQ(e.kind, request.kind) << "request id, days and requester come back";
        EXPECT_EQ(GetRecordInt32(e, 40), request.value);
        EXPECT_EQ(GetRecordInt32(e, 32), GetRecordInt32(request, 32));
        EXPECT_EQ(GetRecordInt32(e, 36), GetRecordInt32(request, 36));
        EXPECT_EQ(e.channel, request.channel);
        EXPECT_STREQ(e.deviceId, request.deviceId);
        out.result = e.value;
        out.last = e;
        int count = GetRecordInt32(e, 44);
        out.partSizes.push_back(count);
        // Releasing the handle passes the array to this side. A pointer must be present exactly
        // when the count is above 0.
        auto* items = static_cast<LogicRecordFile*>(ReleaseHandle32(static_cast<std::uint32_t>(e.part1)));
        EXPECT_EQ(items != nullptr, count > 0);
        for (int i = 0; i < count && items != nullptr; ++i)
            out.items.push_back(items[i]);
        DeleteMemory(items);
    }
    return out;
}

// Reduces a result to type, begin and end, so that two searches can be compared without names and
// lengths.
std::vector<std::tuple<int, int, int>> Spans(const SearchResult& result)
{
    std::vector<std::tuple<int, int, int>> spans;
    for (const LogicRecordFile& item : result.items)
        spans.emplace_back(item.recordType, item.beginTime, item.endTime);
    return spans;
}

TEST(CorvexRecordSearch, ADayGivesTheSameRecordsInEverySearchAndRunInPartsOfSixteen)
{
    std::vector<std::tuple<int, int, int>> first;
    // Each run builds a new site, so equal results mean the records follow from the date and
    // channel and not from anything kept in memory.
    for (int run = 0; run < 2; ++run) {
        SiteFixture site;
        ASSERT_TRUE(site.LoginAndConnect());
        int blocks = CorvexLiveMemoryBlocks();
        // Covers the whole of yesterday. Type 1 asks for the kinds together, except for the card
        // records checked below.
        SearchResult day = Search(site, SearchRequest("1001", 2, 2, 1, kToday - 86400, kToday - 1));
        ASSERT_EQ(day.result, 0);
        EXPECT_EQ(CorvexLiveMemoryBlocks(), blocks) << "every array freed by the receiver";
        ASSERT_GT(day.items.size(), 24u);
        // More than 24 items need at least two parts of 16, and the closing empty one makes three.
        ASSERT_GE(day.partSizes.size(), 3u);
        EXPECT_EQ(day.partSizes.back(), 0);
        for (std::size_t i = 0; i + 1 < day.partSizes.size(); ++i) {
            EXPECT_GT(day.partSizes[i], 0);
            EXPECT_LE(day.partSizes[i], 16);
        }
        std::set<int> types;
        for (const LogicRecordFile& item : day.items) {
            EXPECT_EQ(item.source, 2);
            EXPECT_STREQ(item.vendorCode, "dahua");
            EXPECT_GT(item.fileLength, 0);
            EXPECT_NE(item.fileName[0], '\0');
            EXPECT_LT(item.beginTime, item.endTime);
            types.insert(item.recordType);
        }
        EXPECT_TRUE(types.count(6) && types.count(3)) << "normal and motion records";
        EXPECT_FALSE(types.count(5)) << "card records only by their number";
        if (run == 0)
            first = Spans(day);
        else
            EXPECT_EQ(Spans(day), first) << "another run, the same day";
        EXPECT_EQ(Spans(Search(site, SearchRequest("1001", 2, 2, 1, kToday - 86400, kToday - 1))), Spans(day));
        // The plan the pages' tests can read agrees with the search.
        CorvexPlannedRecord planned[128];
        // The time handed over is 23:00 yesterday, which picks the same day as the searches. Card
        // records are left out of the count because a search of type 1 does not list them.
        int count = CorvexPlannedRecordings(site.corvex, "1001", 2, kToday - 3600, planned, 128);
        int listed = 0;
        for (int i = 0; i < count; ++i)
            listed += planned[i].type != 5;
        EXPECT_EQ(listed, static_cast<int>(day.items.size()));
    }
}

TEST(CorvexRecordSearch, TypesSpansAndCardNumbersSelect)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    CorvexPlannedRecord planned[128];
    int count = CorvexPlannedRecordings(site.corvex, "1002", 5, kToday - 3600, planned, 128);
    ASSERT_GT(count, 24);
    const CorvexPlannedRecord* card = nullptr;
    for (int i = 0; i < count; ++i)
        if (planned[i].type == 5)
            card = &planned[i];
    // Points into the planned array at its last card record; the number and begin time are used
    // for the search further down.
    ASSERT_NE(card, nullptr);

    for (int type : {2, 3, 6}) {
        SearchResult found = Search(site, SearchRequest("1002", 5, 2, type, kToday - 86400, kToday - 1));
        ASSERT_EQ(found.result, 0);
        int expected = 0;
        for (int i = 0; i < count; ++i)
            expected += planned[i].type == type;
        EXPECT_EQ(static_cast<int>(found.items.size()), expected) << type;
        for (const LogicRecordFile& item : found.items)
            EXPECT_EQ(item.recordType, type);
    }
    // A card number narrows the day to the one record planned with it.
    SearchResult byCard = Search(site, SearchRequest("1002", 5, 2, 5, kToday - 86400, kToday - 1, card->cardNumber));
    ASSERT_EQ(byCard.items.size(), 1u);
    EXPECT_EQ(byCard.items[0].recordType, 5);
    EXPECT_EQ(byCard.items[0].beginTime, card->beginTime);
    EXPECT_TRUE(Search(site, SearchRequest("1002", 5, 2, 5, kToday - 86400, kToday - 1, "")).items.empty());

    // A span selects the records that overlap it, also those that began before it.
    const std::int64_t from = kToday - 86400 + 10 * 3600 + 1800, to = from + 2700;
    SearchResult span = Search(site, SearchRequest("1002", 5, 2, 6, from, to));
    ASSERT_FALSE(span.items.empty());
    int expected = 0;
    // A record counts if it begins no later than the span's end and ends after its start. One that
    // ends at exactly 10:30 is therefore left out, while one that begins at exactly 11:15 is
    // listed.
    for (int i = 0; i < count; ++i)
        expected += planned[i].type == 6 && planned[i].beginTime <= to && planned[i].endTime > from;
    EXPECT_EQ(static_cast<int>(span.items.size()), expected);
    for (const LogicRecordFile& item : span.items) {
        EXPECT_LE(item.beginTime, to);
        EXPECT_GT(item.endTime, from);
    }
    EXPECT_LT(span.items.front().beginTime, from) << "the file of 10:00 overlaps 10:30";
}

TEST(CorvexRecordSearch, NothingInTheFutureOrPastTheKeptDaysAndTodaysLastFileGrows)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    const std::int64_t now = PlatformClock::NowUnixMs() / 1000;
    // Asks up to midnight although the clock stands at 22:13:20, so the rest of the day has to
    // stay empty.
    SearchResult today = Search(site, SearchRequest("1001", 0, 2, 6, kToday, kToday + 86399));
    ASSERT_FALSE(today.items.empty());
    for (const LogicRecordFile& item : today.items)
        EXPECT_LE(item.endTime, now);
    EXPECT_EQ(today.items.back().endTime, now);

    PlatformClock::Advance(10 * 60 * 1000);
    SearchResult later = Search(site, SearchRequest("1001", 0, 2, 6, kToday, kToday + 86399));
    ASSERT_FALSE(later.items.empty());
    // The file still being recorded ends at the present second, so ten minutes of clock move its
    // end along.
    EXPECT_EQ(later.items.back().endTime, PlatformClock::NowUnixMs() / 1000);

    EXPECT_TRUE(Search(site, SearchRequest("1001", 0, 2, 1, kToday - 40 * 86400, kToday - 39 * 86400)).items.empty());
    // This span crosses the limit of 31 days, so just its later part can give records.
    SearchResult edge = Search(site, SearchRequest("1001", 0, 2, 1, kToday - 32 * 86400, kToday - 30 * 86400));
    ASSERT_FALSE(edge.items.empty());
    for (const LogicRecordFile& item : edge.items)
        EXPECT_GE(item.beginTime, now + 600 - 31 * 86400);
}

TEST(CorvexRecordSearch, RefusalsCarryTheirCodes)
{
    SiteFixture site("[Site]\nLively=0\nLoginDelay=100\nConnectDelay=200\n[Device 1006]\nOnline=0\n");
    // Before the login a search is answered too, with its own code.
    EXPECT_EQ(Search(site, SearchRequest("1001", 0, 2, 1, kToday, kNow)).result, 428);
    ASSERT_TRUE(site.LoginAndConnect());
    // In order: an unknown device, a channel it lacks, a device off line, then a bad source, a bad
    // type and a begin after the end, which share one code.
    struct Case {
        const char* device;
        int channel;
        int source;
        int type;
        std::int64_t begin;
        int result;
    } cases[] = {
        {"9999", 0, 2, 1, kToday, 432},
        {"1001", 64, 2, 1, kToday, 431},
        {"1006", 0, 2, 1, kToday, static_cast<int>(0x8100000Eu)},
        {"1001", 0, 7, 1, kToday, static_cast<int>(0x81000004u)},
        {"1001", 0, 2, 9, kToday, static_cast<int>(0x81000004u)},
        {"1001", 0, 2, 1, kNow + 10, static_cast<int>(0x81000004u)},
    };
    for (const Case& c : cases) {
        SearchResult r = Search(site, SearchRequest(c.device, c.channel, c.source, c.type, c.begin, kNow));
        EXPECT_EQ(r.result, c.result) << c.device << " " << c.channel;
        // A failing reply ends the search by itself, with no empty part after it.
        EXPECT_EQ(r.partSizes.size(), 1u) << "one failing reply";
    }
}

TEST(CorvexRecordSearch, AGrantWithoutPlaybackIsRefused)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect("operator", "operator"));
    EXPECT_EQ(Search(site, SearchRequest("1005", 0, 2, 1, kToday, kNow)).result, static_cast<int>(0x8100000Bu));
    // The same account may search 1003, so the right is decided per device and not for the whole
    // login.
    EXPECT_EQ(Search(site, SearchRequest("1003", 0, 2, 1, kToday, kNow)).result, 0);
}

TEST(CorvexRecordSearch, PlatformItemsNameRealFilesOfTheirSize)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    char folder[1024];
    ASSERT_EQ(CorvexGetPlatformStoreFolder(site.corvex, folder, sizeof folder), 0);
    EXPECT_EQ(std::string(folder), (site.folder / "PlatformStore").string());

    // From 09:00 to 10:10, which touches the half-hour files of 09:00, 09:30 and 10:00 and so
    // gives at least three items.
    const std::int64_t from = kToday + 9 * 3600, to = kToday + 10 * 3600 + 600;
    SearchResult found = Search(site, SearchRequest("1003", 0, 3, 6, from, to));
    ASSERT_EQ(found.result, 0);
    ASSERT_GE(found.items.size(), 3u);
    for (const LogicRecordFile& item : found.items) {
        EXPECT_EQ(item.source, 3);
        EXPECT_STREQ(item.vendorCode, "dahua");
        EXPECT_LE(item.endTime - item.beginTime, 1800) << "half-hour files";
        std::string path = item.fileName;
        // A search backwards from position 0 can match at the start alone, so this checks that the
        // path begins with the store folder.
        EXPECT_EQ(path.rfind(folder, 0), 0u) << path;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        // The length is in units of 1024 bytes, rounded up: 1025 bytes count as 2.
        EXPECT_EQ(item.fileLength, static_cast<std::int32_t>((std::filesystem::file_size(path) + 1023) / 1024));
        recording::RecordingReader reader;
        ASSERT_TRUE(reader.Open(path));
        EXPECT_TRUE(reader.Complete());
        // Items count in seconds and the recording itself in milliseconds. Begin and length have
        // to agree exactly, with no tolerance.
        EXPECT_EQ(reader.Info().beginUnixMs, static_cast<std::int64_t>(item.beginTime) * 1000);
        EXPECT_EQ(reader.LengthMs(), (item.endTime - item.beginTime) * 1000);
        EXPECT_EQ(reader.Info().recordKind, 1);
        EXPECT_EQ(reader.Info().deviceName, "Gate camera");
    }
    // Listed again: the same files, not written anew.
    auto written = std::filesystem::last_write_time(found.items[0].fileName);
    SearchResult again = Search(site, SearchRequest("1003", 0, 3, 6, from, to));
    EXPECT_EQ(Spans(again), Spans(found));
    // An unchanged write time shows that the second search reused the file.
    EXPECT_EQ(std::filesystem::last_write_time(found.items[0].fileName), written);

    EXPECT_TRUE(Search(site, SearchRequest("1001", 0, 3, 1, from, to)).items.empty())
        << "platform storage keeps the cameras' recordings only";
}

// Normal recording covers the day but for its one gap; the days the clocks change have 23 and 25
// hours of it.
TEST(CorvexRecordSearch, DaysWhenTheClocksChangeHaveTwentyThreeOrTwentyFiveHours)
{
    // Local midnight is 23:00 UTC of the day before in March but 22:00 UTC in October, since
    // summer time still holds when that day begins.
    struct Case {
        std::int64_t now;       // a few days after the change
        std::int64_t dayStart;  // local midnight of the day of the change
        std::int64_t hours;
    } cases[] = {
        {1680480000, 1679785200, 23},  // 2023-03-26
        {1698969600, 1698530400, 25},  // 2023-10-29
    };
    for (const Case& c : cases) {
        SiteFixture site;
        // Central European rules: clocks go forward on the last Sunday of March and back on the
        // last Sunday of October. Zone and time are both set before the login, so the session sees
        // just the changed clock.
        PlatformClock::SetTimeZone("CET-1CEST,M3.5.0,M10.5.0/3");
        PlatformClock::SetVirtual(c.now * 1000, 1000);
        ASSERT_TRUE(site.LoginAndConnect());
        SearchResult day = Search(site, SearchRequest("1002", 1, 2, 6, c.dayStart, c.dayStart + c.hours * 3600 - 1));
        ASSERT_EQ(day.result, 0);
        std::int64_t covered = 0;
        for (const LogicRecordFile& item : day.items)
            covered += item.endTime - item.beginTime;
        // Between 5 and 25 minutes may be missing for the gap. For 23 hours, or 82800 s, the files
        // must add up to 81300 to 82500 s.
        EXPECT_GE(covered, c.hours * 3600 - 25 * 60) << c.hours;
        EXPECT_LE(covered, c.hours * 3600 - 5 * 60) << c.hours;
        EXPECT_EQ(day.items.front().beginTime, c.dayStart);
        // The search ends one second before midnight, yet the last file is listed with its full
        // end and not cut to the span.
        EXPECT_EQ(day.items.back().endTime, c.dayStart + c.hours * 3600);
        // Puts the zone back before the next case or test builds its site.
        PlatformClock::SetTimeZone("UTC");
    }
}

}  // namespace
