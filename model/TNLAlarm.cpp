#include "model/TNLAlarm.h"

#include <string>

#include "win/Utf.h"
#include "model/XmlReading.h"

namespace {

template <std::size_t N>
void AddField(TiXmlElement* parent, const char* name, const char (&field)[N])
{
    AddTunnelText(parent, name, std::string(FieldText(field)).c_str());
}

template <std::size_t N>
void ReadField(const TiXmlElement* parent, const char* name, char (&field)[N])
{
    CopyFixedText(field, XmlChildText(parent, name));
}

void AddTime(TiXmlElement* parent, std::int64_t time)
{
    char text[64];
    FormatTunnelTime(time, text, sizeof text);
    AddTunnelText(parent, "AlarmTime", text);
}

}  // namespace

int CTNLAlarm::LinkedChannelCount() const
{
    if (videoChannelNum < 0)
        return 0;
    return videoChannelNum < TNL_MAX_LINKED_CHANNELS ? videoChannelNum : TNL_MAX_LINKED_CHANNELS;
}

bool CTNLAlarm::BuildXml()
{
    TiXmlDocument document;
    TiXmlElement* root = StartDocument(document);
    AddField(root, "ReportUserName", reportUserName);
    AddTime(root, alarmTime);
    AddTunnelNumber(root, "AlarmLevel", alarmLevel);
    AddField(root, "DeviceID", deviceId);
    AddField(root, "DeviceName", deviceName);
    AddField(root, "ChannelID", channelId);
    AddField(root, "ChannelName", channelName);
    AddField(root, "DeviceType", deviceType);
    AddField(root, "OrganiseName", organiseName);
    AddTunnelNumber(root, "ChannelIndex", channelIndex);
    AddTunnelNumber(root, "AlarmType", alarmType);
    AddTunnelNumber(root, "DevClass", devClass);
    TiXmlElement* link = new TiXmlElement("LinkCfg");
    AddTunnelNumber(link, "VideoChannelNum", videoChannelNum);
    for (int i = 0; i < LinkedChannelCount(); ++i) {
        const tagTNLLinkChannel& entry = linkedChannels[i];
        TiXmlElement* channel = new TiXmlElement("Channel");
        AddTunnelNumber(channel, "WndIndex", entry.wndIndex);
        AddField(channel, "DeviceID", entry.deviceId);
        AddField(channel, "ChannelID", entry.channelId);
        AddTunnelNumber(channel, "ChannelIndex", entry.channelIndex);
        AddField(channel, "Manufacturer", entry.manufacturer);
        AddTunnelNumber(channel, "TimeSpan", entry.timeSpan);
        AddTunnelNumber(channel, "PrePos", entry.prePos);
        link->LinkEndChild(channel);
    }
    root->LinkEndChild(link);
    return PrintDocument(document);
}

bool CTNLAlarm::ParseXml(const char* text)
{
    TiXmlDocument document;
    const TiXmlElement* root = ParseTunnel(document, text);
    if (root == nullptr)
        return false;
    ReadField(root, "ReportUserName", reportUserName);
    alarmTime = ParseTunnelTime(XmlChildText(root, "AlarmTime"));
    alarmLevel = TunnelNumber(root, "AlarmLevel");
    ReadField(root, "DeviceID", deviceId);
    ReadField(root, "DeviceName", deviceName);
    ReadField(root, "ChannelID", channelId);
    ReadField(root, "ChannelName", channelName);
    ReadField(root, "DeviceType", deviceType);
    ReadField(root, "OrganiseName", organiseName);
    channelIndex = TunnelNumber(root, "ChannelIndex");
    alarmType = TunnelNumber(root, "AlarmType");
    devClass = TunnelNumber(root, "DevClass");
    if (const TiXmlElement* link = root->FirstChildElement("LinkCfg")) {
        videoChannelNum = TunnelNumber(link, "VideoChannelNum");
        int filled = 0;
        for (const TiXmlElement* c = link->FirstChildElement("Channel"); c && filled < LinkedChannelCount();
             c = c->NextSiblingElement("Channel"), ++filled) {
            tagTNLLinkChannel& entry = linkedChannels[filled];
            entry.wndIndex = TunnelNumber(c, "WndIndex");
            ReadField(c, "DeviceID", entry.deviceId);
            ReadField(c, "ChannelID", entry.channelId);
            entry.channelIndex = TunnelNumber(c, "ChannelIndex");
            ReadField(c, "Manufacturer", entry.manufacturer);
            entry.timeSpan = TunnelNumber(c, "TimeSpan");
            entry.prePos = TunnelNumber(c, "PrePos");
        }
    }
    return true;
}

bool CTNLAlarmVerify::BuildXml()
{
    TiXmlDocument document;
    TiXmlElement* root = StartDocument(document);
    AddField(root, "ReportUserName", reportUserName);
    AddTime(root, alarmTime);
    AddTunnelNumber(root, "AlarmLevel", alarmLevel);
    AddField(root, "DeviceID", deviceId);
    AddField(root, "ChannelID", channelId);
    AddField(root, "DeviceType", deviceType);
    AddTunnelNumber(root, "ChannelIndex", channelIndex);
    AddTunnelNumber(root, "AlarmType", alarmType);
    AddTunnelNumber(root, "DevClass", devClass);
    return PrintDocument(document);
}

bool CTNLAlarmVerify::ParseXml(const char* text)
{
    TiXmlDocument document;
    const TiXmlElement* root = ParseTunnel(document, text);
    if (root == nullptr)
        return false;
    ReadField(root, "ReportUserName", reportUserName);
    alarmTime = ParseTunnelTime(XmlChildText(root, "AlarmTime"));
    alarmLevel = TunnelNumber(root, "AlarmLevel");
    ReadField(root, "DeviceID", deviceId);
    ReadField(root, "ChannelID", channelId);
    ReadField(root, "DeviceType", deviceType);
    channelIndex = TunnelNumber(root, "ChannelIndex");
    alarmType = TunnelNumber(root, "AlarmType");
    devClass = TunnelNumber(root, "DevClass");
    return true;
}
