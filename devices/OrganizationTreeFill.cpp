#include "devices/OrganizationTreeFill.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/FLAlarmHost.h"
#include "model/FLChannel.h"
#include "model/FLCursorChildren.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/FLServer.h"
#include "model/FLiDms.h"
#include "model/OrganizationCache.h"
#include "win/Utf.h"

namespace {

class CorvexTreeQueries final : public IOrgTreeQueries {
public:
    ICorvex* corvex = nullptr;

    int GetServerOnlineState(const char* serverId, int* state) override
    {
        return corvex != nullptr ? corvex->GetServerOnlineState(serverId, state) : -1;
    }
    int GetAlarmArmed(const char* sourceId, int channel, int alarmType, BYTE* armed, int sourceKind) override
    {
        return corvex != nullptr ? corvex->GetAlarmArmed(sourceId, channel, alarmType, armed, sourceKind) : -1;
    }
};

CorvexTreeQueries corvexQueries;
COrganizationCache* treeCache = nullptr;
IOrgTreeQueries* treeQueries = nullptr;
int treeLevel = 0;
bool recordingNames = true;  // the fill under way keeps its record of named items
// The fill under way places device children later and its tree shows an item's expand mark before
// the children come.
bool childrenLaterTaken = false;
// The fill under way leaves an open department's members to be placed when the tree asks.
bool membersLaterTaken = false;

constexpr std::size_t kMaxItemText = 1024;

// Bytes the fill's record reserves for a name: a site's names are mostly a word and a number,
// and every page reserved is put in; a longer name makes the block grow.
constexpr std::size_t kRecordedNameBytes = 12;

// Icon kinds of the table: 1 camera, 2 other device, 3 channel, 4 channel type "2", 5 channel type
// "3", 7 decoder.
struct IconRow {
    int kind;
    int playing;           // online, stream 1
    int playingRecording;  // online, stream 1, recording
    int idleRecording;     // online, stream 0 or 2, recording
    int idle;              // online, stream 0 or 2
    int offline;
};

constexpr IconRow kIconRows[] = {
    {1, 15, 23, 22, 14, 16},
    {2, 0, 32, 32, 0, 1},
    {3, 3, 25, 24, 2, 2},
    {4, 11, 29, 28, 10, 10},
    {5, 13, 31, 30, 12, 12},
    {7, 17, 17, 17, 17, 18},
};

// A node's text at the end of out, as OrgTreeText gives it.
void AppendOrgTreeText(std::wstring& out, const char* text, std::size_t fieldSize)
{
    if (text == nullptr)
        return;
    const std::size_t from = out.size();
    AppendUtf8AsWide(out, FieldText(text, fieldSize));
    if (out.size() - from > kMaxItemText)
        out.resize(from + kMaxItemText);
}

// The text of the item being placed, converted into one string the fill keeps (GUI thread, one
// fill at a time): a large site's ten thousand names take no string of their own.
std::wstring placedText;

template <std::size_t N>
const std::wstring& PlacedText(const char (&field)[N])
{
    placedText.clear();
    AppendOrgTreeText(placedText, field, N);
    return placedText;
}

std::string IdOf(std::string_view text)
{
    return std::string(text);
}

std::wstring NumberKey(std::string_view owner, int number)
{
    return Utf8ToWide(owner) + L"|" + std::to_wstring(number);
}

// The program's name order: an exchange sort by the names' bytes (cut to 255), which never swaps
// equal names but does not keep their order either; the trees have always listed ties this way.
template <class Node>
void SortByName(std::vector<Node*>& nodes)
{
    // Each name beside its node, so that the sort compares and moves them together instead of
    // reaching through an index (a large site sorts ten thousand devices at every fill).
    std::vector<std::pair<std::string_view, Node*>> named;
    named.reserve(nodes.size());
    for (Node* node : nodes)
        named.emplace_back(FieldText(node->name).substr(0, 255), node);
    auto byName = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Names already in order are the usual case, and the sort would swap none of them.
    if (std::is_sorted(named.begin(), named.end(), byName))
        return;
    // Without two equal names every sort gives the one order the exchange sort gives, at n log n
    // instead of its n^2 (a department of a large site lists hundreds of devices). Ties keep the
    // exchange sort's own arrangement of them.
    auto sorted = named;
    std::sort(sorted.begin(), sorted.end(), byName);
    if (std::adjacent_find(sorted.begin(), sorted.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }) == sorted.end()) {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            nodes[i] = sorted[i].second;
        return;
    }
    for (std::size_t p = 0; p + 1 < named.size(); ++p)
        for (std::size_t q = p + 1; q < named.size(); ++q)
            if (named[q].first < named[p].first)
                std::swap(named[p], named[q]);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i] = named[i].second;
}

bool IsAlarmSourceArmed(const char* sourceId, int channel, int alarmType, int sourceKind)
{
    if (treeQueries == nullptr)
        return false;
    BYTE armed = 0;
    treeQueries->GetAlarmArmed(sourceId, channel, alarmType, &armed, sourceKind);
    return armed != 0;
}

// A camera is shown by its rights flags: live or playback for those trees, any of the three else.
bool CameraShownForPurpose(bool live, bool other, bool playback, int purpose)
{
    if (purpose == ORG_TREE_PURPOSE_LIVE)
        return live;
    if (purpose == ORG_TREE_PURPOSE_PLAYBACK)
        return playback;
    return live || other || playback;
}

bool ChannelGrantedForPurpose(const CFLRights& rights, int purpose, int number)
{
    switch (purpose) {
    case ORG_TREE_PURPOSE_LIVE:
        return rights.IsChannelGranted(RIGHT_BLOCK_LIVE, number);
    case ORG_TREE_PURPOSE_PLAYBACK:
        return rights.IsChannelGranted(RIGHT_BLOCK_PLAYBACK, number);
    default:
        return rights.IsChannelGranted(RIGHT_BLOCK_LIVE, number) ||
               rights.IsChannelGranted(RIGHT_BLOCK_PLAYBACK, number) ||
               rights.IsChannelGranted(RIGHT_BLOCK_OTHER, number);
    }
}

bool AlarmInputShown(CFLDevice* device, const CFLAlarm* input, int armedOnly)
{
    if (!device->rights.IsChannelGranted(RIGHT_BLOCK_ALARM, input->number))
        return false;
    if (armedOnly != 1)
        return true;
    return IsAlarmSourceArmed(IdOf(FieldText(device->deviceId)).c_str(), input->number, 2, 1);
}

bool HostArmed(CFLAlarmHost* host)
{
    return IsAlarmSourceArmed(IdOf(FieldText(host->hostId)).c_str(), -2, 2, 2);
}

bool IDmsChannelShown(CFLiDms* node, const CFLiDmsChannel* channel, int armedOnly)
{
    if (armedOnly == 1 && GetNodeAlarmState(3, channel->number, IdOf(FieldText(node->idmsId)).c_str()) == 0)
        return false;
    return node->IsChannelGrantedInAnyBlock(channel->number);
}

// The streams of every channel, asked of the device logic once for a fill instead of once for
// each device and channel (a hundred thousand questions at a large site), kept by device and
// channel in the library's order.
class FillStreams {
public:
    // False when the library did not answer: each channel is then asked on its own.
    bool Take(COrganizationCache& cache)
    {
        if (cache.GetAllStreams(streams) != 0)
            return false;
        std::stable_sort(streams.begin(), streams.end(), Before);
        return true;
    }

    int State(int mask, int channel, const std::string& id) const
    {
        // No stream open anywhere, as at the start: nothing to look up for any channel.
        if (streams.empty())
            return COrganizationCache::StreamState(nullptr, 0, mask);
        LogicStreamInfo key{};
        std::memcpy(key.deviceId, id.data(), std::min(id.size(), sizeof key.deviceId - 1));
        key.channel = channel;
        const auto [first, last] = std::equal_range(streams.begin(), streams.end(), key, Before);
        return COrganizationCache::StreamState(first == last ? nullptr : &*first, static_cast<int>(last - first), mask);
    }

private:
    static bool Before(const LogicStreamInfo& a, const LogicStreamInfo& b)
    {
        const int order = std::strncmp(a.deviceId, b.deviceId, sizeof a.deviceId);
        return order != 0 ? order < 0 : a.channel < b.channel;
    }

    std::vector<LogicStreamInfo> streams;
};

const FillStreams* fillStreams = nullptr;  // the fill's under way; null outside a fill

// The streams a fill answers from for as long as it runs.
class FillStreamsInUse {
public:
    explicit FillStreamsInUse(const FillStreams* streams) : outer(fillStreams) { fillStreams = streams; }
    ~FillStreamsInUse() { fillStreams = outer; }
    FillStreamsInUse(const FillStreamsInUse&) = delete;
    FillStreamsInUse& operator=(const FillStreamsInUse&) = delete;

private:
    const FillStreams* outer;
};

int ChannelStreamState(int mask, int channel, const std::string& id)
{
    // An id the stream record cannot hold whole is asked for by itself.
    if (fillStreams != nullptr && id.size() < sizeof(LogicStreamInfo::deviceId))
        return fillStreams->State(mask, channel, id);
    return treeCache->GetChannelStreamState(mask, channel, id.c_str());
}

// Online, stream and recording of a device item as the purpose draws it.
struct DeviceLook {
    int online = 0;
    int stream = 0;
    int recording = 0;
};

DeviceLook LookOfDevice(CFLDevice* device, int purpose, int streamMask)
{
    // The alarm and log trees draw every device on line, the file and playback trees draw none
    // playing or recording: the device logic is not asked what they do not draw.
    if (purpose == ORG_TREE_PURPOSE_ALARM || purpose == ORG_TREE_PURPOSE_LOG)
        return DeviceLook{1, 0, 0};
    DeviceLook look;
    const std::string id = IdOf(FieldText(device->deviceId));
    look.online = treeCache->GetDeviceState(id.c_str());
    if (purpose == ORG_TREE_PURPOSE_LOCAL_FILES || purpose == ORG_TREE_PURPOSE_PLAYBACK)
        return look;
    if (device->IsCamera()) {
        look.stream = ChannelStreamState(streamMask, 0, id);
        look.recording = treeCache->IsChannelRecording(0, id.c_str());
    }
    return look;
}

int DeviceItemIcon(CFLDevice* device, const DeviceLook& look)
{
    return GetDeviceIconIndex(look.recording, look.online, look.stream, device->deviceType);
}

// Children gathered before they are placed, so that the tree takes them in one step; their texts
// one after the other, each ended by a nul.
struct ChildItems {
    std::wstring texts;
    std::vector<std::size_t> textAt;
    std::vector<OrgTreeNewItem> items;  // their texts pointed at when they are placed
    std::vector<HTREEITEM> placed;      // by Level::PlaceAll, null where the tree refused one

    void Clear()
    {
        texts.clear();
        textAt.clear();
        items.clear();
        placed.clear();
    }
    // The name converted straight into texts: no string of its own for each child.
    template <std::size_t N>
    void Add(const char (&name)[N], int image, CFLXmlNode* node, bool childrenLater = false)
    {
        textAt.push_back(texts.size());
        AppendOrgTreeText(texts, name, N);
        texts.push_back(L'\0');
        items.push_back({nullptr, image, node, childrenLater});
    }
};

// Appends an item to the search's record with its name (and the key of a member placed later).
void RecordNamed(OrgTreeFillRecord& record, OrgTreeNamedItem item, std::string_view name, std::string_view key = {})
{
    item.nameAt = static_cast<std::uint32_t>(record.names.size());
    item.nameLength = static_cast<std::uint32_t>(name.size());
    record.names += name;
    item.keyAt = static_cast<std::uint32_t>(record.names.size());
    item.keyLength = static_cast<std::uint32_t>(key.size());
    record.names += key;
    record.items.push_back(item);
}

// One level of the tree being placed: the parent item and the last item placed under it.
class Level {
public:
    Level(IOrgTreeTarget& tree, HTREEITEM parent) : tree(tree), parent(parent) {}
    // A level whose next item to reuse is at, an item of parent's.
    Level(IOrgTreeTarget& tree, HTREEITEM parent, HTREEITEM at) : tree(tree), parent(parent), at(at) {}
    // A level that appends after the items parent has, taking none of them again.
    static Level Appending(IOrgTreeTarget& tree, HTREEITEM parent)
    {
        Level level(tree, parent);
        level.appending = true;
        return level;
    }

    // Reuses the next existing item of the level or appends one; null when neither worked. Once
    // the level's items are used up every later node is appended, without asking the tree again.
    HTREEITEM Place(const std::wstring& text, int icon, CFLXmlNode* node)
    {
        HTREEITEM item = NextToReuse();
        next = nullptr;
        if (item != nullptr) {
            tree.TreeSetImage(item, icon);
            tree.TreeSetText(item, text);
            tree.TreeSetNode(item, node);
        } else {
            item = tree.TreeAppend(parent, text, icon, node);
            if (item == nullptr)
                return nullptr;
        }
        last = item;
        Record(item, node);
        return item;
    }

    // The item last placed was appended just now: it has no children to delete.
    bool LastIsNew() const { return appending; }

    // The level of the children of item, the item last placed: a new item's children are all
    // appended, without asking the tree for any to take again.
    Level Below(HTREEITEM item) const
    {
        Level below(tree, item);
        below.appending = appending;
        return below;
    }

    // True once the level's own items are all taken again: whatever is placed next is appended.
    bool UsedUp()
    {
        NextToReuse();
        return appending;
    }

    // Places the children in their order, as Place would one by one: the level's own items taken
    // again first, the rest appended at once. Returns how many of the first were taken again (they
    // may have children of their own to delete).
    std::size_t PlaceAll(ChildItems& children, bool recorded = true)
    {
        const std::size_t count = children.items.size();
        for (std::size_t i = 0; i < count; ++i)
            children.items[i].text = children.texts.c_str() + children.textAt[i];
        children.placed.assign(count, nullptr);
        std::size_t i = 0;
        std::size_t reused = 0;
        for (; i < count && !appending; ++i) {
            const OrgTreeNewItem& child = children.items[i];
            children.placed[i] = Place(child.text, child.image, child.node);
            reused += appending ? 0 : 1;
        }
        if (i == count)
            return reused;
        tree.TreeAppendAll(parent, children.items.data() + i, count - i, children.placed.data() + i);
        for (; i < count; ++i) {
            if (children.placed[i] == nullptr)
                continue;
            last = children.placed[i];
            if (recorded)
                Record(last, children.items[i].node);
        }
        return reused;
    }

    // Records an item that PlaceAll placed without recording it.
    void RecordPlaced(HTREEITEM item, CFLXmlNode* node) { Record(item, node); }
    // Records a channel to be placed under deviceItem later, under that item until then.
    void RecordLater(HTREEITEM deviceItem, CFLChannel* channel) { Record(deviceItem, channel, true); }

    void DeleteSurplus()
    {
        if (appending)
            return;
        HTREEITEM item = last != nullptr ? tree.TreeNextSibling(last) : tree.TreeFirstChild(parent);
        while (item != nullptr) {
            HTREEITEM after = tree.TreeNextSibling(item);
            tree.TreeDelete(item);
            item = after;
        }
    }

private:
    // The item Place takes again next, asked of the tree once; null once the items are used up.
    HTREEITEM NextToReuse()
    {
        if (!appending && next == nullptr) {
            next = last != nullptr ? tree.TreeNextSibling(last) : at != nullptr ? at : tree.TreeFirstChild(parent);
            appending = next == nullptr;
        }
        return next;
    }

    void Record(HTREEITEM item, CFLXmlNode* node, bool later = false)
    {
        if (!recordingNames)
            return;
        std::string_view name;
        int channelId = -1;
        switch (node != nullptr ? node->GetNodeType() : -1) {
        case FL_NODE_DEPARTMENT:
            name = FieldText(static_cast<CFLDepartment*>(node)->name);
            break;
        case FL_NODE_DEVICE:
            name = FieldText(static_cast<CFLDevice*>(node)->name);
            break;
        case FL_NODE_CHANNEL:
            name = FieldText(static_cast<CFLChannel*>(node)->name);
            channelId = static_cast<CFLChannel*>(node)->channelId;
            break;
        default:
            return;
        }
        RecordNamed(*tree.ItemMaps().named, {item, 0, 0, channelId, later}, name);
    }

    IOrgTreeTarget& tree;
    HTREEITEM parent;
    HTREEITEM at = nullptr;
    HTREEITEM last = nullptr;
    HTREEITEM next = nullptr;  // asked for by UsedUp, not placed yet
    bool appending = false;
};

void DeleteChildren(IOrgTreeTarget& tree, HTREEITEM item)
{
    Level(tree, item).DeleteSurplus();
}

bool Visible(CFLXmlNode* node, const OrgTreeFillOptions& options)
{
    return HasVisibleContent(node, options.kinds, options.purpose, options.family, options.armedOnly) != 0;
}

bool DepartmentTaken(CFLDepartment* department, const OrgTreeFillOptions& options)
{
    if (options.showDepartment2 == 0 && department->departmentId == ORG_DECODER_DEPARTMENT)
        return false;
    return Visible(department, options);
}

bool DeviceChannelShown(CFLDevice* device, int number, const std::string& id, const OrgTreeFillOptions& options)
{
    if (options.armedOnly == 1 && GetNodeAlarmState(0, number, id.c_str()) == 0)
        return false;
    return options.purpose == ORG_TREE_PURPOSE_LOCAL_FILES ||
           ChannelGrantedForPurpose(device->rights, options.purpose, number);
}

// Whether InsertDevice places any child under the device; the first one shown decides, and the
// channels after it are not walked.
bool HasDeviceChildren(CFLDevice* device, const std::string& id, const OrgTreeFillOptions& options)
{
    if (options.kinds != 16) {
        auto shown = [&](CFLChannel* channel) { return DeviceChannelShown(device, channel->number, id, options); };
        if (FirstCursorChild(device, &CFLDevice::FirstChannelId, &CFLDevice::GetChannel, &CFLDevice::NextChannel,
                             &CFLDevice::IsChannelCursorValid, shown) != nullptr)
            return true;
    }
    if (options.kinds == 2 || options.kinds == 8) {
        for (CFLAlarm* input : AlarmInputsOf(device))
            if (AlarmInputShown(device, input, options.armedOnly))
                return true;
    }
    return false;
}

// A device's channels and inputs, gathered anew for each device (GUI thread, one fill at a time).
ChildItems deviceChildren;
std::vector<int> deviceChildKeys;
std::vector<CFLChannel*> deviceChannels;
std::vector<int> shownNumbers;
std::vector<int> shownRecording;

// A channel a tree shows, with the recording and stream state its icon draws.
struct ShownChannel {
    CFLChannel* channel;
    int recording;
    int stream;
};
std::vector<ShownChannel> shownChannels;

bool StatesDrawn(int purpose)
{
    return purpose != ORG_TREE_PURPOSE_ALARM && purpose != ORG_TREE_PURPOSE_LOCAL_FILES &&
           purpose != ORG_TREE_PURPOSE_PLAYBACK;
}

// The channels of the device that the tree shows, in their order, into shownChannels.
void GatherShownChannels(CFLDevice* device, const std::string& id, const OrgTreeFillOptions& options)
{
    const bool statesDrawn = StatesDrawn(options.purpose);
    shownChannels.clear();
    shownNumbers.clear();
    ChannelsOf(device, deviceChannels);
    for (CFLChannel* channel : deviceChannels) {
        if (!DeviceChannelShown(device, channel->number, id, options))
            continue;
        shownChannels.push_back({channel, 0, 0});
        if (channel->number >= 0)
            shownNumbers.push_back(channel->number);
    }
    if (!statesDrawn)
        return;
    // The device's numbered channels asked in one question of the cache, not one each.
    shownRecording.assign(shownNumbers.size(), 0);
    treeCache->AreChannelsRecording(id.c_str(), shownNumbers, shownRecording);
    std::size_t numbered = 0;
    for (ShownChannel& shown : shownChannels) {
        if (shown.channel->number < 0)
            continue;
        shown.recording = shownRecording[numbered++];
        shown.stream = ChannelStreamState(options.streamMask, shown.channel->number, id);
    }
}

// A device with a recording channel among those gathered is drawn recording, in the stream state of
// the last of them.
void MarkRecordingDevice(IOrgTreeTarget& tree, HTREEITEM item, CFLDevice* device)
{
    for (auto shown = shownChannels.rbegin(); shown != shownChannels.rend(); ++shown) {
        if (shown->recording == 1) {
            tree.TreeSetImage(item, GetDeviceIconIndex(1, 1, shown->stream, device->deviceType));
            return;
        }
    }
}

// A device item whose channels are placed when it is first expanded looks as it would with them:
// drawn recording when one of them records, and its channels in the search's record, under the
// device's item until they are placed.
void ShowChildrenLater(IOrgTreeTarget& tree, Level& level, HTREEITEM item, CFLDevice* device, const std::string& id,
                       const OrgTreeFillOptions& options)
{
    if (options.kinds == 16 || (!recordingNames && !StatesDrawn(options.purpose)))
        return;
    GatherShownChannels(device, id, options);
    MarkRecordingDevice(tree, item, device);
    for (const ShownChannel& shown : shownChannels)
        level.RecordLater(item, shown.channel);
}

void PlaceChildrenOfDevice(IOrgTreeTarget& tree, Level& level, HTREEITEM item, CFLDevice* device, const std::string& id,
                           const OrgTreeFillOptions& options);

void InsertDevice(IOrgTreeTarget& tree, Level& level, CFLDevice* device, const OrgTreeFillOptions& options)
{
    const std::string id = IdOf(FieldText(device->deviceId));
    const int purpose = options.purpose;
    const DeviceLook look = LookOfDevice(device, purpose, options.streamMask);
    HTREEITEM item = level.Place(PlacedText(device->name), DeviceItemIcon(device, look), device);
    if (item == nullptr)
        return;
    OrgTreeItemMaps& maps = tree.ItemMaps();
    maps.devices.Set(id, item);
    // An item with children placed already (expanded before a refill) has them placed again now,
    // and shows a button by them alone.
    if (options.deviceChildrenLater) {
        const bool placedBefore = !level.LastIsNew() && tree.TreeFirstChild(item) != nullptr;
        if (!placedBefore && tree.TreeSetChildrenLater(item, HasDeviceChildren(device, id, options))) {
            // An item taken again may have been open in its earlier place: left open without
            // children, it would never ask for them.
            if (!level.LastIsNew())
                tree.TreeExpand(item, false);
            ShowChildrenLater(tree, level, item, device, id, options);
            return;
        }
        if (placedBefore)
            tree.TreeSetChildrenLater(item, false);
    }
    PlaceChildrenOfDevice(tree, level, item, device, id, options);
}

// The channels and inputs of a device whose item was just placed on level, item.
void PlaceChildrenOfDevice(IOrgTreeTarget& tree, Level& level, HTREEITEM item, CFLDevice* device, const std::string& id,
                           const OrgTreeFillOptions& options)
{
    OrgTreeItemMaps& maps = tree.ItemMaps();
    Level children = level.Below(item);
    ChildItems& list = deviceChildren;
    list.Clear();
    std::vector<int>& keys = deviceChildKeys;  // channel ids, then input numbers
    keys.clear();
    if (options.kinds != 16) {
        GatherShownChannels(device, id, options);
        MarkRecordingDevice(tree, item, device);
        for (const ShownChannel& shown : shownChannels) {
            CFLChannel* channel = shown.channel;
            list.Add(channel->name, GetChannelIconIndex(shown.recording, 1, shown.stream, channel->channelType),
                     channel);
            keys.push_back(channel->channelId);
        }
    }
    const std::size_t channels = keys.size();
    if (options.kinds == 2 || options.kinds == 8) {
        for (CFLAlarm* input : AlarmInputsOf(device)) {
            if (!AlarmInputShown(device, input, options.armedOnly))
                continue;
            list.Add(input->name, ORG_TREE_ICON_ALARM_SOURCE, input);
            keys.push_back(input->number);
        }
    }
    const std::size_t reused = children.PlaceAll(list);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        HTREEITEM childItem = list.placed[i];
        if (childItem == nullptr)
            continue;
        if (i < channels)
            maps.channels.Set(keys[i], childItem);
        else
            maps.alarmInputs[NumberKey(id, keys[i])] = childItem;
        if (i < reused)
            DeleteChildren(tree, childItem);
    }
    children.DeleteSurplus();
}

void InsertServer(IOrgTreeTarget& tree, Level& level, CFLServer* server, const OrgTreeFillOptions& options)
{
    const std::string id = IdOf(FieldText(server->serverId));
    int state = 0;
    if (treeQueries == nullptr || treeQueries->GetServerOnlineState(id.c_str(), &state) != 0)
        return;
    const bool shownOnline =
        options.purpose == ORG_TREE_PURPOSE_ALARM || options.purpose == ORG_TREE_PURPOSE_LOG || state == 1;
    HTREEITEM item = level.Place(PlacedText(server->name),
                                 shownOnline ? ORG_TREE_ICON_SERVER_ONLINE : ORG_TREE_ICON_SERVER_OFFLINE, server);
    if (item == nullptr)
        return;
    OrgTreeItemMaps& maps = tree.ItemMaps();
    maps.servers[Utf8ToWide(id)] = item;
    Level children = level.Below(item);
    if (options.kinds != 16) {
        for (CFLChannel* channel : ChannelsOf(server)) {
            if (!server->rights.IsChannelGranted(RIGHT_BLOCK_SERVER, channel->number))
                continue;
            HTREEITEM channelItem = children.Place(PlacedText(channel->name), ORG_TREE_ICON_SERVER_CHANNEL, channel);
            if (channelItem != nullptr)
                maps.serverChannels[NumberKey(id, channel->number)] = channelItem;
        }
    }
    children.DeleteSurplus();
    tree.TreeExpand(item, false);
}

void InsertAlarmHost(IOrgTreeTarget& tree, Level& level, CFLAlarmHost* host, const OrgTreeFillOptions& options)
{
    const std::string id = IdOf(FieldText(host->hostId));
    HTREEITEM item = level.Place(PlacedText(host->name), ORG_TREE_ICON_HOST, host);
    if (item == nullptr)
        return;
    OrgTreeItemMaps& maps = tree.ItemMaps();
    maps.alarmHosts[Utf8ToWide(id)] = item;
    Level children = level.Below(item);
    if (options.kinds == 2 && !(options.armedOnly == 1 && !HostArmed(host))) {
        for (CFLHostChannel* zone : ChannelsOf(host)) {
            HTREEITEM zoneItem = children.Place(PlacedText(zone->name), ORG_TREE_ICON_ALARM_SOURCE, zone);
            if (zoneItem != nullptr)
                maps.hostChannels[NumberKey(id, zone->number)] = zoneItem;
        }
    }
    children.DeleteSurplus();
}

void InsertIDms(IOrgTreeTarget& tree, Level& level, CFLiDms* node, const OrgTreeFillOptions& options)
{
    const std::string id = IdOf(FieldText(node->idmsId));
    HTREEITEM item = level.Place(PlacedText(node->name), ORG_TREE_ICON_HOST, node);
    if (item == nullptr)
        return;
    OrgTreeItemMaps& maps = tree.ItemMaps();
    maps.idms[Utf8ToWide(id)] = item;
    Level children = level.Below(item);
    if (options.kinds == 2 || options.kinds == 8) {
        for (CFLiDmsChannel* channel : ChannelsOf(node)) {
            if (!IDmsChannelShown(node, channel, options.armedOnly))
                continue;
            HTREEITEM channelItem = children.Place(PlacedText(channel->name), ORG_TREE_ICON_ALARM_SOURCE, channel);
            if (channelItem != nullptr)
                maps.idmsChannels[Utf8ToWide(FieldText(channel->channelIdText))] = channelItem;
        }
    }
    children.DeleteSurplus();
}

// A department's devices that are new to the tree, gathered to be appended at once (GUI thread,
// one fill at a time).
ChildItems newDevices;

// The devices of a department, in their order. The devices past the level's own items are
// appended in one go instead of one insert each (a large site's department lists hundreds), each
// with its expand mark where the tree takes children later, else with its children after it.
void InsertDevices(IOrgTreeTarget& tree, Level& level, const std::vector<CFLDevice*>& devices,
                   const OrgTreeFillOptions& options)
{
    std::size_t d = 0;
    for (; d < devices.size() && !level.UsedUp(); ++d)
        if (Visible(devices[d], options))
            InsertDevice(tree, level, devices[d], options);
    if (d == devices.size())
        return;
    ChildItems& list = newDevices;
    list.Clear();
    for (; d < devices.size(); ++d) {
        CFLDevice* device = devices[d];
        if (!Visible(device, options))
            continue;
        bool hasChildren = false;
        if (childrenLaterTaken) {
            // A device other than a camera is visible by a channel or input that its expansion
            // places too (every tree but kinds 16 places channels): its mark needs no second walk.
            const bool childrenKnown = !device->IsCamera() && options.kinds != 16;
            hasChildren = childrenKnown || HasDeviceChildren(device, IdOf(FieldText(device->deviceId)), options);
        }
        const DeviceLook look = LookOfDevice(device, options.purpose, options.streamMask);
        list.Add(device->name, DeviceItemIcon(device, look), device, hasChildren);
    }
    // The search's record lists each device before its children, as a device placed by itself.
    level.PlaceAll(list, false);
    OrgTreeItemMaps& maps = tree.ItemMaps();
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        HTREEITEM item = list.placed[i];
        if (item == nullptr)
            continue;
        auto* device = static_cast<CFLDevice*>(list.items[i].node);
        maps.devices.Set(FieldText(device->deviceId), item);
        level.RecordPlaced(item, device);
        if (childrenLaterTaken) {
            if (list.items[i].childrenLater)
                ShowChildrenLater(tree, level, item, device, IdOf(FieldText(device->deviceId)), options);
            continue;
        }
        PlaceChildrenOfDevice(tree, level, item, device, IdOf(FieldText(device->deviceId)), options);
    }
}

template <class Node>
std::vector<Node*> ListedSorted(std::vector<Node*> nodes, bool (*listed)(Node*))
{
    std::vector<Node*> out;
    for (Node* node : nodes)
        if (listed(node))
            out.push_back(node);
    SortByName(out);
    return out;
}

bool DeviceListed(CFLDevice* device) { return device->rights.Flag(RIGHT_FLAG_LISTED) != 0; }
bool HostListed(CFLAlarmHost* host) { return host->rights.Flag(1) != 0; }
bool IDmsListed(CFLiDms* node) { return node->rights.flag != 0; }
bool ServerListed(CFLServer* server) { return server->rights.Flag(RIGHT_FLAG_SERVER) != 0; }

// The devices, alarm hosts, iDms nodes and servers of a department, after its sub-departments.
void InsertMembers(IOrgTreeTarget& tree, Level& children, CFLDepartment* department, const OrgTreeFillOptions& options)
{
    const int family = options.family;
    const int kinds = options.kinds;
    if (family != 1 && family != 2) {
        InsertDevices(tree, children, ListedSorted(DevicesOf(department), &DeviceListed), options);
    }
    if ((kinds == 2 || kinds == 8 || kinds == 16) && family != 0) {
        if (family != 2) {
            for (CFLAlarmHost* host : ListedSorted(AlarmHostsOf(department), &HostListed))
                if (Visible(host, options))
                    InsertAlarmHost(tree, children, host, options);
        }
        if (family != 1) {
            for (CFLiDms* node : ListedSorted(IDmsOf(department), &IDmsListed))
                if (Visible(node, options))
                    InsertIDms(tree, children, node, options);
        }
    }
    if (kinds == 4 || kinds == 16) {
        for (CFLServer* server : ListedSorted(ServersOf(department), &ServerListed))
            if (Visible(server, options))
                InsertServer(tree, children, server, options);
    }
}

// The devices and server channels InsertMembers would place below a department whose members come
// later, in its order, into the search's record: under the department's item, with the key their
// own items are found by once placed. A search finds them without every member placed at the fill.
void RecordMembersLater(OrgTreeFillRecord& record, HTREEITEM item, CFLDepartment* department,
                        const OrgTreeFillOptions& options)
{
    const int kinds = options.kinds;
    if (options.family != 1 && options.family != 2) {
        for (CFLDevice* device : ListedSorted(DevicesOf(department), &DeviceListed)) {
            if (!Visible(device, options))
                continue;
            const std::string_view id = FieldText(device->deviceId);
            RecordNamed(record, {item, 0, 0, -1, false, FL_NODE_DEVICE}, FieldText(device->name), id);
            if (kinds == 16)
                continue;
            const std::string idText(id);
            ChannelsOf(device, deviceChannels);
            for (CFLChannel* channel : deviceChannels)
                if (DeviceChannelShown(device, channel->number, idText, options))
                    RecordNamed(record, {item, 0, 0, channel->channelId, false, FL_NODE_DEVICE},
                                FieldText(channel->name), id);
        }
    }
    if (kinds != 4)
        return;
    for (CFLServer* server : ListedSorted(ServersOf(department), &ServerListed)) {
        const std::string id = IdOf(FieldText(server->serverId));
        int state = 0;
        if (!Visible(server, options) || treeQueries == nullptr ||
            treeQueries->GetServerOnlineState(id.c_str(), &state) != 0)
            continue;
        for (CFLChannel* channel : ChannelsOf(server))
            if (server->rights.IsChannelGranted(RIGHT_BLOCK_SERVER, channel->number))
                RecordNamed(record, {item, 0, 0, channel->channelId, false, FL_NODE_SERVER}, FieldText(channel->name),
                            WideToUtf8(NumberKey(id, channel->number)));
    }
}

// The rows InsertMembers places: one for each member, none of them expanded.
int CountMembers(CFLDepartment* department, const OrgTreeFillOptions& options)
{
    const int family = options.family;
    const int kinds = options.kinds;
    int rows = 0;
    auto count = [&](const auto& nodes, auto listed) {
        for (auto* node : nodes)
            if (listed(node) && Visible(node, options))
                ++rows;
    };
    if (family != 1 && family != 2) {
        const int counted = options.shownDevices ? options.shownDevices(department) : -1;
        if (counted >= 0)
            rows += counted;
        else
            count(DevicesOf(department), &DeviceListed);
    }
    if ((kinds == 2 || kinds == 8 || kinds == 16) && family != 0) {
        if (family != 2)
            count(AlarmHostsOf(department), &HostListed);
        if (family != 1)
            count(IDmsOf(department), &IDmsListed);
    }
    if (kinds == 4 || kinds == 16) {
        // InsertServer leaves out a server whose state the device logic does not answer.
        count(ServersOf(department), [](CFLServer* server) {
            int state = 0;
            return ServerListed(server) && treeQueries != nullptr &&
                   treeQueries->GetServerOnlineState(IdOf(FieldText(server->serverId)).c_str(), &state) == 0;
        });
    }
    return rows;
}

void InsertDepartment(IOrgTreeTarget& tree, Level& level, CFLDepartment* department, int depth,
                      const OrgTreeFillOptions& options)
{
    HTREEITEM item = level.Place(PlacedText(department->name), ORG_TREE_ICON_DEPARTMENT, department);
    if (item == nullptr)
        return;
    // Rows an item taken again still waits for are dropped before its children are walked: the
    // walk would have them placed in the middle of this fill.
    if (!level.LastIsNew())
        tree.TreeSetRowsLater(item, 0);
    Level children = level.Below(item);
    for (CFLDepartment* child : DepartmentsOf(department))
        if (DepartmentTaken(child, options))
            InsertDepartment(tree, children, child, depth + 1, options);

    // Members come later only where none of the item's own are left to take again.
    const int later = membersLaterTaken && children.UsedUp() ? CountMembers(department, options) : 0;
    if (later > 0 && tree.TreeSetRowsLater(item, later)) {
        tree.ItemMaps().departmentsLater.emplace_back(department->departmentId, item);
        if (recordingNames) {
            OrgTreeFillRecord& record = *tree.ItemMaps().named;
            RecordNamed(record, {item, 0, 0, -1, false, FL_NODE_DEPARTMENT}, {},
                        std::to_string(department->departmentId));
            record.membersLater = true;
        }
    } else
        InsertMembers(tree, children, department, options);
    children.DeleteSurplus();

    if (treeLevel == 0 || depth < treeLevel)
        tree.TreeOpenPlaced(item);
}

// No fewer than the items a fill places below a department, and the device channels among them,
// as InsertDepartment walks it with rights and arming left aside; members it leaves for later are
// not counted.
struct ItemsAtMost {
    std::size_t items = 0;
    // The search's record lists as well the channels of devices whose children come later.
    std::size_t recorded = 0;
    std::size_t devices = 0;
    std::size_t deviceChannels = 0;
    std::size_t deviceInputs = 0;
};

void CountItemsBelow(CFLXmlNode* department, const OrgTreeFillOptions& options, ItemsAtMost& count)
{
    for (CFLDepartment* child : DepartmentsOf(department)) {
        ++count.items;
        ++count.recorded;
        CountItemsBelow(child, options, count);
    }
    // A new department's members are placed when the tree reaches them (InsertDepartment): room
    // for them now would be pages put in for rows that mostly never come.
    if (membersLaterTaken) {
        ++count.recorded;  // one entry stands for them in the search's record
        return;
    }
    const std::size_t itemsBefore = count.items;
    const int family = options.family;
    const int kinds = options.kinds;
    auto members = [](int n) { return static_cast<std::size_t>(std::max(n, 0)); };
    if (family != 1 && family != 2) {
        // Children placed when their device is first expanded take no room now: at a large site
        // they are ten times the devices, and every page of the room is put in.
        const bool withChildren = !childrenLaterTaken;
        if (!withChildren || kinds == 16) {
            // Devices alone: counted without a walk.
            const std::size_t devices = members(department->GetDeviceCount());
            count.items += devices;
            count.devices += devices;
            if (recordingNames && kinds != 16)
                for (CFLDevice* device : DevicesOf(department))
                    count.recorded += members(device->GetChannelCount());
        } else {
            for (CFLDevice* device : DevicesOf(department)) {
                const std::size_t channels = members(device->GetChannelCount());
                const std::size_t inputs = kinds == 2 || kinds == 8 ? members(device->GetAlarmCount()) : 0;
                count.items += 1 + channels + inputs;
                ++count.devices;
                count.deviceChannels += channels;
                count.deviceInputs += inputs;
            }
        }
    }
    if ((kinds == 2 || kinds == 8 || kinds == 16) && family != 0) {
        if (family != 2)
            for (CFLAlarmHost* host : AlarmHostsOf(department))
                count.items += 1 + (kinds == 2 ? members(host->GetChannelCount()) : 0);
        if (family != 1)
            for (CFLiDms* node : IDmsOf(department))
                count.items += 1 + (kinds == 2 || kinds == 8 ? members(node->GetChannelCount()) : 0);
    }
    if (kinds == 4 || kinds == 16)
        for (CFLServer* server : ServersOf(department))
            count.items += 1 + (kinds != 16 ? members(server->GetChannelCount()) : 0);
    count.recorded += count.items - itemsBefore;
}

int DepartmentVisible(CFLXmlNode* department, int kinds, int purpose, int family, int armedOnly)
{
    // The first child with something to show decides: the rest are neither walked nor gathered (a
    // department of a large site holds hundreds of devices, and every department is asked).
    auto shown = [&](CFLXmlNode* node) { return HasVisibleContent(node, kinds, purpose, family, armedOnly) != 0; };
    auto any = [&](auto first, auto get, auto next, auto valid) {
        return FirstCursorChild(department, first, get, next, valid, shown) != nullptr;
    };
    using N = CFLXmlNode;
    if (family != 1 && family != 2 && any(&N::FirstDeviceId, &N::GetDevice, &N::NextDevice, &N::IsDeviceCursorValid))
        return 1;
    if ((kinds == 2 || kinds == 8 || kinds == 16) && family != 0) {
        if (family != 2 && any(&N::FirstAlarmHostId, &N::GetAlarmHost, &N::NextAlarmHost, &N::IsAlarmHostCursorValid))
            return 1;
        if (family != 1 && any(&N::FirstIDmsId, &N::GetIDms, &N::NextIDms, &N::IsIDmsCursorValid))
            return 1;
    } else if (kinds == 4 && any(&N::FirstServerId, &N::GetServer, &N::NextServer, &N::IsServerCursorValid)) {
        return 1;
    }
    return any(&N::FirstDepartmentId, &N::GetDepartment, &N::NextDepartment, &N::IsDepartmentCursorValid) ? 1 : 0;
}

int DeviceVisible(CFLDevice* device, int kinds, int purpose, int armedOnly)
{
    // Only the armed-only tree asks for the arming by id; a show of a large site asks every device.
    const std::string id = armedOnly == 1 ? IdOf(FieldText(device->deviceId)) : std::string();
    if (device->IsCamera()) {
        if (armedOnly == 1 && GetNodeAlarmState(0, 0, id.c_str()) == 0)
            return 0;
        const CFLRights& r = device->rights;
        return CameraShownForPurpose(r.Flag(RIGHT_FLAG_LIVE) != 0, r.Flag(RIGHT_FLAG_CAMERA_OTHER) != 0,
                                     r.Flag(RIGHT_FLAG_CAMERA_PLAYBACK) != 0, purpose)
                   ? 1
                   : 0;
    }
    // The first channel shown decides. The device's list is read rather than walked through the
    // cursor's look-ups, and only up to that channel: every device of a large site is asked at each
    // first show, and mostly its first channel answers.
    if (device->FirstChannelWhere([&](CFLChannel* channel) {
            return ChannelGrantedForPurpose(device->rights, purpose, channel->number) &&
                   !(armedOnly == 1 && GetNodeAlarmState(0, channel->number, id.c_str()) == 0);
        }) != nullptr)
        return 1;
    if (kinds == 2 || kinds == 8) {
        for (CFLAlarm* input : AlarmInputsOf(device))
            if (AlarmInputShown(device, input, armedOnly))
                return 1;
    }
    return 0;
}

}  // namespace

void SetOrgTreeEnvironment(COrganizationCache* cache, ICorvex* corvex, int level)
{
    corvexQueries.corvex = corvex;
    SetOrgTreeEnvironment(cache, &corvexQueries, level);
}

void SetOrgTreeEnvironment(COrganizationCache* cache, IOrgTreeQueries* queries, int level)
{
    treeCache = cache;
    treeQueries = queries;
    treeLevel = level;
}

COrganizationCache* GetOrgTreeCache()
{
    return treeCache;
}

std::wstring OrgTreeText(const char* text, std::size_t fieldSize)
{
    std::wstring wide;
    AppendOrgTreeText(wide, text, fieldSize);
    return wide;
}

int LookupTreeIcon(int kind, int online, int stream, int recording)
{
    for (const IconRow& row : kIconRows) {
        if (row.kind != kind)
            continue;
        if (online == 0)
            return row.offline;
        if (online != 1 || (recording != 0 && recording != 1))
            return -1;
        switch (stream) {
        case 1:
            return recording ? row.playingRecording : row.playing;
        case 0:
        case 2:
            return recording ? row.idleRecording : row.idle;
        default:
            return -1;
        }
    }
    return -1;
}

int GetDeviceIconIndex(int recording, int online, int stream, const char* deviceType)
{
    if (deviceType == nullptr)
        return 1;
    int kind = 2;
    if (std::strcmp(deviceType, "IPC") == 0)
        kind = 1;
    else if (std::strcmp(deviceType, "NVD") == 0)
        kind = 7;
    return LookupTreeIcon(kind, online, stream, recording);
}

int GetChannelIconIndex(int recording, int online, int stream, const char* channelType)
{
    if (channelType == nullptr)
        return 2;
    int kind = 3;
    if (std::strcmp(channelType, "2") == 0)
        kind = 4;
    else if (std::strcmp(channelType, "3") == 0)
        kind = 5;
    return LookupTreeIcon(kind, online, stream, recording);
}

int GetNodeAlarmState(int sourceKind, int number, const char* sourceId)
{
    if (treeQueries == nullptr || sourceId == nullptr)
        return 0;
    auto first = [&](std::initializer_list<int> types, int kind) {
        for (int type : types) {
            BYTE armed = 0;
            treeQueries->GetAlarmArmed(sourceId, number, type, &armed, kind);
            if (armed != 0)
                return static_cast<int>(armed);
        }
        return 0;
    };
    switch (sourceKind) {
    case 0:
        return first({3, 4, 1}, 1);
    case 1:
        return first({2}, 1);
    case 2:
        return first({2}, 2);
    case 3:
        return first({100, 101, 102, 103, 104, 105, 106, 107, 108, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209,
                      210, 211, 300, 301, 400, 401},
                     3);
    default:
        return 0;
    }
}

int HasVisibleContent(CFLXmlNode* node, int kinds, int purpose, int family, int armedOnly)
{
    if (node == nullptr || treeCache == nullptr)
        return 0;
    switch (node->GetNodeType()) {
    case FL_NODE_ORGANIZATION:
    case FL_NODE_DEPARTMENT:
        return DepartmentVisible(node, kinds, purpose, family, armedOnly);
    case FL_NODE_DEVICE:
        return DeviceVisible(static_cast<CFLDevice*>(node), kinds, purpose, armedOnly);
    case FL_NODE_SERVER: {
        auto* server = static_cast<CFLServer*>(node);
        for (CFLChannel* channel : ChannelsOf(server))
            if (server->rights.IsChannelGranted(RIGHT_BLOCK_SERVER, channel->number))
                return 1;
        return 0;
    }
    case FL_NODE_ALARMHOST: {
        auto* host = static_cast<CFLAlarmHost*>(node);
        if (armedOnly == 1 && !HostArmed(host))
            return 0;
        return host->GetChannelCount() > 0 ? 1 : 0;
    }
    case FL_NODE_IDMS: {
        auto* idms = static_cast<CFLiDms*>(node);
        for (CFLiDmsChannel* channel : ChannelsOf(idms))
            if (IDmsChannelShown(idms, channel, armedOnly))
                return 1;
        return 0;
    }
    default:
        return 0;
    }
}

bool DeviceShownInTree(CFLDevice* device, const OrgTreeFillOptions& options)
{
    return device != nullptr && DeviceListed(device) && Visible(device, options);
}

bool DeviceShownInTree(const DeviceWalkFacts& facts, const OrgTreeFillOptions& options)
{
    if (options.armedOnly == 1)
        return DeviceShownInTree(facts.device, options);
    if (facts.device == nullptr || treeCache == nullptr || !facts.Has(DeviceWalkFacts::kListed))
        return false;
    // As DeviceVisible decides: a camera by its flags, another device by its first channel granted
    // for the purpose, or else by an alarm input where the tree shows them.
    const int purpose = options.purpose;
    if (facts.Has(DeviceWalkFacts::kCamera))
        return CameraShownForPurpose(facts.Has(DeviceWalkFacts::kLiveFlag), facts.Has(DeviceWalkFacts::kOtherFlag),
                                     facts.Has(DeviceWalkFacts::kPlaybackFlag), purpose);
    const std::uint16_t channel = purpose == ORG_TREE_PURPOSE_LIVE       ? facts.firstLive
                                  : purpose == ORG_TREE_PURPOSE_PLAYBACK ? facts.firstPlayback
                                                                         : facts.firstGranted;
    if (channel != DeviceWalkFacts::kNoPlace)
        return true;
    return (options.kinds == 2 || options.kinds == 8) && facts.firstInput != DeviceWalkFacts::kNoPlace;
}

void FillOrganizationTree(const OrgTreeFillOptions& options)
{
    IOrgTreeTarget* tree = options.tree;
    if (tree == nullptr || treeCache == nullptr)
        return;
    // One repaint when the fill is done, not one per item placed on the page.
    tree->TreeHoldRedraw(true);
    // Every item left in the tree is placed again below; the rest are deleted. The record is a new
    // one: the search may still be taking its index from the last.
    auto record = std::make_shared<OrgTreeFillRecord>();
    recordingNames = options.searched;
    childrenLaterTaken = options.deviceChildrenLater && tree->TreeTakesChildrenLater();
    membersLaterTaken = options.membersLater;
    tree->ItemMaps().departmentsLater.clear();
    if (tree->TreeFirstChild(nullptr) == nullptr) {
        // Every item is new: the tree, the device, channel and input maps and the record take
        // their room for them at once, rather than growing and copying along the fill.
        ItemsAtMost most;
        CountItemsBelow(treeCache, options, most);
        tree->TreeReserve(most.items);
        OrgTreeItemMaps& maps = tree->ItemMaps();
        maps.devices.reserve(most.devices);
        maps.channels.reserve(most.deviceChannels);
        maps.alarmInputs.reserve(most.deviceInputs);
        if (recordingNames) {
            record->items.reserve(most.recorded);
            record->names.reserve(most.recorded * kRecordedNameBytes);
        }
    } else if (recordingNames) {
        // A refill places about what the last fill placed.
        const OrgTreeFillRecord& last = *tree->ItemMaps().named;
        record->items.reserve(last.items.size());
        record->names.reserve(last.names.size());
    }
    tree->ItemMaps().named = std::move(record);
    // The trees that draw a stream state on a device or a channel.
    const bool streamsDrawn = options.purpose != ORG_TREE_PURPOSE_ALARM &&
                              options.purpose != ORG_TREE_PURPOSE_LOCAL_FILES &&
                              options.purpose != ORG_TREE_PURPOSE_PLAYBACK;
    FillStreams streams;
    const FillStreamsInUse inUse(streamsDrawn && streams.Take(*treeCache) ? &streams : nullptr);
    Level top(*tree, nullptr);
    for (CFLDepartment* department : DepartmentsOf(treeCache))
        if (DepartmentTaken(department, options))
            InsertDepartment(*tree, top, department, 1, options);
    top.DeleteSurplus();
    childrenLaterTaken = false;
    membersLaterTaken = false;
    tree->TreeHoldRedraw(false);
}

void PlaceDepartmentMembers(const OrgTreeFillOptions& options, HTREEITEM departmentItem)
{
    IOrgTreeTarget* tree = options.tree;
    if (tree == nullptr || departmentItem == nullptr || treeCache == nullptr)
        return;
    auto& later = tree->ItemMaps().departmentsLater;
    auto it = std::find_if(later.begin(), later.end(), [&](const auto& entry) { return entry.second == departmentItem; });
    if (it == later.end())
        return;
    later.erase(it);
    CFLXmlNode* node = tree->TreeNode(departmentItem);
    if (node == nullptr || node->GetNodeType() != FL_NODE_DEPARTMENT)
        return;
    // Asked for by a find rather than by the tree: the rows counted go, the items take their place.
    tree->TreeSetRowsLater(departmentItem, 0);
    const bool recording = recordingNames;
    const bool childrenLater = childrenLaterTaken;
    recordingNames = false;
    childrenLaterTaken = options.deviceChildrenLater && tree->TreeTakesChildrenLater();
    Level children = Level::Appending(*tree, departmentItem);
    InsertMembers(*tree, children, static_cast<CFLDepartment*>(node), options);
    recordingNames = recording;
    childrenLaterTaken = childrenLater;
}

std::shared_ptr<const OrgTreeFillRecord> OrgTreeRecordWithMembers(const OrgTreeFillOptions& options)
{
    IOrgTreeTarget* tree = options.tree;
    if (tree == nullptr)
        return std::make_shared<OrgTreeFillRecord>();
    std::shared_ptr<const OrgTreeFillRecord> last = tree->ItemMaps().named;
    if (!last->membersLater || treeCache == nullptr)
        return last;
    auto record = std::make_shared<OrgTreeFillRecord>();
    record->items.reserve(last->items.size());
    record->names.reserve(last->names.size());
    const std::string_view names(last->names);
    for (const OrgTreeNamedItem& item : last->items) {
        if (item.memberOf != FL_NODE_DEPARTMENT) {
            RecordNamed(*record, item, names.substr(item.nameAt, item.nameLength),
                        names.substr(item.keyAt, item.keyLength));
            continue;
        }
        // The department is taken from the cache by its id (the key), never through an item that
        // may hold a node from before a rebuild.
        const std::string_view key = names.substr(item.keyAt, item.keyLength);
        int id = 0;
        if (std::from_chars(key.data(), key.data() + key.size(), id).ec != std::errc())
            continue;
        if (CFLDepartment* department = treeCache->FindDepartment(id); department != nullptr)
            RecordMembersLater(*record, item.item, department, options);
    }
    return record;
}

void PlaceDepartmentMembersOf(const OrgTreeFillOptions& options, CFLXmlNode* member)
{
    if (options.tree == nullptr || member == nullptr || member->parent == nullptr ||
        member->parent->GetNodeType() != FL_NODE_DEPARTMENT)
        return;
    const int department = static_cast<CFLDepartment*>(member->parent)->departmentId;
    for (const auto& [id, item] : options.tree->ItemMaps().departmentsLater) {
        if (id == department && options.tree->TreeNode(item) == member->parent) {
            PlaceDepartmentMembers(options, item);
            return;
        }
    }
}

void PlaceDeviceChildren(const OrgTreeFillOptions& options, HTREEITEM deviceItem)
{
    IOrgTreeTarget* tree = options.tree;
    if (tree == nullptr || deviceItem == nullptr || treeCache == nullptr)
        return;
    // The kind first: asking a department item for its first child would have its members placed.
    CFLXmlNode* node = tree->TreeNode(deviceItem);
    if (node == nullptr || node->GetNodeType() != FL_NODE_DEVICE || tree->TreeFirstChild(deviceItem) != nullptr)
        return;
    OrgTreeFillOptions now = options;
    now.deviceChildrenLater = false;
    // The device's item is placed again, as itself, and its children under it; the search's record
    // is the whole fill's and is left as it is.
    const bool recording = recordingNames;
    recordingNames = false;
    Level level(*tree, tree->TreeParent(deviceItem), deviceItem);
    InsertDevice(*tree, level, static_cast<CFLDevice*>(node), now);
    recordingNames = recording;
}

void RefreshDeviceTreeItem(int purpose, int streamMask, int, IOrgTreeTarget* tree, const char* deviceId)
{
    RefreshDeviceTreeItem(tree, deviceId, purpose, streamMask);
}

void RefreshDeviceTreeItem(IOrgTreeTarget* tree, const char* deviceId, int purpose, int streamMask)
{
    if (tree == nullptr || !tree->TreeHasWindow() || deviceId == nullptr || treeCache == nullptr)
        return;
    if (tree->TreeFirstChild(nullptr) == nullptr)
        return;
    HTREEITEM item = FindOrgTreeNodeItem(tree->ItemMaps(), FL_NODE_DEVICE, deviceId);
    if (item == nullptr || tree->TreeNode(item) == nullptr)
        return;
    // The node is taken from the cache, not from the item, so that an item left over from before a
    // rebuild can never lead to a freed node.
    CFLDevice* device = treeCache->FindDevice(deviceId);
    if (device == nullptr)
        return;
    const DeviceLook look = LookOfDevice(device, purpose, streamMask);
    tree->TreeSetImage(item, DeviceItemIcon(device, look));
    if (!(look.online == 1 && device->rights.Flag(RIGHT_FLAG_LIVE) != 0))
        tree->TreeExpand(item, false);
}

void RefreshServerTreeItem(const char* serverId, IOrgTreeTarget* tree)
{
    if (tree == nullptr || !tree->TreeHasWindow() || serverId == nullptr || treeCache == nullptr)
        return;
    if (tree->TreeFirstChild(nullptr) == nullptr)
        return;
    HTREEITEM item = FindOrgTreeNodeItem(tree->ItemMaps(), FL_NODE_SERVER, serverId);
    CFLServer* server = treeCache->FindServer(serverId);
    if (item == nullptr || server == nullptr || treeQueries == nullptr)
        return;
    int state = 0;
    if (treeQueries->GetServerOnlineState(serverId, &state) != 0)
        return;
    tree->TreeSetImage(item, state == 1 ? ORG_TREE_ICON_SERVER_ONLINE : ORG_TREE_ICON_SERVER_OFFLINE);
    if (!(state != 0 && server->rights.Flag(RIGHT_FLAG_LIVE) != 0))
        tree->TreeExpand(item, false);
}

HTREEITEM FindOrgTreeNodeItem(const OrgTreeItemMaps& maps, int nodeType, const char* id)
{
    if (id == nullptr)
        return nullptr;
    const OrgTreeItemMap* map = nullptr;
    switch (nodeType) {
    case FL_NODE_DEVICE:
        return maps.devices.Find(std::string_view(id, ::strnlen(id, 4096)));
    case FL_NODE_SERVER:
        map = &maps.servers;
        break;
    case FL_NODE_ALARMHOST:
        map = &maps.alarmHosts;
        break;
    case FL_NODE_IDMS:
        map = &maps.idms;
        break;
    default:
        return nullptr;
    }
    std::wstring key = Utf8ToWide(std::string_view(id, ::strnlen(id, 4096)));
    if (key.size() > kMaxItemText)
        key.resize(kMaxItemText);
    auto it = map->find(key);
    return it == map->end() ? nullptr : it->second;
}
