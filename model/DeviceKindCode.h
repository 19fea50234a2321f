#pragma once
// The device-kind codes of the organisation's devices ("dahua", "hik", ...) as the numbers that
// talk requests, monitor schemes and TV-wall messages carry.

// Exact, case-sensitive comparison of the whole text; 0 for any other text (7 is not used).
int DeviceKindNumber(const char* code);
