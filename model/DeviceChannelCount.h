#pragma once
// A device and its number of channels, as the organisation lists them for the record plans: a
// plain record, so that a large site's list is one block rather than an allocation per device.

#include <cstdint>

struct DeviceChannelCount {
    char deviceId[32];  // zero-terminated
    std::int32_t channelCount;
};
