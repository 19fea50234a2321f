/*
 * Exercises the functions that read local recording names, scan a day's folder, split a time range
 * into days and delete files, using real files in a temporary tree. A test lays out folders as
 * root, user and day, writes files whose names carry department, device, channel and times, and
 * sets the last-write time where the result depends on it. It then compares the returned rows with
 * Unix seconds built by LocalTime. Names hold local clock times while rows hold Unix seconds, so
 * the fixture's time zone underlies nearly all expected values.
 */
#include "playback/LocalFileScan.h"

#include "PlaybackTestTime.h"
#include "win/Files.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so the stop flag starts false again even
// after a test that leaves it true.
class LocalFileScanTest : public ::testing::Test {
protected:
    // As a member this is in place before SetUp and until after TearDown, so all times of one test
    // are worked out in the same zone. The cases with 23-hour and 25-hour days need a zone that
    // has these changes.
    TimeZoneGuard zone{kCentralEurope};
    fs::path root;
    std::atomic<bool> stop{false};

    void SetUp() override
    {
        // The test's own name is part of the folder, so two tests run at the same time in separate
        // processes do not see each other's files.
        root = fs::temp_directory_path() /
               ("local-scan-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut off before TearDown leaves files behind, which would add rows to the
        // counts. A missing folder is no error for remove_all.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // ScanLocalFolders is given only the root and the user and finds the day's folder by its
    // yyyymmdd name, so this layout must match what it looks for.
    fs::path Day(const char* user, const char* day)
    {
        const fs::path folder = root / user / day;
        fs::create_directories(folder);
        return folder;
    }
    // The default is not zero because the scan skips empty files. The stream is a temporary, so
    // the file is closed, with its size and write time settled, when the statement ends.
    static void Write(const fs::path& path, std::size_t bytes = 10)
    {
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    }
    // Sets the time the scan reports as the end of a recording whose name gives only a begin. Call
    // it after Write, which would set the time to now again. The file clock may count from another
    // epoch than the system clock, hence the conversion.
    static void Touch(const fs::path& path, std::int64_t unixSeconds)
    {
        fs::last_write_time(path, fs::file_time_type::clock::from_sys(
                                      std::chrono::system_clock::from_time_t(static_cast<std::time_t>(unixSeconds))));
    }
    // The day must be local midnight of the folder's date: a name such as "..._101500" holds only
    // a clock time, which is placed on this day.
    std::vector<tagLocalFileRow> Scan(const fs::path& folder, const tagLocalSearchParams& params, std::int64_t day)
    {
        return ScanLocalDayFolder(folder.wstring(), params, day, stop);
    }
    // The range ends at 23:59:59 of a 24-hour day. On a day of 25 hours it stops an hour early, so
    // a test for such a day has to widen it.
    static tagLocalSearchParams WholeDay(int type, std::int64_t day)
    {
        tagLocalSearchParams params;
        params.fileType = type;
        params.start = day;
        params.end = day + 86399;
        return params;
    }
};

TEST_F(LocalFileScanTest, NamesAreReadIntoTheirFields)
{
    // Names with only a clock take their date from this day. Names with full dates must ignore it,
    // which is why the third case expects times in 2013.
    const std::int64_t day = LocalTime(2024, 1, 31);
    // An end of -1 means that the name gives none. Rows with ok false leave the later fields
    // zeroed, and the loop does not read them. The case starting "3__1001" shows that brackets and
    // labels may be missing and that text after the time does no harm. The long device ids fix the
    // limit from both sides: 31 characters pass, 32 fail.
    const struct {
        const char* name;
        int type;
        bool ok;
        int department;
        const char* device;
        int channel;
        std::int64_t begin;
        std::int64_t end;
    } cases[] = {
        {"Office(3)_Gate(dev1)_Door(2)_101500", kLocalRecord, true, 3, "dev1", 2, LocalTime(2024, 1, 31, 10, 15), -1},
        {"Office(3)_Gate(dev1)_Door(2)_101500-103000", kLocalSnapshot, true, 3, "dev1", 2,
         LocalTime(2024, 1, 31, 10, 15), LocalTime(2024, 1, 31, 10, 30)},
        {"HQ(3)_Gate(1001)_Door(2)_20130502101500-20130502103000", kLocalDownload, true, 3, "1001", 2,
         LocalTime(2013, 5, 2, 10, 15), LocalTime(2013, 5, 2, 10, 30)},
        {"3__1001_2___101500_extra", kLocalRecord, true, 3, "1001", 2, LocalTime(2024, 1, 31, 10, 15), -1},
        {"HQ(3)_Gate(1001)_Door(2)", kLocalDownload, false},                 // no times
        {"HQ(3)_Gate(1001)_Door(2)_101500", kLocalDownload, false},          // a clock is no date
        {"HQ(3)_Gate(1001)_Door(2)_20130231101500", kLocalDownload, false},  // 31 February
        {"HQ(3)_Gate(1001)_Door(2)_246000", kLocalRecord, false},            // hour 24
        {"HQ(3)_Gate(1001)_Door(2)_10150x", kLocalRecord, false},
        {"HQ(3)_Gate(1001)_Door(2)_101500-1030", kLocalRecord, false},  // a cut end
        {"HQ(x)_Gate(1001)_Door(2)_101500", kLocalRecord, false},
        {"HQ(3)_Gate(01234567890123456789012345678901)_Door(2)_101500", kLocalRecord, false},  // 32 characters
        {"HQ(3)_Gate(0123456789012345678901234567890)_Door(2)_101500", kLocalRecord, true, 3,
         "0123456789012345678901234567890", 2, LocalTime(2024, 1, 31, 10, 15), -1},
        {"HQ(3)_Gate(1)_Door(1234567890)_101500", kLocalRecord, false},  // 10 digits
        {"", kLocalRecord, false},
    };
    for (const auto& c : cases) {
        // A fresh object for each name, so that a field left from the name before cannot make a
        // case pass.
        tagLocalFileName name;
        // A wrong verdict ends the test at once, since the field checks below would then compare
        // meaningless values.
        ASSERT_EQ(ParseLocalFileName(c.name, c.type, day, name), c.ok) << c.name;
        if (!c.ok)
            continue;
        EXPECT_EQ(name.departmentId, c.department) << c.name;
        EXPECT_EQ(name.deviceId, c.device) << c.name;
        EXPECT_EQ(name.channel, c.channel) << c.name;
        EXPECT_EQ(name.begin, c.begin) << c.name;
        EXPECT_EQ(name.end, c.end) << c.name;
    }
}

// Two files differ in department, device and channel, so the row count of each case tells which of
// the filters was applied.
TEST_F(LocalFileScanTest, ARecordingMatchesItsChannelDeviceDepartmentsAndTheRoot)
{
    const std::int64_t day = LocalTime(2024, 1, 31);
    const fs::path folder = Day("admin", "20240131");
    Write(folder / "Office(3)_Gate(dev1)_Door(2)_101500.dav");
    Touch(folder / "Office(3)_Gate(dev1)_Door(2)_101500.dav", LocalTime(2024, 1, 31, 10, 25));
    // This file keeps the write time of the test run, long after the searched day. It is found all
    // the same because its begin, 11:15, lies in the range.
    Write(folder / "Office(4)_Dock(dev2)_Quay(0)_111500.dav");
    // A channel needs device and channel to match together: "dev1" with 1 and "dev2" with 2 both
    // give nothing. A device id is compared whole, so "dev" does not find "dev1". A department
    // matches when the file's number is in the set, and kLocalNodeAny takes both files.
    const struct {
        int kind;
        const char* device;
        int channel;
        std::set<int> departments;
        std::size_t rows;
    } cases[] = {
        {kLocalNodeChannel, "dev1", 2, {}, 1},       {kLocalNodeChannel, "dev1", 1, {}, 0},
        {kLocalNodeChannel, "dev2", 2, {}, 0},       {kLocalNodeDevice, "dev1", 0, {}, 1},
        {kLocalNodeDevice, "dev", 0, {}, 0},         {kLocalNodeDepartment, "", 0, {3}, 1},
        {kLocalNodeDepartment, "", 0, {1, 3, 4}, 2},  // a parent with both below it
        {kLocalNodeDepartment, "", 0, {5}, 0},       {kLocalNodeAny, "", 0, {}, 2},
    };
    for (const auto& c : cases) {
        tagLocalSearchParams params = WholeDay(kLocalRecord, day);
        params.nodeKind = c.kind;
        params.deviceId = c.device;
        params.channel = c.channel;
        params.departmentIds = c.departments;
        EXPECT_EQ(Scan(folder, params, day).size(), c.rows) << c.kind << " " << c.device << " " << c.channel;
    }
    // The channel search once more, this time for the contents of the row and not just the count.
    tagLocalSearchParams params = WholeDay(kLocalRecord, day);
    params.nodeKind = kLocalNodeChannel;
    params.deviceId = "dev1";
    params.channel = 2;
    const std::vector<tagLocalFileRow> rows = Scan(folder, params, day);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].begin, LocalTime(2024, 1, 31, 10, 15));
    EXPECT_EQ(rows[0].end, LocalTime(2024, 1, 31, 10, 25)) << "the file's last write";
    EXPECT_EQ(rows[0].fileName, L"Office(3)_Gate(dev1)_Door(2)_101500.dav");
    EXPECT_EQ(rows[0].path, folder.wstring() + L"\\Office(3)_Gate(dev1)_Door(2)_101500.dav");
}

TEST_F(LocalFileScanTest, WhatTheScanSkipsAndTheTimesItAccepts)
{
    const std::int64_t day = LocalTime(2024, 1, 31);
    const fs::path folder = Day("admin", "20240131");
    Write(folder / "Office(3)_Gate(dev1)_Door(2)_101500.DAV");     // extensions are exact
    Write(folder / "Office(3)_Gate(dev1)_Door(2)_101500");         // no extension
    Write(folder / "Office(3)_Gate(dev1)_Door(2)_101600.dav", 0);  // empty
    Write(folder / ".Office(3)_Gate(dev1)_Door(2)_101700.dav");    // hidden
    // A folder with a perfectly valid recording name must not become a row.
    fs::create_directories(folder / "Office(3)_Gate(dev1)_Door(2)_101800.dav");
    Write(folder / "garbage.dav");
    Write(folder / "Office(3)_Gate(dev1)_Door(2)_081500.dav");
    Touch(folder / "Office(3)_Gate(dev1)_Door(2)_081500.dav", LocalTime(2024, 1, 31, 9, 5));
    Write(folder / "Office(3)_Gate(dev1)_Door(2)_121500.dav");
    Touch(folder / "Office(3)_Gate(dev1)_Door(2)_121500.dav", LocalTime(2024, 1, 31, 12, 30));
    tagLocalSearchParams params = WholeDay(kLocalRecord, day);
    // The skipped entries with readable names carry times from 10:15 to 10:18, inside this range,
    // so it cannot be the time filter that drops them.
    params.start = LocalTime(2024, 1, 31, 9, 0);
    params.end = LocalTime(2024, 1, 31, 12, 0);
    // Begun before the range but written in it: found; begun after it: not.
    const std::vector<tagLocalFileRow> rows = Scan(folder, params, day);
    // The 08:15 file was last written at 09:05 and so reaches into the range that starts at 09:00.
    // The 12:15 file begins after 12:00 and is out, whatever its write time.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].begin, LocalTime(2024, 1, 31, 8, 15));

    // A download is found by its begin or by its end as the name gives it.
    const fs::path downloads = Day("admin", "20130502");
    Write(downloads / "HQ(3)_Gate(1001)_Door(2)_20130502101500-20130502103000.hik");
    Write(downloads / "HQ(3)_Gate(1001)_Door(2)_20130502111500-20130502113000.qy");
    tagLocalSearchParams fetched = WholeDay(kLocalDownload, LocalTime(2013, 5, 2));
    // With 10:20 to 11:20 the first file begins too early at 10:15 but ends inside at 10:30, and
    // the second begins inside at 11:15 but ends too late at 11:30. One of the two times is enough
    // for each.
    fetched.start = LocalTime(2013, 5, 2, 10, 20);
    fetched.end = LocalTime(2013, 5, 2, 11, 20);
    EXPECT_EQ(Scan(downloads, fetched, LocalTime(2013, 5, 2)).size(), 2u);
    // Now the second file has both its times, 11:15 and 11:30, after the range and drops out.
    fetched.end = LocalTime(2013, 5, 2, 11, 0);
    const std::vector<tagLocalFileRow> one = Scan(downloads, fetched, LocalTime(2013, 5, 2));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].end, LocalTime(2013, 5, 2, 10, 30));
}

TEST_F(LocalFileScanTest, OneFolderPerCalendarDayAlsoAcrossSummerTimeChanges)
{
    // The expected values are the local midnights of all days touched, an end at exactly 00:00
    // included. Steps of 86400 seconds would go wrong: from midnight of 27 October they lead to
    // 23:00 of the same day, and from 30 March two steps lead to 01:00 of 1 April, past the end at
    // 00:30. A range that ends before it starts gives no days.
    const struct {
        std::int64_t start;
        std::int64_t end;
        std::vector<std::int64_t> days;
    } cases[] = {
        {LocalTime(2024, 1, 31, 8), LocalTime(2024, 1, 31, 9), {LocalTime(2024, 1, 31)}},
        {LocalTime(2024, 1, 31, 23, 59),
         LocalTime(2024, 2, 2, 0, 0),
         {LocalTime(2024, 1, 31), LocalTime(2024, 2, 1), LocalTime(2024, 2, 2)}},
        // Autumn: the 27th of October has 25 hours; spring: the 31st of March has 23.
        {LocalTime(2024, 10, 27, 22), LocalTime(2024, 10, 28, 12), {LocalTime(2024, 10, 27), LocalTime(2024, 10, 28)}},
        {LocalTime(2024, 3, 30, 12),
         LocalTime(2024, 4, 1, 0, 30),
         {LocalTime(2024, 3, 30), LocalTime(2024, 3, 31), LocalTime(2024, 4, 1)}},
        {LocalTime(2024, 1, 31, 9), LocalTime(2024, 1, 31, 8), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalSearchDays(c.start, c.end), c.days) << c.start;

    const fs::path first = Day("admin", "20241027");
    const fs::path second = Day("admin", "20241028");
    Write(first / "Office(3)_Gate(dev1)_Door(2)_230000.dav");
    Write(second / "Office(3)_Gate(dev1)_Door(2)_010000.dav");
    tagLocalSearchParams params;
    params.start = LocalTime(2024, 10, 27, 22);
    params.end = LocalTime(2024, 10, 28, 12);
    std::vector<std::wstring> found;
    // The callback may run more than once, as rows come in batches, so it appends to what it
    // already has.
    EXPECT_EQ(ScanLocalFolders(root.wstring(), L"admin", params, stop,
                               [&](std::vector<tagLocalFileRow>&& rows) {
                                   for (const tagLocalFileRow& row : rows)
                                       found.push_back(row.fileName);
                               }),
              2);
    EXPECT_EQ(found.size(), 2u) << "each day's folder once";
    // Another user's folder, or a missing root, gives nothing.
    EXPECT_EQ(ScanLocalFolders(root.wstring(), L"operator", params, stop, [](auto&&) {}), 0);
    EXPECT_EQ(ScanLocalFolders((root / "none").wstring(), L"admin", params, stop, [](auto&&) {}), 0);
    // Set before the call, so the result does not depend on timing. It stays set, so this has to
    // be the last scan of the test.
    stop = true;
    EXPECT_EQ(ScanLocalFolders(root.wstring(), L"admin", params, stop, [](auto&&) {}), 0) << "a stop is honoured";
}

// A folder's names are read with one look at the zone per day; the days with a summer-time change
// must still give each clock time as the zone has it.
TEST_F(LocalFileScanTest, ClockTimesOfAFolderAreLocalTimesAlsoOnSummerTimeDays)
{
    // An ordinary winter day, the 23-hour day and the 25-hour day.
    const struct {
        const char* folder;
        int month;
        int day;
    } days[] = {{"20240130", 1, 30}, {"20240331", 3, 31}, {"20241027", 10, 27}};
    // No clock between 02:00 and 03:00 is listed, since on 31 March that hour does not exist and
    // on 27 October it comes twice. Counted from midnight, 03:30 is 12600 seconds on the ordinary
    // day, 9000 in March and 16200 in October. The entries ascend because rows are compared by
    // position.
    const struct {
        const char* clock;
        int hour;
        int minute;
        int second;
    } clocks[] = {
        {"000000", 0, 0, 0}, {"013000", 1, 30, 0}, {"033000", 3, 30, 0}, {"120000", 12, 0, 0}, {"235959", 23, 59, 59}};
    for (const auto& d : days) {
        const std::int64_t dayStart = LocalTime(2024, d.month, d.day);
        const fs::path folder = Day("admin", d.folder);
        for (const auto& c : clocks)
            Write(folder / ("Office(3)_Gate(dev1)_Door(2)_" + std::string(c.clock) + ".dav"));
        tagLocalSearchParams params = WholeDay(kLocalRecord, dayStart);
        // On 27 October, 23:59:59 is 89999 seconds after midnight, beyond the 86399 that WholeDay
        // allows.
        params.end = dayStart + 2 * 86400;  // the 25-hour day's last hour too
        const std::vector<tagLocalFileRow> rows = Scan(folder, params, dayStart);
        ASSERT_EQ(rows.size(), std::size(clocks)) << d.folder;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& c = clocks[i];
            EXPECT_EQ(rows[i].begin, LocalTime(2024, d.month, d.day, c.hour, c.minute, c.second))
                << d.folder << " " << c.clock;
        }
    }

    // Downloads carry whole dates: one folder holding names of several days, changes included.
    const fs::path downloads = Day("admin", "20241101");
    // The first name spans the spring change, so its two hours by the clock are one real hour. The
    // second crosses midnight into the October change day, and the third lies after the change.
    // They are in ascending order for the comparison by position.
    const struct {
        const char* name;
        std::int64_t begin;
        std::int64_t end;
    } names[] = {
        {"HQ(3)_Gate(1001)_Door(2)_20240331013000-20240331033000.dad", LocalTime(2024, 3, 31, 1, 30),
         LocalTime(2024, 3, 31, 3, 30)},
        {"HQ(3)_Gate(1001)_Door(2)_20241026233000-20241027013000.dad", LocalTime(2024, 10, 26, 23, 30),
         LocalTime(2024, 10, 27, 1, 30)},
        {"HQ(3)_Gate(1001)_Door(2)_20241027033000-20241027235959.dad", LocalTime(2024, 10, 27, 3, 30),
         LocalTime(2024, 10, 27, 23, 59, 59)},
    };
    for (const auto& n : names)
        Write(downloads / n.name);
    tagLocalSearchParams params;
    params.fileType = kLocalDownload;
    params.start = LocalTime(2024, 3, 1);
    params.end = LocalTime(2024, 11, 1);
    // The day passed in is the folder's, 1 November. None of the expected times falls on it, so a
    // date taken from the folder would show.
    const std::vector<tagLocalFileRow> rows = Scan(downloads, params, LocalTime(2024, 11, 1));
    ASSERT_EQ(rows.size(), std::size(names));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].begin, names[i].begin) << names[i].name;
        EXPECT_EQ(rows[i].end, names[i].end) << names[i].name;
    }
}

TEST_F(LocalFileScanTest, AVoiceTalkIsOneRowThatPlaysItsDatAndIsDeletedWithItsPartners)
{
    const std::int64_t day = LocalTime(2024, 1, 31);
    const fs::path folder = Day("admin", "20240131");
    const std::string base = "Office(3)_Gate(dev1)_Door(0)_101500";
    for (const char* extension : {".src", ".dat", ".des"})
        Write(folder / (base + extension));
    const std::vector<tagLocalFileRow> rows = Scan(folder, WholeDay(kLocalVoiceTalk, day), day);
    // Three files with one base name make a single row: its name drops the extension and its path
    // points to the ".dat".
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fileName, Utf8ToWide(base));
    EXPECT_EQ(rows[0].path, folder.wstring() + L"\\" + Utf8ToWide(base) + L".dat");

    EXPECT_TRUE(DeleteLocalFile(rows[0].path));
    EXPECT_TRUE(fs::is_empty(folder)) << "a talk's three files go together";

    // ".des" takes its ".src" along, and the other way round; a file already gone fails.
    for (const char* listed : {".des", ".src"}) {
        Write(folder / (base + ".src"));
        Write(folder / (base + ".des"));
        // The ".dat" is there to show the difference in direction: deleting the ".dat" takes all
        // three files, while deleting ".des" or ".src" takes only those two.
        Write(folder / (base + ".dat"));
        EXPECT_TRUE(DeleteLocalFile((folder / (base + listed)).wstring())) << listed;
        EXPECT_FALSE(fs::exists(folder / (base + ".src"))) << listed;
        EXPECT_FALSE(fs::exists(folder / (base + ".des"))) << listed;
        EXPECT_TRUE(fs::exists(folder / (base + ".dat"))) << listed;
        fs::remove(folder / (base + ".dat"));
    }
    EXPECT_FALSE(DeleteLocalFile((folder / "gone.dav").wstring()));
    Write(folder / "kept.dav");
    SetFileAttributesW((folder / "kept.dav").wstring().c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(DeleteLocalFile((folder / "kept.dav").wstring())) << "a read-only file stays";
    // Clears the attribute so that it cannot get in the way of remove_all in TearDown.
    SetFileAttributesW((folder / "kept.dav").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
