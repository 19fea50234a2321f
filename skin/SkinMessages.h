#pragma once
// Messages the skinned controls send to their parents.

#include "win/User.h"

// Posted by a skinned slider: wParam the CSkinSlider, lParam the position's low 16 bits, with
// kSliderMovedByLeave set when the mouse left the slider rather than a button being released.
constexpr UINT WM_SLIDER_MOVED = WM_USER + 300;
constexpr LPARAM kSliderMovedByLeave = 0x10000;
