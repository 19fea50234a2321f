// The SDK_* interface over the second vendor's network SDK (plug-in type 4).

#include "Logger.h"
#include "PlusCallBack.h"
#include "SdkCommon.h"
#include "SdkExports.h"
#include "TalkEncoding.h"
#include "vendor/LarkDev.h"

#include <cstring>
#include <new>
#include <vector>

const std::int32_t kPluginTypeNumber = 4;

namespace {

// Channel indexes run from 0 to 31, and a channel name holds at most 63 bytes because the last
// byte of its 64-byte slot is kept for the terminator.
constexpr std::int32_t kNameSlots = 32;
constexpr std::size_t kNameSlotSize = 64;
// Characters only: the copy into a host record passes this plus one as the buffer size, 108 bytes,
// to leave room for the terminator.
constexpr std::size_t kRecordNameChars = 107;
constexpr std::int32_t kAlarmStateSize = 16;

// The vendor's data type is ignored and each block goes on as SDK_STREAM_DATA. When Existing()
// gives null there is no dispatcher to serve, and the block is dropped without creating one.
std::int32_t OnVendorDataLive(std::int32_t handle, DWORD, BYTE* buffer, DWORD length, DWORD user)
{
    if (auto dispatcher = PlusCallBack::Existing())
        dispatcher->OnRealData(handle, SDK_STREAM_DATA, buffer, length, user);
    return 0;
}

// Unlike the live callback, this one passes no user value on; OnPlayBackData has to work from the
// handle, under which the user value was registered. It answers 1 whether or not a dispatcher took
// the block.
std::int32_t OnVendorDataPlayBack(std::int32_t handle, DWORD, BYTE* buffer, DWORD length, DWORD)
{
    if (auto dispatcher = PlusCallBack::Existing())
        dispatcher->OnPlayBackData(handle, SDK_STREAM_DATA, buffer, length);
    return 1;
}

// Turns the vendor's position and total into a percentage, so the host sees a total of 100 each
// time. Position 20 of 50 gives 20 * 100 / 50 = 40.
void OnVendorPlayBackPos(std::int32_t handle, DWORD total, DWORD position, DWORD)
{
    std::int32_t percent;
    // An all-ones position is not a real offset but is reported as 100 percent, so it must be
    // caught before the arithmetic below, where it would count as -1.
    if (position == static_cast<DWORD>(-1))
        percent = 100;
    else
        percent = total ? static_cast<std::int32_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(position)) *
                                                    100 / static_cast<std::int32_t>(total))
                        : 0;
    if (auto dispatcher = PlusCallBack::Existing())
        dispatcher->OnPlayBackPos(handle, 100, static_cast<DWORD>(percent));
}

// One row of the vendor-to-host alarm translation, with the text logged when the event arrives.
struct AlarmEvent {
    std::int32_t eventType;
    std::int32_t alarmType;
    const char* text;
};

// A missing disk and a disk error share one host alarm type and one text, so the host can't tell
// them apart. Events that have no row here are refused by OnDhMessage.
constexpr AlarmEvent kAlarmEvents[] = {
    {LARKDEV_EVENT_INPUT, SDK_ALARM_INPUT, "OnDhMessage: external alarm!"},
    {LARKDEV_EVENT_MOTION, SDK_ALARM_MOTION, "OnDhMessage: motion alarm!"},
    {LARKDEV_EVENT_VIDEO_LOSS, SDK_ALARM_VIDEO_LOSS, "OnDhMessage: video lost alarm!"},
    {LARKDEV_EVENT_TAMPER, SDK_ALARM_TAMPER, "OnDhMessage: block alarm!"},
    {LARKDEV_EVENT_DISK_FULL, SDK_ALARM_DISK_FULL, "OnDhMessage: disk full alarm!"},
    {LARKDEV_EVENT_DISK_ERROR, SDK_ALARM_DISK_ERROR, "OnDhMessage: disk error alarm!"},
    {LARKDEV_EVENT_DISK_MISSING, SDK_ALARM_DISK_ERROR, "OnDhMessage: disk error alarm!"},
};

// Translates one vendor alarm into a 16-byte channel state array and hands it to the dispatcher.
// TRUE goes back only when OnAlarm accepts it; a short block, an unlisted event, a channel outside
// 0 to 15 or an absent dispatcher gives FALSE.
BOOL OnDhMessage(std::int32_t login, char* block, DWORD length, DWORD)
{
    if (!block || length < 2 * sizeof(std::int32_t))
        return FALSE;
    // The block may be shorter or longer than the struct, so the copy takes the smaller size and
    // the zeroed struct supplies whatever a short block lacks. Copying also avoids reading
    // integers through a char pointer of unknown alignment.
    LarkDevAlarmBlock alarm{};
    std::memcpy(&alarm, block, length < sizeof alarm ? length : sizeof alarm);
    for (const AlarmEvent& event : kAlarmEvents) {
        if (event.eventType != alarm.eventType)
            continue;
        KVN_LOG(LOG_INFO, "%s", event.text);
        // The channel becomes an array index below, so this test must stay ahead of it. The log
        // line above is issued even for a channel that is refused here.
        if (alarm.channel < 0 || alarm.channel >= kAlarmStateSize)
            return FALSE;
        // One byte per channel, with only the alarming one set: channel 2 gives a 1 in byte 2 and
        // zeros in the other fifteen.
        char states[kAlarmStateSize] = {};
        states[alarm.channel] = 1;
        auto dispatcher = PlusCallBack::Existing();
        if (!dispatcher)
            return FALSE;
        dispatcher->UpdateAlarmState(login, event.alarmType, states, kAlarmStateSize);
        return dispatcher->OnAlarm(event.alarmType, login, states, kAlarmStateSize) ? TRUE : FALSE;
    }
    return FALSE;
}

// Common body of SDK_RealPlay and SDK_RealPlay_V30, each of which passes null for the callback
// form it doesn't use. It returns the vendor handle, which is positive, or an error code.
std::int32_t RealPlay(std::int32_t login, std::int32_t hostId, std::int32_t channel, SdkRealDataCallBack callback,
                      SdkRealDataCallBackV30 callbackV30, DWORD user, std::int32_t streamType)
{
    LarkDevLiveRequest request{channel, streamType, 0, 0};
    std::int32_t handle = LarkDev_StartLive(login, &request);
    if (handle <= 0)
        return SDK_ERR_REALPLAY_FAILED;
    // The handle is registered before the data callback is installed, so that the first block to
    // arrive already finds its host id and callbacks.
    PlusCallBack::GetInstance()->AddRealPlay(hostId, handle, callback, callbackV30, user);
    if (!LarkDev_SetLiveDataCallback(handle, &OnVendorDataLive, user)) {
        // The host gets no handle for this stream, so it must not stay open on the device.
        LarkDev_StopLive(handle);
        return SDK_ERR_DATA_CALLBACK_FAILED;
    }
    return handle;
}

// Lays a host time out as six consecutive 32-bit words from year to second, leaving out the size
// field that SdkTime starts with. The target must have room for all six.
void ToWords(const SdkTime& time, std::int32_t* words)
{
    const std::int32_t values[6] = {time.year, time.month, time.day, time.hour, time.minute, time.second};
    std::memcpy(words, values, sizeof values);
}

// Starts a vendor playback for a stored or new request and registers it under the new handle. The
// two time-playback exports reach it through PlayBackByTimeRequest, and SDK_SeekPlayBack calls it
// directly, so its signature has to suit both.
std::int32_t PlayBackByTime(const TimePlayBackRequest& request)
{
    LarkDevPlayRequest block{};
    block.channel = request.channel;
    ToWords(request.start, block.start);
    ToWords(request.end, block.end);
    std::int32_t handle =
        LarkDev_PlaybackByTime(request.login, &block, &OnVendorPlayBackPos, &OnVendorDataPlayBack, request.user);
    if (handle <= 0)
        return SDK_ERR_PLAYBACK_FAILED;
    RegisterTimePlayBack(request, handle);
    return handle;
}

// Common body of the two record-file exports; each passes null for the callback pair of the other
// form. Nothing is registered when the vendor refuses the file.
std::int32_t PlayBackByRecordFile(std::int32_t hostId, std::int32_t login, const char* record,
                                  SdkPlayBackPosCallBack position, SdkPlayBackDataCallBack data,
                                  SdkPlayBackPosCallBackV30 positionV30, SdkPlayBackDataCallBackV30 dataV30,
                                  DWORD user)
{
    if (!record)
        return SDK_ERR_ARGUMENT;
    // The record text is the vendor's file name, by which the device finds the recording.
    LarkDevRecordEntry entry{};
    // The size of the host's buffer is unknown, hence SIZE_MAX as the source bound; the
    // 107-character limit and the size of the entry's field bound the copy. All other fields of
    // the entry stay zero.
    CopyBoundedText(entry.fileName, sizeof entry.fileName, record, SIZE_MAX, kRecordNameChars);
    std::int32_t handle = LarkDev_PlaybackByFile(login, &entry, &OnVendorPlayBackPos, &OnVendorDataPlayBack, user);
    if (handle <= 0)
        return SDK_ERR_PLAYBACK_FAILED;
    PlusCallBack::GetInstance()->AddPlayBack(hostId, handle, position, data, user, positionV30, dataV30);
    return handle;
}

// Host PTZ command (index) to vendor command; -1 for commands the vendor has no match for.
constexpr std::int32_t kPtzCommands[27] = {-1, 0,  1,  2,  3,  4,  5,  6,  7,  9,  8,  10, 11, 12,
                                           13, 19, 17, 18, -1, -1, -1, 30, 15, -1, -1, 32, 32};

}  // namespace

// The host's disconnect callback is stored before LarkDev_Init installs ForwardVendorDisconnect,
// so a disconnect reported straight away has a receiver. The vendor gets 0 as its user value,
// because the host's own is kept with the dispatcher.
SDK_API std::int32_t SDK_Init(SdkDisconnectCallBack disconnect, std::int32_t, DWORD user)
{
    Logger::GetInstance()->SetLevel(LOG_ERROR);
    PlusCallBack::GetInstance()->SetDisconnectCallBack(disconnect, user);
    return LarkDev_Init(&ForwardVendorDisconnect, 0) ? SDK_OK : SDK_ERR_INIT_FAILED;
}

// The dispatcher goes before the vendor library is shut down, so a vendor callback may still run
// in between. The data, position and alarm callbacks here therefore test Existing() for null and
// drop the event.
SDK_API std::int32_t SDK_CleanUp()
{
    PlusCallBack::Release();
    LarkDev_Cleanup();
    return SDK_OK;
}

// The requested level has no effect: each call sets the same vendor timeout pair, 5000 and 3.
SDK_API std::int32_t SDK_SetNetLevel(std::int32_t)
{
    LarkDev_SetConnectTimeout(5000, 3);
    return SDK_OK;
}

SDK_API std::int32_t SDK_GetVideoHeadSize()
{
    return 0;
}

SDK_API std::int32_t SDK_GetLastError()
{
    return LarkDev_GetLastError();
}

// Logs in, translates a refusal to a host error code, and on success fills the optional info and
// ties the handle to the host id. Later disconnects and alarms depend on that last registration.
SDK_API std::int32_t SDK_Login(std::int32_t hostId, const char* address, std::int32_t port, const char* user,
                               const char* password, SdkDeviceInfo* info, std::int32_t)
{
    if (!address || !user || !password)
        return SDK_ERR_ARGUMENT;
    LarkDevDeviceBlock device{};
    std::int32_t error = 0;
    std::int32_t handle = LarkDev_Login(address, static_cast<std::uint16_t>(port), user, password, &device, &error);
    if (handle <= 0) {
        // The reason is the vendor's last error, so no other vendor call may come between the
        // failed login and this switch. Reasons without a case of their own become
        // SDK_ERR_LOGIN_FAILED.
        switch (LarkDev_GetLastError()) {
        case LARKDEV_ERROR_PASSWORD:
            return SDK_ERR_LOGIN_1;
        case LARKDEV_ERROR_USER:
            return SDK_ERR_LOGIN_2;
        case LARKDEV_ERROR_TIMEOUT:
            return SDK_ERR_LOGIN_3;
        case LARKDEV_ERROR_RELOGIN:
            return SDK_ERR_LOGIN_4;
        case LARKDEV_ERROR_LOCKED:
            return SDK_ERR_LOGIN_5;
        default:
            return SDK_ERR_LOGIN_FAILED;
        }
    }
    if (info) {
        info->size = sizeof(SdkDeviceInfo);
        // Passing the size of the serial field bounds the read even if the serial fills it with no
        // terminator. At most 47 characters reach the host.
        CopyBoundedText(info->identity, sizeof info->identity, device.serial, sizeof device.serial, 47);
        info->counts[0] = device.alarmInputs;
        info->counts[1] = device.alarmOutputs;
        info->counts[2] = 0;
        info->counts[3] = 0;
        info->counts[4] = device.diskCount;
        info->zero = 0;
    }
    RegisterLogin(hostId, address, port, handle);
    return handle;
}

// The registration is removed before the vendor logout and is not restored if that logout fails,
// so events for this login lose their host id either way.
SDK_API std::int32_t SDK_Logout(std::int32_t login)
{
    if (login < 0)
        return SDK_ERR_LOGOUT_FAILED;
    PlusCallBack::GetInstance()->RemoveLogin(login);
    return LarkDev_Logout(login) ? SDK_OK : SDK_ERR_LOGOUT_FAILED;
}

// The window argument is ignored: pictures reach the host only as data blocks through the
// callback.
SDK_API std::int32_t SDK_RealPlay(std::int32_t login, std::int32_t hostId, std::int32_t channel,
                                  SdkRealDataCallBack callback, DWORD user, std::int32_t, HWND, std::int32_t streamType,
                                  std::int32_t)
{
    return RealPlay(login, hostId, channel, callback, nullptr, user, streamType);
}

SDK_API std::int32_t SDK_RealPlay_V30(std::int32_t login, std::int32_t hostId, std::int32_t channel,
                                      SdkRealDataCallBackV30 callback, DWORD user, std::int32_t, HWND,
                                      std::int32_t streamType, std::int32_t)
{
    return RealPlay(login, hostId, channel, nullptr, callback, user, streamType);
}

// The callback is set again with user 0 before the stop, so blocks that still arrive meanwhile no
// longer carry the host's user value. Only the result of LarkDev_StopLive decides the return
// value.
SDK_API std::int32_t SDK_StopRealPlay(std::int32_t playHandle)
{
    LarkDev_SetStreamDataCallback(playHandle, &OnVendorDataLive, 0);
    return LarkDev_StopLive(playHandle) ? SDK_OK : SDK_ERR_STOP_REALPLAY_FAILED;
}

SDK_API std::int32_t SDK_MakeKeyFrame(std::int32_t login, std::int32_t channel, std::int32_t stream)
{
    return LarkDev_MakeKeyFrame(login, channel, stream) ? SDK_OK : SDK_ERR_KEYFRAME_FAILED;
}

// Queries into a temporary vendor array and converts each entry to the host's layout. The host's
// records array must have room for maxCount elements.
SDK_API std::int32_t SDK_QueryRecordFile(std::int32_t login, std::int32_t channel, std::int32_t recordType,
                                         SdkTime* start, SdkTime* end, std::int32_t maxCount,
                                         SdkRecordFile* records, std::int32_t* count, std::int32_t, std::int32_t,
                                         std::int32_t, void*)
{
    // Keeps maxCount times the entry size within a signed 32-bit value.
    constexpr std::int32_t kMaxEntries = INT32_MAX / static_cast<std::int32_t>(sizeof(LarkDevRecordEntry));
    if (!start || !end || !records || !count || maxCount <= 0 || maxCount > kMaxEntries)
        return SDK_ERR_ARGUMENT;
    LarkDevQuery query{};
    query.channel = channel;
    // Host types 1, 2 and 4 become vendor types 1, 2 and 3, and everything else becomes 0. Host
    // type 7, for example, queries with 0.
    query.type = recordType == 1 ? 1 : recordType == 2 ? 2 : recordType == 4 ? 3 : 0;
    ToWords(*start, query.start);
    ToWords(*end, query.end);
    auto* entries = new (std::nothrow) LarkDevRecordEntry[static_cast<std::size_t>(maxCount)]();
    if (!entries)
        return SDK_ERR_QUERY_FAILED;
    std::int32_t found = LarkDev_QueryRecords(login, &query, entries, maxCount, count, 5000);
    // The vendor writes the count itself, so it is forced into 0 to maxCount before it serves as
    // the loop bound for both arrays.
    if (*count > maxCount)
        *count = maxCount;
    if (*count < 0)
        *count = 0;
    // The reported type comes from the query, not from the entry: 1 and 2 stay as they are, while
    // both 3 and 0 are reported as 4.
    std::int32_t outType = query.type == 1 ? 1 : query.type == 2 ? 2 : 4;
    for (std::int32_t i = 0; i < *count; ++i) {
        const LarkDevRecordEntry& e = entries[i];
        SdkRecordFile& r = records[i];
        r.size = sizeof(SdkRecordFile);
        r.channel = e.channel;
        r.recordType = outType;
        r.fileLength = e.fileLength;
        // This text must survive unshortened, because the host hands it back to
        // SDK_PlayBackByRecordFile to name the recording.
        CopyBoundedText(r.recordText, kRecordNameChars + 1, e.fileName, sizeof e.fileName, kRecordNameChars);
        r.start = SdkTime{sizeof(SdkTime), e.startYear, e.startMonth, e.startDay, e.startHour, e.startMinute,
                          e.startSecond};
        r.end = SdkTime{sizeof(SdkTime), e.endYear, e.endMonth, e.endDay, e.endHour, e.endMinute, e.endSecond};
        r.vendorWord1 = 0;
        r.vendorWord2 = 0;
        // Element 2 of the tail is not written and keeps what the host's buffer held; LarkPlusTest
        // checks for exactly that.
        r.tail[0] = 0;
        r.tail[1] = 0;
        r.tail[3] = 0;
    }
    delete[] entries;
    // Success follows the vendor's return value, not the count. The temporary array is freed above
    // on either outcome.
    return found > 0 ? SDK_OK : SDK_ERR_QUERY_FAILED;
}

SDK_API std::int32_t SDK_PlayBackByRecordFile(std::int32_t hostId, std::int32_t login, const char* record, HWND,
                                              SdkPlayBackPosCallBack position, std::int32_t,
                                              SdkPlayBackDataCallBack data, DWORD user)
{
    return PlayBackByRecordFile(hostId, login, record, position, data, nullptr, nullptr, user);
}

SDK_API std::int32_t SDK_PlayBackByRecordFile_V30(std::int32_t hostId, std::int32_t login, const char* record, HWND,
                                                  SdkPlayBackPosCallBackV30 position, std::int32_t,
                                                  SdkPlayBackDataCallBackV30 data, DWORD user)
{
    return PlayBackByRecordFile(hostId, login, record, nullptr, nullptr, position, data, user);
}

// PlayBackByTimeRequest gathers the arguments into a request and is given this plug-in's starter
// as a function pointer. The two trailing nulls stand for the V30 callbacks.
SDK_API std::int32_t SDK_PlayBackByTime(std::int32_t hostId, std::int32_t login, std::int32_t channel,
                                        SdkTime* start, SdkTime* end, HWND window, SdkPlayBackPosCallBack position,
                                        std::int32_t, SdkPlayBackDataCallBack data, DWORD user)
{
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

// Works like SDK_StopRealPlay, with the playback callback. SDK_SeekPlayBack also calls it and
// ignores the result.
SDK_API std::int32_t SDK_StopPlayBack(std::int32_t playbackHandle)
{
    LarkDev_SetStreamDataCallback(playbackHandle, &OnVendorDataPlayBack, 0);
    return LarkDev_StopPlayback(playbackHandle) ? SDK_OK : SDK_ERR_STOP_PLAYBACK_FAILED;
}

// Seeks by starting over: it stops the old playback, takes the request stored for the host id,
// replaces the start time and plays again. The host must go on with the returned handle. A request
// for 8:00 to 10:00 sought to 9:00 becomes 9:00 to 10:00.
SDK_API std::int32_t SDK_SeekPlayBack(std::int32_t hostId, std::int32_t playbackHandle, std::int32_t time,
                                      std::int32_t offset)
{
    // Only a nonzero time together with offset -1 is accepted. The test precedes the stop, so a
    // refused seek leaves the running playback alone.
    if (time == 0 || offset != -1)
        return SDK_ERR_SEEK_FAILED;
    SDK_StopPlayBack(playbackHandle);
    TimePlayBackRequest request = PlusCallBack::GetInstance()->GetTimePlayBack(hostId);
    // Read as unsigned, a negative time means a moment after January 2038 rather than one before
    // 1970.
    if (!SecondsToSdkTime(static_cast<std::uint32_t>(time), &request.start))
        return SDK_ERR_SEEK_FAILED;
    return PlayBackByTime(request);
}

SDK_API std::int32_t SDK_PausePlayBack(std::int32_t playbackHandle, std::int32_t pause)
{
    // The vendor's flag has the opposite sense: a nonzero pause from the host is sent as 0, and
    // resume as 1.
    return LarkDev_PausePlayback(playbackHandle, pause ? 0 : 1, 0) ? SDK_OK : SDK_ERR_PAUSE_FAILED;
}

// The host's callback is in place before the vendor can call OnDhMessage. OnDhMessage ignores the
// user value it receives, so the one stored here is what counts.
SDK_API std::int32_t SDK_SetMessageCallBack(SdkMessageCallBack callback, DWORD user)
{
    PlusCallBack::GetInstance()->SetMessageCallBack(callback, user);
    LarkDev_SetAlarmCallback(&OnDhMessage, user);
    return SDK_OK;
}

SDK_API std::int32_t SDK_StartListen(std::int32_t login)
{
    if (login < 0)
        return SDK_ERR_ARGUMENT;
    std::int32_t handle = LarkDev_StartAlarmListen(login);
    // Zero is a valid listen handle, unlike the live, playback, talk and login handles, which must
    // be positive.
    return handle >= 0 ? handle : SDK_ERR_SETUP_ALARM_FAILED;
}

SDK_API std::int32_t SDK_StopListen(std::int32_t, std::int32_t listenHandle)
{
    return LarkDev_StopAlarmListen(listenHandle) ? SDK_OK : SDK_ERR_CLOSE_ALARM_FAILED;
}

SDK_API std::int32_t SDK_StartTalk(std::int32_t hostId, std::int32_t login, std::int32_t, SdkTalkFormat* format,
                                   SdkTalkDataCallBack callback, DWORD user)
{
    if (!format)
        return SDK_ERR_ARGUMENT;
    // The vendor gets 0 as user value; the host's own goes to RegisterTalk together with its
    // callback and format.
    std::int32_t handle = LarkDev_StartTalk(login, &ForwardVendorTalkData, 0);
    if (handle <= 0)
        return SDK_ERR_START_TALK_FAILED;
    RegisterTalk(hostId, handle, *format, callback, user);
    return handle;
}

SDK_API std::int32_t SDK_StopTalk(std::int32_t talkHandle)
{
    // With the context removed first, SDK_SendTalkData refuses this handle from here on, even if
    // the vendor's stop then fails.
    PlusCallBack::GetInstance()->RemoveTalkContext(talkHandle);
    return LarkDev_StopTalk(talkHandle) ? SDK_OK : SDK_ERR_STOP_TALK_FAILED;
}

// Sends PCM samples as A-law, whatever the format given to SDK_StartTalk. The length counts bytes,
// not samples, and success is 1 rather than SDK_OK.
SDK_API std::int32_t SDK_SendTalkData(std::int32_t talkHandle, const char* samples, std::int32_t length)
{
    auto context = PlusCallBack::GetInstance()->GetTalkContext(talkHandle);
    // An empty frame buffer is treated like a missing context, and both are tested before the
    // samples are looked at.
    if (!context || context->frameBuffer.empty())
        return SDK_ERR_SEND_TALK_FAILED;
    if (!samples || length < 0)
        return SDK_ERR_ARGUMENT;
    const auto* pcm = reinterpret_cast<const std::uint8_t*>(samples);
    if (!SendTalkFrames(*context, talkHandle, TALK_CODEC_ALAW, pcm, static_cast<std::size_t>(length),
                        &LarkDev_SendTalk, nullptr))
        return SDK_ERR_SEND_TALK_FAILED;
    return 1;
}

SDK_API std::int32_t SDK_PtzControl(std::int32_t login, std::int32_t channel, std::int32_t command, std::int32_t stop,
                                    std::int32_t param1, std::int32_t param2, std::int32_t param3)
{
    // A command without a match is still sent, as -1, and the vendor's refusal becomes
    // SDK_ERR_PTZ_FAILED. Command 15 is sent as 19 and command 18 as -1. The stop flag moves from
    // fourth argument to last.
    return LarkDev_PtzControl(login, channel, MapCommand(kPtzCommands, command), param1, param2, param3, stop) ? SDK_OK
                                                                                                    : SDK_ERR_PTZ_FAILED;
}

SDK_API std::int32_t SDK_GetDeviceTime(std::int32_t login, std::int64_t* time)
{
    if (!time)
        return SDK_ERR_ARGUMENT;
    LarkDevTimeConfig block{};
    std::int32_t returned = 0;
    // A reply of any size other than the full block counts as a failure, and the host's value is
    // then left unwritten.
    if (!LarkDev_GetConfig(login, LARKDEV_CONFIG_TIME, 0, &block, sizeof block, &returned, 10000) ||
        returned != static_cast<std::int32_t>(sizeof block))
        return SDK_ERR_QUERY_FAILED;
    *time = LocalFieldsToSeconds(block.year, block.month, block.day, block.hour, block.minute, block.second);
    return SDK_OK;
}

// The vendor configuration covers all 32 names at once, so the block is read, one slot is changed
// and the whole is written back. Skipping the read would blank the other channels.
SDK_API std::int32_t SDK_SetChannelName(std::int32_t login, std::int32_t channel, const char* name)
{
    if (channel < 0 || channel >= kNameSlots || !name || std::strlen(name) >= kNameSlotSize)
        return SDK_ERR_ARGUMENT;
    LarkDevChannelNames names{};
    std::int32_t returned = 0;
    if (!LarkDev_GetConfig(login, LARKDEV_CONFIG_CHANNEL_NAMES, 0, &names, sizeof names, &returned, 1000))
        return SDK_ERR_ARGUMENT;
    // The whole slot is cleared first, so no tail of a longer old name remains and the new one is
    // terminated.
    std::memset(names.names[channel], 0, kNameSlotSize);
    std::memcpy(names.names[channel], name, std::strlen(name));
    return LarkDev_SetConfig(login, LARKDEV_CONFIG_CHANNEL_NAMES, 0, &names, sizeof names, 1000) ? SDK_OK
                                                                                                 : SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_GetChannelName(std::int32_t login, std::int32_t channel, char* buffer, std::int32_t length)
{
    if (channel < 0 || channel >= kNameSlots || !buffer || length <= 0)
        return SDK_ERR_ARGUMENT;
    LarkDevChannelNames names{};
    std::int32_t returned = 0;
    if (!LarkDev_GetConfig(login, LARKDEV_CONFIG_CHANNEL_NAMES, 0, &names, sizeof names, &returned, 1000))
        return SDK_ERR_ARGUMENT;
    // The host's buffer needs room for the terminator too: a six-letter name does not fit in 6
    // bytes and gives -1.
    return CopyNameOut(names.names[channel], kNameSlotSize, buffer, length);
}

