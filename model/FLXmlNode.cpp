/*
 * Gives a tree node five child collections, each a map with a cursor and a key counter, all held
 * in one Children block. The block is made on the first Add or by CopyCursorsTo; until then the
 * readers answer null, 0 or -1, as for empty maps. A walk goes First, Get with the key returned,
 * then Next until null. These calls move the cursor, so even reading changes the node. Copying,
 * moving and clearing work on the node's whole subtree.
 */
#include "model/FLXmlNode.h"

#include "model/FLAlarmHost.h"
#include "model/FLDevice.h"
#include "model/FLNodeMaps.h"
#include "model/FLOrganization.h"
#include "model/FLServer.h"
#include "model/FLiDms.h"

CFLXmlNode::CFLXmlNode() = default;

CFLXmlNode::~CFLXmlNode() = default;

// Made on first need, so a node without children carries only an empty pointer. Code that only
// reads tests the pointer instead of calling this.
CFLXmlNode::Children& CFLXmlNode::MadeChildren()
{
    if (!children)
        children = std::make_unique<Children>();
    return *children;
}

// The first argument is ignored: the key comes from the counter and is returned. On -1 the child
// stays the caller's. A child added becomes the cursor's, so adding during a walk of the same kind
// shifts that walk.
int CFLXmlNode::AddDepartment(int, CFLDepartment* child)
{
    Children& c = MadeChildren();
    return fl_maps::AddCounted(c.departments, c.curDepartment, c.nextDepartmentKey, child, this);
}
// Takes the child out without deleting it. The cursor is left on the removed key, from which
// NextDepartment returns null, so a walk that removes has to start again from FirstDepartmentId.
// The counter does not go back: with keys 0 to 2, removing 2 makes the next child 3.
int CFLXmlNode::RemoveDepartment(int key, int)
{
    return children ? fl_maps::RemoveCounted(children->departments, children->curDepartment, key) : -1;
}
int CFLXmlNode::AddDevice(int, CFLDevice* child)
{
    Children& c = MadeChildren();
    return fl_maps::AddCounted(c.devices, c.curDevice, c.nextDeviceKey, child, this);
}
int CFLXmlNode::RemoveDevice(int key, int)
{
    return children ? fl_maps::RemoveCounted(children->devices, children->curDevice, key) : -1;
}
int CFLXmlNode::AddServer(int, CFLServer* child)
{
    Children& c = MadeChildren();
    return fl_maps::AddCounted(c.servers, c.curServer, c.nextServerKey, child, this);
}
int CFLXmlNode::RemoveServer(int key, int)
{
    return children ? fl_maps::RemoveCounted(children->servers, children->curServer, key) : -1;
}
int CFLXmlNode::AddAlarmHost(int, CFLAlarmHost* child)
{
    Children& c = MadeChildren();
    return fl_maps::AddCounted(c.alarmHosts, c.curAlarmHost, c.nextAlarmHostKey, child, this);
}
int CFLXmlNode::RemoveAlarmHost(int key, int)
{
    return children ? fl_maps::RemoveCounted(children->alarmHosts, children->curAlarmHost, key) : -1;
}
int CFLXmlNode::AddIDms(int, CFLiDms* child)
{
    Children& c = MadeChildren();
    return fl_maps::AddCounted(c.idms, c.curIDms, c.nextIDmsKey, child, this);
}
int CFLXmlNode::RemoveIDms(int key, int)
{
    return children ? fl_maps::RemoveCounted(children->idms, children->curIDms, key) : -1;
}

// A department missing under the cursor leaves the cursor where it was; the other kinds forget it.
CFLDepartment* CFLXmlNode::GetDepartment(int key)
{
    return children ? fl_maps::GetCounted(children->departments, children->curDepartment, key, false) : nullptr;
}
int CFLXmlNode::GetDepartmentCount()
{
    return children ? static_cast<int>(children->departments.size()) : 0;
}
CFLDepartment* CFLXmlNode::NextDepartment()
{
    return children ? fl_maps::Next(children->departments, children->curDepartment) : nullptr;
}
int CFLXmlNode::FirstDepartmentId()
{
    return children ? fl_maps::First(children->departments, children->curDepartment) : -1;
}
int CFLXmlNode::IsDepartmentCursorValid()
{
    return children ? fl_maps::CursorValid(children->departments, children->curDepartment) : 0;
}

// After a missed key the cursor is -1 and NextDevice ends the walk, whereas after a missed
// GetDepartment a walk can go on from where it stood.
CFLDevice* CFLXmlNode::GetDevice(int key)
{
    return children ? fl_maps::GetCounted(children->devices, children->curDevice, key, true) : nullptr;
}
int CFLXmlNode::GetDeviceCount()
{
    return children ? static_cast<int>(children->devices.size()) : 0;
}
CFLDevice* CFLXmlNode::NextDevice()
{
    return children ? fl_maps::Next(children->devices, children->curDevice) : nullptr;
}
int CFLXmlNode::FirstDeviceId()
{
    return children ? fl_maps::First(children->devices, children->curDevice) : -1;
}
int CFLXmlNode::IsDeviceCursorValid()
{
    return children ? fl_maps::CursorValid(children->devices, children->curDevice) : 0;
}
// Leaves the cursor at -1 once the whole list is appended, so a call in the middle of a device
// walk ends that walk.
void CFLXmlNode::AppendDevices(std::vector<CFLDevice*>& out)
{
    if (children)
        fl_maps::AppendWalked(children->devices, children->curDevice, out);
}

CFLServer* CFLXmlNode::GetServer(int key)
{
    return children ? fl_maps::GetCounted(children->servers, children->curServer, key, true) : nullptr;
}
int CFLXmlNode::GetServerCount()
{
    return children ? static_cast<int>(children->servers.size()) : 0;
}
CFLServer* CFLXmlNode::NextServer()
{
    return children ? fl_maps::Next(children->servers, children->curServer) : nullptr;
}
int CFLXmlNode::FirstServerId()
{
    return children ? fl_maps::First(children->servers, children->curServer) : -1;
}
int CFLXmlNode::IsServerCursorValid()
{
    return children ? fl_maps::CursorValid(children->servers, children->curServer) : 0;
}

CFLAlarmHost* CFLXmlNode::GetAlarmHost(int key)
{
    return children ? fl_maps::GetCounted(children->alarmHosts, children->curAlarmHost, key, true) : nullptr;
}
int CFLXmlNode::GetAlarmHostCount()
{
    return children ? static_cast<int>(children->alarmHosts.size()) : 0;
}
CFLAlarmHost* CFLXmlNode::NextAlarmHost()
{
    return children ? fl_maps::Next(children->alarmHosts, children->curAlarmHost) : nullptr;
}
int CFLXmlNode::FirstAlarmHostId()
{
    return children ? fl_maps::First(children->alarmHosts, children->curAlarmHost) : -1;
}
int CFLXmlNode::IsAlarmHostCursorValid()
{
    return children ? fl_maps::CursorValid(children->alarmHosts, children->curAlarmHost) : 0;
}

CFLiDms* CFLXmlNode::GetIDms(int key)
{
    return children ? fl_maps::GetCounted(children->idms, children->curIDms, key, true) : nullptr;
}
int CFLXmlNode::GetIDmsCount()
{
    return children ? static_cast<int>(children->idms.size()) : 0;
}
CFLiDms* CFLXmlNode::NextIDms()
{
    return children ? fl_maps::Next(children->idms, children->curIDms) : nullptr;
}
int CFLXmlNode::FirstIDmsId()
{
    return children ? fl_maps::First(children->idms, children->curIDms) : -1;
}
int CFLXmlNode::IsIDmsCursorValid()
{
    return children ? fl_maps::CursorValid(children->idms, children->curIDms) : 0;
}

int CFLXmlNode::GetNodeType()
{
    return nodeType;
}

// Deleting a department runs its destructor, which calls this for its own children, and so the
// whole subtree goes. The block and its counters stay: children added later carry on with the old
// numbering. DeleteAll sees only the maps, hence the cursors are reset here.
void CFLXmlNode::ClearChildren()
{
    if (!children)
        return;
    Children& c = *children;
    fl_maps::DeleteAll(c.departments);
    fl_maps::DeleteAll(c.devices);
    fl_maps::DeleteAll(c.servers);
    fl_maps::DeleteAll(c.alarmHosts);
    fl_maps::DeleteAll(c.idms);
    c.curDepartment = c.curDevice = c.curServer = c.curAlarmHost = c.curIDms = -1;
}

void CFLXmlNode::CopyCursorsTo(CFLXmlNode* target) const
{
    if (!children && !target->children)
        return;
    // A source without a block still has to reset a target that has one, so the values of a fresh
    // block are used.
    const Children none;
    const Children& from = children ? *children : none;
    Children& to = target->MadeChildren();
    to.curDevice = from.curDevice;
    to.curServer = from.curServer;
    to.curAlarmHost = from.curAlarmHost;
    to.curIDms = from.curIDms;
    to.curDepartment = from.curDepartment;
    to.nextDeviceKey = from.nextDeviceKey;
    to.nextServerKey = from.nextServerKey;
    to.nextAlarmHostKey = from.nextAlarmHostKey;
    to.nextIDmsKey = from.nextIDmsKey;
    to.nextDepartmentKey = from.nextDepartmentKey;
}

// Loops over the maps directly, which leaves this node's own cursors alone. The target numbers the
// copies from its own counter: keys 0, 2 and 5 become 0, 1 and 2 in a fresh node. Departments
// bring their subtrees, as their Clone calls this again. A copy the target refuses is deleted,
// since nothing else holds it.
void CFLXmlNode::AddCopiesOfChildrenTo(CFLXmlNode* target)
{
    if (!children)
        return;
    for (auto& [key, device] : children->devices) {
        if (CFLDevice* item = device->Clone(); item != nullptr && target->AddDevice(0, item) < 0)
            delete item;
    }
    for (auto& [key, department] : children->departments) {
        if (CFLDepartment* item = department->Clone(); item != nullptr && target->AddDepartment(0, item) < 0)
            delete item;
    }
    for (auto& [key, server] : children->servers) {
        if (CFLServer* item = server->Clone(); item != nullptr && target->AddServer(0, item) < 0)
            delete item;
    }
    for (auto& [key, host] : children->alarmHosts) {
        if (CFLAlarmHost* item = host->Clone(); item != nullptr && target->AddAlarmHost(0, item) < 0)
            delete item;
    }
    for (auto& [key, node] : children->idms) {
        if (CFLiDms* item = node->Clone(); item != nullptr && target->AddIDms(0, item) < 0)
            delete item;
    }
}

void CFLXmlNode::CopyTo(CFLXmlNode* target)
{
    if (target == nullptr || target == this)
        return;
    // In this order the copies are numbered from the source's counter: keys 0 to 2 with the
    // counter at 3 arrive as 3 to 5, and the target's counter ends at 6.
    CopyCursorsTo(target);
    AddCopiesOfChildrenTo(target);
}

namespace {

// The nodes themselves change hands, each getting a new key and parent from add. One that is
// refused is deleted, because the clear below drops the last pointer to it.
template <class T>
void MoveAll(CFLChildMap<T>& from, std::int32_t& cursor, CFLXmlNode* target, int (CFLXmlNode::*add)(int, T*))
{
    for (auto& [key, child] : from)
        if ((target->*add)(0, child) < 0)
            delete child;
    from.clear();
    cursor = -1;
}

}  // namespace

void CFLXmlNode::MoveChildrenTo(CFLXmlNode* target)
{
    // A move to the node itself would insert into the very map MoveAll is looping over.
    if (target == nullptr || target == this || !children)
        return;
    Children& c = *children;
    MoveAll(c.departments, c.curDepartment, target, &CFLXmlNode::AddDepartment);
    MoveAll(c.devices, c.curDevice, target, &CFLXmlNode::AddDevice);
    MoveAll(c.servers, c.curServer, target, &CFLXmlNode::AddServer);
    MoveAll(c.alarmHosts, c.curAlarmHost, target, &CFLXmlNode::AddAlarmHost);
    MoveAll(c.idms, c.curIDms, target, &CFLXmlNode::AddIDms);
}
