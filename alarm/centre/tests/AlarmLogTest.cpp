/*
 * Covers the text form of alarm log lines and the log book that gathers them. The book takes a
 * start, an end and a confirmation as separate events, keeps a record open until it has both of
 * the latter, then writes one line to the file of the day on which the alarm started. Flushing
 * writes whatever is still open. The fake host supplies folder, login and translations and
 * collects the posted messages, and each fixture test works in its own temporary folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FakeAlarmCentreHost.h"
#include "alarm/centre/AlarmLog.h"
#include "win/Time.h"

namespace {

constexpr std::int64_t kStart = 1700000000;  // 2023-11-14 22:13:20 UTC

tagAlarmLogRecord Record()
{
    tagAlarmLogRecord r;
    std::strcpy(r.sourceId, "1001");
    r.channel = 2;
    std::strcpy(r.sourceName, "Warehouse NVR");
    std::strcpy(r.channelName, "Dock");
    std::strcpy(r.department, "Site");
    r.type = 1;
    r.appearTime = kStart;
    return r;
}

tagAlarmLogCamera Camera(int id, const char* devid, int channel)
{
    tagAlarmLogCamera c;
    c.id = id;
    std::strcpy(c.devid, devid);
    c.chlindex = channel;
    std::strcpy(c.deviceName, "Cam");
    std::strcpy(c.channelName, "Gate");
    std::strcpy(c.department, "Site");
    std::strcpy(c.kindCode, "dahua");
    return c;
}

// Stands in for the translation, so the expected lines contain the kind's key itself.
CString Same(const wchar_t* key) { return key; }

TEST(AlarmLogLine, FieldsTimesAndEmptySlots)
{
    // The lines show local time, so the zone is fixed to make the expected text independent of the
    // machine.
    PlatformClock::SetTimeZone("UTC");
    tagAlarmLogRecord r = Record();
    // The separator is the two characters "/t" and not a tab, while the line end is a real CR LF.
    // Eleven fields each have a separator after them: device, channel, department, kind, three
    // times and four cameras. Empty ones keep theirs.
    EXPECT_EQ(FormatAlarmLogLine(r, Same),
              L"Warehouse NVR(1001)/tDock(2)/tSite/tVideo Lose/t2023-11-14 22:13:20/t/t/t/t/t/t/t\r\n");
    r.type = 7;
    r.channel = -1;
    r.disappearTime = kStart + 5;
    r.confirmTime = kStart + 70;
    EXPECT_EQ(FormatAlarmLogLine(r, Same), L"Warehouse NVR(1001)/tDock(-1)/tSite/tDisconAlarm/t2023-11-14 22:13:20/t"
                                           L"2023-11-14 22:13:25/t2023-11-14 22:14:30/t/t/t/t/t\r\n");
    r.type = 105;  // iDms codes have no kind text
    const std::wstring idms = FormatAlarmLogLine(r, Same);
    EXPECT_NE(idms.find(L"/tSite/t/t2023"), std::wstring::npos);
}

TEST(AlarmLogLine, EachCameraGoesIntoTheSlotOfItsPane)
{
    PlatformClock::SetTimeZone("UTC");
    tagAlarmLogRecord r = Record();
    // The camera's id is its slot, counted from 1. Id 2 is absent, so the second slot stays empty
    // and the later cameras do not move up.
    r.cameras = {Camera(1, "2001", 0), Camera(3, "2002", 4), Camera(4, "2003", 1)};
    EXPECT_EQ(FormatAlarmLogLine(r, Same),
              L"Warehouse NVR(1001)/tDock(2)/tSite/tVideo Lose/t2023-11-14 22:13:20/t/t/t"
              L"Cam(2001)&Gate(0)&Site&dahua/t/tCam(2002)&Gate(4)&Site&dahua/tCam(2003)&Gate(1)&Site&dahua/t\r\n");
}

TEST(AlarmLogValues, TypeChannelAndKey)
{
    // Type 2 becomes 8 when the second value is 2 and stays 2 when it is 1; 104 passes through
    // unchanged.
    EXPECT_EQ(AlarmLogType(2, 2), 8);
    EXPECT_EQ(AlarmLogType(2, 1), 2);
    EXPECT_EQ(AlarmLogType(104, 3), 104);
    // For type 7 the channel is replaced by -1 unless the last argument is 3. Type 1 keeps its
    // channel even with 1 there.
    EXPECT_EQ(AlarmLogChannel(7, 3, 1), -1);
    EXPECT_EQ(AlarmLogChannel(7, 3, 3), 3);
    EXPECT_EQ(AlarmLogChannel(1, 3, 1), 3);
    EXPECT_EQ(MakeAlarmLogKey("1001", -1, 7), CString(L"1001&-1&7"));
}

class AlarmLogBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformClock::SetTimeZone("UTC");
        // The process id keeps test processes running side by side apart, and the removal clears
        // what an earlier run with the same id left.
        folder = std::filesystem::temp_directory_path() / ("alarmlog-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        host.programFolder = CString((folder.wstring() + L"/").c_str());
        // The colon here and the slash in the user name cannot stay in a file name; DayFile
        // expects an underscore for each.
        host.login.serverAddress = L"10.0.0.5:8000";
        host.login.userName = L"ad/min";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path DayFile(const std::string& date) const
    {
        return folder / "Alarm" / "ad_min" / ("10.0.0.5_8000_ad_min_" + date + ".txt");
    }
    static std::string Read(const std::filesystem::path& path)
    {
        // Binary mode keeps the CR LF as written. A file that does not exist reads as an empty
        // string.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    FakeAlarmCentreHost host;
};

TEST_F(AlarmLogBook, LineIsWrittenOnceEndAndConfirmationAreKnownInTheFileOfTheStartDay)
{
    CAlarmLogBook book(host);
    // Ten seconds before midnight UTC, so the end at +20 and the confirmation at +60 fall on the
    // next day while the line still belongs to the start's file.
    const std::int64_t lateStart = 1700006390;  // 2023-11-14 23:59:50
    book.LogAlarmEvent(0, "1001", 2, 1, lateStart, 1, 0);
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].code, 1034);
    EXPECT_EQ(host.posted[0].value, 2);
    EXPECT_EQ(host.posted[0].channel, 1);
    EXPECT_EQ(host.posted[0].wide32, lateStart);
    EXPECT_STREQ(host.posted[0].deviceId, "1001");
    EXPECT_EQ(std::string(host.posted[0].thirdText), "Video Lose Device:Nothing Channel:Nothing");

    book.LogAlarmEvent(1, "1001", 2, 1, lateStart + 20, 0, 0);
    EXPECT_FALSE(std::filesystem::exists(DayFile("2023-11-14"))) << "nothing before the confirmation";
    std::vector<tagAlarmLogRecord> open;
    book.GetPendingLogRecords("1001", 2, 1, open);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].disappearTime, lateStart + 20);

    book.LogAlarmEvent(2, "1001", 2, 1, lateStart + 60, 0, lateStart);
    EXPECT_EQ(host.posted.back().code, 1035);
    EXPECT_EQ(host.posted.back().wide40, lateStart + 60);
    EXPECT_EQ(Read(DayFile("2023-11-14")),
              "(1001)/t(2)/t/tVideo Lose/t2023-11-14 23:59:50/t2023-11-15 00:00:10/t2023-11-15 00:00:50/t/t/t/t/t\r\n");
    open.clear();
    book.GetPendingLogRecords("1001", 2, 1, open);
    // The record is gone once its line is written, so the repeated confirmation finds nothing to
    // complete.
    EXPECT_TRUE(open.empty());
    // A second confirmation of the same occurrence writes nothing more.
    book.LogAlarmEvent(2, "1001", 2, 1, lateStart + 90, 0, lateStart);
    const std::string after = Read(DayFile("2023-11-14"));
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 1);
}

TEST_F(AlarmLogBook, TwoStartsAreCompletedOldestFirstAndConfirmationsFindTheirStart)
{
    CAlarmLogBook book(host);
    book.LogAlarmEvent(0, "1001", 0, 3, kStart, 1, 0);
    book.LogAlarmEvent(0, "1001", 0, 3, kStart + 10, 1, 0);
    // A confirmation names its start by time, the last argument. An end names none and goes to the
    // oldest start still without one, so the first end leaves the older start unconfirmed and the
    // newer one without an end. Only the second end completes a record, with the times +10, +50
    // and +30.
    book.LogAlarmEvent(2, "1001", 0, 3, kStart + 30, 0, kStart + 10);  // the newer one is confirmed
    book.LogAlarmEvent(1, "1001", 0, 3, kStart + 40, 0, 0);            // ends the older one
    EXPECT_FALSE(std::filesystem::exists(DayFile("2023-11-14")));
    book.LogAlarmEvent(1, "1001", 0, 3, kStart + 50, 0, 0);  // ends the newer one: complete
    EXPECT_EQ(Read(DayFile("2023-11-14")),
              "(1001)/t(0)/t/tMotion Detect/t2023-11-14 22:13:30/t2023-11-14 22:14:10/t2023-11-14 22:13:50/t/t/t/t/t\r\n");
    // A confirmation naming no open start posts its request and writes nothing.
    const std::size_t posted = host.posted.size();
    book.LogAlarmEvent(2, "1001", 0, 3, kStart + 60, 0, kStart + 999);
    EXPECT_EQ(host.posted.size(), posted + 1);
}

TEST_F(AlarmLogBook, FlushWritesOpenRecordsAsTheyStand)
{
    CAlarmLogBook book(host);
    book.LogAlarmEvent(0, "1001", 2, 2, kStart, 1, 0);
    // Neither end nor confirmation has arrived, so their fields are written empty.
    book.FlushAlarmLog();
    EXPECT_EQ(Read(DayFile("2023-11-14")), "(1001)/t(2)/t/tOuterAlarm/t2023-11-14 22:13:20/t/t/t/t/t/t/t\r\n");
}

TEST_F(AlarmLogBook, FlushWithoutALoginDropsTheRecordsAndCountsThem)
{
    // Emptied before the book is used: without server and user there is no file to write to, and
    // the flush counts the record as lost.
    host.login.serverAddress.Empty();
    host.login.userName.Empty();
    CAlarmLogBook book(host);
    book.LogAlarmEvent(0, "1001", 2, 2, kStart, 1, 0);
    book.FlushAlarmLog();
    EXPECT_FALSE(std::filesystem::exists(folder / "Alarm" / "ad_min"));
    EXPECT_EQ(book.lostLines, 1);
}

TEST_F(AlarmLogBook, UnwritableFolderLosesTheLineButDropsTheRecord)
{
    // A plain file named Alarm makes it impossible to create the folder of that name, so each
    // write fails.
    std::ofstream(folder / "Alarm") << "a file where the folder should be";
    CAlarmLogBook book(host);
    book.LogAlarmEvent(0, "1001", -1, 7, kStart, 1, 0);
    book.LogAlarmEvent(1, "1001", -1, 7, kStart + 1, 0, 0);
    book.LogAlarmEvent(2, "1001", -1, 7, kStart + 2, 0, kStart);
    // The write is tried once, when the confirmation completes the record. The failure is counted
    // and the record dropped, so nothing tries again.
    EXPECT_EQ(book.lostLines, 1);
    std::vector<tagAlarmLogRecord> open;
    book.GetPendingLogRecords("1001", -1, 7, open);
    EXPECT_TRUE(open.empty());
    // A disconnection's text has no channel part.
    EXPECT_EQ(std::string(host.posted[0].thirdText), "DisconAlarm Device:Nothing");
}

TEST_F(AlarmLogBook, LongLinesAreWrittenWhole)
{
    // The kind takes 600 bytes and each camera 136, so 600 + 4 * 136 = 1144 bytes, before the
    // other fields, already exceed the 1023 checked below.
    host.translations[L"Video Lose"] = std::wstring(300, L'\u00e9');  // two bytes each in UTF-8
    CAlarmLogBook book(host);
    tagAlarmLogRecord r = Record();
    for (int id = 1; id <= 4; ++id) {
        tagAlarmLogCamera c = Camera(id, "2001", id);
        // memset adds no terminator, so each name relies on the byte after its 31 characters being
        // zero already.
        std::memset(c.deviceName, 'x', 31);
        std::memset(c.channelName, 'y', 31);
        std::memset(c.department, 'z', 31);
        std::memset(c.kindCode, 'k', 31);
        r.cameras.push_back(c);
    }
    ASSERT_TRUE(book.WriteAlarmLogLine(r));
    const std::string text = Read(DayFile("2023-11-14"));
    EXPECT_GT(text.size(), 1023u);
    // The last four characters show that the end of the line was written too and that nothing was
    // cut off.
    EXPECT_EQ(text.substr(text.size() - 4), "/t\r\n");
}

}  // namespace
