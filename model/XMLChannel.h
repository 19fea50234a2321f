#pragma once
// One channel entry of a video window: the monitor-scheme documents keep it in their task and
// config windows, the Tunnel VMS operation (as XMLProtocalChannel) in its windows. Entries are
// reference-counted: a window's list holds one reference on each.

#include <cstdint>
#include <new>

#include <tinyxml.h>

#include "model/AddRefAble.h"

class XMLWindow;

class XMLChannel : public KV_IAddRefAble {
public:
    XMLChannel() = default;

    // Appends to the window a new channel with every value of this one.
    XMLChannel* CopyToWindow(XMLWindow* window) const;

    std::uint32_t id = 0;         // id of the channel node in the organisation
    std::int32_t subStream = 0;
    std::uint32_t timeSpan = 0;   // seconds of the entry in a task's cycle
    std::uint32_t presetPos = 0;  // preset 1..128; 0 and above 128 mean none
    char deviceId[32] = {};
    std::int32_t no = -1;         // channel index on the device, -1 unset
    std::int32_t devType = 0;     // device kind number, 0 unset
    char chlTitle[64] = {};
};

class XMLProtocalChannel : public XMLChannel {
public:
    XMLProtocalChannel() = default;
};

// A new channel with these values (deviceId and chlTitle empty, no -1) and one reference; null when
// out of memory.
template <class Channel>
Channel* NewChannel(std::uint32_t id, std::int32_t subStream, std::uint32_t timeSpan, std::uint32_t presetPos,
                    std::int32_t devType)
{
    Channel* channel = new (std::nothrow) Channel();
    if (channel == nullptr)
        return nullptr;
    channel->id = id;
    channel->subStream = subStream;
    channel->timeSpan = timeSpan;
    channel->presetPos = presetPos;
    channel->devType = devType;
    channel->AddRef();
    return channel;
}

// The four values a "Channel" element must carry.
struct XMLChannelKeys {
    std::uint32_t id = 0;
    std::int32_t subStream = 0;
    std::uint32_t timeSpan = 0;
    std::uint32_t presetPos = 0;
};

// Reads "id", "subStream", "timeSpan" and "presetPos" in this order; the name of the first one
// missing, or null when all are there.
const char* ReadChannelKeys(const TiXmlElement* element, XMLChannelKeys& keys);
// Takes "deviceId", "no", "devType" and, with titles, "chlTitle" when present.
void ReadChannelExtras(const TiXmlElement* element, XMLChannel& channel, bool withTitle);
// Appends a "Channel" element: the four values, then deviceId, no, devType and chlTitle each only
// when set.
void WriteChannelElement(TiXmlElement* parent, const XMLChannel& channel, bool withTitle);
