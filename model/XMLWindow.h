#pragma once
// One video window of a monitoring task or config: its 0-based index and the channels it shows.

#include <cstdint>

#include "model/XMLChannel.h"
#include "model/XmlCursorList.h"

class XMLWindow {
public:
    explicit XMLWindow(int index = 0) : index(index) {}
    virtual ~XMLWindow();
    XMLWindow(const XMLWindow&) = delete;
    XMLWindow& operator=(const XMLWindow&) = delete;

    // A new channel with these values (deviceId and chlTitle empty, no -1), held by the window.
    XMLChannel* AddChannel(std::uint32_t id, std::int32_t subStream, std::uint32_t timeSpan,
                           std::uint32_t presetPos, std::int32_t devType);
    bool HasChannel(std::uint32_t id) const;
    void ClearChannels();
    XMLChannel* FirstChannel() { return channels.First(); }
    XMLChannel* NextChannel() { return channels.Next(); }
    // A new window of the same index whose channels carry every value of these channels.
    XMLWindow* Clone() const;

    const XmlCursorList<XMLChannel>& Channels() const { return channels; }

    std::int32_t index;

private:
    XmlCursorList<XMLChannel> channels;
};
