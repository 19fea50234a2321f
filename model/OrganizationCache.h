#pragma once
// The program's one copy of the organisation tree, rebuilt from the device-logic library on every
// organisation event, with indexes to find nodes by id, the 32 server slots, and the online and
// stream queries of the library, all under one lock.
//
// Node pointers from the Find operations stay valid until the next Rebuild, which runs on the GUI
// thread: the GUI thread may use them between rebuilds. Worker threads take the Copy operations
// (caller-owned deep copies) or ids, never node pointers.

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/DeviceChannelCount.h"
#include "model/DeviceWalkFacts.h"
#include "model/FLAlarmHost.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/FLServer.h"
#include "model/FLiDms.h"
#include "model/LockSection.h"
#include "model/NodeIndex.h"
#include "model/OrganizationSource.h"

constexpr int ORG_SERVER_SLOTS = 32;
constexpr int ORG_DECODER_DEPARTMENT = 2;
constexpr int ORG_STREAM_ANY = 256;

// The kinds of source whose device and channel names the event texts look up: a device's video
// channel, a device's alarm input, an alarm host's zone, an iDms node's channel.
constexpr int ORG_NAMES_CHANNEL = 3;
constexpr int ORG_NAMES_ALARM_INPUT = 4;
constexpr int ORG_NAMES_ALARM_HOST = 6;
constexpr int ORG_NAMES_IDMS = 7;

// Where a pane's stream sits in the organisation, and the id a window's channel list keeps for it:
// a camera's own number, else the id of the device's channel (channel null for a camera).
struct StreamChannelKey {
    CFLDevice* device = nullptr;
    CFLChannel* channel = nullptr;
    std::uint32_t id = 0;
};

class COrganizationCache : public CFLOrganization {
public:
    explicit COrganizationCache(IOrganizationSource* source = nullptr);
    ~COrganizationCache() override;

    void SetSource(IOrganizationSource* source);

    // The first department key of the new tree, or -1 when it has none. A tree equal to the one held
    // leaves the nodes (and the generation) as they were.
    int Rebuild();
    // Counts the rebuilds that changed the tree: a window that showed generation g shows the
    // current tree while the generation is still g.
    std::uint64_t Generation() const { return generation; }

    // The library's organisation notices, each answered by a rebuild. A notice queued before a
    // rebuild took its copy is answered by that copy: the login's two notices, queued together,
    // take one copy of the library's tree instead of two (on a large site, two whole trees at
    // once). The thread that queues a notice counts it after queuing it; the GUI thread rebuilds
    // for each notice it dispatches, in their order.
    void NoticeQueued() { noticesQueued.fetch_add(1); }
    // Rebuild(), unless the tree held was copied after the notice was queued; then as Rebuild
    // returns for an unchanged tree.
    int RebuildForNotice();
    // Starts a copy of the library's tree, with its indexes, on a thread of its own when notices are
    // queued that the tree held does not answer, unless one is being made. The rebuild for a notice
    // queued before the copy began takes it in instead of copying. The GUI thread calls it as it
    // dispatches each event, and once more before the main window's first paint: the library
    // queues its notices with the events before them (at the login, just behind the login's answer,
    // often after that answer is dispatched), so the copy is made while those are handled and the
    // window painted, and it answers every notice of the burst. At a large site, copying and
    // indexing the tree was most of the GUI thread's work between the login and the first paint.
    void CopyAhead();

    CFLDevice* FindDevice(const char* deviceId);
    CFLChannel* FindChannelById(int channelId);
    CFLAlarmHost* FindAlarmHost(const char* hostId);
    CFLiDms* FindIDms(const char* idmsId);
    CFLDepartment* FindDepartment(int departmentId);
    CFLServer* FindServer(const char* serverId);
    // The first child whose number matches; the walk moves the owner's cursor.
    CFLChannel* FindDeviceChannel(CFLDevice* device, int number);
    CFLAlarm* FindDeviceAlarm(CFLDevice* device, int number);
    CFLHostChannel* FindHostChannel(CFLAlarmHost* host, int number);
    // False when the stream's device, or the channel of a device that is not a camera, is unknown.
    bool FindStreamChannel(const LogicStreamInfo& stream, StreamChannelKey& key);
    CFLiDmsChannel* FindIDmsChannel(CFLiDms* idms, int number);
    CFLXmlNode* GetParentNode(CFLXmlNode* node);
    // Resolves a monitor-scheme channel reference: 1 found, -1 not found.
    int FindNodeAndParent(const char* idText, int nodeType, CFLXmlNode** parent, CFLXmlNode** node);
    // Decoder number to name for the devices of department 2; -1 without that department.
    int GetDecoderDevices(std::map<int, std::string>& out);
    // The 32 slots; count receives the number used (slots 0 to count-1).
    CFLServer** GetServerList(int* count);
    // Appends an entry per indexed device, in id order, as the last rebuild left it.
    void ListDeviceChannelCounts(std::vector<DeviceChannelCount>& out);
    // The walk facts of a department's devices, in the order DevicesOf lists them, as the last
    // rebuild took them from the nodes (a node changed in place since keeps the facts of then);
    // none for a department the cache did not index. Like the nodes, they hold until the next
    // rebuild (GUI thread).
    std::span<const DeviceWalkFacts> DeviceFactsOf(const CFLDepartment* department);
    // Pairs (device id, channel) that may be opened for live view below the node, until deviceIds
    // holds limit entries.
    void CollectOpenableChannels(CFLXmlNode* node, std::vector<std::wstring>& deviceIds, std::vector<int>& channels,
                                 int limit);

    // Copies for worker threads: deep, caller-owned, detached from the tree (parent null).
    std::unique_ptr<CFLDevice> CopyDevice(const char* deviceId);
    std::unique_ptr<CFLAlarmHost> CopyAlarmHost(const char* hostId);
    std::unique_ptr<CFLiDms> CopyIDms(const char* idmsId);
    std::unique_ptr<CFLServer> CopyServer(const char* serverId);
    std::unique_ptr<CFLChannel> CopyChannelById(int channelId);
    // The department the device is in: its id, code and name, without children.
    std::unique_ptr<CFLDepartment> CopyDeviceDepartment(const char* deviceId);

    int GetDeviceState(const char* deviceId);
    int GetServerState(const char* serverId);
    int GetAlarmHostState(const char* hostId);
    int GetIDmsState(const char* idmsId, int channel);
    int GetChannelStreamState(int mask, int channel, const char* deviceId);
    // What a channel's streams (count of them at streams) show under the mask, as
    // GetChannelStreamState answers it.
    static int StreamState(const LogicStreamInfo* streams, int count, int mask);
    int IsChannelRecording(int channel, const char* deviceId);
    // IsChannelRecording of each channel of one device into recording (as many entries as channels),
    // with the lock taken once: a tree asks it for every channel of a large site.
    void AreChannelsRecording(const char* deviceId, std::span<const int> channels, std::span<int> recording);
    int SetChannelMarkTime(int channel, const char* deviceId, int flag, std::int64_t time);
    // The recording status of a channel stream (stream flag 1 the main stream); -1 without a source.
    int GetChannelStreamStatus(const char* deviceId, int channel, int streamFlag, LogicChannelStatus* status);

    int GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out);
    int GetChannelStreams(const char* deviceId, int channel, int streamFlag, std::vector<LogicStreamInfo>& out);
    // Every stream the library has, for a pass over many channels; -1 without a source.
    int GetAllStreams(std::vector<LogicStreamInfo>& out);
    int GetWindowActiveStream(int windowId, LogicStreamInfo* out);

private:
    // The child of a node with a number, walked under the cache's lock with the node's own
    // cursor: first key, get, next and the cursor's validity.
    template <class Node, class Child>
    Child* FindByNumber(Node* node, int number, int (Node::*first)(), Child* (Node::*get)(int),
                        Child* (Node::*next)(), int (Node::*valid)())
    {
        if (node == nullptr)
            return nullptr;
        CLockGuard guard(lock);
        const int key = (node->*first)();
        if (key == -1)
            return nullptr;
        for (Child* child = (node->*get)(key); child != nullptr && (node->*valid)(); child = (node->*next)())
            if (child->number == number)
                return child;
        return nullptr;
    }

    // The indexes of one tree, made beside it before it is taken in. Text keys view the nodes' id
    // fields; the nodes keep their addresses when they move into the cache.
    struct Indexes {
        CNodeIndex<std::string_view, CFLDevice> deviceIndex;
        CNodeIndex<int, CFLChannel> channelIndex;
        CNodeIndex<std::uintptr_t, CFLXmlNode> parentIndex;  // keyed by the child's address
        CNodeIndex<std::string_view, CFLAlarmHost> alarmHostIndex;
        CNodeIndex<std::string_view, CFLiDms> idmsIndex;
        CNodeIndex<int, CFLDepartment> departmentIndex;
        // The devices' channel counts in id order, taken with the indexes: the record plans ask for
        // them at every pass, and walking 10,000 devices' nodes for them each time costs a cache
        // miss a device. A device's channels change only with a rebuild.
        std::vector<DeviceChannelCount> channelCounts;
        // The devices' walk facts, each department's together in the order it lists its devices,
        // and where each department's are: taken as the devices are indexed, while each is at hand.
        std::vector<DeviceWalkFacts> deviceFacts;
        std::unordered_map<const CFLDepartment*, std::pair<std::size_t, std::size_t>> departmentFacts;
        CFLServer* serverSlots[ORG_SERVER_SLOTS] = {};

        // Indexes the departments below root and all they hold.
        void Fill(CFLXmlNode* root);

    private:
        // The servers in the order the walk meets them, given the slots once the walk is done.
        std::vector<CFLServer*> servers;

        void AddDepartments(std::span<CFLDepartment* const> departments);
        // Takes in what another fill indexed of the departments walked after these.
        void Append(const Indexes& later);
        void PlaceServers();
        // Lists reused from department to department and device to device, each walked in one go
        // instead of a call for each child: a department's devices, a device's channels and the
        // next device's.
        struct WalkLists {
            std::vector<CFLDevice*> devices;
            std::vector<CFLChannel*> channels;
            std::vector<CFLChannel*> nextChannels;
        };
        void AddDepartment(CFLDepartment* department, WalkLists& lists);
        void Seal();
    };
    // A copy of the library's tree, the notices queued before it was taken, and its indexes once
    // made.
    struct Copy {
        std::unique_ptr<CFLOrganization> tree;
        std::uint64_t noticesBefore = 0;
        Indexes indexes;
        bool indexed = false;
    };

    static Copy CopyOf(IOrganizationSource* from, std::uint64_t noticesBefore);
    // Replaces the tree held with the copy unless they are equal (under lock).
    int TakeIn(Copy copy);
    // The copy made ahead, waited for; none when none was started.
    std::optional<Copy> TakeCopyAhead();
    void DropCopyAhead();
    void ClearIndexes();
    void CollectBelow(CFLXmlNode* node, std::vector<std::wstring>& deviceIds, std::vector<int>& channels, int limit);
    void CollectDevice(CFLDevice* device, std::vector<std::wstring>& deviceIds, std::vector<int>& channels, int limit);
    int OnlineState(int (IOrganizationSource::*query)(const char*, int*), const char* id);

    IOrganizationSource* source;  // not owned

    // All below guarded by lock, with the tree itself.
    Indexes held;
    std::uint64_t generation = 0;
    // Notices counted as queued, those dispatched (GUI thread), and the count queued before the
    // last copy was taken (under lock).
    std::atomic<std::uint64_t> noticesQueued{0};
    std::uint64_t noticesDispatched = 0;
    std::uint64_t noticesCopied = 0;
    CLockSection lock;
    // The copy being made ahead, or made and not taken in yet (GUI thread).
    std::future<Copy> ahead;
};
