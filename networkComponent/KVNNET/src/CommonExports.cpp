// The exports that two or more plug-ins answer alike, whatever their vendor; each plug-in library
// is built with them. A plug-in whose vendor answers one of the guarded ones its own way names it
// in its vela_plugin(... OWN ...) line, which defines PLUGIN_OWN_<export> and leaves the stub out.

#include "Logger.h"
#include "PlusCallBack.h"
#include "SdkCommon.h"
#include "SdkExports.h"

SDK_API std::int32_t SDK_SetPrintDebugSwitch(std::int32_t value)
{
    // Write prints only while the switch is 2, so storing 0, 1 or another value silences the error
    // lines. The value is not range-checked, and the call succeeds whatever it is.
    Logger::SetPrintSwitch(value);
    return SDK_OK;
}

// The callback is not kept and no argument is read, so a null pointer gets the same success as a
// real one.
SDK_API std::int32_t SDK_SetRealPlayDataCallBack(std::int32_t, void*, DWORD, std::int32_t, std::int32_t)
{
    return SDK_OK;
}

// Refuses every request without reading an argument. The caller gets an error at once and has no
// download handle to stop.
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

// Accepts the registration without storing it. Only SDK_SetMessCallback_V30, below, hands its
// callback to the dispatcher.
SDK_API std::int32_t SDK_SetMessageCallBackEx(void*, DWORD)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_SetMessCallback_V30(std::int32_t login, SdkMessCallBackV30 callback, DWORD user)
{
    // Login 0 is refused here, although SDK_GetDVRLinkChannel and other exports below accept it
    // and turn away only negative logins.
    if (!callback || login <= 0)
        return SDK_ERR_ARGUMENT;
    // GetInstance creates the dispatcher when there is none, so a host may register before
    // anything else has needed it. The shared pointer keeps the dispatcher alive for this call
    // even if another thread releases it.
    auto dispatcher = PlusCallBack::GetInstance();
    if (!dispatcher)
        return SDK_ERR_ARGUMENT;
    // The login is not looked up first. A second registration for the same login replaces both the
    // callback and the user value.
    dispatcher->AddMessCallBackV30(login, callback, user);
    return SDK_OK;
}

SDK_API std::int32_t SDK_GetPreviewConfig(std::int32_t login, std::int32_t, void* out)
{
    // The answer rests on the login and the pointer alone; the unnamed middle argument has no
    // influence.
    return CheckLoginAndPointer(login, out);
}

SDK_API std::int32_t SDK_SetAirConditionInfo(std::int32_t w1, std::int32_t w2, std::int32_t w3)
{
    // Tests for non-zero, not for positive: (1, 2, 0) is an error, while (-1, 2, 3) succeeds.
    return w1 && w2 && w3 ? SDK_OK : SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_CtrlAirCondition(std::int32_t w1, std::int32_t w2)
{
    return w1 && w2 ? SDK_OK : SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_GetDVRLinkChannel(std::int32_t login, std::int32_t, std::int32_t, std::int32_t)
{
    // Login 0 passes and -1 fails; the other three arguments are not examined.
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

SDK_API std::int32_t SDK_GetTypeNum()
{
    return kPluginTypeNumber;
}

#ifndef PLUGIN_OWN_SDK_SetNetLevel
// The guard and the plug-in's own definition go together. Supplying the function without defining
// the macro gives the library two definitions, and defining the macro without supplying the
// function leaves the export out.
SDK_API std::int32_t SDK_SetNetLevel(std::int32_t)
{
    return SDK_OK;
}
#endif

#ifndef PLUGIN_OWN_SDK_GetDevAlarmInfo
SDK_API std::int32_t SDK_GetDevAlarmInfo(std::int32_t login, void* out)
{
    return CheckLoginAndPointer(login, out);
}
#endif

#ifndef PLUGIN_OWN_SDK_GetVideoDate
SDK_API std::int32_t SDK_GetVideoDate(std::int32_t login, void* out)
{
    return CheckLoginAndPointer(login, out);
}
#endif

#ifndef PLUGIN_OWN_SDK_SetDevConfig
SDK_API std::int32_t SDK_SetDevConfig(std::int32_t login, std::int32_t, void* config)
{
    return CheckLoginAndPointer(login, config);
}
#endif

#ifndef PLUGIN_OWN_SDK_GetDeviceLog
SDK_API std::int32_t SDK_GetDeviceLog(std::int32_t login, SdkLogQuery* query, std::int32_t, std::int32_t, std::int32_t)
{
    return CheckLoginAndPointer(login, query);
}
#endif

#ifndef PLUGIN_OWN_SDK_ApplyTalk
SDK_API std::int32_t SDK_ApplyTalk(std::int32_t, std::int32_t encodeType, SdkTalkFormat*)
{
    // Returns the caller's own encodeType in place of a status, so a request for 2 is answered
    // with 2. The format record is left as the caller passed it.
    return encodeType;
}
#endif

#ifndef PLUGIN_OWN_SDK_GetDevRecordState
SDK_API std::int32_t SDK_GetDevRecordState(std::int32_t, char*, std::int32_t)
{
    // The buffer is neither read nor written, so it holds after the call what it held before.
    return SDK_OK;
}
#endif

#ifndef PLUGIN_OWN_SDK_GetDvrRecordConfig
SDK_API std::int32_t SDK_GetDvrRecordConfig(std::int32_t login, std::int32_t, SdkRecordSchedule* outA,
                                            SdkRecordSchedule* outB, SdkRecordSchedule* outC)
{
    // All three schedules are required, even if the caller wants one. They are only tested for
    // null here, not filled in.
    return login >= 0 && outA && outB && outC ? SDK_OK : SDK_ERR_ARGUMENT;
}
#endif

#ifndef PLUGIN_OWN_SDK_SetDeviceTime
SDK_API std::int32_t SDK_SetDeviceTime(std::int32_t, DWORD, DWORD)
{
    return SDK_OK;
}
#endif

#ifndef PLUGIN_OWN_SDK_RebootDev
SDK_API std::int32_t SDK_RebootDev(std::int32_t)
{
    return SDK_OK;
}
#endif

#ifndef PLUGIN_OWN_SDK_GetDevDiskState
SDK_API std::int32_t SDK_GetDevDiskState(std::int32_t, std::int32_t*, std::int32_t*)
{
    // Both output pointers are ignored, so null is accepted and the caller's variables keep their
    // values.
    return SDK_OK;
}
#endif

#ifndef PLUGIN_OWN_SDK_GetDiskInfo
SDK_API std::int32_t SDK_GetDiskInfo(std::int32_t login, SdkDiskInfo* info)
{
    return CheckLoginAndPointer(login, info);
}
#endif

#ifndef PLUGIN_OWN_SDK_GetDevConfig
SDK_API std::int32_t SDK_GetDevConfig(std::int32_t login, SdkDevConfig* config, std::int32_t, std::int32_t,
                                      std::int32_t)
{
    return CheckLoginAndPointer(login, config);
}
#endif

#ifndef PLUGIN_OWN_SDK_ControlIOData
SDK_API std::int32_t SDK_ControlIOData(std::int32_t login, std::int32_t output, std::int32_t)
{
    // Zero is a valid login and a valid output: (0, 0) succeeds and (0, -1) fails. The third
    // argument is not checked.
    return login < 0 || output < 0 ? SDK_ERR_ARGUMENT : SDK_OK;
}
#endif

#ifndef PLUGIN_OWN_SDK_GetIOStateData
SDK_API std::int32_t SDK_GetIOStateData(std::int32_t login, std::int32_t inputKind, std::int32_t* states)
{
    return login >= 0 && inputKind >= 0 && states ? SDK_OK : SDK_ERR_ARGUMENT;
}
#endif

#ifndef PLUGIN_OWN_SDK_CapturePicture
SDK_API std::int32_t SDK_CapturePicture(std::int32_t handle, const char* fileName)
{
    return handle >= 0 && fileName ? SDK_OK : SDK_ERR_ARGUMENT;
}
#endif

#ifndef PLUGIN_OWN_SDK_GetDVRIPByResolveSvr
SDK_API std::int32_t SDK_GetDVRIPByResolveSvr(const char*, std::int32_t, const char*, void*, std::int32_t, void*,
                                              std::int32_t)
{
    // Fails with a code of its own, so the caller can tell an address that was not resolved from a
    // bad argument.
    return SDK_ERR_RESOLVE_FAILED;
}
#endif

#ifndef PLUGIN_OWN_SDK_GetDeviceTime
SDK_API std::int32_t SDK_GetDeviceTime(std::int32_t, std::int64_t*)
{
    return SDK_OK;
}
#endif

#ifndef PLUGIN_OWN_SDK_GetNetDevInfo
SDK_API std::int32_t SDK_GetNetDevInfo(SdkNetDevice*, std::int32_t*, std::int32_t)
{
    // The count is not written, so a caller that reads it afterwards sees the value it put there.
    return SDK_OK;
}
#endif
