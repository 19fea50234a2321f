/*
 * Declares the C interface through which a host drives a plug-in; since each plug-in offers the
 * same names, a host can treat them alike. Control starts at SDK_Init, and the login handle then
 * goes into the device, stream, talk and listen calls. Streams, playbacks and talks have handles
 * of their own, which their stop calls take instead of the login. Data and events travel the other
 * way, through callbacks that carry the user word given at registration.
 */
#pragma once
// The 62 exports every plug-in offers. Plug-ins are built with hidden visibility; only these
// carry SDK_API and leave the library.

#include "SdkTypes.h"

// C linkage keeps the names unmangled, so they can be looked up as plain text, but it also rules
// out overloads; variants therefore need names of their own, such as the _V30 ones. The attribute
// overrides the hidden default: an export declared without this macro would build and yet not be
// found by the host.
#define SDK_API extern "C" __attribute__((visibility("default")))

// The dispatcher holds a single disconnect callback with its user word for the whole process, not
// one per login.
SDK_API std::int32_t SDK_Init(SdkDisconnectCallBack disconnect, std::int32_t reserved, DWORD user);
SDK_API std::int32_t SDK_CleanUp();
SDK_API std::int32_t SDK_SetNetLevel(std::int32_t level);
SDK_API std::int32_t SDK_SetPrintDebugSwitch(std::int32_t value);
// The number is a constant of the plug-in and is also given to the devices it finds, so a host can
// match a found device to its plug-in.
SDK_API std::int32_t SDK_GetTypeNum();
SDK_API std::int32_t SDK_GetVideoHeadSize();
SDK_API std::int32_t SDK_GetLastError();

// CheckLoginAndPointer accepts 0 as a login, so a host should take only negative results as
// failure and not test the handle for truth.
SDK_API std::int32_t SDK_Login(std::int32_t hostId, const char* address, std::int32_t port, const char* user,
                               const char* password, SdkDeviceInfo* info, std::int32_t flag);
SDK_API std::int32_t SDK_Logout(std::int32_t login);
SDK_API std::int32_t SDK_GetDVRIPByResolveSvr(const char* serverAddress, std::int32_t serverPort,
                                              const char* serial, void* word4, std::int32_t word5,
                                              void* word6, std::int32_t word7);

// Here `login` comes before `hostId`, while the playback and talk starts take `hostId` first. Both
// are std::int32_t, so the compiler won't notice a swap.
SDK_API std::int32_t SDK_RealPlay(std::int32_t login, std::int32_t hostId, std::int32_t channel,
                                  SdkRealDataCallBack callback, DWORD user, std::int32_t reserved1, HWND window,
                                  std::int32_t streamType, std::int32_t reserved2);
// Differs from SDK_RealPlay only in the callback's type. AddRealPlay has a slot for each type, so
// one entry per play handle serves both exports.
SDK_API std::int32_t SDK_RealPlay_V30(std::int32_t login, std::int32_t hostId, std::int32_t channel,
                                      SdkRealDataCallBackV30 callback, DWORD user, std::int32_t reserved1,
                                      HWND window, std::int32_t streamType, std::int32_t reserved2);
SDK_API std::int32_t SDK_StopRealPlay(std::int32_t playHandle);
// The callback is untyped here, so the compiler can't check its signature; it has to be cast back
// to exactly the type the host passed before it is called.
SDK_API std::int32_t SDK_SetRealPlayDataCallBack(std::int32_t playHandle, void* callback, DWORD user,
                                                 std::int32_t reserved1, std::int32_t reserved2);
SDK_API std::int32_t SDK_MakeKeyFrame(std::int32_t login, std::int32_t channel, std::int32_t stream);
SDK_API std::int32_t SDK_CapturePicture(std::int32_t handle, const char* fileName);

// The caller owns the `records` array, and the pointer carries no size, so `maxCount` is the bound
// to keep when filling it.
SDK_API std::int32_t SDK_QueryRecordFile(std::int32_t login, std::int32_t channel, std::int32_t recordType,
                                         SdkTime* start, SdkTime* end, std::int32_t maxCount,
                                         SdkRecordFile* records, std::int32_t* count, std::int32_t queryWord,
                                         std::int32_t queryFlag, std::int32_t reserved, void* queryPointer);
SDK_API std::int32_t SDK_PlayBackByRecordFile(std::int32_t hostId, std::int32_t login, const char* record,
                                              HWND window, SdkPlayBackPosCallBack position,
                                              std::int32_t reserved, SdkPlayBackDataCallBack data, DWORD user);
SDK_API std::int32_t SDK_PlayBackByRecordFile_V30(std::int32_t hostId, std::int32_t login, const char* record,
                                                  HWND window, SdkPlayBackPosCallBackV30 position,
                                                  std::int32_t reserved, SdkPlayBackDataCallBackV30 data,
                                                  DWORD user);
// PlayBackByTimeRequest answers a null `start` or `end` with SDK_ERR_ARGUMENT and copies both
// times, so the host's structures need to last only for the call.
SDK_API std::int32_t SDK_PlayBackByTime(std::int32_t hostId, std::int32_t login, std::int32_t channel,
                                        SdkTime* start, SdkTime* end, HWND window, SdkPlayBackPosCallBack position,
                                        std::int32_t reserved, SdkPlayBackDataCallBack data, DWORD user);
SDK_API std::int32_t SDK_PlayBackByTime_V30(std::int32_t hostId, std::int32_t login, std::int32_t channel,
                                            SdkTime* start, SdkTime* end, HWND window,
                                            SdkPlayBackPosCallBackV30 position, std::int32_t reserved,
                                            SdkPlayBackDataCallBackV30 data, DWORD user);
SDK_API std::int32_t SDK_StopPlayBack(std::int32_t playbackHandle);
// The host id is needed beside the handle because GetTimePlayBack looks up the saved request by
// it; that request holds the channel, window and callbacks a restart needs.
SDK_API std::int32_t SDK_SeekPlayBack(std::int32_t hostId, std::int32_t playbackHandle, std::int32_t time,
                                      std::int32_t offset);
SDK_API std::int32_t SDK_PausePlayBack(std::int32_t playbackHandle, std::int32_t pause);
// The host finds this export by name alone, so nothing checks the parameter list at load time.
// Dropping or reordering a word, even an unused one, would shift the rest for hosts already built.
SDK_API std::int32_t SDK_DownByTime(std::int32_t w1, std::int32_t w2, std::int32_t w3, void* w4, void* w5,
                                    void* w6, void* w7, std::int32_t w8, std::int32_t w9);
SDK_API std::int32_t SDK_DownByFile();
SDK_API std::int32_t SDK_StopDown(std::int32_t downloadHandle);

// One callback serves all logins, as the dispatcher has room for a single message callback;
// SDK_SetMessCallback_V30 takes a login and registers per login instead.
SDK_API std::int32_t SDK_SetMessageCallBack(SdkMessageCallBack callback, DWORD user);
SDK_API std::int32_t SDK_SetMessageCallBackEx(void* callback, DWORD user);
SDK_API std::int32_t SDK_SetMessCallback_V30(std::int32_t login, SdkMessCallBackV30 callback, DWORD user);
SDK_API std::int32_t SDK_StartListen(std::int32_t login);
// Takes both the login and the listen handle, so the host has to keep the two together.
SDK_API std::int32_t SDK_StopListen(std::int32_t login, std::int32_t listenHandle);
SDK_API std::int32_t SDK_GetDevAlarmInfo(std::int32_t login, void* out);
SDK_API std::int32_t SDK_GetVideoDate(std::int32_t login, void* out);

SDK_API std::int32_t SDK_ApplyTalk(std::int32_t login, std::int32_t encodeType, SdkTalkFormat* format);
// RegisterTalk copies the format's words into the talk context, so later changes to the host's
// structure don't reach a running talk.
SDK_API std::int32_t SDK_StartTalk(std::int32_t hostId, std::int32_t login, std::int32_t reserved,
                                   SdkTalkFormat* format, SdkTalkDataCallBack callback, DWORD user);
SDK_API std::int32_t SDK_StopTalk(std::int32_t talkHandle);
// `length` is signed, while SendTalkFrames counts in std::size_t. A negative value has to be
// refused before the conversion, since -1 would become the largest size.
SDK_API std::int32_t SDK_SendTalkData(std::int32_t talkHandle, const char* samples, std::int32_t length);

// `command` is the host's own index, which MapCommand translates for the vendor. With a table of
// 10 entries, 0 to 9 are looked up, and both -1 and 10 give -1.
SDK_API std::int32_t SDK_PtzControl(std::int32_t login, std::int32_t channel, std::int32_t command,
                                    std::int32_t stop, std::int32_t param1, std::int32_t param2,
                                    std::int32_t param3);

SDK_API std::int32_t SDK_GetDeviceTime(std::int32_t login, std::int64_t* time);
// The 64-bit time that SDK_GetDeviceTime returns whole is passed here as two 32-bit halves, low
// half first: 5000000000 is 705032704 and 1.
SDK_API std::int32_t SDK_SetDeviceTime(std::int32_t login, DWORD timeLow, DWORD timeHigh);
SDK_API std::int32_t SDK_RebootDev(std::int32_t login);
SDK_API std::int32_t SDK_GetDevRecordState(std::int32_t login, char* buffer, std::int32_t length);
SDK_API std::int32_t SDK_GetDevDiskState(std::int32_t login, std::int32_t* allFull, std::int32_t* fault);
SDK_API std::int32_t SDK_GetDiskInfo(std::int32_t login, SdkDiskInfo* info);
SDK_API std::int32_t SDK_GetDevConfig(std::int32_t login, SdkDevConfig* config, std::int32_t reserved1,
                                      std::int32_t reserved2, std::int32_t reserved3);
SDK_API std::int32_t SDK_SetDevConfig(std::int32_t login, std::int32_t reserved, void* config);
// `out` has neither type nor length, so host and plug-in must agree on the structure behind it.
SDK_API std::int32_t SDK_GetPreviewConfig(std::int32_t login, std::int32_t reserved, void* out);
SDK_API std::int32_t SDK_GetDvrRecordConfig(std::int32_t login, std::int32_t channel, SdkRecordSchedule* outA,
                                            SdkRecordSchedule* outB, SdkRecordSchedule* outC);
SDK_API std::int32_t SDK_GetDeviceLog(std::int32_t login, SdkLogQuery* query, std::int32_t reserved1,
                                      std::int32_t reserved2, std::int32_t reserved3);
SDK_API std::int32_t SDK_ControlIOData(std::int32_t login, std::int32_t output, std::int32_t state);
SDK_API std::int32_t SDK_GetIOStateData(std::int32_t login, std::int32_t inputKind, std::int32_t* states);
SDK_API std::int32_t SDK_SetAirConditionInfo(std::int32_t w1, std::int32_t w2, std::int32_t w3);
SDK_API std::int32_t SDK_CtrlAirCondition(std::int32_t w1, std::int32_t w2);
SDK_API std::int32_t SDK_GetNetDevInfo(SdkNetDevice* devices, std::int32_t* count, std::int32_t searchMs);
SDK_API std::int32_t SDK_GetDVRLinkChannel(std::int32_t login, std::int32_t reserved1, std::int32_t reserved2,
                                           std::int32_t reserved3);
SDK_API std::int32_t SDK_SetChannelName(std::int32_t login, std::int32_t channel, const char* name);
// `length` is the full buffer size with the terminator: CopyNameOut refuses a 32-character name
// for a length of 32 and accepts it for 33.
SDK_API std::int32_t SDK_GetChannelName(std::int32_t login, std::int32_t channel, char* buffer,
                                        std::int32_t length);
// From here to the end the parameters are plain positional words; their number, order and widths
// are the contract with the host.
SDK_API std::int32_t SDK_GetChannelCfg(std::int32_t w1, std::int32_t w2, void* w3, std::int32_t w4);
SDK_API std::int32_t SDK_RedirectDevice(std::int32_t w1, const char* w2, std::int32_t w3, std::int32_t w4);
SDK_API std::int32_t SDK_SetRevlinkCallback(void* w1, DWORD w2, std::int32_t w3, std::int32_t w4);
SDK_API std::int32_t SDK_StartReverseServer(const char* w1, std::int32_t w2, std::int32_t w3, std::int32_t w4);
