/*
 * Answers the organisation cache's queries out of public containers that a test fills in directly,
 * so a change there shows in the next query. An id or key that is absent reads as off line, not
 * recording or not armed, and for a window or a single channel as no stream at all. Stream lists
 * go out as fresh blocks from NewMemory, apart from the containers. The free functions below build
 * departments, devices and servers with their rights already set, for a fill callback to hang
 * under the root it is given.
 */
#pragma once
// The device-logic library as the organisation cache and the tree fill see it: a tree built on
// request, online states, playing and recording channels, armed alarm sources and the streams of
// each video window, all set by the test.

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <cstdio>

#include "model/FLOrganization.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLServer.h"
#include "model/OrganizationSource.h"
#include "devices/OrganizationTreeFill.h"

// The device-logic library as the cache and the fill see it.
class FakeLibrary : public IOrganizationSource, public IOrgTreeQueries {
public:
    bool IsReady() override { return true; }
    int CopyOrganization(CFLOrganization* root) override
    {
        // With no callback set the root stays as it came and the copy still reports success.
        if (fill)
            fill(root);
        return 0;
    }
    // An unknown id gives state 0 and success. The count test comes first because operator[] alone
    // would add the id to the map.
    int GetDeviceOnlineState(const char* id, int* state) override
    {
        *state = online.count(id) ? online[id] : 0;
        return 0;
    }
    int GetServerOnlineState(const char* id, int* state) override
    {
        // A listed server fails before the state is written, so the caller's variable keeps its
        // old value.
        if (serverFails.count(id))
            return -1;
        *state = online.count(id) ? online[id] : 0;
        return 0;
    }
    int GetAlarmHostOnlineState(const char*, int* state) override
    {
        *state = 1;
        return 0;
    }
    int GetIdmsOnlineState(const char*, int, int* state) override
    {
        *state = 1;
        return 0;
    }
    int GetWindowStreams(int windowId, LogicStreamInfo** list, int* count) override
    {
        auto it = windows.find(windowId);
        // A window without an entry and one with an empty vector answer alike: count 0, result -1,
        // and the list pointer left untouched.
        if (it == windows.end() || it->second.empty()) {
            *count = 0;
            return -1;
        }
        *count = static_cast<int>(it->second.size());
        *list = static_cast<LogicStreamInfo*>(NewMemory(static_cast<int>(it->second.size() * sizeof(LogicStreamInfo))));
        // The copy is byte by byte, so LogicStreamInfo must stay free of members that own memory.
        // The fake keeps no pointer to the block, which leaves its release to the caller.
        std::memcpy(*list, it->second.data(), it->second.size() * sizeof(LogicStreamInfo));
        return 0;
    }
    int GetChannelStreams(const char* deviceId, int channel, int, LogicStreamInfo** list, int* count) override
    {
        auto it = playing.find(Key(deviceId, channel));
        if (it == playing.end()) {
            *count = 0;
            return -1;
        }
        // The block is cleared before three fields are set, so the device id and window id in it
        // stay empty; the caller already knows which device it asked for.
        auto* entry = static_cast<LogicStreamInfo*>(NewMemory(sizeof(LogicStreamInfo)));
        std::memset(entry, 0, sizeof *entry);
        entry->channel = channel;
        entry->state = 1;
        entry->purposeMask = it->second;
        *list = entry;
        *count = 1;
        return 0;
    }
    // One stream for each entry of playing, in the order of its keys.
    int GetAllStreams(LogicStreamInfo** list, int* count) override
    {
        *count = static_cast<int>(playing.size());
        *list = static_cast<LogicStreamInfo*>(NewMemory(static_cast<int>(playing.size() * sizeof(LogicStreamInfo))));
        int i = 0;
        for (const auto& [key, mask] : playing) {
            LogicStreamInfo& entry = (*list)[i++];
            std::memset(&entry, 0, sizeof entry);
            // Splitting at the last slash lets a device id hold slashes itself: "1003/2" gives
            // device "1003" and channel 2. Keys have to come from Key, since stoi throws when the
            // tail is no number.
            const std::size_t slash = key.rfind('/');
            std::snprintf(entry.deviceId, sizeof entry.deviceId, "%s", key.substr(0, slash).c_str());
            entry.channel = std::stoi(key.substr(slash + 1));
            entry.state = 1;
            entry.purposeMask = mask;
        }
        // With nothing playing this still succeeds, with a count of 0, where the queries for one
        // window or one channel return -1.
        return 0;
    }
    int GetRecordState(const char* deviceId, int channel, int) override
    {
        return recording.count(Key(deviceId, channel)) ? 1 : 0;
    }
    int GetChannelStreamStatus(const char*, int, int, LogicChannelStatus*) override { return -1; }
    int SetChannelMarkTime(const char*, int, int, std::int64_t) override { return 0; }
    // The key extends the channel key: source "1003", channel 1, alarm type 2 and source kind 0
    // are looked up as "1003/1/2/0". All four parts must match.
    int GetAlarmArmed(const char* sourceId, int channel, int alarmType, BYTE* armed, int sourceKind) override
    {
        *armed = armedSources.count(Key(sourceId, channel) + "/" + std::to_string(alarmType) + "/" +
                                    std::to_string(sourceKind))
                     ? 1
                     : 0;
        return 0;
    }

    static std::string Key(const char* id, int channel) { return std::string(id) + "/" + std::to_string(channel); }

    std::function<void(CFLOrganization*)> fill;
    // Devices and servers share this map, so one id used for both has one state.
    std::map<std::string, int> online;
    std::set<std::string> serverFails;
    std::map<std::string, int> playing;  // device/channel -> purpose mask of its stream
    std::set<std::string> recording;
    std::set<std::string> armedSources;  // id/channel/alarm type/source kind
    std::map<int, std::vector<LogicStreamInfo>> windows;
};

inline CFLDepartment* Department(int id, const char* name)
{
    auto* department = new CFLDepartment();
    department->departmentId = id;
    std::snprintf(department->name, sizeof department->name, "%s", name);
    return department;
}

// A device the user may see, with live-view rights on the listed channels.
inline CFLDevice* Device(const char* id, const char* type, const char* name, std::vector<int> numbers, int firstChannelId)
{
    auto* device = new CFLDevice();
    std::snprintf(device->deviceId, sizeof device->deviceId, "%s", id);
    std::snprintf(device->deviceType, sizeof device->deviceType, "%s", type);
    std::snprintf(device->name, sizeof device->name, "%s", name);
    // The RIGHT_ constants count from 1 and the arrays from 0, hence the minus one here and at the
    // blocks.
    device->rights.flags[RIGHT_FLAG_LISTED - 1] = 1;
    device->rights.flags[RIGHT_FLAG_LIVE - 1] = 1;
    int channelId = firstChannelId;
    for (int number : numbers) {
        auto* channel = new CFLChannel();
        channel->number = number;
        // Ids run on from the first: numbers {0, 1, 2, 3} with 110 give 110 to 113, so devices of
        // one site need ranges that do not overlap.
        channel->channelId = channelId++;
        std::snprintf(channel->name, sizeof channel->name, "%s-%d", name, number);
        device->AddChannel(number, channel);
        // The channel number is itself the index into the block, so it must lie within the block's
        // row.
        device->rights.blocks[RIGHT_BLOCK_LIVE - 1][number] = 1;
    }
    return device;
}

// Alarm inputs "In 0".. of a device, each granted in the alarm block.
inline void AddAlarmInputs(CFLDevice* device, int count)
{
    for (int n = 0; n < count; ++n) {
        auto* input = new CFLAlarm();
        input->number = n;
        std::snprintf(input->name, sizeof input->name, "In %d", n);
        device->AddAlarm(n, input);
        device->rights.blocks[RIGHT_BLOCK_ALARM - 1][n] = 1;
    }
}

inline CFLServer* Server(const char* id, const char* name, std::vector<int> numbers)
{
    auto* server = new CFLServer();
    std::snprintf(server->serverId, sizeof server->serverId, "%s", id);
    std::snprintf(server->name, sizeof server->name, "%s", name);
    server->rights.flags[RIGHT_FLAG_SERVER - 1] = 1;
    server->rights.flags[RIGHT_FLAG_LIVE - 1] = 1;
    for (int number : numbers) {
        auto* channel = new CFLChannel();
        channel->number = number;
        std::snprintf(channel->name, sizeof channel->name, "%s/%d", name, number);
        server->AddChannel(number, channel);
        // A server's channels are granted in the server block, not in the live block that a device
        // uses, and they are given no channel id here.
        server->rights.blocks[RIGHT_BLOCK_SERVER - 1][number] = 1;
    }
    return server;
}
