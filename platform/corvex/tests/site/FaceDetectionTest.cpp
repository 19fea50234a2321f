// Face detection on the simulated site: started on a playing channel, it reports a drawn face
// every few seconds of the platform clock until it is stopped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SiteFixture.h"
#include "corvex/CorvexSimulator.h"
#include "corvex/LogicCodes.h"

namespace {

constexpr int kWindow = 0x4000;

// The word goes into value and differs by code: a start carries the pane's window id, a stop the
// detection value that the start's answer returned. One byte of the id field is left out of the
// copy to keep room for the terminator.
LogicCommand FaceRequest(int code, int word, const char* device, int channel)
{
    LogicCommand request = SiteFixture::Command(code);
    request.value = word;
    request.channel = channel;
    std::strncpy(request.deviceId, device, sizeof request.deviceId - 1);
    return request;
}

// Each test begins logged in with channel 2 of device 1001 playing in kWindow, since a detection
// starts on a playing channel only.
class FaceDetection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.LoginAndConnect());
        LogicCommand open = SiteFixture::VideoCommand(201, kWindow, "1001", 2);
        site.corvex->PostCommand(&open);
        ASSERT_TRUE(site.WaitFor(201));
    }

    LogicCommand Start(const char* device, int channel)
    {
        // Waits for one answer more than there were before, so a test can call this repeatedly
        // without clearing the events and still get the answer to its own request.
        const int before = site.Count(LOGIC_CMD_FACE_DETECT_START);
        LogicCommand request = FaceRequest(LOGIC_CMD_FACE_DETECT_START, kWindow, device, channel);
        site.corvex->PostCommand(&request);
        EXPECT_TRUE(site.WaitFor(LOGIC_CMD_FACE_DETECT_START, before + 1));
        return site.Last(LOGIC_CMD_FACE_DETECT_START);
    }

    SiteFixture site;
};

TEST_F(FaceDetection, OnlyAPlayingChannelOfAnOnlineDeviceStarts)
{
    EXPECT_NE(Start("1001", 3).value, 0) << "not playing";
    EXPECT_NE(Start("1001", 40).value, 0) << "no such channel";
    EXPECT_NE(Start("9999", 0).value, 0) << "no such device";
    // Comes after the other refusals because the device stays off line for the rest of the test.
    // Channel 2 was playing until now, so the connection is the one thing missing.
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1001", 0), 0);
    EXPECT_NE(Start("1001", 2).value, 0) << "off line";
    // Faces come every few seconds, so ten seconds would show a detection that had started in
    // spite of its refusal.
    PlatformClock::RunFor(10000, 100);
    EXPECT_EQ(site.Count(LOGIC_CMD_FACE_RESULT), 0);
}

TEST_F(FaceDetection, FacesArriveAsPicturesUntilTheStop)
{
    const LogicCommand answer = Start("1001", 2);
    ASSERT_EQ(answer.value, 0);
    EXPECT_EQ(answer.channel, 2);
    EXPECT_STREQ(answer.deviceId, "1001");
    // Narrowed to 32 bits because the stop request sends it back in value, and the faces are
    // compared in the same width.
    const std::int32_t detection = static_cast<std::int32_t>(answer.wide40);
    EXPECT_NE(detection, 0);
    EXPECT_TRUE(site.corvex->GetWindowChannelFlag("1001", 2, kWindow)) << "the pane's face flag";
    // The flag belongs to one pane: another window id with the same device and channel reads
    // false.
    EXPECT_FALSE(site.corvex->GetWindowChannelFlag("1001", 2, kWindow + 1));

    ASSERT_TRUE(site.WaitFor(LOGIC_CMD_FACE_RESULT, 3));
    std::vector<std::string> paths;
    for (const LogicCommand& face : site.TakeEvents()) {
        if (face.code != LOGIC_CMD_FACE_RESULT)
            continue;
        EXPECT_EQ(face.value, 0);
        EXPECT_EQ(face.channel, 2);
        EXPECT_EQ(static_cast<std::int32_t>(face.wide40), detection);
        EXPECT_STREQ(face.deviceId, "1001");
        EXPECT_EQ(face.part1, 96);
        EXPECT_EQ(face.part2, 112);
        // The face's time is in Unix seconds. Three faces were awaited before the events are read,
        // so the earlier ones are some seconds old, which the tolerance of ten allows.
        EXPECT_NEAR(face.word24, PlatformClock::NowUnixMs() / 1000, 10);
        const std::string path(face.secondText);
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        // The 54 bytes of bitmap headers plus 112 rows of 96 * 3 = 288 bytes, 32310 in all. 288 is
        // a multiple of four, so the rows need no padding.
        EXPECT_EQ(std::filesystem::file_size(path), 54u + 96u * 3u * 112u);
        char magic[2] = {};
        std::ifstream(path, std::ios::binary).read(magic, 2);
        EXPECT_EQ(std::string(magic, 2), "BM");
        paths.push_back(path);
    }
    ASSERT_GE(paths.size(), 3u);
    EXPECT_NE(paths[0], paths[1]) << "each face its own picture";

    // The view's stop carries the detection value; nothing comes after it.
    LogicCommand stop = FaceRequest(LOGIC_CMD_FACE_DETECT_STOP, detection, "1001", 2);
    site.corvex->PostCommand(&stop);
    ASSERT_TRUE(site.WaitFor(LOGIC_CMD_FACE_DETECT_STOP));
    EXPECT_EQ(site.Last(LOGIC_CMD_FACE_DETECT_STOP).value, 0);
    EXPECT_FALSE(site.corvex->GetWindowChannelFlag("1001", 2, kWindow));
    // Counted after the stop was answered. Ten more seconds must leave the number unchanged.
    const int faces = site.Count(LOGIC_CMD_FACE_RESULT);
    PlatformClock::RunFor(10000, 100);
    EXPECT_EQ(site.Count(LOGIC_CMD_FACE_RESULT), faces);
}

TEST_F(FaceDetection, ANewStartReplacesTheDetectionAndAnOfflineDeviceSeesNoFaces)
{
    const std::int32_t first = static_cast<std::int32_t>(Start("1001", 2).wide40);
    // Starts again without a stop in between. The new detection takes over under a new value, and
    // faces with the old value must not turn up afterwards.
    const std::int32_t second = static_cast<std::int32_t>(Start("1001", 2).wide40);
    EXPECT_NE(first, second);
    ASSERT_TRUE(site.WaitFor(LOGIC_CMD_FACE_RESULT, 2));
    for (const LogicCommand& face : site.TakeEvents())
        if (face.code == LOGIC_CMD_FACE_RESULT) {
            EXPECT_EQ(static_cast<std::int32_t>(face.wide40), second) << "only the running detection reports";
        }

    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1001", 0), 0);
    PlatformClock::RunFor(10000, 100);
    site.Settle();
    int faces = 0;
    for (const LogicCommand& event : site.TakeEvents())
        faces += event.code == LOGIC_CMD_FACE_RESULT ? 1 : 0;
    // A face may already be under way when the device drops, hence one is accepted. A detection
    // that went on would deliver more in ten seconds.
    EXPECT_LE(faces, 1) << "at most one face was on its way";
}

}  // namespace
