#pragma once
// Helpers every plug-in's exports share: local-time conversions, bounded text copies, argument
// checks, and the steps by which a plug-in hands what it started to its dispatcher.

#include "PlusCallBack.h"
#include "SdkTypes.h"

#include <cstddef>
#include <cstdint>

// Seconds since 1970 of a local wall-clock time; -1 when the fields give no time.
std::int64_t LocalFieldsToSeconds(int year, int month, int day, int hour, int minute, int second);
std::int64_t SdkTimeToSeconds(const SdkTime& time);
// Local wall-clock fields of a time; false when it has none.
bool SecondsToSdkTime(std::int64_t seconds, SdkTime* time);

// Copies at most `maxChars` bytes of `source`, stopping at its terminator and at `sourceSpace`
// bytes (the end of the field it is read from), cut at a character boundary; always terminates
// `target`.
void CopyBoundedText(char* target, std::size_t targetSize, const char* source, std::size_t sourceSpace,
                     std::size_t maxChars);
// Length of a text read from a fixed field of `space` bytes that may lack its terminator.
std::size_t BoundedLength(const char* text, std::size_t space);

// Copies a name read from a fixed field of `fieldSize` bytes out to the host's buffer; refused
// when the name and its terminator do not fit `length`.
std::int32_t CopyNameOut(const char* field, std::size_t fieldSize, char* buffer, std::int32_t length);

// The host's command `index` looked up in a vendor's command table; -1 outside the table.
template <std::size_t N>
std::int32_t MapCommand(const std::int32_t (&table)[N], std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return -1;
    return table[index];
}

// Host-facing check of the exports that a plug-in offers only as an argument check.
std::int32_t CheckLoginAndPointer(std::int32_t login, const void* pointer);

void RegisterLogin(std::int32_t hostId, const char* address, std::int32_t port, std::int32_t loginHandle);
// A talk context with the host's format and a frame buffer, and the host's talk callback.
void RegisterTalk(std::int32_t hostId, std::int32_t talkHandle, const SdkTalkFormat& format,
                  SdkTalkDataCallBack callback, DWORD user);
// The callbacks of a started playback by time, and the request itself so that a seek by time can
// start it again.
void RegisterTimePlayBack(const TimePlayBackRequest& request, std::int32_t playbackHandle);

// A plug-in's start of a playback by time.
using TimePlayBackStart = std::int32_t (*)(const TimePlayBackRequest& request);
// The two playback-by-time exports: the host's request, with either its first or its V30
// callbacks, goes to the plug-in's start.
std::int32_t PlayBackByTimeRequest(TimePlayBackStart startPlayBack, std::int32_t hostId, std::int32_t login,
                                   std::int32_t channel, const SdkTime* start, const SdkTime* end, HWND window,
                                   DWORD user, SdkPlayBackPosCallBack position, SdkPlayBackDataCallBack data,
                                   SdkPlayBackPosCallBackV30 positionV30, SdkPlayBackDataCallBackV30 dataV30);

// Encodes PCM with `codec` and sends it as frames of the context's buffer, more than one frame
// holds as several; false at the first frame that cannot be packed or sent. `sent`, when given,
// adds up what the sender returned.
using TalkFrameSender = std::int32_t (*)(std::int32_t talkHandle, const char* frame, DWORD length);
bool SendTalkFrames(TalkContext& context, std::int32_t talkHandle, std::int32_t codec, const std::uint8_t* pcm,
                    std::size_t length, TalkFrameSender send, std::int32_t* sent);

// Vendor callbacks of the shapes that several vendors share, passed on to the dispatcher.
void ForwardVendorDisconnect(std::int32_t login, const char* address, std::int32_t port, DWORD user);
void ForwardVendorTalkData(std::int32_t handle, char* buffer, DWORD length, BYTE flag, DWORD user);

// The device type number the plug-in reports through SDK_GetTypeNum and gives the devices it finds;
// each plug-in defines it.
extern const std::int32_t kPluginTypeNumber;
