// PTZ channels of the simulated site: the cameras that 601..608 steer and that 603 and 604 report on.
#include <cstring>

#include "Simulator.h"
#include "win/Handles.h"
#include "win/Time.h"

namespace corvex {
namespace {

// The preset entry of event 604: the number in its first byte, a terminated name.
struct PresetListEntry {
    std::int32_t number;
    char name[32];
};
static_assert(sizeof(PresetListEntry) == 36);

constexpr int kRemoteKeyPreset = 1;  // a remote key travels as a preset call named "111"

}  // namespace

std::shared_ptr<PtzChannel> CorvexSimulator::PtzChannelLocked(const std::string& deviceId, int channel)
{
    if (!loggedIn || !ChannelExistsLocked(deviceId, channel))
        return nullptr;
    SiteObject* object = FindObjectLocked("Device", deviceId);
    if (object == nullptr || !object->behaviour.IsPtz(channel))
        return nullptr;
    auto& slot = ptzChannels[{deviceId, channel}];
    if (!slot) {
        slot = std::make_shared<PtzChannel>();
        for (const auto& [number, spec] : object->behaviour.presets)
            slot->SetPresetAt(number, spec.name, spec.pan, spec.tilt, spec.zoom);
    }
    return slot;
}

std::shared_ptr<const PtzChannel> CorvexSimulator::FindPtzChannel(const std::string& deviceId, int channel)
{
    std::lock_guard<std::mutex> guard(lock);
    return PtzChannelLocked(deviceId, channel);
}

void CorvexSimulator::HandlePtz(const LogicCommand& record)
{
    const std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    std::shared_ptr<PtzChannel> camera;
    bool online = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        camera = PtzChannelLocked(deviceId, record.channel);
        SiteObject* object = FindObjectLocked("Device", deviceId);
        online = object != nullptr && object->Online();
    }
    if (!online)
        camera = nullptr;
    const std::int64_t now = PlatformClock::NowUnixMs();
    bool done = false;
    switch (record.code) {
    case LOGIC_CMD_PTZ_MOVE:
        if (camera)
            camera->Move(record.value, record.wide32);
        return;
    case LOGIC_CMD_PTZ_LENS:
        if (camera)
            camera->Lens(static_cast<int>(record.wide32), record.value, record.wide40);
        return;
    case LOGIC_CMD_PTZ_PARAMETER:
        if (camera)
            camera->Position(record.wide32, record.wide40, record.value);
        return;
    case LOGIC_CMD_SWITCH_OUTPUT:
        if (camera)
            camera->Switch(record.wide32, record.wide40, record.value != 0);
        return;
    default:
        break;
    }
    // 603: a preset call, set or delete, or a remote key.
    const std::string name = Text(record.secondText, sizeof record.secondText);
    const int number = record.wide32 >= 0 && record.wide32 <= 255 ? static_cast<int>(record.wide32) : -1;
    if (camera) {
        if (record.value == kRemoteKeyPreset && name == "111") {
            camera->ShowKey(record.wide32);
            done = true;
        } else if (record.value == 1) {
            done = camera->CallPreset(number, now);
        } else if (record.value == 2) {
            done = camera->SetPreset(number, name, now);
        } else if (record.value == 3) {
            done = camera->DeletePreset(number);
        }
    }
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_PTZ_EXTENDED);
    answer.value = done ? 0 : -1;
    answer.channel = record.channel;
    answer.wide32 = record.wide32;
    answer.wide40 = record.value;
    std::memcpy(answer.deviceId, record.deviceId, sizeof answer.deviceId);
    Deliver({answer}, {});
}

void CorvexSimulator::DeliverPresetList(const std::string& deviceId, int channel)
{
    std::shared_ptr<PtzChannel> camera;
    {
        std::lock_guard<std::mutex> guard(lock);
        camera = PtzChannelLocked(deviceId, channel);
    }
    if (!camera)
        return;
    const auto presets = camera->Presets();
    LogicCommand event = MakeLogicCommand(LOGIC_CMD_PRESET_LIST);
    event.channel = static_cast<std::int32_t>(presets.size());
    if (!presets.empty()) {
        auto* block = static_cast<PresetListEntry*>(NewMemory(static_cast<int>(presets.size() * sizeof(PresetListEntry))));
        if (block == nullptr)
            return;
        std::size_t i = 0;
        for (const auto& [number, preset] : presets) {
            block[i].number = number;
            CopyFixedText(block[i].name, preset.name);
            ++i;
        }
        event.part1 = static_cast<std::int32_t>(PtrToHandle32(block));
    }
    event.wide32 = channel;
    CopyFixedText(event.deviceId, deviceId);
    Deliver({event}, {});
}

}  // namespace corvex
