#pragma once
// The desk the multi-monitor tests set up: a 1024 x 768 monitor with a larger one on its right.

#include "win/Types.h"

inline constexpr RECT kFirstMonitor{0, 0, 1024, 768};
inline constexpr RECT kSecondMonitor{1024, 0, 2304, 1024};
