#include "SdkCommon.h"

#include "PlusCallBack.h"
#include "win/Time.h"

#include <cstring>
#include <ctime>

std::int64_t LocalFieldsToSeconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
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
    return text ? strnlen(text, space) : 0;
}

void CopyBoundedText(char* target, std::size_t targetSize, const char* source, std::size_t sourceSpace,
                     std::size_t maxChars)
{
    if (!target || targetSize == 0)
        return;
    std::size_t length = BoundedLength(source, sourceSpace);
    if (length > maxChars)
        length = maxChars;
    if (length > targetSize - 1)
        length = targetSize - 1;
    if (length)
        std::memcpy(target, source, length);
    target[length] = '\0';
}

std::int32_t CheckLoginAndPointer(std::int32_t login, const void* pointer)
{
    return login >= 0 && pointer ? SDK_OK : SDK_ERR_ARGUMENT;
}

std::int32_t RegisterMessCallbackV30(std::int32_t login, SdkMessCallBackV30 callback, DWORD user)
{
    if (!callback || login <= 0)
        return SDK_ERR_ARGUMENT;
    auto dispatcher = PlusCallBack::GetInstance();
    if (!dispatcher)
        return SDK_ERR_ARGUMENT;
    dispatcher->AddMessCallBackV30(login, callback, user);
    return SDK_OK;
}

std::int32_t CheckLoginOnly(std::int32_t login)
{
    return login < 0 ? SDK_ERR_ARGUMENT : SDK_OK;
}

std::int32_t CheckAllNonZero(std::int32_t w1, std::int32_t w2, std::int32_t w3)
{
    return w1 && w2 && w3 ? SDK_OK : SDK_ERR_ARGUMENT;
}

std::int32_t CheckBothNonZero(std::int32_t w1, std::int32_t w2)
{
    return w1 && w2 ? SDK_OK : SDK_ERR_ARGUMENT;
}
