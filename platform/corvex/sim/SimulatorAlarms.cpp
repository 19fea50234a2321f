/*
 * Keeps the simulator's alarm state and turns changes in it into program events and log lines. An
 * alarm is keyed by source, channel, code and kind of source, and its occurrence records whether
 * it is active, was reported and was confirmed. A start is reported only when the arming entries,
 * and for alarm-host zones the bypass set, allow it; otherwise it waits until a later arming or
 * lifted bypass lets it through. Methods ending in Locked expect the caller to hold the
 * simulator's mutex and only collect events and logs. The entry points that change state take the
 * mutex, gather that output, release the mutex and then hand the output to the loop for delivery.
 */
#include <algorithm>
#include <cstring>
#include <limits>

#include "OperationLog.h"
#include "Simulator.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace corvex {
namespace {

// The alarm code of an alarm-host zone, and the one the program's alarm logs give it.
constexpr int kZoneAlarmCode = 2;
constexpr int kHostLogType = 8;

// The key's order is source, channel, code, target. As source comes first, a sorted map keeps one
// source's alarms together, which GetAlarmActive depends on.
const std::string& SourceOf(const std::tuple<std::string, int, int, int>& key) { return std::get<0>(key); }
int ChannelOf(const std::tuple<std::string, int, int, int>& key) { return std::get<1>(key); }
int CodeOf(const std::tuple<std::string, int, int, int>& key) { return std::get<2>(key); }
int TargetOf(const std::tuple<std::string, int, int, int>& key) { return std::get<3>(key); }

// The iDms alarm block of event 807: one group of one to three access-control entries (card
// number, person, door and a picture name), the same for the same alarm number.
constexpr int kIdmsAlarmDataSize = 52268;
// The three largest entries end at 288 + 16 + 3 * 2076 = 6532, well inside the block.
constexpr int kIdmsGroupOffset = 288;
constexpr int kIdmsEntryOffset = 16;
constexpr int kIdmsEntrySize = 2076;

// Copied bytewise, so the target address needs no alignment.
void PutInt(char* at, std::int32_t value) { std::memcpy(at, &value, sizeof value); }

// Cuts text to span - 1 bytes and writes no terminator, so the bytes behind it must already be
// zero. The span must be at least 1, or the unsigned subtraction wraps.
void PutText(char* at, std::size_t span, const std::string& text)
{
    std::memcpy(at, text.data(), std::min(text.size(), span - 1));
}

// Builds the block from the serial alone, apart from the channel, code and names, so one serial
// gives the same people and cards each time. Returns null when memory runs out; otherwise the
// caller owns the block.
void* MakeIdmsAlarmBlock(int serial, int channel, int code, const std::string& idmsId, const std::string& door)
{
    static const char* const kPeople[] = {"Alice Chen", "Bruno Silva", "Carla Weiss", "Deepak Rao", "Emma Novak"};
    static const std::int32_t kEntryCodes[] = {101, 101, 105};
    auto* block = static_cast<char*>(NewMemory(kIdmsAlarmDataSize));
    if (block == nullptr)
        return nullptr;
    PutInt(block + 4, serial);
    PutInt(block + 12, channel);
    char* group = block + kIdmsGroupOffset;
    PutInt(group, 1);
    PutInt(group + 4, channel);
    PutInt(group + 8, code);
    PutInt(group + 12, serial);
    // One to three entries, never more than kEntryCodes holds: serial 7 gives 1 + 7 % 3 = 2.
    const int entries = 1 + serial % 3;
    for (int k = 0; k < entries; ++k) {
        char* entry = group + kIdmsEntryOffset + k * kIdmsEntrySize;
        // Stays within six digits. For serial 7 the two cards are 100000 + 259 = 100259 and 100000
        // + 270 = 100270.
        const std::int32_t card = 100000 + (serial * 37 + k * 11) % 900000;
        PutInt(entry, kEntryCodes[k]);
        PutInt(entry + 4, card);
        PutText(entry + 8, 36, std::to_string(card));
        entry[44] = 1;
        PutText(entry + 81, 33, kPeople[(serial + k) % 5]);
        PutText(entry + 114, 256, door);
        // The last text runs to the end of the entry: 370 + 1706 = 2076. A longer span would reach
        // into the next entry.
        PutText(entry + 370, 1706,
                idmsId + "_" + std::to_string(channel) + "_" + std::to_string(serial) + "_" + std::to_string(k) +
                    ".jpg");
    }
    return block;
}

}  // namespace

// Call this with the mutex released. Both lists are moved into the posted task, which therefore
// owns them until Deliver has run; the task also holds this object's pointer, so the simulator
// must still exist then.
void CorvexSimulator::PostDelivery(Events events, std::vector<std::string> logs)
{
    if (events.empty() && logs.empty())
        return;
    loop.Post(0, [this, events = std::move(events), logs = std::move(logs)] { Deliver(events, logs); });
}

// Finds the kind of source by looking the id up in the site's objects; 0 means that no such source
// exists. An id used by two kinds counts as the first one tested here.
int CorvexSimulator::TargetOfLocked(const std::string& id)
{
    if (FindObjectLocked("Device", id) != nullptr)
        return kTargetDevice;
    if (FindObjectLocked("AlarmHost", id) != nullptr)
        return kTargetAlarmHost;
    if (FindObjectLocked("IDms", id) != nullptr)
        return kTargetIdms;
    return 0;
}

// An unknown device has no channels, so the answer is false rather than an error.
bool CorvexSimulator::ChannelExistsLocked(const std::string& deviceId, int channel) const
{
    const setvane::DeviceInfo* device = FindDeviceLocked(deviceId);
    return device != nullptr && std::any_of(device->channels.begin(), device->channels.end(),
                                            [&](const auto& c) { return c.number == channel; });
}

// The first host with this id decides; an unknown host gives false.
bool CorvexSimulator::HostHasZoneLocked(const std::string& hostId, int zone) const
{
    for (const setvane::AlarmHostInfo& host : store.Site().alarmHosts)
        if (host.id == hostId)
            return std::any_of(host.zones.begin(), host.zones.end(), [&](const auto& z) { return z.number == zone; });
    return false;
}

bool CorvexSimulator::IdmsHasChannelLocked(const std::string& idmsId, int channel) const
{
    for (const setvane::IdmsInfo& node : store.Site().idms)
        if (node.id == idmsId)
            return std::any_of(node.channels.begin(), node.channels.end(),
                               [&](const auto& c) { return c.number == channel; });
    return false;
}

// A zone is armed by its own entry or by the host-wide entry with channel -1. With only zone 3
// armed, asking for zone 3 gives true and asking for -1 gives false, since a negative zone tests
// the host-wide entry alone.
bool CorvexSimulator::HostArmedLocked(const std::string& hostId, int zone) const
{
    return armed.count({hostId, -1, kZoneAlarmCode, kTargetAlarmHost}) != 0 ||
           (zone >= 0 && armed.count({hostId, zone, kZoneAlarmCode, kTargetAlarmHost}) != 0);
}

// Decides whether a start may go out now. It looks only at arming and bypass, so callers check the
// occurrence's own flags themselves.
bool CorvexSimulator::AlarmReportableLocked(const AlarmKey& key) const
{
    const std::string& id = SourceOf(key);
    int channel = ChannelOf(key);
    switch (TargetOf(key)) {
    case kTargetAlarmHost:
        return HostArmedLocked(id, channel) && bypassedZones.count({id, channel}) == 0;
    case kTargetIdms:
        // The entry for channel -1 covers every channel of the node, but only for the same alarm
        // code.
        return armed.count(key) != 0 || armed.count({id, -1, CodeOf(key), kTargetIdms}) != 0;
    default:
        // Devices need an entry with exactly this channel and code; -1 is no wildcard for them.
        return armed.count(key) != 0;
    }
}

void CorvexSimulator::AppendHostNoticeLocked(const std::string& hostId, int zone, int bypassFlag,
                                             Events& events) const
{
    // Zone -1 has the alarm centre read every zone's alarm and arming again; a zone number with
    // the bypass flag only the bypass states.
    LogicCommand notice = MakeLogicCommand(LOGIC_CMD_ALARM_HOST_ALARM);
    notice.channel = 1;
    notice.wide32 = zone;
    notice.wide40 = bypassFlag;
    CopyFixedText(notice.deviceId, sizeof notice.deviceId, hostId.c_str());
    events.push_back(notice);
}

// Adds the event and log line for one start or end to the caller's lists. It does not touch the
// occurrence, so callers set its flags, and it may be called while walking the alarms map.
void CorvexSimulator::ReportAlarmLocked(const AlarmKey& key, bool started, Events& events,
                                        std::vector<std::string>& logs)
{
    const std::string& id = SourceOf(key);
    int channel = ChannelOf(key);
    int code = CodeOf(key);
    int target = TargetOf(key);
    // iDms nodes report starts only; the program takes every 807 for a new alarm.
    if (target != kTargetIdms || started) {
        LogicCommand event = MakeLogicCommand(target == kTargetIdms ? 807 : 801);
        event.value = code;
        // This field carries the state, 1 for a start and 2 for an end; the real channel or zone
        // travels in wide32.
        event.channel = started ? 1 : 2;
        event.wide32 = channel;
        event.wide40 = target;
        CopyFixedText(event.deviceId, sizeof event.deviceId, id.c_str());
        if (target == kTargetIdms) {
            // The channel's name from the site serves as the door name and stays empty if the
            // channel is not found.
            std::string door;
            for (const setvane::IdmsInfo& node : store.Site().idms)
                if (node.id == id)
                    for (const setvane::IdmsChannelInfo& c : node.channels)
                        if (c.number == channel)
                            door = c.name;
            // The program frees the block after the event.
            AttachHeapPart(event.part1, MakeIdmsAlarmBlock(++idmsAlarmSerial, channel, code, id, door));
            event.part2 = kIdmsAlarmDataSize;
        }
        events.push_back(event);
    }
    // A host's alarm sends two events, the 801 first and then the notice to read all zones again.
    if (target == kTargetAlarmHost)
        AppendHostNoticeLocked(id, -1, 0, events);
    // Host alarms are logged as type 8 although their key and event carry code 2. Log lines are
    // written for iDms ends too, which have no event.
    int logType = target == kTargetAlarmHost ? kHostLogType : code;
    logs.push_back(LibraryLogText(started ? "Alarm_Generate" : "Alarm_Clear", 0,
                                  {{"DevId", id}, {"AlarmType", std::to_string(logType)},
                                   {"Chl", std::to_string(channel)}},
                                  PlatformClock::NowUnixMs()));
}

// Checks a raw alarm against the site and builds the one key under which it is stored. On false
// the key is left as it was.
bool CorvexSimulator::AlarmKeyOfLocked(const std::string& id, int code, int channel, AlarmKey& key)
{
    int target = TargetOfLocked(id);
    switch (target) {
    case kTargetDevice: {
        // External alarms come from the alarm inputs, the others from the video channels.
        const setvane::DeviceInfo* device = FindDeviceLocked(id);
        if (code < 1 || code > 4 || device == nullptr)
            return false;
        bool known = code == 2 ? std::any_of(device->alarmInputs.begin(), device->alarmInputs.end(),
                                             [&](const auto& input) { return input.number == channel; })
                               : ChannelExistsLocked(id, channel);
        if (!known)
            return false;
        break;
    }
    case kTargetAlarmHost:
        if (!HostHasZoneLocked(id, channel))
            return false;
        // The caller's code is ignored for zones: code 9 on zone 5 still becomes the key with
        // channel 5 and code 2. Without this, one zone could have several occurrences.
        code = kZoneAlarmCode;
        break;
    case kTargetIdms:
        if (!IsIdmsAlarmCode(code) || !IdmsHasChannelLocked(id, channel))
            return false;
        break;
    default:
        return false;
    }
    key = AlarmKey{id, channel, code, target};
    return true;
}

// Moves an input into or out of alarm. Returns -1 for an alarm the site cannot have and 0
// otherwise, also when the start is held back for lack of arming.
int CorvexSimulator::SetAlarmInputLocked(const std::string& id, int code, int channel, bool started, Events& events,
                                         std::vector<std::string>& logs)
{
    AlarmKey key;
    if (!AlarmKeyOfLocked(id, code, channel, key))
        return -1;
    AlarmOccurrence& alarm = alarms[key];
    // Repeating the current state does nothing, so a second start neither reports again nor loses
    // the confirmation.
    if (alarm.active == started)
        return 0;
    if (started) {
        // A new occurrence drops the reported and confirmed marks that the previous one left
        // behind.
        alarm = AlarmOccurrence{true, false, false};
        if (AlarmReportableLocked(key)) {
            alarm.reported = true;
            ReportAlarmLocked(key, true, events, logs);
        }
    } else {
        // Only the active mark is dropped; reported stays set, so an ended alarm can still be
        // confirmed.
        alarm.active = false;
        // An occurrence whose start went out always ends, armed or not, so nothing waits for an end forever.
        if (alarm.reported)
            ReportAlarmLocked(key, false, events, logs);
    }
    return 0;
}

// Sends the starts that were held back and may go out now. It walks the alarms of all sources, and
// the reported mark keeps each occurrence from being started twice.
void CorvexSimulator::ReportPendingAlarmsLocked(Events& events, std::vector<std::string>& logs)
{
    for (auto& [key, alarm] : alarms)
        if (alarm.active && !alarm.reported && AlarmReportableLocked(key)) {
            alarm.reported = true;
            ReportAlarmLocked(key, true, events, logs);
        }
}

// Removes all arming entries but leaves bypasses and occurrences alone, so an alarm already
// reported still gets its end later.
int CorvexSimulator::ClearAlarmArming()
{
    Events events;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Must be worked out before the set is cleared, as it decides whether the hosts need a
        // refresh.
        bool hostArmed = std::any_of(armed.begin(), armed.end(),
                                     [](const AlarmKey& key) { return TargetOf(key) == kTargetAlarmHost; });
        armed.clear();
        if (hostArmed && loggedIn) {
            LogicCommand refresh = MakeLogicCommand(LOGIC_CMD_ALARM_HOST_ALARM);  // 0 at 12: every host's zones again
            events.push_back(refresh);
        }
    }
    PostDelivery(std::move(events), {});
    return 0;
}

// Adds or removes one arming entry. Channel -1 stands for the whole source with hosts and iDms
// nodes.
int CorvexSimulator::SetAlarmArming(const AlarmArmRequest* request, int)
{
    if (request == nullptr)
        return -1;
    std::string id = Text(request->sourceId, sizeof request->sourceId);
    Events events;
    std::vector<std::string> logs;
    {
        std::lock_guard<std::mutex> guard(lock);
        int target = request->target;
        // The id must exist as the very kind of source the request names, so an entry cannot be
        // stored under a kind that no lookup for that id would use.
        if (!loggedIn || target < kTargetDevice || target > kTargetIdms || TargetOfLocked(id) != target ||
            request->channel < -1)
            return -1;
        AlarmKey key{id, request->channel, request->alarmCode, target};
        if (request->enable != 0) {
            armed.insert(key);
            // Inputs already in alarm are reported now; those reported before are not repeated.
            ReportPendingAlarmsLocked(events, logs);
        } else {
            // Removes this exact entry only. If a host has entries for -1 and zone 3, disarming
            // zone 3 leaves it armed through the host-wide one.
            armed.erase(key);
        }
        if (target == kTargetAlarmHost)
            AppendHostNoticeLocked(id, -1, 0, events);
    }
    PostDelivery(std::move(events), std::move(logs));
    return 0;
}

// Writes 1 or 0 by the same arming rules that decide on reporting, but leaves bypasses out: a
// bypassed zone still counts as armed. On -1 the output is not written.
int CorvexSimulator::GetAlarmArmed(const char* sourceId, int channel, int alarmType, BYTE* out, int sourceKind)
{
    if (out == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    std::string id = Text(sourceId);
    if (TargetOfLocked(id) != sourceKind)
        return -1;
    switch (sourceKind) {
    case kTargetAlarmHost:
        // A zone, or any negative channel for the host itself.
        *out = HostArmedLocked(id, channel) ? 1 : 0;
        break;
    case kTargetIdms:
        *out = armed.count({id, channel, alarmType, kTargetIdms}) != 0 || armed.count({id, -1, alarmType, kTargetIdms}) != 0
                   ? 1
                   : 0;
        break;
    default:
        *out = armed.count({id, channel, alarmType, kTargetDevice}) != 0 ? 1 : 0;
        break;
    }
    return 0;
}

// Tells whether an alarm is active, whether or not it was reported, so an unarmed input in alarm
// gives 1 as well. A negative channel asks for any channel of the source.
int CorvexSimulator::GetAlarmActive(const char* sourceId, int channel, int alarmType, BYTE* out, int sourceKind)
{
    if (out == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    std::string id = Text(sourceId);
    if (TargetOfLocked(id) != sourceKind)
        return -1;
    int code = sourceKind == kTargetAlarmHost ? kZoneAlarmCode : alarmType;
    // A source's alarms are next to one another in the map: only they are looked at, as the alarm
    // centre asks about every cell of a large site.
    constexpr int kLeast = std::numeric_limits<int>::min();
    bool active = false;
    for (auto it = alarms.lower_bound(AlarmKey{id, kLeast, kLeast, kLeast});
         !active && it != alarms.end() && SourceOf(it->first) == id; ++it)
        active = it->second.active && CodeOf(it->first) == code && (channel < 0 || ChannelOf(it->first) == channel);
    *out = active ? 1 : 0;
    return 0;
}

// Sets or lifts the bypass of a single zone, which must belong to the host; the arming entries are
// not changed. An alarm already reported is not ended by a bypass.
int CorvexSimulator::SetAlarmHostArming(const AlarmArmRequest* request, int)
{
    if (request == nullptr)
        return -1;
    std::string id = Text(request->sourceId, sizeof request->sourceId);
    int zone = request->channel;
    bool bypass = request->enable != 0;
    Events events;
    std::vector<std::string> logs;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!loggedIn || TargetOfLocked(id) != kTargetAlarmHost || !HostHasZoneLocked(id, zone))
            return -1;
        // Both branches tell whether the set really changed, so a repeated request adds no log
        // line.
        bool changed = bypass ? bypassedZones.insert({id, zone}).second : bypassedZones.erase({id, zone}) != 0;
        if (changed)
            logs.push_back(LibraryLogText(bypass ? "Alarm_ByPass" : "Alarm_NoByPass", 0,
                                          {{"DevId", id}, {"AlarmType", std::to_string(kHostLogType)},
                                           {"Chl", std::to_string(zone)}},
                                          PlatformClock::NowUnixMs()));
        // Answered also when nothing changed: the alarm centre waits for it to drop its pending mark.
        AppendHostNoticeLocked(id, zone, 1, events);
        // Lifting a bypass can release a held start: a zone armed and in alarm while bypassed is
        // reported here, after the notice about its bypass state.
        if (!bypass)
            ReportPendingAlarmsLocked(events, logs);
    }
    PostDelivery(std::move(events), std::move(logs));
    return 0;
}

// Gives the zone's bypass state, not its arming. A zone number the host does not have reads as 0.
int CorvexSimulator::GetAlarmHostArmed(const char* hostId, int zone, int, BYTE* bypassed)
{
    if (bypassed == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(lock);
    std::string id = Text(hostId);
    if (TargetOfLocked(id) != kTargetAlarmHost)
        return -1;
    *bypassed = bypassedZones.count({id, zone}) != 0 ? 1 : 0;
    return 0;
}

// Ends all active alarms of one host; the id is read from a 32-byte text field. Arming and
// bypasses stay, and a zone can go into alarm again with a new start.
int CorvexSimulator::ClearAlarmHost(const void* selection)
{
    if (selection == nullptr)
        return -1;
    std::string id = Text(static_cast<const char*>(selection), 32);
    Events events;
    std::vector<std::string> logs;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!loggedIn || TargetOfLocked(id) != kTargetAlarmHost)
            return -1;
        bool reported = false;
        for (auto& [key, alarm] : alarms) {
            if (SourceOf(key) != id || !alarm.active)
                continue;
            // Alarms whose start was never reported end silently, since the program has not heard
            // of them.
            alarm.active = false;
            if (alarm.reported) {
                ReportAlarmLocked(key, false, events, logs);
                reported = true;
            }
        }
        logs.push_back(LibraryLogText("Alarm_ClearHost", 0, {{"DevId", id}}, PlatformClock::NowUnixMs()));
        // Each reported end already brought a refresh notice, so one is added only when there was
        // none.
        if (!reported)
            AppendHostNoticeLocked(id, -1, 0, events);
    }
    PostDelivery(std::move(events), std::move(logs));
    return 0;
}

// Marks a reported alarm as confirmed without sending an event or log line. It also works after
// the alarm has ended, until a new start resets the marks.
int CorvexSimulator::ConfirmAlarm(const char* sourceId, int channel, int alarmType)
{
    std::lock_guard<std::mutex> guard(lock);
    std::string id = Text(sourceId);
    int target = TargetOfLocked(id);
    int code = alarmType;
    if (target == kTargetAlarmHost) {
        // A zone alarm may be named by its log type 8 or its own code 2; both lead to the key with
        // code 2.
        if (alarmType != kHostLogType && alarmType != kZoneAlarmCode)
            return -1;
        code = kZoneAlarmCode;
    }
    auto it = alarms.find({id, channel, code, target});
    if (target == 0 || it == alarms.end() || !it->second.reported)
        return -1;
    it->second.confirmed = true;
    return 0;
}

// Checks the alarm at once, so that the caller learns of a wrong source, code or channel, and
// leaves the change itself to the loop. A result of 0 means accepted, not reported.
int CorvexSimulator::FireDeviceAlarm(const std::string& sourceId, int code, int channel, bool started)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        AlarmKey key;
        if (!AlarmKeyOfLocked(sourceId, code, channel, key))
            return -1;
    }
    // The task takes copies of its arguments and takes the mutex anew, and SetAlarmInputLocked
    // checks the alarm again because the state may have changed meanwhile. Already running on the
    // loop, it calls Deliver directly, with the mutex released.
    loop.Post(0, [this, sourceId, code, channel, started] {
        Events events;
        std::vector<std::string> logs;
        {
            std::lock_guard<std::mutex> guard(lock);
            SetAlarmInputLocked(sourceId, code, channel, started, events, logs);
        }
        Deliver(events, logs);
    });
    return 0;
}

// Returns the occurrence's marks as bits, 0 if there has been no occurrence, or -1 if the source
// is not of the given kind.
int CorvexSimulator::GetAlarmState(const std::string& sourceId, int channel, int alarmCode, int sourceKind)
{
    std::lock_guard<std::mutex> guard(lock);
    // An unknown id has kind 0 and would match a sourceKind of 0, so that value is refused
    // separately.
    if (TargetOfLocked(sourceId) != sourceKind || sourceKind == 0)
        return -1;
    if (sourceKind == kTargetAlarmHost)
        alarmCode = kZoneAlarmCode;
    auto it = alarms.find({sourceId, channel, alarmCode, sourceKind});
    if (it == alarms.end())
        return 0;
    // Active counts 1, reported 2 and confirmed 4: a reported alarm still going on gives 3, and
    // once confirmed and ended it gives 6.
    return (it->second.active ? 1 : 0) | (it->second.reported ? 2 : 0) | (it->second.confirmed ? 4 : 0);
}

}  // namespace corvex
