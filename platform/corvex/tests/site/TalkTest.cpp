/*
 * Drives the library's talk and tunnel commands on a simulated site and checks both the answers
 * and the state they leave. Each test builds its own site and logs in first, because a talk needs
 * a device that is on line. The talk tests post 701 to start and 702 to stop through a helper that
 * waits for the answer, then compare it with what the query functions report. A result of 0 means
 * the request was carried out; other results mean a refusal.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SiteFixture.h"
#include "corvex/LogicCommand.h"

namespace {

// The device level travels in kind. The device id is copied without a length check, so it must fit
// deviceId with its closing zero.
LogicCommand TalkRequest(int code, const char* device, int channel, int deviceLevel = 1)
{
    LogicCommand request = SiteFixture::Command(code);
    request.kind = deviceLevel;
    request.channel = channel;
    std::strcpy(request.deviceId, device);
    return request;
}

// Post fills this by position, so the order of the fields must stay as it is there.
struct TalkAnswer {
    int code;
    int result;
    int deviceLevel;
    int channel;
};

// Counts the earlier answers of the same code first, so that an old one is not taken for the new:
// with two 701 answers on record it waits for the third. Use it only for codes that are answered;
// 211 or 704 would run out the ten virtual seconds of WaitFor and fail.
TalkAnswer Post(SiteFixture& site, const LogicCommand& request)
{
    const int before = site.Count(request.code);
    site.corvex->PostCommand(&request);
    EXPECT_TRUE(site.WaitFor(request.code, before + 1));
    const LogicCommand answer = site.Last(request.code);
    return {answer.code, answer.value, answer.kind, answer.channel};
}

// One talk at a time, for the devices the user may talk to, while they are on line; a stop ends
// only the talk that runs.
TEST(CorvexTalk, OneTalkRunsForADeviceTheUserMayTalkToUntilItsStop)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect("operator", "operator"));
    // LoginAndConnect returns at the first 403, and the devices used below may come later, so four
    // are awaited.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return site.Count(403) >= 4; }, 10, 5000));

    TalkAnswer answer = Post(site, TalkRequest(702, "1003", 0));
    EXPECT_NE(answer.result, 0) << "a stop with nothing talking fails";

    answer = Post(site, TalkRequest(701, "1001", 1));
    EXPECT_NE(answer.result, 0) << "the operator may not talk to the lobby recorder";
    // The return value alone tells whether a talk runs, -1 for none, so the output pointers may be
    // null.
    EXPECT_EQ(CorvexGetTalk(site.corvex, nullptr, 0, nullptr, nullptr), -1);

    answer = Post(site, TalkRequest(701, "1003", 0));
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.deviceLevel, 1);
    EXPECT_EQ(answer.channel, 0);
    char device[32] = {};
    int channel = -1;
    EXPECT_EQ(CorvexGetTalk(site.corvex, device, sizeof device, &channel, nullptr), 1);
    EXPECT_STREQ(device, "1003");
    EXPECT_EQ(channel, 0);

    answer = Post(site, TalkRequest(701, "1003", 0));
    EXPECT_NE(answer.result, 0) << "a second start while talking";
    answer = Post(site, TalkRequest(702, "1005", 0));
    EXPECT_NE(answer.result, 0) << "a stop of a device that does not talk";
    // Neither the second start nor the stop for another device may disturb the talk that runs.
    EXPECT_EQ(CorvexGetTalk(site.corvex, nullptr, 0, nullptr, nullptr), 1);

    answer = Post(site, TalkRequest(702, "1003", 0));
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.deviceLevel, 1);
    EXPECT_EQ(CorvexGetTalk(site.corvex, nullptr, 0, nullptr, nullptr), -1);

    // Off line, nothing talks.
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1003", 0), 0);
    // The device must be off line for the library before the next start is posted.
    site.Settle();
    answer = Post(site, TalkRequest(701, "1003", 0));
    EXPECT_NE(answer.result, 0);
    answer = Post(site, TalkRequest(701, "9999", 0));
    EXPECT_NE(answer.result, 0) << "a device of no session";
    // Refused starts count too: one for 1001, three for 1003 and one for 9999 make five.
    EXPECT_EQ(CorvexRequestCount(site.corvex, 701), 5);
}

// The talk recording is a file that grows while the talk runs and stops with it; 211 and 704 are
// taken without an answer.
TEST(CorvexTalk, TheTalkRecordingGrowsWhileTheTalkRuns)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    ASSERT_EQ(Post(site, TalkRequest(701, "1001", 2)).result, 0);

    const std::filesystem::path file = site.folder / "talk.dat";
    LogicCommand record = SiteFixture::Command(210);
    record.value = 2;
    std::strcpy(record.deviceId, "1001");
    std::strcpy(record.secondText, file.string().c_str());
    LogicCommand other = record;
    std::strcpy(other.deviceId, "1002");
    std::strcpy(other.secondText, (site.folder / "other.dat").string().c_str());
    // Posted ahead of the valid request, so the test also shows that a refused recording does not
    // block the one that follows.
    site.corvex->PostCommand(&other);
    site.corvex->PostCommand(&record);
    PlatformClock::RunFor(1500, 100);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(site.folder / "other.dat")) << "only the talking device records";
    int recording = 0;
    EXPECT_EQ(CorvexGetTalk(site.corvex, nullptr, 0, nullptr, &recording), 1);
    EXPECT_EQ(recording, 1);
    const auto grown = std::filesystem::file_size(file);
    PlatformClock::RunFor(2000, 100);
    EXPECT_GT(std::filesystem::file_size(file), grown);

    for (int code : {211, 704}) {
        LogicCommand notice = SiteFixture::Command(code);
        notice.value = 2;
        std::strcpy(notice.deviceId, "1001");
        site.corvex->PostCommand(&notice);
    }
    // The size is read only after the stop has been answered; read earlier, it could still grow
    // and the comparison would fail.
    ASSERT_EQ(Post(site, TalkRequest(702, "1001", 2)).result, 0);
    const auto stopped = std::filesystem::file_size(file);
    PlatformClock::RunFor(2000, 100);
    EXPECT_EQ(std::filesystem::file_size(file), stopped) << "the talk's end closes its recording";
    EXPECT_EQ(CorvexRequestCount(site.corvex, 211), 1);
    EXPECT_EQ(CorvexRequestCount(site.corvex, 704), 1);
    EXPECT_EQ(site.Count(211) + site.Count(704) + site.Count(210), 0);
}

// 901 and 907 hand over their texts in library memory: the site frees them and keeps the texts.
TEST(CorvexTalk, TunnelTextsAreFreedAndKept)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    // Taken after the login, so that blocks the library already holds do not upset the comparison.
    const int blocks = CorvexLiveMemoryBlocks();
    for (const char* text : {"<Tunnel>first</Tunnel>", "<Tunnel>second</Tunnel>"}) {
        LogicCommand request = SiteFixture::Command(907);
        // The closing zero travels with the text: the first one has 22 characters and takes 23
        // bytes.
        const std::size_t size = std::strlen(text) + 1;
        void* block = NewMemory(static_cast<int>(size));
        std::memcpy(block, text, size);
        AttachHeapPart(request.part1, block);
        // From here the block belongs to the library, so the test must not free it.
        site.corvex->PostCommand(&request);
    }
    site.Settle();
    EXPECT_EQ(CorvexLiveMemoryBlocks(), blocks);
    char text[64] = {};
    // Index 0 is the newest text, so the second one posted comes back first. Index 2 is past the
    // end, and 901 has none because only 907 was posted.
    ASSERT_EQ(CorvexGetTunnelText(site.corvex, 907, 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "<Tunnel>second</Tunnel>");
    ASSERT_EQ(CorvexGetTunnelText(site.corvex, 907, 1, text, sizeof text), 0);
    EXPECT_STREQ(text, "<Tunnel>first</Tunnel>");
    EXPECT_EQ(CorvexGetTunnelText(site.corvex, 907, 2, text, sizeof text), -1);
    EXPECT_EQ(CorvexGetTunnelText(site.corvex, 901, 0, text, sizeof text), -1);
}

}  // namespace
