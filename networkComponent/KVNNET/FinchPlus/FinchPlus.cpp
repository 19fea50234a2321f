// The SDK_* interface over the DVR network SDK (plug-in type 14). The only plug-in that expires
// alarm states (the dispatcher's thread) and that hands frames over with the vendor's frame block.

#include "Logger.h"
#include "PlusCallBack.h"
#include "SdkCommon.h"
#include "SdkExports.h"
#include "vendor/FinchDev.h"
#include "win/Handles.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

// SDK_GetNetDevInfo puts this number on each device it reports.
const std::int32_t kPluginTypeNumber = 14;

namespace {

constexpr std::int32_t kHeadSize = 40;
// Bytes set in front of each media frame; a host has to skip this many to reach the picture data.
constexpr std::size_t kFrameInfoSize = sizeof(FinchDevFrameInfo);
// Sizes the array for a network search and also caps the number of entries read from it.
constexpr std::int32_t kMaxLanEntries = 1000;
// Must not exceed the vendor's name field: SDK_SetChannelName lets names of up to 131 bytes
// through and copies them there with a plain memcpy.
constexpr std::size_t kChannelNameField = 132;

int LastError()
{
    return static_cast<int>(FinchDev_GetLastError());
}

// Turns a missing message into an empty text, because the result goes straight to %s in the log
// calls.
const char* ErrorText()
{
    const char* text = FinchDev_GetErrorMessage(nullptr);
    return text ? text : "";
}

// Vendor dates count months from 0 and years from 1900, so March 2024 becomes month 2 and year
// 124. FromVendorDate undoes exactly this; change the two together.
FinchDevDate ToVendorDate(const SdkTime& time)
{
    FinchDevDate date{};
    date.second = static_cast<std::uint8_t>(time.second);
    date.minute = static_cast<std::uint8_t>(time.minute);
    date.hour = static_cast<std::uint8_t>(time.hour);
    date.day = static_cast<std::uint8_t>(time.day);
    date.month = static_cast<std::uint8_t>(time.month - 1);
    date.year = static_cast<std::uint16_t>(time.year - 1900);
    return date;
}

// Fills the six date and time fields and leaves the size field of the target as it was.
void FromVendorDate(const FinchDevDate& date, SdkTime* time)
{
    time->year = date.year + 1900;
    time->month = date.month + 1;
    time->day = date.day;
    time->hour = date.hour;
    time->minute = date.minute;
    time->second = date.second;
}

// Frame kind 5 is the stream header, 1 a media frame that goes out behind the vendor's frame block.
template <class Dispatch>
void ForwardFrame(const FinchDevFrameInfo& info, BYTE* data, Dispatch dispatch)
{
    // Frames of other types are dropped without a call.
    if (info.frameType == FINCHDEV_FRAME_HEADER) {
        dispatch(SDK_STREAM_HEADER, data, info.length);
    } else if (info.frameType == FINCHDEV_FRAME_VIDEO) {
        // The joined buffer lives only until dispatch returns, so a receiver that wants to keep
        // the frame has to copy it.
        std::vector<BYTE> framed(info.length + kFrameInfoSize);
        std::memcpy(framed.data(), &info, kFrameInfoSize);
        // If a length comes without data, the frame keeps its full size and the part behind the
        // block stays zero.
        if (info.length && data)
            std::memcpy(framed.data() + kFrameInfoSize, data, info.length);
        dispatch(SDK_STREAM_DATA, framed.data(), static_cast<DWORD>(framed.size()));
    }
}

// A frame can still arrive after SDK_CleanUp has released the dispatcher; Existing then gives null
// and the frame is dropped.
void OnVendorLiveData(std::int32_t handle, FinchDevFrameInfo info, BYTE* data, DWORD user)
{
    auto dispatcher = PlusCallBack::Existing();
    if (!dispatcher)
        return;
    ForwardFrame(info, data, [&](DWORD kind, BYTE* buffer, DWORD length) {
        dispatcher->OnRealData(handle, kind, buffer, length, user);
    });
}

// The vendor's user value is not passed on: the dispatcher got the host's own at AddPlayBack and
// is given only the handle here.
void OnVendorPlayBackData(std::int32_t handle, FinchDevFrameInfo info, BYTE* data, DWORD)
{
    auto dispatcher = PlusCallBack::Existing();
    if (!dispatcher)
        return;
    ForwardFrame(info, data, [&](DWORD kind, BYTE* buffer, DWORD length) {
        dispatcher->OnPlayBackData(handle, kind, buffer, length);
    });
}

// One row tells OnDvrMessage how a vendor alarm is translated and where its state byte lies.
struct AlarmMapping {
    std::int32_t vendorType;
    std::int32_t hostType;
    int stateByte;  // offset in the alarm block; -1: the byte 1
    // True if the state is also stored through UpdateAlarmState; otherwise the alarm is only
    // passed on to the host.
    bool recorded;
};

// The offsets 8 and 12 must stay inside FinchDevAlarmBlock, because OnDvrMessage checks the length
// against that size and nothing more. A vendor type without a row is only logged.
constexpr AlarmMapping kAlarmMappings[] = {
    {FINCHDEV_ALARM_MOTION, SDK_ALARM_MOTION, 8, true},
    {FINCHDEV_ALARM_VIDEO_LOSS, SDK_ALARM_VIDEO_LOSS, 8, true},
    {FINCHDEV_ALARM_TAMPER, SDK_ALARM_TAMPER, 8, true},
    {FINCHDEV_ALARM_DISK_FULL, SDK_ALARM_DISK_FULL, -1, true},
    {FINCHDEV_ALARM_SHELTER, SDK_ALARM_FINCH_EXTRA, 12, false},
    {FINCHDEV_ALARM_DISK_ERROR, SDK_ALARM_DISK_ERROR, 12, true},
};

BOOL OnDvrMessage(std::int32_t messageKind, std::int32_t login, char* block, DWORD length, DWORD)
{
    // Messages of other kinds are answered with 1 and not looked at; only kind 0 carries an alarm
    // block.
    if (messageKind != 0)
        return 1;
    if (!block || length < sizeof(FinchDevAlarmBlock))
        return 0;
    FinchDevAlarmBlock alarm;
    // Copied to a local because a char pointer gives no promise of the alignment that the struct
    // needs.
    std::memcpy(&alarm, block, sizeof alarm);
    for (const AlarmMapping& mapping : kAlarmMappings) {
        if (mapping.vendorType != alarm.type)
            continue;
        char state;
        // This alarm has no state byte in its block, so its arrival alone counts as the state 1.
        if (mapping.stateByte < 0) {
            state = 1;
            KVN_LOG(LOG_DEBUG, "disk full alarm!");
        } else {
            state = block[mapping.stateByte];
        }
        auto dispatcher = PlusCallBack::Existing();
        if (!dispatcher)
            return 0;
        // The state is stored before the host hears of the alarm, so the dispatcher already knows
        // it while OnAlarm runs.
        if (mapping.recorded)
            dispatcher->UpdateAlarmState(login, mapping.hostType, &state, 1);
        return dispatcher->OnAlarm(mapping.hostType, login, &state, 1) ? 1 : 0;
    }
    // The number serves the log line only; neither 14 nor 0 is reported to the host.
    std::int32_t hostType = alarm.type == FINCHDEV_ALARM_OTHER ? 14 : 0;
    KVN_LOG(LOG_WARN, "OnMessage receive alarm message, dwAlarmType = %d, it's not handled.", hostType);
    return 0;
}

// Shared body of both SDK_RealPlay forms: each passes its own callback and null for the other. The
// result is the vendor's handle, 0 or above, or an error code.
std::int32_t RealPlay(std::int32_t login, std::int32_t hostId, std::int32_t channel, SdkRealDataCallBack callback,
                      SdkRealDataCallBackV30 callbackV30, DWORD user, HWND window, std::int32_t streamType)
{
    std::uint32_t windowHandle = PtrToHandle32(window);
    // Stream types other than 0 and 1 fall back to 0, so a 2 from the host starts stream 0.
    FinchDevLiveBlock block{channel, streamType == 0 || streamType == 1 ? streamType : 0, windowHandle};
    std::int32_t handle = FinchDev_StartLive(login, &block, &OnVendorLiveData, user);
    // The 32-bit handle is needed only while FinchDev_StartLive runs. It is released before the
    // result is tested, so that the failure path does not keep it.
    ReleaseHandle32(windowHandle);
    if (handle < 0) {
        KVN_LOG(LOG_ERROR, "NET_SDK_LivePlay fail, loginHandle = %d, ret = %d, error = %d, msg = %s", login, handle,
                LastError(), ErrorText());
        return SDK_ERR_REALPLAY_FAILED;
    }
    // Registered after the start because the dispatcher finds a stream by the vendor's handle,
    // which exists only from here on.
    PlusCallBack::GetInstance()->AddRealPlay(hostId, handle, callback, callbackV30, user);
    return handle;
}

// Starts one channel from a filled request. Both by-time exports reach it through
// PlayBackByTimeRequest, and SDK_SeekPlayBack calls it directly with a changed start time.
std::int32_t PlayBackByTime(const TimePlayBackRequest& request)
{
    FinchDevDate start = ToVendorDate(request.start);
    FinchDevDate end = ToVendorDate(request.end);
    std::int32_t channel = request.channel;
    HWND window = request.window;
    // The vendor takes arrays of channels and windows; the count 1 says that each local variable
    // is an array of one.
    std::int32_t handle = FinchDev_PlaybackByTime(request.login, &channel, 1, &start, &end, &window);
    if (handle < 0) {
        KVN_LOG(LOG_ERROR, "NET_SDK_PlayBackByTime fail, loginHandle = %d, error = %d, msg = %s", request.login,
                LastError(), ErrorText());
        return SDK_ERR_PLAYBACK_FAILED;
    }
    // Registered only once the vendor takes the callback: the host gets no handle for a refused
    // playback, so neither the device nor the dispatcher may keep it.
    if (!FinchDev_SetPlaybackDataCallback(handle, &OnVendorPlayBackData, request.user)) {
        KVN_LOG(LOG_ERROR, "NET_SDK_SetPlayDataCallBack fail, playbackHandle = %d, error = %d, msg = %s", handle,
                LastError(), ErrorText());
        FinchDev_StopPlayback(handle);
        return SDK_ERR_PLAYDATA_CALLBACK_FAILED;
    }
    auto dispatcher = PlusCallBack::GetInstance();
    dispatcher->AddPlayBack(request.hostId, handle, request.position, request.data, request.user,
                            request.positionV30, request.dataV30);
    // Kept with its callbacks and end time, so that SDK_SeekPlayBack can fetch it by host id and
    // start the same playback at another time.
    TimePlayBackRequest saved = request;
    saved.playbackHandle = handle;
    dispatcher->SaveTimePlayBack(saved);
    return handle;
}

// Indexed by the host's command number: command 1 gives the vendor code 3, and command 9 gives 12.
// The position of an entry is its meaning, so none may be inserted or removed in the middle.
constexpr std::int32_t kPtzCommands[23] = {-1, 3,  4,  1,  2,  5,  6,  7,  8,  12, 11, 9,
                                           10, 13, 14, 16, 15, 17, 22, -1, -1, 240, -1};

// The decimal digits of a version text, read over all but its last two characters.
std::int32_t VersionNumber(const char* text, std::size_t space)
{
    std::size_t length = BoundedLength(text, space);
    std::int64_t value = 0;
    for (std::size_t i = 0; i + 2 < length; ++i) {
        // Further digits are skipped once the value reaches INT32_MAX / 10 = 214748364, so the
        // result stays within 32 bits. The cast is needed because isdigit is undefined for
        // negative characters.
        if (std::isdigit(static_cast<unsigned char>(text[i])) && value < INT32_MAX / 10)
            value = value * 10 + (text[i] - '0');
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

SDK_API std::int32_t SDK_Init(SdkDisconnectCallBack disconnect, std::int32_t, DWORD user)
{
    Logger::GetInstance()->SetLevel(LOG_ERROR);
    // The dispatcher has the host's callback before the vendor library starts, and it stays set if
    // that start fails.
    PlusCallBack::GetInstance()->SetDisconnectCallBack(disconnect, user);
    if (!FinchDev_Init()) {
        KVN_LOG(LOG_ERROR, "NET_SDK_Init fail, error = %d, msg = %s", LastError(), ErrorText());
        return SDK_ERR_INIT_FAILED;
    }
    return SDK_OK;
}

SDK_API std::int32_t SDK_CleanUp()
{
    std::int32_t result = SDK_OK;
    // The vendor library goes down before the dispatcher that its callbacks use. A failure here
    // only changes the result: the dispatcher is stopped and released either way.
    if (!FinchDev_Cleanup()) {
        KVN_LOG(LOG_ERROR, "NET_SDK_Cleanup fail, error = %d, msg = %s", LastError(), ErrorText());
        result = SDK_ERR_CLEANUP_FAILED;
    }
    // Asks for an existing dispatcher, so a clean-up without an earlier SDK_Init has nothing to
    // stop.
    if (auto dispatcher = PlusCallBack::Existing())
        dispatcher->Stop();
    PlusCallBack::Release();
    return result;
}

SDK_API std::int32_t SDK_GetVideoHeadSize()
{
    return kHeadSize;
}

SDK_API std::int32_t SDK_GetLastError()
{
    return LastError();
}

// Returns the vendor's login handle, 0 or above, which the other calls take as login, or an error
// code.
SDK_API std::int32_t SDK_Login(std::int32_t hostId, const char* address, std::int32_t port, const char* user,
                               const char* password, SdkDeviceInfo* info, std::int32_t)
{
    if (!address || !user || !password)
        return SDK_ERR_ARGUMENT;
    FinchDevDeviceBlock device{};
    std::int32_t handle = FinchDev_Login(address, static_cast<std::uint16_t>(port), user, password, &device);
    if (handle < 0) {
        // Read once, so that the tests and the log line below use the same value.
        int error = LastError();
        // The errors 1 and 50 have result codes of their own; all others share
        // SDK_ERR_LOGIN_FAILED.
        if (error == 1) {
            KVN_LOG(LOG_ERROR, "Username or password fail, ret = %d, error = %d, msg = %s", handle, error, ErrorText());
            return SDK_ERR_LOGIN_1;
        }
        if (error == 50) {
            KVN_LOG(LOG_ERROR, "NET_SDK_Login fail, error = %d, str = %s", error, ErrorText());
            return SDK_ERR_LOGIN_2;
        }
        KVN_LOG(LOG_ERROR, "NET_SDK_Login fail, ret = %d, error = %d, msg = %s", handle, error, ErrorText());
        return SDK_ERR_LOGIN_FAILED;
    }
    // The host may pass null if it does not need the counts. Index 2 is not written and keeps the
    // caller's value.
    if (info) {
        info->size = sizeof(SdkDeviceInfo);
        info->counts[0] = device.videoInputs;
        info->counts[1] = device.audioInputs;
        info->counts[3] = device.alarmInputs;
        info->counts[4] = device.alarmOutputs;
    }
    // Only a successful login is registered; SDK_Logout takes the entry out again.
    RegisterLogin(hostId, address, port, handle);
    return handle;
}

SDK_API std::int32_t SDK_Logout(std::int32_t login)
{
    // A refused logout returns before RemoveLogin, so the login stays registered and the host can
    // try again.
    if (!FinchDev_Logout(login)) {
        KVN_LOG(LOG_ERROR, "NET_SDK_Logout fail, loginHandle = %d, error = %d, msg = %s", login, LastError(),
                ErrorText());
        return SDK_ERR_LOGOUT_FAILED;
    }
    PlusCallBack::GetInstance()->RemoveLogin(login);
    return SDK_OK;
}

SDK_API std::int32_t SDK_GetDVRIPByResolveSvr(const char*, std::int32_t, const char*, void*, std::int32_t, void*,
                                              std::int32_t)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_RealPlay(std::int32_t login, std::int32_t hostId, std::int32_t channel,
                                  SdkRealDataCallBack callback, DWORD user, std::int32_t, HWND window,
                                  std::int32_t streamType, std::int32_t)
{
    return RealPlay(login, hostId, channel, callback, nullptr, user, window, streamType);
}

SDK_API std::int32_t SDK_RealPlay_V30(std::int32_t login, std::int32_t hostId, std::int32_t channel,
                                      SdkRealDataCallBackV30 callback, DWORD user, std::int32_t, HWND window,
                                      std::int32_t streamType, std::int32_t)
{
    return RealPlay(login, hostId, channel, nullptr, callback, user, window, streamType);
}

SDK_API std::int32_t SDK_StopRealPlay(std::int32_t playHandle)
{
    if (FinchDev_StopLive(playHandle))
        return SDK_OK;
    KVN_LOG(LOG_ERROR, "NET_SDK_StopLivePlay fail, realplayHandle = %d, error = %d, msg = %s", playHandle, LastError(),
            ErrorText());
    return SDK_ERR_STOP_REALPLAY_FAILED;
}

SDK_API std::int32_t SDK_MakeKeyFrame(std::int32_t login, std::int32_t channel, std::int32_t)
{
    if (FinchDev_MakeKeyFrame(login, channel))
        return SDK_OK;
    KVN_LOG(LOG_ERROR, "NET_SDK_MakeKeyFrame fail, channel = %d, error = %d, msg = %s", channel, LastError(),
            ErrorText());
    return SDK_ERR_KEYFRAME_FAILED;
}

SDK_API std::int32_t SDK_CapturePicture(std::int32_t handle, const char* fileName)
{
    if (handle < 0 || !fileName)
        return SDK_ERR_ARGUMENT;
    // A picture the vendor refuses gives the same code as a bad argument, and nothing is logged.
    return FinchDev_CapturePicture(handle, fileName) ? SDK_OK : SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_QueryRecordFile(std::int32_t login, std::int32_t channel, std::int32_t, SdkTime* start,
                                         SdkTime* end, std::int32_t maxCount, SdkRecordFile* records,
                                         std::int32_t* count, std::int32_t, std::int32_t, std::int32_t, void*)
{
    // The array behind records must hold maxCount entries, as that is the only limit on what is
    // written to it.
    if (!start || !end || !records || !count || maxCount <= 0)
        return SDK_ERR_ARGUMENT;
    FinchDevDate from = ToVendorDate(*start);
    FinchDevDate to = ToVendorDate(*end);
    std::int32_t find = FinchDev_FindRecords(login, channel, &from, &to);
    if (find < 0) {
        KVN_LOG(LOG_ERROR, "NET_SDK_FindFile fail, lChannelID = %d, error = %d, msg = %s", channel, LastError(),
                ErrorText());
        return SDK_ERR_QUERY_FAILED;
    }
    std::vector<FinchDevRecordEntry> entries;
    FinchDevRecordEntry entry{};
    // The size is tested first, so that no further entry is fetched once the limit is reached.
    while (static_cast<std::int32_t>(entries.size()) < maxCount &&
           FinchDev_FindNextRecord(find, &entry) == FINCHDEV_FIND_FOUND)
        entries.push_back(entry);
    // The search is closed before the entries are converted. A failed close is only logged,
    // because the entries read so far remain valid.
    if (!FinchDev_FindClose(find)) {
        KVN_LOG(LOG_ERROR, "NET_SDK_FindClose fail, lFindHandle = %d, error = %d, msg = %s", find, LastError(),
                ErrorText());
    }
    *count = static_cast<std::int32_t>(entries.size());
    // An empty search skips this loop and returns SDK_OK with a count of 0.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SdkRecordFile& r = records[i];
        const FinchDevRecordEntry& e = entries[i];
        r.size = sizeof(SdkRecordFile);
        r.channel = channel;
        // Vendor type 4 becomes 2, type 8 becomes 1, and all others become 4.
        r.recordType = e.type == 4 ? 2 : e.type == 8 ? 1 : 4;
        r.fileLength = 0;
        FromVendorDate(e.start, &r.start);
        FromVendorDate(e.end, &r.end);
        // A time-range text only where the host's record already carries a text; nothing reads it back.
        if (BoundedLength(r.recordText, sizeof r.recordText) > 0) {
            // Built from the converted dates above, so months and years are the host's. The usual
            // text takes 19 + 3 + 19 = 41 characters; the limit 127 requires a field of at least
            // that many bytes.
            std::snprintf(r.recordText, 127, "%04d_%02d_%02d %02d:%02d:%02d ~ %04d_%02d_%02d %02d:%02d:%02d",
                          r.start.year, r.start.month, r.start.day, r.start.hour, r.start.minute, r.start.second,
                          r.end.year, r.end.month, r.end.day, r.end.hour, r.end.minute, r.end.second);
        }
    }
    return SDK_OK;
}

// Playback works by time only, so both by-file forms always refuse.
SDK_API std::int32_t SDK_PlayBackByRecordFile(std::int32_t, std::int32_t, const char*, HWND, SdkPlayBackPosCallBack,
                                              std::int32_t, SdkPlayBackDataCallBack, DWORD)
{
    return SDK_ERR_PLAYBACK_FAILED;
}

SDK_API std::int32_t SDK_PlayBackByRecordFile_V30(std::int32_t, std::int32_t, const char*, HWND,
                                                  SdkPlayBackPosCallBackV30, std::int32_t,
                                                  SdkPlayBackDataCallBackV30, DWORD)
{
    return SDK_ERR_PLAYBACK_FAILED;
}

SDK_API std::int32_t SDK_PlayBackByTime(std::int32_t hostId, std::int32_t login, std::int32_t channel,
                                        SdkTime* start, SdkTime* end, HWND window, SdkPlayBackPosCallBack position,
                                        std::int32_t, SdkPlayBackDataCallBack data, DWORD user)
{
    // PlayBackByTimeRequest gets PlayBackByTime as the function that does the start. This form
    // leaves the V30 callbacks null, and the V30 form leaves the plain ones null.
    return PlayBackByTimeRequest(&PlayBackByTime, hostId, login, channel, start, end, window, user, position, data,
                                 nullptr, nullptr);
}

SDK_API std::int32_t SDK_PlayBackByTime_V30(std::int32_t hostId, std::int32_t login, std::int32_t channel,
                                            SdkTime* start, SdkTime* end, HWND window,
                                            SdkPlayBackPosCallBackV30 position, std::int32_t,
                                            SdkPlayBackDataCallBackV30 data, DWORD user)
{
    return PlayBackByTimeRequest(&PlayBackByTime, hostId, login, channel, start, end, window, user, nullptr, nullptr,
                                 position, data);
}

SDK_API std::int32_t SDK_StopPlayBack(std::int32_t playbackHandle)
{
    if (FinchDev_StopPlayback(playbackHandle))
        return SDK_OK;
    KVN_LOG(LOG_ERROR, "NET_SDK_StopPlayBack fail, playbackHandle = %d, error = %d, msg = %s", playbackHandle,
            LastError(), ErrorText());
    return SDK_ERR_STOP_PLAYBACK_FAILED;
}

// Only a jump to an absolute time is carried out. With time 0 and offset 0 the current handle
// comes back unchanged, an offset together with a positive time is SDK_ERR_NOT_ADAPTED, and an
// offset alone is SDK_ERR_SEEK_FAILED.
SDK_API std::int32_t SDK_SeekPlayBack(std::int32_t hostId, std::int32_t playbackHandle, std::int32_t time,
                                      std::int32_t offset)
{
    // For both arguments -1 means "not given" and is treated as 0, so (500, -1) is a jump to
    // second 500.
    if (time == -1)
        time = 0;
    if (offset == -1)
        offset = 0;
    if (time > 0 && offset == 0) {
        // The jump is a stop and a new start, so the host has to go on with the returned handle in
        // place of the old one.
        SDK_StopPlayBack(playbackHandle);
        // Only the start time of the saved request is replaced; end, window and callbacks stay as
        // in the first call.
        TimePlayBackRequest request = PlusCallBack::GetInstance()->GetTimePlayBack(hostId);
        if (!SecondsToSdkTime(time, &request.start))
            return SDK_ERR_SEEK_FAILED;
        return PlayBackByTime(request);
    }
    if (time > 0)
        return SDK_ERR_NOT_ADAPTED;
    if (time == 0 && offset == 0)
        return playbackHandle;
    return SDK_ERR_SEEK_FAILED;
}

SDK_API std::int32_t SDK_PausePlayBack(std::int32_t playbackHandle, std::int32_t pause)
{
    // Any value but 0 pauses, and 0 resumes.
    std::int32_t code = pause ? FINCHDEV_PLAY_PAUSE : FINCHDEV_PLAY_RESUME;
    std::int32_t out = 0;
    if (FinchDev_PlaybackControl(playbackHandle, code, 0, &out))
        return SDK_OK;
    KVN_LOG(LOG_ERROR, "NET_SDK_PlayBackControl %s fail, playbackHandle = %d, error = %d, msg = %s",
            pause ? "pause" : "restart", playbackHandle, LastError(), ErrorText());
    return SDK_ERR_PAUSE_FAILED;
}

SDK_API std::int32_t SDK_SetMessageCallBack(SdkMessageCallBack callback, DWORD user)
{
    // The vendor is given OnDvrMessage and not the host's callback; alarms reach the host through
    // the dispatcher.
    if (!FinchDev_SetMessageCallback(&OnDvrMessage, user)) {
        KVN_LOG(LOG_ERROR, "NET_SDK_SetDVRMessageCallBack fail, error = %d, msg = %s", LastError(), ErrorText());
        return SDK_ERR_SETUP_FAILED;
    }
    auto dispatcher = PlusCallBack::GetInstance();
    // Starts the dispatcher's thread, which expires alarm states. Nothing else here starts it, and
    // SDK_CleanUp stops it.
    dispatcher->Start();
    dispatcher->SetMessageCallBack(callback, user);
    return SDK_OK;
}

SDK_API std::int32_t SDK_StartListen(std::int32_t login)
{
    std::int32_t handle = FinchDev_OpenAlarmChannel(login);
    // The host has to keep this handle, because SDK_StopListen closes the channel by it and
    // ignores the login.
    if (handle >= 0)
        return handle;
    KVN_LOG(LOG_ERROR, "NET_SDK_SetupAlarmChan fail, error = %d, msg = %s", LastError(), ErrorText());
    return SDK_ERR_SETUP_ALARM_FAILED;
}

SDK_API std::int32_t SDK_StopListen(std::int32_t, std::int32_t listenHandle)
{
    return FinchDev_CloseAlarmChannel(listenHandle) ? SDK_OK : SDK_ERR_CLOSE_ALARM_FAILED;
}

SDK_API std::int32_t SDK_GetDevAlarmInfo(std::int32_t, void*)
{
    return SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_GetVideoDate(std::int32_t, void*)
{
    return SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_StartTalk(std::int32_t hostId, std::int32_t login, std::int32_t, SdkTalkFormat* format,
                                   SdkTalkDataCallBack callback, DWORD user)
{
    // Checked before the vendor call because RegisterTalk below dereferences the format.
    if (!format)
        return SDK_ERR_ARGUMENT;
    std::int32_t handle = FinchDev_StartVoice(login, FALSE, &ForwardVendorTalkData, user);
    if (handle < 0) {
        KVN_LOG(LOG_ERROR, "NET_SDK_StartVoiceCom_MR fail, error = %d, msg = %s", LastError(), ErrorText());
        return SDK_ERR_START_TALK_FAILED;
    }
    // The talk is known by its vendor handle, so it can be registered only after the start
    // succeeded.
    RegisterTalk(hostId, handle, *format, callback, user);
    return handle;
}

SDK_API std::int32_t SDK_StopTalk(std::int32_t talkHandle)
{
    // Removed first, so that sound arriving while the vendor closes the talk finds no context. It
    // is gone even if the stop then fails.
    PlusCallBack::GetInstance()->RemoveTalkContext(talkHandle);
    if (FinchDev_StopVoice(talkHandle))
        return SDK_OK;
    KVN_LOG(LOG_ERROR, "NET_SDK_StopVoiceCom fail, talkHandle = %d, error = %d, msg = %s", talkHandle, LastError(),
            ErrorText());
    return SDK_ERR_STOP_TALK_FAILED;
}

SDK_API std::int32_t SDK_SendTalkData(std::int32_t talkHandle, const char* samples, std::int32_t length)
{
    if (!samples || length < 0)
        return SDK_ERR_ARGUMENT;
    // Success is the number of bytes handed over and not SDK_OK, so a host has to test for a
    // negative result.
    if (FinchDev_SendVoice(talkHandle, samples, static_cast<DWORD>(length)))
        return length;
    KVN_LOG(LOG_ERROR, "NET_SDK_VoiceComSendData fail, talkHandle = %d, error = %d, msg = %s", talkHandle,
            LastError(), ErrorText());
    return SDK_ERR_SEND_TALK_FAILED;
}

SDK_API std::int32_t SDK_PtzControl(std::int32_t login, std::int32_t channel, std::int32_t command, std::int32_t stop,
                                    std::int32_t param1, std::int32_t param2, std::int32_t param3)
{
    std::int32_t vendorCommand = 0;
    BOOL done;
    // Only the low byte of stop counts: 1 stops, while 0x100 is taken as a start. A stop sends the
    // vendor command 0, whatever command the host names.
    if (stop & 0xFF) {
        done = FinchDev_PtzControl(login, channel, 0, param1);
    } else {
        vendorCommand = MapCommand(kPtzCommands, command);
        // Commands 9 to 14 take their value from param2 and not from param1: command 9 with param2
        // = 5 sends the vendor code 12 with 5. Command 1 sends code 3 with param1.
        if (command >= 9 && command <= 14)
            done = FinchDev_PtzControl(login, channel, vendorCommand, param2);
        else if (command >= 15 && command <= 17)
            done = FinchDev_PtzPreset(login, channel, vendorCommand, param2);
        else if (command == 19)
            done = FinchDev_PtzCruise(login, channel, vendorCommand, param1);
        else
            done = FinchDev_PtzControl(login, channel, vendorCommand, param1);
    }
    if (done)
        return SDK_OK;
    // The logged command is the vendor's code, so a failed stop shows 0. The third parameter is
    // used nowhere but in this line.
    KVN_LOG(LOG_WARN,
            "NET_SDK_PTZControl fail, error = %d, loginHandle = %d, channelId = %d, command = %d, param1 = %d, "
            "param2 = %d, param3 = %d",
            LastError(), login, channel, vendorCommand, param1, param2, param3);
    return SDK_ERR_PTZ_FAILED;
}

SDK_API std::int32_t SDK_SetDeviceTime(std::int32_t login, DWORD timeLow, DWORD)
{
    // Only the low half of the time goes to the device; the high half is ignored.
    if (FinchDev_SetTime(login, timeLow))
        return SDK_OK;
    KVN_LOG(LOG_ERROR, "NET_SDK_ChangTime fail, error = %d, msg = %s", LastError(), ErrorText());
    return SDK_ERR_SET_TIME_FAILED;
}

SDK_API std::int32_t SDK_RebootDev(std::int32_t login)
{
    if (FinchDev_Reboot(login))
        return SDK_OK;
    KVN_LOG(LOG_ERROR, "NET_SDK_RebootDVR fail, error = %d, msg = %s", LastError(), ErrorText());
    return SDK_ERR_REBOOT_FAILED;
}

SDK_API std::int32_t SDK_GetDevDiskState(std::int32_t login, std::int32_t* allFull, std::int32_t* fault)
{
    // FinchDev_FindDisks begins the walk that FinchDev_NextDisk continues, so it stands last and
    // runs only with valid arguments.
    if (login < 0 || !allFull || !fault || FinchDev_FindDisks(login) <= 0)
        return SDK_ERR_ARGUMENT;
    FinchDevDiskBlock disk{};
    if (!FinchDev_NextDisk(login, &disk))
        return SDK_ERR_ARGUMENT;
    *allFull = disk.freeSpace == 0 ? 1 : 0;
    *fault = disk.state == 1 ? 1 : 0;
    return SDK_OK;
}

SDK_API std::int32_t SDK_GetDiskInfo(std::int32_t login, SdkDiskInfo* info)
{
    if (login < 0 || !info || FinchDev_FindDisks(login) <= 0)
        return SDK_ERR_ARGUMENT;
    std::uint32_t count = 0;
    FinchDevDiskBlock disk{};
    // The limit is tested before the next disk is fetched, so no entry is written beyond the
    // host's array.
    while (count < static_cast<std::uint32_t>(kSdkMaxDisks) && FinchDev_NextDisk(login, &disk)) {
        SdkDiskEntry& entry = info->disks[count++];
        entry.capacity = disk.capacity;
        entry.freeSpace = disk.freeSpace;
        // Vendor state 0 becomes 1 and state 1 becomes 2; any other value leaves the field as the
        // host passed it.
        if (disk.state == 0)
            entry.state = 1;
        else if (disk.state == 1)
            entry.state = 2;
        entry.diskNumber = disk.number;
        entry.zero[0] = 0;
        entry.zero[1] = 0;
    }
    // Tells the host how many entries were filled; those behind them are untouched.
    info->count = count;
    return SDK_OK;
}

SDK_API std::int32_t SDK_GetDevConfig(std::int32_t login, SdkDevConfig* config, std::int32_t, std::int32_t,
                                      std::int32_t)
{
    if (login < 0 || !config)
        return SDK_ERR_ARGUMENT;
    FinchDevDeviceConfig block{};
    std::int32_t returned = 0;
    if (!FinchDev_GetConfig(login, FINCHDEV_CONFIG_DEVICE, 0, &block, sizeof block, &returned, TRUE))
        return SDK_ERR_ARGUMENT;
    config->size = sizeof(SdkDevConfig);
    // The field sizes go along because the vendor's texts are read with a bound and need no
    // terminator.
    config->version1 = VersionNumber(block.firmware, sizeof block.firmware);
    config->version2 = VersionNumber(block.build, sizeof block.build);
    config->deviceByte = block.deviceType;
    return SDK_OK;
}

SDK_API std::int32_t SDK_SetDevConfig(std::int32_t, std::int32_t, void*)
{
    return SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_GetDeviceLog(std::int32_t login, SdkLogQuery* query, std::int32_t, std::int32_t,
                                      std::int32_t)
{
    if (login < 0 || !query)
        return SDK_ERR_ARGUMENT;
    // Only the two size fields of the host's query are overwritten; the date range is read from it
    // as given.
    query->start.size = sizeof(SdkTime);
    query->end.size = sizeof(SdkTime);
    FinchDevDate start = ToVendorDate(query->start);
    FinchDevDate end = ToVendorDate(query->end);
    return FinchDev_FindLog(login, 0, &start, &end) == -1 ? SDK_ERR_ARGUMENT : SDK_OK;
}

SDK_API std::int32_t SDK_ControlIOData(std::int32_t, std::int32_t, std::int32_t)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_GetIOStateData(std::int32_t, std::int32_t, std::int32_t*)
{
    return SDK_OK;
}

// On entry *count is the room in devices, on return the number written there.
SDK_API std::int32_t SDK_GetNetDevInfo(SdkNetDevice* devices, std::int32_t* count, std::int32_t searchMs)
{
    if (!devices || !count || *count <= 0)
        return SDK_ERR_ARGUMENT;
    std::vector<FinchDevLanEntry> entries(kMaxLanEntries);
    // The vendor takes whole seconds and the division drops the rest: 2500 ms becomes 2, and
    // anything below 1000 becomes 0.
    std::int32_t found = FinchDev_Discover(entries.data(), kMaxLanEntries, searchMs / 1000);
    if (found < 1)
        return SDK_ERR_ARGUMENT;
    // The vendor may report more devices than the array holds, and the loop must not read past its
    // end.
    if (found > kMaxLanEntries)
        found = kMaxLanEntries;
    std::vector<SdkNetDevice> kept;
    for (std::int32_t i = 0; i < found && static_cast<std::int32_t>(kept.size()) < *count; ++i) {
        const FinchDevLanEntry& e = entries[i];
        const char* raw = reinterpret_cast<const char*>(&e);
        // Entries without an address or a port are skipped and use up none of the host's room.
        if (BoundedLength(e.address, sizeof e.address) == 0 || e.port == 0)
            continue;
        SdkNetDevice device{};
        device.type = kPluginTypeNumber;
        // Texts are read from the entry's own bytes only, whatever terminators they lack.
        auto copy = [&](char* target, std::size_t size, std::size_t offset, std::size_t chars) {
            CopyBoundedText(target, size, raw + offset, sizeof e - offset, chars);
        };
        // 15 characters are enough for the longest dotted address, 255.255.255.255.
        copy(device.address, sizeof device.address, offsetof(FinchDevLanEntry, address), 15);
        device.port = e.port;
        copy(device.secondAddress, sizeof device.secondAddress, offsetof(FinchDevLanEntry, mask), 15);
        copy(device.thirdAddress, sizeof device.thirdAddress, offsetof(FinchDevLanEntry, gateway), 15);
        copy(device.deviceText, sizeof device.deviceText, offsetof(FinchDevLanEntry, serial), 39);
        copy(device.name, sizeof device.name, offsetof(FinchDevLanEntry, name), 31);
        kept.push_back(device);
    }
    // The host's array is written only here, after all entries are read. If every entry was
    // skipped, the call still succeeds with a count of 0.
    std::memcpy(devices, kept.data(), kept.size() * sizeof(SdkNetDevice));
    *count = static_cast<std::int32_t>(kept.size());
    return SDK_OK;
}

SDK_API std::int32_t SDK_SetChannelName(std::int32_t login, std::int32_t channel, const char* name)
{
    if (!name || std::strlen(name) >= kChannelNameField)
        return SDK_ERR_ARGUMENT;
    // Entering and leaving the configuration have to stay paired, so no path between them returns
    // early.
    FinchDev_EnterConfig(login);
    FinchDevChannelConfig block{};
    std::int32_t returned = 0;
    BOOL written = FALSE;
    // The block is read first so that writing it back changes the name and keeps the channel's
    // other settings. If the read fails, written stays FALSE and the call reports an error.
    if (FinchDev_GetConfig(login, FINCHDEV_CONFIG_CHANNEL, channel, &block, sizeof block, &returned, TRUE)) {
        // Clears the old name, so that a shorter new one leaves no rest of it behind.
        std::memset(block.name, 0, sizeof block.name);
        std::memcpy(block.name, name, std::strlen(name));
        written = FinchDev_SetConfig(login, FINCHDEV_CONFIG_CHANNEL, channel, &block, sizeof block);
        FinchDev_SaveConfig(login);
    }
    FinchDev_ExitConfig(login);
    return written ? SDK_OK : SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_GetChannelName(std::int32_t login, std::int32_t channel, char* buffer, std::int32_t length)
{
    if (!buffer || length <= 0)
        return SDK_ERR_ARGUMENT;
    FinchDevChannelConfig block{};
    std::int32_t returned = 0;
    if (!FinchDev_GetConfig(login, FINCHDEV_CONFIG_CHANNEL, channel, &block, sizeof block, &returned, TRUE))
        return SDK_ERR_ARGUMENT;
    // The name field's size is passed along, so the copy does not depend on a terminator in the
    // vendor's block.
    return CopyNameOut(block.name, sizeof block.name, buffer, length);
}

