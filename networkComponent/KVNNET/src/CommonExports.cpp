// The exports that every plug-in answers alike, whatever its vendor; each plug-in library is built
// with them.

#include "Logger.h"
#include "PlusCallBack.h"
#include "SdkCommon.h"
#include "SdkExports.h"

SDK_API std::int32_t SDK_SetPrintDebugSwitch(std::int32_t value)
{
    Logger::SetPrintSwitch(value);
    return SDK_OK;
}

SDK_API std::int32_t SDK_SetRealPlayDataCallBack(std::int32_t, void*, DWORD, std::int32_t, std::int32_t)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_DownByTime(std::int32_t, std::int32_t, std::int32_t, void*, void*, void*, void*, std::int32_t,
                                    std::int32_t)
{
    return SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_DownByFile()
{
    return SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_StopDown(std::int32_t)
{
    return SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_SetMessageCallBackEx(void*, DWORD)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_SetMessCallback_V30(std::int32_t login, SdkMessCallBackV30 callback, DWORD user)
{
    if (!callback || login <= 0)
        return SDK_ERR_ARGUMENT;
    auto dispatcher = PlusCallBack::GetInstance();
    if (!dispatcher)
        return SDK_ERR_ARGUMENT;
    dispatcher->AddMessCallBackV30(login, callback, user);
    return SDK_OK;
}

SDK_API std::int32_t SDK_GetPreviewConfig(std::int32_t login, std::int32_t, void* out)
{
    return CheckLoginAndPointer(login, out);
}

SDK_API std::int32_t SDK_SetAirConditionInfo(std::int32_t w1, std::int32_t w2, std::int32_t w3)
{
    return w1 && w2 && w3 ? SDK_OK : SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_CtrlAirCondition(std::int32_t w1, std::int32_t w2)
{
    return w1 && w2 ? SDK_OK : SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_GetDVRLinkChannel(std::int32_t login, std::int32_t, std::int32_t, std::int32_t)
{
    return login < 0 ? SDK_ERR_ARGUMENT : SDK_OK;
}

SDK_API std::int32_t SDK_GetChannelCfg(std::int32_t, std::int32_t, void*, std::int32_t)
{
    return SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_RedirectDevice(std::int32_t, const char*, std::int32_t, std::int32_t)
{
    return SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_SetRevlinkCallback(void*, DWORD, std::int32_t, std::int32_t)
{
    return SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_StartReverseServer(const char*, std::int32_t, std::int32_t, std::int32_t)
{
    return SDK_ERR_ARGUMENT;
}
