// The device commands of the tree's context menu: reboot, the device clock, and the request that
// stops a VMS server's alarm linkage.

#include <algorithm>
#include <cstring>

#include "OperationLog.h"
#include "Simulator.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace corvex {

// A restart has two halves. This one takes the device down, pauses its streams and tells the
// program; the task posted at the end undoes all that after kRebootSeconds. Both halves collect
// events and logs under the lock and deliver them once it is released.
void CorvexSimulator::HandleReboot(const LogicCommand& record)
{
    const std::string id = Text(record.deviceId, 32);
    Events events;
    std::vector<std::string> logs;
    std::uint64_t current = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        SiteObject* object = FindObjectLocked("Device", id);
        // A device off line or already restarting does not hear the request.
        if (object == nullptr || !object->Online())
            return;
        // Set before the state event is appended, because the event is built from the object.
        object->rebooting = true;
        AppendStateEventLocked(*object, events);
        logs.push_back(
            LibraryLogText("DevStat_Change", 0, {{"DevId", id}, {"StatChange", "0"}}, PlatformClock::NowUnixMs()));
        SetStreamsPausedLocked(id, true, events, logs);
        // The session number goes into the delayed task, which compares it with the one then
        // current.
        current = session;
    }
    Deliver(events, logs);
    loop.Post(static_cast<std::uint32_t>(kRebootSeconds) * 1000u, [this, id, current] {
        Events events;
        std::vector<std::string> logs;
        {
            std::lock_guard<std::mutex> guard(lock);
            SiteObject* object = FindObjectLocked("Device", id);
            // The site may have changed during the wait. A new session, a device that is gone or a
            // flag already cleared each make this task obsolete, and it ends without a report.
            if (current != session || object == nullptr || !object->rebooting)
                return;
            // The flag has to fall before Online() is asked, since a restarting device does not
            // count as on line. If the device is still down for another reason, no return is
            // reported and the streams are not resumed here.
            object->rebooting = false;
            if (!object->Online())
                return;
            AppendStateEventLocked(*object, events);
            logs.push_back(
                LibraryLogText("DevStat_Change", 0, {{"DevId", id}, {"StatChange", "1"}}, PlatformClock::NowUnixMs()));
            SetStreamsPausedLocked(id, false, events, logs);
        }
        Deliver(events, logs);
    });
}

// Every request is answered, with the reason in value when there is no time to give. wide32 is
// filled just for a device that is on line.
void CorvexSimulator::HandleDeviceTime(const LogicCommand& record)
{
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_GET_DEVICE_TIME);
    // The id is copied as a fixed field of 32 bytes. The last byte is then forced to zero, so the
    // answer's id is terminated even if the request's was not.
    std::memcpy(answer.deviceId, record.deviceId, 32);
    answer.deviceId[31] = '\0';
    {
        std::lock_guard<std::mutex> guard(lock);
        const SiteObject* object = FindObjectLocked("Device", Text(record.deviceId, 32));
        if (object == nullptr) {
            answer.value = kResultNoSuchDevice;
        } else if (!object->Online()) {
            answer.value = kResultDisconnected;
        } else {
            answer.value = 0;
            // The device's clock is kept as an offset from the platform clock, in seconds: with an
            // offset of 90 the answer is 90 seconds ahead of platform time.
            answer.wide32 = PlatformClock::NowUnixMs() / 1000 + object->clockOffsetSec;
        }
    }
    Deliver({answer}, {});
}

void CorvexSimulator::HandleTimeSync(const LogicCommand& record)
{
    // Without a device id the request carries the program's sync interval and bound, which the
    // site has no clocks to apply to: counted, not answered, since the answer to 418 is the device
    // tree's time-sync result.
    if (record.deviceId[0] == '\0') {
        std::lock_guard<std::mutex> guard(lock);
        CountRequestLocked(record.code);
        return;
    }
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_TIME_SYNC);
    std::memcpy(answer.deviceId, record.deviceId, 32);
    answer.deviceId[31] = '\0';
    {
        std::lock_guard<std::mutex> guard(lock);
        SiteObject* object = FindObjectLocked("Device", Text(record.deviceId, 32));
        if (object == nullptr) {
            answer.value = kResultNoSuchDevice;
        } else if (!object->Online()) {
            answer.value = kResultDisconnected;
        } else {
            // Syncing drops the offset, so the next time request for this device returns platform
            // time itself.
            object->clockOffsetSec = 0;
            answer.value = 0;
        }
    }
    Deliver({answer}, {});
}

// Remembers the latest send and counts them all; no answer is delivered. MatrixSends reads the
// three values back.
void CorvexSimulator::HandleSendToMatrix(const LogicCommand& record)
{
    std::lock_guard<std::mutex> guard(lock);
    ++matrixSends;
    lastMatrixServer = Text(record.deviceId, 32);
    // The mask is binary and is copied by its size, 32 bytes, so zero bytes inside it survive.
    std::memcpy(lastMatrixMask.data(), record.secondText, lastMatrixMask.size());
}

// Appends nothing unless a stream of the device is open and the device is known and on line. The
// caller holds the lock and delivers the events after releasing it.
void CorvexSimulator::AppendQualityReportLocked(const SiteObject& object, Events& events)
{
    const bool open =
        std::any_of(streams.begin(), streams.end(), [&](const auto& stream) { return stream->deviceId == object.id; });
    const setvane::DeviceInfo* device = FindDeviceLocked(object.id);
    if (!open || device == nullptr || !object.Online())
        return;
    auto* report = static_cast<char*>(NewMemory(kQualityReportSize));
    if (report == nullptr)
        return;
    CopyFixedText(report, 32, object.id.c_str());
    const std::int32_t kind = object.behaviour->transport;
    std::memcpy(report + 224, &kind, sizeof kind);
    // A device whose link drops now and then reports poor pictures, the others good ones.
    const std::int32_t level = object.behaviour->dropEverySec > 0 ? 2 : 4;
    // One 32-bit level per channel number from offset 228: channel 5 lands at 248. The 64 slots
    // end at 484, and a channel outside 0 to 63 is left out rather than written elsewhere in the
    // block.
    for (const setvane::ChannelInfo& channel : device->channels)
        if (channel.number >= 0 && channel.number < 64)
            std::memcpy(report + 228 + 4 * channel.number, &level, sizeof level);
    LogicCommand event = MakeLogicCommand(LOGIC_CMD_DEVICE_INFO_LIST);
    CopyFixedText(event.deviceId, sizeof event.deviceId, object.id.c_str());
    // From here the block belongs to the event, so it is not freed in this function.
    AttachHeapPart(event.part1, report);
    event.part2 = kQualityReportSize;
    events.push_back(event);
}

// Builds one fixed block: the name in the first 160 bytes, five tables of 32 words at 160, 288,
// 416, 544 and 672, then three single words from 800. In the tables 1 means on, 2 means off and 0
// unknown.
void CorvexSimulator::AppendDeviceStatusLocked(const std::string& deviceId, Events& events)
{
    const setvane::DeviceInfo* device = FindDeviceLocked(deviceId);
    const SiteObject* object = FindObjectLocked("Device", deviceId);
    if (device == nullptr || object == nullptr)
        return;
    auto* status = static_cast<char*>(NewMemory(kDeviceStatusSize));
    if (status == nullptr)
        return;
    // The name alone: the status panel's caption has room for little more.
    CopyFixedText(status, 160, device->name.c_str());
    // The range check keeps a number of 32 or more from spilling into the next table, as each is
    // 128 bytes long. Index 3 of the table at 288 goes to 300.
    const auto put = [&](int offset, int index, std::int32_t value) {
        if (index >= 0 && index < 32)
            std::memcpy(status + offset + 4 * index, &value, sizeof value);
    };
    // An alarm that has ended may still have its entry, so being in the map is not enough: it must
    // also be active.
    const auto alarmOn = [&](int number, int code) {
        auto it = alarms.find(AlarmKey{deviceId, number, code, kTargetDevice});
        return it != alarms.end() && it->second.active;
    };
    const bool online = object->Online();
    for (const setvane::ChannelInfo& channel : device->channels) {
        // A channel counts as recording whichever of the two maps holds it. Unlike the alarm
        // words, this one does not depend on the device being on line.
        const bool recording =
            recordings.count({deviceId, channel.number}) != 0 || localRecordings.count({deviceId, channel.number}) != 0;
        put(160, channel.number, recording ? 1 : 2);
        // Off line, the device cannot say what its inputs see.
        put(288, channel.number, !online ? 0 : alarmOn(channel.number, 3) ? 1 : 2);
        put(416, channel.number, !online ? 0 : alarmOn(channel.number, 4) ? 1 : 2);
        put(544, channel.number, !online ? 0 : alarmOn(channel.number, 1) ? 1 : 2);
    }
    for (const setvane::NamedNumber& input : device->alarmInputs)
        put(672, input.number, !online ? 0 : alarmOn(input.number, 2) ? 1 : 2);
    const std::int32_t diskError = 2;
    const std::int32_t diskFull = object->behaviour->diskFull ? 1 : 2;
    const std::int32_t talking = talk != nullptr && talk->deviceId == deviceId ? 1 : 2;
    std::memcpy(status + 800, &diskError, 4);
    std::memcpy(status + 804, &diskFull, 4);
    std::memcpy(status + 808, &talking, 4);
    LogicCommand event = MakeLogicCommand(LOGIC_CMD_DEVICE_STATUS);
    CopyFixedText(event.deviceId, sizeof event.deviceId, deviceId.c_str());
    AttachHeapPart(event.part1, status);
    event.part2 = kDeviceStatusSize;
    events.push_back(event);
}

// Either pointer may be null if the caller wants just the count. The copies and the count are
// taken under one lock, so they describe the same send.
int CorvexSimulator::MatrixSends(std::string* serverId, std::array<BYTE, 32>* mask)
{
    std::lock_guard<std::mutex> guard(lock);
    if (serverId != nullptr)
        *serverId = lastMatrixServer;
    if (mask != nullptr)
        *mask = lastMatrixMask;
    return matrixSends;
}

}  // namespace corvex
