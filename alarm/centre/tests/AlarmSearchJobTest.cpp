/*
 * Tests the alarm log search at four levels: parsing one log line, keying the results, querying
 * the alarm centre, and scanning a folder of day files. DayCriteria and LineFields form a matching
 * pair, and most line cases change one or the other to see whether the line is still taken.
 * ParseLogLine, ScanLogFiles and QueryAlarmCentre all put their matches in the job's results,
 * which the tests then read. RecordingCentre stands behind the queries, while the line and file
 * tests pass no centre. Times are UTC, so the zone has to be set before Local is called.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "alarm/centre/AlarmSearchJob.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

// Turns calendar fields into the number that criteria and records hold. The tm fields count years
// from 1900 and months from 0, so 2026-12 goes in as 126 and 11. The result depends on the zone
// set at that moment, and tm_isdst -1 leaves the question of summer time to the conversion.
std::int64_t Local(int year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return PlatformMkTime(&fields);
}

// Criteria that the default LineFields satisfies: device 1001, the whole of 2026-12-12, kind
// filter and status filter as the struct sets them, which the cases below show to mean every kind
// and unconfirmed alarms only. The zone is set first because both bounds are computed through
// Local.
tagAlarmSearchCriteria DayCriteria()
{
    PlatformClock::SetTimeZone("UTC");
    tagAlarmSearchCriteria criteria;
    criteria.targetKind = 1;
    criteria.targetId = "1001";
    criteria.start = Local(2026, 12, 12, 0, 0, 0);
    criteria.end = Local(2026, 12, 12, 23, 59, 59);
    // The kind texts are the untranslated keys themselves, so a line must carry a key such as
    // "Video Lose" for a kind filter to recognise it.
    for (std::size_t k = 0; k < criteria.kindTexts.size(); ++k)
        criteria.kindTexts[k] = WideToUtf8(kAlarmLogKindKeys[k]);
    return criteria;
}

// A line as the alarm centre writes it, with the fields that a case changes.
struct LineFields {
    // The channel number and device id are the parts in parentheses, here 2 and 1001. An empty
    // confirm means the alarm was not confirmed. The windows part is five empty fields, because
    // the separator is the two characters "/t", a slash and a letter, and not a tab.
    std::string device = "NVR(1001)";
    std::string channel = "Dock(2)";
    std::string kind = "Video Lose";
    std::string appear = "2026-12-12 08:00:00";
    std::string disappear = "2026-12-12 08:00:05";
    std::string confirm = "";
    std::string windows = "/t/t/t/t";
};

// Joins the fields in the order the reader expects, with a fixed department "Site" in third place.
// An empty field still gets its separators, so the fields behind it keep their positions: with no
// confirm time, the disappear time is followed by "/t/t" and then the windows.
std::string Line(const LineFields& f)
{
    return f.device + "/t" + f.channel + "/tSite/t" + f.kind + "/t" + f.appear + "/t" + f.disappear + "/t" + f.confirm +
           "/t" + f.windows;
}

TEST(AlarmLogReader, LinesAgainstTheCriteria)
{
    // Each case changes the default line, the default criteria or both. The return value alone
    // does not say whether the line was kept: 0 stands for a kept line and also for one without a
    // usable device or appear time, while -1 stands for a readable line that misses the criteria.
    // Hence the separate taken flag.
    struct Case {
        const char* what;
        std::function<void(LineFields&)> line;
        std::function<void(tagAlarmSearchCriteria&)> criteria;
        int result;
        bool taken;
    };
    auto none = [](tagAlarmSearchCriteria&) {};
    auto same = [](LineFields&) {};
    const Case cases[] = {
        {"plain unconfirmed line", same, none, 0, true},
        {"empty first field", [](LineFields& f) { f.device = ""; }, none, 0, false},
        {"another device", [](LineFields& f) { f.device = "NVR(1002)"; }, none, -1, false},
        {"device field without parentheses is not checked", [](LineFields& f) { f.device = "NVR 1002"; }, none, 0,
         true},
        {"appear time equal to start", [](LineFields& f) { f.appear = "2026-12-12 00:00:00"; }, none, 0, true},
        {"appear time equal to end", [](LineFields& f) { f.appear = "2026-12-12 23:59:59"; }, none, 0, true},
        {"appear time after end", [](LineFields& f) { f.appear = "2026-12-13 00:00:00"; }, none, -1, false},
        {"appear time 1899 is no time", [](LineFields& f) { f.appear = "1899-12-31 23:59:59"; }, none, 0, false},
        {"month 13 is no time", [](LineFields& f) { f.appear = "2026-13-12 08:00:00"; }, none, 0, false},
        {"31 February is no time", [](LineFields& f) { f.appear = "2026-02-31 08:00:00"; },
         [](tagAlarmSearchCriteria& c) {
             // February 2026 has 28 days, so a conversion that rolls dates over would turn 31
             // February into 3 March. The search day is moved there so that such a rolled date
             // would fall inside the range and be taken; the line is dropped only if the reader
             // checks the day itself.
             c.start = Local(2026, 3, 3, 0, 0, 0);
             c.end = Local(2026, 3, 3, 23, 59, 59);
         },
         0, false},
        {"empty appear time", [](LineFields& f) { f.appear = ""; }, none, 0, false},
        {"confirmed line under NoConfirm", [](LineFields& f) { f.confirm = "2026-12-12 08:01:00"; }, none, -1, false},
        {"confirmed line under AlarmOK", [](LineFields& f) { f.confirm = "2026-12-12 08:01:00"; },
         [](tagAlarmSearchCriteria& c) { c.statusFilter = 1; }, 0, true},
        {"unconfirmed line under AlarmOK", same, [](tagAlarmSearchCriteria& c) { c.statusFilter = 1; }, -1, false},
        {"unknown kind with kind filter 0", [](LineFields& f) { f.kind = "Smoke"; }, none, 0, true},
        {"unknown kind with a kind filter", [](LineFields& f) { f.kind = "Smoke"; },
         [](tagAlarmSearchCriteria& c) { c.kindFilter = 1; }, -1, false},
        {"kind filter matching", same, [](tagAlarmSearchCriteria& c) { c.kindFilter = 1; }, 0, true},
        {"kind filter 4 reads VideoCover", [](LineFields& f) { f.kind = "VideoCover"; },
         [](tagAlarmSearchCriteria& c) { c.kindFilter = 4; }, 0, true},
        {"channel search, other channel", same,
         [](tagAlarmSearchCriteria& c) {
             // A channel search compares the index with the number in the channel field: the line
             // says "Dock(2)", so index 3 misses and index 2 in the next case matches.
             c.targetKind = 3;
             c.targetIndex = 3;
         },
         -1, false},
        {"channel search, same channel", same,
         [](tagAlarmSearchCriteria& c) {
             c.targetKind = 3;
             c.targetIndex = 2;
         },
         0, true},
        {"department search, device in the set", same,
         [](tagAlarmSearchCriteria& c) {
             // A department search looks the line's id up in the device set and the host set, and
             // being in one of them is enough.
             c.targetKind = 0;
             c.deviceIds = {"1001"};
         },
         0, true},
        {"department search, alarm host in the set", same,
         [](tagAlarmSearchCriteria& c) {
             c.targetKind = 0;
             c.hostIds = {"1001"};
         },
         0, true},
        {"department search, id in neither set", same,
         [](tagAlarmSearchCriteria& c) {
             // targetId is still "1001" from DayCriteria and equals the line's id, yet the line is
             // refused: for a department only the two sets count.
             c.targetKind = 0;
             c.deviceIds = {"1002"};
         },
         -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Criteria and line are built afresh for each case, so a change made by one case cannot
        // reach the next.
        tagAlarmSearchCriteria criteria = DayCriteria();
        c.criteria(criteria);
        LineFields fields;
        c.line(fields);
        // No alarm centre is passed, since parsing a line needs only the criteria and the text.
        CAlarmSearchJob job(criteria, nullptr);
        EXPECT_EQ(job.ParseLogLine(Line(fields)), c.result);
        EXPECT_EQ(job.results.size(), c.taken ? 1u : 0u);
    }
}

TEST(AlarmLogReader, LinesWithoutFieldsAndMalformedBytesGiveNoCrash)
{
    CAlarmSearchJob job(DayCriteria(), nullptr);
    EXPECT_EQ(job.ParseLogLine("NVR(1001) Dock(2) 2026-12-12 08:00:00"), 0);  // no "/t": no field
    EXPECT_EQ(job.ParseLogLine(""), 0);
    // Five empty fields: the separators are there, but the first field is empty, which ends the
    // line with 0 as in the table above.
    EXPECT_EQ(job.ParseLogLine("/t/t/t/t"), 0);
    EXPECT_TRUE(job.results.empty());

    // A name over 31 bytes is cut on a character boundary; bytes that are no text are replaced.
    LineFields f;
    // 30 letters and two characters of two bytes each make 34 bytes. A plain cut at 31 would keep
    // the first half of the first two-byte character, so the name must end after the 30 letters.
    f.device = std::string(30, 'a') + "\xC3\xA9\xC3\xA9" + "(1001)";
    f.channel = "Do\xFF\xFEk(2)";
    ASSERT_EQ(job.ParseLogLine(Line(f)), 0);
    ASSERT_EQ(job.results.size(), 1u);
    const tagAlarmLogRecord& r = job.results.begin()->second;
    EXPECT_EQ(FieldText(r.sourceName), std::string(30, 'a'));
    // FF and FE cannot occur in UTF-8, and each becomes one U+FFFD, so the text keeps its five
    // characters.
    EXPECT_EQ(Utf8ToWide(FieldText(r.channelName)), L"Do\uFFFD\uFFFDk");
    EXPECT_EQ(r.channel, 2);
}

TEST(AlarmLogReader, NamesWithParenthesesKeepTheirIds)
{
    std::string name, id;
    // The last pair of parentheses holds the id, so an earlier pair stays part of the name.
    ASSERT_TRUE(SplitAlarmLogName("Gate (north)(1001)", name, id));
    EXPECT_EQ(name, "Gate (north)");
    EXPECT_EQ(id, "1001");
    // Either part may be empty, but not both: "(1001)" and "Gate()" are split, "()" is refused. A
    // closing parenthesis before the opening one, or none at all, is refused too.
    EXPECT_TRUE(SplitAlarmLogName("(1001)", name, id));
    EXPECT_TRUE(SplitAlarmLogName("Gate()", name, id));
    EXPECT_FALSE(SplitAlarmLogName("()", name, id));
    EXPECT_FALSE(SplitAlarmLogName("Gate)(", name, id));
    EXPECT_FALSE(SplitAlarmLogName("Gate 1001", name, id));
}

TEST(AlarmLogReader, LinkedWindowsKeepTheirFieldNumbers)
{
    CAlarmSearchJob job(DayCriteria(), nullptr);
    LineFields f;
    // Five window fields, of which the first and third are filled. A camera's id is the position
    // of its field counted from 1, so empty fields yield no camera but still count, and the two
    // cameras get ids 1 and 3 rather than 1 and 2.
    f.windows = "Cam(2001)&Gate(0)&Site&dahua/t/tCam2(2002)&Yard(4)&Site&dahua/t/t";
    ASSERT_EQ(job.ParseLogLine(Line(f)), 0);
    ASSERT_EQ(job.results.size(), 1u);
    const std::vector<tagAlarmLogCamera>& cameras = job.results.begin()->second.cameras;
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].id, 1);
    EXPECT_EQ(FieldText(cameras[0].deviceName), "Cam");
    EXPECT_EQ(FieldText(cameras[0].devid), "2001");
    EXPECT_EQ(FieldText(cameras[0].channelName), "Gate");
    EXPECT_EQ(cameras[0].chlindex, 0);
    EXPECT_EQ(cameras[1].id, 3);
    EXPECT_EQ(FieldText(cameras[1].devid), "2002");
    EXPECT_EQ(cameras[1].chlindex, 4);
    // Only texts before an "&" are sub-fields: the department and the kind code stay empty.
    EXPECT_EQ(FieldText(cameras[1].department), "");
    EXPECT_EQ(FieldText(cameras[1].kindCode), "");
}

TEST(AlarmLogReader, ReadsBackWhatTheAlarmCentreWrites)
{
    tagAlarmSearchCriteria criteria = DayCriteria();
    // The record written below carries a confirm time, and the default filter would refuse such a
    // line.
    criteria.statusFilter = 1;
    tagAlarmLogRecord written;
    std::strcpy(written.sourceId, "1001");
    std::strcpy(written.sourceName, "Warehouse NVR");
    std::strcpy(written.channelName, "Dock");
    std::strcpy(written.department, "Site");
    // Channel -1 has to survive the round trip as a negative number and not end up as 1 or 0.
    written.channel = -1;
    written.appearTime = Local(2026, 12, 12, 9, 30, 0);
    written.disappearTime = written.appearTime + 5;
    written.confirmTime = written.appearTime + 60;
    tagAlarmLogCamera camera;
    // The writer must put this camera in the second window field, because the reader takes the id
    // from the position.
    camera.id = 2;
    std::strcpy(camera.devid, "2001");
    camera.chlindex = 3;
    std::strcpy(camera.deviceName, "Cam");
    std::strcpy(camera.channelName, "Gate");
    written.cameras = {camera};
    for (int kind : {1, 2, 3, 4, 7, 8}) {
        SCOPED_TRACE(kind);
        written.type = kind;
        // The translator of the log's writer gives the same texts the reader was given.
        std::wstring line = FormatAlarmLogLine(written, [](const wchar_t* key) { return CString(key); });
        // ParseLogLine takes a line without its line end, while the writer appends one.
        line.resize(line.size() - 2);  // CR LF
        // A new job for each kind keeps the results at one entry, so begin() is the record just
        // read.
        CAlarmSearchJob job(criteria, nullptr);
        ASSERT_EQ(job.ParseLogLine(WideToUtf8(line)), 0);
        ASSERT_EQ(job.results.size(), 1u);
        const tagAlarmLogRecord& read = job.results.begin()->second;
        EXPECT_EQ(FieldText(read.sourceId), "1001");
        EXPECT_EQ(FieldText(read.sourceName), "Warehouse NVR");
        EXPECT_EQ(FieldText(read.channelName), "Dock");
        EXPECT_EQ(read.channel, -1);
        EXPECT_EQ(read.type, kind);
        EXPECT_EQ(read.appearTime, written.appearTime);
        EXPECT_EQ(read.disappearTime, written.disappearTime);
        EXPECT_EQ(read.confirmTime, written.confirmTime);
        ASSERT_EQ(read.cameras.size(), 1u);
        EXPECT_EQ(read.cameras[0].id, 2);
        EXPECT_EQ(FieldText(read.cameras[0].devid), "2001");
        EXPECT_EQ(FieldText(read.cameras[0].deviceName), "Cam");
        EXPECT_EQ(FieldText(read.cameras[0].channelName), "Gate");
        EXPECT_EQ(read.cameras[0].chlindex, 3);
    }
}

TEST(AlarmSearchResults, EqualAlarmsAreAllKeptUnderCountedKeys)
{
    PlatformClock::SetTimeZone("UTC");
    AlarmSearchResults results;
    tagAlarmLogRecord record;
    std::strcpy(record.sourceId, "1001");
    record.channel = 2;
    record.type = 3;
    record.appearTime = Local(2026, 12, 12, 8, 0, 0);
    // The key is appear time, source id, channel, type and a counter. The counter starts at 0 and
    // rises while the key is taken, so an equal alarm gets _1 instead of replacing the first.
    EXPECT_EQ(InsertAlarmResult(results, record), L"2026-12-12 08:00:00_1001_2_3_0");
    EXPECT_EQ(InsertAlarmResult(results, record), L"2026-12-12 08:00:00_1001_2_3_1");
    // One second earlier makes a different key, so its counter starts at 0 again. The time is
    // written with leading zeros from year to second, so sorting the keys as text also sorts them
    // by time.
    record.appearTime -= 1;
    InsertAlarmResult(results, record);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results.begin()->first, L"2026-12-12 07:59:59_1001_2_3_0");  // earlier alarms first
}

// The alarm centre of the tests: what it holds, and every query in order.
class RecordingCentre final : public IAlarmRecordQuery {
public:
    // Builds a key of the form "source&channel&type", records it, and appends copies of the
    // records held under it. A query with nothing held is still recorded and leaves out as it was.
    void GetPendingLogRecords(const char* sourceId, int channel, int logType,
                              std::vector<tagAlarmLogRecord>& out) override
    {
        queries.push_back(std::string(sourceId) + "&" + std::to_string(channel) + "&" + std::to_string(logType));
        auto found = held.find(queries.back());
        if (found != held.end())
            out.insert(out.end(), found->second.begin(), found->second.end());
        // The hook runs after the records were added to out, so a test can stop a job at the
        // moment when an answer has arrived but is not yet taken over.
        if (onQuery)
            onQuery();
    }
    std::vector<std::string> queries;
    std::map<std::string, std::vector<tagAlarmLogRecord>> held;
    std::function<void()> onQuery;
};

TEST(AlarmSearchCollection, QueriesOfEachTargetKind)
{
    struct Case {
        const char* what;
        int targetKind;
        std::string targetId;
        int targetIndex;
        int kindFilter;
        // The exact sequence is compared, so the order of kinds and channels counts as well as the
        // set of queries.
        std::vector<std::string> queries;
    };
    const Case cases[] = {
        {"device, every kind",
         1,
         "D",
         0,
         0,
         {"D&0&0", "D&1&0", "D&0&1", "D&1&1", "D&0&2", "D&0&3", "D&1&3", "D&0&4", "D&1&4", "D&-1&7"}},
        {"device, motion only", 1, "D", 0, 3, {"D&0&3", "D&1&3"}},
        {"device, alarm inputs only", 1, "D", 0, 2, {"D&0&2"}},
        {"device unknown to the organisation", 1, "X", 0, 0, {}},
        {"camera, every kind", 2, "C", 0, 0, {"C&0&0", "C&0&1", "C&0&2", "C&0&3", "C&0&4", "C&-1&7", "C&0&8"}},
        {"camera, disconnection", 2, "C", 0, 7, {"C&-1&7"}},
        {"channel, every kind", 3, "D", 1, 0, {"D&1&0", "D&1&1", "D&1&2", "D&1&3", "D&1&4", "D&1&8"}},
        {"channel, video loss", 3, "D", 1, 1, {"D&1&1"}},
        {"alarm host, every kind", 4, "H", 0, 0, {"H&-1&7", "H&0&8", "H&1&8", "H&2&8"}},
        {"alarm host, host alarms", 4, "H", 0, 8, {"H&0&8", "H&1&8", "H&2&8"}},
        {"alarm host, motion", 4, "H", 0, 3, {}},
        {"host channel ignores the kind filter", 5, "H", 2, 1, {"H&2&8"}},
        {"alarm input ignores the kind filter", 6, "D", 0, 1, {"D&0&2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tagAlarmSearchCriteria criteria = DayCriteria();
        criteria.targetKind = c.targetKind;
        criteria.targetId = c.targetId;
        criteria.targetIndex = c.targetIndex;
        criteria.kindFilter = c.kindFilter;
        // Two channels and one alarm input: channel kinds are asked for channels 0 and 1, kind 2
        // for input 0 only, and kind 7 once with channel -1. Host "H" likewise gives three queries
        // of kind 8, for 0 to 2. "C" is entered nowhere and still gets its queries, whereas the
        // unknown device "X" gets none.
        criteria.devices["D"] = {2, 1};
        criteria.hosts["H"] = {3, 0};
        auto centre = std::make_shared<RecordingCentre>();
        CAlarmSearchJob job(criteria, centre);
        job.QueryAlarmCentre();
        EXPECT_EQ(centre->queries, c.queries);
    }
}

TEST(AlarmSearchCollection, DepartmentWalksDevicesThenHostsAndStopsAtOnce)
{
    tagAlarmSearchCriteria criteria = DayCriteria();
    criteria.targetKind = 0;
    criteria.kindFilter = 7;
    // The ids are queried in sorted order, A before B, whatever the order given here. "Gone" has
    // no entry in devices and causes no query.
    criteria.deviceIds = {"B", "A", "Gone"};
    criteria.hostIds = {"H"};
    criteria.devices["A"] = {1, 1};
    criteria.devices["B"] = {1, 1};
    criteria.hosts["H"] = {2, 0};
    auto centre = std::make_shared<RecordingCentre>();
    tagAlarmLogRecord record;
    record.appearTime = criteria.start + 10;
    // Two equal records, so both must appear in the results under counted keys.
    centre->held["A&-1&7"] = {record, record};
    {
        CAlarmSearchJob job(criteria, centre);
        job.QueryAlarmCentre();
        EXPECT_EQ(centre->queries, (std::vector<std::string>{"A&-1&7", "B&-1&7", "H&-1&7"}));
        EXPECT_EQ(job.results.size(), 2u);
    }
    centre->queries.clear();
    CAlarmSearchJob job(criteria, centre);
    // The stop is set during the first query, after A's two records were handed over. The job must
    // then drop that answer as well as leave B and H unasked, hence the empty results.
    centre->onQuery = [&job] { job.stop = 1; };
    job.QueryAlarmCentre();
    EXPECT_EQ(centre->queries, std::vector<std::string>{"A&-1&7"});
    EXPECT_TRUE(job.results.empty());
}

TEST(AlarmSearchCollection, CentreRecordsByStatusAndTime)
{
    tagAlarmSearchCriteria criteria = DayCriteria();
    criteria.targetKind = 6;
    criteria.targetId = "D";
    auto record = [&](std::int64_t appear, std::int64_t confirm) {
        tagAlarmLogRecord r;
        std::strcpy(r.sourceId, "D");
        r.type = 2;
        r.appearTime = appear;
        r.confirmTime = confirm;
        return r;
    };
    auto centre = std::make_shared<RecordingCentre>();
    // Four records that separate the rules: one on each bound, one a second too late, and one
    // inside the range but confirmed. The unconfirmed search takes the first two, the confirmed
    // search only the last.
    centre->held["D&0&2"] = {record(criteria.start, 0), record(criteria.end, 0), record(criteria.end + 1, 0),
                             record(criteria.start + 5, criteria.start + 9)};
    CAlarmSearchJob unconfirmed(criteria, centre);
    unconfirmed.QueryAlarmCentre();
    EXPECT_EQ(unconfirmed.results.size(), 2u);  // both bounds taken, the one after the end not
    criteria.statusFilter = 1;
    CAlarmSearchJob confirmed(criteria, centre);
    confirmed.QueryAlarmCentre();
    ASSERT_EQ(confirmed.results.size(), 1u);
    EXPECT_EQ(confirmed.results.begin()->second.confirmTime, criteria.start + 9);
}

class AlarmLogFiles : public ::testing::Test {
protected:
    // Gives every test a folder named after it and empties it first, so files left behind by an
    // aborted run cannot be counted.
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("alarm-search-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        criteria = DayCriteria();
        criteria.logFolder = Utf8ToWide(folder.string());
        // The server address and user name that begin a log file's name; the day and ".txt" follow
        // after an underscore.
        criteria.filePrefix = L"10.0.0.1_admin";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Binary mode keeps "\r\n" and "\n" exactly as given. The stream is a temporary, so the file
    // is flushed and closed before the function returns.
    void Write(const std::string& name, const std::string& content)
    {
        std::ofstream(folder / name, std::ios::binary) << content;
    }
    std::string LineAt(const char* appear)
    {
        LineFields f;
        f.appear = appear;
        return Line(f) + "\r\n";
    }

    std::filesystem::path folder;
    tagAlarmSearchCriteria criteria;
};

TEST_F(AlarmLogFiles, OnlyTheDayFileOfTheServerAndUserIsRead)
{
    Write("10.0.0.1_admin_2026-12-12.txt", LineAt("2026-12-12 08:00:00") + "\r\n" + LineAt("2026-12-12 09:00:00"));
    // The lines in this and the next two files fall on the searched day and would match if read,
    // so only the file name can keep them out.
    Write("10.0.0.1_admin_2026-12-11.txt", LineAt("2026-12-12 10:00:00"));
    // "admin" is also the beginning of "administrator": the prefix has to be followed by the
    // underscore and the day.
    Write("10.0.0.1_administrator_2026-12-12.txt", LineAt("2026-12-12 11:00:00"));
    Write("10.0.0.2_admin_2026-12-12.txt", LineAt("2026-12-12 12:00:00"));
    std::filesystem::create_directories(folder / "10.0.0.1_admin_2026-12-12.dir");
    CAlarmSearchJob job(criteria, nullptr);
    job.ScanLogFiles();
    ASSERT_EQ(job.results.size(), 2u);
    EXPECT_EQ(job.results.begin()->first.substr(0, 19), L"2026-12-12 08:00:00");
    EXPECT_EQ(job.results.rbegin()->first.substr(0, 19), L"2026-12-12 09:00:00");
}

TEST_F(AlarmLogFiles, LongLinesAndLinesAcrossReadChunksAreReadWhole)
{
    // Lines longer than any buffer, and enough of them that lines cross the reader's chunks;
    // the last line has no line end.
    LineFields f;
    // Each line is about 5,100 bytes, and the 41 lines together exceed 200,000. The channel number
    // stands at the far end of the long field, so reading 2 below shows that the field was not cut
    // before it was split.
    f.channel = std::string(5000, 'x') + "(2)";
    std::string content;
    for (int i = 0; i < 40; ++i)
        content += Line(f) + (i % 2 == 0 ? "\r\n" : "\n");
    content += Line(f);
    Write("10.0.0.1_admin_2026-12-12.txt", content);
    CAlarmSearchJob job(criteria, nullptr);
    job.ScanLogFiles();
    // All 41 lines are the same alarm; they are counted one by one thanks to the counter in the
    // key.
    EXPECT_EQ(job.results.size(), 41u);
    EXPECT_EQ(job.results.begin()->second.channel, 2);
}

TEST_F(AlarmLogFiles, AStopEndsTheScanAndAnUnreadableFileIsCounted)
{
    std::string content;
    for (int i = 0; i < 100; ++i)
        content += LineAt("2026-12-12 08:00:00");
    Write("10.0.0.1_admin_2026-12-12.txt", content);
    CAlarmSearchJob stopped(criteria, nullptr);
    // The stop is set before the scan starts, so none of the hundred matching lines may be taken.
    stopped.stop = 1;
    stopped.ScanLogFiles();
    EXPECT_TRUE(stopped.results.empty());

    // A day file that cannot be opened: a link to nothing.
    std::filesystem::remove(folder / "10.0.0.1_admin_2026-12-12.txt");
    // The link carries the right name and is found in the folder, but opening it fails. The old
    // file had to be removed first, because a link cannot be created over an existing path.
    std::filesystem::create_symlink(folder / "gone.txt", folder / "10.0.0.1_admin_2026-12-12.txt");
    CAlarmSearchJob job(criteria, nullptr);
    job.ScanLogFiles();
    EXPECT_EQ(job.unreadableFiles, 1);
    EXPECT_TRUE(job.results.empty());
}

}  // namespace
