// The SDK_* interface over the first vendor's network SDK (plug-in type 3).

#include "Logger.h"
#include "PlusCallBack.h"
#include "SdkCommon.h"
#include "SdkExports.h"
#include "TalkEncoding.h"
#include "vendor/WrenDev.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

const std::int32_t kPluginTypeNumber = 3;

namespace {

constexpr std::int32_t kLastErrorBase = 2000;
constexpr int kResolveAttempts = 3;
constexpr std::int32_t kTalkEncodeALaw = 2;
constexpr std::int32_t kTalkEncodeMuLaw = 4;
constexpr std::int32_t kDiskEntriesRead = 32;
constexpr std::int32_t kMaxIoEntries = 32;
constexpr std::size_t kIoBufferSize = 128;
constexpr std::size_t kChannelNameSize = 32;
// Ten digits hold any unsigned 32-bit number, the largest being 4294967295.
constexpr std::size_t kIdFieldMax = 10;

// Indexed by the last decimal digit of the vendor's login detail, so it must keep ten entries.
const char* const kLoginErrorTexts[10] = {"network error", "invalid password", "invalid username", "login timeout",
                                          "already login", "user locked", "user in black list", "system busy",
                                          "unknown", "host not found"};

// Host PTZ command (index) to vendor command; -1 for commands the vendor has no match for.
constexpr std::int32_t kPtzCommands[27] = {-1, 0,  1,  2,  3,  32, 34, 33, 35, 4,  5,  6,  7,  8,
                                           9,  10, 11, 12, -1, -1, -1, 51, 14, -1, -1, 52, 53};

// Takes the last decimal digit of the detail as the index. The remainder keeps the sign of a
// negative number, so it is turned positive: -13 gives -3, then 3, which reads "login timeout".
const char* LoginErrorText(std::int32_t detail)
{
    std::int32_t index = detail % 10;
    if (index < 0)
        index = -index;
    return kLoginErrorTexts[index];
}

WrenDevTime ToVendorTime(const SdkTime& time)
{
    return {time.year, time.month, time.day, time.hour, time.minute, time.second};
}

// Breaks a count of seconds into calendar fields by way of SdkTime. ParseRecordId uses it to turn
// the times in a record id back into what the vendor expects.
WrenDevTime SecondsToVendorTime(std::int64_t seconds)
{
    SdkTime local{};
    SecondsToSdkTime(seconds, &local);
    return ToVendorTime(local);
}

// Reads the fields as local time. SDK_QueryRecordFile writes these seconds into record ids and
// SecondsToVendorTime reads them back, so the two must agree on the time zone.
std::int64_t VendorTimeToSeconds(const WrenDevTime& time)
{
    return LocalFieldsToSeconds(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

// Sets the structure's size field as well, which the vendor's time does not have.
void SdkTimeFromVendor(const WrenDevTime& vendor, SdkTime* time)
{
    time->size = sizeof(SdkTime);
    time->year = vendor.year;
    time->month = vendor.month;
    time->day = vendor.day;
    time->hour = vendor.hour;
    time->minute = vendor.minute;
    time->second = vendor.second;
}

// Passes stream data on to the dispatcher, which finds the host's callback by handle. Other data
// types are skipped. Existing() may return nothing, in which case the data is dropped; the result
// is 0 either way.
std::int32_t OnVendorLiveData(std::int32_t handle, DWORD dataType, BYTE* buffer, DWORD length, DWORD user)
{
    if (dataType != WRENDEV_DATA_STREAM)
        return 0;
    if (auto dispatcher = PlusCallBack::Existing())
        dispatcher->OnRealData(handle, SDK_STREAM_DATA, buffer, length, user);
    return 0;
}

// Returns 1 in every case, also for skipped types and when no dispatcher exists. The vendor's user
// word is ignored, because the host's own was stored with the handle by AddPlayBack.
std::int32_t OnVendorPlayBackData(std::int32_t handle, DWORD dataType, BYTE* buffer, DWORD length, DWORD)
{
    if (dataType != WRENDEV_DATA_STREAM)
        return 1;
    if (auto dispatcher = PlusCallBack::Existing())
        dispatcher->OnPlayBackData(handle, SDK_STREAM_DATA, buffer, length);
    return 1;
}

// Turns the vendor's position into a percentage of 100 for the host: 50 of 200 becomes 25.
void OnVendorPlayBackPos(std::int32_t handle, DWORD total, DWORD position, DWORD)
{
    DWORD percent;
    // The largest DWORD is not a position but the end of playback, so it is reported as 100
    // percent. A total of zero gives 0 instead of a division by zero.
    if (position == static_cast<DWORD>(-1))
        percent = 100;
    else
        percent = total ? position * 100u / total : 0;
    if (auto dispatcher = PlusCallBack::Existing())
        dispatcher->OnPlayBackPos(handle, 100, percent);
}

// One row of the table that translates vendor alarms: the vendor's command, the type the host is
// told, and the text to log.
struct AlarmCommand {
    std::int32_t command;
    std::int32_t type;
    // Set for alarms whose buffer gets a 1 written into its first byte before the host sees it.
    bool marksFirstByte;
    const char* text;
};

constexpr AlarmCommand kAlarmCommands[] = {
    {WRENDEV_ALARM_INPUT, SDK_ALARM_INPUT, false, "OnDhMessage: external alarm!"},
    {WRENDEV_ALARM_MOTION, SDK_ALARM_MOTION, false, "OnDhMessage: motion alarm!"},
    {WRENDEV_ALARM_VIDEO_LOSS, SDK_ALARM_VIDEO_LOSS, false, "OnDhMessage: video lost alarm!"},
    {WRENDEV_ALARM_TAMPER, SDK_ALARM_TAMPER, false, "OnDhMessage: block alarm!"},
    {WRENDEV_ALARM_DISK_FULL, SDK_ALARM_DISK_FULL, true, "OnDhMessage: disk full alarm!"},
    {WRENDEV_ALARM_DISK_ERROR, SDK_ALARM_DISK_ERROR, true, "OnDhMessage: disk error alarm!"},
};

// Receives every vendor message and forwards those listed in kAlarmCommands to the host through
// the dispatcher. The result is 1 only if the dispatcher exists and its OnAlarm accepts the alarm;
// an unlisted command gives 0 and is not logged.
BOOL OnDhMessage(std::int32_t command, std::int32_t login, char* buffer, DWORD length, const char*, std::int32_t,
                 DWORD)
{
    for (const AlarmCommand& alarm : kAlarmCommands) {
        if (alarm.command != command)
            continue;
        KVN_LOG(LOG_INFO, "%s", alarm.text);
        // Written into the vendor's own buffer, so the length is checked first; an empty buffer is
        // forwarded unmarked.
        if (alarm.marksFirstByte && buffer && length > 0)
            buffer[0] = 1;
        auto dispatcher = PlusCallBack::Existing();
        return dispatcher && dispatcher->OnAlarm(alarm.type, login, buffer, length) ? 1 : 0;
    }
    return 0;
}

// Serves both live exports. Each passes one of the two callbacks and null for the other, and the
// dispatcher keeps the pair under the play handle.
std::int32_t RealPlay(std::int32_t login, std::int32_t hostId, std::int32_t channel, SdkRealDataCallBack callback,
                      SdkRealDataCallBackV30 callbackV30, DWORD user, HWND window, std::int32_t streamType)
{
    // Stream type 0 is asked for as play type 2, type 1 as 3, and any other value as 0.
    std::int32_t playType = streamType == 0 ? 2 : streamType == 1 ? 3 : 0;
    std::int32_t handle = WrenDev_StartLive(login, channel, window, playType);
    if (handle == 0) {
        KVN_LOG(LOG_ERROR, "CLIENT_RealPlay fail, ret = %d, error = %d", 0, static_cast<int>(WrenDev_GetLastError()));
        return SDK_ERR_REALPLAY_FAILED;
    }
    // Registered before the data callback is installed, so the first data that arrives already
    // finds its host callback.
    PlusCallBack::GetInstance()->AddRealPlay(hostId, handle, callback, callbackV30, user);
    if (!WrenDev_SetLiveDataCallback(handle, &OnVendorLiveData, user)) {
        // The host gets no handle for this stream, so it must not stay open on the device.
        WrenDev_StopLive(handle);
        return SDK_ERR_DATA_CALLBACK_FAILED;
    }
    return handle;
}

// Reads the six numbers of a record id text into the vendor's record entry, stopping at the first
// field that is missing or too long.
void ParseRecordId(const char* text, WrenDevRecordEntry* entry)
{
    // Reads what SDK_QueryRecordFile wrote: channel, drive, cluster, file length, start and end,
    // joined by dashes. In "2-0-15-4096-1700000000-1700003600" the channel is 2 and the file is
    // 4096 bytes long. Fields after an early stop keep the value the caller gave them.
    const char* cursor = text;
    for (int field = 0; field < 6; ++field) {
        std::size_t length;
        if (field < 5) {
            const char* dash = std::strchr(cursor, '-');
            if (!dash)
                return;
            length = static_cast<std::size_t>(dash - cursor);
        } else {
            // The last field has no dash after it and runs to the end of the text.
            length = std::strlen(cursor);
        }
        // The sixth field is exempt from the length limit; the copy below cuts it to fit instead.
        if (length > kIdFieldMax && field < 5)
            return;
        char digits[32] = {};
        // At most 31 characters are copied into the zeroed array, so the text handed to strtoull
        // always ends.
        std::memcpy(digits, cursor, length < sizeof digits - 1 ? length : sizeof digits - 1);
        unsigned long long value = std::strtoull(digits, nullptr, 10);
        switch (field) {
        case 0:
            entry->channel = static_cast<std::int32_t>(value);
            break;
        case 1:
            entry->drive = static_cast<std::uint32_t>(value);
            break;
        case 2:
            entry->cluster = static_cast<std::uint32_t>(value);
            break;
        case 3:
            entry->fileLength = static_cast<std::uint32_t>(value);
            break;
        case 4:
            entry->start = SecondsToVendorTime(static_cast<std::int64_t>(value));
            break;
        default:
            entry->end = SecondsToVendorTime(static_cast<std::int64_t>(value));
            break;
        }
        // Steps over the field and the dash behind it.
        cursor += length + 1;
    }
}

// Shared by the plain and the V30 export; each fills its own pair of callbacks and leaves the
// other null. The vendor gets this plug-in's callbacks, and the host's are stored under the handle
// that comes back.
std::int32_t PlayBackByRecordFile(std::int32_t hostId, std::int32_t login, const char* record, HWND window,
                                  SdkPlayBackPosCallBack position, SdkPlayBackDataCallBack data,
                                  SdkPlayBackPosCallBackV30 positionV30, SdkPlayBackDataCallBackV30 dataV30,
                                  DWORD user)
{
    if (!record)
        return SDK_ERR_ARGUMENT;
    // Zeroed first, since ParseRecordId may stop before it has set every field.
    WrenDevRecordEntry entry{};
    ParseRecordId(record, &entry);
    std::int32_t handle =
        WrenDev_PlaybackByFile(login, &entry, window, &OnVendorPlayBackPos, 0, &OnVendorPlayBackData, 0);
    if (handle <= 0)
        return SDK_ERR_PLAYBACK_FAILED;
    PlusCallBack::GetInstance()->AddPlayBack(hostId, handle, position, data, user, positionV30, dataV30);
    return handle;
}

// Starts playback of a time span and registers the request under its new handle. SDK_SeekPlayBack
// depends on that stored request: it fetches it, changes the start and comes back through here.
std::int32_t PlayBackByTime(const TimePlayBackRequest& request)
{
    WrenDevTime start = ToVendorTime(request.start);
    WrenDevTime end = ToVendorTime(request.end);
    std::int32_t handle = WrenDev_PlaybackByTime(request.login, request.channel, &start, &end, request.window,
                                                 &OnVendorPlayBackPos, 0, &OnVendorPlayBackData, 0);
    if (handle <= 0)
        return SDK_ERR_PLAYBACK_FAILED;
    RegisterTimePlayBack(request, handle);
    return handle;
}

// Answers the bytes the device took for all the frames.
std::int32_t SendFrames(TalkContext& context, std::int32_t handle, std::int32_t codec, const std::uint8_t* samples,
                        std::size_t length)
{
    std::int32_t sent = 0;
    if (!SendTalkFrames(context, handle, codec, samples, length, &WrenDev_SendTalk, &sent))
        return SDK_ERR_SEND_TALK_FAILED;
    return sent;
}

}  // namespace

// The host's callback is stored before the vendor is initialised, so a disconnect reported at once
// already has a receiver. The host's user value stays with the dispatcher; the vendor gets 0.
SDK_API std::int32_t SDK_Init(SdkDisconnectCallBack disconnect, std::int32_t, DWORD user)
{
    Logger::GetInstance()->SetLevel(LOG_ERROR);
    PlusCallBack::GetInstance()->SetDisconnectCallBack(disconnect, user);
    return WrenDev_Init(&ForwardVendorDisconnect, 0) ? SDK_OK : SDK_ERR_INIT_FAILED;
}

// The dispatcher goes first. The data and alarm callbacks above ask for an existing one and never
// create it, so data that still arrives during the vendor's clean-up is dropped when there is
// none.
SDK_API std::int32_t SDK_CleanUp()
{
    PlusCallBack::Release();
    WrenDev_Cleanup();
    return SDK_OK;
}

// Zero, because live data is forwarded without a header block in front of it.
SDK_API std::int32_t SDK_GetVideoHeadSize()
{
    return 0;
}

// Moves vendor errors up by 2000, so vendor error 7 is reported as 2007.
SDK_API std::int32_t SDK_GetLastError()
{
    return static_cast<std::int32_t>(WrenDev_GetLastError()) + kLastErrorBase;
}

// Logs in and registers the handle under the host's id. A refusal is translated into a result of
// its own where the vendor's error is listed, and is logged with the text for the detail code. The
// device information is optional and filled only on success.
SDK_API std::int32_t SDK_Login(std::int32_t hostId, const char* address, std::int32_t port, const char* user,
                               const char* password, SdkDeviceInfo* info, std::int32_t flag)
{
    if (!address || !user || !password)
        return SDK_ERR_ARGUMENT;
    // Only the low byte of the flag counts: 1 selects mode 6, while 0 and 256 both select mode 1.
    std::int32_t mode = (flag & 0xFF) ? 6 : 1;
    WrenDevDeviceBlock device{};
    std::int32_t detail = 0;
    std::int32_t handle = WrenDev_LoginEx(address, static_cast<std::uint16_t>(port), user, password, mode, nullptr,
                                          &device, &detail);
    if (handle == 0) {
        struct Refusal {
            DWORD error;
            std::int32_t result;
            const char* format;
        };
        // An error that is not listed keeps the general result and format set below.
        static constexpr Refusal kRefusals[] = {
            {WRENDEV_ERROR_PASSWORD, SDK_ERR_LOGIN_1, "CLIENT_Login fail, error = %d, str = %s"},
            {WRENDEV_ERROR_USER, SDK_ERR_LOGIN_2, "VLNET_Login fail, error = %d, str = %s"},
            {WRENDEV_ERROR_TIMEOUT, SDK_ERR_LOGIN_3, "VLNET_Login fail, error = %d, str = %s"},
            {WRENDEV_ERROR_RELOGIN, SDK_ERR_LOGIN_4, "VLNET_Login fail, error = %d, str = %s"},
            {WRENDEV_ERROR_LOCKED, SDK_ERR_LOGIN_5, "VLNET_Login fail, error = %d, str = %s"},
            {WRENDEV_ERROR_BLACKLIST, SDK_ERR_LOGIN_6, "VLNET_Login fail, error = %d, str = %s"},
        };
        DWORD error = WrenDev_GetLastError();
        std::int32_t result = SDK_ERR_LOGIN_FAILED;
        const char* format = "CLIENT_Login fail, error = %d, str = %s";
        for (const Refusal& refusal : kRefusals) {
            if (refusal.error == error) {
                result = refusal.result;
                format = refusal.format;
            }
        }
        // The format is chosen at run time, so the compiler cannot check it against the arguments.
        // Each format takes an int and then a string, and a new row must do the same.
        Logger::GetInstance()->Lock(LOG_ERROR, __FILE__, __LINE__);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        Logger::GetInstance()->Write(format, detail, LoginErrorText(detail));
#pragma GCC diagnostic pop
        return result;
    }
    if (info) {
        info->size = sizeof(SdkDeviceInfo);
        CopyBoundedText(info->identity, sizeof info->identity, device.identity, sizeof device.identity, 47);
        std::memcpy(info->counts, device.counts, sizeof info->counts);
        info->zero = 0;
    }
    RegisterLogin(hostId, address, port, handle);
    return handle;
}

// The login leaves the dispatcher before the vendor is asked to log out, and it stays removed even
// if the vendor refuses.
SDK_API std::int32_t SDK_Logout(std::int32_t login)
{
    if (login < 0)
        return SDK_ERR_LOGOUT_FAILED;
    PlusCallBack::GetInstance()->RemoveLogin(login);
    return WrenDev_Logout(login) ? SDK_OK : SDK_ERR_LOGOUT_FAILED;
}

// Asks the name server up to three times without a pause and returns on the first success. Only
// the last failure is logged, with empty text in place of a null address or serial.
SDK_API std::int32_t SDK_GetDVRIPByResolveSvr(const char* serverAddress, std::int32_t serverPort, const char* serial,
                                              void* word4, std::int32_t word5, void* word6, std::int32_t word7)
{
    for (int attempt = 0; attempt < kResolveAttempts; ++attempt) {
        if (WrenDev_ResolveByNameServer(serverAddress, serverPort, serial, word4, word5, word6, word7))
            return SDK_OK;
    }
    KVN_LOG(LOG_FATAL, "\n pchServerIP : %s, wServerPort : %d, sDVRSerial : %s", serverAddress ? serverAddress : "",
            static_cast<int>(static_cast<std::uint16_t>(serverPort)), serial ? serial : "");
    return SDK_ERR_RESOLVE_FAILED;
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
    if (WrenDev_StopLive(playHandle))
        return SDK_OK;
    KVN_LOG(LOG_ERROR, "CLIENT_StopRealPlay fail, ret = %d, error = %d", 0, static_cast<int>(WrenDev_GetLastError()));
    return SDK_ERR_STOP_REALPLAY_FAILED;
}

SDK_API std::int32_t SDK_MakeKeyFrame(std::int32_t login, std::int32_t channel, std::int32_t stream)
{
    return WrenDev_MakeKeyFrame(login, channel, stream) ? SDK_OK : SDK_ERR_KEYFRAME_FAILED;
}

SDK_API std::int32_t SDK_CapturePicture(std::int32_t handle, const char* fileName)
{
    // A bad argument and a refusal by the vendor give the same code, so the host cannot tell them
    // apart.
    if (handle < 0 || !fileName)
        return SDK_ERR_ARGUMENT;
    return WrenDev_CapturePicture(handle, fileName) ? SDK_OK : SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_QueryRecordFile(std::int32_t login, std::int32_t channel, std::int32_t,
                                         SdkTime* start, SdkTime* end, std::int32_t maxCount,
                                         SdkRecordFile* records, std::int32_t* count, std::int32_t queryWord,
                                         std::int32_t queryFlag, std::int32_t, void* queryPointer)
{
    // The vendor's buffer size is a 32-bit byte count: refuse a maximum it cannot express.
    constexpr std::int32_t kMaxEntries = INT32_MAX / static_cast<std::int32_t>(sizeof(WrenDevRecordEntry));
    if (!start || !end || !records || !count || maxCount <= 0 || maxCount > kMaxEntries)
        return SDK_ERR_ARGUMENT;
    WrenDevTime from = ToVendorTime(*start);
    WrenDevTime to = ToVendorTime(*end);
    // The nothrow form gives null instead of an exception, so a shortage of memory becomes an
    // error code for the host. The entries start zeroed.
    auto* entries = new (std::nothrow) WrenDevRecordEntry[static_cast<std::size_t>(maxCount)]();
    if (!entries)
        return SDK_ERR_QUERY_FAILED;
    // Cannot overflow, because maxCount was checked against kMaxEntries above.
    std::int32_t bufferSize = maxCount * static_cast<std::int32_t>(sizeof(WrenDevRecordEntry));
    BOOL found = WrenDev_QueryRecords(login, channel, 0, &from, &to, queryPointer, entries, bufferSize, count,
                                      queryWord, static_cast<BYTE>(queryFlag));
    // The count comes from the vendor and bounds the loop below. Held between 0 and maxCount, it
    // cannot carry the loop past the entries or past the host's records, which must have room for
    // maxCount.
    if (*count > maxCount)
        *count = maxCount;
    if (*count < 0)
        *count = 0;
    for (std::int32_t i = 0; i < *count; ++i) {
        const WrenDevRecordEntry& e = entries[i];
        SdkRecordFile& r = records[i];
        r.size = sizeof(SdkRecordFile);
        r.channel = e.channel;
        // Types 1 and 2 are passed on as they are; every other type becomes 4.
        r.recordType = e.type == 1 || e.type == 2 ? e.type : 4;
        r.fileLength = e.fileLength;
        SdkTimeFromVendor(e.start, &r.start);
        SdkTimeFromVendor(e.end, &r.end);
        r.vendorWord1 = e.drive;
        r.vendorWord2 = e.cluster;
        // This text is the id the host hands back to play the record, and ParseRecordId reads it.
        // Order, separators and number of fields must stay the same in both places.
        std::snprintf(r.recordText, sizeof r.recordText, "%u-%u-%u-%u-%llu-%llu", static_cast<unsigned>(e.channel),
                      e.drive, e.cluster, e.fileLength,
                      static_cast<unsigned long long>(VendorTimeToSeconds(e.start)),
                      static_cast<unsigned long long>(VendorTimeToSeconds(e.end)));
    }
    delete[] entries;
    return found ? SDK_OK : SDK_ERR_QUERY_FAILED;
}

SDK_API std::int32_t SDK_PlayBackByRecordFile(std::int32_t hostId, std::int32_t login, const char* record,
                                              HWND window, SdkPlayBackPosCallBack position, std::int32_t,
                                              SdkPlayBackDataCallBack data, DWORD user)
{
    return PlayBackByRecordFile(hostId, login, record, window, position, data, nullptr, nullptr, user);
}

SDK_API std::int32_t SDK_PlayBackByRecordFile_V30(std::int32_t hostId, std::int32_t login, const char* record,
                                                  HWND window, SdkPlayBackPosCallBackV30 position, std::int32_t,
                                                  SdkPlayBackDataCallBackV30 data, DWORD user)
{
    return PlayBackByRecordFile(hostId, login, record, window, nullptr, nullptr, position, data, user);
}

// Only gathers the arguments; the shared helper receives the function that starts playback. The
// V30 export differs only in which pair of callbacks it fills.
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

SDK_API std::int32_t SDK_StopPlayBack(std::int32_t playbackHandle)
{
    return WrenDev_StopPlayback(playbackHandle) ? SDK_OK : SDK_ERR_STOP_PLAYBACK_FAILED;
}

// Seeks in one of two ways. With a time and an offset of -1, playback starts afresh at that time
// and the host gets a new handle. With a time of -1 and a nonzero offset, the vendor moves within
// the running playback and the same handle is returned. A time of 0 fails.
SDK_API std::int32_t SDK_SeekPlayBack(std::int32_t hostId, std::int32_t playbackHandle, std::int32_t time,
                                      std::int32_t offset)
{
    if (time != 0 && offset == -1) {
        WrenDev_StopPlayback(playbackHandle);
        // The stored request is looked up by host id, not by playback handle. Only its start is
        // replaced, so the new playback keeps the old end, channel, window and callbacks.
        TimePlayBackRequest request = PlusCallBack::GetInstance()->GetTimePlayBack(hostId);
        // Read as unsigned, so times past January 2038 still work: 2147483648 arrives as a
        // negative number and is turned back.
        if (!SecondsToSdkTime(static_cast<std::uint32_t>(time), &request.start))
            return SDK_ERR_SEEK_FAILED;
        std::int32_t handle = PlayBackByTime(request);
        return handle > 0 ? handle : SDK_ERR_SEEK_FAILED;
    }
    if (time == -1 && offset != 0)
        return WrenDev_SeekPlayback(playbackHandle, -1, offset) ? playbackHandle : SDK_ERR_SEEK_FAILED;
    return SDK_ERR_SEEK_FAILED;
}

SDK_API std::int32_t SDK_PausePlayBack(std::int32_t playbackHandle, std::int32_t pause)
{
    return WrenDev_PausePlayback(playbackHandle, pause ? 1 : 0) ? SDK_OK : SDK_ERR_PAUSE_FAILED;
}

// The host's callback is stored before the vendor gets OnDhMessage, so the first alarm already
// finds it.
SDK_API std::int32_t SDK_SetMessageCallBack(SdkMessageCallBack callback, DWORD user)
{
    PlusCallBack::GetInstance()->SetMessageCallBack(callback, user);
    WrenDev_SetMessageCallback(&OnDhMessage, 0);
    return SDK_OK;
}

// Asks the device for its protocol number first, since that decides the call: from 5 upwards the
// extended listen is used, below it the plain one. If the question fails, no listening is started.
SDK_API std::int32_t SDK_StartListen(std::int32_t login)
{
    if (login < 0)
        return SDK_ERR_ARGUMENT;
    std::int32_t protocol = 0;
    std::int32_t returned = 0;
    if (!WrenDev_QueryDeviceState(login, WRENDEV_STATE_PROTOCOL, &protocol, sizeof protocol, &returned, 1000))
        return SDK_ERR_ARGUMENT;
    BOOL listening = protocol >= 5 ? WrenDev_StartAlarmListenEx(login) : WrenDev_StartAlarmListen(login);
    return listening ? SDK_OK : SDK_ERR_SETUP_ALARM_FAILED;
}

SDK_API std::int32_t SDK_StopListen(std::int32_t login, std::int32_t)
{
    return WrenDev_StopAlarmListen(login) ? SDK_OK : SDK_ERR_STOP_LISTEN_FAILED;
}

// Fills in a talk format the device supports, preferring the requested encoding. If the device
// does not list it, the first format is taken, so the host must go by the returned encoding and
// not by the one it asked for.
SDK_API std::int32_t SDK_ApplyTalk(std::int32_t login, std::int32_t encodeType, SdkTalkFormat* format)
{
    if (!format)
        return SDK_ERR_ARGUMENT;
    auto list = std::make_unique<WrenDevTalkFormatList>();
    std::int32_t returned = 0;
    if (!WrenDev_QueryDeviceState(login, WRENDEV_STATE_TALK_FORMATS, list.get(), sizeof *list, &returned, 2000))
        return SDK_ERR_TALK_FORMAT_FAILED;
    // A reply of any other size is not a full list, and an empty list would leave no first format
    // to fall back on.
    if (returned != static_cast<std::int32_t>(sizeof *list) || list->count <= 0)
        return SDK_ERR_SETUP_FAILED;
    // Caps the device's own count, so the search stays within the first 64 formats.
    std::int32_t entries = list->count < 64 ? list->count : 64;
    const WrenDevTalkFormat* chosen = &list->formats[0];
    for (std::int32_t i = 0; i < entries; ++i) {
        if (list->formats[i].encodeType == encodeType) {
            chosen = &list->formats[i];
            break;
        }
    }
    format->size = sizeof(SdkTalkFormat);
    format->encodeType = chosen->encodeType;
    format->word2 = chosen->word2;
    format->word3 = chosen->word3;
    std::memcpy(format->extra, chosen->extra, sizeof format->extra);
    return chosen->encodeType;
}

// Sets the talk format and mode on the login before the talk is started, and gives up if the
// vendor refuses either. The host's format is kept with the handle, because SDK_SendTalkData later
// chooses the encoding from it.
SDK_API std::int32_t SDK_StartTalk(std::int32_t hostId, std::int32_t login, std::int32_t, SdkTalkFormat* format,
                                   SdkTalkDataCallBack callback, DWORD user)
{
    if (!format)
        return SDK_ERR_ARGUMENT;
    WrenDevTalkFormat vendorFormat{};
    vendorFormat.encodeType = format->encodeType;
    vendorFormat.word2 = format->word2;
    vendorFormat.word3 = format->word3;
    std::memcpy(vendorFormat.extra, format->extra, sizeof vendorFormat.extra);
    if (!WrenDev_SetTalkParameter(login, WRENDEV_TALK_FORMAT, &vendorFormat) ||
        !WrenDev_SetTalkParameter(login, WRENDEV_TALK_MODE, nullptr))
        return SDK_ERR_TALK_MODE_FAILED;
    std::int32_t handle = WrenDev_StartTalk(login, &ForwardVendorTalkData, 0);
    if (handle <= 0)
        return SDK_ERR_START_TALK_FAILED;
    RegisterTalk(hostId, handle, *format, callback, user);
    return handle;
}

SDK_API std::int32_t SDK_StopTalk(std::int32_t talkHandle)
{
    // Removed before the vendor stops the talk, so later samples for this handle find no context
    // and are refused.
    PlusCallBack::GetInstance()->RemoveTalkContext(talkHandle);
    return WrenDev_StopTalk(talkHandle) ? SDK_OK : SDK_ERR_STOP_TALK_FAILED;
}

SDK_API std::int32_t SDK_SendTalkData(std::int32_t talkHandle, const char* samples, std::int32_t length)
{
    auto context = PlusCallBack::GetInstance()->GetTalkContext(talkHandle);
    // Checked before the samples, so an unknown handle gives the talk error even when the samples
    // are null as well.
    if (!context || context->frameBuffer.empty())
        return SDK_ERR_SEND_TALK_FAILED;
    if (!samples || length < 0)
        return SDK_ERR_ARGUMENT;
    const auto* pcm = reinterpret_cast<const std::uint8_t*>(samples);
    // A talk set to encoding 2 has its samples encoded as A-law and one set to 4 as mu-law, both
    // sent frame by frame. Any other encoding sends the host's bytes unchanged in one call.
    if (context->encodeType == kTalkEncodeALaw)
        return SendFrames(*context, talkHandle, TALK_CODEC_ALAW, pcm, static_cast<std::size_t>(length));
    if (context->encodeType == kTalkEncodeMuLaw)
        return SendFrames(*context, talkHandle, TALK_CODEC_MULAW, pcm, static_cast<std::size_t>(length));
    std::int32_t result = WrenDev_SendTalk(talkHandle, samples, static_cast<DWORD>(length));
    return result > 0 ? result : SDK_ERR_SEND_TALK_FAILED;
}

SDK_API std::int32_t SDK_PtzControl(std::int32_t login, std::int32_t channel, std::int32_t command, std::int32_t stop,
                                    std::int32_t param1, std::int32_t param2, std::int32_t param3)
{
    // The host's command is an index into the table: 5 becomes 32 and 21 becomes 51. The mapped
    // value goes to the vendor without a further check, and the log shows it instead of the host's
    // number.
    std::int32_t vendorCommand = MapCommand(kPtzCommands, command);
    if (WrenDev_PtzControl(login, channel, vendorCommand, param1, param2, param3, static_cast<BYTE>(stop)))
        return SDK_OK;
    KVN_LOG(LOG_WARN,
            "CLIENT_DHPTZControlEx fail, error = %d, loginHandle = %d, channelId = %d, command = %d, param1 = %d, "
            "param2 = %d, param3 = %d",
            static_cast<int>(WrenDev_GetLastError()), login, channel, vendorCommand, param1, param2, param3);
    return SDK_ERR_PTZ_FAILED;
}

// The device's clock is read as local time, and the host's variable is written only on success.
SDK_API std::int32_t SDK_GetDeviceTime(std::int32_t login, std::int64_t* time)
{
    if (!time)
        return SDK_ERR_ARGUMENT;
    WrenDevTime now{};
    if (!WrenDev_GetDeviceTime(login, &now, 5000))
        return SDK_ERR_QUERY_FAILED;
    *time = VendorTimeToSeconds(now);
    return SDK_OK;
}

SDK_API std::int32_t SDK_SetDeviceTime(std::int32_t login, DWORD timeLow, DWORD timeHigh)
{
    // Joins the two halves into one 64-bit count of seconds: a high half of 1 and a low half of 0
    // make 4294967296.
    std::int64_t seconds = static_cast<std::int64_t>((static_cast<std::uint64_t>(timeHigh) << 32) | timeLow);
    SdkTime local{};
    if (!SecondsToSdkTime(seconds, &local))
        return SDK_ERR_SET_TIME_FAILED;
    WrenDevTime time = ToVendorTime(local);
    return WrenDev_SetDeviceTime(login, &time) ? SDK_OK : SDK_ERR_SET_TIME_FAILED;
}

SDK_API std::int32_t SDK_RebootDev(std::int32_t login)
{
    return WrenDev_Reboot(login) ? SDK_OK : SDK_ERR_REBOOT_FAILED;
}

// The device must return exactly as many bytes as the buffer holds, so a buffer larger than its
// answer fails too.
SDK_API std::int32_t SDK_GetDevRecordState(std::int32_t login, char* buffer, std::int32_t length)
{
    if (!buffer || length < 0)
        return SDK_ERR_ARGUMENT;
    std::int32_t returned = 0;
    if (!WrenDev_QueryDeviceState(login, WRENDEV_STATE_RECORDING, buffer, length, &returned, 1000) ||
        returned != length)
        return SDK_ERR_RECORD_STATE_FAILED;
    return SDK_OK;
}

SDK_API std::int32_t SDK_GetDevDiskState(std::int32_t login, std::int32_t* allFull, std::int32_t* fault)
{
    if (!allFull || !fault)
        return SDK_ERR_ARGUMENT;
    WrenDevDiskReply reply{};
    std::int32_t returned = 0;
    if (!WrenDev_QueryDeviceState(login, WRENDEV_STATE_DISKS, &reply, sizeof reply, &returned, 1000) ||
        returned != static_cast<std::int32_t>(sizeof reply))
        return SDK_ERR_DISK_STATE_FAILED;
    *allFull = 1;
    // Caps the device's count at the 32 entries that are read. One disk with free space is enough
    // to clear allFull, and with no disks at all it stays 1.
    std::uint32_t count = reply.count < kDiskEntriesRead ? reply.count : kDiskEntriesRead;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (reply.disks[i].freeSpace != 0)
            *allFull = 0;
        if (reply.disks[i].state == 2)
            *fault = 1;
    }
    return SDK_OK;
}

SDK_API std::int32_t SDK_GetDiskInfo(std::int32_t login, SdkDiskInfo* info)
{
    if (login < 0 || !info)
        return SDK_ERR_ARGUMENT;
    WrenDevDiskReply reply{};
    std::int32_t returned = 0;
    if (!WrenDev_QueryDeviceState(login, WRENDEV_STATE_DISKS, &reply, sizeof reply, &returned, 1000))
        return SDK_ERR_ARGUMENT;
    // The reply is copied as raw bytes, so the front of SdkDiskInfo must be laid out like the
    // vendor's reply. This check covers only the size, not the order of fields.
    static_assert(sizeof reply <= sizeof *info);
    // The reply holds 32 entries at most, whatever count the device claims.
    if (reply.count > static_cast<std::uint32_t>(kDiskEntriesRead))
        reply.count = kDiskEntriesRead;
    std::memcpy(info, &reply, sizeof reply);
    return SDK_OK;
}

// Writes the size and two values from the device's block; anything else in the host's structure is
// left as it was.
SDK_API std::int32_t SDK_GetDevConfig(std::int32_t login, SdkDevConfig* config, std::int32_t, std::int32_t,
                                      std::int32_t)
{
    if (login < 0 || !config)
        return SDK_ERR_ARGUMENT;
    WrenDevDeviceConfig block{};
    std::int32_t returned = 0;
    if (!WrenDev_GetConfig(login, WRENDEV_CONFIG_DEVICE, 0, &block, sizeof block, &returned, 1000))
        return SDK_ERR_ARGUMENT;
    config->size = sizeof(SdkDevConfig);
    config->version2 = block.version2;
    config->deviceByte = block.deviceType;
    return SDK_OK;
}

// Sorts the device's recording periods into three schedules of seven days with six periods each.
// One period can land in several of them, because each flag bit is tested by itself.
SDK_API std::int32_t SDK_GetDvrRecordConfig(std::int32_t login, std::int32_t channel, SdkRecordSchedule* outA,
                                            SdkRecordSchedule* outB, SdkRecordSchedule* outC)
{
    if (login < 0 || !outA || !outB || !outC)
        return SDK_ERR_ARGUMENT;
    // Cleared first, so a period without the matching flag reads as zero. A query that fails
    // leaves the schedules cleared.
    std::memset(outA, 0, sizeof *outA);
    std::memset(outB, 0, sizeof *outB);
    std::memset(outC, 0, sizeof *outC);
    WrenDevRecordConfig block{};
    std::int32_t returned = 0;
    if (!WrenDev_GetConfig(login, WRENDEV_CONFIG_RECORD, channel, &block, sizeof block, &returned, 500))
        return SDK_ERR_ARGUMENT;
    for (int d = 0; d < 7; ++d) {
        for (int p = 0; p < 6; ++p) {
            const WrenDevRecordPeriod& period = block.periods[d][p];
            // Bit 4 goes to outA, bit 2 to outC and bit 1 to outB, so flags of 5 fill outA and
            // outB. The order of the outputs does not follow the order of the bits.
            if (period.flags & 4)
                std::memcpy(outA->slots[d][p], period.times, sizeof period.times);
            if (period.flags & 2)
                std::memcpy(outC->slots[d][p], period.times, sizeof period.times);
            if (period.flags & 1)
                std::memcpy(outB->slots[d][p], period.times, sizeof period.times);
        }
    }
    return SDK_OK;
}

SDK_API std::int32_t SDK_ControlIOData(std::int32_t login, std::int32_t output, std::int32_t state)
{
    if (login < 0 || output < 0)
        return SDK_ERR_ARGUMENT;
    WrenDevIoEntry block{static_cast<std::uint16_t>(output), static_cast<std::uint16_t>(state)};
    return WrenDev_ControlIo(login, 2, &block, sizeof block) ? SDK_OK : SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_GetIOStateData(std::int32_t login, std::int32_t inputKind, std::int32_t* states)
{
    if (login < 0 || inputKind < 0 || !states)
        return SDK_ERR_ARGUMENT;
    WrenDevIoEntry entries[kIoBufferSize / sizeof(WrenDevIoEntry)] = {};
    std::int32_t returned = 0;
    if (!WrenDev_QueryIoState(login, 2, entries, kIoBufferSize, &returned, 1000) || returned <= 0)
        return SDK_ERR_ARGUMENT;
    // At most 32 states are written. The call takes no size, so the host's array must have room
    // for that many.
    std::int32_t n = returned < kMaxIoEntries ? returned : kMaxIoEntries;
    for (std::int32_t i = 0; i < n; ++i)
        states[i] = entries[i].state;
    return SDK_OK;
}

// Reads the channel's whole block, changes the title and writes the block back, so the other
// settings return as the device gave them. If the read fails, nothing is written.
SDK_API std::int32_t SDK_SetChannelName(std::int32_t login, std::int32_t channel, const char* name)
{
    if (!name || std::strlen(name) > kChannelNameSize)
        return SDK_ERR_ARGUMENT;
    WrenDevChannelConfig block{};
    std::int32_t returned = 0;
    if (!WrenDev_GetConfig(login, WRENDEV_CONFIG_CHANNEL, channel, &block, sizeof block, &returned, 1000))
        return SDK_ERR_ARGUMENT;
    // Cleared first, because only the new characters are copied: "Hall" written over "Entrance"
    // would otherwise leave "Hallance".
    std::memset(block.name, 0, sizeof block.name);
    std::memcpy(block.name, name, std::strlen(name));
    return WrenDev_SetConfig(login, WRENDEV_CONFIG_CHANNEL, channel, &block, sizeof block, 1000) ? SDK_OK
                                                                                                   : SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_GetChannelName(std::int32_t login, std::int32_t channel, char* buffer, std::int32_t length)
{
    if (!buffer || length <= 0)
        return SDK_ERR_ARGUMENT;
    WrenDevChannelConfig block{};
    std::int32_t returned = 0;
    if (!WrenDev_GetConfig(login, WRENDEV_CONFIG_CHANNEL, channel, &block, sizeof block, &returned, 1000))
        return SDK_ERR_ARGUMENT;
    // SDK_SetChannelName copies no closing zero, so the field's size goes along to bound the
    // title, beside the size of the host's buffer.
    return CopyNameOut(block.name, sizeof block.name, buffer, length);
}

