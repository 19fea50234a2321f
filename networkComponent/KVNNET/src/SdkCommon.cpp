/*
 * Converts between the host's argument shapes and the forms the plug-in and its dispatcher work
 * with. Times pass through std::tm as local time, and text copies are bounded by both the source
 * field and the target. The Register functions take a handle that a vendor call has already given
 * and file it with PlusCallBack, so that later callbacks can be matched to the host. In the other
 * direction the Forward functions bring vendor events to that same dispatcher, and SendTalkFrames
 * sends host audio through a talk context.
 */
#include "SdkCommon.h"

#include "TalkEncoding.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <cstring>
#include <ctime>

std::int64_t LocalFieldsToSeconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so 15 March 2024 goes in as 124, 2, 15.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A negative value leaves it to the conversion to decide whether daylight saving applies; a
    // fixed 0 would shift summer times in zones that have it.
    fields.tm_isdst = -1;
    return static_cast<std::int64_t>(PlatformMkTime(&fields));
}

std::int64_t SdkTimeToSeconds(const SdkTime& time)
{
    return LocalFieldsToSeconds(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

bool SecondsToSdkTime(std::int64_t seconds, SdkTime* time)
{
    std::tm fields{};
    // Tested before the first write, so a failed conversion leaves the caller's structure as it
    // was.
    if (!time || !PlatformLocalTime(static_cast<std::time_t>(seconds), &fields))
        return false;
    time->size = sizeof(SdkTime);
    time->year = fields.tm_year + 1900;
    time->month = fields.tm_mon + 1;
    time->day = fields.tm_mday;
    time->hour = fields.tm_hour;
    time->minute = fields.tm_min;
    time->second = fields.tm_sec;
    return true;
}

std::size_t BoundedLength(const char* text, std::size_t space)
{
    // A field filled to its last byte gives `space` itself, so the result is not proof of a
    // terminator.
    return text ? strnlen(text, space) : 0;
}

void CopyBoundedText(char* target, std::size_t targetSize, const char* source, std::size_t sourceSpace,
                     std::size_t maxChars)
{
    // With a 32-byte target, maxChars 10 gives size 11 and maxChars 40 gives 32, which leaves room
    // for 31 characters. Comparing first also keeps maxChars + 1 from wrapping at the largest
    // value.
    const std::size_t size = maxChars < targetSize ? maxChars + 1 : targetSize;
    CopyFixedText(target, size, source == nullptr ? std::string_view() : FieldText(source, sourceSpace));
}

std::int32_t CopyNameOut(const char* field, std::size_t fieldSize, char* buffer, std::int32_t length)
{
    std::size_t nameLength = BoundedLength(field, fieldSize);
    // The terminator counts: a 16-character name needs a length of 17. Refusal comes before the
    // buffer is touched.
    if (nameLength + 1 > static_cast<std::size_t>(length))
        return SDK_ERR_ARGUMENT;
    std::memcpy(buffer, field, nameLength);
    buffer[nameLength] = '\0';
    return SDK_OK;
}

std::int32_t CheckLoginAndPointer(std::int32_t login, const void* pointer)
{
    return login >= 0 && pointer ? SDK_OK : SDK_ERR_ARGUMENT;
}

void RegisterLogin(std::int32_t hostId, const char* address, std::int32_t port, std::int32_t loginHandle)
{
    LoginRecord record;
    // The record's members have no initialisers, so Init has to run first; run later, it could
    // undo the fields set below.
    record.Init();
    record.hostId = hostId;
    record.SetAddress(address);
    record.port = static_cast<std::uint16_t>(port);
    record.loginHandle = loginHandle;
    PlusCallBack::GetInstance()->AddLogin(record);
}

void RegisterTalk(std::int32_t hostId, std::int32_t talkHandle, const SdkTalkFormat& format,
                  SdkTalkDataCallBack callback, DWORD user)
{
    auto context = std::make_shared<TalkContext>();
    context->talkHandle = talkHandle;
    context->encodeType = format.encodeType;
    context->word2 = format.word2;
    context->word3 = format.word3;
    context->frameBuffer.assign(kTalkFrameBufferSize, 0);
    auto dispatcher = PlusCallBack::GetInstance();
    // The context goes in before the host's callback, so it can already be found once talk data
    // starts reaching the host.
    dispatcher->AddTalkContext(context);
    dispatcher->AddTalk(hostId, talkHandle, callback, user);
}

void RegisterTimePlayBack(const TimePlayBackRequest& request, std::int32_t playbackHandle)
{
    auto dispatcher = PlusCallBack::GetInstance();
    dispatcher->AddPlayBack(request.hostId, playbackHandle, request.position, request.data, request.user,
                            request.positionV30, request.dataV30);
    // The request came in before the handle was known, so the handle is added to a copy.
    TimePlayBackRequest saved = request;
    saved.playbackHandle = playbackHandle;
    dispatcher->SaveTimePlayBack(saved);
}

std::int32_t PlayBackByTimeRequest(TimePlayBackStart startPlayBack, std::int32_t hostId, std::int32_t login,
                                   std::int32_t channel, const SdkTime* start, const SdkTime* end, HWND window,
                                   DWORD user, SdkPlayBackPosCallBack position, SdkPlayBackDataCallBack data,
                                   SdkPlayBackPosCallBackV30 positionV30, SdkPlayBackDataCallBackV30 dataV30)
{
    if (!start || !end)
        return SDK_ERR_ARGUMENT;
    TimePlayBackRequest request;
    request.hostId = hostId;
    request.login = login;
    request.channel = channel;
    request.start = *start;
    request.end = *end;
    request.window = window;
    request.user = user;
    request.position = position;
    request.data = data;
    request.positionV30 = positionV30;
    request.dataV30 = dataV30;
    return startPlayBack(request);
}

bool SendTalkFrames(TalkContext& context, std::int32_t talkHandle, std::int32_t codec, const std::uint8_t* pcm,
                    std::size_t length, TalkFrameSender send, std::int32_t* sent)
{
    // Held across all frames: they share one buffer, and a second sender would otherwise overwrite
    // it during a send or mix its frames into this run.
    std::lock_guard lock(context.sendMutex);
    std::size_t offset = 0;
    // With a limit of M, a length of 2M + 10 goes out as M, M and 10 bytes. The body runs once
    // even for length 0, and the loop ends when fewer than two bytes remain.
    do {
        std::size_t chunk = length - offset < kTalkMaxPcmPerFrame ? length - offset : kTalkMaxPcmPerFrame;
        std::size_t frameLength = 0;
        if (PackTalkFrame(codec, pcm + offset, chunk, context.frameBuffer.data(), context.frameBuffer.size(),
                          &frameLength) != 0)
            return false;
        std::int32_t result = send(talkHandle, reinterpret_cast<const char*>(context.frameBuffer.data()),
                                   static_cast<DWORD>(frameLength));
        // Zero counts as failure too; `sent` then still holds the totals of the frames before it.
        if (result <= 0)
            return false;
        if (sent)
            *sent += result;
        offset += chunk;
    } while (offset + 1 < length);
    return true;
}

void ForwardVendorDisconnect(std::int32_t login, const char*, std::int32_t, DWORD)
{
    // Existing creates nothing, so an event that arrives after Release is dropped instead of
    // bringing the dispatcher back.
    if (auto dispatcher = PlusCallBack::Existing())
        dispatcher->OnDisconnect(login);
}

void ForwardVendorTalkData(std::int32_t handle, char* buffer, DWORD length, BYTE flag, DWORD)
{
    if (auto dispatcher = PlusCallBack::Existing())
        dispatcher->OnTalkData(handle, buffer, length, flag);
}
