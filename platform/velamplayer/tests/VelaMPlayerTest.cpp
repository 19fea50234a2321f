/*
 * Drives the player through its public calls on a test clock and checks the results from outside:
 * frame numbers, window pictures, PCM streams, bitmap files and callbacks. Recordings hold one
 * frame per 40 ms and a frame's picture depends on its time, so Pattern(kBegin + 40 * frame) is
 * the picture expected for a frame number. File tests open a recording on a port, start play, move
 * PlatformClock and compare; the stream test feeds raw bytes with InputData and gathers frames in
 * a Decoded. Callbacks arrive on threads other than the test's, so what they write is atomic or
 * under a lock.
 */
#include "PlayerFixture.h"

#include <condition_variable>

namespace {

// Filled by OnFileEvent on a player thread and read by the test thread, hence the atomics. The
// test passes its address as the callback's user pointer, so it must outlive the open file.
struct FileEvents {
    std::atomic<int> count{0};
    std::atomic<DWORD> thread{0};
    // Starts at -1, which is no valid port, so a callback that did not run cannot pass for one
    // that reported port 0.
    std::atomic<long> port{-1};
};

// Raises count last: a test that has seen count above zero can rely on port and thread being
// written already.
void OnFileEvent(long port, void* user)
{
    auto* events = static_cast<FileEvents*>(user);
    events->port = port;
    events->thread = GetCurrentThreadId();
    events->count++;
}

}  // namespace

// Follows one port through its whole life: open, index, play, pause, seek, end, stop, close and
// release. The steps build on each other, since later frame numbers are measured from earlier
// ones.
TEST_F(PlayerTest, PlaysAFileWithItsTimesFramesPositionsAndBothCallbacksOnPlayerThreads)
{
    std::string path = Recording("ten.dav", 10000);
    long port = NewPort();
    FileEvents indexed, ended;
    ASSERT_TRUE(player->OpenFile(port, path.c_str(), OnFileEvent, &indexed, OnFileEvent, &ended));
    // The totals below are read after the index callback has come. 10000 ms at 40 ms a frame gives
    // 250 frames and 10 seconds.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return indexed.count > 0; }, 10, 1000));
    EXPECT_NE(indexed.thread.load(), GetCurrentThreadId());
    EXPECT_EQ(indexed.port, port);
    EXPECT_EQ(player->GetFileTotalFrames(port), 250u);
    EXPECT_EQ(player->GetFileTime(port), 10u);

    ASSERT_TRUE(player->StartPlay(port, WindowFromId(kWindow)));
    PlatformClock::RunFor(2000, 10);
    EXPECT_EQ(player->GetPlayedTime(port), 2u);
    // 2000 of 10000 ms is 0.2 of the file, and 2000 / 40 is frame 50.
    EXPECT_NEAR(player->GetPlayPos(port), 0.2, 0.01);
    DWORD frame = player->GetCurrentFrameNum(port);
    EXPECT_NEAR(static_cast<double>(frame), 50.0, 1.0);
    // Uses the frame number the player reported instead of a fixed 50, because the check above
    // allows one frame either way while the picture must match exactly.
    EXPECT_EQ(Picture(), Pattern(kBegin + 40 * frame)) << "the frame's own recorded time";

    // The frame number must hold exactly during the pause. After resuming, 1000 ms adds 25 frames,
    // which also shows that the paused second is not caught up.
    player->Pause(port, 1);
    PlatformClock::RunFor(1000, 10);
    EXPECT_EQ(player->GetCurrentFrameNum(port), frame);
    player->Pause(port, 0);
    PlatformClock::RunFor(1000, 10);
    EXPECT_NEAR(static_cast<double>(player->GetCurrentFrameNum(port)), frame + 25.0, 1.0);

    ASSERT_TRUE(player->SetPlayPos(port, 0.9f));
    // Read without moving the clock, so the position must be updated by the seek itself. The seek
    // to 9 s must not count as reaching the end; that comes about one second of play later.
    EXPECT_NEAR(player->GetPlayPos(port), 0.9, 0.01);
    EXPECT_EQ(ended.count, 0);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return ended.count > 0; }, 10, 2000));
    EXPECT_NE(ended.thread.load(), GetCurrentThreadId());
    EXPECT_EQ(ended.port, port);
    // At the end the position is exactly 1, and the last frame is 249 because frame numbers start
    // at 0 in a file of 250.
    EXPECT_EQ(player->GetPlayPos(port), 1.0f);
    EXPECT_EQ(player->GetCurrentFrameNum(port), 249u);
    // Keeps the clock running past the end, so that a repeated end callback would show up in the
    // count.
    PlatformClock::RunFor(500, 10);
    EXPECT_EQ(ended.count, 1) << "once";
    for (float outside : {-0.1f, 1.5f})
        EXPECT_FALSE(player->SetPlayPos(port, outside));

    EXPECT_TRUE(player->StopPlay(port));
    EXPECT_TRUE(Picture().empty());
    EXPECT_TRUE(player->CloseFile(port));
    EXPECT_TRUE(player->DelVelaDChannel(port));
    Forget(port);
    EXPECT_FALSE(player->StartPlay(port, WindowFromId(kWindow))) << "a released port";
}

// Walks the speed ladder up from normal to step 4, down to step -4, and then checks single-frame
// stepping. The 14 cases use about 73 s of the 600 s recording, so the end of the file does not
// disturb the measurements.
TEST_F(PlayerTest, SpeedStepsAndFrameSteps)
{
    std::string path = Recording("hour.dav", 600000);
    long port = NewPort();
    ASSERT_TRUE(player->OpenFile(port, path.c_str(), nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(player->StartPlay(port, WindowFromId(kWindow)));
    // One call of Fast or Slow, with the step it must report, its return value, and the recorded
    // milliseconds that must then pass per second of clock. At either end of the ladder the call
    // returns FALSE but still reports the step, and the speed stays as it was.
    struct Case {
        bool faster;
        int step;
        BOOL result;
        double msPerSecond;
    } cases[] = {{true, 1, TRUE, 2000},   {true, 2, TRUE, 3000},   {true, 3, TRUE, 4000},
                 {true, 4, TRUE, 8000},   {true, 4, FALSE, 8000},  {false, 3, TRUE, 4000},
                 {false, 2, TRUE, 3000},  {false, 1, TRUE, 2000},  {false, 0, TRUE, 1000},
                 {false, -1, TRUE, 500},  {false, -2, TRUE, 333},  {false, -3, TRUE, 250},
                 {false, -4, TRUE, 125},  {false, -4, FALSE, 125}};
    for (const Case& c : cases) {
        // 99 is outside the ladder, so a call that leaves the output untouched is caught.
        int step = 99;
        EXPECT_EQ(c.faster ? player->Fast(port, &step) : player->Slow(port, &step), c.result);
        EXPECT_EQ(step, c.step);
        double before = player->GetCurrentFrameNum(port) * 40.0;
        PlatformClock::RunFor(2000, 10);
        double moved = player->GetCurrentFrameNum(port) * 40.0 - before;
        // Allows 5 % of the expected distance plus two frames. At 2000 ms per second the expected
        // move is 4000 ms and the tolerance 200 + 80 ms; the fixed part matters at slow speeds,
        // where one frame is a large share.
        EXPECT_NEAR(moved, 2 * c.msPerSecond, 2 * c.msPerSecond / 20 + 80) << c.step;
    }
    // The loop leaves the speed at step -4. Starting again must reset it, so the next Fast reports
    // 1 and not -3.
    ASSERT_TRUE(player->StartPlay(port, WindowFromId(kWindow))) << "back to normal speed";
    int step = 0;
    player->Fast(port, &step);
    EXPECT_EQ(step, 1);

    DWORD frame = player->GetCurrentFrameNum(port);
    // Two steps must move the frame number by exactly two without any clock time, and the
    // following second must add nothing, as stepping leaves normal play.
    ASSERT_TRUE(player->PlayOneByOne(port));
    ASSERT_TRUE(player->PlayOneByOne(port));
    EXPECT_EQ(player->GetCurrentFrameNum(port), frame + 2);
    PlatformClock::RunFor(1000, 10);
    EXPECT_EQ(player->GetCurrentFrameNum(port), frame + 2) << "stepping holds";
    EXPECT_EQ(Picture(), Pattern(kBegin + 40 * (frame + 2)));
    ASSERT_TRUE(player->PlayOneByOneBack(port));
    EXPECT_EQ(player->GetCurrentFrameNum(port), frame + 1);
    // The frame number is right at once after a step back, but the picture is compared after the
    // clock has moved a little, to let it be drawn.
    PlatformClock::RunFor(100, 10);
    EXPECT_EQ(Picture(), Pattern(kBegin + 40 * (frame + 1)));
}

// Checks that refused calls return failure and leave the port usable: the port that rejected three
// files and a null path opens a good recording afterwards.
TEST_F(PlayerTest, ForeignDamagedAndBadCallsFailAndDoNothingElse)
{
    std::string foreign = (folder / "foreign.dav").string();
    std::ofstream(foreign) << "not a recording at all, but long enough to have a header and a tail........"
                              "................................................................................"
                              "................................................................................";
    std::string talk = (folder / "talk.src").string();
    std::vector<std::uint8_t> silence(800, 0xD5);
    // A well-formed file of another kind, which must be refused just like plain text and a missing
    // path.
    ASSERT_TRUE(recording::WriteTalkFile(talk, recording::TalkKind::Said, silence));
    long port = NewPort();
    for (const std::string& path : {foreign, talk, (folder / "missing.dav").string()}) {
        EXPECT_FALSE(player->OpenFile(port, path.c_str(), nullptr, nullptr, nullptr, nullptr)) << path;
        EXPECT_FALSE(player->StartPlay(port, WindowFromId(kWindow))) << path;
    }
    EXPECT_FALSE(player->OpenFile(port, nullptr, nullptr, nullptr, nullptr, nullptr));
    std::string good = Recording("good.dav", 1000);
    ASSERT_TRUE(player->OpenFile(port, good.c_str(), nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(player->StartPlay(port, nullptr)) << "a file needs a window";
    EXPECT_FALSE(player->SetWndRect(port, nullptr, nullptr, 1));
    EXPECT_FALSE(player->CapturePicture(port, nullptr, 1));
    // 7 is passed as a picture format the player does not accept; the null file name above fails
    // with a format given as 1.
    EXPECT_FALSE(player->CapturePicture(port, (folder / "x.bmp").string().c_str(), 7));

    // Must be a number the player has not handed out, since each call below expects it to be
    // unknown. Queries answer 0 for it, the other calls FALSE.
    const long unknown = 999;
    int step = 0;
    long odd = player->CreateVelaDChannel(static_cast<VelaPlay_Dev_Type>(77), nullptr, nullptr, 0);
    EXPECT_GE(odd, 0) << "every device type is accepted";
    ports.push_back(odd);
    EXPECT_FALSE(player->OpenFile(unknown, good.c_str(), nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(player->Pause(unknown, 1));
    EXPECT_FALSE(player->Fast(unknown, &step));
    EXPECT_FALSE(player->SetPlayPos(unknown, 0.5f));
    EXPECT_EQ(player->GetFileTotalFrames(unknown), 0u);
    EXPECT_FALSE(player->InputData(unknown, silence.data(), 10));
    EXPECT_FALSE(player->DelVelaDChannel(unknown));
    EXPECT_FALSE(player->DelVelaDChannel(-1));

    // Ports run out, and a released one is free again.
    std::vector<long> taken;
    // Takes ports until the first negative answer; the next call shows that the refusal lasts
    // while nothing is released.
    for (long p; (p = player->CreateVelaDChannel(VELA_DEV_HIK, nullptr, nullptr, 0)) >= 0;)
        taken.push_back(p);
    EXPECT_LT(player->CreateVelaDChannel(VELA_DEV_HIK, nullptr, nullptr, 0), 0);
    ASSERT_FALSE(taken.empty());
    player->DelVelaDChannel(taken.back());
    // The port just released is the one free place, so the same number must come back.
    EXPECT_EQ(player->CreateVelaDChannel(VELA_DEV_HIK, nullptr, nullptr, 0), taken.back());
    for (long p : taken)
        player->DelVelaDChannel(p);
}

// Checks that sound is silent until shared, that a volume set beforehand is used, and that later
// volume changes reach the open stream.
TEST_F(PlayerTest, SoundShareIsHeardBySilentSinkAtTheVolume)
{
    // Streams recorded earlier would break the checks for an empty list and for exactly one
    // stream.
    PlatformClearPcmStreams();
    std::string path = Recording("sound.dav", 10000);
    long port = NewPort();
    ASSERT_TRUE(player->OpenFile(port, path.c_str(), nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(player->StartPlay(port, WindowFromId(kWindow)));
    PlatformClock::RunFor(1500, 10);
    EXPECT_TRUE(PlatformPcmStreams().empty()) << "no sound before it is shared";

    player->SetVolume(port, 30000);
    EXPECT_EQ(player->GetVolume(port), 30000);
    ASSERT_TRUE(player->PlaySoundShare(port));
    // The extra 100 ms leave room for two whole audio ticks but not a third. Samples are compared
    // with a byte count, as one byte of recorded audio decodes to one sample.
    PlatformClock::RunFor(2100, 10);
    std::vector<PlatformPcmRecord> played = PlatformPcmStreams();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].sampleRate, 8000);
    EXPECT_EQ(played[0].samples, 2u * recording::kTickAudioBytes) << "two seconds' ticks";
    EXPECT_EQ(played[0].lastLevel, 30000);
    EXPECT_GT(played[0].peak, 0);

    player->SetVolume(port, 0);
    PlatformClock::RunFor(1000, 10);
    EXPECT_EQ(PlatformPcmStreams()[0].lastLevel, 0);
    ASSERT_TRUE(player->StopSoundShare(port));
    EXPECT_FALSE(PlatformPcmStreams()[0].open);
}

// Reads the bitmap back byte by byte: a 54-byte header, then 24-bit pixels stored blue, green, red
// with the bottom row first.
TEST_F(PlayerTest, CapturePictureWritesTheFrameShownAsABitmap)
{
    std::string path = Recording("shot.dav", 3000, 160, 120);
    long port = NewPort();
    ASSERT_TRUE(player->OpenFile(port, path.c_str(), nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(player->StartPlay(port, WindowFromId(kWindow)));
    PlatformClock::RunFor(1000, 10);
    // Pausing keeps the captured picture and the frame number read further down in step.
    player->Pause(port, 1);
    std::string shot = (folder / "shot.bmp").string();
    ASSERT_TRUE(player->CapturePicture(port, shot.c_str(), VELA_PIC_BMP));
    std::vector<std::uint8_t> bmp = ReadBytes(shot);
    // A row takes 160 * 3 = 480 bytes, already a multiple of four, so no padding is added: 54 +
    // 480 * 120 = 57654 bytes.
    ASSERT_EQ(bmp.size(), 54u + 160 * 3 * 120);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[18], 160);
    // The top-left pixel is the last row of the file; compare it with the pattern of the frame.
    std::vector<std::uint32_t> expected = Pattern(kBegin + 40 * player->GetCurrentFrameNum(port), 160, 120);
    // The top row follows 119 others: 54 + 119 * 480 = 57174. Blue is there, matching the low byte
    // of the expected pixel, and red two bytes on, matching bits 16 to 23.
    std::size_t topLeft = 54 + static_cast<std::size_t>(119) * 160 * 3;
    EXPECT_EQ(bmp[topLeft], expected[0] & 0xFF);
    EXPECT_EQ(bmp[topLeft + 2], expected[0] >> 16 & 0xFF);
}

TEST_F(PlayerTest, SetWndRectShowsARegionInAnotherWindowUntilSwitchedOff)
{
    std::string path = Recording("zoom.dav", 5000);
    long port = NewPort();
    ASSERT_TRUE(player->OpenFile(port, path.c_str(), nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(player->StartPlay(port, WindowFromId(kWindow)));
    RECT region{0, 0, 32, 24};
    ASSERT_TRUE(player->SetWndRect(port, WindowFromId(kZoom), &region, 1));
    PlatformClock::RunFor(500, 10);
    // Both windows are read one after the other, so play is paused and the clock moved on first;
    // otherwise they could show different frames.
    player->Pause(port, 1);
    PlatformClock::RunFor(100, 10);
    std::vector<std::uint32_t> source = Picture(), zoom = Picture(kZoom);
    ASSERT_EQ(zoom.size(), 64u * 48);
    // The 32 by 24 region fills a 64 by 48 picture, so each source pixel covers two by two: zoom
    // pixel (63, 45) comes from source pixel (31, 22).
    for (int y = 0; y < 48; y += 5)
        for (int x = 0; x < 64; x += 7)
            ASSERT_EQ(zoom[y * 64 + x], source[(y / 2) * 64 + x / 2]) << x << "," << y;
    ASSERT_TRUE(player->SetWndRect(port, WindowFromId(kZoom), nullptr, 0));
    EXPECT_TRUE(Picture(kZoom).empty());
}

TEST_F(PlayerTest, SetWndRectOffWithARegionForTheZoomWindowReplacesTheRegion)
{
    std::string path = Recording("zoom2.dav", 5000);
    long port = NewPort();
    ASSERT_TRUE(player->OpenFile(port, path.c_str(), nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(player->StartPlay(port, WindowFromId(kWindow)));
    RECT region{0, 0, 32, 24};
    ASSERT_TRUE(player->SetWndRect(port, WindowFromId(kZoom), &region, 1));
    PlatformClock::RunFor(500, 10);
    player->Pause(port, 1);
    RECT moved{32, 24, 64, 48};
    // With the zoom window and a region, a flag of 0 swaps the region instead of ending the
    // display, even while paused.
    ASSERT_TRUE(player->SetWndRect(port, WindowFromId(kZoom), &moved, 0));
    PlatformClock::RunFor(100, 10);
    std::vector<std::uint32_t> source = Picture(), zoom = Picture(kZoom);
    ASSERT_EQ(zoom.size(), 64u * 48);
    // The new region starts at (32, 24), so the first zoom pixel is source index 24 * 64 + 32 =
    // 1568 and the last one is (63, 47).
    EXPECT_EQ(zoom[0], source[24 * 64 + 32]);
    EXPECT_EQ(zoom[47 * 64 + 63], source[47 * 64 + 63]);

    // Off for the source window (another window than the zoom's) ends the display.
    ASSERT_TRUE(player->SetWndRect(port, WindowFromId(kWindow), &moved, 0));
    EXPECT_TRUE(Picture(kZoom).empty());
}

namespace {

// Collects what the decode callback delivers and can hold the decoder back. It must stay alive
// until the stream's callbacks have ended, because the player keeps its address.
struct Decoded {
    std::mutex lock;
    std::vector<VELA_FRAME_INFO> frames;  // guarded by lock
    std::atomic<DWORD> thread{0};
    std::atomic<bool> sizeRight{true};
    // While held, the decoder waits in its first callback, so what is fed meanwhile stays buffered.
    std::condition_variable released;
    bool held = false;  // guarded by lock
};

// Checks the size as four bytes per pixel, 96 * 64 * 4 = 24576 for the stream test, and waits
// while held is set. The wait gives up the lock, so the test can clear held; the frame is added
// after that.
void OnDecoded(HWND, const BYTE*, long size, const VELA_FRAME_INFO* info, void* user, int deviceType)
{
    auto* decoded = static_cast<Decoded*>(user);
    if (size != static_cast<long>(info->width) * info->height * 4 || deviceType != VELA_DEV_XM)
        decoded->sizeRight = false;
    decoded->thread = GetCurrentThreadId();
    std::unique_lock<std::mutex> guard(decoded->lock);
    decoded->released.wait(guard, [&] { return !decoded->held; });
    decoded->frames.push_back(*info);
}

}  // namespace

// Feeds a recording in blocks to a port without a window. The decoder is held at its first frame
// so that the small buffer must fill and refuse a block.
TEST_F(PlayerTest, StreamModeDecodesWhatIsFedAndAsksForABlockAgainWhenFull)
{
    std::string path = Recording("stream.dav", 2000, 96, 64);
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    Decoded decoded;
    decoded.held = true;
    long port = NewPort(OnDecoded, &decoded, VELA_DEV_XM);
    const DWORD buffer = 600;
    ASSERT_TRUE(player->OpenStream(port, nullptr, buffer));
    ASSERT_TRUE(player->StartPlay(port, nullptr));
    std::vector<std::uint8_t> tooLarge(buffer + 1, 0);
    EXPECT_FALSE(player->InputData(port, tooLarge.data(), buffer + 1)) << "larger than the whole buffer";

    std::size_t at = 0;
    int refused = 0;
    while (at < bytes.size()) {
        // Blocks of 400 bytes fit the 600-byte buffer one at a time: a second one is refused until
        // enough of the first has been taken out.
        DWORD size = static_cast<DWORD>(std::min<std::size_t>(400, bytes.size() - at));
        if (player->InputData(port, bytes.data() + at, size)) {
            at += size;
        } else {
            // The position is not advanced after a refusal, so the same bytes are offered again.
            // The first refusal lets the decoder go, and the limit of 1000 keeps a stuck decoder
            // from looping forever.
            ++refused;
            ASSERT_LT(refused, 1000);
            {
                std::lock_guard<std::mutex> guard(decoded.lock);
                decoded.held = false;
            }
            decoded.released.notify_all();
            PlatformClock::Settle();
        }
    }
    // 2000 ms of recording are 50 frames. Feeding ends before decoding does, so the count is
    // awaited before the collected frames are inspected.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return player->GetFileTotalFrames(port) == 50; }, 10, 1000));
    EXPECT_GT(refused, 0) << "a full buffer asks for the block again";
    std::lock_guard<std::mutex> guard(decoded.lock);
    ASSERT_EQ(decoded.frames.size(), 50u);
    EXPECT_TRUE(decoded.sizeRight);
    EXPECT_NE(decoded.thread.load(), GetCurrentThreadId());
    const VELA_FRAME_INFO& last = decoded.frames.back();
    EXPECT_EQ(last.width, 96);
    EXPECT_EQ(last.height, 64);
    // Stamps count from the start of the stream: the 50th frame has 49 intervals of 40 ms before
    // it, 1960 ms.
    EXPECT_EQ(last.timeStamp, 49 * 40);
    EXPECT_EQ(last.frameType, 3);
    EXPECT_EQ(last.frameRate, 25);
    EXPECT_TRUE(player->CloseStream(port));
}
