#include "model/FLXmlNode.h"

#include "model/FLAlarmHost.h"
#include "model/FLDevice.h"
#include "model/FLNodeMaps.h"
#include "model/FLOrganization.h"
#include "model/FLServer.h"
#include "model/FLiDms.h"

CFLXmlNode::CFLXmlNode() = default;

CFLXmlNode::~CFLXmlNode() = default;

int CFLXmlNode::AddDepartment(int, CFLDepartment* child)
{
    return fl_maps::AddCounted(departments, curDepartment, nextDepartmentKey, child, this);
}
int CFLXmlNode::RemoveDepartment(int key, int) { return fl_maps::RemoveCounted(departments, curDepartment, key); }
int CFLXmlNode::AddDevice(int, CFLDevice* child)
{
    return fl_maps::AddCounted(devices, curDevice, nextDeviceKey, child, this);
}
int CFLXmlNode::RemoveDevice(int key, int) { return fl_maps::RemoveCounted(devices, curDevice, key); }
int CFLXmlNode::AddServer(int, CFLServer* child)
{
    return fl_maps::AddCounted(servers, curServer, nextServerKey, child, this);
}
int CFLXmlNode::RemoveServer(int key, int) { return fl_maps::RemoveCounted(servers, curServer, key); }
int CFLXmlNode::AddAlarmHost(int, CFLAlarmHost* child)
{
    return fl_maps::AddCounted(alarmHosts, curAlarmHost, nextAlarmHostKey, child, this);
}
int CFLXmlNode::RemoveAlarmHost(int key, int) { return fl_maps::RemoveCounted(alarmHosts, curAlarmHost, key); }
int CFLXmlNode::AddIDms(int, CFLiDms* child)
{
    return fl_maps::AddCounted(idms, curIDms, nextIDmsKey, child, this);
}
int CFLXmlNode::RemoveIDms(int key, int) { return fl_maps::RemoveCounted(idms, curIDms, key); }

// A department missing under the cursor leaves the cursor where it was; the other kinds forget it.
CFLDepartment* CFLXmlNode::GetDepartment(int key) { return fl_maps::GetCounted(departments, curDepartment, key, false); }
int CFLXmlNode::GetDepartmentCount() { return static_cast<int>(departments.size()); }
CFLDepartment* CFLXmlNode::NextDepartment() { return fl_maps::Next(departments, curDepartment); }
int CFLXmlNode::FirstDepartmentId() { return fl_maps::First(departments, curDepartment); }
int CFLXmlNode::IsDepartmentCursorValid() { return fl_maps::CursorValid(departments, curDepartment); }

CFLDevice* CFLXmlNode::GetDevice(int key) { return fl_maps::GetCounted(devices, curDevice, key, true); }
int CFLXmlNode::GetDeviceCount() { return static_cast<int>(devices.size()); }
CFLDevice* CFLXmlNode::NextDevice() { return fl_maps::Next(devices, curDevice); }
int CFLXmlNode::FirstDeviceId() { return fl_maps::First(devices, curDevice); }
int CFLXmlNode::IsDeviceCursorValid() { return fl_maps::CursorValid(devices, curDevice); }

CFLServer* CFLXmlNode::GetServer(int key) { return fl_maps::GetCounted(servers, curServer, key, true); }
int CFLXmlNode::GetServerCount() { return static_cast<int>(servers.size()); }
CFLServer* CFLXmlNode::NextServer() { return fl_maps::Next(servers, curServer); }
int CFLXmlNode::FirstServerId() { return fl_maps::First(servers, curServer); }
int CFLXmlNode::IsServerCursorValid() { return fl_maps::CursorValid(servers, curServer); }

CFLAlarmHost* CFLXmlNode::GetAlarmHost(int key) { return fl_maps::GetCounted(alarmHosts, curAlarmHost, key, true); }
int CFLXmlNode::GetAlarmHostCount() { return static_cast<int>(alarmHosts.size()); }
CFLAlarmHost* CFLXmlNode::NextAlarmHost() { return fl_maps::Next(alarmHosts, curAlarmHost); }
int CFLXmlNode::FirstAlarmHostId() { return fl_maps::First(alarmHosts, curAlarmHost); }
int CFLXmlNode::IsAlarmHostCursorValid() { return fl_maps::CursorValid(alarmHosts, curAlarmHost); }

CFLiDms* CFLXmlNode::GetIDms(int key) { return fl_maps::GetCounted(idms, curIDms, key, true); }
int CFLXmlNode::GetIDmsCount() { return static_cast<int>(idms.size()); }
CFLiDms* CFLXmlNode::NextIDms() { return fl_maps::Next(idms, curIDms); }
int CFLXmlNode::FirstIDmsId() { return fl_maps::First(idms, curIDms); }
int CFLXmlNode::IsIDmsCursorValid() { return fl_maps::CursorValid(idms, curIDms); }

int CFLXmlNode::GetNodeType()
{
    return nodeType;
}

void CFLXmlNode::ClearChildren()
{
    fl_maps::DeleteAll(departments);
    fl_maps::DeleteAll(devices);
    fl_maps::DeleteAll(servers);
    fl_maps::DeleteAll(alarmHosts);
    fl_maps::DeleteAll(idms);
    curDepartment = curDevice = curServer = curAlarmHost = curIDms = -1;
}

void CFLXmlNode::CopyCursorsTo(CFLXmlNode* target) const
{
    target->curDevice = curDevice;
    target->curServer = curServer;
    target->curAlarmHost = curAlarmHost;
    target->curIDms = curIDms;
    target->curDepartment = curDepartment;
    target->nextDeviceKey = nextDeviceKey;
    target->nextServerKey = nextServerKey;
    target->nextAlarmHostKey = nextAlarmHostKey;
    target->nextIDmsKey = nextIDmsKey;
    target->nextDepartmentKey = nextDepartmentKey;
}

void CFLXmlNode::CopyTo(CFLXmlNode* target)
{
    if (target == nullptr || target == this)
        return;
    CopyCursorsTo(target);
    for (auto& [key, device] : devices) {
        if (CFLDevice* item = device->Clone(); item != nullptr && target->AddDevice(0, item) < 0)
            delete item;
    }
    for (auto& [key, department] : departments) {
        if (CFLDepartment* item = department->Clone(); item != nullptr && target->AddDepartment(0, item) < 0)
            delete item;
    }
    for (auto& [key, server] : servers) {
        if (CFLServer* item = server->Clone(); item != nullptr && target->AddServer(0, item) < 0)
            delete item;
    }
    for (auto& [key, host] : alarmHosts) {
        if (CFLAlarmHost* item = host->Clone(); item != nullptr && target->AddAlarmHost(0, item) < 0)
            delete item;
    }
    for (auto& [key, node] : idms) {
        if (CFLiDms* item = node->Clone(); item != nullptr && target->AddIDms(0, item) < 0)
            delete item;
    }
}

namespace {

template <class T>
void MoveAll(std::map<int, T*>& from, std::int32_t& cursor, CFLXmlNode* target, int (CFLXmlNode::*add)(int, T*))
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
    if (target == nullptr || target == this)
        return;
    MoveAll(departments, curDepartment, target, &CFLXmlNode::AddDepartment);
    MoveAll(devices, curDevice, target, &CFLXmlNode::AddDevice);
    MoveAll(servers, curServer, target, &CFLXmlNode::AddServer);
    MoveAll(alarmHosts, curAlarmHost, target, &CFLXmlNode::AddAlarmHost);
    MoveAll(idms, curIDms, target, &CFLXmlNode::AddIDms);
}
