#include <gtest/gtest.h>

#include "SiteFixture.h"

namespace {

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

    EXPECT_EQ(site.corvex->SetChannelMarkTime("1001", 2, 1, started + 2), 0);
    std::int64_t mark = 0;
    ASSERT_EQ(CorvexGetChannelMark(site.corvex, "1001", 2, &mark), 0);
    EXPECT_EQ(mark, started + 2);

    LogicCommand again = RecordRequest(212, "1001", 2, 2, 15, file);
    site.corvex->PostCommand(&again);
    ASSERT_TRUE(site.WaitFor(212, 2));
    EXPECT_NE(site.Last(212).value, 0) << "one recording per channel";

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
        site.ClearEvents();
        site.corvex->PostCommand(&c.request);
        ASSERT_TRUE(site.WaitFor(c.request.code)) << c.what;
        EXPECT_LT(site.Last(c.request.code).value, 0) << c.what;
    }
    LogicChannelStatus status{};
    EXPECT_EQ(site.corvex->GetChannelStreamStatus("1001", 8, 1, &status), -1);
    EXPECT_EQ(site.corvex->GetChannelStreamStatus("1004", 0, 1, &status), 0);
    EXPECT_EQ(status.recording, 0);
}

}  // namespace
