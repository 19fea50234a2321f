/*
 * Gathers a node's children of one kind into a vector. Most functions hand the node's First, Get,
 * Next and cursor-valid methods to CursorChildren, which makes the walk; devices and a device's
 * channels are instead filled by the node's own Append methods into reserved space. The vectors
 * hold plain pointers to children that stay in the tree, so a list must not be used after one of
 * its children is deleted. None of the functions accepts a null node.
 */
#include "FLCursorChildren.h"

#include "FLAlarmHost.h"
#include "FLDevice.h"
#include "FLOrganization.h"
#include "FLServer.h"
#include "FLXmlNode.h"
#include "FLiDms.h"

std::vector<CFLDepartment*> DepartmentsOf(CFLXmlNode* node)
{
    // The four methods must be of the same child kind, since they work together on one cursor.
    return CursorChildren(node, &CFLXmlNode::FirstDepartmentId, &CFLXmlNode::GetDepartment, &CFLXmlNode::NextDepartment,
                          &CFLXmlNode::IsDepartmentCursorValid);
}

std::vector<CFLDevice*> DevicesOf(CFLXmlNode* node)
{
    // Reserved: a department of a large site lists hundreds of devices.
    std::vector<CFLDevice*> devices;
    devices.reserve(static_cast<std::size_t>(node->GetDeviceCount()));
    // The count above only sizes the memory; the list's length comes from what is appended here.
    node->AppendDevices(devices);
    return devices;
}

std::vector<CFLServer*> ServersOf(CFLXmlNode* node)
{
    return CursorChildren(node, &CFLXmlNode::FirstServerId, &CFLXmlNode::GetServer, &CFLXmlNode::NextServer,
                          &CFLXmlNode::IsServerCursorValid);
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
    std::vector<CFLChannel*> channels;
    ChannelsOf(device, channels);
    return channels;
}

void ChannelsOf(CFLDevice* device, std::vector<CFLChannel*>& channels)
{
    // Without this a reused list would still hold the channels of the device before. Clearing
    // keeps the vector's memory, so a later device with no more channels than an earlier one needs
    // no allocation.
    channels.clear();
    // Reserved: a list grown one by one allocates five times for ten channels.
    channels.reserve(static_cast<std::size_t>(device->GetChannelCount()));
    device->AppendChannels(channels);
}

std::vector<CFLAlarm*> AlarmInputsOf(CFLDevice* device)
{
    return CursorChildren(device, &CFLDevice::FirstAlarmId, &CFLDevice::GetAlarm, &CFLDevice::NextAlarm,
                          &CFLDevice::IsAlarmCursorValid);
}

std::vector<CFLChannel*> ChannelsOf(CFLServer* server)
{
    // No expected count is passed, so nothing is reserved and the vector grows as the walk finds
    // children.
    return CursorChildren(server, &CFLServer::FirstChannelId, &CFLServer::GetChannel, &CFLServer::NextChannel,
                          &CFLServer::IsChannelCursorValid);
}

std::vector<CFLHostChannel*> ChannelsOf(CFLAlarmHost* host)
{
    // Moves the host's channel cursor only; a walk over its alarm outputs keeps its place.
    return CursorChildren(host, &CFLAlarmHost::FirstChannelId, &CFLAlarmHost::GetChannel, &CFLAlarmHost::NextChannel,
                          &CFLAlarmHost::IsChannelCursorValid);
}

std::vector<CFLiDmsChannel*> ChannelsOf(CFLiDms* idms)
{
    // These are not video channels: each refers to the one that belongs to it by linkedChannelId.
    return CursorChildren(idms, &CFLiDms::FirstChannelId, &CFLiDms::GetChannel, &CFLiDms::NextChannel,
                          &CFLiDms::IsChannelCursorValid);
}
