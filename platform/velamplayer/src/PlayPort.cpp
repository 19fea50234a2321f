/*
 * Plays a recorded file or a fed stream on a thread of its own, which draws the picture, plays
 * sound, calls back and feeds an AVI conversion. The public methods change state under the lock
 * and wake the thread where it has to act. Each turn of Run advances the file clock or decodes a
 * batch under the same lock, queues drawing and callbacks as jobs, runs these with the lock
 * released, and asks WaitLocked how long to sleep. The mode decides which calls are accepted, so
 * an open file and an open stream exclude each other.
 */
#include "PlayPort.h"

#include <algorithm>
#include <cstring>

#include "AviConverter.h"
#include "recording/ScaleRegion.h"
#include "recording/TestPattern.h"
#include "video/VideoSurface.h"
#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"

namespace velamplayer {
namespace {

// A block of more than this is not a stream buffer but a mistake.
constexpr DWORD kMaxStreamBuffer = 64u << 20;
// Frames a stream port decodes per turn before it looks at its requests again.
constexpr int kFramesPerTurn = 64;

// Turns a speed step into a fraction, so the clock can be scaled in whole numbers. Step 0 gives
// 1/1, step 2 gives 3/1 and step -3 gives 1/4; steps beyond -4 and 4 act like these ends, 1/8 and
// 8/1.
void RateOfStep(int step, int& numerator, int& denominator)
{
    static constexpr int kFactors[5] = {1, 2, 3, 4, 8};
    int factor = kFactors[std::clamp(step < 0 ? -step : step, 0, 4)];
    numerator = step >= 0 ? factor : 1;
    denominator = step >= 0 ? 1 : factor;
}

std::vector<std::int16_t> DecodeALaw(std::span<const std::uint8_t> alaw)
{
    std::vector<std::int16_t> samples(alaw.size());
    for (std::size_t i = 0; i < alaw.size(); ++i)
        samples[i] = recording::ALawToLinear(alaw[i]);
    return samples;
}

// Milliseconds per frame, rounded down: 25 frames a second give 40. The clamp keeps a rate of 0
// from dividing by zero and makes it 1000 ms.
DWORD IntervalOf(int frameRate)
{
    return static_cast<DWORD>(1000 / std::clamp(frameRate, 1, recording::kMaxFrameRate));
}

}  // namespace

PlayPort::PlayPort(long portId, int type, VelaDecodeCallback callback, void* userWord, std::function<void()> onIdle)
    : id(portId), deviceType(type), decoded(callback), user(userWord), idle(std::move(onIdle))
{
    // An auto-reset event, so a wake that comes while the thread is busy is kept and its next wait
    // returns at once. It must exist before the thread starts.
    wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    thread = PlatformCreateThread([this] { return Run(); }, 0, 0, nullptr);
}

// Waits for the thread, so the jobs that captured this end before the object does. It must not run
// on that thread, for instance from a callback, because it would wait for itself.
PlayPort::~PlayPort()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    SetEvent(wake);
    if (thread != nullptr) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    CloseHandle(wake);
    // A conversion never stopped leaves no file behind.
    if (converter)
        converter->Abort();
}

void PlayPort::Wake()
{
    SetEvent(wake);
}

bool PlayPort::OpenFile(const std::string& path, VelaFileCallback onIndexed, void* indexedWord,
                        VelaFileCallback onEnded, void* endedWord)
{
    // Opened before the lock is taken, so that reading the file holds up neither the thread nor
    // other callers.
    recording::RecordingReader opened;
    // A recording without frames counts as failed. Stepping and drawing rely on this, since they
    // index the frame list without checking that it has entries.
    bool ok = opened.Open(path) && !opened.Frames().empty();
    {
        std::lock_guard<std::mutex> guard(lock);
        if (mode == Mode::Stream)
            return false;
        // A failed open also drops the file that was open before.
        mode = ok ? Mode::File : Mode::None;
        reader = ok ? std::move(opened) : recording::RecordingReader();
        info = reader.Info();
        label = recording::PatternLabel{info.deviceName, info.channelText, info.seed};
        indexedCallback = onIndexed;
        indexedUser = indexedWord;
        endedCallback = onEnded;
        endedUser = endedWord;
        // The thread makes this callback on its next turn, even when nothing is playing.
        indexPending = ok && onIndexed != nullptr;
        endReported = false;
        playing = false;
        ended = false;
        positionUs = 0;
        frameIndex = 0;
    }
    Wake();
    return ok;
}

bool PlayPort::CloseFile()
{
    std::lock_guard<std::mutex> guard(lock);
    if (mode != Mode::File)
        return false;
    mode = Mode::None;
    reader = recording::RecordingReader();
    playing = false;
    indexPending = false;
    return true;
}

bool PlayPort::StartPlay(HWND target)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // A file needs a window. A stream may go without one and is then only decoded, for the
        // callback or a conversion.
        if (mode == Mode::None || (mode == Mode::File && target == nullptr))
            return false;
        window = target;
        playing = true;
        paused = false;
        stepping = false;
        rateStep = 0;
        dirty = true;
        // The clock starts here; otherwise time spent stopped could count as played.
        lastTick = GetTickCount64();
    }
    Wake();
    return true;
}

bool PlayPort::StopPlay()
{
    HWND shown = nullptr;
    HWND zoomed = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Stopping twice succeeds as long as something is open.
        if (!playing)
            return mode != Mode::None;
        playing = false;
        shown = window;
        zoomed = zoomWindow;
        window = nullptr;
        zoomWindow = nullptr;
    }
    Wake();
    if (shown != nullptr)
        ClearVideoFrame(shown);
    if (zoomed != nullptr)
        ClearVideoFrame(zoomed);
    return true;
}

bool PlayPort::Pause(bool on)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (mode == Mode::None)
            return false;
        paused = on;
        if (!on)
            stepping = false;
        // The thread can sleep through a whole pause, and the first turn after it would otherwise
        // move the position by that time.
        lastTick = GetTickCount64();
    }
    Wake();
    return true;
}

bool PlayPort::Fast(int* step)
{
    std::lock_guard<std::mutex> guard(lock);
    if (mode == Mode::None)
        return false;
    stepping = false;
    // Tells whether the step changed: at 4 the result is false, but 4 is still reported and single
    // stepping still ends.
    bool moved = rateStep < 4;
    rateStep = std::min(rateStep + 1, 4);
    if (step != nullptr)
        *step = rateStep;
    return moved;
}

bool PlayPort::Slow(int* step)
{
    std::lock_guard<std::mutex> guard(lock);
    if (mode == Mode::None)
        return false;
    stepping = false;
    bool moved = rateStep > -4;
    rateStep = std::max(rateStep - 1, -4);
    if (step != nullptr)
        *step = rateStep;
    return moved;
}

bool PlayPort::StepForward()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (mode != Mode::File)
            return false;
        // Stops the clock in TickFile without setting paused. StartPlay, Pause(false), Fast and
        // Slow take it back.
        stepping = true;
        const auto& frames = reader.Frames();
        frameIndex = std::min<std::uint32_t>(frameIndex + 1, static_cast<std::uint32_t>(frames.size() - 1));
        // The clock follows the frame, so that playing goes on from here.
        positionUs = static_cast<std::int64_t>(frames[frameIndex].offsetMs) * 1000;
        ended = false;
        dirty = true;
    }
    Wake();
    return true;
}

bool PlayPort::StepBack()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (mode != Mode::File)
            return false;
        stepping = true;
        frameIndex = frameIndex > 0 ? frameIndex - 1 : 0;
        positionUs = static_cast<std::int64_t>(reader.Frames()[frameIndex].offsetMs) * 1000;
        ended = false;
        // Having left the end, the file may report it again when it gets there.
        endReported = false;
        dirty = true;
    }
    Wake();
    return true;
}

bool PlayPort::SetPosition(float position)
{
    // Written as a negation so that NaN is refused too.
    if (!(position >= 0.0f && position <= 1.0f))
        return false;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (mode != Mode::File)
            return false;
        std::int64_t length = reader.LengthMs();
        positionUs = static_cast<std::int64_t>(static_cast<double>(position) * static_cast<double>(length) * 1000.0);
        const auto& frames = reader.Frames();
        // Finds the first frame later than the position, and the one before it is current. With
        // frames at 0, 40 and 80 ms, a position of 50 ms finds index 2 and gives frame 1. The
        // frames must be in order of time; the maximum covers a position ahead of the first frame.
        auto after = std::upper_bound(frames.begin(), frames.end(), positionUs / 1000,
                                      [](std::int64_t ms, const recording::FrameEntry& f) { return ms < f.offsetMs; });
        frameIndex = static_cast<std::uint32_t>(std::max<std::ptrdiff_t>(after - frames.begin() - 1, 0));
        ended = position >= 1.0f;
        // A seek to the very end counts as reported, so the end callback is not made for it; a
        // seek elsewhere arms the callback again.
        endReported = ended;
        dirty = true;
    }
    Wake();
    return true;
}

float PlayPort::Position()
{
    std::lock_guard<std::mutex> guard(lock);
    if (mode != Mode::File)
        return 0.0f;
    // An ended file gives exactly 1, even when its length is 0.
    if (ended)
        return 1.0f;
    std::int64_t length = reader.LengthMs();
    return length > 0 ? std::clamp(static_cast<float>(positionUs / 1000) / static_cast<float>(length), 0.0f, 1.0f)
                      : 0.0f;
}

DWORD PlayPort::PlayedSeconds()
{
    std::lock_guard<std::mutex> guard(lock);
    return mode == Mode::File ? static_cast<DWORD>(positionUs / 1000000) : 0;
}

DWORD PlayPort::FileSeconds()
{
    std::lock_guard<std::mutex> guard(lock);
    return mode == Mode::File ? static_cast<DWORD>(reader.LengthMs() / 1000) : 0;
}

DWORD PlayPort::CurrentFrame()
{
    std::lock_guard<std::mutex> guard(lock);
    // The number carried by the last decoded frame of the stream, while a file gives the index in
    // its frame list.
    if (mode == Mode::Stream)
        return streamShown.index;
    return mode == Mode::File ? frameIndex : 0;
}

DWORD PlayPort::TotalFrames()
{
    std::lock_guard<std::mutex> guard(lock);
    // The length of a stream isn't known ahead, so this counts the frames decoded since
    // OpenStream.
    if (mode == Mode::Stream)
        return streamFrames;
    return mode == Mode::File ? static_cast<DWORD>(reader.Frames().size()) : 0;
}

bool PlayPort::SetVolume(WORD level)
{
    std::lock_guard<std::mutex> guard(lock);
    volume = level;
    return true;
}

WORD PlayPort::Volume()
{
    std::lock_guard<std::mutex> guard(lock);
    return volume;
}

bool PlayPort::SetSound(bool on)
{
    // Declared before the guard and so destroyed after it, which closes the sound stream with the
    // lock released.
    std::unique_ptr<PlatformPcmStream> closed;
    std::lock_guard<std::mutex> guard(lock);
    soundOn = on;
    if (on && !sound)
        sound = PlatformPcmStream::Open(8000);
    else if (!on)
        closed = std::move(sound);
    return true;
}

// Draws the picture afresh from its label and time instead of reading a window, so it also works
// without one. A stream must have decoded a frame first.
bool PlayPort::Capture(const std::string& path)
{
    recording::PatternLabel what;
    int width, height;
    std::int64_t timeMs;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (mode == Mode::File && !reader.Frames().empty()) {
            timeMs = info.beginUnixMs + reader.Frames()[frameIndex].offsetMs;
        } else if (mode == Mode::Stream && streamShown.valid) {
            timeMs = streamShown.timeMs;
        } else {
            return false;
        }
        what = label;
        width = info.width;
        height = info.height;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    VideoFrame frame{pixels.data(), width, height, width, 1, width, height};
    recording::RenderTestPattern(frame, what, timeMs);
    return recording::WriteBitmapFile(path, frame);
}

bool PlayPort::SetZoom(HWND target, const RECT* rect, bool on)
{
    HWND cleared = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (mode == Mode::None)
            return false;
        if (on) {
            if (target == nullptr || rect == nullptr)
                return false;
            zoomWindow = target;
            zoomRect = *rect;
            // Makes the thread draw a playing file again even when it is paused or stepping and
            // the frame stays the same.
            dirty = true;
        } else if (target != nullptr && target == zoomWindow && rect != nullptr) {
            // Off for the window that shows the region, with a region: the region is replaced and
            // the display goes on (a new rectangle on the same port).
            zoomRect = *rect;
            dirty = true;
        } else {
            // Any other call with the zoom off ends it. The window is cleared below, once the lock
            // is released.
            cleared = zoomWindow;
            zoomWindow = nullptr;
        }
    }
    Wake();
    if (cleared != nullptr)
        ClearVideoFrame(cleared);
    return true;
}

bool PlayPort::OpenStream(DWORD bufferSize)
{
    std::lock_guard<std::mutex> guard(lock);
    if (mode != Mode::None || bufferSize == 0 || bufferSize > kMaxStreamBuffer)
        return false;
    mode = Mode::Stream;
    // CloseStream leaves unread data in the parser, so a new stream has to begin with a fresh one.
    parser = recording::RecordingStreamParser();
    streamCapacity = bufferSize;
    streamShown = Shown{};
    streamFrames = 0;
    return true;
}

bool PlayPort::Input(const BYTE* data, DWORD size)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (mode != Mode::Stream || (data == nullptr && size > 0) || size > streamCapacity)
            return false;
        // Counts what still waits in the parser. With a capacity of 1000000 and 900000 buffered, a
        // block of 100000 fits, but one of 150000 is refused whole and has to be offered again
        // after the thread has decoded some.
        if (parser.Buffered() + size > streamCapacity)
            return false;
        if (size > 0 && !parser.Feed(std::span<const std::uint8_t>(data, size)))
            return false;
    }
    Wake();
    return true;
}

bool PlayPort::CloseStream()
{
    std::lock_guard<std::mutex> guard(lock);
    if (mode != Mode::Stream)
        return false;
    // What was fed stays with the parser until a stopping conversion has converted it.
    if (!convertStopping)
        mode = Mode::None;
    return true;
}

bool PlayPort::StartConvert(const std::string& path, long width, long height)
{
    std::lock_guard<std::mutex> guard(lock);
    // A converter that is still finishing its file also keeps a new one from starting.
    if (mode != Mode::Stream || converter || width <= 0 || height <= 0 || width > recording::kMaxPictureSide ||
        height > recording::kMaxPictureSide)
        return false;
    // A conversion may start before the header has come, and then 25 is assumed.
    int frameRate = parser.HeaderReady() ? parser.Info().frameRate : 25;
    converter = AviConverter::Create(path, static_cast<int>(width), static_cast<int>(height), frameRate);
    convertStopping = false;
    return converter != nullptr;
}

bool PlayPort::StopConvert()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!converter || convertStopping)
            return false;
        // Only asks for the end: the thread converts what is buffered and finishes the file later.
        // The file is not complete when this returns, and Finishing stays true until the thread is
        // done with it.
        convertStopping = true;
    }
    Wake();
    return true;
}

bool PlayPort::Finishing()
{
    std::lock_guard<std::mutex> guard(lock);
    return converter != nullptr && convertStopping;
}

// Gives the milliseconds until the next turn: 0 for work already waiting, INFINITE when only a
// wake should start one. The caller must hold the lock.
DWORD PlayPort::WaitLocked() const
{
    if (indexPending)
        return 0;
    if (mode == Mode::Stream) {
        // Without a window there is no pace to keep. Either a full batch left frames behind, or
        // the thread sleeps until it is woken, as Input does.
        if (window == nullptr)
            return streamBacklog ? 0 : INFINITE;
        return playing && !paused ? IntervalOf(parser.HeaderReady() ? parser.Info().frameRate : 25) : INFINITE;
    }
    // A dirty picture is due at once, also when paused, stepping or ended; otherwise a file needs
    // turns only while its clock runs.
    if (mode == Mode::File && playing && (dirty || (!paused && !stepping && !ended)))
        return dirty ? 0 : IntervalOf(info.frameRate);
    return INFINITE;
}

DWORD PlayPort::Run()
{
    DWORD wait = INFINITE;
    for (;;) {
        WaitForSingleObject(wake, wait);
        std::vector<std::function<void()>> after;  // callbacks and drawing, outside the lock
        {
            std::lock_guard<std::mutex> guard(lock);
            if (stopping)
                return 0;
            // A conversion stopped after the stream was closed finds no mode set, so its flag
            // alone leads to TickStream.
            if (mode == Mode::File)
                TickFile(after);
            else if (mode == Mode::Stream || convertStopping)
                TickStream(after);
        }
        // Jobs run in the order they were queued. The mutex is not recursive, so callbacks that
        // use the port and jobs that lock it themselves, like Draw, would deadlock if this ran
        // under the lock.
        for (auto& job : after)
            job();
        // Decided after the jobs, since a callback may have changed the state.
        std::lock_guard<std::mutex> guard(lock);
        wait = WaitLocked();
    }
}

void PlayPort::TickFile(std::vector<std::function<void()>>& after)
{
    // Comes before the check for playing, because the index is reported for a file that has not
    // been started too.
    if (indexPending) {
        indexPending = false;
        VelaFileCallback callback = indexedCallback;
        void* word = indexedUser;
        long port = id;
        after.push_back([callback, word, port] { callback(port, word); });
    }
    ULONGLONG now = GetTickCount64();
    ULONGLONG elapsed = now - lastTick;
    lastTick = now;
    if (!playing)
        return;
    const auto& frames = reader.Frames();
    std::uint32_t previous = frameIndex;
    bool moving = !paused && !stepping && !ended;
    if (moving) {
        int numerator, denominator;
        RateOfStep(rateStep, numerator, denominator);
        // Moves by the time really passed and not by a fixed amount, so a late turn catches up. A
        // turn of 40 ms adds 120000 us at step 2 and 13333 us at step -2.
        positionUs += static_cast<std::int64_t>(elapsed) * 1000 * numerator / denominator;
        std::int64_t lengthUs = reader.LengthMs() * 1000;
        if (positionUs >= lengthUs) {
            positionUs = lengthUs;
            ended = true;
        }
        auto next = std::upper_bound(frames.begin(), frames.end(), positionUs / 1000,
                                     [](std::int64_t ms, const recording::FrameEntry& f) { return ms < f.offsetMs; });
        frameIndex = static_cast<std::uint32_t>(std::max<std::ptrdiff_t>(next - frames.begin() - 1, 0));
    }
    // Sound is played at normal speed only. A turn that goes from frame 10 to 13 joins the blocks
    // of 11, 12 and 13, so skipped pictures don't leave gaps in the sound.
    if (moving && soundOn && sound && rateStep == 0) {
        std::vector<std::int16_t> samples;
        for (std::uint32_t i = previous + 1; i <= frameIndex && i < frames.size(); ++i) {
            std::vector<std::int16_t> block = DecodeALaw(reader.Audio(frames[i]));
            samples.insert(samples.end(), block.begin(), block.end());
        }
        if (!samples.empty())
            sound->Write(samples, volume);
    }
    if (frameIndex != previous || dirty) {
        dirty = false;
        // Copied under the lock, because other calls may change the members before the job runs.
        HWND target = window;
        HWND zoomTarget = zoomWindow;
        RECT region = zoomRect;
        std::int64_t timeMs = info.beginUnixMs + frames[frameIndex].offsetMs;
        after.push_back([this, target, zoomTarget, region, timeMs] { Draw(target, zoomTarget, region, timeMs); });
        if (decoded != nullptr) {
            VELA_FRAME_INFO frameInfo{info.width, info.height, static_cast<std::int32_t>(frames[frameIndex].offsetMs),
                                      3, info.frameRate, {}};
            recording::PatternLabel what = label;
            // Draws a picture of its own for the callback, in the recording's full size. The
            // pixels and the frame info exist only during the call, so a callback that needs them
            // longer must copy them.
            after.push_back([this, target, frameInfo, what, timeMs] {
                std::vector<std::uint32_t> pixels(static_cast<std::size_t>(frameInfo.width) * frameInfo.height);
                VideoFrame frame{pixels.data(), frameInfo.width, frameInfo.height, frameInfo.width, 1,
                                 frameInfo.width, frameInfo.height};
                recording::RenderTestPattern(frame, what, timeMs);
                decoded(target, reinterpret_cast<const BYTE*>(pixels.data()),
                        static_cast<long>(pixels.size() * sizeof(std::uint32_t)), &frameInfo, user, deviceType);
            });
        }
    }
    // Queued behind the picture, so the last frame is drawn before its end is reported. The flag
    // keeps later turns from reporting the same end again.
    if (ended && !endReported) {
        endReported = true;
        if (endedCallback != nullptr) {
            VelaFileCallback callback = endedCallback;
            void* word = endedUser;
            long port = id;
            after.push_back([callback, word, port] { callback(port, word); });
        }
    }
}

void PlayPort::TickStream(std::vector<std::function<void()>>& after)
{
    // A window shows one frame per turn at the stream's rate; without one the stream decodes as fast
    // as it is fed.
    int budget = window != nullptr ? 1 : kFramesPerTurn;
    if (window != nullptr && (!playing || paused))
        return;
    struct Decoded {
        recording::FrameEntry frame;
        std::int64_t timeMs;
    };
    std::vector<Decoded> batch;
    recording::FrameEntry frame;
    std::vector<std::uint8_t> audio;
    // The budget is tested first, so no frame is taken from the parser that would then have no
    // place in the batch.
    while (static_cast<int>(batch.size()) < budget && parser.Next(frame, audio))
        batch.push_back(Decoded{frame, parser.Info().beginUnixMs + frame.offsetMs});
    // Read after the loop, since the header may have become complete with this very turn.
    if (parser.HeaderReady()) {
        info = parser.Info();
        label = recording::PatternLabel{info.deviceName, info.channelText, info.seed};
    }
    streamFrames += static_cast<std::uint32_t>(batch.size());
    if (!batch.empty()) {
        streamShown = Shown{batch.back().timeMs, batch.back().frame.frameNumber, true};
        if (window != nullptr) {
            HWND target = window;
            HWND zoomTarget = zoomWindow;
            RECT region = zoomRect;
            std::int64_t timeMs = batch.back().timeMs;
            after.push_back([this, target, zoomTarget, region, timeMs] { Draw(target, zoomTarget, region, timeMs); });
        }
    }
    // The jobs below use the converter without the lock, and their shared pointer keeps it alive
    // until they are done.
    std::shared_ptr<AviConverter> avi = converter;
    // Fewer frames than the budget: nothing whole is left to decode.
    bool finish = convertStopping && batch.size() < static_cast<std::size_t>(budget);
    recording::RecordingInfo what = info;
    recording::PatternLabel pattern = label;
    HWND target = window;
    if (!batch.empty() && (decoded != nullptr || avi)) {
        // Frames, sizes and label are copied in, so Input can go on feeding the parser while this
        // batch is drawn and converted.
        after.push_back([this, batch, avi, what, pattern, target] {
            std::vector<std::uint32_t> local;
            const std::size_t size = static_cast<std::size_t>(what.width) * what.height;
            for (const Decoded& d : batch) {
                std::shared_ptr<AviConverter> current = avi;
                if (!current) {
                    // The callback may have started the conversion at an earlier frame of the batch.
                    std::lock_guard<std::mutex> guard(lock);
                    current = converter;
                }
                if (decoded == nullptr) {
                    // With no callback nobody needs the picture here, so the frame is passed on as
                    // its label and time, without pixels.
                    if (current)
                        current->AddFrame({}, pattern, d.timeMs);
                    continue;
                }
                // The picture drawn for the callback goes on to the conversion when it has its size.
                std::vector<std::uint32_t> pixels = current ? current->TakeBuffer() : std::move(local);
                pixels.resize(size);
                VideoFrame picture{pixels.data(), what.width, what.height, what.width, 1, what.width, what.height};
                recording::RenderTestPattern(picture, pattern, d.timeMs);
                VELA_FRAME_INFO frameInfo{what.width, what.height, static_cast<std::int32_t>(d.frame.offsetMs), 3,
                                          what.frameRate, {}};
                decoded(target, reinterpret_cast<const BYTE*>(pixels.data()),
                        static_cast<long>(size * sizeof(std::uint32_t)), &frameInfo, user, deviceType);
                if (!current) {
                    // Or started it just now, with this frame.
                    std::lock_guard<std::mutex> guard(lock);
                    current = converter;
                }
                if (current)
                    current->AddFrame(std::move(pixels), pattern, d.timeMs);
                else
                    local = std::move(pixels);
            }
        });
    }
    // With 150 whole frames waiting and no window the batches are 64, 64 and 22, and the third
    // finishes. With 128 a third, empty batch does it.
    if (finish && avi) {
        after.push_back([this, avi] {
            // Done before the converter is let go, so StartConvert refuses a new conversion until
            // this file is finished.
            avi->Finish();
            {
                std::lock_guard<std::mutex> guard(lock);
                if (converter == avi)
                    converter.reset();
                convertStopping = false;
            }
            // Called last, without the lock, when Finishing already gives false.
            if (idle)
                idle();
        });
    }
    // A full batch may have left whole frames behind: come back at once for them.
    streamBacklog = batch.size() == static_cast<std::size_t>(budget);
}

void PlayPort::Draw(HWND target, HWND zoomTarget, RECT region, std::int64_t timeMs)
{
    recording::PatternLabel what;
    int width, height;
    {
        std::lock_guard<std::mutex> guard(lock);
        what = label;
        width = info.width;
        height = info.height;
    }
    if (target == nullptr)
        return;
    VideoWriteResult result = WriteVideoFrame(target, width, height, [&](VideoFrame& frame) {
        recording::RenderTestPattern(frame, what, timeMs);
    });
    // The zoom is cut from the picture just written to the main window, so it depends on that
    // write.
    if (zoomTarget == nullptr || result != VideoWriteResult::Written)
        return;
    // The zoom frame has the full size of the picture, so a smaller region is enlarged to fill it.
    WriteVideoFrame(zoomTarget, width, height, [&](VideoFrame& zoomFrame) {
        ReadVideoFrame(target, [&](const VideoFrame& source) {
            recording::ScaleRegion(source, region.left, region.top, region.right, region.bottom, zoomFrame);
        });
    });
}

}  // namespace velamplayer
