// The device information list: one group of rows per device, camera or alarm host, collected
// from the organisation, filtered by the view, ordered by tree, name or armed state, and drawn
// cell by cell from the device-logic library's alarm and arming answers. Also the task and plan
// copies that decide which sources the task views list.

#include "AlarmDlg.h"

#include "alarm/engine/AlarmEngine.h"
#include "model/FLCursorChildren.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A node with its name, measured once: a department of a large site holds thousands of devices,
// and measuring both names in every comparison was most of the sort. The name's head (NameHead)
// mostly decides: the comparison reads the names only where the heads agree.
template <class Node>
struct NamedNode {
    NamedNode(std::string_view name, Node node) : NamedNode(NameHead(name), name, node) {}
    NamedNode(std::uint64_t head, std::string_view name, Node node) : head(head), name(name), node(node) {}
    bool operator<(const NamedNode& other) const { return head != other.head ? head < other.head : name < other.name; }

    std::uint64_t head = 0;
    std::string_view name;
    Node node;
};

template <class Node>
using NamedNodes = std::vector<NamedNode<Node>>;

// Sorted by name in unsigned byte order (char_traits<char> compares as unsigned char), equal names
// in walk order.
template <class Node>
void SortByName(NamedNodes<Node>& named)
{
    if (!std::is_sorted(named.begin(), named.end()))
        std::stable_sort(named.begin(), named.end());
}

template <class Node>
std::vector<Node*> SortedByName(const std::vector<Node*>& nodes)
{
    NamedNodes<Node*> named;
    named.reserve(nodes.size());
    for (Node* node : nodes)
        named.emplace_back(FieldText(node->name), node);
    SortByName(named);
    std::vector<Node*> sorted;
    sorted.reserve(named.size());
    for (const NamedNode<Node*>& each : named)
        sorted.push_back(each.node);
    return sorted;
}

// Members in number order, equal numbers in walk order. They are stored by number and so mostly
// walked in order already: no sort then.
template <class Member>
void SortByNumber(std::vector<std::pair<int, Member*>>& members)
{
    auto less = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(members.begin(), members.end(), less))
        std::stable_sort(members.begin(), members.end(), less);
}

// The room put in for each department's name: a name takes up to 32 bytes, but most are short.
// Longer names move the block once or twice.
constexpr std::size_t kNameRoom = 16;

// The members of a source that can have entries: its first kMaxNumbered.
int Members(int count)
{
    return std::clamp(count, 0, kMaxNumbered);
}

// A device's first kMaxNumbered channels or inputs as it holds them, in number order.
template <class Member>
std::vector<std::pair<int, Member*>> FirstByNumber(const std::vector<Member*>& held)
{
    std::vector<std::pair<int, Member*>> members;
    for (Member* member : held) {
        if (static_cast<int>(members.size()) >= kMaxNumbered)
            break;
        members.emplace_back(member->number, member);
    }
    SortByNumber(members);
    return members;
}

bool ChannelGranted(const CFLDevice& device, int number)
{
    return device.rights.IsChannelGranted(RIGHT_BLOCK_LIVE, number) ||
           device.rights.IsChannelGranted(RIGHT_BLOCK_PLAYBACK, number) ||
           device.rights.IsChannelGranted(RIGHT_BLOCK_OTHER, number);
}

// Whether one of the device's first kMaxNumbered channels or inputs is granted, by its walk facts.
bool HasGrantedMember(const DeviceWalkFacts& facts)
{
    return facts.firstGranted < kMaxNumbered || facts.firstInput < kMaxNumbered;
}

// The walk facts of a department's devices (listed as the department lists them), as the cache took
// them at its last rebuild; taken here for devices the cache's facts do not list.
std::span<const DeviceWalkFacts> FactsOf(COrganizationCache& cache, CFLDepartment* department,
                                         const std::vector<CFLDevice*>& devices, std::vector<DeviceWalkFacts>& taken)
{
    const std::span<const DeviceWalkFacts> held = cache.DeviceFactsOf(department);
    if (std::equal(held.begin(), held.end(), devices.begin(), devices.end(),
                   [](const DeviceWalkFacts& facts, const CFLDevice* device) { return facts.device == device; }))
        return held;
    taken.clear();
    for (CFLDevice* device : devices)
        taken.push_back(device->WalkFacts());
    return taken;
}

// No fewer than the entries the departments' sources can take, and than the departments: what the
// entries and the departments' names are reserved for, so that a hundred thousand entries are not
// moved again and again as they are collected.
struct MostUnder {
    std::size_t entries = 0;
    std::size_t departments = 0;
};

// A department's listed sources, in the order their groups are made. Gathered once for the room
// and the entries both: a large site's walk of ten thousand devices is not made twice.
struct DepartmentSources {
    CFLDepartment* department = nullptr;
    // Named as they are walked, while their nodes are at hand for the rest.
    NamedNodes<CAlarmDlg::tagGatheredDevice> devices;
    std::vector<CFLAlarmHost*> hosts;
    std::vector<CFLiDms*> idms;
};

// The departments under the node, each after its sub-departments. A device whose members are made
// later takes one entry: they go into a block of their own. Such a device is listed as a camera or
// by a granted channel or input. What decides, and what its entries are made from, is read from the
// devices' walk facts, not from the devices.
void GatherSources(COrganizationCache& cache, CFLXmlNode* node, bool withIDms, bool membersLater,
                   std::vector<DepartmentSources>& out, MostUnder& most, const OrgTreeFillOptions* tree,
                   std::unordered_map<const CFLDepartment*, int>& shown, tagSourceIds& ids,
                   std::vector<DeviceWalkFacts>& taken)
{
    for (CFLDepartment* department : DepartmentsOf(node)) {
        GatherSources(cache, department, withIDms, membersLater, out, most, tree, shown, ids, taken);
        DepartmentSources sources;
        sources.department = department;
        ++most.departments;
        int shownInTree = 0;
        const std::vector<CFLDevice*> devices = DevicesOf(department);
        const std::span<const DeviceWalkFacts> facts = FactsOf(cache, department, devices, taken);
        sources.devices.reserve(devices.size());
        for (const DeviceWalkFacts& device : facts) {
            if (tree != nullptr && DeviceShownInTree(device, *tree))
                ++shownInTree;
            if (!device.Has(DeviceWalkFacts::kListed))
                continue;
            const bool camera = device.Has(DeviceWalkFacts::kCamera);
            if (membersLater && !camera && !HasGrantedMember(device))
                continue;
            const bool cameraInput = camera && device.alarmCount > 0 && device.Has(DeviceWalkFacts::kInputZeroGranted);
            // The name is read only where two heads agree.
            sources.devices.emplace_back(
                device.nameHead, std::string_view(device.device->name, device.nameLength),
                CAlarmDlg::tagGatheredDevice{device.device, ids.Add(device.deviceId), camera, cameraInput});
            most.entries += 1 + (membersLater ? 0 : Members(device.channelCount) + Members(device.alarmCount));
        }
        // Sorted now, while the names the comparisons read are at hand: after the walk of every
        // department they were fetched again.
        SortByName(sources.devices);
        if (tree != nullptr)
            shown[department] = shownInTree;
        for (CFLAlarmHost* alarmHost : AlarmHostsOf(department))
            if (alarmHost->rights.Flag(1) != 0) {
                sources.hosts.push_back(alarmHost);
                most.entries += 1 + Members(alarmHost->GetChannelCount());
            }
        if (withIDms)
            for (CFLiDms* idms : IDmsOf(department))
                if (idms->rights.flag != 0) {
                    sources.idms.push_back(idms);
                    most.entries += 1 + Members(idms->GetChannelCount());
                }
        out.push_back(std::move(sources));
    }
}

// The cells an entry of a kind starts with, by key with their alarm codes.
tagSourceCells CellsWith(std::initializer_list<std::pair<int, int>> keyedCodes)
{
    tagSourceCells cells;
    for (const auto& [key, code] : keyedCodes)
        cells[key].alarmCode = static_cast<std::int16_t>(code);
    return cells;
}

// Made once and copied: a large site lists a hundred thousand channels, and a cell put in by key
// looks for its place each time.
const tagSourceCells& DeviceCells()
{
    static const tagSourceCells cells = CellsWith({{kCellKeyOwner, 7}});
    return cells;
}
const tagSourceCells& CameraCells(bool input)
{
    static const tagSourceCells plain =
        CellsWith({{kCellKeyOwner, 7}, {kCellKeyMotion, 3}, {kCellKeyLoss, 1}, {kCellKeyCover, 4}});
    static const tagSourceCells withInput = CellsWith(
        {{kCellKeyOwner, 7}, {kCellKeyMotion, 3}, {kCellKeyLoss, 1}, {kCellKeyCover, 4}, {kCellKeyExternal, 2}});
    return input ? withInput : plain;
}
const tagSourceCells& ChannelCells()
{
    static const tagSourceCells cells = CellsWith({{kCellKeyMotion, 3}, {kCellKeyLoss, 1}, {kCellKeyCover, 4}});
    return cells;
}
const tagSourceCells& InputCells()
{
    static const tagSourceCells cells = CellsWith({{kCellKeyExternal, 2}});
    return cells;
}
const tagSourceCells& ZoneCells()
{
    static const tagSourceCells cells = CellsWith({{kCellKeyZone, 8}});
    return cells;
}

// Images of a cell kind: in alarm (phase on), armed, disarmed.
struct CellImages {
    int alarm;
    int armed;
    int disarmed;
};
CellImages ImagesOf(int code)
{
    switch (code) {
    case 1:
        return {2, 10, 3};
    case 4:
        return {8, 13, 9};
    case 3:
        return {6, 12, 7};
    default:
        return {4, 11, 5};
    }
}

}  // namespace

BYTE CAlarmDlg::Armed(const char* id, int channel, int code, int sourceKind)
{
    BYTE flag = 0;
    if (ICorvex* corvex = host.Corvex())
        corvex->GetAlarmArmed(id, channel, code, &flag, sourceKind);
    return flag;
}

BYTE CAlarmDlg::Active(const char* id, int channel, int code, int sourceKind)
{
    BYTE flag = 0;
    if (ICorvex* corvex = host.Corvex())
        corvex->GetAlarmActive(id, channel, code, &flag, sourceKind);
    return flag;
}

int CAlarmDlg::IsTaskRunning(int taskId) const
{
    auto found = taskCopy.find(taskId);
    return found != taskCopy.end() && (found->second.used == 1 || found->second.show == 1) ? 1 : 0;
}

int CAlarmDlg::IsPlanRunning(int planId) const
{
    auto found = planCopy.find(planId);
    return found != planCopy.end() && found->second.used == 1 ? 1 : 0;
}

void CAlarmDlg::CollectShownTaskSources()
{
    shownTaskKeys.clear();
    for (const auto& [id, task] : taskCopy) {
        if (task.show != 1)
            continue;
        for (const tagAlarmParam& param : task.channels)
            shownTaskKeys[MakeSourceKey(param.devid, param.devtype == 5 ? -2 : param.chlindex, param.devtype)] = 1;
    }
}

int CAlarmDlg::IsSourceListed(const char* sourceId, int channel, int kind)
{
    if (channel == -2)
        kind = DEVINFO_ZONE;
    if (panelMode == 2)
        return shownTaskKeys.count(MakeSourceKey(sourceId, channel, kind)) != 0 ? 0 : -1;
    if (!shownTasks.empty()) {
        for (const auto& [id, task] : shownTasks)
            for (const tagAlarmParam& p : task.channels) {
                if (std::strncmp(p.devid, sourceId, sizeof p.devid) != 0)
                    continue;
                if (channel == -1 ? (p.devtype == 3 || p.devtype == 4)
                    : kind == DEVINFO_ZONE ? p.devtype == 5
                    : kind == DEVINFO_IDMS_CHANNEL ? (p.chlindex == channel && p.devtype == 7)
                                                    : (p.chlindex == channel && p.devtype == kind))
                    return 1;
            }
        return -1;
    }
    if (panelMode == 0) {
        switch (kindView) {
        case 0:
            return kind != DEVINFO_ZONE && kind != DEVINFO_IDMS_CHANNEL ? 0 : -1;
        case 1:
            return kind == DEVINFO_ZONE ? 0 : -1;
        case 2:
            return kind == DEVINFO_IDMS_CHANNEL ? 0 : -1;
        default:
            return 0;
        }
    }
    if (panelMode == 1) {
        switch (kindView) {
        case 0:
            if (kind == DEVINFO_ZONE || kind == DEVINFO_IDMS_CHANNEL)
                return -1;
            if (channel == -1)
                return 0;
            if (kind == DEVINFO_IPC || kind == DEVINFO_CHANNEL)
                return Armed(sourceId, channel, 3, 1) || Armed(sourceId, channel, 4, 1) || Armed(sourceId, channel, 1, 1)
                           ? 0
                           : -1;
            if (kind == DEVINFO_INPUT)
                return Armed(sourceId, channel, 2, 1) ? 0 : -1;
            return 0;
        case 1:
            if (kind != DEVINFO_ZONE)
                return -1;
            return Armed(sourceId, channel, 2, 2) ? 0 : -1;
        case 2:
            if (kind != DEVINFO_IDMS_CHANNEL)
                return -1;
            for (int code : kIDmsAlarmCodes)
                if (Armed(sourceId, channel, code, 3))
                    return 0;
            return -1;
        default:
            return 0;
        }
    }
    return -1;
}

CAlarmDlg::tagMadeFrom CAlarmDlg::CurrentSources(bool tree)
{
    tagMadeFrom from;
    if (COrganizationCache* cache = host.OrganizationCache()) {
        from.cache = cache;
        from.organisation = cache->Generation();
    }
    from.panelMode = panelMode;
    from.kindView = kindView;
    // The armed-only view lists by arming, the tree too; the order by state sorts by it.
    if (panelMode == 1 || (!tree && order == 2))
        from.armingChanges = armingChanges;
    if (tree)
        return from;
    from.order = order;
    for (const auto& [id, task] : shownTasks)
        for (const tagAlarmParam& param : task.channels)
            from.taskSources.emplace_back(std::string(param.devid, strnlen(param.devid, sizeof param.devid)),
                                          param.chlindex, param.devtype);
    if (panelMode == 2)
        for (const auto& [key, listed] : shownTaskKeys)
            from.taskKeys.emplace_back(key.GetString());
    return from;
}

void CAlarmDlg::MakeTreeAndListCurrent()
{
    const bool treeStale = !(treeMadeFrom == CurrentSources(true));
    const bool listStale = !(listMadeFrom == CurrentSources(false));
    // Made both, the list's entries are collected first, counting in the same walk of the
    // organisation the devices the tree shows: the tree's fill does not walk them again. A tree of
    // alarm hosts or iDms nodes only shows no devices.
    if (treeStale && listStale && kindView != 1 && kindView != 2) {
        const OrgTreeFillOptions options = TreeFill(kindView, panelMode);
        CollectDeviceEntries(&options);
    }
    if (treeStale)
        SendMessage(WM_ALARM_DEVICE_LIST_CHANGED);
    treeDeviceCounts.clear();
    if (listStale) {
        if (!treeStale || kindView == 1 || kindView == 2)
            CollectDeviceEntries();
        ShowDeviceEntries();
    } else if (alarmCellsStale) {
        DrawAlarmCells();
    }
}

void CAlarmDlg::RebuildDeviceList()
{
    CollectDeviceEntries();
    ShowDeviceEntries();
}

void CAlarmDlg::ShowDeviceEntries()
{
    if (order == 1) {
        OnOrderByName();
    } else if (order == 2) {
        OnOrderByState();
    } else {
        UpdateBlinkRows();
        FillDeviceInfoList();
    }
}

void CAlarmDlg::OnOrderByTree()
{
    order = 0;
    CollectDeviceEntries();
    UpdateBlinkRows();
    FillDeviceInfoList();
}

void CAlarmDlg::CollectDeviceEntries(const OrgTreeFillOptions* tree)
{
    // The tiles of the old entries go with them.
    DestroyTiles();
    entries.clear();
    memberBlocks.clear();
    entryNames.clear();
    sourceIds.Clear();
    departmentNames.clear();
    EntriesChanged();
    rowCounter = 0;
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return;
    entriesOrganisation = cache->Generation();
    deviceInfoList.ClearRows();
    // Devices, hosts and iDms placed directly under the root are not listed. The iDms entries have
    // tiles only, no list rows; the "iDmsDev" view lists them.
    std::vector<DepartmentSources> departments;
    MostUnder most;
    std::vector<DeviceWalkFacts> taken;
    GatherSources(*cache, cache, kindView == 2, MembersMadeLater(), departments, most, tree, treeDeviceCounts,
                  sourceIds, taken);
    entries.reserve(most.entries);
    entryNames.reserve(most.departments * kNameRoom);
    departmentNames.reserve(most.departments);
    for (DepartmentSources& sources : departments) {
        const std::uint32_t department = AddDepartment(FieldText(sources.department->name));
        for (const NamedNode<CAlarmDlg::tagGatheredDevice>& device : sources.devices)
            AddDeviceEntries(device.node, department);
        for (CFLAlarmHost* alarmHost : SortedByName(sources.hosts))
            AddAlarmHostEntries(alarmHost, department);
        for (CFLiDms* idms : sources.idms)
            AddIDmsEntries(idms, department);
    }
}

tagNameSpan CAlarmDlg::AddEntryName(std::string_view name)
{
    // Kept as the organisation holds it, and converted only for the few tiles that show it.
    tagNameSpan span;
    span.at = static_cast<std::uint32_t>(entryNames.size());
    span.length = static_cast<std::uint32_t>(name.size());
    entryNames.insert(entryNames.end(), name.begin(), name.end());
    return span;
}

std::uint32_t CAlarmDlg::AddDepartment(std::string_view name)
{
    departmentNames.push_back(AddEntryName(name));
    return static_cast<std::uint32_t>(departmentNames.size() - 1);
}

CString CAlarmDlg::EntryText(tagNameSpan name) const
{
    if (std::size_t{name.at} + name.length > entryNames.size())
        return {};
    return CString(Utf8ToWide(std::string_view(entryNames.data() + name.at, name.length)));
}

CString CAlarmDlg::EntryName(const tagDeviceInfoList& entry) const
{
    if (entry.kind != DEVINFO_CHANNEL && entry.kind != DEVINFO_INPUT && entry.kind != DEVINFO_ZONE &&
        entry.kind != DEVINFO_IDMS_CHANNEL)
        return OwnerName(entry);
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return {};
    if (entry.kind == DEVINFO_ZONE) {
        CFLAlarmHost* alarmHost = cache->FindAlarmHost(entry.id);
        CFLHostChannel* zone = alarmHost != nullptr ? cache->FindHostChannel(alarmHost, entry.channel) : nullptr;
        return zone != nullptr ? FieldCString(zone->name) : CString();
    }
    if (entry.kind == DEVINFO_IDMS_CHANNEL) {
        CFLiDms* idms = cache->FindIDms(entry.id);
        CFLiDmsChannel* channel = idms != nullptr ? cache->FindIDmsChannel(idms, entry.channel) : nullptr;
        return channel != nullptr ? FieldCString(channel->name) : CString();
    }
    CFLDevice* device = cache->FindDevice(entry.id);
    if (device == nullptr)
        return {};
    if (entry.kind == DEVINFO_CHANNEL) {
        CFLChannel* channel = cache->FindDeviceChannel(device, entry.channel);
        return channel != nullptr ? FieldCString(channel->name) : CString();
    }
    CFLAlarm* input = cache->FindDeviceAlarm(device, entry.channel);
    return input != nullptr ? FieldCString(input->name) : CString();
}

bool CAlarmDlg::MembersMadeLater() const
{
    // Only where a channel or input is listed by its rights alone does the group know at its
    // collection that it takes rows.
    return panelMode == 0 && kindView == 0 && shownTasks.empty();
}

void CAlarmDlg::ListedMembers(CFLDevice* device, std::vector<std::pair<int, int>>& members)
{
    members.clear();
    for (const auto& [number, channel] : FirstByNumber(ChannelsOf(device)))
        if (ChannelGranted(*device, number) && IsSourceListed(device->deviceId, number, DEVINFO_CHANNEL) >= 0)
            members.emplace_back(DEVINFO_CHANNEL, number);
    for (const auto& [number, input] : FirstByNumber(AlarmInputsOf(device)))
        if (device->rights.IsChannelGranted(RIGHT_BLOCK_ALARM, number) &&
            IsSourceListed(device->deviceId, number, DEVINFO_INPUT) >= 0)
            members.emplace_back(DEVINFO_INPUT, number);
}

void CAlarmDlg::AddDeviceEntries(const tagGatheredDevice& device, std::uint32_t department)
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr || device.node == nullptr)
        return;
    const char* const id = device.id;
    auto base = [&](int kind, int channel) {
        tagDeviceInfoList entry;
        entry.kind = kind;
        entry.row = rowCounter;
        entry.id = id;
        entry.channel = channel;
        entry.department = department;
        return entry;
    };
    if (device.camera) {
        tagDeviceInfoList entry = base(DEVINFO_IPC, device.cameraInput ? 1 : 0);
        if (IsSourceListed(entry.id, 0, DEVINFO_IPC) < 0)
            return;
        entry.cells = CameraCells(device.cameraInput);
        entries.push_back(std::move(entry));
        rowCounter += 4;
        return;
    }
    // A device none of whose channels or inputs is listed takes no rows; where its members are made
    // later, it was left out as its sources were gathered.
    if (MembersMadeLater()) {
        tagDeviceInfoList head = base(DEVINFO_DEVICE, 0);
        head.cells = DeviceCells();
        head.memberBlock = kMembersToMake;
        entries.push_back(std::move(head));
        rowCounter += 4;
        return;
    }
    std::vector<std::pair<int, int>> members;
    ListedMembers(device.node, members);
    if (members.empty())
        return;
    tagDeviceInfoList head = base(DEVINFO_DEVICE, 0);
    head.cells = DeviceCells();
    entries.push_back(std::move(head));
    for (const auto& [kind, number] : members) {
        tagDeviceInfoList entry = base(kind, number);
        entry.cells = kind == DEVINFO_CHANNEL ? ChannelCells() : InputCells();
        entries.push_back(std::move(entry));
    }
    rowCounter += 4;
}

void CAlarmDlg::MakeGroupMembers(tagDeviceInfoList& head)
{
    if (head.kind != DEVINFO_DEVICE || head.memberBlock != kMembersToMake)
        return;
    // A device gone from the organisation since leaves its group without members, as its name is
    // left empty.
    std::vector<std::pair<int, int>> members;
    COrganizationCache* cache = host.OrganizationCache();
    if (CFLDevice* device = cache != nullptr ? cache->FindDevice(head.id) : nullptr)
        ListedMembers(device, members);
    // A block of their own, never resized: the entries, and pointers and places held into them
    // and into the blocks made before, stay where they are.
    std::vector<tagDeviceInfoList> block;
    block.reserve(members.size());
    for (const auto& [kind, number] : members) {
        tagDeviceInfoList entry;
        entry.kind = kind;
        entry.row = head.row;
        entry.id = head.id;
        entry.channel = number;
        entry.department = head.department;
        entry.cells = kind == DEVINFO_CHANNEL ? ChannelCells() : InputCells();
        block.push_back(std::move(entry));
    }
    memberBlocks.push_back(std::move(block));
    head.memberBlock = static_cast<std::uint32_t>(memberBlocks.size());
    // The look-up by id lists them after their head, in list order.
    if (!entryIndexValid)
        return;
    std::vector<tagDeviceInfoList*>& listed = entryIndex[std::string(head.id)];
    const auto at = std::find(listed.begin(), listed.end(), &head);
    if (at == listed.end())
        return;
    std::vector<tagDeviceInfoList*> made;
    for (tagDeviceInfoList& member : memberBlocks.back())
        made.push_back(&member);
    listed.insert(at + 1, made.begin(), made.end());
}

SourceWalk CAlarmDlg::Sources()
{
    return SourceWalk(entries, memberBlocks, 0, entries.size());
}

SourceWalk CAlarmDlg::GroupAt(int row)
{
    // The entries are in row order, a group's entries together.
    const auto first = std::lower_bound(entries.begin(), entries.end(), row,
                                        [](const tagDeviceInfoList& entry, int r) { return entry.row < r; });
    const auto last = std::upper_bound(first, entries.end(), row,
                                       [](int r, const tagDeviceInfoList& entry) { return r < entry.row; });
    if (first != last)
        MakeGroupMembers(*first);
    return SourceWalk(entries, memberBlocks, static_cast<std::size_t>(first - entries.begin()),
                      static_cast<std::size_t>(last - entries.begin()));
}

SourceWalk CAlarmDlg::AllSources()
{
    for (tagDeviceInfoList& entry : entries)
        MakeGroupMembers(entry);
    return Sources();
}

tagDeviceInfoList& CAlarmDlg::SourceAt(tagSourceAt at)
{
    return *SourceWalk::iterator(&entries, &memberBlocks, at);
}

tagSourceAt CAlarmDlg::PositionOf(const tagDeviceInfoList& entry)
{
    auto listed = [&](const tagDeviceInfoList& e) {
        return &e >= entries.data() && &e < entries.data() + entries.size();
    };
    if (listed(entry))
        return {static_cast<std::uint32_t>(&entry - entries.data()), 0};
    // A member kept in its group's block: found through its head, which shares its id.
    for (const tagDeviceInfoList* head : EntriesOf(entry.id)) {
        if (!listed(*head))
            continue;
        const std::span<tagDeviceInfoList> members = BlockMembers(memberBlocks, *head);
        if (!members.empty() && &entry >= members.data() && &entry < members.data() + members.size())
            return {static_cast<std::uint32_t>(head - entries.data()),
                    static_cast<std::uint32_t>(&entry - members.data()) + 1};
    }
    return {static_cast<std::uint32_t>(entries.size()), 0};
}

void CAlarmDlg::AddAlarmHostEntries(CFLAlarmHost* alarmHost, std::uint32_t department)
{
    if (host.OrganizationCache() == nullptr || alarmHost == nullptr)
        return;
    tagDeviceInfoList head;
    head.kind = DEVINFO_HOST;
    head.row = rowCounter;
    head.id = sourceIds.Add(alarmHost->hostId);
    head.channel = 0;
    if (IsSourceListed(head.id, -2, -1) < 0)
        return;
    head.department = department;
    head.cells = DeviceCells();
    const tagDeviceInfoList headCopy = head;
    entries.push_back(std::move(head));

    std::vector<std::pair<int, CFLHostChannel*>> zones;
    for (CFLHostChannel* zone = alarmHost->GetChannel(alarmHost->FirstChannelId());
         zone != nullptr && alarmHost->IsChannelCursorValid(); zone = alarmHost->NextChannel())
        zones.emplace_back(zone->number, zone);
    SortByNumber(zones);
    if (zones.size() > kMaxNumbered)
        zones.resize(kMaxNumbered);
    for (const auto& [number, zone] : zones) {
        tagDeviceInfoList entry;
        entry.kind = DEVINFO_ZONE;
        entry.row = rowCounter;
        entry.id = headCopy.id;
        entry.channel = number;
        entry.department = headCopy.department;
        entry.cells = ZoneCells();
        entries.push_back(std::move(entry));
    }
    const int count = static_cast<int>(zones.size());
    rowCounter += count == 0 ? 2 : ((count - 1) / 32) * 2 + 2;
}

CString CAlarmDlg::EntryNodeName(const tagDeviceInfoList& entry, bool& found) const
{
    found = false;
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return {};
    if (entry.kind == DEVINFO_HOST || entry.kind == DEVINFO_ZONE) {
        CFLAlarmHost* alarmHost = cache->FindAlarmHost(entry.id);
        found = alarmHost != nullptr;
        return found ? FieldCString(alarmHost->name) : CString();
    }
    if (entry.kind == DEVINFO_IDMS || entry.kind == DEVINFO_IDMS_CHANNEL) {
        CFLiDms* idms = cache->FindIDms(entry.id);
        found = idms != nullptr;
        return found ? FieldCString(idms->name) : CString();
    }
    CFLDevice* device = cache->FindDevice(entry.id);
    found = device != nullptr;
    return found ? FieldCString(device->name) : CString();
}

void CAlarmDlg::OnOrderByName()
{
    if (host.OrganizationCache() == nullptr)
        return;
    COrganizationCache* cache = host.OrganizationCache();
    // A group's entries share its head's id, and so its name: the heads alone are looked up and
    // sorted, each taking its group along (a block of members goes with its head). Names are
    // compared as the organisation's 8-bit texts: byte by byte, unsigned. A group ends at the next
    // head, not at a new row: the iDms groups, which take no rows, share one.
    struct NamedGroup {
        std::string_view name;
        std::size_t first = 0;
        std::size_t last = 0;
    };
    std::vector<NamedGroup> named;
    for (std::size_t first = 0; first < entries.size();) {
        const tagDeviceInfoList& head = entries[first];
        std::size_t end = first + 1;
        while (end < entries.size() && !IsGroupHead(entries[end].kind))
            ++end;
        const char* name = nullptr;
        if (head.kind == DEVINFO_HOST || head.kind == DEVINFO_ZONE) {
            if (CFLAlarmHost* node = cache->FindAlarmHost(head.id))
                name = node->name;
        } else if (head.kind == DEVINFO_IDMS || head.kind == DEVINFO_IDMS_CHANNEL) {
            if (CFLiDms* node = cache->FindIDms(head.id))
                name = node->name;
        } else if (CFLDevice* node = cache->FindDevice(head.id)) {
            name = node->name;
        }
        if (name == nullptr)
            return;  // a node is gone: the sort is abandoned
        named.push_back({std::string_view(name, strnlen(name, 32)), first, end});
        first = end;
    }
    // Equal names keep their order.
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::list<tagDeviceInfoList> sorted;
    for (const NamedGroup& group : named)
        sorted.insert(sorted.end(), entries.begin() + static_cast<std::ptrdiff_t>(group.first),
                      entries.begin() + static_cast<std::ptrdiff_t>(group.last));
    Renumber(sorted);
    order = 1;
    UpdateBlinkRows();
    FillDeviceInfoList();
}

void CAlarmDlg::OnOrderByState()
{
    // The counts are of every member's arming.
    std::map<std::string, int> counts;
    std::string current;
    int count = 0;
    bool started = false;
    for (const tagDeviceInfoList& entry : AllSources()) {
        const std::string id(entry.id);
        if (IsGroupHead(entry.kind)) {
            if (started)
                counts[current] = count;
            started = true;
            current = id;
            count = 0;
            if (entry.kind == DEVINFO_IPC) {
                for (int code : {1, 3, 4})
                    count += Armed(entry.id, 0, code, 1) ? 1 : 0;
                if (entry.channel == 1)
                    count += Armed(entry.id, 0, 2, 1) ? 1 : 0;
            }
            continue;
        }
        if (id != current)
            continue;
        switch (entry.kind) {
        case DEVINFO_CHANNEL:
            for (int code : {1, 3, 4})
                count += Armed(entry.id, entry.channel, code, 1) ? 1 : 0;
            break;
        case DEVINFO_INPUT:
            count += Armed(entry.id, entry.channel, 2, 1) ? 1 : 0;
            break;
        case DEVINFO_ZONE:
            count += Armed(entry.id, -1, 2, 2) ? 1 : 0;
            break;
        case DEVINFO_IDMS_CHANNEL:
            for (int code : kIDmsAlarmCodes)
                count += Armed(entry.id, entry.channel, code, 3) ? 1 : 0;
            break;
        default:
            break;
        }
    }
    if (started)
        counts[current] = count;
    auto countOf = [&](const tagDeviceInfoList& entry) {
        auto found = counts.find(std::string(entry.id));
        return found == counts.end() ? 0 : found->second;
    };
    // Stable descending insertion: before the first smaller count. A block of members goes with
    // its head.
    std::list<tagDeviceInfoList> sorted;
    std::vector<int> sortedCounts;
    for (const tagDeviceInfoList& entry : entries) {
        const int value = countOf(entry);
        auto position = sorted.begin();
        auto countPosition = sortedCounts.begin();
        while (position != sorted.end() && !(*countPosition < value)) {
            ++position;
            ++countPosition;
        }
        sorted.insert(position, entry);
        sortedCounts.insert(countPosition, value);
    }
    Renumber(sorted);
    order = 2;
    UpdateBlinkRows();
    FillDeviceInfoList();
}

void CAlarmDlg::Renumber(std::list<tagDeviceInfoList>& sorted)
{
    entries.clear();
    EntriesChanged();
    int accumulator = 0;
    int groupRow = sorted.empty() ? 0 : sorted.front().row;
    int groupKind = sorted.empty() ? 0 : sorted.front().kind;
    int counter = -1;
    for (tagDeviceInfoList& entry : sorted) {
        ++counter;
        if (entry.row != groupRow) {
            // The group that ends took its own rows: a host two per started 32 zones, others four.
            accumulator += groupKind == DEVINFO_HOST ? ((counter - 2) / 32) * 2 + 2 : 4;
            groupRow = entry.row;
            groupKind = entry.kind;
            counter = 0;
        }
        entry.row = accumulator;
        entries.push_back(entry);
        for (tagDeviceInfoList& member : BlockMembers(memberBlocks, entry))
            member.row = accumulator;
    }
}

void CAlarmDlg::SetCellImage(int row, int column, int image)
{
    // The list itself refuses a row it does not have.
    deviceInfoList.SetCellImage(row, column, image);
}

bool CAlarmDlg::CellWanted(int row, int column)
{
    switch (cellPass) {
    case CellPass::Mark:
        deviceInfoList.MarkCellToAsk(row, column);
        return false;
    case CellPass::AskMarked:
        return deviceInfoList.IsCellToAsk(row, column);
    default:
        return true;
    }
}

void CAlarmDlg::ApplyCellRule(tagDeviceInfoList& entry, int row, int column, int code, int cellKey, int sourceKind)
{
    if (!CellWanted(row, column))
        return;
    const CellImages images = ImagesOf(code);
    auto found = entry.cells.find(cellKey);
    tagSourceCell* cell = found != entry.cells.end() ? &found->second : nullptr;
    if (Active(entry.id, entry.kind == DEVINFO_IPC ? 0 : entry.channel, code, sourceKind)) {
        SetCellImage(row, column, images.alarm);
        if (cell != nullptr)
            cell->alarmState = 1;
        return;
    }
    const bool armed = Armed(entry.id, entry.kind == DEVINFO_IPC ? 0 : entry.channel, code, sourceKind) != 0;
    SetCellImage(row, column, armed ? images.armed : images.disarmed);
    if (cell != nullptr)
        cell->armState = armed ? 1 : 0;
}

// The alarm cells of a source's row: a camera's own column, its channel's or input's, or an iDms
// channel's arm states.
void CAlarmDlg::ApplyAlarmCellRules(tagDeviceInfoList& entry)
{
    switch (entry.kind) {
    case DEVINFO_IPC:
        ApplyCellRule(entry, entry.row + 1, 2, 1, kCellKeyLoss, 1);
        ApplyCellRule(entry, entry.row + 2, 2, 4, kCellKeyCover, 1);
        ApplyCellRule(entry, entry.row, 2, 3, kCellKeyMotion, 1);
        if (entry.channel == 1)
            ApplyCellRule(entry, entry.row + 3, 2, 2, kCellKeyExternal, 1);
        break;
    case DEVINFO_CHANNEL:
        ApplyCellRule(entry, entry.row + 1, entry.channel + 2, 1, kCellKeyLoss, 1);
        ApplyCellRule(entry, entry.row + 2, entry.channel + 2, 4, kCellKeyCover, 1);
        ApplyCellRule(entry, entry.row, entry.channel + 2, 3, kCellKeyMotion, 1);
        break;
    case DEVINFO_INPUT:
        ApplyCellRule(entry, entry.row + 3, entry.channel + 2, 2, kCellKeyExternal, 1);
        break;
    case DEVINFO_IDMS_CHANNEL:
        // An iDms channel has no cells of its own in the list: only its arm states are kept.
        for (int code : kIDmsAlarmCodes)
            entry.cells[code + 6].armState = Armed(entry.id, entry.channel, code, 3) ? 1 : 0;
        break;
    default:
        break;
    }
}

void CAlarmDlg::AskGroupCells(int group)
{
    const SourceWalk sources = GroupAt(group);
    cellPass = CellPass::AskMarked;
    if (!sources.empty() && (sources.begin()->kind == DEVINFO_DEVICE || sources.begin()->kind == DEVINFO_IPC))
        ShowGroupHead(*sources.begin());
    for (tagDeviceInfoList& entry : sources) {
        if (entry.kind == DEVINFO_ZONE) {
            ShowZoneArmCell(entry);
            ShowZoneBypassCell(entry, host.Corvex());
        } else if (entry.kind != DEVINFO_IDMS_CHANNEL) {
            ApplyAlarmCellRules(entry);
        }
    }
    cellPass = CellPass::Ask;
}

void CAlarmDlg::ShowGroupHead(const tagDeviceInfoList& head)
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return;
    if (deviceInfoList.IsNameToAsk(head.row)) {
        bool found = false;
        const CString name = EntryNodeName(head, found);
        if (found)
            deviceInfoList.SetRowName(head.row, deviceInfoList.AddText(name));
    }
    // A state that changed since the fill gave its image already.
    if (deviceInfoList.IsCellToAsk(head.row, 0)) {
        const bool camera = head.kind == DEVINFO_IPC;
        const bool offline = cache->GetDeviceState(head.id) == 0;
        deviceInfoList.SetCellImage(head.row, 0, camera ? (offline ? 15 : 1) : (offline ? 14 : 0));
    }
}

void CAlarmDlg::FillDeviceInfoList()
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr || deviceInfoList.GetSafeHwnd() == nullptr)
        return;
    deviceInfoList.SendMessage(WM_SETREDRAW, FALSE);
    deviceInfoList.ClearRows();
    // A text names each alarm host, beside the few labels; a device's or camera's name comes when
    // its group is drawn.
    const auto hosts = std::count_if(entries.begin(), entries.end(),
                                     [](const tagDeviceInfoList& entry) { return entry.kind == DEVINFO_HOST; });
    deviceInfoList.Reserve(static_cast<int>(entries.size()), static_cast<int>(hosts) + 16);
    lastGroupRow = 0;
    // Translated once for the whole list: each translation looks at the language file, and a site
    // of ten thousand devices has four rows to each. The rows keep their texts by number.
    const wchar_t* const labelKeys[4] = {L"Moving Detect", L"Video Lose", L"Video Cover", L"OuterAlarm"};
    std::array<std::int32_t, 4> deviceTypes{};
    for (std::size_t i = 0; i < deviceTypes.size(); ++i)
        deviceTypes[i] = deviceInfoList.AddText(host.Translate(labelKeys[i]));
    std::array<std::int32_t, 4> cameraTypes = deviceTypes;
    cameraTypes[2] = deviceInfoList.AddText(host.Translate(L"VideoCover"));
    const int arm = deviceInfoList.AddText(host.Translate(L"Arm"));
    const CString bypass = host.Translate(L"ByPass");
    std::map<int, int> bypassGroups;
    // A pair of an alarm host's rows: "Arm", then "ByPass" with the number of the pair's first zone.
    auto zonePair = [&](int firstZone) {
        auto [at, added] = bypassGroups.try_emplace(firstZone, -1);
        if (added) {
            CString text;
            text.Format(L"%s(%d)", bypass.GetString(), firstZone);
            at->second = deviceInfoList.AddText(text);
        }
        return std::array<std::int32_t, 2>{arm, at->second};
    };
    // The zones of a host follow it, so one look-up serves them all. They share its id too: the
    // same id is mostly the same pointer. A host gone from the organisation shows no name; the
    // groups after it keep their rows.
    const char* lastId = nullptr;
    int nodeName = -1;
    cellPass = CellPass::Mark;
    for (tagDeviceInfoList& entry : Sources()) {
        if (entry.kind == DEVINFO_HOST || entry.kind == DEVINFO_ZONE) {
            const bool sameId = entry.id == lastId || (lastId != nullptr && std::strcmp(entry.id, lastId) == 0);
            if (!sameId) {
                bool found = false;
                const CString name = EntryNodeName(entry, found);
                nodeName = found ? deviceInfoList.AddText(name) : -1;
                lastId = entry.id;
            }
        }
        switch (entry.kind) {
        case DEVINFO_DEVICE:
        case DEVINFO_IPC:
            // A device's or camera's name, state and cells are all asked for when its group is
            // first drawn: a site of ten thousand devices has a hundred thousand channels. A cell
            // that is no source's shows none.
            deviceInfoList.AppendGroup(CAlarmDevInfoListCtrl::kAsk, CAlarmDevInfoListCtrl::kAsk,
                                       entry.kind == DEVINFO_IPC ? cameraTypes : deviceTypes, true);
            break;
        case DEVINFO_CHANNEL:
        case DEVINFO_INPUT:
            break;
        case DEVINFO_HOST: {
            const int image = cache->GetAlarmHostState(entry.id) == 0 ? 14 : 0;
            deviceInfoList.AppendGroup(nodeName, image, zonePair(1));
            lastGroupRow = 0;
            break;
        }
        case DEVINFO_ZONE: {
            const int pair = 2 * (entry.channel / 32);
            if (pair != lastGroupRow) {
                deviceInfoList.AppendGroupRows(zonePair(32 * (entry.channel / 32) + 1));
                lastGroupRow = pair;
            }
            ShowZoneArmCell(entry);
            ShowZoneBypassCell(entry, host.Corvex());
            break;
        }
        case DEVINFO_IDMS_CHANNEL:
            ApplyAlarmCellRules(entry);
            break;
        default:
            break;
        }
    }
    cellPass = CellPass::Ask;
    deviceInfoList.ShowRows();
    deviceInfoList.SendMessage(WM_SETREDRAW, TRUE);
    deviceInfoList.Invalidate(TRUE);
    listMadeFrom = CurrentSources(false);
    listMadeFrom.organisation = entriesOrganisation;
    alarmCellsStale = false;
    LayoutAlarmBoard();
}

void CAlarmDlg::UpdateBlinkRows()
{
    if (kindView == 2)
        return;
    for (tagAlarmBmp& source : blinking)
        for (const tagDeviceInfoList* entry : EntriesOf(source.devid))
            if (entry->kind > 1) {
                source.row = entry->row;
                break;
            }
}

CString CAlarmDlg::GetDeviceInfoCellTip(int row, int column)
{
    if (column < 2 || row < 0 || deviceInfoList.GetSafeHwnd() == nullptr || row >= deviceInfoList.GetItemCount())
        return {};
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return {};
    const int first = static_cast<int>(deviceInfoList.GetItemData(row));
    for (const tagDeviceInfoList& entry : GroupAt(first)) {
        switch (entry.kind) {
        case DEVINFO_IPC:
            if (column == 2 && row - first != 3) {
                CFLDevice* device = cache->FindDevice(entry.id);
                return device != nullptr ? FieldCString(device->name) : CString();
            }
            break;
        case DEVINFO_CHANNEL:
            if (row - first != 3 && column == entry.channel + 2) {
                CFLDevice* device = cache->FindDevice(entry.id);
                CFLChannel* channel = device != nullptr ? cache->FindDeviceChannel(device, entry.channel) : nullptr;
                return channel != nullptr ? FieldCString(channel->name) : CString();
            }
            break;
        case DEVINFO_INPUT:
            if (row - first == 3 && column == entry.channel + 2) {
                CFLDevice* device = cache->FindDevice(entry.id);
                CFLAlarm* input = device != nullptr ? cache->FindDeviceAlarm(device, entry.channel) : nullptr;
                return input != nullptr ? FieldCString(input->name) : CString();
            }
            break;
        case DEVINFO_ZONE:
            if (column == entry.channel % 32 + 2 && entry.channel / 32 == (row - first) / 2) {
                CFLAlarmHost* alarmHost = cache->FindAlarmHost(entry.id);
                CFLHostChannel* zone = alarmHost != nullptr ? cache->FindHostChannel(alarmHost, entry.channel) : nullptr;
                return zone != nullptr ? FieldCString(zone->name) : CString();
            }
            break;
        default:
            break;
        }
    }
    return {};
}

void CAlarmDlg::ScrollDeviceInfoTo(const char* id, std::initializer_list<int> kinds)
{
    for (const tagDeviceInfoList& entry : Sources()) {
        if (std::strncmp(entry.id, id, kSourceIdSize) != 0 ||
            std::find(kinds.begin(), kinds.end(), entry.kind) == kinds.end())
            continue;
        if (entry.row == -1 || deviceInfoList.GetItemCount() == 0)
            return;
        // The height of a row is taken from row 0, which exists whenever the list has rows (a
        // second row need not), and from its whole rectangle, so that the step is a whole row.
        CRect first;
        deviceInfoList.GetItemRect(0, first, LVIR_BOUNDS);
        const int top = deviceInfoList.GetTopIndex();
        deviceInfoList.Scroll(CSize(0, first.Height() * (entry.row - top)));
        return;
    }
}

void CAlarmDlg::OnTreeClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    CPoint point;
    ::GetCursorPos(&point);
    tree.ScreenToClient(&point);
    UINT flags = 0;
    HTREEITEM item = tree.HitTest(point, &flags);
    if (item == nullptr)
        return;
    if (flags & 0x46)
        tree.SelectItem(item);
    auto* node = reinterpret_cast<CFLXmlNode*>(tree.GetItemData(item));
    COrganizationCache* cache = host.OrganizationCache();
    if (node == nullptr || cache == nullptr)
        return;
    CFLXmlNode* parent = cache->GetParentNode(node);
    LocateTreeNodeOnBoard(node, parent);
    switch (node->GetNodeType()) {
    case FL_NODE_DEVICE:
        ScrollDeviceInfoTo(static_cast<CFLDevice*>(node)->deviceId, {DEVINFO_DEVICE, DEVINFO_IPC});
        break;
    case FL_NODE_CHANNEL:
    case FL_NODE_ALARM:
        if (parent != nullptr && parent->GetNodeType() == FL_NODE_DEVICE)
            ScrollDeviceInfoTo(static_cast<CFLDevice*>(parent)->deviceId, {DEVINFO_DEVICE, DEVINFO_IPC});
        break;
    case FL_NODE_ALARMHOST:
        ScrollDeviceInfoTo(static_cast<CFLAlarmHost*>(node)->hostId, {DEVINFO_HOST});
        break;
    case FL_NODE_HOSTCHANNEL:
        if (parent != nullptr && parent->GetNodeType() == FL_NODE_ALARMHOST)
            ScrollDeviceInfoTo(static_cast<CFLAlarmHost*>(parent)->hostId, {DEVINFO_HOST});
        break;
    default:
        break;
    }
}

void CAlarmDlg::OnWheelTimer()
{
    KillTimer(2);
    wheelTimer = 0;
    const LVHITTESTINFO hit = deviceInfoList.CellAtCursor();
    CxSkinButton& switchButton = buttons[28];
    if (switchButton.GetSafeHwnd() == nullptr)
        return;
    if (hit.iItem < 0 || hit.iItem >= deviceInfoList.GetItemCount()) {
        if (hit.iItem < 0 && (hit.flags & LVHT_NOWHERE) && switchButton.IsWindowVisible())
            switchButton.ShowWindow(SW_HIDE);
        return;
    }
    if (hit.iSubItem != 1)
        return;
    const int first = static_cast<int>(deviceInfoList.GetItemData(hit.iItem));
    const int offset = hit.iItem - first;
    const wchar_t* keys[] = {L"Moving Detect", L"Video Lose", L"Video Cover", L"OuterAlarm"};
    CString caption = offset >= 0 && offset < 4 ? host.Translate(keys[offset]) : CString();
    bool show = false;
    for (const tagDeviceInfoList& entry : GroupAt(first)) {
        if (entry.kind == DEVINFO_HOST || entry.kind == DEVINFO_ZONE) {
            show = hit.iItem % 2 == 0;
            caption = show ? host.Translate(L"Arm") : CString();
            continue;
        }
        if (offset >= 0 && offset <= 2 && (entry.kind == DEVINFO_CHANNEL || entry.kind == DEVINFO_IPC))
            show = true;
        if (offset == 3 && (entry.kind == DEVINFO_INPUT || (entry.kind == DEVINFO_IPC && entry.channel == 1)))
            show = true;
    }
    if (show) {
        switchButton.SetCaption(caption);
        switchButton.SetWindowPos(nullptr, switchRect.left, switchRect.top, switchRect.right - switchRect.left,
                                  switchRect.bottom - switchRect.top, SWP_SHOWWINDOW | SWP_NOZORDER);
    }
}
