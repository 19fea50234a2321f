#include "model/FLOrganization.h"

#include <cstring>
#include <new>

#include "model/FLAlarmHost.h"
#include "model/FLDevice.h"
#include "model/FLServer.h"
#include "model/FLiDms.h"

CFLOrganization::CFLOrganization()
{
    nodeType = FL_NODE_ORGANIZATION;
}

CFLOrganization::~CFLOrganization()
{
    ClearChildren();
}

int CFLOrganization::ReservedOperation()
{
    return 0;
}

CFLDepartment::CFLDepartment()
{
    nodeType = FL_NODE_DEPARTMENT;
}

CFLDepartment::~CFLDepartment()
{
    ClearChildren();
}

CFLDepartment* CFLDepartment::Clone()
{
    CFLDepartment* copy = new (std::nothrow) CFLDepartment();
    if (copy == nullptr)
        return nullptr;
    for (auto& [key, device] : devices) {
        if (CFLDevice* item = device->Clone(); item != nullptr && copy->AddDevice(0, item) < 0)
            delete item;
    }
    for (auto& [key, department] : departments) {
        if (CFLDepartment* item = department->Clone(); item != nullptr && copy->AddDepartment(0, item) < 0)
            delete item;
    }
    for (auto& [key, server] : servers) {
        if (CFLServer* item = server->Clone(); item != nullptr && copy->AddServer(0, item) < 0)
            delete item;
    }
    for (auto& [key, host] : alarmHosts) {
        if (CFLAlarmHost* item = host->Clone(); item != nullptr && copy->AddAlarmHost(0, item) < 0)
            delete item;
    }
    for (auto& [key, node] : idms) {
        if (CFLiDms* item = node->Clone(); item != nullptr && copy->AddIDms(0, item) < 0)
            delete item;
    }
    std::memcpy(copy->name, name, sizeof name);
    copy->departmentId = departmentId;
    std::memcpy(copy->code, code, sizeof code);
    CopyCursorsTo(copy);
    return copy;
}
