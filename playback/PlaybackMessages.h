#pragma once
// The messages the playback windows send their owners and the playback page receives.

#include "win/User.h"

// A day was picked on the month calendar (sent, wParam 0).
constexpr UINT WM_TIMELINE_PICK = WM_USER + 527;
// The hour-and-minute bar was clicked or dragged by a small step (sent, wParam 0); the playback
// page posts it to itself with wParam 1 to play at its kept begin time.
constexpr UINT WM_TIMESECTION_CHANGED = WM_USER + 528;
// The bar was dragged by a large step (sent, wParam 0).
constexpr UINT WM_TIMESECTION_JUMP = WM_USER + 546;
// A platform record file ended (posted from the media player's thread, lParam its channel).
constexpr UINT WM_PLAYER_NOTIFY = WM_USER + 550;
