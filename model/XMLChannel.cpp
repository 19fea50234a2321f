/*
 * Creates, copies, reads and writes the channel entries of video windows. A window's AddChannel
 * makes the entry through NewChannel and appends it, and copying a channel or a whole window goes
 * through the same call. ReadChannelKeys and ReadChannelExtras split reading in two, so that a
 * caller can check the required values before it creates a channel and add the optional ones
 * afterwards.
 */
#include "model/XMLChannel.h"

#include <cstring>
#include <new>

#include "win/Utf.h"
#include "model/XMLWindow.h"
#include "model/XmlReading.h"

XMLChannel* XMLChannel::CopyToWindow(XMLWindow* window) const
{
    if (window == nullptr)
        return nullptr;
    // AddChannel covers five values; deviceId, no and chlTitle start at their defaults and are
    // copied separately below.
    XMLChannel* copy = window->AddChannel(id, subStream, timeSpan, presetPos, devType);
    if (copy != nullptr) {
        std::memcpy(copy->deviceId, deviceId, sizeof deviceId);
        copy->no = no;
        std::memcpy(copy->chlTitle, chlTitle, sizeof chlTitle);
    }
    return copy;
}

XMLWindow::~XMLWindow()
{
    ClearChannels();
}

// The returned pointer carries no reference of its own: the one that NewChannel took belongs to
// the list. Code that keeps the channel beyond the window's life needs its own AddRef.
XMLChannel* XMLWindow::AddChannel(std::uint32_t id, std::int32_t subStream, std::uint32_t timeSpan,
                                  std::uint32_t presetPos, std::int32_t devType)
{
    XMLChannel* channel = NewChannel<XMLChannel>(id, subStream, timeSpan, presetPos, devType);
    if (channel != nullptr)
        channels.Append(channel);
    return channel;
}

bool XMLWindow::HasChannel(std::uint32_t id) const
{
    for (const XMLChannel* channel : channels)
        if (channel->id == id)
            return true;
    return false;
}

void XMLWindow::ClearChannels()
{
    channels.Clear([](XMLChannel* channel) { channel->Release(); });
}

// Makes new channel objects in the same order instead of sharing the old ones, so later changes to
// the copy do not reach this window.
XMLWindow* XMLWindow::Clone() const
{
    XMLWindow* copy = new (std::nothrow) XMLWindow(index);
    if (copy == nullptr)
        return nullptr;
    for (const XMLChannel* channel : channels)
        channel->CopyToWindow(copy);
    return copy;
}

// Stops at the first missing attribute; the keys read before it are already filled in by then.
const char* ReadChannelKeys(const TiXmlElement* element, XMLChannelKeys& keys)
{
    int value = 0;
    if (!ReadXmlNumber(element, "id", &value))
        return "id";
    // The number is read as a signed int and converted, so -1 becomes 4294967295.
    keys.id = static_cast<std::uint32_t>(value);
    if (!ReadXmlNumber(element, "subStream", &value))
        return "subStream";
    keys.subStream = value;
    if (!ReadXmlNumber(element, "timeSpan", &value))
        return "timeSpan";
    keys.timeSpan = static_cast<std::uint32_t>(value);
    if (!ReadXmlNumber(element, "presetPos", &value))
        return "presetPos";
    keys.presetPos = static_cast<std::uint32_t>(value);
    return nullptr;
}

void ReadChannelExtras(const TiXmlElement* element, XMLChannel& channel, bool withTitle)
{
    ReadXmlText(element, "deviceId", channel.deviceId);
    int value = 0;
    // An absent number leaves the channel's value alone, so no stays -1 on a newly made channel.
    if (ReadXmlNumber(element, "no", &value))
        channel.no = value;
    if (ReadXmlNumber(element, "devType", &value))
        channel.devType = value;
    if (withTitle)
        ReadXmlText(element, "chlTitle", channel.chlTitle);
}

void WriteChannelElement(TiXmlElement* parent, const XMLChannel& channel, bool withTitle)
{
    TiXmlElement* element = new TiXmlElement("Channel");
    SetXmlAttributeUnsigned(element, "id", channel.id);
    SetXmlAttributeNumber(element, "subStream", channel.subStream);
    SetXmlAttributeUnsigned(element, "timeSpan", channel.timeSpan);
    SetXmlAttributeUnsigned(element, "presetPos", channel.presetPos);
    std::string_view deviceId = FieldText(channel.deviceId);
    if (!deviceId.empty())
        element->SetAttribute("deviceId", std::string(deviceId));
    // Index 0 is a real value and is written; only -1 is left out, and reading the element back
    // into a new channel gives -1 again.
    if (channel.no != -1)
        SetXmlAttributeNumber(element, "no", channel.no);
    if (channel.devType != 0)
        SetXmlAttributeNumber(element, "devType", channel.devType);
    std::string_view title = FieldText(channel.chlTitle);
    if (withTitle && !title.empty())
        element->SetAttribute("chlTitle", std::string(title));
    // The parent element owns the new one from here on and deletes it with the tree.
    parent->LinkEndChild(element);
}
