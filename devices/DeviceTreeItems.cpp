/*
 * Keeps the items of an organisation tree in step with the organisation cache. A device, server,
 * host or channel is looked up in the cache, its tree item in the target's item maps, and icons or
 * texts are then set through the target. When the cache, the node or the item is missing, the
 * lookups give null and the refreshes and marks leave the tree as it is. The recording and playing
 * marks share the icon index functions, which take recording, on-line state, stream state and type
 * together, so each change has to supply all of them. The file also holds the hash map from id to
 * item that those lookups rely on.
 */
#include "devices/DeviceTreeItems.h"

#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/FLAlarmHost.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLServer.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "win/Utf.h"

namespace {

// The values a device's protocol field is matched against, whole and case-sensitive. The matching
// code also serves as the translation key for the maker line of the info tip.
constexpr const char* kMakerCodes[] = {"dahua", "hik", "blue", "kvdh", "kvhk", "dali", "vl", "xm", "bk", "qy", "tvt"};

// Copies the view so that c_str() ends in a zero, which a view into a fixed field does not
// promise. The temporary lives until the end of the full expression, long enough for the calls
// that use it.
std::string Text(std::string_view view)
{
    return std::string(view);
}

// Puts the value in place of the first "%s" by plain text replacement, so percent signs inside the
// value do no harm. With "Title:%s" and "Gate", the mark is found at 6 and the result is
// "Title:Gate". Without a translator the key itself is the format.
std::wstring FormatLine(const TranslateFunc& translate, const wchar_t* key, const std::wstring& value)
{
    std::wstring format = translate ? translate(key) : std::wstring(key);
    // The formats hold one "%s"; a translation without one shows the value after it.
    const std::size_t at = format.find(L"%s");
    if (at == std::wstring::npos)
        return format + value;
    return format.substr(0, at) + value + format.substr(at + 2);
}

// The state of the first stream the library reports for the channel; 0 when none.
int FirstStreamState(COrganizationCache& cache, const char* deviceId, int channel)
{
    std::vector<LogicStreamInfo> streams;
    // A non-zero result is a failure and counts as no stream, the same as an empty list.
    if (cache.GetChannelStreams(deviceId, channel, 1, streams) != 0 || streams.empty())
        return 0;
    return streams.front().state;
}

HTREEITEM DeviceItem(IOrgTreeTarget& tree, const char* deviceId)
{
    return FindOrgTreeNodeItem(tree.ItemMaps(), FL_NODE_DEVICE, deviceId);
}

}  // namespace

HTREEITEM FindItemByKey(const OrgTreeItemMap& map, const std::wstring& key)
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

// This map holds its ids as UTF-8, so the wide key is converted before the search.
HTREEITEM FindItemByKey(const OrgTreeIdItemMap& map, const std::wstring& key)
{
    return map.Find(WideToUtf8(key));
}

HTREEITEM FindItemByKey(const OrgTreeChannelItemMap& map, const std::wstring& key)
{
    const std::string text = WideToUtf8(key);
    int id = 0;
    // The number must fill the whole text and print back to the same text. "7" passes; "7x" stops
    // before the end, and "007" parses to 7 but prints as "7", so both find nothing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size() || std::to_string(id) != text)
        return nullptr;
    return map.Find(id);
}

HTREEITEM FindChannelItem(IOrgTreeTarget& tree, CFLDevice* device, int number, int kind)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (device == nullptr || cache == nullptr)
        return nullptr;
    if (kind == FL_NODE_CHANNEL) {
        CFLChannel* channel = cache->FindDeviceChannel(device, number);
        if (channel == nullptr)
            return nullptr;
        // The channel map is keyed by the channel's own id, not by its number within the device,
        // hence the detour through the cache.
        return tree.ItemMaps().channels.Find(channel->channelId);
    }
    if (cache->FindDeviceAlarm(device, number) == nullptr)
        return nullptr;
    // Alarm inputs are keyed by device id and number joined with a bar: input 3 of device "12" is
    // "12|3". The key must match what the tree fill stored, character for character.
    return FindItemByKey(tree.ItemMaps().alarmInputs,
                         Utf8ToWide(FieldText(device->deviceId)) + L"|" + std::to_wstring(number));
}

// Works as the alarm-input lookup does, with the host id before the bar. The cache is asked first,
// so a channel the host no longer has gives null even if an item is still in the map.
HTREEITEM FindHostChannelItem(IOrgTreeTarget& tree, CFLAlarmHost* host, int number)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (host == nullptr || cache == nullptr || cache->FindHostChannel(host, number) == nullptr)
        return nullptr;
    return FindItemByKey(tree.ItemMaps().hostChannels,
                         Utf8ToWide(FieldText(host->hostId)) + L"|" + std::to_wstring(number));
}

void RefreshAllDeviceTreeItems(IOrgTreeTarget* tree, int purpose, int streamMask)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (tree == nullptr || cache == nullptr)
        return;
    // A copy: the single-item refresh leaves the maps alone, but the loop must not depend on it.
    std::vector<std::pair<std::string, HTREEITEM>> devices;
    devices.reserve(tree->ItemMaps().devices.size());
    tree->ItemMaps().devices.ForEach(
        [&](std::string_view id, HTREEITEM item) { devices.emplace_back(std::string(id), item); });
    for (const auto& [id, item] : devices) {
        // An item may outlast its device in the cache; such an item is skipped and keeps its last
        // look.
        CFLDevice* device = cache->FindDevice(id.c_str());
        if (device == nullptr)
            continue;
        RefreshDeviceTreeItem(tree, id.c_str(), purpose, streamMask);
        const std::wstring name = OrgTreeText(device->name);
        // The text is set only when it differs, which spares the control needless repainting.
        if (tree->TreeText(item) != name)
            tree->TreeSetText(item, name);
    }
}

void RefreshAllServerTreeItems(IOrgTreeTarget* tree)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (tree == nullptr || cache == nullptr)
        return;
    // A copy again, so that the refresh inside the loop cannot disturb the iteration.
    const OrgTreeItemMap servers = tree->ItemMaps().servers;
    for (const auto& [key, item] : servers) {
        const std::string id = WideToUtf8(key);
        CFLServer* server = cache->FindServer(id.c_str());
        if (server == nullptr)
            continue;
        RefreshServerTreeItem(id.c_str(), tree);
        const std::wstring name = OrgTreeText(server->name);
        if (tree->TreeText(item) != name)
            tree->TreeSetText(item, name);
    }
}

std::wstring BuildDeviceInfoTip(const CFLDevice& device, const TranslateFunc& translate)
{
    const std::wstring ipLine = FormatLine(translate, L"IP:%s", OrgTreeText(device.address));
    std::wstring maker;
    // The protocol must equal a known code in full; a longer text that merely begins with one
    // leaves the maker empty.
    const std::string_view code = FieldText(device.protocol);
    for (const char* known : kMakerCodes) {
        if (code == known) {
            const std::wstring wide = Utf8ToWide(known);
            maker = translate ? translate(wide) : wide;
            break;
        }
    }
    // The order matters: the loop below treats index 1 as the maker line.
    const std::wstring lines[] = {
        FormatLine(translate, L"Title:%s", OrgTreeText(device.name)),
        FormatLine(translate, L"ManuFac:%s", maker),
        FormatLine(translate, L"Dev Desc:%s", OrgTreeText(device.description)),
        FormatLine(translate, L"Dev Type:%s", OrgTreeText(device.deviceType)),
    };
    // An unknown maker leaves its line empty, format and all. The lines are not cut to the address
    // line's width: the tip breaks them at spaces, so that no word is split.
    std::wstring tip = ipLine;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        // The break is added before the maker test, so the tip keeps five lines even when the
        // maker is unknown.
        tip += L"\r\n";
        if (i == 1 && maker.empty())
            continue;
        tip += lines[i];
    }
    return tip;
}

// Without a node or a cache there is nothing to judge by, and the expansion is allowed. The casts
// rest on the node type tested in each case.
bool MayExpandOrgTreeItem(CFLXmlNode* node)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (node == nullptr || cache == nullptr)
        return true;
    switch (node->GetNodeType()) {
    case FL_NODE_DEVICE: {
        auto* device = static_cast<CFLDevice*>(node);
        return cache->GetDeviceState(Text(FieldText(device->deviceId)).c_str()) == 1 &&
               device->rights.Flag(RIGHT_FLAG_LIVE) != 0;
    }
    case FL_NODE_CHANNEL: {
        auto* channel = static_cast<CFLChannel*>(node);
        CFLXmlNode* parent = cache->GetParentNode(channel);
        if (parent == nullptr || parent->GetNodeType() != FL_NODE_DEVICE)
            return true;  // server channels are not covered by the rule
        // A channel has no on-line state of its own here: the parent device's state counts,
        // together with that device's live right for this channel number.
        auto* device = static_cast<CFLDevice*>(parent);
        return cache->GetDeviceState(Text(FieldText(device->deviceId)).c_str()) == 1 &&
               device->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, channel->number);
    }
    case FL_NODE_SERVER: {
        auto* server = static_cast<CFLServer*>(node);
        return cache->GetServerState(Text(FieldText(server->serverId)).c_str()) == 1 &&
               server->rights.Flag(RIGHT_FLAG_SERVER) != 0;
    }
    default:
        return true;
    }
}

// Passes recording and on-line as 1 without asking the cache. The device is marked even when it
// has no channel of that number; the channel's item is marked only if the tree shows it.
void ShowRecordStarted(IOrgTreeTarget& tree, const char* deviceId, int number)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (cache == nullptr || deviceId == nullptr)
        return;
    HTREEITEM deviceItem = DeviceItem(tree, deviceId);
    CFLDevice* device = cache->FindDevice(deviceId);
    if (deviceItem == nullptr || device == nullptr)
        return;
    const int stream = FirstStreamState(*cache, deviceId, number);
    tree.TreeSetImage(deviceItem, GetDeviceIconIndex(1, 1, stream, device->deviceType));
    if (CFLChannel* channel = cache->FindDeviceChannel(device, number); channel != nullptr) {
        if (HTREEITEM item = FindChannelItem(tree, device, number, FL_NODE_CHANNEL); item != nullptr)
            tree.TreeSetImage(item, GetChannelIconIndex(1, 1, stream, channel->channelType));
    }
}

// Clears the channel's mark, and the device's mark only when no other granted channel is still
// recording. An off-line device is left alone, because the icons set here are the on-line ones.
void ShowRecordStopped(IOrgTreeTarget& tree, const char* deviceId, int number)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (cache == nullptr || deviceId == nullptr)
        return;
    if (cache->GetDeviceState(deviceId) != 1)
        return;
    // Another recording of the channel, a record plan for example, keeps the mark.
    if (number >= 0 && cache->IsChannelRecording(number, deviceId) == 1)
        return;
    HTREEITEM deviceItem = DeviceItem(tree, deviceId);
    CFLDevice* device = cache->FindDevice(deviceId);
    if (deviceItem == nullptr || device == nullptr)
        return;
    const int stream = FirstStreamState(*cache, deviceId, number);
    CFLChannel* channel = cache->FindDeviceChannel(device, number);
    // With no such channel the number refers to the device alone, so its mark goes without a look
    // at the other channels.
    if (channel == nullptr) {
        tree.TreeSetImage(deviceItem, GetDeviceIconIndex(0, 1, stream, device->deviceType));
        return;
    }
    bool othersRecord = false;
    // Covers channel numbers 0 to 31. The stopped channel is passed over, as it was checked above,
    // and channels without the live right do not hold the device's mark.
    for (int other = 0; other < 32 && !othersRecord; ++other) {
        if (other == number || !device->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, other))
            continue;
        othersRecord = cache->IsChannelRecording(other, deviceId) == 1;
    }
    if (!othersRecord)
        tree.TreeSetImage(deviceItem, GetDeviceIconIndex(0, 1, stream, device->deviceType));
    if (HTREEITEM item = FindChannelItem(tree, device, number, FL_NODE_CHANNEL); item != nullptr)
        tree.TreeSetImage(item, GetChannelIconIndex(0, 1, stream, channel->channelType));
}

std::string RecordDeviceId(const LogicCommand& record)
{
    // The length is bounded by the field, so an id that fills all 32 bytes without a closing zero
    // is still read correctly.
    return std::string(record.deviceId, ::strnlen(record.deviceId, 32));
}

namespace {

// Sets the playing (stream 1) or idle (stream 0) icon of the record's channel, or of the device
// when it has no such channel.
void ShowChannelStream(IOrgTreeTarget& tree, const LogicCommand& record, int stream)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (cache == nullptr || tree.TreeFirstChild(nullptr) == nullptr)
        return;
    const std::string id = RecordDeviceId(record);
    HTREEITEM deviceItem = DeviceItem(tree, id.c_str());
    CFLDevice* device = cache->FindDevice(id.c_str());
    if (deviceItem == nullptr || device == nullptr)
        return;
    const int number = record.channel;
    // On-line and recording states are read afresh, so changing the playing mark does not wipe a
    // recording mark. A negative channel number counts as not recording.
    const int online = cache->GetDeviceState(id.c_str());
    const int recording = number >= 0 ? cache->IsChannelRecording(number, id.c_str()) : 0;
    if (CFLChannel* channel = cache->FindDeviceChannel(device, number); channel != nullptr) {
        if (HTREEITEM item = FindChannelItem(tree, device, number, FL_NODE_CHANNEL); item != nullptr)
            tree.TreeSetImage(item, GetChannelIconIndex(recording, online, stream, channel->channelType));
        // When the channel exists the device's icon stays untouched, even if the channel has no
        // item in the tree.
        return;
    }
    tree.TreeSetImage(deviceItem, GetDeviceIconIndex(recording, online, stream, device->deviceType));
}

}  // namespace

void ShowVideoOpened(IOrgTreeTarget& tree, const LogicCommand& record)
{
    if (record.value == 0)
        ShowChannelStream(tree, record, 1);
}

// Needs a device id and a channel number of 0 or more. Unlike opening, the result value is not
// looked at.
void ShowVideoClosed(IOrgTreeTarget& tree, const LogicCommand& record)
{
    if (record.deviceId[0] == '\0' || record.channel < 0)
        return;
    ShowChannelStream(tree, record, 0);
}

// Finds the slot holding the id, or the empty slot where it belongs, by linear probing. The mask
// works only because the slot count is a power of two, and the search ends only because at least
// one slot stays empty. It must not be called while there are no slots.
std::size_t OrgTreeIdItemMap::SlotOf(std::string_view id) const
{
    const std::size_t mask = slots.size() - 1;
    const std::size_t hash = std::hash<std::string_view>{}(id);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t number = slots[slot];
        // Slots hold the entry number plus one, so that 0 can mean empty.
        if (number == 0)
            return slot;
        const Entry& entry = entries[number - 1];
        // Entries refer to their id by position and length in the shared text, since pointers
        // would dangle once that text reallocates.
        if (std::string_view(ids).substr(entry.idAt, entry.idLength) == id)
            return slot;
    }
}

// Keeps the table at most 70 per cent full for the given count. With 16 slots, 11 entries fit (112
// against 110); a twelfth needs 120 and doubles the table to 32. Every entry is placed again,
// because its slot depends on the table size.
void OrgTreeIdItemMap::Grow(std::size_t count)
{
    if (slots.size() * 7 >= count * 10)
        return;
    std::size_t size = 16;
    while (size * 7 < count * 10)
        size *= 2;
    slots.assign(size, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        slots[SlotOf(std::string_view(ids).substr(entry.idAt, entry.idLength))] = static_cast<std::uint32_t>(i + 1);
    }
}

void OrgTreeIdItemMap::Set(std::string_view id, HTREEITEM item)
{
    // Entry numbers and id places are 32 bits: a site holds far fewer ids than that.
    if (entries.size() >= std::numeric_limits<std::uint32_t>::max() - 1 ||
        ids.size() + id.size() > std::numeric_limits<std::uint32_t>::max())
        return;
    // Growing comes before the slot search: it creates the first slots, and it moves entries,
    // which would make an earlier slot number worthless.
    Grow(entries.size() + 1);
    const std::size_t slot = SlotOf(id);
    if (slots[slot] != 0) {
        // An id already present keeps its entry and only takes the new item.
        entries[slots[slot] - 1].item = item;
        return;
    }
    entries.push_back({static_cast<std::uint32_t>(ids.size()), static_cast<std::uint32_t>(id.size()), item});
    ids += id;
    // Written after the push, so the size is already the new entry's number counted from 1.
    slots[slot] = static_cast<std::uint32_t>(entries.size());
}

HTREEITEM OrgTreeIdItemMap::Find(std::string_view id) const
{
    // A map never filled, or just cleared, has no slots to probe.
    if (slots.empty())
        return nullptr;
    const std::uint32_t number = slots[SlotOf(id)];
    return number != 0 ? entries[number - 1].item : nullptr;
}

void OrgTreeIdItemMap::reserve(std::size_t count)
{
    entries.reserve(count);
    // A device id is mostly a number of a few digits.
    ids.reserve(count * 8);
    Grow(count);
}

void OrgTreeIdItemMap::clear()
{
    entries.clear();
    ids.clear();
    slots.clear();
}
