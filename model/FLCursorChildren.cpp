#include "FLCursorChildren.h"

#include "FLAlarmHost.h"
#include "FLDevice.h"
#include "FLOrganization.h"
#include "FLXmlNode.h"
#include "FLiDms.h"

std::vector<CFLDepartment*> DepartmentsOf(CFLXmlNode* node)
{
    return CursorChildren(node, &CFLXmlNode::FirstDepartmentId, &CFLXmlNode::GetDepartment, &CFLXmlNode::NextDepartment,
                          &CFLXmlNode::IsDepartmentCursorValid);
}

std::vector<CFLDevice*> DevicesOf(CFLXmlNode* node)
{
    return CursorChildren(node, &CFLXmlNode::FirstDeviceId, &CFLXmlNode::GetDevice, &CFLXmlNode::NextDevice,
                          &CFLXmlNode::IsDeviceCursorValid);
}

std::vector<CFLAlarmHost*> AlarmHostsOf(CFLXmlNode* node)
{
    return CursorChildren(node, &CFLXmlNode::FirstAlarmHostId, &CFLXmlNode::GetAlarmHost, &CFLXmlNode::NextAlarmHost,
                          &CFLXmlNode::IsAlarmHostCursorValid);
}

std::vector<CFLiDms*> IDmsOf(CFLXmlNode* node)
{
    return CursorChildren(node, &CFLXmlNode::FirstIDmsId, &CFLXmlNode::GetIDms, &CFLXmlNode::NextIDms,
                          &CFLXmlNode::IsIDmsCursorValid);
}

std::vector<CFLChannel*> ChannelsOf(CFLDevice* device)
{
    return CursorChildren(device, &CFLDevice::FirstChannelId, &CFLDevice::GetChannel, &CFLDevice::NextChannel,
                          &CFLDevice::IsChannelCursorValid);
}

std::vector<CFLAlarm*> AlarmInputsOf(CFLDevice* device)
{
    return CursorChildren(device, &CFLDevice::FirstAlarmId, &CFLDevice::GetAlarm, &CFLDevice::NextAlarm,
                          &CFLDevice::IsAlarmCursorValid);
}
