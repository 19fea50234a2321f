/*
 * Drives recording through commands posted to a simulated site and checks both the answers and the
 * state read back afterwards. A test logs in first, posts a start or stop, waits for the event
 * that carries the same code, and reads its result from value, where 0 is success and a negative
 * number a failure. Plan recordings (212 and 213) and the operator's local ones (206 and 207) are
 * started and stopped separately, even on one channel. Time moves through PlatformClock, so
 * durations and file growth are checked in simulated seconds.
 */
#include <gtest/gtest.h>

#include "SiteFixture.h"

namespace {

// Fields change meaning between request and answer: a request carries the channel number in value
// and the record type in channel, while the answer carries the result in value and the channel
// number in channel. Starting channel 2 with type 4 therefore sends value 2, channel 4 and gets
// back value 0, channel 2. The texts are copied without a length check, so they must fit their
// fields.
LogicCommand RecordRequest(int code, const char* device, int channel, int recordType, std::int64_t value,
                           const char* file)
{
    LogicCommand request = SiteFixture::Command(code);
    request.value = channel;
    request.channel = recordType;
    request.wide40 = value;
    std::strcpy(request.deviceId, device);
    std::strcpy(request.secondText, file);
    std::strcpy(request.thirdText, "2023-11-14 22:13:20");
    return request;
}

TEST(CorvexRecordings, AStartedRecordingShowsInTheChannelStatusTakesMarksAndStops)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    const char* file = "manual\\1001\\2\\2023_11_14_22_13_20.dav";
    LogicCommand start = RecordRequest(212, "1001", 2, 4, 3, file);
    site.corvex->PostCommand(&start);
    ASSERT_TRUE(site.WaitFor(212));
    LogicCommand answer = site.Last(212);
    EXPECT_EQ(answer.value, 0);
    EXPECT_EQ(answer.channel, 2);
    EXPECT_STREQ(answer.deviceId, "1001");
    EXPECT_STREQ(answer.secondText, file);
    // Taken before the clock runs on, because the start times below must equal the second in which
    // the answer came, not the one in which the status is read.
    const std::int64_t started = PlatformClock::NowUnixMs() / 1000;

    PlatformClock::RunFor(2000, 100);
    LogicChannelStatus status{};
    ASSERT_EQ(site.corvex->GetChannelStreamStatus("1001", 2, 1, &status), 0);
    EXPECT_EQ(status.recording, 1);
    EXPECT_EQ(status.recordType, 4);
    EXPECT_EQ(status.durationMinutes, 3);
    EXPECT_EQ(status.timedStart, started);
    EXPECT_EQ(status.fileStart, started);
    EXPECT_GT(site.corvex->GetRecordState("1001", 2, 1), 0);
    LogicChannelStatus other{};
    site.corvex->GetChannelStreamStatus("1001", 3, 1, &other);
    EXPECT_EQ(other.recording, 0);

    // The clock has run 2000 ms since the start, so this mark falls on the present second of the
    // recording.
    EXPECT_EQ(site.corvex->SetChannelMarkTime("1001", 2, 1, started + 2), 0);
    std::int64_t mark = 0;
    ASSERT_EQ(CorvexGetChannelMark(site.corvex, "1001", 2, &mark), 0);
    EXPECT_EQ(mark, started + 2);

    // Events are not cleared here, so the wait asks for the second 212; a plain wait would be
    // satisfied by the first start's answer.
    LogicCommand again = RecordRequest(212, "1001", 2, 2, 15, file);
    site.corvex->PostCommand(&again);
    ASSERT_TRUE(site.WaitFor(212, 2));
    EXPECT_NE(site.Last(212).value, 0) << "one recording per channel";

    // The stop sends no file name, so the name in its answer can only come from what the start
    // left behind.
    LogicCommand stop = RecordRequest(213, "1001", 2, 2, 15, "");
    site.corvex->PostCommand(&stop);
    ASSERT_TRUE(site.WaitFor(213));
    EXPECT_EQ(site.Last(213).value, 0);
    EXPECT_STREQ(site.Last(213).secondText, file) << "the file the start made";
    status = LogicChannelStatus{};
    site.corvex->GetChannelStreamStatus("1001", 2, 1, &status);
    EXPECT_EQ(status.recording, 0);
    EXPECT_EQ(site.corvex->GetRecordState("1001", 2, 1), 0);
    EXPECT_EQ(site.corvex->SetChannelMarkTime("1001", 2, 1, started + 5), -1) << "no recording to mark";
}

TEST(CorvexRecordings, APlanRecordingHasNoTimedPart)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    // The request still asks for 15 minutes, yet with type 2 the status reports duration 0 and no
    // timed start; type 4 with 3 minutes reports 3.
    LogicCommand start = RecordRequest(212, "1002", 0, 2, 15, "manual\\1002\\0\\a.dav");
    site.corvex->PostCommand(&start);
    ASSERT_TRUE(site.WaitFor(212));
    LogicChannelStatus status{};
    ASSERT_EQ(site.corvex->GetChannelStreamStatus("1002", 0, 1, &status), 0);
    EXPECT_EQ(status.recordType, 2);
    EXPECT_EQ(status.durationMinutes, 0);
    EXPECT_EQ(status.timedStart, 0);
    EXPECT_GT(status.fileStart, 0);
}

TEST(CorvexRecordings, RequestsThatCannotRecordAnswerAFailure)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1004", 0), 0);
    struct Case {
        const char* what;
        LogicCommand request;
    } cases[] = {
        {"unknown device", RecordRequest(212, "9999", 0, 3, 1, "f.dav")},
        {"channel the device lacks", RecordRequest(212, "1001", 8, 3, 1, "f.dav")},
        {"no file name", RecordRequest(212, "1001", 0, 3, 1, "")},
        {"device off line", RecordRequest(212, "1004", 0, 3, 1, "f.dav")},
        {"stop with nothing recording", RecordRequest(213, "1001", 0, 2, 15, "f.dav")},
    };
    for (const Case& c : cases) {
        // Drops the previous case's answer, since four of the cases share code 212 and the wait
        // could otherwise end on an old event.
        site.ClearEvents();
        site.corvex->PostCommand(&c.request);
        ASSERT_TRUE(site.WaitFor(c.request.code)) << c.what;
        EXPECT_LT(site.Last(c.request.code).value, 0) << c.what;
    }
    LogicChannelStatus status{};
    EXPECT_EQ(site.corvex->GetChannelStreamStatus("1001", 8, 1, &status), -1);
    // A device that is off line still answers its status, with nothing recording; only the channel
    // the device lacks gives -1.
    EXPECT_EQ(site.corvex->GetChannelStreamStatus("1004", 0, 1, &status), 0);
    EXPECT_EQ(status.recording, 0);
}

LogicCommand LocalRequest(int code, const char* device, int channel, const std::string& path)
{
    LogicCommand request = SiteFixture::Command(code);
    request.value = channel;
    request.wide40 = 30;
    std::strcpy(request.deviceId, device);
    // The path is written by offset because it may be longer than one text field. No terminating
    // zero is copied, so the byte after the path must already be zero in the record.
    std::memcpy(reinterpret_cast<char*>(&request) + 304, path.data(), path.size());
    return request;
}

std::string AnswerPath(const LogicCommand& answer)
{
    const char* text = reinterpret_cast<const char*>(&answer) + 304;
    // The length is capped at 1024 bytes, so an unterminated path cannot lead the read further.
    return std::string(text, strnlen(text, 1024));
}

TEST(CorvexRecordings, ALocalRecordingGrowsItsFileApartFromThePlanRecordingsUntilItStops)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("corvex-local-" + std::to_string(::getpid()));
    // A long path: it runs past the record's first text field.
    std::filesystem::path day = folder;
    // Five folders of 100 characters make the path long while each single name stays short enough
    // for common file systems.
    for (char part : {'a', 'b', 'c', 'd', 'e'})
        day /= std::string(100, part);
    std::filesystem::create_directories(day);
    // The request joins the file name with a backslash while native uses the platform's own
    // separator; finding the file at native shows that the backslash was taken as a folder
    // separator.
    const std::string path = day.string() + "\\" + std::string(200, 'n') + ".dav";
    const std::filesystem::path native = day / (std::string(200, 'n') + ".dav");
    // Guards the premise of the test: the path must exceed 464 bytes. The folders and file name
    // alone give 505 + 205 = 710.
    ASSERT_GT(path.size(), 768u - 304u);

    LogicCommand start = LocalRequest(206, "1001", 1, path);
    site.corvex->PostCommand(&start);
    ASSERT_TRUE(site.WaitFor(206));
    EXPECT_EQ(site.Last(206).value, 0);
    EXPECT_EQ(site.Last(206).channel, 1);
    EXPECT_EQ(AnswerPath(site.Last(206)), path);
    EXPECT_EQ(site.corvex->GetRecordState("1001", 1, 1), 2);
    LogicChannelStatus status{};
    ASSERT_EQ(site.corvex->GetChannelStreamStatus("1001", 1, 1, &status), 0);
    EXPECT_EQ(status.recording, 0) << "the plan scheduler must not see the operator's recording";

    PlatformClock::RunFor(3000, 100);
    const auto grown = std::filesystem::file_size(native);
    // Three simulated seconds must have written at least 3 * 4096 = 12288 bytes.
    EXPECT_GE(grown, 3u * 4096u);
    site.corvex->PostCommand(&start);
    ASSERT_TRUE(site.WaitFor(206, 2));
    EXPECT_LT(site.Last(206).value, 0) << "one local recording per channel";

    LogicCommand stop = LocalRequest(207, "1001", 1, "ignored");
    site.corvex->PostCommand(&stop);
    ASSERT_TRUE(site.WaitFor(207));
    EXPECT_EQ(site.Last(207).value, 0);
    EXPECT_EQ(AnswerPath(site.Last(207)), path) << "the stop names the file it closed";
    EXPECT_EQ(site.corvex->GetRecordState("1001", 1, 1), 0);
    // The size is taken after the stop and compared again 3 seconds later, so a recording that
    // went on writing would show.
    const auto closed = std::filesystem::file_size(native);
    PlatformClock::RunFor(3000, 100);
    EXPECT_EQ(std::filesystem::file_size(native), closed);

    // The channel is free again by now, so the missing folder is the only reason left for this
    // start to fail. The stop after it must fail too, which shows that the failed start left no
    // recording open.
    LogicCommand missing = LocalRequest(206, "1001", 1, (folder / "gone").string() + "\\x.dav");
    site.corvex->PostCommand(&missing);
    ASSERT_TRUE(site.WaitFor(206, 3));
    EXPECT_LT(site.Last(206).value, 0) << "a folder that does not exist";
    site.corvex->PostCommand(&stop);
    ASSERT_TRUE(site.WaitFor(207, 2));
    EXPECT_LT(site.Last(207).value, 0);
    std::filesystem::remove_all(folder);
}

// The program asks this of every channel of its tree: each channel answers its own state, never a
// neighbour's channel nor a device whose id begins or ends like its own.
TEST(CorvexRecordings, RecordStateAnswersEachChannelOfEachDeviceApart)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("corvex-state-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Channel 5 of device 1002 gets both a plan and a local recording; the table below expects 2
    // there, so the local one takes precedence in the state.
    const LogicCommand requests[] = {
        RecordRequest(212, "1001", 2, 2, 15, "manual\\1001\\2\\a.dav"),
        RecordRequest(212, "1002", 0, 2, 15, "manual\\1002\\0\\a.dav"),
        RecordRequest(212, "1002", 5, 2, 15, "manual\\1002\\5\\a.dav"),
        LocalRequest(206, "1001", 1, (folder / "local.dav").string()),
        LocalRequest(206, "1002", 5, (folder / "both.dav").string()),
    };
    for (const LogicCommand& request : requests) {
        site.ClearEvents();
        site.corvex->PostCommand(&request);
        ASSERT_TRUE(site.WaitFor(request.code));
        ASSERT_EQ(site.Last(request.code).value, 0) << request.deviceId << " " << request.value;
    }
    const struct Case {
        const char* device;
        int channel;
        int state;  // 2 the operator's own recording, 1 a plan recording, 0 none
    } cases[] = {
        {"1001", 1, 2}, {"1001", 2, 1},  {"1001", 0, 0},  {"1001", 3, 0}, {"1002", 0, 1},
        {"1002", 5, 2}, {"1002", 1, 0},  {"1002", 4, 0},  {"1002", 6, 0}, {"1003", 0, 0},
        {"100", 2, 0},  {"10012", 2, 0}, {"1001 ", 2, 0}, {"", 2, 0},     {"1001", -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(site.corvex->GetRecordState(c.device, c.channel, 1), c.state) << c.device << " " << c.channel;
    EXPECT_EQ(site.corvex->GetRecordState(nullptr, 2, 1), 0);

    for (const LogicCommand& request : requests) {
        // A copy of the start keeps its device and channel; only the code turns, 212 into 213 and
        // 206 into 207.
        LogicCommand stop = request;
        stop.code = request.code == 212 ? 213 : 207;
        site.corvex->PostCommand(&stop);
    }
    // The stops are not awaited one by one, so this run gives them time to be handled. Channel 5
    // of 1002 reads 0 only when both of its recordings have ended.
    PlatformClock::RunFor(500, 10);
    for (const Case& c : cases)
        EXPECT_EQ(site.corvex->GetRecordState(c.device, c.channel, 1), 0) << c.device << " " << c.channel;
    std::filesystem::remove_all(folder);
}

TEST(CorvexRecordings, StorageFullNoticesAreCounted)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    LogicCommand full = SiteFixture::Command(215);
    site.corvex->PostCommand(&full);
    // The same record is posted twice on purpose: equal notices must count as 2, not be merged
    // into one.
    site.corvex->PostCommand(&full);
    PlatformClock::RunFor(200, 10);
    EXPECT_EQ(CorvexStorageFullNotices(site.corvex), 2);
}

}  // namespace
