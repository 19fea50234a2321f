#include "model/FLDevice.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "model/FLChannel.h"
#include "model/FLNodeMaps.h"

int CFLRights::Flag(int n) const
{
    return fl_maps::RightsFlag(flags, n);
}

bool CFLRights::IsChannelGranted(int block, int channel) const
{
    return fl_maps::RightsGranted(blocks, block, channel);
}

CFLDevice::CFLDevice()
{
    nodeType = FL_NODE_DEVICE;
}

CFLDevice::~CFLDevice()
{
    fl_maps::DeleteAll(channels);
    fl_maps::DeleteAll(alarms);
    fl_maps::DeleteAll(alarmOuts);
}

int CFLDevice::AddChannel(int key, CFLChannel* child) { return fl_maps::AddKeyed(channels, key, child, this); }
int CFLDevice::RemoveChannel(int key, int) { return fl_maps::RemoveKeyed(channels, key); }
int CFLDevice::GetChannelCount() { return static_cast<int>(channels.size()); }
int CFLDevice::FirstChannelId() { return fl_maps::First(channels, curChannel); }
CFLChannel* CFLDevice::NextChannel() { return fl_maps::Next(channels, curChannel); }
CFLChannel* CFLDevice::GetChannel(int key) { return fl_maps::GetKeyed(channels, curChannel, key); }
void CFLDevice::SetChannelCursor(int key) { curChannel = key; }
int CFLDevice::IsChannelCursorValid() { return fl_maps::CursorValid(channels, curChannel); }
void CFLDevice::AppendChannels(std::vector<CFLChannel*>& out)
{
    fl_maps::AppendWalked(channels, curChannel, out);
}

void CFLDevice::ReserveChildren(std::size_t channelCount, std::size_t alarmCount)
{
    channels.reserve(channelCount);
    alarms.reserve(alarmCount);
}

int CFLDevice::AddAlarm(int key, CFLAlarm* child) { return fl_maps::AddKeyed(alarms, key, child, this); }
int CFLDevice::RemoveAlarm(int key, int) { return fl_maps::RemoveKeyed(alarms, key); }
int CFLDevice::GetAlarmCount() { return static_cast<int>(alarms.size()); }
int CFLDevice::FirstAlarmId() { return fl_maps::First(alarms, curAlarm); }
CFLAlarm* CFLDevice::NextAlarm() { return fl_maps::Next(alarms, curAlarm); }
CFLAlarm* CFLDevice::GetAlarm(int key) { return fl_maps::GetKeyed(alarms, curAlarm, key); }
void CFLDevice::SetAlarmCursor(int key) { curAlarm = key; }
int CFLDevice::IsAlarmCursorValid() { return fl_maps::CursorValid(alarms, curAlarm); }

int CFLDevice::AddAlarmOut(int key, CFLAlarmOut* child) { return fl_maps::AddKeyed(alarmOuts, key, child, this); }
int CFLDevice::RemoveAlarmOut(int key, int) { return fl_maps::RemoveKeyed(alarmOuts, key); }
int CFLDevice::GetAlarmOutCount() { return static_cast<int>(alarmOuts.size()); }
int CFLDevice::FirstAlarmOutId() { return fl_maps::First(alarmOuts, curAlarmOut); }
CFLAlarmOut* CFLDevice::NextAlarmOut() { return fl_maps::Next(alarmOuts, curAlarmOut); }
CFLAlarmOut* CFLDevice::GetAlarmOut(int key) { return fl_maps::GetKeyed(alarmOuts, curAlarmOut, key); }
void CFLDevice::SetAlarmOutCursor(int key) { curAlarmOut = key; }
int CFLDevice::IsAlarmOutCursorValid() { return fl_maps::CursorValid(alarmOuts, curAlarmOut); }

void CFLDevice::PrefetchWalk(const std::vector<CFLDevice*>& devices, std::size_t at)
{
    // Three steps apart, as each needs what the one before fetched: a device's own lines, then the
    // start of its channel list, then its first channel.
    constexpr std::size_t kOwnAhead = 12;
    constexpr std::size_t kListAhead = 8;
    constexpr std::size_t kFirstAhead = 4;
    constexpr std::uintptr_t kLine = 64;
    auto lines = [](const void* from, const void* to) {
        for (std::uintptr_t line = reinterpret_cast<std::uintptr_t>(from) & ~(kLine - 1);
             line < reinterpret_cast<std::uintptr_t>(to); line += kLine)
            __builtin_prefetch(reinterpret_cast<const void*>(line));
    };
    if (at + kOwnAhead < devices.size()) {
        const CFLDevice* device = devices[at + kOwnAhead];
        lines(device, device->name + sizeof device->name);
        __builtin_prefetch(device->rights.flags);
        __builtin_prefetch(device->rights.blocks[RIGHT_BLOCK_LIVE - 1]);
        __builtin_prefetch(&device->channels);
    }
    if (at + kListAhead < devices.size() && !devices[at + kListAhead]->channels.empty())
        __builtin_prefetch(&*devices[at + kListAhead]->channels.begin());
    if (at + kFirstAhead < devices.size() && !devices[at + kFirstAhead]->channels.empty())
        __builtin_prefetch(devices[at + kFirstAhead]->channels.begin()->second);
}

bool CFLDevice::IsCamera() const
{
    return std::strncmp(deviceType, "IPC", sizeof deviceType) == 0;
}

bool CFLDevice::IsDecoder() const
{
    return std::strncmp(deviceType, "NVD", sizeof deviceType) == 0;
}

CFLDevice* CFLDevice::Clone()
{
    CFLDevice* copy = new (std::nothrow) CFLDevice();
    if (copy == nullptr)
        return nullptr;
    copy->outputCount = outputCount;
    copy->port = port;
    copy->extraNumber1 = extraNumber1;
    std::memcpy(copy->deviceId, deviceId, sizeof deviceId);
    std::memcpy(copy->deviceType, deviceType, sizeof deviceType);
    std::memcpy(copy->name, name, sizeof name);
    std::memcpy(copy->description, description, sizeof description);
    std::memcpy(copy->protocol, protocol, sizeof protocol);
    std::memcpy(copy->model, model, sizeof model);
    std::memcpy(copy->address, address, sizeof address);
    std::memcpy(copy->userName, userName, sizeof userName);
    std::memcpy(copy->password, password, sizeof password);
    copy->extraNumber2 = extraNumber2;
    std::memcpy(copy->rights.flags, rights.flags, sizeof rights.flags);
    copy->SetChannelCursor(curChannel);
    copy->SetAlarmCursor(curAlarm);
    copy->SetAlarmOutCursor(curAlarmOut);
    std::memcpy(copy->rights.blocks, rights.blocks, sizeof rights.blocks);

    fl_maps::CloneKeyed(*this, curChannel, &CFLDevice::FirstChannelId, &CFLDevice::GetChannel,
                        &CFLDevice::IsChannelCursorValid, &CFLDevice::NextChannel, CopyChannelMembers, *copy,
                        &CFLDevice::AddChannel);
    fl_maps::CloneKeyed(
        *this, curAlarm, &CFLDevice::FirstAlarmId, &CFLDevice::GetAlarm, &CFLDevice::IsAlarmCursorValid,
        &CFLDevice::NextAlarm,
        [](const CFLAlarm& from, CFLAlarm& to) {
            to.number = from.number;
            std::memcpy(to.name, from.name, sizeof to.name);
        },
        *copy, &CFLDevice::AddAlarm);
    fl_maps::CloneKeyed(*this, curAlarmOut, &CFLDevice::FirstAlarmOutId, &CFLDevice::GetAlarmOut,
                        &CFLDevice::IsAlarmOutCursorValid, &CFLDevice::NextAlarmOut, CopyAlarmOutMembers, *copy,
                        &CFLDevice::AddAlarmOut);
    return copy;
}
