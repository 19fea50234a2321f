/*
 * Holds the live organisation tree with sorted indexes over it, and passes state, stream and
 * recording queries on to the source. A rebuild takes a whole copy of the organisation, compares
 * it with the tree, and only on a difference deletes the old nodes, moves the new ones in and
 * swaps the indexes. The copy may be made beforehand on another thread; counts of queued, copied
 * and dispatched notices decide whether it is recent enough. The swap and the index look-ups run
 * under one lock. Finders return live nodes, the Copy functions separate objects that the caller
 * owns.
 */
#include "model/OrganizationCache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <string_view>
#include <system_error>
#include <thread>

#include "model/FLCursorChildren.h"
#include "model/OrganizationCompare.h"
#include "win/Utf.h"

namespace {

// The conversion to CFLXmlNode comes before the cast, so a node gives the same number whichever
// class of pointer the caller holds. That number is the key under which parentIndex files the
// node's owner.
std::uintptr_t AddressOf(const CFLXmlNode* node)
{
    return reinterpret_cast<std::uintptr_t>(node);
}

// Frees a stream list of the library whatever the outcome of the query.
struct StreamList {
    LogicStreamInfo* list = nullptr;
    int count = -1;

    ~StreamList() { DeleteMemory(list); }
    // A null list or a count below 1 gives 0, so list + Size() is a usable end even when the query
    // brought nothing: null + 0 makes an empty range.
    int Size() const { return list != nullptr && count > 0 ? count : 0; }
};

// What the indexes will hold, counted before they are filled, so that each is made once at its
// size: grown by doubling, then sorted and trimmed, the indexes of a large site took about three
// times their memory, all of it fresh at the login.
struct IndexCounts {
    std::size_t departments = 0;
    std::size_t devices = 0;
    std::size_t channels = 0;
    std::size_t alarmHosts = 0;
    std::size_t idms = 0;
    std::size_t otherChildren = 0;  // alarm hosts' and iDms nodes' own children

    IndexCounts& operator+=(const IndexCounts& more)
    {
        departments += more.departments;
        devices += more.devices;
        channels += more.channels;
        alarmHosts += more.alarmHosts;
        idms += more.idms;
        otherChildren += more.otherChildren;
        return *this;
    }
    std::size_t Walked() const { return devices + channels + otherChildren; }
};

// A device's memory is asked for this many devices before the walk reaches it. A department's
// devices lie where the copy made them, in the order the site lists its devices: at a large site
// that lists them taking turns among its departments, hundreds of kilobytes apart, and the index
// fill's walks (by department, then by id) met a miss at every field they read of each device.
constexpr std::size_t kFetchedAhead = 4;

void FetchAhead(const CFLDevice* device)
{
    const char* at = reinterpret_cast<const char*>(device);
    for (std::size_t offset = 0; offset < sizeof(CFLDevice); offset += 64)
        __builtin_prefetch(at + offset);
}

// Adds one department and its whole subtree to the counts. It has to count what AddDepartment
// later adds, since Fill reserves from these sums; a wrong sum would still give the same indexes,
// but at the price of growing them.
void CountDepartment(CFLDepartment* department, IndexCounts& counts)
{
    ++counts.departments;
    for (CFLDepartment* child : DepartmentsOf(department))
        CountDepartment(child, counts);
    const std::vector<CFLDevice*> devices = DevicesOf(department);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (i + kFetchedAhead < devices.size())
            FetchAhead(devices[i + kFetchedAhead]);
        ++counts.devices;
        counts.channels += static_cast<std::size_t>(devices[i]->GetChannelCount());
    }
    for (CFLAlarmHost* host : AlarmHostsOf(department)) {
        ++counts.alarmHosts;
        counts.otherChildren += static_cast<std::size_t>(host->GetChannelCount());
    }
    for (CFLiDms* node : IDmsOf(department)) {
        ++counts.idms;
        counts.otherChildren += static_cast<std::size_t>(node->GetChannelCount());
    }
}

// Below this many, a thread of its own costs more than the sort it takes over.
constexpr std::ptrdiff_t kParentsSortedApart = 50000;
// Below this many devices, a thread of its own costs more than the half of the walk it takes over.
constexpr std::size_t kDevicesIndexedApart = 2048;

// Where the root's departments are cut in two for two threads to index, by what each walks: the
// number of departments the first takes, all of them when the site is small or holds no cut.
std::size_t WalkCut(const std::vector<IndexCounts>& counts, const IndexCounts& all)
{
    if (all.devices < kDevicesIndexedApart || counts.size() < 2)
        return counts.size();
    std::size_t best = counts.size();
    // A cut must leave the two sides closer than everything against nothing. With walked counts
    // 4000, 3000 and 5000 the start is 12000 apart; a cut after one gives 4000 against 8000, 4000
    // apart, and after two 7000 against 5000, 2000 apart, so 2 is returned. With 12000 and 0 no
    // cut beats 12000 and the size itself comes back, which means no second thread.
    std::size_t bestApart = all.Walked();
    std::size_t before = 0;
    for (std::size_t cut = 1; cut < counts.size(); ++cut) {
        before += counts[cut - 1].Walked();
        const std::size_t after = all.Walked() - before;
        const std::size_t apart = before > after ? before - after : after - before;
        if (apart < bestApart) {
            best = cut;
            bestApart = apart;
        }
    }
    return best;
}

}  // namespace

COrganizationCache::COrganizationCache(IOrganizationSource* source) : source(source)
{}

COrganizationCache::~COrganizationCache()
{
    // Waits for a copy still being made: its thread reads a member of this object, so it has to
    // end before the members are destroyed.
    DropCopyAhead();
    CLockGuard guard(lock);
    ClearIndexes();
    ClearChildren();
}

void COrganizationCache::SetSource(IOrganizationSource* newSource)
{
    // A copy made ahead asks the source it was started with, which may be going.
    DropCopyAhead();
    CLockGuard guard(lock);
    source = newSource;
}

void COrganizationCache::ClearIndexes()
{
    held = Indexes{};
}

// Works in two passes: the first counts each top department, the second walks them again to add
// the pairs. Servers are placed and the indexes sealed only once both threads' results are
// together, because slots go by walk order and Find needs sorted pairs.
void COrganizationCache::Indexes::Fill(CFLXmlNode* root)
{
    const std::vector<CFLDepartment*> tops = DepartmentsOf(root);
    std::vector<IndexCounts> countsOf(tops.size());
    IndexCounts counts;
    for (std::size_t i = 0; i < tops.size(); ++i) {
        CountDepartment(tops[i], countsOf[i]);
        counts += countsOf[i];
    }
    const auto reserve = [](Indexes& indexes, const IndexCounts& c) {
        indexes.departmentIndex.Reserve(c.departments);
        indexes.deviceIndex.Reserve(c.devices);
        indexes.channelIndex.Reserve(c.channels);
        indexes.alarmHostIndex.Reserve(c.alarmHosts);
        indexes.idmsIndex.Reserve(c.idms);
        indexes.parentIndex.Reserve(c.devices + c.channels + c.alarmHosts + c.idms + c.otherChildren);
        indexes.deviceFacts.reserve(c.devices);
        indexes.departmentFacts.reserve(c.departments);
    };
    reserve(*this, counts);
    // A large site's later departments are indexed on a thread beside this one, into indexes of
    // their own taken in after these: the main window waits for the fill after the login, while the
    // other cores have nothing to do. Each node is walked by one thread only: the walks move the
    // nodes' cursors.
    std::size_t cut = WalkCut(countsOf, counts);
    const std::span<CFLDepartment* const> all(tops);
    Indexes later;
    std::exception_ptr failedBeside;
    {
        // Declared after the indexes it fills and joined when this block ends, also when an
        // exception leaves it, so the other thread is done before later and failedBeside are read
        // or destroyed.
        std::jthread beside;
        if (cut < tops.size()) {
            IndexCounts laterCounts;
            for (std::size_t i = cut; i < tops.size(); ++i)
                laterCounts += countsOf[i];
            reserve(later, laterCounts);
            try {
                beside = std::jthread([&] {
                    try {
                        later.AddDepartments(all.subspan(cut));
                    } catch (...) {
                        failedBeside = std::current_exception();
                    }
                });
            } catch (const std::system_error&) {
                cut = tops.size();  // no thread to be had: all are indexed here
            }
        }
        AddDepartments(all.first(cut));
    }
    if (failedBeside)
        std::rethrow_exception(failedBeside);
    // Taken in behind this thread's pairs, so that the order is that of a single walk: Seal keeps
    // the last of equal keys, and PlaceServers fills the slots in list order.
    if (cut < tops.size())
        Append(later);
    PlaceServers();
    Seal();
}

void COrganizationCache::Indexes::AddDepartments(std::span<CFLDepartment* const> departments)
{
    WalkLists lists;
    for (CFLDepartment* department : departments) {
        departmentIndex.Add(department->departmentId, department);
        AddDepartment(department, lists);
    }
}

void COrganizationCache::Indexes::Append(const Indexes& later)
{
    deviceIndex.Append(later.deviceIndex);
    channelIndex.Append(later.channelIndex);
    parentIndex.Append(later.parentIndex);
    alarmHostIndex.Append(later.alarmHostIndex);
    idmsIndex.Append(later.idmsIndex);
    departmentIndex.Append(later.departmentIndex);
    // The later ranges count from 0 in their own list and are moved up by the facts already here:
    // with 10 facts present, a range of 0 to 3 becomes 10 to 13.
    const std::size_t before = deviceFacts.size();
    deviceFacts.insert(deviceFacts.end(), later.deviceFacts.begin(), later.deviceFacts.end());
    for (const auto& [department, facts] : later.departmentFacts)
        departmentFacts[department] = {before + facts.first, before + facts.second};
    servers.insert(servers.end(), later.servers.begin(), later.servers.end());
}

void COrganizationCache::Indexes::PlaceServers()
{
    // Slots are filled from 0 without gaps, since GetServerList counts up to the first null.
    // Servers past the last slot are reported and left out, so FindServer does not find them
    // either.
    std::size_t slot = 0;
    for (CFLServer* server : servers) {
        if (slot == ORG_SERVER_SLOTS) {
            std::fprintf(stderr, "organisation: server \"%.*s\" not listed, all %d server slots are in use\n",
                         static_cast<int>(FieldText(server->serverId).size()), server->serverId, ORG_SERVER_SLOTS);
            continue;
        }
        serverSlots[slot++] = server;
    }
    servers = {};
}

void COrganizationCache::Indexes::Seal()
{
    // A large site's parents' index, a node's address for each node, and its channels' are sorted
    // on a thread of their own while this one sorts the devices' ids, compared as texts in the
    // nodes: the thread that waits for the copy has nothing else to do.
    std::jthread numbers;
    if (std::distance(parentIndex.begin(), parentIndex.end()) >= kParentsSortedApart) {
        try {
            numbers = std::jthread([this] {
                parentIndex.Seal();
                channelIndex.Seal();
            });
        } catch (const std::system_error&) {
            // No thread to be had: sealed below.
        }
    }
    deviceIndex.Seal();
    alarmHostIndex.Seal();
    idmsIndex.Seal();
    departmentIndex.Seal();
    if (numbers.joinable()) {
        numbers.join();
    } else {
        parentIndex.Seal();
        channelIndex.Seal();
    }
    // Made from the sealed index, so the entries are in id order and an id that occurred twice
    // appears once.
    channelCounts.reserve(static_cast<std::size_t>(std::distance(deviceIndex.begin(), deviceIndex.end())));
    const auto indexed = deviceIndex.end();
    for (auto it = deviceIndex.begin(); it != indexed; ++it) {
        if (indexed - it > static_cast<std::ptrdiff_t>(kFetchedAhead))
            FetchAhead(it[kFetchedAhead].second);
        CFLDevice* device = it->second;
        DeviceChannelCount& entry = channelCounts.emplace_back();
        std::memcpy(entry.deviceId, device->deviceId, sizeof entry.deviceId);
        entry.deviceId[sizeof entry.deviceId - 1] = '\0';
        entry.channelCount = device->GetChannelCount();
    }
}

// Works on its arguments, not on the members for the source or the tree, so that it can run on
// another thread without the lock. A null source gives an empty organisation.
COrganizationCache::Copy COrganizationCache::CopyOf(IOrganizationSource* from, std::uint64_t noticesBefore)
{
    Copy copy;
    copy.noticesBefore = noticesBefore;
    copy.tree = std::make_unique<CFLOrganization>();
    if (from != nullptr)
        from->CopyOrganization(copy.tree.get());
    return copy;
}

// Makes the tree equal to the copy and returns the key of its first department, -1 if there is
// none. Its callers hold the lock throughout.
int COrganizationCache::TakeIn(Copy copy)
{
    // Recorded even if nothing turns out to have changed: the copy answers those notices either
    // way.
    noticesCopied = copy.noticesBefore;
    if (SameOrganization(this, copy.tree.get()))
        return FirstDepartmentId();
    // The indexes go first, because they point at the nodes the next call deletes.
    ClearIndexes();
    ClearChildren();
    if (!copy.indexed)
        copy.indexes.Fill(copy.tree.get());
    // The nodes keep their addresses as they move, so the indexes made on the copy hold for this tree.
    copy.tree->MoveChildrenTo(this);
    held = std::move(copy.indexes);
    // Reached only when the nodes were replaced, so pointers fetched before this rise no longer
    // hold.
    ++generation;
    return FirstDepartmentId();
}

int COrganizationCache::Rebuild()
{
    // A copy made ahead is older than the one taken now: taken in later, it would undo this one.
    DropCopyAhead();
    CLockGuard guard(lock);
    // The library sends more than one organisation notice for one change (at the login: the device
    // list, then the organisation); when nothing changed, the nodes stay, and with them every
    // pointer the windows hold and every tree filled from them.
    const std::uint64_t queued = noticesQueued.load();
    return TakeIn(CopyOf(source, queued));
}

void COrganizationCache::CopyAhead()
{
    // One copy at a time: a pending one stays until it is taken or dropped, even if further
    // notices arrive.
    if (ahead.valid())
        return;
    IOrganizationSource* from = nullptr;
    {
        CLockGuard guard(lock);
        if (noticesQueued.load() <= noticesCopied || source == nullptr)
            return;
        from = source;
    }
    try {
        // The source is passed by value, so the thread needs no lock to read it; SetSource and the
        // destructor wait for the thread first. The notice count is read on the thread just before
        // copying, and the indexes are filled there too, which lets TakeIn skip that step while it
        // holds the lock.
        ahead = std::async(std::launch::async, [this, from] {
            Copy copy = CopyOf(from, noticesQueued.load());
            copy.indexes.Fill(copy.tree.get());
            copy.indexed = true;
            return copy;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the rebuild copies on its own thread, as it would without this.
    }
}

std::optional<COrganizationCache::Copy> COrganizationCache::TakeCopyAhead()
{
    // Moving the future out leaves ahead empty, so CopyAhead may start anew. The get below waits
    // for a copy still running and throws again whatever the copying threw.
    std::future<Copy> pending = std::move(ahead);
    if (!pending.valid())
        return std::nullopt;
    return pending.get();
}

void COrganizationCache::DropCopyAhead()
{
    TakeCopyAhead();
}

int COrganizationCache::RebuildForNotice()
{
    // Notices are dispatched in the order they were queued: the n-th dispatched is among the
    // first n queued, so it was queued before a copy taken when n or more were.
    if (++noticesDispatched <= noticesCopied) {
        // With 3 notices queued before the last copy, the first 3 dispatched end here without
        // asking the source.
        CLockGuard guard(lock);
        return FirstDepartmentId();
    }
    // A copy begun when 4 notices were queued serves the fourth but not the fifth: 4 >= 5 fails,
    // made is discarded and Rebuild takes a newer one. The wait for the copy comes before the lock
    // is taken, so other threads can go on using the tree meanwhile.
    if (std::optional<Copy> made = TakeCopyAhead(); made && made->noticesBefore >= noticesDispatched) {
        CLockGuard guard(lock);
        return TakeIn(std::move(*made));
    }
    return Rebuild();
}

// Enters everything below one department, but not the department itself, which the caller adds.
// Child departments come first: the recursion uses the same lists, which this call fills only
// afterwards, and its device facts land before firstFacts, so that this department's own facts
// form one unbroken range.
void COrganizationCache::Indexes::AddDepartment(CFLDepartment* department, WalkLists& lists)
{
    if (int key = department->FirstDepartmentId(); key != -1) {
        for (CFLDepartment* child = department->GetDepartment(key);
             child != nullptr && department->IsDepartmentCursorValid(); child = department->NextDepartment()) {
            departmentIndex.Add(child->departmentId, child);
            AddDepartment(child, lists);
        }
    }
    const std::size_t firstFacts = deviceFacts.size();
    std::vector<CFLDevice*>& devices = lists.devices;
    devices.clear();
    department->AppendDevices(devices);
    // The loop expects the current device's channels to be listed already: the first device's come
    // from here, each later one's from the swap that ends the round before.
    if (!devices.empty())
        ChannelsOf(devices.front(), lists.channels);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (i + kFetchedAhead < devices.size())
            FetchAhead(devices[i + kFetchedAhead]);
        // The next device's channels are asked for while this one is indexed.
        if (i + 1 < devices.size()) {
            ChannelsOf(devices[i + 1], lists.nextChannels);
            for (const CFLChannel* channel : lists.nextChannels)
                __builtin_prefetch(channel);
        }
        CFLDevice* device = devices[i];
        parentIndex.Add(AddressOf(device), department);
        deviceIndex.Add(FieldText(device->deviceId), device);
        deviceFacts.push_back(device->WalkFacts());
        for (CFLChannel* channel : lists.channels) {
            parentIndex.Add(AddressOf(channel), device);
            channelIndex.Add(channel->channelId, channel);
        }
        lists.channels.swap(lists.nextChannels);
    }
    departmentFacts[department] = {firstFacts, deviceFacts.size()};
    if (int key = department->FirstServerId(); key != -1) {
        for (CFLServer* server = department->GetServer(key); server != nullptr && department->IsServerCursorValid();
             server = department->NextServer())
            servers.push_back(server);
    }
    if (int key = department->FirstAlarmHostId(); key != -1) {
        for (CFLAlarmHost* host = department->GetAlarmHost(key);
             host != nullptr && department->IsAlarmHostCursorValid(); host = department->NextAlarmHost()) {
            parentIndex.Add(AddressOf(host), department);
            alarmHostIndex.Add(FieldText(host->hostId), host);
            // These channels are entered with their host alone; channelIndex holds the channels of
            // devices only.
            if (int c = host->FirstChannelId(); c != -1) {
                for (CFLHostChannel* channel = host->GetChannel(c); channel != nullptr && host->IsChannelCursorValid();
                     channel = host->NextChannel()) {
                    parentIndex.Add(AddressOf(channel), host);
                }
            }
        }
    }
    if (int key = department->FirstIDmsId(); key != -1) {
        for (CFLiDms* node = department->GetIDms(key); node != nullptr && department->IsIDmsCursorValid();
             node = department->NextIDms()) {
            parentIndex.Add(AddressOf(node), department);
            idmsIndex.Add(FieldText(node->idmsId), node);
            if (int c = node->FirstChannelId(); c != -1) {
                for (CFLiDmsChannel* channel = node->GetChannel(c); channel != nullptr && node->IsChannelCursorValid();
                     channel = node->NextChannel()) {
                    parentIndex.Add(AddressOf(channel), node);
                }
            }
        }
    }
}

// Returns the live node, or null if the id is unknown. A rebuild that finds a change deletes the
// node, so code that may overlap with one uses CopyDevice instead.
CFLDevice* COrganizationCache::FindDevice(const char* deviceId)
{
    if (deviceId == nullptr)
        return nullptr;
    CLockGuard guard(lock);
    return held.deviceIndex.Find(deviceId);
}

CFLChannel* COrganizationCache::FindChannelById(int channelId)
{
    CLockGuard guard(lock);
    return held.channelIndex.Find(channelId);
}

CFLAlarmHost* COrganizationCache::FindAlarmHost(const char* hostId)
{
    if (hostId == nullptr)
        return nullptr;
    CLockGuard guard(lock);
    return held.alarmHostIndex.Find(hostId);
}

CFLiDms* COrganizationCache::FindIDms(const char* idmsId)
{
    if (idmsId == nullptr)
        return nullptr;
    CLockGuard guard(lock);
    return held.idmsIndex.Find(idmsId);
}

CFLDepartment* COrganizationCache::FindDepartment(int departmentId)
{
    CLockGuard guard(lock);
    return held.departmentIndex.Find(departmentId);
}

CFLServer* COrganizationCache::FindServer(const char* serverId)
{
    if (serverId == nullptr)
        return nullptr;
    CLockGuard guard(lock);
    // Searched slot by slot, as there is no index of servers.
    for (CFLServer* slot : held.serverSlots)
        if (slot != nullptr && FieldText(slot->serverId) == std::string_view(serverId))
            return slot;
    return nullptr;
}

CFLChannel* COrganizationCache::FindDeviceChannel(CFLDevice* device, int number)
{
    return FindByNumber(device, number, &CFLDevice::FirstChannelId, &CFLDevice::GetChannel, &CFLDevice::NextChannel,
                        &CFLDevice::IsChannelCursorValid);
}

// A camera's stream is identified by the device id read as a number, any other device's by the id
// of the channel it belongs to. The key is cleared first; when the device is known but the channel
// is not, the call returns false with key.device set.
bool COrganizationCache::FindStreamChannel(const LogicStreamInfo& stream, StreamChannelKey& key)
{
    const std::string deviceId(FieldText(stream.deviceId));
    key = {};
    key.device = FindDevice(deviceId.c_str());
    if (key.device == nullptr)
        return false;
    if (key.device->IsCamera()) {
        key.id = static_cast<std::uint32_t>(std::strtoul(deviceId.c_str(), nullptr, 10));
        return true;
    }
    key.channel = FindDeviceChannel(key.device, stream.channel);
    if (key.channel == nullptr)
        return false;
    key.id = static_cast<std::uint32_t>(key.channel->channelId);
    return true;
}

CFLAlarm* COrganizationCache::FindDeviceAlarm(CFLDevice* device, int number)
{
    return FindByNumber(device, number, &CFLDevice::FirstAlarmId, &CFLDevice::GetAlarm, &CFLDevice::NextAlarm,
                        &CFLDevice::IsAlarmCursorValid);
}

CFLHostChannel* COrganizationCache::FindHostChannel(CFLAlarmHost* host, int number)
{
    return FindByNumber(host, number, &CFLAlarmHost::FirstChannelId, &CFLAlarmHost::GetChannel,
                        &CFLAlarmHost::NextChannel, &CFLAlarmHost::IsChannelCursorValid);
}

CFLiDmsChannel* COrganizationCache::FindIDmsChannel(CFLiDms* idms, int number)
{
    return FindByNumber(idms, number, &CFLiDms::FirstChannelId, &CFLiDms::GetChannel, &CFLiDms::NextChannel,
                        &CFLiDms::IsChannelCursorValid);
}

// Looks up the address only and does not read the node. Departments and servers are not entered in
// parentIndex, so they give null, as do copies, whose addresses differ from those of the live
// nodes.
CFLXmlNode* COrganizationCache::GetParentNode(CFLXmlNode* node)
{
    CLockGuard guard(lock);
    return held.parentIndex.Find(AddressOf(node));
}

// Returns 1 with node and owner, or -1. Text that is missing, or whose leading number is not above
// 0, is refused before the outputs are touched; after that they are null unless both node and
// owner were found.
int COrganizationCache::FindNodeAndParent(const char* idText, int nodeType, CFLXmlNode** parentOut,
                                          CFLXmlNode** nodeOut)
{
    if (idText == nullptr || *idText == '\0')
        return -1;
    int value = std::atoi(idText);
    if (value <= 0)
        return -1;
    if (parentOut != nullptr)
        *parentOut = nullptr;
    if (nodeOut != nullptr)
        *nodeOut = nullptr;
    CLockGuard guard(lock);
    CFLXmlNode* found = nullptr;
    if (nodeType == FL_NODE_DEVICE) {
        found = held.deviceIndex.Find(idText);
    } else if (nodeType == FL_NODE_CHANNEL) {
        found = held.channelIndex.Find(value);
    } else {
        // For other types a device wins over a channel. The device look-up compares the text, the
        // channel look-up its number: "007" matches a device with just that id or, failing that,
        // channel 7.
        found = held.deviceIndex.Find(idText);
        if (found == nullptr)
            found = held.channelIndex.Find(value);
    }
    if (found == nullptr)
        return -1;
    CFLXmlNode* owner = held.parentIndex.Find(AddressOf(found));
    if (owner == nullptr)
        return -1;
    if (nodeOut != nullptr)
        *nodeOut = found;
    if (parentOut != nullptr)
        *parentOut = owner;
    return 1;
}

// Adds to out without emptying it and returns how many devices were walked: 0 for an empty
// department, -1 if there is no such department. Ids that read as the same number share one entry,
// in which the later name stays, so the count can exceed the entries added.
int COrganizationCache::GetDecoderDevices(std::map<int, std::string>& out)
{
    CLockGuard guard(lock);
    CFLDepartment* decoders = held.departmentIndex.Find(ORG_DECODER_DEPARTMENT);
    if (decoders == nullptr)
        return -1;
    int walked = 0;
    int key = decoders->FirstDeviceId();
    if (key == -1)
        return 0;
    for (CFLDevice* d = decoders->GetDevice(key); d != nullptr && decoders->IsDeviceCursorValid();
         d = decoders->NextDevice()) {
        out[std::atoi(std::string(FieldText(d->deviceId)).c_str())] = std::string(FieldText(d->name));
        ++walked;
    }
    return walked;
}

CFLServer** COrganizationCache::GetServerList(int* count)
{
    CLockGuard guard(lock);
    if (count != nullptr) {
        int used = 0;
        while (used < ORG_SERVER_SLOTS && held.serverSlots[used] != nullptr)
            ++used;
        *count = used;
    }
    return held.serverSlots;
}

void COrganizationCache::ListDeviceChannelCounts(std::vector<DeviceChannelCount>& out)
{
    CLockGuard guard(lock);
    // Appended in the order of the id texts, in which "10" comes before "9".
    out.insert(out.end(), held.channelCounts.begin(), held.channelCounts.end());
}

// Gives the facts of the department's own devices in walk order, without those of the departments
// below it; an unknown department gives an empty span. A stored range of 3 to 5 means subspan(3,
// 2), facts 3 and 4. The span looks into the index and lasts until the indexes are next cleared.
std::span<const DeviceWalkFacts> COrganizationCache::DeviceFactsOf(const CFLDepartment* department)
{
    CLockGuard guard(lock);
    const auto found = held.departmentFacts.find(department);
    if (found == held.departmentFacts.end())
        return {};
    const auto [from, to] = found->second;
    return std::span<const DeviceWalkFacts>(held.deviceFacts).subspan(from, to - from);
}

void COrganizationCache::CollectOpenableChannels(CFLXmlNode* node, std::vector<std::wstring>& deviceIds,
                                                 std::vector<int>& channels, int limit)
{
    if (node == nullptr)
        return;
    CLockGuard guard(lock);
    CollectBelow(node, deviceIds, channels, limit);
}

// Adds one pair to the two parallel lists for each channel that may be opened, and nothing unless
// the device's state is 1. A camera counts as a single channel 0, allowed by its live flag; other
// devices are judged channel by channel. The limit applies to the total, entries already in the
// lists included.
void COrganizationCache::CollectDevice(CFLDevice* device, std::vector<std::wstring>& deviceIds,
                                       std::vector<int>& channels, int limit)
{
    if (static_cast<int>(deviceIds.size()) >= limit)
        return;
    std::string id(FieldText(device->deviceId));
    if (GetDeviceState(id.c_str()) != 1)
        return;
    if (device->IsCamera()) {
        if (device->rights.Flag(RIGHT_FLAG_LIVE) != 0) {
            deviceIds.push_back(Utf8ToWide(id));
            channels.push_back(0);
        }
        return;
    }
    // Gathered by number first: the walk goes by key, while the output rises by channel number and
    // names each number once.
    std::map<int, bool> granted;
    if (int key = device->FirstChannelId(); key != -1) {
        for (CFLChannel* c = device->GetChannel(key); c != nullptr && device->IsChannelCursorValid();
             c = device->NextChannel())
            if (device->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, c->number))
                granted[c->number] = true;
    }
    for (auto& [number, yes] : granted) {
        // One device can reach the limit midway: with 14 entries, a limit of 16 and 4 granted
        // channels, the first two are added.
        if (static_cast<int>(deviceIds.size()) >= limit)
            return;
        deviceIds.push_back(Utf8ToWide(id));
        channels.push_back(number);
    }
}

// Picks the work by node type, which also tells which class the casts may assume. Alarm hosts,
// servers and other kinds add nothing. Once the limit is reached the remaining calls return at
// once, which ends the recursion without a flag of its own.
void COrganizationCache::CollectBelow(CFLXmlNode* node, std::vector<std::wstring>& deviceIds,
                                      std::vector<int>& channels, int limit)
{
    if (static_cast<int>(deviceIds.size()) >= limit)
        return;
    switch (node->GetNodeType()) {
    case FL_NODE_DEVICE:
        CollectDevice(static_cast<CFLDevice*>(node), deviceIds, channels, limit);
        return;
    case FL_NODE_CHANNEL: {
        auto* channel = static_cast<CFLChannel*>(node);
        // The id and the rights lie with the device, so a channel needs its owner; without one it
        // is left out.
        CFLXmlNode* owner = held.parentIndex.Find(AddressOf(node));
        if (owner == nullptr || owner->GetNodeType() != FL_NODE_DEVICE)
            return;
        auto* device = static_cast<CFLDevice*>(owner);
        std::string id(FieldText(device->deviceId));
        if (GetDeviceState(id.c_str()) == 1 && device->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, channel->number)) {
            deviceIds.push_back(Utf8ToWide(id));
            channels.push_back(channel->number);
        }
        return;
    }
    case FL_NODE_ORGANIZATION:
    case FL_NODE_DEPARTMENT: {
        if (int key = node->FirstDepartmentId(); key != -1) {
            for (CFLDepartment* d = node->GetDepartment(key); d != nullptr && node->IsDepartmentCursorValid();
                 d = node->NextDepartment())
                CollectBelow(d, deviceIds, channels, limit);
        }
        if (int key = node->FirstDeviceId(); key != -1) {
            for (CFLDevice* d = node->GetDevice(key); d != nullptr && node->IsDeviceCursorValid();
                 d = node->NextDevice())
                CollectDevice(d, deviceIds, channels, limit);
        }
        return;
    }
    default:
        return;
    }
}

std::unique_ptr<CFLDevice> COrganizationCache::CopyDevice(const char* deviceId)
{
    // Held from the search to the end of the clone, so that a rebuild on another thread cannot
    // delete the node between them. FindDevice enters the same lock again, which a critical
    // section allows its owning thread.
    CLockGuard guard(lock);
    CFLDevice* device = FindDevice(deviceId);
    return std::unique_ptr<CFLDevice>(device != nullptr ? device->Clone() : nullptr);
}

std::unique_ptr<CFLAlarmHost> COrganizationCache::CopyAlarmHost(const char* hostId)
{
    CLockGuard guard(lock);
    CFLAlarmHost* host = FindAlarmHost(hostId);
    return std::unique_ptr<CFLAlarmHost>(host != nullptr ? host->Clone() : nullptr);
}

std::unique_ptr<CFLiDms> COrganizationCache::CopyIDms(const char* idmsId)
{
    CLockGuard guard(lock);
    CFLiDms* node = FindIDms(idmsId);
    return std::unique_ptr<CFLiDms>(node != nullptr ? node->Clone() : nullptr);
}

std::unique_ptr<CFLServer> COrganizationCache::CopyServer(const char* serverId)
{
    CLockGuard guard(lock);
    CFLServer* server = FindServer(serverId);
    return std::unique_ptr<CFLServer>(server != nullptr ? server->Clone() : nullptr);
}

std::unique_ptr<CFLChannel> COrganizationCache::CopyChannelById(int channelId)
{
    CLockGuard guard(lock);
    CFLChannel* channel = FindChannelById(channelId);
    if (channel == nullptr)
        return nullptr;
    auto copy = std::make_unique<CFLChannel>();
    CopyChannelMembers(*channel, *copy);
    return copy;
}

// The copy carries only the id, code and name, no devices or subdepartments.
std::unique_ptr<CFLDepartment> COrganizationCache::CopyDeviceDepartment(const char* deviceId)
{
    CLockGuard guard(lock);
    CFLDevice* device = FindDevice(deviceId);
    CFLXmlNode* owner = device != nullptr ? held.parentIndex.Find(AddressOf(device)) : nullptr;
    if (owner == nullptr || owner->GetNodeType() != FL_NODE_DEPARTMENT)
        return nullptr;
    auto* department = static_cast<CFLDepartment*>(owner);
    auto copy = std::make_unique<CFLDepartment>();
    copy->departmentId = department->departmentId;
    std::memcpy(copy->code, department->code, sizeof copy->code);
    std::memcpy(copy->name, department->name, sizeof copy->name);
    return copy;
}

// Shared by the device, server and alarm host states, which differ only in the source method
// passed in. The answer is 0 for a null id, for a source that is missing or not ready, and when
// the query leaves state as it was.
int COrganizationCache::OnlineState(int (IOrganizationSource::*query)(const char*, int*), const char* id)
{
    if (id == nullptr)
        return 0;
    CLockGuard guard(lock);
    if (source == nullptr || !source->IsReady())
        return 0;
    int state = 0;
    (source->*query)(id, &state);
    return state;
}

int COrganizationCache::GetDeviceState(const char* deviceId)
{
    return OnlineState(&IOrganizationSource::GetDeviceOnlineState, deviceId);
}

int COrganizationCache::GetServerState(const char* serverId)
{
    return OnlineState(&IOrganizationSource::GetServerOnlineState, serverId);
}

int COrganizationCache::GetAlarmHostState(const char* hostId)
{
    return OnlineState(&IOrganizationSource::GetAlarmHostOnlineState, hostId);
}

int COrganizationCache::GetIDmsState(const char* idmsId, int channel)
{
    // Follows the rules of OnlineState, written out because this query takes a channel as well.
    if (idmsId == nullptr)
        return 0;
    CLockGuard guard(lock);
    if (source == nullptr || !source->IsReady())
        return 0;
    int state = 0;
    source->GetIdmsOnlineState(idmsId, channel, &state);
    return state;
}

int COrganizationCache::GetChannelStreamState(int mask, int channel, const char* deviceId)
{
    CLockGuard guard(lock);
    if (source == nullptr)
        return 0;
    StreamList streams;
    if (source->GetChannelStreams(deviceId, channel, 1, &streams.list, &streams.count) != 0)
        return 0;
    return StreamState(streams.list, streams.Size(), mask);
}

// ORG_STREAM_ANY takes the first stream. Another mask takes the last stream that shares a bit with
// it: streams with masks 1, 2 and 3 and states 5, 6 and 7 give 7 for a mask of 2, since both 2 & 2
// and 3 & 2 are non-zero. No match gives 0.
int COrganizationCache::StreamState(const LogicStreamInfo* streams, int count, int mask)
{
    if (streams == nullptr || count <= 0)
        return 0;
    if (mask == ORG_STREAM_ANY)
        return streams[0].state;
    int state = 0;
    for (int i = 0; i < count; ++i)
        if ((streams[i].purposeMask & mask) != 0)
            state = streams[i].state;
    return state;
}

int COrganizationCache::IsChannelRecording(int channel, const char* deviceId)
{
    CLockGuard guard(lock);
    if (source == nullptr)
        return 0;
    return source->GetRecordState(deviceId, channel, 1) > 0 ? 1 : 0;
}

void COrganizationCache::AreChannelsRecording(const char* deviceId, std::span<const int> channels,
                                              std::span<int> recording)
{
    // The shorter span sets the count; entries of recording beyond it are left as they were. The
    // lock is taken once for the whole list.
    const std::size_t count = std::min(channels.size(), recording.size());
    CLockGuard guard(lock);
    for (std::size_t i = 0; i < count; ++i)
        recording[i] = source != nullptr && source->GetRecordState(deviceId, channels[i], 1) > 0 ? 1 : 0;
}

int COrganizationCache::SetChannelMarkTime(int channel, const char* deviceId, int flag, std::int64_t time)
{
    if (channel < 0)
        return -1;
    CLockGuard guard(lock);
    if (source == nullptr)
        return -1;
    return source->SetChannelMarkTime(deviceId, channel, flag, time);
}

int COrganizationCache::GetChannelStreamStatus(const char* deviceId, int channel, int streamFlag,
                                               LogicChannelStatus* status)
{
    if (deviceId == nullptr || status == nullptr)
        return -1;
    CLockGuard guard(lock);
    if (source == nullptr)
        return -1;
    return source->GetChannelStreamStatus(deviceId, channel, streamFlag, status);
}

// Success is judged by the list, not by the query's result: 0 when streams came, -1 when none did.
// They are added behind what out already holds.
int COrganizationCache::GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out)
{
    CLockGuard guard(lock);
    if (source == nullptr)
        return -1;
    StreamList streams;
    source->GetWindowStreams(windowId, &streams.list, &streams.count);
    out.insert(out.end(), streams.list, streams.list + streams.Size());
    return streams.Size() > 0 ? 0 : -1;
}

int COrganizationCache::GetChannelStreams(const char* deviceId, int channel, int streamFlag,
                                          std::vector<LogicStreamInfo>& out)
{
    CLockGuard guard(lock);
    if (source == nullptr)
        return -1;
    StreamList streams;
    int result = source->GetChannelStreams(deviceId, channel, streamFlag, &streams.list, &streams.count);
    out.insert(out.end(), streams.list, streams.list + streams.Size());
    // Any streams at all mean 0; only with an empty list does the source's own result reach the
    // caller.
    return streams.Size() > 0 ? 0 : result;
}

// Replaces the contents of out, where the two functions above append. It leaves them alone when
// the query fails, and an empty list still counts as success.
int COrganizationCache::GetAllStreams(std::vector<LogicStreamInfo>& out)
{
    CLockGuard guard(lock);
    if (source == nullptr)
        return -1;
    StreamList streams;
    if (source->GetAllStreams(&streams.list, &streams.count) < 0)
        return -1;
    out.assign(streams.list, streams.list + streams.Size());
    return 0;
}

// Finds the first of the window's streams whose state is 1. A null out suits a caller that only
// asks whether there is one; out is not written when -1 is returned.
int COrganizationCache::GetWindowActiveStream(int windowId, LogicStreamInfo* out)
{
    CLockGuard guard(lock);
    if (source == nullptr)
        return -1;
    StreamList streams;
    source->GetWindowStreams(windowId, &streams.list, &streams.count);
    for (int i = 0; i < streams.Size(); ++i) {
        if (streams.list[i].state == 1) {
            if (out != nullptr)
                *out = streams.list[i];
            return 0;
        }
    }
    return -1;
}
