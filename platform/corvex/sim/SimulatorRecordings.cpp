/*
 * Starts and stops channel recordings on the simulated platform and reports their state. One map,
 * keyed by device id and channel, holds an entry for as long as a recording runs: the start
 * command adds it, the stop command erases it, and the status and mark methods read or change it
 * in between. The simulator's lock guards the map, and both commands are answered once that lock
 * is released. No recording is written to disk here; the file name is just kept and handed back.
 */
#include <cstring>

#include "Simulator.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace corvex {
namespace {

std::int64_t NowSeconds()
{
    return PlatformClock::NowUnixMs() / 1000;
}

// The answer of 212 and 213: the result at 8, the channel at 12, the device at 48 and the
// recording's file at 304, as the program's record marks and operation log read them.
LogicCommand RecordAnswer(int code, int result, const std::string& deviceId, int channel, const std::string& file)
{
    LogicCommand answer = MakeLogicCommand(code);
    answer.value = result;
    answer.channel = channel;
    CopyFixedText(answer.deviceId, sizeof answer.deviceId, deviceId.c_str());
    CopyFixedText(answer.secondText, sizeof answer.secondText, file.c_str());
    return answer;
}

}  // namespace

void CorvexSimulator::HandleStartRecord(const LogicCommand& record)
{
    std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    // The request carries the channel in value, and its channel field goes into the recording's
    // entry instead. The answer has the channel in its own channel field, because value holds the
    // result there.
    int channel = record.value;
    std::string file = Text(record.secondText, 256);
    int result = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The check and the insertion share one hold of the lock, so two starts for the same
        // channel cannot both find it free.
        result = RecordStartRefusalLocked(deviceId, channel, file, recordings.count({deviceId, channel}) != 0);
        if (result == 0)
            recordings[{deviceId, channel}] =
                ChannelRecording{record.channel, static_cast<int>(record.wide40), NowSeconds(), file, 0};
    }
    Deliver({RecordAnswer(LOGIC_CMD_START_PLAN_RECORD, result, deviceId, channel, file)}, {});
}

void CorvexSimulator::HandleStopRecord(const LogicCommand& record)
{
    std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    int channel = record.value;
    std::string file = Text(record.secondText, 256);
    int result = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = recordings.find({deviceId, channel});
        if (FindObjectLocked("Device", deviceId) == nullptr) {
            result = kResultNoSuchDevice;
        } else if (it == recordings.end()) {
            result = kResultInvalidOperation;
        } else {
            // A successful stop names the file the recording was started with, whatever name the
            // request gave; a refused stop gets its own text back.
            file = it->second.fileName;
            recordings.erase(it);
        }
    }
    Deliver({RecordAnswer(LOGIC_CMD_STOP_PLAN_RECORD, result, deviceId, channel, file)}, {});
}

// The first failed check decides the code: a device that is offline while its channel is already
// recording is reported as disconnected, not as repeated.
int CorvexSimulator::RecordStartRefusalLocked(const std::string& deviceId, int channel, const std::string& file,
                                              bool alreadyRecording)
{
    const SiteObject* device = FindObjectLocked("Device", deviceId);
    if (device == nullptr)
        return kResultNoSuchDevice;
    if (!ChannelExistsLocked(deviceId, channel) || file.empty())
        return kResultParamError;
    if (!device->Online())
        return kResultDisconnected;
    if (alreadyRecording)
        return kResultRepeated;
    return 0;
}

int CorvexSimulator::GetRecordState(const char* deviceId, int channel, int)
{
    const ChannelKeyView key{FieldText(deviceId, 256), channel};
    std::lock_guard<std::mutex> guard(lock);
    // The operator's own recording shows as 2, which the pane's record button reads as "recording".
    if (localRecordings.find(key) != localRecordings.end())
        return 2;
    return recordings.find(key) != recordings.end() ? 1 : 0;
}

int CorvexSimulator::GetChannelStreamStatus(const char* deviceId, int channel, int, LogicChannelStatus* status)
{
    if (status == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    std::string id = Text(deviceId);
    if (!ChannelExistsLocked(id, channel))
        return -1;
    auto it = recordings.find({id, channel});
    if (it == recordings.end()) {
        // Without a recording just these two fields are set; the times and the length keep
        // whatever the caller had in them.
        status->recording = 0;
        status->recordType = 0;
        return 0;
    }
    const ChannelRecording& recording = it->second;
    status->recording = 1;
    status->recordType = recording.recordType;
    status->fileStart = recording.start;
    // Only timed recordings carry their length and start.
    status->durationMinutes = recording.recordType >= 3 ? recording.minutes : 0;
    status->timedStart = recording.recordType >= 3 ? recording.start : 0;
    return 0;
}

int CorvexSimulator::SetChannelMarkTime(const char* deviceId, int channel, int, std::int64_t time)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = recordings.find({Text(deviceId), channel});
    // Zero has to be refused because GetChannelMark takes a markTime of 0 as "no mark". The mark
    // lives in the recording's entry, so it is gone once the recording stops.
    if (!ChannelExistsLocked(Text(deviceId), channel) || it == recordings.end() || time <= 0)
        return -1;
    it->second.markTime = time;
    return 0;
}

int CorvexSimulator::GetChannelMark(const std::string& deviceId, int channel, std::int64_t* time)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = recordings.find({deviceId, channel});
    if (time == nullptr || it == recordings.end() || it->second.markTime == 0)
        return -1;
    *time = it->second.markTime;
    return 0;
}

}  // namespace corvex
