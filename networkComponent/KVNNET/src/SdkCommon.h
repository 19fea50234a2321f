#pragma once
// Helpers every plug-in's exports share: local-time conversions, bounded text copies, and the
// exports whose behaviour is the same argument check in every plug-in.

#include "SdkTypes.h"

#include <cstddef>
#include <cstdint>

// Seconds since 1970 of a local wall-clock time; -1 when the fields give no time.
std::int64_t LocalFieldsToSeconds(int year, int month, int day, int hour, int minute, int second);
std::int64_t SdkTimeToSeconds(const SdkTime& time);
// Local wall-clock fields of a time; false when it has none.
bool SecondsToSdkTime(std::int64_t seconds, SdkTime* time);

// Copies at most `maxChars` characters of `source`, stopping at its terminator and at
// `sourceSpace` bytes (the end of the field it is read from), and always terminates `target`.
void CopyBoundedText(char* target, std::size_t targetSize, const char* source, std::size_t sourceSpace,
                     std::size_t maxChars);
// Length of a text read from a fixed field of `space` bytes that may lack its terminator.
std::size_t BoundedLength(const char* text, std::size_t space);

// Host-facing checks shared by the exports that a plug-in offers only as an argument check.
std::int32_t CheckLoginAndPointer(std::int32_t login, const void* pointer);
std::int32_t RegisterMessCallbackV30(std::int32_t login, SdkMessCallBackV30 callback, DWORD user);
std::int32_t CheckLoginOnly(std::int32_t login);
std::int32_t CheckAllNonZero(std::int32_t w1, std::int32_t w2, std::int32_t w3);
std::int32_t CheckBothNonZero(std::int32_t w1, std::int32_t w2);
