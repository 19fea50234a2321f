#pragma once
// The Tunnel alarm report (CmdType 1001) and alarm verification (CmdType 1002).

#include <cstdint>

#include "model/TNLProtocolBase.h"

constexpr int TNL_MAX_LINKED_CHANNELS = 16;

struct tagTNLLinkChannel {
    std::int32_t wndIndex = 0;
    char deviceId[32] = {};
    char channelId[32] = {};
    std::int32_t channelIndex = 0;
    char manufacturer[8] = {};
    std::int32_t timeSpan = 0;
    std::int32_t prePos = 0;
};

class CTNLAlarm : public CTNLProtocolBase {
public:
    CTNLAlarm() { cmdType = 1001; }

    bool BuildXml() override;
    bool ParseXml(const char* text) override;

    // The entries that take part in a message. videoChannelNum is kept as sent, even above 16;
    // whoever walks the entries goes by this count.
    int LinkedChannelCount() const;

    char reportUserName[64] = {};
    std::int64_t alarmTime = 0;  // seconds since 1970
    std::int32_t alarmLevel = 0;
    char deviceId[32] = {};
    char deviceName[64] = {};
    char channelId[32] = {};
    char channelName[64] = {};
    char deviceType[32] = {};
    char organiseName[32] = {};
    std::int32_t channelIndex = 0;
    std::int32_t alarmType = 0;
    std::int32_t devClass = 0;
    std::int32_t videoChannelNum = 0;
    tagTNLLinkChannel linkedChannels[TNL_MAX_LINKED_CHANNELS];
};

class CTNLAlarmVerify : public CTNLProtocolBase {
public:
    CTNLAlarmVerify() { cmdType = 1002; }

    bool BuildXml() override;
    bool ParseXml(const char* text) override;

    char reportUserName[64] = {};
    std::int64_t alarmTime = 0;
    std::int32_t alarmLevel = 0;
    char deviceId[32] = {};
    char channelId[32] = {};
    char deviceType[32] = {};
    std::int32_t channelIndex = 0;
    std::int32_t alarmType = 0;
    std::int32_t devClass = 0;
};
