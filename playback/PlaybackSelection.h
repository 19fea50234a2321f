#pragma once
// What the playback page hands the download page when the operator switches to it: the channel
// its current pane shows and the time on its bars, or only an instruction.

#include <cstdint>

enum PlaybackSelectionMode : std::int32_t {
    kSelectionNothing = 0,
    kSelectionChannel = 1,  // take the device, channel and day
    kSelectionFirst = 2,    // the module opens: the download page sets itself up once
};

struct tagPlaybackSelection {
    char deviceId[32] = {};
    std::int32_t channel = 0;
    std::int32_t mode = kSelectionNothing;
    std::int64_t time = 0;  // seconds since 1970
};
static_assert(sizeof(tagPlaybackSelection) == 48);
