#pragma once
// What a walk over many devices reads of each: its id, its name's length and head, whether it is
// listed, a camera, the camera rights flags, and where in its channels and alarm inputs the first
// granted one of each rights block sits. Taken once for each device of the organisation cache's tree
// as its indexes are made, while the device is at hand, and held in the order its department lists
// its devices, a cache line each: read there, the alarm centre's first show of a large site does not
// fetch the ids, names, rights, channel lists and first channels of ten thousand devices, each from
// memory of its own.

#include <cstddef>
#include <cstdint>
#include <string_view>

class CFLDevice;

// A name's first eight bytes, big-endian and nul-padded: two heads order as those bytes of the
// names do, and mostly decide their order by name.
constexpr std::uint64_t NameHead(std::string_view name)
{
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < sizeof head; ++i)
        head = head << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return head;
}

struct DeviceWalkFacts {
    // A place in key order among the channels (inputs) that a walk from the first one reaches.
    static constexpr std::uint16_t kNoPlace = 0xffff;
    enum : std::uint8_t {
        kListed = 1,             // rights flag 1 (RIGHT_FLAG_LISTED)
        kCamera = 2,             // type "IPC"
        kLiveFlag = 4,           // rights flag RIGHT_FLAG_LIVE
        kOtherFlag = 8,          // rights flag RIGHT_FLAG_CAMERA_OTHER
        kPlaybackFlag = 16,      // rights flag RIGHT_FLAG_CAMERA_PLAYBACK
        kInputZeroGranted = 32,  // alarm input 0 in RIGHT_BLOCK_ALARM
    };

    bool Has(std::uint8_t flag) const { return (flags & flag) != 0; }
    bool operator==(const DeviceWalkFacts&) const = default;

    CFLDevice* device = nullptr;
    std::uint64_t nameHead = 0;              // NameHead of its name
    char deviceId[32] = {};                  // as the device holds it
    std::uint16_t channelCount = 0;          // at most 0xffff
    std::uint16_t alarmCount = 0;            // at most 0xffff
    std::uint16_t firstLive = kNoPlace;      // first channel granted in RIGHT_BLOCK_LIVE
    std::uint16_t firstPlayback = kNoPlace;  // in RIGHT_BLOCK_PLAYBACK
    std::uint16_t firstGranted = kNoPlace;   // in RIGHT_BLOCK_LIVE, RIGHT_BLOCK_PLAYBACK or RIGHT_BLOCK_OTHER
    std::uint16_t firstInput = kNoPlace;     // first alarm input granted in RIGHT_BLOCK_ALARM
    std::uint8_t flags = 0;
    std::uint8_t nameLength = 0;  // of its name, up to its first zero
};

// One cache line a device: a large site's walk reads ten thousand.
static_assert(sizeof(DeviceWalkFacts) <= 64, "walk facts grew past a cache line");
