/*
 * Runs the playback windows of the simulated site. The handlers take a request record, find the
 * window's stream in the playbacks map under the simulator's lock, apply the change and deliver an
 * answer once the lock is released. HandlePlay puts a stream into the map and HandleStopPlay takes
 * it out, while the other requests work on a stream that is already there. The volume, speed, step
 * and state calls go the same way to the stream, but report through their return value instead of
 * an answer record.
 */
#include <algorithm>
#include <cstring>

#include "Simulator.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/Time.h"

namespace corvex {
namespace {

// The answer of 503, 504, 505, 507, 508 and 519: the request's key, the result at 8, the window at 12.
LogicCommand WindowAnswer(const LogicCommand& request, int result, std::int32_t windowId)
{
    LogicCommand answer = MakeLogicCommand(request.code);
    answer.kind = request.kind;
    answer.value = result;
    answer.channel = windowId;
    return answer;
}

// The 507 path runs from 48 over the device id's and the second text's bytes: 1024 in all.
std::string ClipPath(const LogicCommand& record)
{
    // The text may fill its whole span without a terminator, so strnlen stops at the start of
    // thirdText instead of running into it.
    constexpr std::size_t kOffset = offsetof(LogicCommand, deviceId);
    constexpr std::size_t kLimit = offsetof(LogicCommand, thirdText) - kOffset;
    const char* bytes = reinterpret_cast<const char*>(&record) + kOffset;
    return std::string(bytes, strnlen(bytes, kLimit));
}

}  // namespace

// All lookups run first, then the tests pick the result in a fixed order: session, device,
// channel, right, connection. An unknown device is therefore reported as such and not as a missing
// right. The caller holds the lock and may use the two output pointers only when the result is 0,
// because a refusal can leave either of them null.
int CorvexSimulator::CheckPlaybackRightLocked(const std::string& deviceId, int channel,
                                              const setvane::DeviceInfo** device,
                                              const setvane::ChannelInfo** channelInfo)
{
    *device = loggedIn ? FindDeviceLocked(deviceId) : nullptr;
    *channelInfo = nullptr;
    if (*device != nullptr)
        for (const setvane::ChannelInfo& c : (*device)->channels)
            if (c.number == channel)
                *channelInfo = &c;
    auto grant = *device != nullptr && user != nullptr ? store.GrantOf(*user, "device", deviceId) : std::nullopt;
    SiteObject* object = FindObjectLocked("Device", deviceId);
    if (!loggedIn)
        return kResultNoSession;
    if (*device == nullptr)
        return kResultNoDevice;
    if (*channelInfo == nullptr)
        return kResultBadChannel;
    // With no user the grant stays empty, so that case also ends here as a missing right.
    if (!grant || !grant->playback)
        return kResultNoRight;
    if (object == nullptr || !object->Online())
        return kResultDisconnected;
    return 0;
}

// The map keeps ownership. The pointer is good only while the caller holds the lock, since a stop
// or a new play of the same window can take the stream away.
PlaybackStream* CorvexSimulator::FindPlaybackLocked(std::int32_t windowId)
{
    auto it = playbacks.find(windowId);
    return it == playbacks.end() ? nullptr : it->second.get();
}

void CorvexSimulator::HandlePlay(const LogicCommand& record)
{
    const std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    LogicRecordFile file;
    static_assert(sizeof file <= sizeof record.secondText);
    // The file record travels in the bytes of secondText, so it is copied into a properly typed
    // object; the assertion above keeps the copy within that field.
    std::memcpy(&file, record.secondText, sizeof file);
    std::unique_ptr<PlaybackStream> replaced;
    int result = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        const setvane::DeviceInfo* device = nullptr;
        const setvane::ChannelInfo* channel = nullptr;
        result = CheckPlaybackRightLocked(deviceId, record.channel, &device, &channel);
        // Window 0 and an empty or backward time span are refused, but only after the rights check
        // has passed, so its more exact result code is kept.
        if (result == 0 && (record.value == 0 || file.endTime <= file.beginTime))
            result = kResultParamError;
        if (result == 0) {
            PlaybackSpec spec;
            spec.windowId = record.value;
            spec.keyWord = static_cast<std::uint32_t>(record.kind);
            spec.deviceId = deviceId;
            spec.channel = record.channel;
            // The record's times are seconds and the stream's are milliseconds. Widening comes
            // before multiplying, so 1,700,000,000 becomes 1,700,000,000,000 without overflow.
            spec.beginMs = static_cast<std::int64_t>(file.beginTime) * 1000;
            spec.endMs = static_cast<std::int64_t>(file.endTime) * 1000;
            spec.info = RecordingInfoLocked(*device, *channel, spec.beginMs);
            std::int64_t startMs = record.wide40 * 1000;
            // A start outside the recording falls back to its beginning. For a span of 100 to 160
            // seconds, a request for 130 starts at 130000 ms, while 0 or 160 starts at 100000 ms,
            // because the end itself is excluded.
            spec.startMs = startMs >= spec.beginMs && startMs < spec.endMs ? startMs : spec.beginMs;
            auto& slot = playbacks[record.value];
            replaced = std::move(slot);  // a new play of a window replaces what it played
            // The event is captured by value and handed to the loop, so Deliver does not run
            // inside the stream's own callback.
            slot = std::make_unique<PlaybackStream>(spec, &framesRendered, [this](const LogicCommand& event) {
                loop.Post(0, [this, event] { Deliver({event}, {}); });
            });
        }
    }
    // The replaced stream is destroyed after the lock is released, because its end joins a thread.
    // Its zoom window is cleared, but the play window is not, as the new stream now shows there.
    if (replaced) {
        std::int32_t zoomWindow = replaced->ClearZoom();
        replaced.reset();
        if (zoomWindow != 0)
            ClearVideoFrame(WindowFromId(zoomWindow));
    }
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_START_PLAYBACK);
    answer.kind = record.kind;  // request id at 4, file id at 6
    answer.value = result;
    answer.channel = record.channel;
    // The channel field already holds the camera channel here, so the window id goes back in
    // wide32, unlike in WindowAnswer.
    answer.wide32 = record.value;
    std::memcpy(answer.deviceId, record.deviceId, sizeof answer.deviceId);
    // The id is copied as raw bytes and may lack a terminator, so the last byte is forced to zero.
    answer.deviceId[sizeof answer.deviceId - 1] = '\0';
    Deliver({answer}, {});
}

void CorvexSimulator::HandlePause(const LogicCommand& record)
{
    int result = kResultParamError;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (PlaybackStream* stream = FindPlaybackLocked(record.value)) {
            stream->SetPaused(true);
            result = 0;
        }
    }
    Deliver({WindowAnswer(record, result, record.value)}, {});
}

// The stream leaves the map under the lock and is destroyed after it, so other requests can no
// longer find it while its thread is being joined.
void CorvexSimulator::HandleStopPlay(const LogicCommand& record)
{
    std::unique_ptr<PlaybackStream> stopped;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = playbacks.find(record.value);
        if (it != playbacks.end()) {
            stopped = std::move(it->second);
            playbacks.erase(it);
        }
    }
    int result = stopped ? 0 : kResultParamError;
    if (!stopped) {
        // A slice window's record closes; its still stays until its slice work ends (514).
        std::lock_guard<std::mutex> guard(lock);
        if (sliceStills.count(record.value) != 0)
            result = 0;
    }
    if (stopped) {
        // The zoom window's id has to be taken before the reset, since it is needed afterwards and
        // goes with the stream.
        std::int32_t zoomWindow = stopped->ClearZoom();
        stopped.reset();  // joins its thread and ends its clip, outside the lock
        // Clearing comes after the thread has been joined; done earlier, a late frame could be
        // drawn over the cleared window.
        ClearVideoFrame(WindowFromId(record.value));
        if (zoomWindow != 0)
            ClearVideoFrame(WindowFromId(zoomWindow));
    }
    Deliver({WindowAnswer(record, result, record.value)}, {});
}

void CorvexSimulator::HandleSeek(const LogicCommand& record)
{
    int result = kResultParamError;
    {
        std::lock_guard<std::mutex> guard(lock);
        PlaybackStream* stream = FindPlaybackLocked(record.value);
        // The target time arrives in the channel field as seconds. In 32 bits, milliseconds would
        // overflow after about 24.8 days, hence the widening first.
        if (stream != nullptr && stream->Seek(static_cast<std::int64_t>(record.channel) * 1000))
            result = 0;
    }
    Deliver({WindowAnswer(record, result, record.value)}, {});
}

void CorvexSimulator::HandleStartClip(const LogicCommand& record)
{
    std::string path = NativePath(ClipPath(record).c_str());
    // The clamp works on the 64-bit value before it is narrowed, so a huge number cannot wrap.
    // 2000 becomes 1440, one day, and -5 becomes 0, which is refused below.
    int minutes = static_cast<int>(std::clamp<std::int64_t>(record.wide40, 0, 24 * 60));
    int result = kResultParamError;
    {
        std::lock_guard<std::mutex> guard(lock);
        PlaybackStream* stream = FindPlaybackLocked(record.value);
        // A missing window, path or length keeps the parameter error; a file error means that the
        // stream itself could not start the clip.
        if (stream != nullptr && !path.empty() && minutes > 0)
            result = stream->StartClip(path, minutes) ? 0 : kResultFileError;
    }
    Deliver({WindowAnswer(record, result, record.value)}, {});
}

void CorvexSimulator::HandleStopClip(const LogicCommand& record)
{
    int result = kResultParamError;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (PlaybackStream* stream = FindPlaybackLocked(record.value))
            result = stream->StopClip() ? 0 : kResultFileError;
    }
    Deliver({WindowAnswer(record, result, record.value)}, {});
}

// 519: the source window at 8, the zoom window at 12, the rectangle's block at 16, on or off at 40.
// The library takes every block it is given and frees it, on or off.
void CorvexSimulator::HandleZoom(const LogicCommand& record)
{
    ZoomRect rect;
    void* block = ReleaseHandle32(static_cast<std::uint32_t>(record.part1));
    // The rectangle is copied and its block freed before any check, so every outcome below frees
    // it. From here on block serves only as a flag that a rectangle was given.
    if (block != nullptr) {
        std::memcpy(&rect, block, sizeof rect);
        DeleteMemory(block);
    }
    const bool on = record.wide40 != 0;
    int result = kResultParamError;
    std::int32_t cleared = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        PlaybackStream* stream = FindPlaybackLocked(record.value);
        if (on && stream != nullptr && block != nullptr && record.channel != 0) {
            // A zoom window shows one source; another source that had it lets it go.
            for (auto& [window, other] : playbacks)
                if (other.get() != stream && other->ZoomWindow() == record.channel)
                    other->ClearZoom();
            stream->SetZoom(record.channel, rect);
            result = 0;
        } else if (!on) {
            // Switching zoom off succeeds even when the window has no stream, while switching it
            // on needs a stream, a rectangle and a zoom window other than 0.
            if (stream != nullptr)
                cleared = stream->ClearZoom();
            result = 0;
        }
    }
    // The id was carried out of the locked part so that the window is cleared without holding the
    // lock.
    if (cleared != 0)
        ClearVideoFrame(WindowFromId(cleared));
    Deliver({WindowAnswer(record, result, record.value)}, {});
}

// 518: the zoom window at 8, the rectangle's block at 16; the block goes back with the answer.
void CorvexSimulator::HandleRetargetZoom(const LogicCommand& record)
{
    // The block is only read here and never freed, because its handle returns to the sender in the
    // answer. HandleZoom, by contrast, consumes its block.
    const auto* rect = static_cast<const ZoomRect*>(Handle32ToPtr(static_cast<std::uint32_t>(record.part1)));
    int result = kResultParamError;
    if (rect != nullptr && record.value != 0) {
        std::lock_guard<std::mutex> guard(lock);
        for (auto& [window, stream] : playbacks)
            if (stream->ZoomWindow() == record.value) {
                stream->SetZoom(record.value, *rect);
                result = 0;
            }
    }
    LogicCommand answer = WindowAnswer(record, result, record.value);
    answer.part1 = rect != nullptr ? record.part1 : 0;
    std::memcpy(answer.deviceId, record.deviceId, sizeof answer.deviceId);
    answer.deviceId[sizeof answer.deviceId - 1] = '\0';
    Deliver({answer}, {});
}

int CorvexSimulator::SetPlaybackVolume(int windowId, int level)
{
    // The level must fit 16 bits: 65535 is accepted, while 65536 returns -1 and leaves the volume
    // as it was.
    if (level < 0 || level > 0xFFFF)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    PlaybackStream* stream = FindPlaybackLocked(windowId);
    if (stream == nullptr)
        return -1;
    stream->SetVolume(level);
    return 0;
}

// Returns -1 if the window has no stream; otherwise the stream itself decides what the next speed
// is, and 0 is returned whatever it chose.
int CorvexSimulator::PlaybackFaster(int windowId)
{
    std::lock_guard<std::mutex> guard(lock);
    PlaybackStream* stream = FindPlaybackLocked(windowId);
    if (stream == nullptr)
        return -1;
    stream->Faster();
    return 0;
}

int CorvexSimulator::PlaybackSlower(int windowId)
{
    std::lock_guard<std::mutex> guard(lock);
    PlaybackStream* stream = FindPlaybackLocked(windowId);
    if (stream == nullptr)
        return -1;
    stream->Slower();
    return 0;
}

int CorvexSimulator::PlaybackResume(int windowId)
{
    std::lock_guard<std::mutex> guard(lock);
    PlaybackStream* stream = FindPlaybackLocked(windowId);
    if (stream == nullptr)
        return -1;
    stream->ResumeNormal();
    return 0;
}

// The unnamed second argument has no effect; each call asks the stream for one step.
int CorvexSimulator::PlaybackStepFrame(int windowId, int)
{
    std::lock_guard<std::mutex> guard(lock);
    PlaybackStream* stream = FindPlaybackLocked(windowId);
    if (stream == nullptr)
        return -1;
    stream->StepFrame();
    return 0;
}

// The state is copied out under the lock. On -1 the caller's structure is left untouched, so its
// contents must not be read as an answer.
int CorvexSimulator::GetPlaybackState(std::int32_t windowId, PlaybackState& state)
{
    std::lock_guard<std::mutex> guard(lock);
    PlaybackStream* stream = FindPlaybackLocked(windowId);
    if (stream == nullptr)
        return -1;
    state = stream->State();
    return 0;
}

}  // namespace corvex
