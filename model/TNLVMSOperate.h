#pragma once
// The Tunnel VMS operation (CmdType 1500): channels for the windows of a TV wall.

#include <cstdint>

#include "model/TNLProtocolBase.h"
#include "model/XMLChannel.h"
#include "model/XmlCursorList.h"

class XMLProtocalWindow {
public:
    explicit XMLProtocalWindow(int index = 0) : index(index) {}
    virtual ~XMLProtocalWindow();
    XMLProtocalWindow(const XMLProtocalWindow&) = delete;
    XMLProtocalWindow& operator=(const XMLProtocalWindow&) = delete;

    // A new channel with these values (deviceId and chlTitle empty, no -1), held by the window.
    XMLProtocalChannel* AddChannel(std::uint32_t id, std::int32_t subStream, std::uint32_t timeSpan,
                                   std::uint32_t presetPos, std::int32_t devType);
    XMLProtocalChannel* FirstChannel() { return channels.First(); }
    XMLProtocalChannel* NextChannel() { return channels.Next(); }
    const XmlCursorList<XMLProtocalChannel>& Channels() const { return channels; }

    std::int32_t index;  // 0-based; the text shows it plus one

private:
    XmlCursorList<XMLProtocalChannel> channels;
};

class CTNLVMSOperate : public CTNLProtocolBase {
public:
    static constexpr int kMaxWindows = 64;

    CTNLVMSOperate();
    ~CTNLVMSOperate() override;

    bool BuildXml() override;
    bool ParseXml(const char* text) override;

    // Above 64: -1 and nothing changes. Otherwise creates the empty slots below n; 0.
    int SetWindowNum(int n);

    std::int32_t windowNum = 0;
    std::int32_t sendType = 0;
    std::int32_t alarm = 0;
    char channelFlags[64];
    XMLProtocalWindow* windows[kMaxWindows] = {};
    char errorText[256] = {};
    char alarmId[256] = {};
};
