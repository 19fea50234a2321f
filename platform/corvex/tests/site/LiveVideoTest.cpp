#include <gtest/gtest.h>

#include "SiteFixture.h"
#include "video/VideoSurface.h"
#include "../../sim/VideoColour.h"

namespace {

constexpr int kWindow = 0x2301;

class LiveVideo : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVideoSurface(WindowFromId(kWindow), [this] { ++invalidations; });
        SetVideoSurfaceTarget(WindowFromId(kWindow), 64, 48, true);
    }
    void TearDown() override { UnregisterVideoSurface(WindowFromId(kWindow)); }

    std::vector<std::uint32_t> Picture()
    {
        std::vector<std::uint32_t> copy;
        ReadVideoFrame(WindowFromId(kWindow), [&](const VideoFrame& f) {
            copy.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.stride) * f.height);
        });
        return copy;
    }

    std::uint64_t Sequence()
    {
        std::uint64_t sequence = 0;
        ReadVideoFrame(WindowFromId(kWindow), [&](const VideoFrame& f) { sequence = f.sequence; });
        return sequence;
    }

    std::atomic<int> invalidations{0};
};

}  // namespace

TEST_F(LiveVideo, OpenAnswers201AndFramesOfThePaneSizeChangeOverTime)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    LogicCommand open = SiteFixture::VideoCommand(201, kWindow, "1001", 2);
    open.part1 = 0;
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(site.WaitFor(201));
    LogicCommand answer = site.Last(201);
    EXPECT_EQ(answer.value, 0);
    EXPECT_EQ(answer.wide40, kWindow);
    EXPECT_EQ(answer.channel, 2);
    EXPECT_EQ(answer.kind, 1);
    EXPECT_STREQ(answer.deviceId, "1001");

    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Sequence() >= 2; }, 10, 2000));
    int width = 0;
    ReadVideoFrame(WindowFromId(kWindow), [&](const VideoFrame& f) { width = f.width; });
    EXPECT_EQ(width, 64);
    std::vector<std::uint32_t> first = Picture();
    PlatformClock::RunFor(1000, 10);
    EXPECT_NE(Picture(), first) << "the picture moves";
    EXPECT_GT(invalidations.load(), 0);

    EXPECT_TRUE(site.corvex->IsChannelStreamOpen("1001", 2, 1));
    EXPECT_FALSE(site.corvex->IsChannelStreamOpen("1001", 2, 0));
    EXPECT_TRUE(site.corvex->GetWindowChannelFlag("1001", 2, kWindow));
}

TEST_F(LiveVideo, StreamsAreListedPerWindowPerChannelAndInAll)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    LogicCommand main = SiteFixture::VideoCommand(201, kWindow, "1002", 4, 0);
    LogicCommand sub = SiteFixture::VideoCommand(201, kWindow + 1, "1002", 4, 1);
    sub.kind = 4;
    site.corvex->PostCommand(&main);
    site.corvex->PostCommand(&sub);
    ASSERT_TRUE(site.WaitFor(201, 2));

    LogicStreamInfo* list = nullptr;
    int count = -1;
    ASSERT_EQ(site.corvex->GetWindowStreams(kWindow + 1, &list, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0].deviceId, "1002");
    EXPECT_EQ(list[0].channel, 4);
    EXPECT_EQ(list[0].stream & 0xFF, 0) << "sub-stream";
    EXPECT_EQ(list[0].windowId, kWindow + 1);
    EXPECT_EQ(list[0].state, 1);
    EXPECT_EQ(list[0].purposeMask, 4);
    DeleteMemory(list);

    ASSERT_EQ(site.corvex->GetChannelStreams("1002", 4, 1, &list, &count), 0);
    EXPECT_EQ(count, 2);
    DeleteMemory(list);
    ASSERT_EQ(site.corvex->GetChannelStreams("1002", 4, 0, &list, &count), 0);
    EXPECT_EQ(count, 1);
    DeleteMemory(list);
    EXPECT_EQ(site.corvex->GetChannelStreams("1002", 5, 1, &list, &count), 1);
    EXPECT_EQ(count, 0);
    DeleteMemory(list);
    ASSERT_EQ(site.corvex->GetAllStreams(&list, &count), 0);
    EXPECT_EQ(count, 2);
    DeleteMemory(list);
    ASSERT_EQ(site.corvex->GetWindowStreams(0x7777, &list, &count), 0);
    EXPECT_EQ(count, 0);
    DeleteMemory(list);
}

TEST_F(LiveVideo, CloseAnswers203AndStopsTheFrames)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    LogicCommand open = SiteFixture::VideoCommand(201, kWindow, "1003", 0);
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Sequence() >= 1; }, 10, 2000));
    LogicCommand close = SiteFixture::VideoCommand(203, kWindow, "1003", 0);
    site.corvex->PostCommand(&close);
    ASSERT_TRUE(site.WaitFor(203));
    EXPECT_EQ(site.Last(203).value, 0);
    EXPECT_EQ(site.Last(203).wide40, kWindow);
    std::uint64_t frames = CorvexFramesRendered(site.corvex);
    PlatformClock::RunFor(500, 10);
    EXPECT_EQ(CorvexFramesRendered(site.corvex), frames);
    EXPECT_EQ(Sequence(), 0u) << "the pane has no picture any more";
    EXPECT_FALSE(site.corvex->IsChannelStreamOpen("1003", 0, 1));
}

TEST_F(LiveVideo, HiddenPaneCostsNothing)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    SetVideoSurfaceTarget(WindowFromId(kWindow), 64, 48, false);
    LogicCommand open = SiteFixture::VideoCommand(201, kWindow, "1001", 0);
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(site.WaitFor(201));
    PlatformClock::RunFor(500, 10);
    EXPECT_EQ(CorvexFramesRendered(site.corvex), 0u);
    SetVideoSurfaceTarget(WindowFromId(kWindow), 64, 48, true);
    EXPECT_TRUE(PlatformClock::AdvanceUntil([&] { return CorvexFramesRendered(site.corvex) > 0; }, 10, 1000));
}

TEST_F(LiveVideo, FailedOpensGiveTheirResultCodes)
{
    SiteFixture site("[Site]\nLively=0\nLoginDelay=0\nConnectDelay=0\n[Device 1006]\nOnline=0\n");
    LogicCommand early = SiteFixture::VideoCommand(201, kWindow, "1001", 0);
    site.corvex->PostCommand(&early);
    ASSERT_TRUE(site.WaitFor(201));
    EXPECT_EQ(site.Last(201).value, 428) << "no session before login";
    ASSERT_TRUE(site.LoginAndConnect());
    const struct {
        const char* device;
        int channel;
        int window;
        int expected;
    } cases[] = {
        {"1006", 0, kWindow, static_cast<int>(0x8100000E)},  // off line
        {"1001", 8, kWindow, 431},                            // the DVR has channels 0..7
        {"1003", 1, kWindow, 431},                            // a camera has only channel 0
        {"9999", 0, kWindow, 432},
        {"1001", 0, 0, static_cast<int>(0x81000004)},
    };
    for (const auto& c : cases) {
        site.ClearEvents();
        LogicCommand open = SiteFixture::VideoCommand(201, c.window, c.device, c.channel);
        site.corvex->PostCommand(&open);
        ASSERT_TRUE(site.WaitFor(201));
        EXPECT_EQ(site.Last(201).value, c.expected) << c.device << " channel " << c.channel;
    }
    LogicStreamInfo* list = nullptr;
    int count = -1;
    site.corvex->GetAllStreams(&list, &count);
    EXPECT_EQ(count, 0);
    DeleteMemory(list);
}

TEST_F(LiveVideo, DeviceDroppingOffLinePausesItsStreamsUntilItComesBack)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    LogicCommand open = SiteFixture::VideoCommand(201, kWindow, "1001", 0);
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(site.WaitFor(201));
    site.ClearEvents();
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1001", 0), 0);
    ASSERT_TRUE(site.WaitFor(209));
    EXPECT_EQ(site.Last(403).value, 0);
    EXPECT_EQ(site.Last(209).value, 1);
    EXPECT_EQ(site.Last(209).wide40, kWindow);
    std::uint64_t frames = CorvexFramesRendered(site.corvex);
    PlatformClock::RunFor(300, 10);
    EXPECT_EQ(CorvexFramesRendered(site.corvex), frames);
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1001", 1), 0);
    ASSERT_TRUE(site.WaitFor(209, 2));
    EXPECT_EQ(site.Last(403).value, 1);
    EXPECT_EQ(site.Last(209).value, 2);
    EXPECT_TRUE(PlatformClock::AdvanceUntil([&] { return CorvexFramesRendered(site.corvex) > frames; }, 10, 1000));
    bool logged = false;
    for (const std::string& text : site.Logs())
        logged |= text.find("Op=RealPlay_StreamBreak\n") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(LiveVideo, SnapshotOfAPaneIsWrittenAsABitmap)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    LogicCommand open = SiteFixture::VideoCommand(201, kWindow, "1001", 0);
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Sequence() >= 1; }, 10, 2000));
    std::string path = (site.folder / "shot.bmp").string();
    ASSERT_EQ(site.corvex->CapturePlaybackPicture(kWindow, path.c_str()), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 54u + 64u * 3u * 48u);
    EXPECT_EQ(site.corvex->CapturePlaybackPicture(0x7777, path.c_str()), -1);
}

TEST_F(LiveVideo, VideoColourIsOnTheDialogScaleAndMovesThePicture)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    int values[4] = {-1, -1, -1, -1};
    ASSERT_EQ(site.corvex->GetVideoColor("1001", 2, &values[0], &values[1], &values[2], &values[3]), 0);
    EXPECT_EQ(std::vector<int>(values, values + 4), (std::vector<int>{50, 50, 50, 50}));
    EXPECT_EQ(site.corvex->SetVideoColor("1001", 2, 101, 50, 50, 50), -1);
    EXPECT_EQ(site.corvex->SetVideoColor("1001", 2, 50, -1, 50, 50), -1);
    EXPECT_EQ(site.corvex->SetVideoColor("nobody", 2, 50, 50, 50, 50), -1);

    LogicCommand open = SiteFixture::VideoCommand(201, kWindow, "1001", 2);
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(site.WaitFor(201));
    // The moving parts of the pattern change too: compare the picture's average light instead.
    auto light = [&] {
        const std::uint64_t seen = Sequence();
        EXPECT_TRUE(PlatformClock::AdvanceUntil([&] { return Sequence() > seen + 1; }, 10, 2000));
        double sum = 0;
        ReadVideoFrame(WindowFromId(kWindow), [&](const VideoFrame& f) {
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x) {
                    const std::uint32_t p = f.pixels[y * f.stride + x];
                    sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
                }
        });
        return sum;
    };
    const double neutral = light();
    ASSERT_EQ(site.corvex->SetVideoColor("1001", 2, 80, 50, 50, 50), 0);
    EXPECT_GT(light(), neutral * 1.2) << "brighter";
    ASSERT_EQ(site.corvex->SetVideoColor("1001", 2, 20, 50, 50, 50), 0);
    EXPECT_LT(light(), neutral * 0.8) << "darker";
    ASSERT_EQ(site.corvex->GetVideoColor("1001", 2, &values[0], &values[1], &values[2], &values[3]), 0);
    EXPECT_EQ(values[0], 20);
}

TEST(VideoColour, AdjustsPixelsAndLeavesANeutralPictureAlone)
{
    std::uint32_t pixels[3] = {0xFF804020u, 0xFF000000u, 0xFFFFFFFFu};
    VideoFrame frame{pixels, 3, 1, 3, 1, 3, 1};
    corvex::ApplyVideoColour(frame, corvex::VideoColour{});
    EXPECT_EQ(pixels[0], 0xFF804020u);

    corvex::ApplyVideoColour(frame, corvex::VideoColour{50, 50, 0, 50});
    EXPECT_EQ(pixels[0], 0xFF4A4A4Au) << "no saturation: the pixel's grey";
    EXPECT_EQ(pixels[2], 0xFFFFFFFFu);

    std::uint32_t dark = 0xFF101010u;
    VideoFrame one{&dark, 1, 1, 1, 1, 1, 1};
    corvex::ApplyVideoColour(one, corvex::VideoColour{100, 50, 50, 50});
    EXPECT_EQ(dark, 0xFF909090u) << "full brightness adds 128";

    std::uint32_t red = 0xFFFF0000u;
    VideoFrame turned{&red, 1, 1, 1, 1, 1, 1};
    corvex::ApplyVideoColour(turned, corvex::VideoColour{50, 50, 50, 50 + 50 / 3 + 1});
    EXPECT_GT(red >> 8 & 0xFF, red >> 16 & 0xFF) << "a third of a turn makes red green";
}
