/*
 * Plays simulated cameras into registered video surfaces and checks both results of a request: the
 * event that answers it and the picture that reaches the pane. The LiveVideo fixture registers one
 * visible surface of 64 x 48; a test then makes its own SiteFixture, logs in, posts 201 to open or
 * 203 to close a stream, and runs the platform clock until frames arrive. Since the site is local
 * to the test body, it is destroyed before TearDown unregisters the surface. Pictures are read
 * back through ReadVideoFrame and compared as pixels, as frame sequence numbers or as average
 * light, and the last tests cover the colour arithmetic and the electronic zoom.
 */
#include <gtest/gtest.h>

#include "SiteFixture.h"
#include "corvex/LogicCommand.h"
#include "video/VideoSurface.h"
#include "../../sim/VideoColour.h"

namespace {

constexpr int kLiveWindow = 0x2301;

class LiveVideo : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVideoSurface(WindowFromId(kLiveWindow), [this] { ++invalidations; });
        // The last argument is the pane's visibility; HiddenPaneCostsNothing switches it to false.
        SetVideoSurfaceTarget(WindowFromId(kLiveWindow), 64, 48, true);
    }
    void TearDown() override { UnregisterVideoSurface(WindowFromId(kLiveWindow)); }

    // Copies the pixels inside the callback, so that two pictures taken at different times can be
    // compared. The stride counts pixels, not bytes, and the result stays empty when the pane has
    // no picture.
    std::vector<std::uint32_t> Picture()
    {
        std::vector<std::uint32_t> copy;
        ReadVideoFrame(WindowFromId(kLiveWindow), [&](const VideoFrame& f) {
            copy.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.stride) * f.height);
        });
        return copy;
    }

    // Gives 0 when the pane has no picture. The tests use this both to wait for the first frame
    // and to show that a closed or waiting stream draws nothing.
    std::uint64_t Sequence()
    {
        std::uint64_t sequence = 0;
        ReadVideoFrame(WindowFromId(kLiveWindow), [&](const VideoFrame& f) { sequence = f.sequence; });
        return sequence;
    }

    // Atomic so that the surface's callback may count from a thread other than the test's.
    std::atomic<int> invalidations{0};
};

}  // namespace

TEST_F(LiveVideo, OpenAnswers201AndFramesOfThePaneSizeChangeOverTime)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    LogicCommand open = SiteFixture::VideoCommand(201, kLiveWindow, "1001", 2);
    // A zero here means the stream is not opened ahead and may draw at once.
    open.part1 = 0;
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(site.WaitFor(201));
    LogicCommand answer = site.Last(201);
    EXPECT_EQ(answer.value, 0);
    EXPECT_EQ(answer.wide40, kLiveWindow);
    EXPECT_EQ(answer.channel, 2);
    EXPECT_EQ(answer.kind, 1);
    EXPECT_STREQ(answer.deviceId, "1001");

    // Waits for the second frame, in steps of 10 ms for at most 2000 ms of platform time.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Sequence() >= 2; }, 10, 2000));
    int width = 0;
    ReadVideoFrame(WindowFromId(kLiveWindow), [&](const VideoFrame& f) { width = f.width; });
    EXPECT_EQ(width, 64);
    std::vector<std::uint32_t> first = Picture();
    PlatformClock::RunFor(1000, 10);
    EXPECT_NE(Picture(), first) << "the picture moves";
    EXPECT_GT(invalidations.load(), 0);

    EXPECT_TRUE(site.corvex->IsChannelStreamOpen("1001", 2, 1));
    // The last argument selects the stream: 1 is the main stream opened here, 0 the sub-stream,
    // which nobody opened.
    EXPECT_FALSE(site.corvex->IsChannelStreamOpen("1001", 2, 0));
    EXPECT_FALSE(site.corvex->GetWindowChannelFlag("1001", 2, kLiveWindow)) << "the face flag: no face detection runs";
}

TEST_F(LiveVideo, StreamsAreListedPerWindowPerChannelAndInAll)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    // The request numbers the streams the other way round from the library's lists: its last
    // argument is 0 for the main stream and 1 for the sub-stream, but the sub-stream is listed
    // with a low byte of 0.
    LogicCommand main = SiteFixture::VideoCommand(201, kLiveWindow, "1002", 4, 0);
    LogicCommand sub = SiteFixture::VideoCommand(201, kLiveWindow + 1, "1002", 4, 1);
    // A kind of its own, so that the purpose mask in the list can be traced to this request.
    sub.kind = 4;
    site.corvex->PostCommand(&main);
    site.corvex->PostCommand(&sub);
    ASSERT_TRUE(site.WaitFor(201, 2));

    LogicStreamInfo* list = nullptr;
    int count = -1;
    ASSERT_EQ(site.corvex->GetWindowStreams(kLiveWindow + 1, &list, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0].deviceId, "1002");
    EXPECT_EQ(list[0].channel, 4);
    EXPECT_EQ(list[0].stream & 0xFF, 0) << "sub-stream";
    EXPECT_EQ(list[0].windowId, kLiveWindow + 1);
    EXPECT_EQ(list[0].state, 1);
    EXPECT_EQ(list[0].purposeMask, 4);
    // The list belongs to the caller, who frees it before the pointer is used for the next query.
    DeleteMemory(list);

    // With 1 the query counts both streams of the channel, with 0 a single one.
    ASSERT_EQ(site.corvex->GetChannelStreams("1002", 4, 1, &list, &count), 0);
    EXPECT_EQ(count, 2);
    DeleteMemory(list);
    ASSERT_EQ(site.corvex->GetChannelStreams("1002", 4, 0, &list, &count), 0);
    EXPECT_EQ(count, 1);
    DeleteMemory(list);
    // A channel without streams gives a result of 1 and a count of 0, whereas a window without
    // streams, queried further down, gives 0 with a count of 0. Callers can't treat the two
    // results alike.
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
    LogicCommand open = SiteFixture::VideoCommand(201, kLiveWindow, "1003", 0);
    site.corvex->PostCommand(&open);
    // Waits for a real picture first; otherwise the empty pane at the end would prove nothing
    // about the close.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Sequence() >= 1; }, 10, 2000));
    LogicCommand close = SiteFixture::VideoCommand(203, kLiveWindow, "1003", 0);
    site.corvex->PostCommand(&close);
    ASSERT_TRUE(site.WaitFor(203));
    EXPECT_EQ(site.Last(203).value, 0);
    EXPECT_EQ(site.Last(203).wide40, kLiveWindow);
    // Taken after the close was answered, so one more frame rendered from here on is a failure.
    std::uint64_t frames = CorvexFramesRendered(site.corvex);
    PlatformClock::RunFor(500, 10);
    EXPECT_EQ(CorvexFramesRendered(site.corvex), frames);
    EXPECT_EQ(Sequence(), 0u) << "the pane has no picture any more";
    EXPECT_FALSE(site.corvex->IsChannelStreamOpen("1003", 0, 1));
}

// A stream opened ahead (pre-open flag) waits unseen: the pane goes on showing what it showed,
// also nothing, until an open without the flag names the stream; a close with the flag keeps the
// pane's last picture for the stream that replaces it.
TEST_F(LiveVideo, AStreamOpenedAheadDrawsNothingUntilItIsOpenedToShow)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    // A task's open or close in the pane, with or without the flag; the result it got.
    auto send = [&](int code, const char* device, int ahead) {
        LogicCommand record = SiteFixture::VideoCommand(code, kLiveWindow, device, 0);
        record.kind = 4;
        record.part1 = ahead;
        // Clears the list so that the answer read below belongs to this request. A missing answer
        // gives -1, which fails the comparisons with 0.
        site.ClearEvents();
        site.corvex->PostCommand(&record);
        return site.WaitFor(code) ? site.Last(code).value : -1;
    };
    ASSERT_EQ(send(201, "1003", 1), 0);
    PlatformClock::RunFor(1000, 10);
    EXPECT_EQ(Sequence(), 0u) << "opened ahead into an empty pane";

    ASSERT_EQ(send(201, "1003", 0), 0);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Sequence() >= 2; }, 10, 2000)) << "shown once opened to show";
    LogicStreamInfo* list = nullptr;
    int count = -1;
    ASSERT_EQ(site.corvex->GetWindowStreams(kLiveWindow, &list, &count), 0);
    EXPECT_EQ(count, 1) << "the stream opened ahead is the one shown, not a second one";
    DeleteMemory(list);

    // The pane's next camera, opened ahead, leaves the shown one alone.
    ASSERT_EQ(send(201, "1005", 1), 0);
    // An opening ahead must not disturb the camera on show: its sequence has to go on growing
    // while the other waits.
    const std::uint64_t before = Sequence();
    PlatformClock::RunFor(1000, 10);
    EXPECT_GT(Sequence(), before) << "the shown camera still plays";
    // Compared for equality after the close, so 1003 may not draw another frame between this copy
    // and its closing.
    const std::vector<std::uint32_t> last = Picture();
    // The switch: the shown one closed with the flag, then the next opened to show.
    ASSERT_EQ(send(203, "1003", 1), 0);
    PlatformClock::RunFor(500, 10);
    EXPECT_EQ(Picture(), last) << "the last picture stays, and the next camera waits for its open";
    ASSERT_EQ(send(201, "1005", 0), 0);
    // Only now may the pane change. As 1003 is closed, a different picture has to come from 1005.
    EXPECT_TRUE(PlatformClock::AdvanceUntil([&] { return Picture() != last; }, 10, 2000)) << "the next camera shows";
}

TEST_F(LiveVideo, HiddenPaneCostsNothing)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    // Hidden before the stream is opened, so not even a first frame may be rendered. The open
    // itself is still answered.
    SetVideoSurfaceTarget(WindowFromId(kLiveWindow), 64, 48, false);
    LogicCommand open = SiteFixture::VideoCommand(201, kLiveWindow, "1001", 0);
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(site.WaitFor(201));
    PlatformClock::RunFor(500, 10);
    EXPECT_EQ(CorvexFramesRendered(site.corvex), 0u);
    // Showing the pane is enough to start the rendering; the stream needs no second open.
    SetVideoSurfaceTarget(WindowFromId(kLiveWindow), 64, 48, true);
    EXPECT_TRUE(PlatformClock::AdvanceUntil([&] { return CorvexFramesRendered(site.corvex) > 0; }, 10, 1000));
}

TEST_F(LiveVideo, FailedOpensGiveTheirResultCodes)
{
    SiteFixture site("[Site]\nLively=0\nLoginDelay=0\nConnectDelay=0\n[Device 1006]\nOnline=0\n");
    // Posted before the login on purpose. It must be answered with a code instead of being held
    // back until the session exists.
    LogicCommand early = SiteFixture::VideoCommand(201, kLiveWindow, "1001", 0);
    site.corvex->PostCommand(&early);
    ASSERT_TRUE(site.WaitFor(201));
    EXPECT_EQ(site.Last(201).value, 428) << "no session before login";
    ASSERT_TRUE(site.LoginAndConnect());
    // Each row breaks one condition: the device's connection, the channel's range, the device's
    // existence or the window. The 0x81... codes are cast because the event's value is signed.
    const struct {
        const char* device;
        int channel;
        int window;
        int expected;
    } cases[] = {
        {"1006", 0, kLiveWindow, static_cast<int>(0x8100000E)},  // off line
        {"1001", 8, kLiveWindow, 431},                           // the DVR has channels 0..7
        {"1003", 1, kLiveWindow, 431},                           // a camera has only channel 0
        {"9999", 0, kLiveWindow, 432},
        {"1001", 0, 0, static_cast<int>(0x81000004)},
    };
    for (const auto& c : cases) {
        site.ClearEvents();
        LogicCommand open = SiteFixture::VideoCommand(201, c.window, c.device, c.channel);
        site.corvex->PostCommand(&open);
        ASSERT_TRUE(site.WaitFor(201));
        EXPECT_EQ(site.Last(201).value, c.expected) << c.device << " channel " << c.channel;
    }
    // None of the refused opens may leave a stream behind, not even the one sent before the login.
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
    LogicCommand open = SiteFixture::VideoCommand(201, kLiveWindow, "1001", 0);
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(site.WaitFor(201));
    site.ClearEvents();
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1001", 0), 0);
    ASSERT_TRUE(site.WaitFor(209));
    EXPECT_EQ(site.Last(403).value, 0);
    EXPECT_EQ(site.Last(209).value, 1);
    EXPECT_EQ(site.Last(209).wide40, kLiveWindow);
    std::uint64_t frames = CorvexFramesRendered(site.corvex);
    PlatformClock::RunFor(300, 10);
    EXPECT_EQ(CorvexFramesRendered(site.corvex), frames);
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1001", 1), 0);
    // The second 209 is the resume, with value 2 after the pause's 1. The stream comes back
    // without another open.
    ASSERT_TRUE(site.WaitFor(209, 2));
    EXPECT_EQ(site.Last(403).value, 1);
    EXPECT_EQ(site.Last(209).value, 2);
    EXPECT_TRUE(PlatformClock::AdvanceUntil([&] { return CorvexFramesRendered(site.corvex) > frames; }, 10, 1000));
    // The search text includes the line break, so a longer operation name with the same beginning
    // doesn't match.
    bool logged = false;
    for (const std::string& text : site.Logs())
        logged |= text.find("Op=RealPlay_StreamBreak\n") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(LiveVideo, SnapshotOfAPaneIsWrittenAsABitmap)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    LogicCommand open = SiteFixture::VideoCommand(201, kLiveWindow, "1001", 0);
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Sequence() >= 1; }, 10, 2000));
    std::string path = (site.folder / "shot.bmp").string();
    ASSERT_EQ(site.corvex->CapturePlaybackPicture(kLiveWindow, path.c_str()), 0);
    // The 54 bytes of headers plus 48 rows of 64 * 3 = 192 bytes, 9270 in all. The size is the
    // pane's, and 192 is a multiple of four, so there is no row padding.
    EXPECT_EQ(std::filesystem::file_size(path), 54u + 64u * 3u * 48u);
    EXPECT_EQ(site.corvex->CapturePlaybackPicture(0x7777, path.c_str()), -1);
}

TEST_F(LiveVideo, VideoColourIsOnTheDialogScaleAndMovesThePicture)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    // Starts at -1, outside the scale, so a value that was not filled in is noticed. The neutral
    // setting is 50 for all four.
    int values[4] = {-1, -1, -1, -1};
    ASSERT_EQ(site.corvex->GetVideoColor("1001", 2, &values[0], &values[1], &values[2], &values[3]), 0);
    EXPECT_EQ(std::vector<int>(values, values + 4), (std::vector<int>{50, 50, 50, 50}));
    // The scale runs from 0 to 100. A single value outside it, 101 or -1, makes the whole call
    // fail, as does an unknown device.
    EXPECT_EQ(site.corvex->SetVideoColor("1001", 2, 101, 50, 50, 50), -1);
    EXPECT_EQ(site.corvex->SetVideoColor("1001", 2, 50, -1, 50, 50), -1);
    EXPECT_EQ(site.corvex->SetVideoColor("nobody", 2, 50, 50, 50, 50), -1);

    LogicCommand open = SiteFixture::VideoCommand(201, kLiveWindow, "1001", 2);
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(site.WaitFor(201));
    // The moving parts of the pattern change too: compare the picture's average light instead.
    auto light = [&] {
        const std::uint64_t seen = Sequence();
        // Waits two frames beyond the one on show, as the next one may still have been drawn with
        // the earlier setting: from sequence 7 it goes on at 9.
        EXPECT_TRUE(PlatformClock::AdvanceUntil([&] { return Sequence() > seen + 1; }, 10, 2000));
        double sum = 0;
        ReadVideoFrame(WindowFromId(kLiveWindow), [&](const VideoFrame& f) {
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x) {
                    const std::uint32_t p = f.pixels[y * f.stride + x];
                    // Adds up red, green and blue. The shifts bind tighter than the masks, so each
                    // channel is moved down before it is cut to eight bits.
                    sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
                }
        });
        return sum;
    };
    const double neutral = light();
    ASSERT_EQ(site.corvex->SetVideoColor("1001", 2, 80, 50, 50, 50), 0);
    // The pattern moves between the measurements, so the light must change by a fifth to count,
    // more than a plain comparison would ask.
    EXPECT_GT(light(), neutral * 1.2) << "brighter";
    ASSERT_EQ(site.corvex->SetVideoColor("1001", 2, 20, 50, 50, 50), 0);
    EXPECT_LT(light(), neutral * 0.8) << "darker";
    ASSERT_EQ(site.corvex->GetVideoColor("1001", 2, &values[0], &values[1], &values[2], &values[3]), 0);
    EXPECT_EQ(values[0], 20);
}

TEST(VideoColour, AdjustsPixelsAndLeavesANeutralPictureAlone)
{
    // The first pixel has red 128, green 64 and blue 32; black and white stand for the two ends of
    // the range.
    std::uint32_t pixels[3] = {0xFF804020u, 0xFF000000u, 0xFFFFFFFFu};
    VideoFrame frame{pixels, 3, 1, 3, 1, 3, 1};
    corvex::ApplyVideoColour(frame, corvex::VideoColour{});
    EXPECT_EQ(pixels[0], 0xFF804020u);

    corvex::ApplyVideoColour(frame, corvex::VideoColour{50, 50, 0, 50});
    // All three channels become (128 + 64 + 32) / 3 = 74, which is 0x4A, and the alpha byte stays
    // as it was.
    EXPECT_EQ(pixels[0], 0xFF4A4A4Au) << "no saturation: the pixel's grey";
    EXPECT_EQ(pixels[2], 0xFFFFFFFFu);

    std::uint32_t dark = 0xFF101010u;
    VideoFrame one{&dark, 1, 1, 1, 1, 1, 1};
    corvex::ApplyVideoColour(one, corvex::VideoColour{100, 50, 50, 50});
    // Each channel goes from 0x10 = 16 to 16 + 128 = 144, which is 0x90.
    EXPECT_EQ(dark, 0xFF909090u) << "full brightness adds 128";

    std::uint32_t red = 0xFFFF0000u;
    VideoFrame turned{&red, 1, 1, 1, 1, 1, 1};
    // Integer division makes this 50 + 16 + 1 = 67, so 17 steps above neutral. The check asks just
    // for more green than red, not for an exact colour.
    corvex::ApplyVideoColour(turned, corvex::VideoColour{50, 50, 50, 50 + 50 / 3 + 1});
    EXPECT_GT(red >> 8 & 0xFF, red >> 16 & 0xFF) << "a third of a turn makes red green";
}

namespace {

// Equals kLiveWindow + 1, which the stream list test uses as a plain window id without registering
// a surface for it.
constexpr int kLiveZoomWindow = 0x2302;

// Does for a given pane what the fixture's Picture does for its own, as the zoom test has to read
// two panes.
std::vector<std::uint32_t> PictureOf(int window)
{
    std::vector<std::uint32_t> copy;
    ReadVideoFrame(WindowFromId(window), [&](const VideoFrame& f) {
        copy.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.stride) * f.height);
    });
    return copy;
}

// Puts four 32-bit numbers into a block of library memory and returns its handle, because the
// record's part1 holds 32 bits and not a pointer. The block stays the caller's: it is freed with
// TakeHeapPart and DeleteMemory, either at once or when the event brings it back.
std::int32_t RectBlock(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    auto* rect = static_cast<std::int32_t*>(NewMemory(16));
    rect[0] = left, rect[1] = top, rect[2] = right, rect[3] = bottom;
    std::int32_t handle = 0;
    AttachHeapPart(handle, rect);
    return handle;
}

// 217 as the zoom window sends it: source window, zoom window, rectangle, on or off.
LogicCommand SwitchZoom(std::int32_t rect, bool on)
{
    LogicCommand record = MakeLogicCommand(217);
    record.value = kLiveWindow;
    record.channel = kLiveZoomWindow;
    record.part1 = rect;
    record.wide40 = on ? 1 : 0;
    std::strcpy(record.deviceId, "1001");
    return record;
}

}  // namespace

TEST_F(LiveVideo, ElectronicZoomStretchesTheRegionOverTheZoomPaneAndCopiesEveryRectangleAtOnce)
{
    // The zoom pane is a second surface that the fixture knows nothing about, so this test also
    // unregisters it itself at the end.
    RegisterVideoSurface(WindowFromId(kLiveZoomWindow), [] {});
    SetVideoSurfaceTarget(WindowFromId(kLiveZoomWindow), 64, 48, true);
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    LogicCommand open = SiteFixture::VideoCommand(201, kLiveWindow, "1001", 2);
    open.part1 = 0;
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(site.WaitFor(201));
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Sequence() >= 1; }, 10, 2000));

    // The sender frees its rectangle as soon as the request is posted: the library read it then.
    const int baseline = CorvexLiveMemoryBlocks();
    // The lower right quarter of the 64 x 48 picture: 32 x 24 pixels, stretched by two to fill the
    // zoom pane.
    std::int32_t rect = RectBlock(32, 24, 64, 48);
    LogicCommand on = SwitchZoom(rect, true);
    site.corvex->PostCommand(&on);
    DeleteMemory(TakeHeapPart(rect));
    EXPECT_EQ(CorvexLiveMemoryBlocks(), baseline);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return !PictureOf(kLiveZoomWindow).empty(); }, 10, 2000));
    // Both pictures of one frame: the stream draws the zoom right after its own picture.
    PlatformClock::RunFor(300, 10);
    std::vector<std::uint32_t> source, zoom;
    // The two panes are read one after the other, and a new frame may come in between. The pair is
    // taken again until the zoom's first pixel equals the source's pixel at column 32, row 24, at
    // most 20 times. The zoom already has a picture here, so indexing it is valid.
    for (int attempt = 0; attempt < 20 && (source.empty() || zoom[0] != source[24 * 64 + 32]); ++attempt) {
        source = PictureOf(kLiveWindow);
        zoom = PictureOf(kLiveZoomWindow);
    }
    ASSERT_EQ(zoom.size(), 64u * 48);
    int matching = 0, sampled = 0;
    // Samples 10 rows by 10 columns, 100 pixels, of which more than 90 must match. Zoom pixel (14,
    // 10), for example, must equal source pixel (32 + 7, 24 + 5) = (39, 29).
    for (int y = 0; y < 48; y += 5)
        for (int x = 0; x < 64; x += 7, ++sampled)
            matching += zoom[y * 64 + x] == source[(24 + y / 2) * 64 + 32 + x / 2];
    EXPECT_GT(matching, sampled * 9 / 10) << "the lower right quarter, twice as large";

    // 216 moves the region and comes back with its block, for the sender to free.
    LogicCommand move = MakeLogicCommand(216);
    move.kind = 32;
    move.value = kLiveWindow;
    move.channel = 2;
    // The new region is 16 x 12 pixels at the upper left, so the stretch is now fourfold. This
    // block is not freed after the post, unlike the one sent with 217, because the answer returns
    // it.
    move.part1 = RectBlock(0, 0, 16, 12);
    move.wide40 = kLiveZoomWindow;
    std::strcpy(move.deviceId, "1001");
    site.corvex->PostCommand(&move);
    ASSERT_TRUE(site.WaitFor(216));
    LogicCommand moved = site.Last(216);
    auto* back = static_cast<std::int32_t*>(TakeHeapPart(moved.part1));
    ASSERT_NE(back, nullptr) << "the 216 block comes back";
    EXPECT_EQ(back[2], 16);
    DeleteMemory(back);
    EXPECT_EQ(moved.wide40, kLiveZoomWindow);
    PlatformClock::RunFor(300, 10);
    for (int attempt = 0; attempt < 20; ++attempt) {
        source = PictureOf(kLiveWindow);
        zoom = PictureOf(kLiveZoomWindow);
        // At fourfold size the zoom's last pixel (63, 47) comes from source pixel (63 / 4, 47 / 4)
        // = (15, 11). The loop repeats the reading for a pair from one frame, as above.
        if (zoom[47 * 64 + 63] == source[11 * 64 + 15])
            break;
    }
    EXPECT_EQ(zoom[47 * 64 + 63], source[11 * 64 + 15]);

    // 217 off stops the drawing; closing the zoom pane (203, kind 32) clears it.
    LogicCommand off = SwitchZoom(0, false);
    site.corvex->PostCommand(&off);
    // Lets a frame that was still on its way finish before the picture is taken as the frozen one.
    PlatformClock::RunFor(300, 10);
    const std::vector<std::uint32_t> frozen = PictureOf(kLiveZoomWindow);
    PlatformClock::RunFor(500, 10);
    EXPECT_EQ(PictureOf(kLiveZoomWindow), frozen) << "switched off, the zoom pane keeps its last picture";
    // Names the zoom pane and not the source window, so the source stream must go on playing.
    LogicCommand close = SiteFixture::VideoCommand(203, kLiveZoomWindow, "1001", 2);
    close.kind = 32;
    site.corvex->PostCommand(&close);
    ASSERT_TRUE(site.WaitFor(203));
    EXPECT_TRUE(PictureOf(kLiveZoomWindow).empty());
    EXPECT_FALSE(PictureOf(kLiveWindow).empty()) << "the source plays on";
    // Both rectangles have been freed by now, so neither switching, moving nor closing the zoom
    // may have kept a block.
    EXPECT_EQ(CorvexLiveMemoryBlocks(), baseline);
    UnregisterVideoSurface(WindowFromId(kLiveZoomWindow));
}
