/*
 * Answers the direct calls about the site's state: who is online, picture colour, transport mode,
 * device and server lists, and the LAN search. Plain reads and settings finish under the lock and
 * return their result. Calls that lead to events check their arguments first, then post a task to
 * the loop, which looks everything up again under the lock, gathers the events and delivers them
 * after releasing it. For those calls, success means that the work was queued, not that it is
 * done.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Simulator.h"
#include "win/Files.h"
#include "win/Utf.h"

namespace corvex {
namespace {

// The devices a LAN search finds next to the site.
const LanDeviceEntry kLanDevices[] = {
    {1, "192.0.2.101", 37777, "00:12:34:56:78:01", "IPC-HFW", "Lab camera 1", 1, {}},
    {2, "192.0.2.102", 8000, "00:12:34:56:78:02", "DS-2CD", "Lab camera 2", 1, {}},
    {1, "192.0.2.103", 37777, "00:12:34:56:78:03", "DVR-0404", "Spare recorder", 4, {}},
};

int KindOf(const char* kind)
{
    return setvane::DeviceKindNumber(Text(kind, 32));
}

}  // namespace

// An unknown id sets the state to 0 and returns -1, so only the return value tells an unknown
// device from one that is offline.
int CorvexSimulator::GetDeviceOnlineState(const char* deviceId, int* state)
{
    if (state == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    const SiteObject* object = FindObjectLocked("Device", FieldText(deviceId, 256));
    *state = object != nullptr && object->Online() ? 1 : 0;
    return object != nullptr ? 0 : -1;
}

// Follows the same rule as for devices: the state is written even when the id is unknown, and a
// null state pointer is refused before anything else.
int CorvexSimulator::GetServerOnlineState(const char* serverId, int* state)
{
    if (state == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    const SiteObject* object = FindObjectLocked("Server", Text(serverId));
    *state = object != nullptr && object->Online() ? 1 : 0;
    return object != nullptr ? 0 : -1;
}

int CorvexSimulator::GetAlarmHostOnlineState(const char* hostId, int* state)
{
    if (state == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    const SiteObject* object = FindObjectLocked("AlarmHost", Text(hostId));
    *state = object != nullptr && object->Online() ? 1 : 0;
    return object != nullptr ? 0 : -1;
}

// A negative channel asks about the node itself. A channel of 0 or more must also be listed for
// that node in the site's data, or the call returns -1 with state 0 even though the node is
// online.
int CorvexSimulator::GetIdmsOnlineState(const char* idmsId, int channel, int* state)
{
    if (state == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    std::string id = Text(idmsId);
    const SiteObject* object = FindObjectLocked("IDms", id);
    bool known = object != nullptr;
    if (known && channel >= 0) {
        // Known is taken back until a matching channel is found. It can become true again only if
        // the object exists, so testing it first below also guards the use of the pointer.
        known = false;
        for (const setvane::IdmsInfo& node : store.Site().idms)
            if (node.id == id)
                known = std::any_of(node.channels.begin(), node.channels.end(),
                                    [&](const auto& c) { return c.number == channel; });
    }
    *state = known && object->Online() ? 1 : 0;
    return known ? 0 : -1;
}

// Creates the entry on first use. Every caller for the same device and channel shares one object,
// so a later change reaches those who already hold it.
std::shared_ptr<SharedVideoColour> CorvexSimulator::VideoColourLocked(const std::string& deviceId, int channel)
{
    auto& slot = videoColours[{deviceId, channel}];
    if (!slot)
        slot = std::make_shared<SharedVideoColour>();
    return slot;
}

// Brightness, contrast, saturation and hue on the client's slider scale, 0..100 with 50 neutral.
int CorvexSimulator::GetVideoColor(const char* deviceId, int channel, int* brightness, int* contrast,
                                   int* saturation, int* hue)
{
    std::lock_guard<std::mutex> guard(lock);
    const setvane::DeviceInfo* device = FindDeviceLocked(Text(deviceId));
    if (device == nullptr || std::none_of(device->channels.begin(), device->channels.end(),
                                          [&](const auto& c) { return c.number == channel; }))
        return -1;
    VideoColour colour;
    // Looks the entry up without creating it, so asking for the colour of an untouched channel
    // adds nothing to the map and returns the default values.
    auto it = videoColours.find({Text(deviceId), channel});
    if (it != videoColours.end())
        colour = it->second->Get();
    const int values[4] = {colour.brightness, colour.contrast, colour.saturation, colour.hue};
    int* outs[4] = {brightness, contrast, saturation, hue};
    // Each output may be null, so a caller can ask for just the values it wants.
    for (int i = 0; i < 4; ++i)
        if (outs[i] != nullptr)
            *outs[i] = values[i];
    return 0;
}

int CorvexSimulator::SetVideoColor(const char* deviceId, int channel, int brightness, int contrast, int saturation,
                                   int hue)
{
    std::lock_guard<std::mutex> guard(lock);
    const setvane::DeviceInfo* device = FindDeviceLocked(Text(deviceId));
    if (device == nullptr || std::none_of(device->channels.begin(), device->channels.end(),
                                          [&](const auto& c) { return c.number == channel; }))
        return -1;
    // All four values are checked before any is stored; a valid brightness with a hue out of range
    // changes nothing.
    for (int value : {brightness, contrast, saturation, hue})
        if (!VideoColour::InRange(value))
            return -1;
    VideoColourLocked(Text(deviceId), channel)->Set(VideoColour{brightness, contrast, saturation, hue});
    return 0;
}

int CorvexSimulator::SetTransportMode(int mode)
{
    // Only 0, 1 and 2 are accepted, and a refused mode leaves the current one in force.
    if (mode < 0 || mode > 2)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    transportMode = mode;
    return 0;
}

int CorvexSimulator::GetTransportMode()
{
    std::lock_guard<std::mutex> guard(lock);
    return transportMode;
}

// Reports whether the device is online, not its login flag alone. An unknown device gives false,
// just like one that is offline.
bool CorvexSimulator::IsDeviceLoggedIn(const char* deviceId)
{
    std::lock_guard<std::mutex> guard(lock);
    const SiteObject* object = FindObjectLocked("Device", Text(deviceId));
    return object != nullptr && object->Online();
}

bool CorvexSimulator::IsDeviceRebooting(const char* deviceId)
{
    std::lock_guard<std::mutex> guard(lock);
    const SiteObject* object = FindObjectLocked("Device", Text(deviceId));
    return object != nullptr && object->rebooting;
}

// Returns -1 at once for an unknown device; otherwise the change itself is made later, in the
// posted task.
int CorvexSimulator::SetDeviceLogin(const char* deviceId, int login)
{
    std::string id = Text(deviceId);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (FindObjectLocked("Device", id) == nullptr)
            return -1;
    }
    loop.Post(0, [this, id, login] {
        Events events;
        std::vector<std::string> logs;
        {
            std::lock_guard<std::mutex> guard(lock);
            // The device is looked up again by id because the session may have been rebuilt since
            // the first check, so no object pointer is carried into the task.
            SiteObject* object = FindObjectLocked("Device", id);
            // Setting the state the device already has ends here, so a repeated call sends no
            // second event.
            if (object == nullptr || object->loggedIn == (login != 0))
                return;
            // Has to be read before the flag changes, or the comparison below could never see a
            // difference.
            bool wasOnline = object->Online();
            object->loggedIn = login != 0;
            // The streams are paused or resumed together with the state event, and only if the
            // device's online state really changed.
            if (object->connected && wasOnline != object->Online()) {
                AppendStateEventLocked(*object, events);
                SetStreamsPausedLocked(id, !object->Online(), events, logs);
            }
        }
        Deliver(events, logs);
    });
    return 0;
}

int CorvexSimulator::RefreshDeviceState(const char* deviceId)
{
    std::string id = Text(deviceId);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (FindObjectLocked("Device", id) == nullptr)
            return -1;
    }
    // Sends the present state and quality report even if nothing has changed. A device that is not
    // connected by the time the task runs sends neither.
    loop.Post(0, [this, id] {
        Events events;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (const SiteObject* object = FindObjectLocked("Device", id); object != nullptr && object->connected) {
                AppendStateEventLocked(*object, events);
                AppendQualityReportLocked(*object, events);
            }
        }
        Deliver(events, {});
    });
    return 0;
}

// The path is only converted and stored; whether the folder exists shows when something is read
// from it or written to it.
int CorvexSimulator::SetAdminDataPath(const char* path)
{
    if (path == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    adminFolder = NativePath(path);
    return 0;
}

// Takes the device list one entry per call and puts it in force as a whole. A null part with flag
// 1 and both indexes 0 empties the list instead.
int CorvexSimulator::SetDeviceEntry(const void* loginPart, int index, int lastIndex, int flag, int)
{
    bool complete = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (loginPart == nullptr) {
            if (flag != 1 || index != 0 || lastIndex != 0)
                return -1;
            pendingEntries.clear();
            deviceEntries.clear();
            complete = true;
        } else {
            // At most 100000 entries are accepted, which also bounds the memory reserved below.
            if (index < 0 || lastIndex < index || lastIndex >= 100000)
                return -1;
            std::int32_t number = 0;
            // The part is an untyped pointer, so the number is copied out by its offset without
            // assuming any alignment.
            std::memcpy(&number, static_cast<const char*>(loginPart) + offsetof(AdminDeviceLogin, deviceNumber),
                        sizeof number);
            // Index 0 starts afresh and drops whatever an unfinished list had left.
            if (index == 0) {
                pendingEntries.clear();
                pendingEntries.reserve(static_cast<std::size_t>(lastIndex) + 1);
            }
            // The number is appended, not placed at its index, so entries must come in order. With
            // a last index of 2, calls 0 and 1 only collect, and call 2 puts all three in force.
            pendingEntries.push_back(number);
            if (index == lastIndex) {
                deviceEntries.swap(pendingEntries);
                pendingEntries.clear();
                complete = true;
            }
        }
        // A list handed over at login waits for the login; a later one changes the running site.
        complete = complete && flag == 1 && loggedIn;
    }
    if (complete) {
        loop.Post(0, [this] {
            Events events;
            std::vector<std::string> logs;
            std::vector<std::unique_ptr<SimStream>> removed;
            {
                std::lock_guard<std::mutex> guard(lock);
                // The session may have ended between the posting and the running of this task.
                if (!loggedIn)
                    return;
                BuildSessionLocked(userName);
                // Objects not yet connected after the rebuild are connected now, and those that
                // are online report their state.
                for (auto& [key, object] : objects)
                    if (!object.connected) {
                        object.connected = true;
                        if (object.Online())
                            AppendStateEventLocked(object, events);
                    }
                // This must follow the rebuild, because it drops the streams whose device is
                // missing from the new session. They are moved into removed so that they outlive
                // the locked part.
                RemoveStreamsLocked([&](const SimStream& s) { return FindObjectLocked("Device", s.deviceId) == nullptr; },
                                    removed);
                for (const auto& s : removed) {
                    LogicCommand event = MakeLogicCommand(LOGIC_CMD_STREAM_STATUS);
                    event.kind = s->source;
                    event.value = 3;
                    event.channel = s->channel;
                    event.wide32 = s->mainStream ? 0 : 1;
                    event.wide40 = s->windowId;
                    CopyFixedText(event.deviceId, sizeof event.deviceId, s->deviceId.c_str());
                    events.push_back(event);
                }
                // The 402 event goes last, behind the state and stream events of the same change.
                LogicCommand changed;
                std::memset(&changed, 0, sizeof changed);
                changed.code = 402;
                events.push_back(changed);
            }
            // The windows are cleared and the streams destroyed without the lock, and before the
            // events tell the receiver about it.
            for (const auto& s : removed)
                ClearVideoFrame(WindowFromId(s->windowId));
            removed.clear();
            Deliver(events, logs);
        });
    }
    return 0;
}

// There are six slots, 0 to 5. A call replaces its slot as a whole, so nothing of the earlier
// entry remains.
int CorvexSimulator::SetServerEntry(const char* address, int first, int second, int index, int, int enabled)
{
    if (index < 0 || index > 5)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    serverEntries[index] = {Text(address, 32), first, second, enabled != 0};
    return 0;
}

// True means only that the device was known and the report was queued; the status itself arrives
// as an event.
bool CorvexSimulator::RequestDeviceStatus(const char* deviceId)
{
    // Without a device there is no status to report, and the caller shows that itself.
    if (deviceId == nullptr)
        return false;
    const std::string id = Text(deviceId, 32);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (FindDeviceLocked(id) == nullptr)
            return false;
    }
    loop.Post(0, [this, id] {
        Events events;
        {
            std::lock_guard<std::mutex> guard(lock);
            AppendDeviceStatusLocked(id, events);
        }
        Deliver(events, {});
    });
    return true;
}

// Only the address is kept; the other arguments have no effect.
int CorvexSimulator::SetFaceDatabase(const char* address, int, const char*, const char*, const char*, const char*,
                                     int, int, int, int)
{
    std::lock_guard<std::mutex> guard(lock);
    faceDatabase = Text(address);
    return 0;
}

// Counts by the same kind as GetLanDevices, so the result tells a caller how many entries to make
// room for.
int CorvexSimulator::SearchLanDevices(const char* kind)
{
    int wanted = KindOf(kind);
    return static_cast<int>(std::count_if(std::begin(kLanDevices), std::end(kLanDevices),
                                          [&](const LanDeviceEntry& e) { return e.deviceKind == wanted; }));
}

// The count is the room in the caller's array. With two matches and a count of 1, one entry is
// written and 1 is returned; a count of 0 writes nothing and returns 0.
int CorvexSimulator::GetLanDevices(const char* kind, void* entries, int count)
{
    if (entries == nullptr || count < 0)
        return -1;
    int wanted = KindOf(kind);
    int filled = 0;
    auto* out = static_cast<LanDeviceEntry*>(entries);
    for (const LanDeviceEntry& e : kLanDevices)
        if (e.deviceKind == wanted && filled < count)
            out[filled++] = e;
    return filled;
}

}  // namespace corvex
