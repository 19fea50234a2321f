/*
 * Runs the live video of the simulated site: opening and closing streams, zooming, sound, still
 * capture and the queries about what is open. Each open stream is an entry in one list and owns a
 * worker that draws into its window; the list is kept in order of opening, and that order decides
 * which stream a window shows. The simulator's lock guards the list. Removed streams are moved out
 * of it first and destroyed after the lock is released, since destroying one joins its worker.
 * Status changes and injected events are posted to the loop and delivered from there.
 */
#include <algorithm>
#include <cstring>

#include "OperationLog.h"
#include "Simulator.h"
#include "recording/RecordingFile.h"
#include "win/Files.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace corvex {
namespace {

// The pointer leads into the device's own channel list, so use it only while the lock is held.
const setvane::ChannelInfo* FindChannel(const setvane::DeviceInfo& device, int number)
{
    for (const setvane::ChannelInfo& c : device.channels)
        if (c.number == number)
            return &c;
    return nullptr;
}

PatternLabel LabelFor(const setvane::DeviceInfo& device, const setvane::ChannelInfo& channel, bool mainStream)
{
    char text[96];
    std::snprintf(text, sizeof text, "CH%02d %s %s", channel.number + 1, channel.name.c_str(),
                  mainStream ? "MAIN" : "SUB");
    // The offset gives the two streams of a channel different seeds: channel id 12 draws with 12
    // for main and 17 for sub.
    return PatternLabel{device.name, text, channel.channelId + (mainStream ? 0 : 5)};
}

}  // namespace

void CorvexSimulator::HandleOpen(const LogicCommand& record)
{
    std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    // In the commands, 0 in wide32 means the main stream. The streamFlag of the query methods runs
    // the other way: there 0 means the sub-stream.
    bool mainStream = record.wide32 == 0;
    int result = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        const setvane::DeviceInfo* device = loggedIn ? FindDeviceLocked(deviceId) : nullptr;
        const setvane::ChannelInfo* channel = device != nullptr ? FindChannel(*device, record.channel) : nullptr;
        SiteObject* object = FindObjectLocked("Device", deviceId);
        auto grant = device != nullptr && user != nullptr ? store.GrantOf(*user, "device", deviceId) : std::nullopt;
        // The first check that fails gives the code, so a missing login hides all other faults,
        // and a missing right is reported before an offline device.
        if (!loggedIn)
            result = kResultNoSession;
        else if (device == nullptr)
            result = kResultNoDevice;
        else if (channel == nullptr)
            result = kResultBadChannel;
        else if (!grant || !grant->live)
            result = kResultNoRight;
        else if (object == nullptr || !object->Online())
            result = kResultDisconnected;
        else if (record.value == 0)
            result = kResultParamError;
        if (result == 0) {
            // Opening the same stream in the same window again starts no second worker. It is
            // still answered as a success.
            auto already = std::find_if(streams.begin(), streams.end(), [&](const auto& s) {
                return s->windowId == record.value && s->deviceId == deviceId && s->channel == record.channel &&
                       s->mainStream == mainStream;
            });
            if (already != streams.end()) {
                // The switch to a stream opened ahead: from now on it is the one to show.
                if (record.part1 == 0 && (*already)->preOpen) {
                    (*already)->preOpen = false;
                    // Clearing preOpen alone changes nothing on screen; this call picks the
                    // window's shown stream anew.
                    UpdateShownLocked(record.value);
                }
            } else {
                auto stream = std::make_unique<SimStream>();
                stream->deviceId = deviceId;
                stream->channel = record.channel;
                stream->mainStream = mainStream;
                stream->windowId = record.value;
                stream->source = record.kind;
                // A nonzero part1 opens the stream ahead: its worker exists, but UpdateShownLocked
                // passes it over until a second open with part1 at 0.
                stream->preOpen = record.part1 != 0;
                // The picture sizes here are repeated in GetVideoSize and have to be changed in
                // both places. The worker gets a pointer to framesRendered, so the simulator must
                // outlive its workers.
                stream->worker = std::make_unique<StreamWorker>(
                    record.value, LabelFor(*device, *channel, mainStream), mainStream ? 1920 : 704,
                    mainStream ? 1080 : 576, behaviour.frameRate, &framesRendered,
                    VideoColourLocked(deviceId, record.channel), PtzChannelLocked(deviceId, record.channel));
                // New streams go to the end, because UpdateShownLocked takes the first match in
                // the list as the oldest.
                streams.push_back(std::move(stream));
                UpdateShownLocked(record.value);
            }
        }
    }
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_OPEN_VIDEO);
    answer.kind = record.kind;
    answer.value = result;
    answer.channel = record.channel;
    answer.part1 = record.part1;
    answer.wide32 = record.wide32;
    // The window moves to wide40 in the answer, as value is taken by the result.
    answer.wide40 = record.value;
    std::memcpy(answer.deviceId, record.deviceId, sizeof answer.deviceId);
    Deliver({answer}, {});
    // The preset list follows the answer, so the program hears that the video is open before it
    // gets the channel's presets.
    if (result == 0)
        DeliverPresetList(deviceId, record.channel);
}

void CorvexSimulator::HandleClose(const LogicCommand& record)
{
    std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    bool mainStream = record.wide32 == 0;
    // Holds the closed streams beyond the locked block, so that their workers are still alive when
    // the lock is released.
    std::vector<std::unique_ptr<SimStream>> removed;
    bool windowEmpty = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto exact = [&](const SimStream& s) {
            return s.windowId == record.value && s.deviceId == deviceId && s.channel == record.channel &&
                   s.mainStream == mainStream;
        };
        RemoveStreamsLocked(exact, removed);
        if (removed.empty()) {
            // A close that names the window's channel but not its stream kind still closes it.
            RemoveStreamsLocked(
                [&](const SimStream& s) {
                    // Without a device id, every stream of the window goes. With one, both the
                    // main and the sub-stream of that channel match.
                    return s.windowId == record.value &&
                           (deviceId.empty() || (s.deviceId == deviceId && s.channel == record.channel));
                },
                removed);
        }
        // If the shown stream was removed, the window's next oldest stream that was not opened
        // ahead takes over.
        UpdateShownLocked(record.value);
        // Closing a zoom window's pane ends every zoom drawn into it.
        for (const auto& s : streams)
            if (s->worker->ZoomWindow() == record.value)
                s->worker->ClearZoom();
        windowEmpty = std::none_of(streams.begin(), streams.end(),
                                   [&](const auto& s) { return s->windowId == record.value; });
    }
    removed.clear();  // joins the workers, outside the lock
    // The window is cleared only after the workers have been joined; otherwise a late frame could
    // be drawn over the cleared picture. A nonzero part1 keeps the last picture.
    if (windowEmpty && record.part1 == 0)
        ClearVideoFrame(WindowFromId(record.value));
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_CLOSE_VIDEO);
    answer.kind = record.kind;
    // A close is answered with 0 even when no stream matched.
    answer.value = 0;
    answer.channel = record.channel;
    answer.part1 = record.part1;
    answer.wide32 = record.wide32;
    answer.wide40 = record.value;
    std::memcpy(answer.deviceId, record.deviceId, sizeof answer.deviceId);
    Deliver({answer}, {});
}

// Returns a plain pointer into the list, valid only while the caller keeps the lock. A window
// without a shown stream gives null.
SimStream* CorvexSimulator::ShownStreamLocked(std::int32_t windowId)
{
    for (const auto& s : streams)
        if (s->windowId == windowId && s->worker->Shown())
            return s.get();
    return nullptr;
}

// 217: source window at 8, zoom window at 12, on at 40. 216: source window at 8, zoom window at 40;
// its rectangle's block goes back with the event 216, for the program to free.
void CorvexSimulator::HandleLiveZoom(const LogicCommand& record, const ZoomRect* region)
{
    // An update with a nonzero wide40 switches a zoom on or moves it. The other command,
    // START_ZOOM, never counts as switching on: it can only change the region of a zoom that its
    // source already draws into that window.
    const bool switchOn = record.code == LOGIC_CMD_UPDATE_ZOOM && record.wide40 != 0;
    const std::int32_t zoomWindow =
        record.code == LOGIC_CMD_UPDATE_ZOOM ? record.channel : static_cast<std::int32_t>(record.wide40);
    {
        std::lock_guard<std::mutex> guard(lock);
        // The request is counted before the login check, so refused ones count as well.
        CountRequestLocked(record.code);
        SimStream* source = loggedIn ? ShownStreamLocked(record.value) : nullptr;
        if (record.code == LOGIC_CMD_UPDATE_ZOOM && !switchOn) {
            // The last picture stays in the zoom pane until the pane is closed.
            if (source != nullptr)
                source->worker->ClearZoom();
        } else if (source != nullptr && region != nullptr && zoomWindow != 0 &&
                   (switchOn || source->worker->ZoomWindow() == zoomWindow)) {
            // A zoom window shows one source; another that had it lets it go.
            for (const auto& s : streams)
                if (s.get() != source && s->worker->ZoomWindow() == zoomWindow)
                    s->worker->ClearZoom();
            source->worker->SetZoom(zoomWindow, region->left, region->top, region->right, region->bottom);
        }
    }
    // The answer goes out whether or not the zoom was applied. It carries part1 back, so the
    // rectangle's block reaches the program in either case.
    if (record.code == LOGIC_CMD_START_ZOOM) {
        LogicCommand answer = MakeLogicCommand(LOGIC_CMD_START_ZOOM);
        answer.kind = record.kind;
        answer.value = record.value;
        answer.channel = record.channel;
        answer.part1 = record.part1;
        answer.wide40 = record.wide40;
        std::memcpy(answer.deviceId, record.deviceId, sizeof answer.deviceId);
        answer.deviceId[sizeof answer.deviceId - 1] = '\0';
        Deliver({answer}, {});
    }
}

// Moves the matching streams out instead of destroying them, as that would join workers under the
// lock. The order of the rest is kept, but their shown state is not refreshed: a caller that
// leaves streams in the window must call UpdateShownLocked.
void CorvexSimulator::RemoveStreamsLocked(const std::function<bool(const SimStream&)>& match,
                                          std::vector<std::unique_ptr<SimStream>>& removed)
{
    for (auto it = streams.begin(); it != streams.end();) {
        if (match(**it)) {
            removed.push_back(std::move(*it));
            it = streams.erase(it);
        } else {
            ++it;
        }
    }
}

void CorvexSimulator::UpdateShownLocked(std::int32_t windowId)
{
    // A window shows one stream: the oldest one opened for showing. A stream opened ahead waits
    // unseen until its switch opens it to show, also when the window shows nothing meanwhile (its
    // own camera failed to open): its picture would run under the other camera's caption.
    SimStream* shown = nullptr;
    // With a stream opened ahead first, then A, then B in the same window, A is shown; once A is
    // closed, B is.
    for (const auto& s : streams)
        if (s->windowId == windowId && !s->preOpen) {
            shown = s.get();
            break;
        }
    // Every stream of the window is set, not just the chosen one, so the one shown before is
    // switched off. With no candidate, all are hidden.
    for (const auto& s : streams)
        if (s->windowId == windowId)
            s->worker->SetShown(s.get() == shown);
}

LogicStreamInfo CorvexSimulator::StreamInfoLocked(const SimStream& stream) const
{
    LogicStreamInfo info;
    // CopyStreamsLocked hands these structures out as raw bytes, so the padding is zeroed too.
    std::memset(&info, 0, sizeof info);
    CopyFixedText(info.deviceId, sizeof info.deviceId, stream.deviceId.c_str());
    info.channel = stream.channel;
    // Here 1 stands for the main stream, the reverse of wide32 in the commands.
    info.stream = stream.mainStream ? 1 : 0;
    info.windowId = stream.windowId;
    // A stream opened ahead of its switch is not yet playing in its window: the pane's playing
    // stream, its caption and its talk and sound are the shown one's until the switch.
    info.state = stream.preOpen ? 0 : 1;
    info.purposeMask = stream.source;
    return info;
}

// Fills list with a block that the caller must free, and count with the number of entries. On -1
// both are left untouched. The match runs under the caller's lock, so it must not take the lock
// itself.
int CorvexSimulator::CopyStreamsLocked(const std::function<bool(const SimStream&)>& match, LogicStreamInfo** list,
                                       int* count)
{
    std::vector<LogicStreamInfo> found;
    for (const auto& s : streams)
        if (match(*s))
            found.push_back(StreamInfoLocked(*s));
    // Callers free the list even when it is empty, so there always is one.
    auto* block = static_cast<LogicStreamInfo*>(NewMemory(static_cast<int>(found.size() * sizeof(LogicStreamInfo))));
    if (block == nullptr)
        return -1;
    if (!found.empty())
        std::memcpy(block, found.data(), found.size() * sizeof(LogicStreamInfo));
    *list = block;
    *count = static_cast<int>(found.size());
    return 0;
}

int CorvexSimulator::GetWindowStreams(int windowId, LogicStreamInfo** list, int* count)
{
    if (list == nullptr || count == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    return CopyStreamsLocked([&](const SimStream& s) { return s.windowId == windowId; }, list, count);
}

int CorvexSimulator::GetChannelStreams(const char* deviceId, int channel, int streamFlag, LogicStreamInfo** list,
                                       int* count)
{
    if (deviceId == nullptr || list == nullptr || count == nullptr)
        return -1;
    std::string id = Text(deviceId);
    std::lock_guard<std::mutex> guard(lock);
    // Flag 0 asks for the sub-stream alone; any other flag for every stream of the channel.
    int result = CopyStreamsLocked(
        [&](const SimStream& s) {
            return s.deviceId == id && s.channel == channel && (streamFlag != 0 || !s.mainStream);
        },
        list, count);
    // 0 means streams were found and 1 means none; both leave a list to free. A negative result
    // leaves none.
    return result < 0 ? result : (*count > 0 ? 0 : 1);
}

// Streams opened ahead are included and can be told by their state of 0.
int CorvexSimulator::GetAllStreams(LogicStreamInfo** list, int* count)
{
    if (list == nullptr || count == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    return CopyStreamsLocked([](const SimStream&) { return true; }, list, count);
}

// Here a nonzero mainStream asks for the main stream and 0 for the sub-stream, whichever window it
// runs in. A stream opened ahead counts as open.
bool CorvexSimulator::IsChannelStreamOpen(const char* deviceId, int channel, int mainStream)
{
    std::string id = Text(deviceId);
    std::lock_guard<std::mutex> guard(lock);
    return std::any_of(streams.begin(), streams.end(), [&](const auto& s) {
        return s->deviceId == id && s->channel == channel && s->mainStream == (mainStream != 0);
    });
}

// The face flag: face detection runs on the channel that the window shows.
bool CorvexSimulator::GetWindowChannelFlag(const char* deviceId, int channel, int windowId)
{
    std::string id = Text(deviceId);
    std::lock_guard<std::mutex> guard(lock);
    if (faceDetections.count({id, channel}) == 0)
        return false;
    // The stream only has to be open in that window; whether it is the shown one is not checked.
    return std::any_of(streams.begin(), streams.end(), [&](const auto& s) {
        return s->deviceId == id && s->channel == channel && s->windowId == windowId;
    });
}

int CorvexSimulator::GetStreamByteRate(const char* deviceId, int channel, int streamFlag, int* bytesPerSecond)
{
    if (bytesPerSecond == nullptr)
        return -1;
    std::string id = Text(deviceId);
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& s : streams) {
        // The comparison holds for flag 0 with a sub-stream and for any other flag with a main
        // stream. If several windows have the same stream, the oldest entry answers.
        if (s->deviceId == id && s->channel == channel && (streamFlag == 0) != s->mainStream) {
            // The rate of a picture that changes all the time: 4 Mbit/s main, 512 kbit/s sub.
            *bytesPerSecond = s->worker->Paused() ? 0 : (s->mainStream ? 512000 : 64000);
            return 0;
        }
    }
    return -1;
}

// Each output pointer may be null and is then skipped. The three values are width, height and
// frame rate; -1 means that no such stream is open.
int CorvexSimulator::GetVideoSize(const char* deviceId, int channel, int streamFlag, int* first, int* second,
                                  int* third)
{
    std::string id = Text(deviceId);
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& s : streams) {
        if (s->deviceId == id && s->channel == channel && (streamFlag == 0) != s->mainStream) {
            if (first != nullptr)
                *first = s->mainStream ? 1920 : 704;
            if (second != nullptr)
                *second = s->mainStream ? 1080 : 576;
            if (third != nullptr)
                *third = behaviour.frameRate;
            return 0;
        }
    }
    return -1;
}

double CorvexSimulator::GetLoadFraction()
{
    std::lock_guard<std::mutex> guard(lock);
    // Measured against drawing four full-HD pictures at the site's frame rate.
    double budget = 4.0 * 1920 * 1080;
    double used = 0;
    for (const auto& s : streams)
        used += static_cast<double>(s->worker->PixelsPerFrame());
    // The budget is 8,294,400 pixels. Workers that draw 2,073,600 pixels per frame in total give
    // 0.25; 10,368,000 would give 1.25 and is held at 1.0.
    return std::min(1.0, used / budget);
}

int CorvexSimulator::OpenSound(int windowId)
{
    std::lock_guard<std::mutex> guard(lock);
    // A window qualifies with a playback or with any live stream. Only one window is kept for
    // sound, so a new one replaces the last.
    bool hasStream = playbacks.count(windowId) != 0 ||
                     std::any_of(streams.begin(), streams.end(), [&](const auto& s) { return s->windowId == windowId; });
    if (!hasStream)
        return -1;
    soundWindow = windowId;
    return 0;
}

// Window 0 stands for no sound; closing succeeds even when none was open.
int CorvexSimulator::CloseSound()
{
    std::lock_guard<std::mutex> guard(lock);
    soundWindow = 0;
    return 0;
}

int CorvexSimulator::CapturePlaybackPicture(int windowId, const char* path)
{
    if (path == nullptr || *path == '\0')
        return -1;
    {
        std::lock_guard<std::mutex> guard(lock);
        // A playback window is captured as a live one: the picture it shows.
        if (playbacks.count(windowId) == 0 &&
            std::none_of(streams.begin(), streams.end(), [&](const auto& s) { return s->windowId == windowId; }))
            return -1;
    }
    // Stays false if no frame is handed to the callback, so a window without a picture gives -1
    // just like a failed write. The bitmap is written with the lock released.
    bool written = false;
    std::string target = NativePath(path);
    ReadVideoFrame(WindowFromId(windowId), [&](const VideoFrame& frame) { written = recording::WriteBitmapFile(target, frame); });
    return written ? 0 : -1;
}

int CorvexSimulator::InjectEvent(const LogicCommand& record)
{
    // The event is delivered later from the loop, when the caller's record may be gone, so it is
    // copied. The 0 returned says only that it was queued.
    LogicCommand copy = record;
    loop.Post(0, [this, copy] { Deliver({copy}, {}); });
    return 0;
}

int CorvexSimulator::SetObjectOnline(const std::string& kind, const std::string& id, bool online)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // An unknown object is refused at once, while the caller can still be told.
        if (FindObjectLocked(kind, id) == nullptr)
            return -1;
    }
    loop.Post(0, [this, kind, id, online] {
        Events events;
        std::vector<std::string> logs;
        {
            std::lock_guard<std::mutex> guard(lock);
            // The object is looked up again because the lock was released in between and it may no
            // longer be there; the change is then skipped.
            if (SiteObject* object = FindObjectLocked(kind, id))
                ChangeOnlineLocked(*object, online, events, logs);
        }
        Deliver(events, logs);
    });
    return 0;
}

// Status 1 pauses the window's streams, 2 resumes them and 3 ends them. All streams of the window
// are affected, and each one gets its own event.
int CorvexSimulator::SetStreamStatus(std::int32_t windowId, int status)
{
    if (status < 1 || status > 3)
        return -1;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (std::none_of(streams.begin(), streams.end(), [&](const auto& s) { return s->windowId == windowId; }))
            return -1;
    }
    loop.Post(0, [this, windowId, status] {
        Events events;
        std::vector<std::unique_ptr<SimStream>> removed;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (const auto& s : streams) {
                if (s->windowId != windowId)
                    continue;
                if (status != 3)
                    s->worker->SetPaused(status == 1);
                // The events are built before status 3 removes the streams, because they take
                // their device, channel and source from them.
                LogicCommand event = MakeLogicCommand(LOGIC_CMD_STREAM_STATUS);
                event.kind = s->source;
                event.value = status;
                event.channel = s->channel;
                event.wide32 = s->mainStream ? 0 : 1;
                event.wide40 = windowId;
                CopyFixedText(event.deviceId, sizeof event.deviceId, s->deviceId.c_str());
                events.push_back(event);
            }
            if (status == 3)
                RemoveStreamsLocked([&](const SimStream& s) { return s.windowId == windowId; }, removed);
        }
        // As in HandleClose, the workers are joined outside the lock and before the window is
        // cleared.
        removed.clear();
        if (status == 3)
            ClearVideoFrame(WindowFromId(windowId));
        Deliver(events, {});
    });
    return 0;
}

}  // namespace corvex
