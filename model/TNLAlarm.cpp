/*
 * Turns alarm records into Tunnel XML and back, driven by tables that pair an element name with a
 * record member. Field builds an entry whose two function pointers lead to the AddValue and
 * ReadValue overloads for the member's type, and AddFields and ReadFields run through the table.
 * One table serves both directions, so a plain new element needs a single entry. The report's
 * LinkCfg part is coded by hand because its number of channels varies.
 */
#include "model/TNLAlarm.h"

#include <string>

#include "model/XmlReading.h"
#include "win/Utf.h"

namespace {

// One element of a message: its name and how it is written from and read into the record. The
// message's table lists its elements in the order they are sent.
template <class Record>
struct TunnelField {
    const char* name;
    void (*add)(TiXmlElement* parent, const char* name, const Record& record);
    void (*read)(const TiXmlElement* parent, const char* name, Record& record);
};

template <std::size_t N>
void AddValue(TiXmlElement* parent, const char* name, const char (&field)[N])
{
    // Going through std::string gives AddTunnelText the terminated text it expects.
    AddTunnelText(parent, name, std::string(FieldText(field)).c_str());
}
void AddValue(TiXmlElement* parent, const char* name, std::int32_t value)
{
    AddTunnelNumber(parent, name, value);
}
// Times go as local wall-clock texts.
void AddValue(TiXmlElement* parent, const char* name, std::int64_t time)
{
    // An int64 member lands in this overload, so one that is not a time would go out as a date. A
    // text such as "2024-03-05 07:08:09" takes 19 of the 64 bytes.
    char text[64];
    FormatTunnelTime(time, text, sizeof text);
    AddTunnelText(parent, name, text);
}

template <std::size_t N>
void ReadValue(const TiXmlElement* parent, const char* name, char (&field)[N])
{
    CopyFixedText(field, XmlChildText(parent, name));
}
void ReadValue(const TiXmlElement* parent, const char* name, std::int32_t& value)
{
    value = TunnelNumber(parent, name);
}
void ReadValue(const TiXmlElement* parent, const char* name, std::int64_t& time)
{
    time = ParseTunnelTime(XmlChildText(parent, name));
}

// Only declared, so an argument that is not a pointer to member finds no definition and fails to
// compile.
template <auto Member>
struct FieldOf;
// Splits the member pointer into its class and value type. The AddValue and ReadValue overloads
// must stay above this template, because its calls find them by ordinary lookup from here. A
// member inherited from a base yields the base as Owner, so its entry does not fit a table of the
// derived class.
template <class Owner, class Value, Value Owner::*Member>
struct FieldOf<Member> {
    using Record = Owner;
    static void Add(TiXmlElement* parent, const char* name, const Record& record)
    {
        AddValue(parent, name, record.*Member);
    }
    static void Read(const TiXmlElement* parent, const char* name, Record& record)
    {
        ReadValue(parent, name, record.*Member);
    }
};

template <auto Member>
constexpr auto Field(const char* name)
{
    using Of = FieldOf<Member>;
    // Both functions are static, so their addresses are constants and the tables can be constexpr.
    return TunnelField<typename Of::Record>{name, &Of::Add, &Of::Read};
}

template <class Record, std::size_t N>
void AddFields(TiXmlElement* parent, const TunnelField<Record> (&fields)[N], const Record& record)
{
    for (const TunnelField<Record>& field : fields)
        field.add(parent, field.name, record);
}

// Elements are looked up by name, so their order in a received text does not matter. A missing one
// is still read and resets its member to 0 or empty.
template <class Record, std::size_t N>
void ReadFields(const TiXmlElement* parent, const TunnelField<Record> (&fields)[N], Record& record)
{
    for (const TunnelField<Record>& field : fields)
        field.read(parent, field.name, record);
}

// The report's elements up to its "LinkCfg".
constexpr TunnelField<CTNLAlarm> kAlarmFields[] = {
    Field<&CTNLAlarm::reportUserName>("ReportUserName"), Field<&CTNLAlarm::alarmTime>("AlarmTime"),
    Field<&CTNLAlarm::alarmLevel>("AlarmLevel"),         Field<&CTNLAlarm::deviceId>("DeviceID"),
    Field<&CTNLAlarm::deviceName>("DeviceName"),         Field<&CTNLAlarm::channelId>("ChannelID"),
    Field<&CTNLAlarm::channelName>("ChannelName"),       Field<&CTNLAlarm::deviceType>("DeviceType"),
    Field<&CTNLAlarm::organiseName>("OrganiseName"),     Field<&CTNLAlarm::channelIndex>("ChannelIndex"),
    Field<&CTNLAlarm::alarmType>("AlarmType"),           Field<&CTNLAlarm::devClass>("DevClass"),
};

// The elements of each "Channel" of the report's "LinkCfg".
constexpr TunnelField<tagTNLLinkChannel> kLinkChannelFields[] = {
    Field<&tagTNLLinkChannel::wndIndex>("WndIndex"),
    Field<&tagTNLLinkChannel::deviceId>("DeviceID"),
    Field<&tagTNLLinkChannel::channelId>("ChannelID"),
    Field<&tagTNLLinkChannel::channelIndex>("ChannelIndex"),
    Field<&tagTNLLinkChannel::manufacturer>("Manufacturer"),
    Field<&tagTNLLinkChannel::timeSpan>("TimeSpan"),
    Field<&tagTNLLinkChannel::prePos>("PrePos"),
};

// Unlike the report's table, this one has no device, channel or organisation name.
constexpr TunnelField<CTNLAlarmVerify> kVerifyFields[] = {
    Field<&CTNLAlarmVerify::reportUserName>("ReportUserName"),
    Field<&CTNLAlarmVerify::alarmTime>("AlarmTime"),
    Field<&CTNLAlarmVerify::alarmLevel>("AlarmLevel"),
    Field<&CTNLAlarmVerify::deviceId>("DeviceID"),
    Field<&CTNLAlarmVerify::channelId>("ChannelID"),
    Field<&CTNLAlarmVerify::deviceType>("DeviceType"),
    Field<&CTNLAlarmVerify::channelIndex>("ChannelIndex"),
    Field<&CTNLAlarmVerify::alarmType>("AlarmType"),
    Field<&CTNLAlarmVerify::devClass>("DevClass"),
};

}  // namespace

// Clamps the count to 0 to 16: 3 stays 3, 20 gives 16, and -1, which is how "4294967295" reads,
// gives 0. The loops in BuildXml and ParseXml rely on it to stay inside linkedChannels.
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
    AddFields(root, kAlarmFields, *this);
    TiXmlElement* link = new TiXmlElement("LinkCfg");
    // Written unclamped: with 20 the element says 20 while 16 Channel elements follow.
    AddTunnelNumber(link, "VideoChannelNum", videoChannelNum);
    for (int i = 0; i < LinkedChannelCount(); ++i) {
        TiXmlElement* channel = new TiXmlElement("Channel");
        AddFields(channel, kLinkChannelFields, linkedChannels[i]);
        // TinyXML's LinkEndChild takes ownership of the node, so nothing here deletes it.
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
    // Reached only once the Tunnel element is found, so a failed parse leaves the record's former
    // values in place.
    ReadFields(root, kAlarmFields, *this);
    // Without a LinkCfg the count and the channels keep what they held before.
    if (const TiXmlElement* link = root->FirstChildElement("LinkCfg")) {
        // Must be read before the loop, whose bound comes from it. A count of 3 with five Channel
        // elements fills three entries; with two elements it fills two, and the third entry keeps
        // its old content.
        videoChannelNum = TunnelNumber(link, "VideoChannelNum");
        int filled = 0;
        for (const TiXmlElement* c = link->FirstChildElement("Channel"); c && filled < LinkedChannelCount();
             c = c->NextSiblingElement("Channel"), ++filled)
            ReadFields(c, kLinkChannelFields, linkedChannels[filled]);
    }
    return true;
}

bool CTNLAlarmVerify::BuildXml()
{
    TiXmlDocument document;
    TiXmlElement* root = StartDocument(document);
    AddFields(root, kVerifyFields, *this);
    return PrintDocument(document);
}

bool CTNLAlarmVerify::ParseXml(const char* text)
{
    TiXmlDocument document;
    const TiXmlElement* root = ParseTunnel(document, text);
    if (root == nullptr)
        return false;
    ReadFields(root, kVerifyFields, *this);
    return true;
}
