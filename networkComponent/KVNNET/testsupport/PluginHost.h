#pragma once
// A host as the plug-ins meet it: it loads a plug-in library by file name and binds the 62
// exports by name, so the tests reach a plug-in only through its contract.

#include "SdkExports.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#define KVN_EXPORTS(X)                                                                                  \
    X(SDK_Init) X(SDK_CleanUp) X(SDK_SetNetLevel) X(SDK_SetPrintDebugSwitch) X(SDK_GetTypeNum)          \
    X(SDK_GetVideoHeadSize) X(SDK_GetLastError) X(SDK_Login) X(SDK_Logout) X(SDK_GetDVRIPByResolveSvr)   \
    X(SDK_RealPlay) X(SDK_RealPlay_V30) X(SDK_StopRealPlay) X(SDK_SetRealPlayDataCallBack)              \
    X(SDK_MakeKeyFrame) X(SDK_CapturePicture) X(SDK_QueryRecordFile) X(SDK_PlayBackByRecordFile)        \
    X(SDK_PlayBackByRecordFile_V30) X(SDK_PlayBackByTime) X(SDK_PlayBackByTime_V30) X(SDK_StopPlayBack) \
    X(SDK_SeekPlayBack) X(SDK_PausePlayBack) X(SDK_DownByTime) X(SDK_DownByFile) X(SDK_StopDown)        \
    X(SDK_SetMessageCallBack) X(SDK_SetMessageCallBackEx) X(SDK_SetMessCallback_V30) X(SDK_StartListen) \
    X(SDK_StopListen) X(SDK_GetDevAlarmInfo) X(SDK_GetVideoDate) X(SDK_ApplyTalk) X(SDK_StartTalk)      \
    X(SDK_StopTalk) X(SDK_SendTalkData) X(SDK_PtzControl) X(SDK_GetDeviceTime) X(SDK_SetDeviceTime)     \
    X(SDK_RebootDev) X(SDK_GetDevRecordState) X(SDK_GetDevDiskState) X(SDK_GetDiskInfo)                 \
    X(SDK_GetDevConfig) X(SDK_SetDevConfig) X(SDK_GetPreviewConfig) X(SDK_GetDvrRecordConfig)           \
    X(SDK_GetDeviceLog) X(SDK_ControlIOData) X(SDK_GetIOStateData) X(SDK_SetAirConditionInfo)           \
    X(SDK_CtrlAirCondition) X(SDK_GetNetDevInfo) X(SDK_GetDVRLinkChannel) X(SDK_SetChannelName)         \
    X(SDK_GetChannelName) X(SDK_GetChannelCfg) X(SDK_RedirectDevice) X(SDK_SetRevlinkCallback)          \
    X(SDK_StartReverseServer)

struct Plugin {
#define KVN_MEMBER(name) decltype(&::name) name = nullptr;
    KVN_EXPORTS(KVN_MEMBER)
#undef KVN_MEMBER
    void* library = nullptr;
    std::vector<std::string> missing;

    explicit Plugin(const std::string& path)
    {
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
#define KVN_BIND(name)                                                       \
    name = reinterpret_cast<decltype(name)>(dlsym(library, #name));         \
    if (!name)                                                               \
        missing.push_back(#name);
        KVN_EXPORTS(KVN_BIND)
#undef KVN_BIND
    }

    bool Loaded() const { return library && missing.empty(); }
};

constexpr int kExportCount = 62;

// The names a shared library exports in its dynamic symbol table (defined functions only).
std::vector<std::string> ExportedFunctions(const std::string& path);

// One Plugin per test program: a plug-in is loaded once, as a host would.
Plugin& LoadedPlugin(const std::string& path);

#ifdef PLUGIN_PATH
// The plug-in that this test program tests.
inline Plugin& P()
{
    return LoadedPlugin(PLUGIN_PATH);
}
#endif

// The plug-in loads with all its exports, and its library exports the 62 SDK_ functions and nothing
// else.
void ExpectOnlyTheSdkExports(const std::string& path);

// What sets a plug-in's tests apart: its stand-in, the host's words and the device it logs in to.
struct PluginTestSetup {
    std::string path;
    void (*resetVendor)();
    DWORD initUser;
    std::int32_t hostId;
    std::string address;
    std::int32_t port;
};

// Each test starts with the plug-in initialised on the virtual clock at 2024-06-01 12:00:00 UTC,
// with a fresh stand-in, an empty host record and the print switch at its default, and cleans up.
class PluginTest : public ::testing::Test {
protected:
    explicit PluginTest(PluginTestSetup setup) : setup(std::move(setup)) {}

    void SetUp() override;
    void TearDown() override;

    std::int32_t Login() { return Login(setup.hostId); }
    std::int32_t Login(std::int32_t hostId);

private:
    PluginTestSetup setup;
};

// What the host's callbacks heard, in order, from whatever thread they were called on.
struct HostEvent {
    std::string what;
    std::vector<std::int64_t> words;
    std::vector<std::uint8_t> bytes;
};

namespace host {
void Clear();
std::vector<HostEvent> Events(const std::string& what = {});
std::size_t Count(const std::string& what);

void OnDisconnect(std::int32_t hostId, SdkMessCallBackV30 v30, DWORD user);
void OnMessage(std::int32_t type, std::int32_t hostId, char* buffer, DWORD length, std::int32_t zero, DWORD user);
void OnMessV30(std::int32_t nine, char* buffer, DWORD user);
void OnRealData(std::int32_t hostId, DWORD kind, BYTE* buffer, DWORD length, DWORD streamUser, DWORD user);
void OnRealDataV30(std::int32_t two, SdkStreamDesc* stream, DWORD user);
void OnPlayData(std::int32_t hostId, DWORD kind, BYTE* buffer, DWORD length, DWORD user);
void OnPlayDataV30(std::int32_t three, SdkStreamDesc* stream, DWORD user);
void OnPlayPos(std::int32_t hostId, DWORD total, DWORD position, DWORD user);
void OnPlayPosV30(std::int32_t four, SdkPosDesc* position, DWORD user);
void OnTalkData(std::int32_t hostId, char* buffer, DWORD length, DWORD user);
}  // namespace host

// A local SdkTime.
SdkTime MakeTime(int year, int month, int day, int hour, int minute, int second);
