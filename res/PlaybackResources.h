#pragma once
// The resources of the playback module: the month calendar (dialog 106) and the hour-and-minute
// bar (dialog 107). Registered by each window before it is created.

#include "win/Types.h"

constexpr UINT IDD_PLAYBACK_MONTH = 106;
constexpr UINT IDD_PLAYBACK_TIME_BAR = 107;

void RegisterPlaybackResources();
