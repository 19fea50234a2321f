/*
 * Keeps a device's channels, alarm inputs and alarm outputs in three keyed maps, each with one
 * cursor, and looks up rights in two fixed tables. The fl_maps templates do the map work. A walk
 * goes First, Get with the key returned, then Next until null; as a map has a single cursor, a
 * second walk of it inside the first disturbs the outer one. WalkFacts puts the cursors it moves
 * back, while Clone leaves those of its source moved.
 */
#include "model/FLDevice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "model/FLChannel.h"
#include "model/FLCursorChildren.h"
#include "model/FLNodeMaps.h"

int CFLRights::Flag(int n) const
{
    return fl_maps::RightsFlag(flags, n);
}

// Blocks count from 1 but channels from 0: block 5 with channel 0 reads blocks[4][0]. A block has
// 32 places, so a channel numbered 32 or above is never granted.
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

// The device owns the child only when the key is returned: for a null child or a key in use the
// result is -1 and the child stays the caller's. Clone files its copies under their number, so the
// key should be that number.
int CFLDevice::AddChannel(int key, CFLChannel* child) { return fl_maps::AddKeyed(channels, key, child, this); }
int CFLDevice::RemoveChannel(int key, int) { return fl_maps::RemoveKeyed(channels, key); }
int CFLDevice::GetChannelCount() { return static_cast<int>(channels.size()); }
int CFLDevice::FirstChannelId() { return fl_maps::First(channels, curChannel); }
// Gives the child after the cursor, so the first one has to come from GetChannel. Past the last
// child the cursor becomes -1; if the cursor's own key was removed, the result is null and the
// cursor stays.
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

DeviceWalkFacts CFLDevice::WalkFacts()
{
    DeviceWalkFacts facts;
    facts.device = this;
    std::memcpy(facts.deviceId, deviceId, sizeof facts.deviceId);
    // A name may fill all 32 bytes without a terminator, so the search for its end is bounded; the
    // length, at most 32, fits the 8-bit field.
    const std::string_view named(name, strnlen(name, sizeof name));
    facts.nameHead = NameHead(named);
    facts.nameLength = static_cast<std::uint8_t>(named.size());
    // Held at 65535, as a plain cast would wrap: 65536 channels would read as 0.
    facts.channelCount = static_cast<std::uint16_t>(std::min<std::size_t>(channels.size(), 0xffff));
    facts.alarmCount = static_cast<std::uint16_t>(std::min<std::size_t>(alarms.size(), 0xffff));
    const std::pair<bool, std::uint8_t> flags[] = {
        {rights.Flag(RIGHT_FLAG_LISTED) != 0, DeviceWalkFacts::kListed},
        {IsCamera(), DeviceWalkFacts::kCamera},
        {rights.Flag(RIGHT_FLAG_LIVE) != 0, DeviceWalkFacts::kLiveFlag},
        {rights.Flag(RIGHT_FLAG_CAMERA_OTHER) != 0, DeviceWalkFacts::kOtherFlag},
        {rights.Flag(RIGHT_FLAG_CAMERA_PLAYBACK) != 0, DeviceWalkFacts::kPlaybackFlag},
        {rights.IsChannelGranted(RIGHT_BLOCK_ALARM, 0), DeviceWalkFacts::kInputZeroGranted},
    };
    for (const auto& [on, flag] : flags)
        if (on)
            facts.flags |= flag;
    // Both walks below move these cursors. They are put back before the return, so that a caller
    // in the middle of its own walk can go on.
    const std::int32_t channelCursor = curChannel;
    const std::int32_t alarmCursor = curAlarm;
    constexpr std::uint16_t kLastPlace = DeviceWalkFacts::kNoPlace - 1;
    auto first = [](std::uint16_t& place, bool granted, std::uint16_t at) {
        if (granted && place == DeviceWalkFacts::kNoPlace)
            place = at;
    };
    // Counts channels in walk order, and is neither key nor number: with channels 4 (live only)
    // and 9 (playback only), firstLive is 0, firstPlayback 1 and firstGranted 0.
    std::uint16_t at = 0;
    FirstChannelWhere([&](const CFLChannel* channel) {
        const bool live = rights.IsChannelGranted(RIGHT_BLOCK_LIVE, channel->number);
        const bool playback = rights.IsChannelGranted(RIGHT_BLOCK_PLAYBACK, channel->number);
        first(facts.firstLive, live, at);
        first(facts.firstPlayback, playback, at);
        // Live or playback alone is enough here, so firstGranted is set no later than either of
        // them and the stop test need not look at it.
        first(facts.firstGranted, live || playback || rights.IsChannelGranted(RIGHT_BLOCK_OTHER, channel->number), at);
        at = std::min<std::uint16_t>(at + 1, kLastPlace);
        // Every place found: the channels after them change none.
        return facts.firstLive != DeviceWalkFacts::kNoPlace && facts.firstPlayback != DeviceWalkFacts::kNoPlace;
    });
    at = 0;
    FirstCursorChild(this, &CFLDevice::FirstAlarmId, &CFLDevice::GetAlarm, &CFLDevice::NextAlarm,
                     &CFLDevice::IsAlarmCursorValid, [&](const CFLAlarm* input) {
                         first(facts.firstInput, rights.IsChannelGranted(RIGHT_BLOCK_ALARM, input->number), at);
                         at = std::min<std::uint16_t>(at + 1, kLastPlace);
                         return facts.firstInput != DeviceWalkFacts::kNoPlace;
                     });
    curChannel = channelCursor;
    curAlarm = alarmCursor;
    return facts;
}

// The comparison takes in the terminator, so only the whole text matches: "IPC2" is no camera.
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
    // The cursors are copied before the CloneKeyed calls, which walk this device and leave its
    // cursors at -1 after a full walk. Adding children does not touch the copy's cursors, so these
    // values last.
    copy->SetChannelCursor(curChannel);
    copy->SetAlarmCursor(curAlarm);
    copy->SetAlarmOutCursor(curAlarmOut);
    std::memcpy(copy->rights.blocks, rights.blocks, sizeof rights.blocks);

    // The cursor goes in by reference: FirstChannelId stores the first key in it and the Get that
    // follows reads it there. When two channels share a number, the copy refuses the second and it
    // is deleted.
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
