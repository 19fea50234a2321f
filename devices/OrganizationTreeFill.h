#pragma once
// Showing the organisation in a tree control: departments, devices with their channels and alarm
// inputs, servers with their channels, alarm hosts with their zones and iDms nodes with their
// channels, each item carrying its node and an icon of the 16x16 device-tree icon list.
//
// Each fill takes its tree and filters in an options record; where the organisation comes from is
// set once for the program (SetOrgTreeEnvironment). The functions run on the GUI thread only,
// between rebuilds of the organisation cache.

#include <functional>
#include <memory>
#include <string>

#include "corvex/Corvex.h"
#include "devices/OrgTreeTarget.h"
#include "model/OrganizationCache.h"
#include "win/Types.h"

class CFLDepartment;
class CFLDevice;
class CFLXmlNode;

enum : int {
    ORG_TREE_PURPOSE_LIVE = 1,
    ORG_TREE_PURPOSE_ALARM = 2,
    ORG_TREE_PURPOSE_LOCAL_FILES = 4,
    ORG_TREE_PURPOSE_PLAYBACK = 8,
    ORG_TREE_PURPOSE_LOG = 16,
};

enum : int {
    ORG_TREE_ICON_DEPARTMENT = 6,
    ORG_TREE_ICON_SERVER_ONLINE = 17,
    ORG_TREE_ICON_SERVER_OFFLINE = 18,
    ORG_TREE_ICON_SERVER_CHANNEL = 19,
    ORG_TREE_ICON_ALARM_SOURCE = 36,
    ORG_TREE_ICON_HOST = 0,
};

// What one fill shows and where. kinds: 1 devices and their channels; 2 also alarm inputs, alarm
// hosts with their zones and iDms nodes with their channels; 8 as 2 without zones; 4 devices,
// channels and servers with their channels; 16 devices, alarm hosts, iDms nodes and servers without
// any channels. family, for the alarm trees: 0 devices only, 1 alarm hosts only, 2 iDms nodes only,
// -1 all. armedOnly 1 keeps only armed sources. showDepartment2 nonzero lists the decoder
// department. searched false leaves the fill's record of named items empty: only a tree with a
// search box takes its index from it, and a large site's record is some megabytes written.
struct OrgTreeFillOptions {
    IOrgTreeTarget* tree = nullptr;
    int purpose = ORG_TREE_PURPOSE_LIVE;
    int kinds = 1;
    int streamMask = ORG_STREAM_ANY;
    int family = -1;
    int armedOnly = -1;
    int showDepartment2 = 0;
    bool searched = true;
    // A device's channels and inputs are placed when its item is first expanded (or asked for by
    // PlaceDeviceChildren), not with the fill: a tree nobody searches need not hold a large
    // site's hundred thousand channels.
    bool deviceChildrenLater = false;
    // An open department's devices, alarm hosts, iDms nodes and servers are placed when the tree
    // asks for them (scrolled to, walked into) or PlaceDepartmentMembers does, not with the fill:
    // a large site's first page shows a few of its ten thousand devices. A searched tree's record
    // lists them when OrgTreeRecordWithMembers completes it.
    bool membersLater = false;
    // The devices of a department the fill shows (DeviceShownInTree), where the tree's owner has
    // counted them in a walk of its own: -1, or no function, and the fill counts them itself. The
    // alarm centre's list walks the same ten thousand devices at the same show.
    std::function<int(const CFLDepartment*)> shownDevices;
};

// The two device-logic queries the fill makes beyond the cache's; the program answers them from
// ICorvex, tests from a fake.
class IOrgTreeQueries {
public:
    virtual int GetServerOnlineState(const char* serverId, int* state) = 0;
    virtual int GetAlarmArmed(const char* sourceId, int channel, int alarmType, BYTE* armed, int sourceKind) = 0;

protected:
    ~IOrgTreeQueries() = default;
};

// Where the fill takes the organisation from: the context's cache and device-logic library, and
// the "TreeLevel" setting (0: expand every department; n: expand departments above level n).
void SetOrgTreeEnvironment(COrganizationCache* cache, ICorvex* corvex, int treeLevel);
void SetOrgTreeEnvironment(COrganizationCache* cache, IOrgTreeQueries* queries, int treeLevel);
COrganizationCache* GetOrgTreeCache();

int LookupTreeIcon(int kind, int online, int stream, int recording);
int GetDeviceIconIndex(int recording, int online, int stream, const char* deviceType);
int GetChannelIconIndex(int recording, int online, int stream, const char* channelType);
int GetNodeAlarmState(int sourceKind, int number, const char* sourceId);

int HasVisibleContent(CFLXmlNode* node, int kinds, int purpose, int family, int armedOnly);
// Whether a fill with these options shows the device among its department's members.
bool DeviceShownInTree(CFLDevice* device, const OrgTreeFillOptions& options);
// The same from the device's walk facts (COrganizationCache::DeviceFactsOf), without reading the
// device; the armed-only tree, which asks for each source's arming, reads it.
bool DeviceShownInTree(const DeviceWalkFacts& facts, const OrgTreeFillOptions& options);

// Places the organisation into options.tree, reusing its items where it can and deleting the rest.
void FillOrganizationTree(const OrgTreeFillOptions& options);
// Places the channels and inputs of a device item that a fill with deviceChildrenLater left without
// them, as that fill (the same options) would have placed them; nothing for an item that has
// children or is not a device's.
void PlaceDeviceChildren(const OrgTreeFillOptions& options, HTREEITEM deviceItem);
// Places the members of a department item that a fill with membersLater left to come, as that fill
// (the same options) would have placed them; nothing for an item whose members are placed.
void PlaceDepartmentMembers(const OrgTreeFillOptions& options, HTREEITEM departmentItem);
// The same for the department holding a device, an alarm host, an iDms node or a server, before
// its item is looked up.
void PlaceDepartmentMembersOf(const OrgTreeFillOptions& options, CFLXmlNode* member);
// The record of the tree's last fill (options.tree's) with the members of the departments placed
// later listed in their places, each under its department's item, as they would be placed; the
// record itself where it has none. It walks the organisation's nodes: GUI thread only.
std::shared_ptr<const OrgTreeFillRecord> OrgTreeRecordWithMembers(const OrgTreeFillOptions& options);
// The state icon (and collapse) of one device item, as a tree of that purpose and stream mask
// draws it.
void RefreshDeviceTreeItem(IOrgTreeTarget* tree, const char* deviceId, int purpose, int streamMask);
// The same in the shape the windows call it with their tree's settings; one item does not depend
// on the tree's kinds.
void RefreshDeviceTreeItem(int purpose, int streamMask, int kinds, IOrgTreeTarget* tree, const char* deviceId);
void RefreshServerTreeItem(const char* serverId, IOrgTreeTarget* tree);

// The item recorded for a node id: type 2 device map, 5 server map, 6 alarm-host map, 8 iDms map;
// null for any other type or an id that is not recorded.
HTREEITEM FindOrgTreeNodeItem(const OrgTreeItemMaps& maps, int nodeType, const char* id);

// A node's 8-bit text as an item text: converted from the ANSI code page, at most 1024 characters.
std::wstring OrgTreeText(const char* text, std::size_t fieldSize);
template <std::size_t N>
std::wstring OrgTreeText(const char (&field)[N])
{
    return OrgTreeText(field, N);
}
