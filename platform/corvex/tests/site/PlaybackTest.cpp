/*
 * Posts playback commands to a logged-in site and checks the answer record, the playback state
 * read back and the pixels on the pane. Two helpers build the requests, and Ask sends one and
 * waits for the answer of the same code. The tests then run the clock by hand, so record time
 * moves by known amounts. A play has to succeed before pause, seek, stop, clip or zoom can work on
 * its window. Record times are Unix seconds in the commands but milliseconds in the state read
 * back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SiteFixture.h"
#include "corvex/LogicCommand.h"
#include "recording/RecordingFile.h"
#include "recording/TestPattern.h"
#include "velamplayer/VelaMPlayer.h"
#include "video/VideoSurface.h"
#include "win/Handles.h"

namespace {

constexpr int kPlaybackWindow = 0x2401;
constexpr int kPlaybackZoomWindow = 0x2402;
constexpr std::int64_t kRecordBegin = 1699869600;  // 2023-11-13 10:00:00 UTC
constexpr std::uint32_t kKeyWord = (7u << 16) | 321u;  // file id 7, request id 321

// Builds the record a play request carries, in the shape a search would list it. The times are
// narrowed to 32 bits, which kRecordBegin plus an hour still fits.
LogicRecordFile RecordOf(std::int64_t begin, std::int64_t end)
{
    // Zeroes the whole struct, because PlayRequest copies it byte for byte and unset fields would
    // otherwise carry stray values.
    LogicRecordFile file{};
    file.source = 2;
    file.recordType = 6;
    file.beginTime = static_cast<std::int32_t>(begin);
    file.endTime = static_cast<std::int32_t>(end);
    std::strcpy(file.vendorCode, "dahua");
    std::strcpy(file.fileName, "2023-11-13/ch03/10.00.00-11.00.00[T6].dav");
    return file;
}

// A start of 0 plays from the beginning of the file; other values are Unix seconds inside it.
// Channels count from 0, so the default 2 is the one drawn as CH03.
LogicCommand PlayRequest(const LogicRecordFile& file, std::int64_t start, const char* device = "1001", int channel = 2,
                         int window = kPlaybackWindow)
{
    LogicCommand request = SiteFixture::Command(502);
    request.kind = static_cast<std::int32_t>(kKeyWord);
    request.value = window;
    request.channel = channel;
    request.wide40 = start;
    std::strcpy(request.deviceId, device);
    // The record travels as raw bytes inside the text field, so its size must not outgrow
    // secondText.
    std::memcpy(request.secondText, &file, sizeof file);
    return request;
}

// Builds the requests that address a running playback by its window. The meaning of word12 depends
// on the code: the target second for 505, the zoom window for 519.
LogicCommand WindowRequest(int code, int window, int word12 = 0)
{
    LogicCommand request = SiteFixture::Command(code);
    request.kind = 7;
    request.value = window;
    request.channel = word12;
    return request;
}

class Playback : public ::testing::Test {
protected:
    // Both panes get a 64 by 48 surface before the login, so a stream has somewhere to draw from
    // its first frame. A failed login here keeps the test body from running.
    void SetUp() override
    {
        for (int window : {kPlaybackWindow, kPlaybackZoomWindow}) {
            RegisterVideoSurface(WindowFromId(window), [] {});
            SetVideoSurfaceTarget(WindowFromId(window), 64, 48, true);
        }
        ASSERT_TRUE(site.LoginAndConnect());
    }
    void TearDown() override
    {
        DeleteCorvex(site.corvex);  // ends the streams before their surfaces go
        // The fixture member outlives TearDown, so it is given a fresh object in place of the
        // deleted one.
        site.corvex = CreateCorvex();
        for (int window : {kPlaybackWindow, kPlaybackZoomWindow})
            UnregisterVideoSurface(WindowFromId(window));
    }

    // Copies the pixels inside the callback and returns them; the vector stays empty when no frame
    // is handed over, which the tests read as an idle pane. The stride counts pixels, not bytes.
    std::vector<std::uint32_t> Picture(int window = kPlaybackWindow)
    {
        std::vector<std::uint32_t> copy;
        ReadVideoFrame(WindowFromId(window), [&](const VideoFrame& f) {
            copy.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.stride) * f.height);
        });
        return copy;
    }

    // Milliseconds since 1970 of the frame reached, or -1 when the window has no playback.
    std::int64_t RecordTime()
    {
        std::int64_t time = -1;
        CorvexGetPlaybackState(site.corvex, kPlaybackWindow, &time, nullptr, nullptr);
        return time;
    }

    // Bit 1 is set while paused, bit 2 after a single step and bit 4 at the end of the file.
    int Flags()
    {
        int flags = -1;
        CorvexGetPlaybackState(site.corvex, kPlaybackWindow, nullptr, nullptr, &flags);
        return flags;
    }

    // Posts a request and waits for its answer of the same code.
    LogicCommand Ask(const LogicCommand& request)
    {
        // Counting first keeps an earlier answer of the same code from being taken for this one.
        int before = site.Count(request.code);
        site.corvex->PostCommand(&request);
        EXPECT_TRUE(site.WaitFor(request.code, before + 1));
        return site.Last(request.code);
    }

    // Starts a playback and runs the clock 100 ms so that a first picture can appear. The
    // assertion leaves just this helper when the play is refused; the calling test goes on.
    void Play(std::int64_t begin, std::int64_t end, std::int64_t start)
    {
        LogicCommand answer = Ask(PlayRequest(RecordOf(begin, end), start));
        ASSERT_EQ(answer.value, 0);
        PlatformClock::RunFor(100, 10);
    }

    SiteFixture site;
};

TEST_F(Playback, PlayAnswersWithItsFieldsAndDrawsThePatternOfTheRecordTime)
{
    LogicCommand answer = Ask(PlayRequest(RecordOf(kRecordBegin, kRecordBegin + 3600), kRecordBegin + 600));
    EXPECT_EQ(answer.value, 0);
    // The key word comes back unchanged at byte 4: the request id in the low half, the file id in
    // the high half, which is byte 6.
    EXPECT_EQ(static_cast<std::uint16_t>(GetRecordInt32(answer, 4)), 321);
    EXPECT_EQ(static_cast<std::uint16_t>(GetRecordInt32(answer, 4) >> 16), 7);
    EXPECT_EQ(GetRecordInt32(answer, 32), kPlaybackWindow);
    EXPECT_STREQ(answer.deviceId, "1001");

    PlatformClock::RunFor(2000, 10);
    std::int64_t time = RecordTime();
    // Starting 600 s into the file and running 2 s gives 602 s. The 80 ms allowed are two frames
    // of 40 ms.
    EXPECT_NEAR(static_cast<double>(time), (kRecordBegin + 602) * 1000.0, 80);
    const setvane::DeviceInfo* device = site.store.Site().FindDevice(1001);
    ASSERT_NE(device, nullptr);
    const setvane::ChannelInfo* channel = nullptr;
    for (const auto& c : device->channels)
        if (c.number == 2)
            channel = &c;
    ASSERT_NE(channel, nullptr);
    char text[96];
    std::snprintf(text, sizeof text, "CH03 %s PLAYBACK", channel->name.c_str());
    std::vector<std::uint32_t> expected(64 * 48);
    VideoFrame frame{expected.data(), 64, 48, 64, 1, 1920, 1080};
    // Renders with the very time read above. The clock is not run between that reading and the
    // comparison, so the pictures can match pixel for pixel.
    recording::RenderTestPattern(frame, recording::PatternLabel{device->name, text, channel->channelId}, time);
    EXPECT_EQ(Picture(), expected) << "the recorded channel's picture at the record time";

    LogicStreamInfo* list = nullptr;
    int count = -1;
    ASSERT_EQ(site.corvex->GetWindowStreams(kPlaybackWindow, &list, &count), 0);
    EXPECT_EQ(count, 0) << "playback is not a live stream";
    DeleteMemory(list);
}

TEST_F(Playback, SpeedStepsMoveTheRecordTimeAtTheirRates)
{
    Play(kRecordBegin, kRecordBegin + 3600, 0);
    // Four steps lead away from normal speed in each direction, and further calls stay at the last
    // one: six calls of faster still give step 4, five of slower give -4. The last faster step
    // doubles the rate from 4 to 8 times.
    struct Case {
        int faster;  // calls of 33 (negative: of 34) from normal speed
        int step;
        std::int64_t msPerSecond;
    } cases[] = {{0, 0, 1000}, {1, 1, 2000}, {2, 2, 3000}, {3, 3, 4000}, {4, 4, 8000}, {6, 4, 8000},
                 {-1, -1, 500}, {-2, -2, 333}, {-3, -3, 250}, {-4, -4, 125}, {-5, -4, 125}};
    for (const Case& c : cases) {
        // Resuming returns to normal speed, so each case counts its steps from 0 rather than from
        // where the last one ended.
        ASSERT_EQ(site.corvex->PlaybackResume(kPlaybackWindow), 0);
        for (int i = 0; i < std::abs(c.faster); ++i)
            ASSERT_EQ(c.faster > 0 ? site.corvex->PlaybackFaster(kPlaybackWindow)
                                   : site.corvex->PlaybackSlower(kPlaybackWindow),
                      0);
        PlatformClock::RunFor(200, 10);
        int step = 99;
        CorvexGetPlaybackState(site.corvex, kPlaybackWindow, nullptr, &step, nullptr);
        EXPECT_EQ(step, c.step);
        std::int64_t before = RecordTime();
        PlatformClock::RunFor(2000, 10);
        // Allows 5 percent plus one frame. At 8 times, 2 s of clock must move the record by 16000
        // ms, give or take 840; at an eighth, by 250 ms, give or take 52.5.
        EXPECT_NEAR(static_cast<double>(RecordTime() - before), 2.0 * c.msPerSecond, 2.0 * c.msPerSecond / 20 + 40)
            << c.step;
    }
    for (int (ICorvex::*op)(int) : {&ICorvex::PlaybackFaster, &ICorvex::PlaybackSlower, &ICorvex::PlaybackResume})
        EXPECT_EQ((site.corvex->*op)(0x7777), -1) << "unknown window";
}

TEST_F(Playback, PauseStepAndSeekHoldAndMoveTheRecordTime)
{
    Play(kRecordBegin, kRecordBegin + 3600, kRecordBegin + 100);
    LogicCommand paused = Ask(WindowRequest(503, kPlaybackWindow));
    EXPECT_EQ(paused.value, 0);
    EXPECT_EQ(paused.channel, kPlaybackWindow) << "window at 12";
    // Lets the pause take hold before the held time is read; the following second must then change
    // nothing.
    PlatformClock::RunFor(100, 10);
    std::int64_t held = RecordTime();
    PlatformClock::RunFor(1000, 10);
    EXPECT_EQ(RecordTime(), held);
    EXPECT_EQ(Flags() & 1, 1);

    ASSERT_EQ(site.corvex->PlaybackStepFrame(kPlaybackWindow, 0), 0);
    ASSERT_EQ(site.corvex->PlaybackStepFrame(kPlaybackWindow, 0), 0);
    // Two steps of 40 ms each. No clock runs between the calls and this reading, so a step moves
    // the record time at once.
    EXPECT_EQ(RecordTime(), held + 80) << "one frame per call";
    EXPECT_EQ(Flags() & 2, 2);
    // The comma runs the clock first and reads the picture after it, which gives the stepped frame
    // time to be drawn.
    std::vector<std::uint32_t> stepped = (PlatformClock::RunFor(100, 10), Picture());
    PlatformClock::RunFor(1000, 10);
    EXPECT_EQ(RecordTime(), held + 80);
    EXPECT_EQ(Picture(), stepped);

    LogicCommand seek = WindowRequest(505, kPlaybackWindow, static_cast<int>(kRecordBegin + 1800));
    EXPECT_EQ(Ask(seek).value, 0);
    EXPECT_EQ(RecordTime(), (kRecordBegin + 1800) * 1000);
    // One second past the end of the 3600 s file. Neither this refusal nor the one for an unknown
    // window may move the stream from its last seek.
    LogicCommand outside = WindowRequest(505, kPlaybackWindow, static_cast<int>(kRecordBegin + 3601));
    EXPECT_NE(Ask(outside).value, 0);
    EXPECT_NE(Ask(WindowRequest(505, 0x7777, static_cast<int>(kRecordBegin))).value, 0);
    EXPECT_EQ(RecordTime(), (kRecordBegin + 1800) * 1000);

    // A new play without a start time (what the page sends to go on) replaces the paused stream.
    Play(kRecordBegin, kRecordBegin + 3600, 0);
    EXPECT_EQ(Flags(), 0);
    // Record time is back within the first second of the file, not at the 1800 s of the seek, and
    // the pause is gone with the old stream.
    EXPECT_LT(RecordTime(), (kRecordBegin + 1) * 1000);
}

TEST_F(Playback, ProgressEverySecondAndTheEndOfTheFile)
{
    // Leaves just the reports of this play to be collected below.
    site.ClearEvents();
    Play(kRecordBegin, kRecordBegin + 5, 0);
    PlatformClock::RunFor(7000, 10);
    std::vector<LogicCommand> reports;
    for (const LogicCommand& e : site.Events())
        if (e.code == 506)
            reports.push_back(e);
    // A file of 5 s gives at least the positions of seconds 1 to 4 and then the closing report.
    ASSERT_GE(reports.size(), 5u);
    // Stops before the last report, which is the end of the file and is checked on its own. Report
    // 0 must name second 1, report 1 second 2 and so on.
    for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_EQ(reports[i].value, 0) << "position";
        EXPECT_EQ(reports[i].channel, kRecordBegin + 1 + static_cast<std::int64_t>(i));
        EXPECT_EQ(static_cast<std::uint16_t>(GetRecordInt32(reports[i], 4) >> 16), 7) << "file id at 6";
        EXPECT_EQ(GetRecordInt32(reports[i], 32), kPlaybackWindow);
    }
    EXPECT_EQ(reports.back().value, 1) << "end of file";
    EXPECT_EQ(reports.back().channel, kRecordBegin + 5);
    EXPECT_EQ(Flags() & 4, 4);

    // A playback that reached its end still holds the window until it is stopped, so this stop
    // succeeds and the second one below is refused.
    LogicCommand stopped = Ask(WindowRequest(504, kPlaybackWindow));
    EXPECT_EQ(stopped.value, 0);
    EXPECT_EQ(stopped.channel, kPlaybackWindow);
    EXPECT_EQ(RecordTime(), -1);
    EXPECT_TRUE(Picture().empty()) << "the pane shows its idle look";
    EXPECT_NE(Ask(WindowRequest(504, kPlaybackWindow)).value, 0);
    EXPECT_NE(Ask(WindowRequest(503, kPlaybackWindow)).value, 0);
}

TEST_F(Playback, RefusedPlays)
{
    // One case each for an unknown device, a channel the device lacks, no window, and a record
    // that ends where it begins. The last two share one code.
    struct Case {
        const char* device;
        int channel;
        int window;
        std::int64_t end;
        int result;
    } cases[] = {
        {"9999", 0, kPlaybackWindow, kRecordBegin + 60, 432},
        {"1001", 64, kPlaybackWindow, kRecordBegin + 60, 431},
        {"1001", 0, 0, kRecordBegin + 60, static_cast<int>(0x81000004u)},
        {"1001", 0, kPlaybackWindow, kRecordBegin, static_cast<int>(0x81000004u)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ask(PlayRequest(RecordOf(kRecordBegin, c.end), 0, c.device, c.channel, c.window)).value, c.result)
            << c.device;
    LogicCommand unterminated = PlayRequest(RecordOf(kRecordBegin, kRecordBegin + 60), 0);
    // Fills the field to its last byte, leaving no terminator. Reading has to end with the field,
    // and the result is that of an unknown device.
    std::memset(unterminated.deviceId, 'A', sizeof unterminated.deviceId);
    EXPECT_EQ(Ask(unterminated).value, 432);
    // None of the refused plays may leave a stream behind on the window.
    EXPECT_EQ(RecordTime(), -1);
}

TEST_F(Playback, SoundVolumeAndCaptureWorkOnPlaybackWindows)
{
    EXPECT_EQ(site.corvex->OpenSound(kPlaybackWindow), -1);
    EXPECT_EQ(site.corvex->SetPlaybackVolume(kPlaybackWindow, 100), -1);
    Play(kRecordBegin, kRecordBegin + 3600, 0);
    EXPECT_EQ(site.corvex->OpenSound(kPlaybackWindow), 0);
    // Volume goes well beyond 100: 40000 is accepted, while 70000 is refused and leaves the
    // earlier value in force.
    EXPECT_EQ(site.corvex->SetPlaybackVolume(kPlaybackWindow, 40000), 0);
    EXPECT_EQ(CorvexGetPlaybackVolume(site.corvex, kPlaybackWindow), 40000);
    EXPECT_EQ(site.corvex->SetPlaybackVolume(kPlaybackWindow, 70000), -1);
    EXPECT_EQ(CorvexGetPlaybackVolume(site.corvex, kPlaybackWindow), 40000);
    EXPECT_EQ(site.corvex->CloseSound(), 0);

    std::string path = (site.folder / "pb.bmp").string();
    ASSERT_EQ(site.corvex->CapturePlaybackPicture(kPlaybackWindow, path.c_str()), 0);
    // A 54-byte header and 48 rows of 64 pixels at 3 bytes make 9270 bytes. A row of 192 bytes is
    // already a multiple of 4, so no padding is added.
    EXPECT_EQ(std::filesystem::file_size(path), 54u + 64 * 3 * 48);
}

TEST_F(Playback, AClipHoldsTheFramesShownAndOpensAsARecording)
{
    Play(kRecordBegin, kRecordBegin + 3600, kRecordBegin + 60);
    std::string path = (site.folder / "clip.dav").string();
    // A clip start carries its limit in minutes in wide40 and the target path in deviceId, so the
    // path has to fit that field.
    LogicCommand start = WindowRequest(507, kPlaybackWindow);
    start.wide40 = 10;
    std::strcpy(start.deviceId, path.c_str());
    std::int64_t from = RecordTime();
    ASSERT_EQ(Ask(start).value, 0);
    PlatformClock::RunFor(3000, 10);
    std::int64_t to = RecordTime();
    ASSERT_EQ(Ask(WindowRequest(508, kPlaybackWindow)).value, 0);

    recording::RecordingReader reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_TRUE(reader.Complete());
    EXPECT_EQ(reader.Info().recordKind, 1) << "the device's vendor kind";
    EXPECT_EQ(reader.Info().deviceName, "Lobby DVR");
    EXPECT_NEAR(static_cast<double>(reader.Info().beginUnixMs), static_cast<double>(from), 80);
    EXPECT_NEAR(static_cast<double>(reader.Info().beginUnixMs + reader.LengthMs()), static_cast<double>(to), 80);
    // Three seconds of record time at 25 frames a second, with three frames of slack for the waits
    // around start and stop.
    EXPECT_NEAR(static_cast<double>(reader.Frames().size()), 75.0, 3.0);
    CVelaMPlayer* player = CVelaMPlayer::Instance(true);
    long port = player->CreateVelaDChannel(VELA_DEV_DAHUA, nullptr, nullptr, 0);
    ASSERT_TRUE(player->OpenFile(port, path.c_str(), nullptr, nullptr, nullptr, nullptr)) << "the player opens it";
    EXPECT_EQ(player->GetFileTotalFrames(port), reader.Frames().size());
    // Plays the clip in the second pane, so it does not draw over the running playback. The calls
    // below undo the opening steps in reverse order.
    EXPECT_TRUE(player->StartPlay(port, WindowFromId(kPlaybackZoomWindow)));
    player->StopPlay(port);
    player->CloseFile(port);
    player->DelVelaDChannel(port);

    LogicCommand unwritable = WindowRequest(507, kPlaybackWindow);
    unwritable.wide40 = 10;
    std::strcpy(unwritable.deviceId, "/nonexistent/folder/clip.dav");
    EXPECT_NE(Ask(unwritable).value, 0);
    // The failed start above must not count as a running clip, so there is nothing to stop.
    EXPECT_NE(Ask(WindowRequest(508, kPlaybackWindow)).value, 0) << "no clip runs";
}

TEST_F(Playback, AClipEndsAtItsMinutesOrAtTheStreamsEnd)
{
    Play(kRecordBegin, kRecordBegin + 3600, 0);
    // Four steps reach 8 times normal speed, which fills the one-minute clip within 7.5 s of
    // clock.
    for (int i = 0; i < 4; ++i)
        site.corvex->PlaybackFaster(kPlaybackWindow);
    std::string capped = (site.folder / "capped.dav").string();
    LogicCommand start = WindowRequest(507, kPlaybackWindow);
    start.wide40 = 1;
    std::strcpy(start.deviceId, capped.c_str());
    ASSERT_EQ(Ask(start).value, 0);
    PlatformClock::RunFor(10000, 20);  // 80 s of record time at 8 times
    recording::RecordingReader reader;
    // No 508 was sent: reaching the limit finishes the file by itself.
    ASSERT_TRUE(reader.Open(capped)) << "written when the minute was full";
    EXPECT_LE(reader.LengthMs(), 60000);
    EXPECT_GT(reader.LengthMs(), 59000);

    Play(kRecordBegin, kRecordBegin + 2, 0);
    std::string atEnd = (site.folder / "end.dav").string();
    std::strcpy(start.deviceId, atEnd.c_str());
    // The limit is still one minute, so with a record of 2 s it is the end of the stream that
    // closes this clip.
    ASSERT_EQ(Ask(start).value, 0);
    PlatformClock::RunFor(3000, 10);
    ASSERT_TRUE(reader.Open(atEnd));
    EXPECT_GT(reader.Frames().size(), 30u);
}

TEST_F(Playback, ZoomDrawsTheRegionIntoTheZoomWindowAndEveryBlockIsFreed)
{
    Play(kRecordBegin, kRecordBegin + 3600, 0);
    // Taken once the playback runs, so that later differences come from the zoom blocks alone.
    const int baseline = CorvexLiveMemoryBlocks();
    // Puts left, top, right and bottom into a block of the library's own memory and returns it as
    // a 32-bit handle, the form in which part1 carries it. Who frees it depends on the command:
    // 519 keeps the block, 518 hands it back.
    auto rectBlock = [](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        auto* rect = static_cast<std::int32_t*>(NewMemory(16));
        rect[0] = l, rect[1] = t, rect[2] = r, rect[3] = b;
        return static_cast<std::int32_t>(PtrToHandle32(rect));
    };
    LogicCommand on = WindowRequest(519, kPlaybackWindow, kPlaybackZoomWindow);
    on.part1 = rectBlock(32, 24, 64, 48);
    on.wide40 = 1;
    std::strcpy(on.deviceId, "1001");
    EXPECT_EQ(Ask(on).value, 0);
    EXPECT_EQ(CorvexLiveMemoryBlocks(), baseline) << "the library took the 519 block";
    PlatformClock::RunFor(200, 10);
    // Both panes are read without running the clock between them, so they show the same frame.
    std::vector<std::uint32_t> source = Picture(), zoom = Picture(kPlaybackZoomWindow);
    ASSERT_EQ(zoom.size(), 64u * 48);
    for (int y = 0; y < 48; y += 5)
        for (int x = 0; x < 64; x += 7)
            ASSERT_EQ(zoom[y * 64 + x], source[(24 + y / 2) * 64 + 32 + x / 2]) << x << "," << y;

    LogicCommand move = WindowRequest(518, kPlaybackZoomWindow, 2);
    move.part1 = rectBlock(0, 0, 16, 12);
    std::strcpy(move.deviceId, "1001");
    LogicCommand moved = Ask(move);
    EXPECT_EQ(moved.value, 0);
    // Turning the handle back into a pointer makes the test the owner of the block, hence the
    // delete below.
    auto* back = static_cast<std::int32_t*>(ReleaseHandle32(static_cast<std::uint32_t>(moved.part1)));
    ASSERT_NE(back, nullptr) << "the 518 block comes back";
    EXPECT_EQ(back[2], 16);
    DeleteMemory(back);
    PlatformClock::RunFor(200, 10);
    source = Picture(), zoom = Picture(kPlaybackZoomWindow);
    // A region of 16 by 12 is enlarged four times, so the last zoom pixel (63,47) shows source
    // pixel (15,11).
    EXPECT_EQ(zoom[47 * 64 + 63], source[11 * 64 + 15]);

    LogicCommand off = WindowRequest(519, kPlaybackWindow, kPlaybackZoomWindow);
    // Switching off needs no region, yet a block sent along is still taken; the final count would
    // show it otherwise.
    off.part1 = rectBlock(0, 0, 1, 1);
    EXPECT_EQ(Ask(off).value, 0);
    PlatformClock::RunFor(200, 10);
    EXPECT_TRUE(Picture(kPlaybackZoomWindow).empty());

    LogicCommand bare = WindowRequest(519, kPlaybackWindow, kPlaybackZoomWindow);
    bare.wide40 = 1;
    bare.part1 = 12345;
    EXPECT_NE(Ask(bare).value, 0) << "no valid block";
    LogicCommand bareMove = WindowRequest(518, kPlaybackZoomWindow);
    EXPECT_NE(Ask(bareMove).value, 0);
    EXPECT_EQ(CorvexLiveMemoryBlocks(), baseline);
}

TEST_F(Playback, ANewLoginEndsThePlaybacksOfTheLastSession)
{
    Play(kRecordBegin, kRecordBegin + 3600, 0);
    ASSERT_FALSE(Picture().empty());
    site.ClearEvents();
    // Logging in again on the same object must end the stream without any 504 and leave the pane
    // idle.
    ASSERT_TRUE(site.LoginAndConnect());
    EXPECT_EQ(RecordTime(), -1);
    EXPECT_TRUE(Picture().empty());
}

// Needs its own site because the other fixture logs in with an account that may play. The refusal
// arrives as an ordinary 502 answer with the rights code in value.
TEST(CorvexPlaybackRights, AGrantWithoutPlaybackCannotPlay)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect("operator", "operator"));
    LogicCommand request = PlayRequest(RecordOf(kRecordBegin, kRecordBegin + 60), 0, "1005", 0);
    site.corvex->PostCommand(&request);
    ASSERT_TRUE(site.WaitFor(502));
    EXPECT_EQ(site.Last(502).value, static_cast<int>(0x8100000Bu));
}

TEST(CorvexPlaybackLog, PlaybackOperationsComeBackAsRecords)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    LogicCommand start = SiteFixture::Command(1030);
    start.channel = 2;
    std::strcpy(start.deviceId, "1001");
    LogicCommand picture = SiteFixture::Command(1038);
    picture.value = 1;
    picture.channel = 2;
    picture.wide32 = 3;
    std::strcpy(picture.deviceId, "1001");
    LogicCommand clip = SiteFixture::Command(1039);
    clip.channel = 2;
    clip.wide32 = 3;
    std::strcpy(clip.deviceId, "1001");
    // Posting order is the order of the log texts compared below.
    for (LogicCommand* r : {&start, &picture, &clip})
        site.corvex->PostCommand(r);
    ASSERT_TRUE(site.WaitForLogs(3));
    std::vector<std::string> logs = site.Logs();
    // The playback start takes Chl from channel, here 2. The capture and clip records take it from
    // wide32, here 3, though their channel is 2 as well. Ret is the posted value.
    EXPECT_EQ(logs[0], "Time=20231114_221320\nOp=PlayBack_Start\nRet=0\nDevId=1001\nChl=2\n");
    EXPECT_EQ(logs[1], "Time=20231114_221320\nOp=Pb Capture Pic\nRet=1\nDevId=1001\nChl=3\n");
    EXPECT_EQ(logs[2], "Time=20231114_221320\nOp=PlayBack_Record_Start\nRet=0\nDevId=1001\nChl=3\n");
}

}  // namespace
