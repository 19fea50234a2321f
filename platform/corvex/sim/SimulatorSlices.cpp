// Slice analysis on the simulated site: 513 opens a record at a slice's begin in a slice window
// and draws the still of that moment, answered by 515 a moment later on the platform clock; 514
// ends the slice work of one window or of all; 516 shows a slice window's still in a zoom window
// and 517 takes it out, answered by event 517.
#include <cstring>

#include "Simulator.h"
#include "recording/ScaleRegion.h"
#include "video/VideoSurface.h"

namespace corvex {
namespace {

// The library needs a moment to open a record and decode its first picture.
constexpr std::uint32_t kSliceOpenDelayMs = 150;

// The slice picture is drawn at this size, whatever the window; the windows scale it.
constexpr int kStillWidth = 352;
constexpr int kStillHeight = 288;

void DrawStill(std::int32_t windowId, const recording::PatternLabel& label, std::int64_t timeMs)
{
    WriteVideoFrame(WindowFromId(windowId), kStillWidth, kStillHeight,
                    [&](VideoFrame& frame) { recording::RenderTestPattern(frame, label, timeMs); });
}

void CopyStill(std::int32_t fromWindow, std::int32_t toWindow)
{
    WriteVideoFrame(WindowFromId(toWindow), kStillWidth, kStillHeight, [&](VideoFrame& target) {
        ReadVideoFrame(WindowFromId(fromWindow), [&](const VideoFrame& source) {
            recording::ScaleRegion(source, 0, 0, source.width, source.height, target);
        });
    });
}

}  // namespace

// 513: key word at 4 (file id << 16 | request id), slice window at 8, channel at 12, the slice's
// begin at 40, device id at 48, the record file at 304.
void CorvexSimulator::HandleOpenSlice(const LogicCommand& record)
{
    const std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    LogicRecordFile file;
    static_assert(sizeof file <= sizeof record.secondText);
    std::memcpy(&file, record.secondText, sizeof file);
    const std::int32_t window = record.value;
    const std::int64_t begin = record.wide40;
    int result = 0;
    SliceStill still;
    bool lastSecond = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        const setvane::DeviceInfo* device = nullptr;
        const setvane::ChannelInfo* channel = nullptr;
        result = CheckPlaybackRightLocked(deviceId, record.channel, &device, &channel);
        if (result == 0 &&
            (window == 0 || file.endTime <= file.beginTime || begin < file.beginTime || begin > file.endTime))
            result = kResultParamError;
        if (result == 0) {
            const recording::RecordingInfo info = RecordingInfoLocked(*device, *channel, begin * 1000);
            still.label = {info.deviceName, info.channelText, info.seed};
            still.timeMs = begin * 1000;
            // At the record's last second there is no picture left to decode: the record ends.
            lastSecond = begin == file.endTime;
            if (!lastSecond)
                sliceStills[window] = still;
        }
    }
    if (result == 0 && lastSecond) {
        LogicCommand end = MakeLogicCommand(LOGIC_CMD_PLAYBACK_POS);
        end.kind = record.kind;
        end.value = 1;
        end.channel = static_cast<std::int32_t>(begin);
        end.wide32 = window;
        std::memcpy(end.deviceId, record.deviceId, sizeof end.deviceId);
        end.deviceId[sizeof end.deviceId - 1] = '\0';
        Deliver({end}, {});
        return;
    }
    if (result == 0)
        DrawStill(window, still.label, still.timeMs);
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_SLICE_OPENED);
    answer.kind = record.kind;  // request id at 4, file id at 6
    answer.value = result;
    answer.channel = record.channel;
    answer.wide32 = window;
    std::memcpy(answer.deviceId, record.deviceId, sizeof answer.deviceId);
    answer.deviceId[sizeof answer.deviceId - 1] = '\0';
    const std::uint64_t expected = session;
    loop.Post(result == 0 ? kSliceOpenDelayMs : 0, [this, answer, expected] {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (session != expected)
                return;
        }
        Deliver({answer}, {});
    });
}

// 514: the slice window at 32, or 0 for every slice window. Zoom windows showing an ended slice
// are cleared with it.
void CorvexSimulator::HandleEndSlices(const LogicCommand& record)
{
    const std::int32_t window = static_cast<std::int32_t>(record.wide32);
    std::vector<std::int32_t> cleared;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto it = sliceStills.begin(); it != sliceStills.end();) {
            if (window == 0 || it->first == window) {
                cleared.push_back(it->first);
                it = sliceStills.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = sliceZooms.begin(); it != sliceZooms.end();) {
            if (window == 0 || it->second == window) {
                cleared.push_back(it->first);
                it = sliceZooms.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (std::int32_t id : cleared)
        ClearVideoFrame(WindowFromId(id));
}

// 516 and 517: the slice window at 8, the zoom window at 32. Only 517 is answered: the result at
// 8 and the zoom window at 32.
void CorvexSimulator::HandleSliceZoom(const LogicCommand& record, bool show)
{
    const std::int32_t slice = record.value;
    const std::int32_t zoom = static_cast<std::int32_t>(record.wide32);
    int result = kResultParamError;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (zoom != 0 && show && sliceStills.count(slice) != 0) {
            sliceZooms[zoom] = slice;
            result = 0;
        } else if (zoom != 0 && !show) {
            result = sliceZooms.erase(zoom) != 0 ? 0 : kResultParamError;
        }
    }
    if (show) {
        if (result == 0)
            CopyStill(slice, zoom);
        return;
    }
    if (zoom != 0)
        ClearVideoFrame(WindowFromId(zoom));
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_HIDE_SLICE_ZOOM);
    answer.kind = record.kind;
    answer.value = result;
    answer.wide32 = zoom;
    Deliver({answer}, {});
}

}  // namespace corvex
