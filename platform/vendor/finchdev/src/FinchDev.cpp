/*
 * Serves the SDK's calls from one process-wide Sdk object. Apart from the two error queries, each
 * call first passes Intercept, which journals it and may answer from a script; otherwise the call
 * checks its handles and arguments and works on the simulated device or on the handle maps.
 * Streams, voice and alarm channels run on a Pump whose step looks its entry up again by handle,
 * copies what it needs under the mutex, and calls the user's callback after releasing it. The
 * finchdev_test part exposes the journal and device, fires callbacks at once, and clears the state
 * between tests.
 */
#include "vendor/FinchDev.h"

#include "VendorSim.h"
#include "win/Handles.h"
#include "win/Time.h"
#include "win/Utf.h"
#include "win/WholeFile.h"

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

using vendor_sim::Pump;

namespace {

// 40 ms per step is 25 steps a second. Talk blocks use the same pace, and playback stamps advance
// by the same amount.
constexpr DWORD kFramePeriodMs = 40;
constexpr std::size_t kFrameSize = 1000;
constexpr std::size_t kHeaderSize = 40;
constexpr std::size_t kTalkBlockSize = 320;
// Sets how far a playback is condensed: an hour of recording becomes 3600 / 144 = 25 frames.
constexpr std::int64_t kSecondsPerPlaybackFrame = 144;
// 250 frames at 40 ms keep the longest playback to about 10 seconds; the limit is met from 36000
// s, ten hours, upwards.
constexpr std::uint32_t kMaxPlaybackFrames = 250;

// One live stream or playback; both share a map and the playback flag tells them apart. The struct
// is copied out of the map before use, so it should stay cheap to copy.
struct StreamEntry {
    std::int32_t login = 0;
    std::int32_t channel = 0;
    FinchDevFrameCallback callback = nullptr;
    DWORD user = 0;
    std::uint32_t totalFrames = 0;  // playbacks only
    bool playback = false;
    // Shared, so a caller can take the pump out of the map, drop the lock, and still pause or stop
    // it.
    std::shared_ptr<Pump> pump;
};

struct TalkEntry {
    FinchDevTalkCallback callback = nullptr;
    DWORD user = 0;
    std::shared_ptr<Pump> pump;
};

// A search keeps its own list of hits from the moment it began, with next as the index to hand
// out; later changes to the device do not alter it.
struct FindEntry {
    std::vector<vendor_sim::SimRecord> records;
    std::size_t next = 0;
};

// The whole state behind the C functions. The mutex covers the fields marked so; testDouble and
// device are also reached without it, as in Intercept and FinchDev_Login.
struct Sdk {
    vendor_sim::TestDouble testDouble;
    vendor_sim::SimDevice device;

    std::mutex mutex;
    bool initialised = false;                       // guarded by mutex
    FinchDevMessageCallback message = nullptr;       // guarded by mutex
    DWORD messageUser = 0;                          // guarded by mutex
    // One counter serves logins, streams, talks, searches and alarm channels, so a handle of one
    // kind cannot match an entry of another.
    std::int32_t nextHandle = 0;                    // guarded by mutex
    std::map<std::int32_t, std::string> logins;     // guarded by mutex
    // A login without an entry counts as having no configuration session.
    std::map<std::int32_t, bool> inConfig;          // guarded by mutex
    // Index of the next disk for each login, so a login has one disk listing at a time and a new
    // FinchDev_FindDisks restarts it.
    std::map<std::int32_t, std::size_t> diskCursor;  // guarded by mutex
    std::map<std::int32_t, StreamEntry> streams;    // guarded by mutex
    std::map<std::int32_t, TalkEntry> talks;        // guarded by mutex
    std::map<std::int32_t, FindEntry> finds;        // guarded by mutex
    std::map<std::int32_t, std::int32_t> alarmChannels;  // guarded by mutex
    // Holds no value until a test sets a list.
    std::optional<std::vector<FinchDevLanEntry>> discoveryAnswers;  // guarded by mutex
    vendor_sim::PumpTable alarms;                   // by alarm channel
};

// Created on first use, which C++ makes thread-safe, and never destroyed, so pump threads still
// running at process exit do not meet a dead object.
Sdk& State()
{
    static Sdk* sdk = new Sdk();
    return *sdk;
}

// One value per thread, so a failure on a callback thread does not overwrite the caller's. A plain
// success leaves the old code in place, which makes it meaningful after a failure.
thread_local DWORD t_lastError = 0;

BOOL Fail(DWORD error)
{
    t_lastError = error;
    return FALSE;
}

// Counterpart of Fail for calls that return a handle: 0 is a valid handle, so failure has to be
// -1.
std::int32_t FailHandle(DWORD error)
{
    t_lastError = error;
    return -1;
}

// Common entry of the SDK calls. It journals the name and arguments, then takes a scripted answer
// if a test left one. On true the caller returns *result at once, without checks, state changes or
// filled output blocks; on false *result is left unset and must not be read.
bool Intercept(const char* name, std::vector<std::int64_t> args, std::int64_t* result,
               std::vector<std::string> texts = {})
{
    // Recorded before the script and all validation, so the journal also shows calls that fail.
    State().testDouble.Record(name, std::move(args), std::move(texts));
    auto scripted = State().testDouble.TakeScript(name);
    if (!scripted)
        return false;
    // A scripted answer sets the error code even when its result means success.
    t_lastError = scripted->lastError;
    *result = scripted->result;
    return true;
}

// Building a std::string from a null pointer is undefined, and calls are journaled before their
// null checks.
std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

// Takes the mutex itself. std::mutex is not recursive, so code already holding it must look in
// logins directly, as FinchDev_SetConfig and ConfigSession do.
bool LoginKnown(std::int32_t login)
{
    std::lock_guard lock(State().mutex);
    return State().logins.count(login) != 0;
}

// Locks for itself too, so callers fetch the handle before taking the mutex for their own map.
std::int32_t NewHandle()
{
    std::lock_guard lock(State().mutex);
    return State().nextHandle++;
}

// Channels count from 0, so the channel count itself is already out of range.
bool ChannelValid(std::int32_t channel)
{
    return channel >= 0 && channel < State().device.ChannelCount();
}

// Turns the block's offsets into calendar values: year 124 and month 0 become 2024 and 1. ToDate
// does the reverse.
std::int64_t FromDate(const FinchDevDate& d)
{
    return vendor_sim::FromLocalFields({d.year + 1900, d.month + 1, d.day, d.hour, d.minute, d.second});
}

FinchDevDate ToDate(std::int64_t seconds)
{
    vendor_sim::LocalFields f = vendor_sim::ToLocalFields(seconds);
    // Value-initialised, so the fixed zero byte is set without a line of its own.
    FinchDevDate d{};
    d.second = static_cast<std::uint8_t>(f.second);
    d.minute = static_cast<std::uint8_t>(f.minute);
    d.hour = static_cast<std::uint8_t>(f.hour);
    d.day = static_cast<std::uint8_t>(f.day);
    d.month = static_cast<std::uint8_t>(f.month - 1);
    d.year = static_cast<std::uint16_t>(f.year - 1900);
    return d;
}

// Kind 1 becomes 8 (regular), 2 becomes 4 (alarm), and other kinds 2 (motion).
std::int32_t VendorRecordType(std::int32_t kind)
{
    return kind == 1 ? 8 : kind == 2 ? 4 : 2;
}

// Builds the info block and calls the user directly on the current thread. The data is a local
// copy that dies on return, so a callback must copy what it wants to keep.
void SendFrame(std::int32_t handle, FinchDevFrameCallback callback, DWORD user, std::uint32_t frameType,
               std::uint32_t index, std::vector<std::uint8_t> data)
{
    FinchDevFrameInfo info{};
    info.streamId = static_cast<std::uint32_t>(handle);
    info.frameType = frameType;
    info.length = static_cast<std::uint32_t>(data.size());
    info.width = 1280;
    info.height = 720;
    info.timestamp = GetTickCount64();
    info.frameIndex = index;
    callback(handle, info, data.data(), user);
}

// One pump step of a stream. Index 0 sends the header and later indexes a video frame each; false
// tells the pump that the stream is gone or its playback is over.
bool StreamStep(std::int32_t handle, std::uint32_t index)
{
    // The callback runs on this copy with the mutex free. Under the lock, a callback that called
    // back into the SDK would block on the same mutex.
    StreamEntry entry;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().streams.find(handle);
        if (found == State().streams.end())
            return false;
        entry = found->second;
    }
    // With 25 frames in total, index 0 is the header, 1 to 25 are video, and 26 ends the playback.
    if (entry.playback && index > entry.totalFrames)
        return false;
    // A playback starts before its data callback is set; such steps deliver nothing but keep the
    // stream going.
    if (!entry.callback)
        return true;
    if (index == 0) {
        SendFrame(handle, entry.callback, entry.user, FINCHDEV_FRAME_HEADER, 0,
                  std::vector<std::uint8_t>(kHeaderSize, 0x48));
        return true;
    }
    // A playback's stamps follow its own time, so frame 25 is stamped 1000 ms; live frames use the
    // system tick count. This stamp goes into the frame data, while SendFrame fills the info
    // block's timestamp itself.
    std::uint64_t stamp = entry.playback ? static_cast<std::uint64_t>(index) * kFramePeriodMs : GetTickCount64();
    SendFrame(handle, entry.callback, entry.user, FINCHDEV_FRAME_VIDEO, index,
              vendor_sim::MakeFrame(index, stamp, kFrameSize));
    // Indexes 5, 10, 15 and so on also carry a block of audio after their video frame.
    if (index % 5 == 0)
        SendFrame(handle, entry.callback, entry.user, FINCHDEV_FRAME_AUDIO, index, std::vector<std::uint8_t>(64, 0));
    return true;
}

// One pump step of a voice channel: sends a block of kTalkBlockSize bytes, under the same
// copy-then-call rule as StreamStep.
bool TalkStep(std::int32_t handle)
{
    TalkEntry entry;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().talks.find(handle);
        if (found == State().talks.end())
            return false;
        entry = found->second;
    }
    if (entry.callback) {
        std::vector<char> audio(kTalkBlockSize, 0x11);
        entry.callback(handle, audio.data(), static_cast<DWORD>(audio.size()), 1, entry.user);
    }
    return true;
}

// Gives an entry its handle and pump, stores it, then starts it. Shared by live streams and
// playbacks.
std::int32_t StartStream(StreamEntry entry)
{
    std::int32_t handle = NewHandle();
    // Captures the handle and not the entry, so each step sees the current callback and notices
    // when the stream has been removed.
    entry.pump = std::make_shared<Pump>(kFramePeriodMs, [handle](std::uint32_t i) { return StreamStep(handle, i); });
    auto pump = entry.pump;
    {
        // The entry must be in the map before Start, or an early first step would not find it and
        // would report the stream as gone.
        std::lock_guard lock(State().mutex);
        State().streams[handle] = std::move(entry);
    }
    pump->Start();
    return handle;
}

// Stops a stream of the kind asked for. A live handle given to FinchDev_StopPlayback, or the
// reverse, is refused as invalid and the stream keeps running.
BOOL StopStream(std::int32_t handle, bool playback)
{
    std::shared_ptr<Pump> pump;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().streams.find(handle);
        if (found == State().streams.end() || found->second.playback != playback)
            return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
        // Takes the pump out before erasing the entry, then stops it without the lock. A running
        // step needs the same mutex, so stopping under it could deadlock if Stop waits for that
        // step.
        pump = found->second.pump;
        State().streams.erase(found);
    }
    pump->Stop();
    return TRUE;
}

// Maps a simulated LAN device to the vendor's block; its second and third address end up in mask
// and gateway.
FinchDevLanEntry ToLanEntry(const vendor_sim::SimLanDevice& device)
{
    FinchDevLanEntry entry{};
    CopyFixedText(entry.name, sizeof entry.name, device.name);
    CopyFixedText(entry.address, sizeof entry.address, device.address);
    CopyFixedText(entry.mask, sizeof entry.mask, device.secondAddress);
    CopyFixedText(entry.gateway, sizeof entry.gateway, device.thirdAddress);
    CopyFixedText(entry.serial, sizeof entry.serial, device.text);
    entry.port = device.port;
    return entry;
}

}  // namespace

FINCHDEV_API BOOL FinchDev_Init()
{
    std::int64_t r;
    // r receives a value when Intercept returns true, which is why it is read inside this branch
    // alone; the calls below follow the same pattern.
    if (Intercept("Init", {}, &r))
        return static_cast<BOOL>(r);
    std::lock_guard lock(State().mutex);
    State().initialised = true;
    return TRUE;
}

FINCHDEV_API BOOL FinchDev_Cleanup()
{
    std::int64_t r;
    if (Intercept("Cleanup", {}, &r))
        return static_cast<BOOL>(r);
    std::lock_guard lock(State().mutex);
    State().initialised = false;
    return TRUE;
}

FINCHDEV_API DWORD FinchDev_GetLastError()
{
    return t_lastError;
}

FINCHDEV_API const char* FinchDev_GetErrorMessage(const DWORD* code)
{
    // Without a code the calling thread's last error is described. The texts are string literals,
    // so the caller must not free them.
    switch (code ? *code : t_lastError) {
    case 0:
        return "success";
    case FINCHDEV_ERROR_PASSWORD:
        return "user name or password error";
    case FINCHDEV_ERROR_NETWORK:
        return "network unreachable";
    case FINCHDEV_ERROR_INVALID_HANDLE:
        return "invalid handle";
    case FINCHDEV_ERROR_INVALID_ARGUMENT:
        return "invalid argument";
    case FINCHDEV_ERROR_USER_LOCKED:
        return "user locked";
    default:
        return "unknown error";
    }
}

// Checks the credentials against the simulated device and stores the address under a new handle. A
// wrong password and an unknown user give the same error code.
FINCHDEV_API std::int32_t FinchDev_Login(const char* address, std::uint16_t port, const char* user,
                                         const char* password, FinchDevDeviceBlock* device)
{
    std::int64_t r;
    if (Intercept("Login", {port}, &r, {Text(address), Text(user), Text(password)}))
        return static_cast<std::int32_t>(r);
    if (!address || !user || !password)
        return FailHandle(FINCHDEV_ERROR_INVALID_ARGUMENT);
    switch (State().device.CheckLogin(address, user, password)) {
    case vendor_sim::LoginCheck::Unreachable:
        return FailHandle(FINCHDEV_ERROR_NETWORK);
    case vendor_sim::LoginCheck::WrongPassword:
    case vendor_sim::LoginCheck::UnknownUser:
        return FailHandle(FINCHDEV_ERROR_PASSWORD);
    case vendor_sim::LoginCheck::Locked:
        return FailHandle(FINCHDEV_ERROR_USER_LOCKED);
    case vendor_sim::LoginCheck::Ok:
        break;
    }
    // Reached after a successful check, so a failed login leaves the caller's block untouched.
    if (device) {
        std::memset(device, 0, sizeof *device);
        device->videoInputs = static_cast<std::uint8_t>(State().device.ChannelCount());
        device->audioInputs = 4;
        CopyFixedText(device->model, sizeof device->model, "FINCH-DVR16");
        device->alarmInputs = 16;
        CopyFixedText(device->serial, sizeof device->serial, "F160042");
        device->alarmOutputs = 4;
    }
    // Must come before the lock below, because NewHandle takes the same mutex.
    std::int32_t handle = NewHandle();
    std::lock_guard lock(State().mutex);
    State().logins[handle] = address;
    return handle;
}

// Removes the login alone. Streams and channels opened under it stay in their maps until they are
// closed by their own handles.
FINCHDEV_API BOOL FinchDev_Logout(std::int32_t login)
{
    std::int64_t r;
    if (Intercept("Logout", {login}, &r))
        return static_cast<BOOL>(r);
    std::lock_guard lock(State().mutex);
    return State().logins.erase(login) ? TRUE : Fail(FINCHDEV_ERROR_INVALID_HANDLE);
}

FINCHDEV_API std::int32_t FinchDev_StartLive(std::int32_t login, const FinchDevLiveBlock* block,
                                             FinchDevFrameCallback callback, DWORD user)
{
    std::int64_t r;
    // The block may be null at this point, so its fields are journaled as -1, and the window as 0,
    // instead of being read.
    if (Intercept("StartLive", {login, block ? block->channel : -1, block ? block->streamType : -1,
                                block ? block->window : 0, user},
                  &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return FailHandle(FINCHDEV_ERROR_INVALID_HANDLE);
    if (!block || !ChannelValid(block->channel))
        return FailHandle(FINCHDEV_ERROR_INVALID_ARGUMENT);
    StreamEntry entry;
    entry.login = login;
    entry.channel = block->channel;
    entry.callback = callback;
    entry.user = user;
    return StartStream(std::move(entry));
}

FINCHDEV_API BOOL FinchDev_StopLive(std::int32_t handle)
{
    std::int64_t r;
    if (Intercept("StopLive", {handle}, &r))
        return static_cast<BOOL>(r);
    return StopStream(handle, false);
}

FINCHDEV_API BOOL FinchDev_MakeKeyFrame(std::int32_t login, std::int32_t channel)
{
    std::int64_t r;
    if (Intercept("MakeKeyFrame", {login, channel}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
    return ChannelValid(channel) ? TRUE : Fail(FINCHDEV_ERROR_INVALID_ARGUMENT);
}

// Searches one channel and keeps the hits for FinchDev_FindNextRecord. The range may be empty in
// length: start equal to end is accepted here, unlike in a playback.
FINCHDEV_API std::int32_t FinchDev_FindRecords(std::int32_t login, std::int32_t channel, const FinchDevDate* start,
                                               const FinchDevDate* end)
{
    // A missing date becomes -1, which the range check rejects after the call has been journaled.
    std::int64_t from = start ? FromDate(*start) : -1;
    std::int64_t to = end ? FromDate(*end) : -1;
    std::int64_t r;
    if (Intercept("FindRecords", {login, channel, from, to}, &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return FailHandle(FINCHDEV_ERROR_INVALID_HANDLE);
    if (!ChannelValid(channel) || from < 0 || to < from)
        return FailHandle(FINCHDEV_ERROR_INVALID_ARGUMENT);
    std::int32_t handle = NewHandle();
    std::lock_guard lock(State().mutex);
    State().finds[handle] = FindEntry{State().device.Records(channel, from, to), 0};
    return handle;
}

// Hands out one hit per call and moves the cursor on. At the end it returns FINCHDEV_FIND_NONE
// each time and leaves entry alone; the search stays open until FinchDev_FindClose.
FINCHDEV_API std::int32_t FinchDev_FindNextRecord(std::int32_t find, FinchDevRecordEntry* entry)
{
    std::int64_t r;
    if (Intercept("FindNextRecord", {find}, &r))
        return static_cast<std::int32_t>(r);
    if (!entry)
        return FailHandle(FINCHDEV_ERROR_INVALID_ARGUMENT);
    std::lock_guard lock(State().mutex);
    auto found = State().finds.find(find);
    if (found == State().finds.end())
        return FailHandle(FINCHDEV_ERROR_INVALID_HANDLE);
    FindEntry& f = found->second;
    if (f.next >= f.records.size())
        return FINCHDEV_FIND_NONE;
    const vendor_sim::SimRecord& record = f.records[f.next++];
    std::memset(entry, 0, sizeof *entry);
    entry->channel = record.channel;
    entry->start = ToDate(record.start);
    entry->end = ToDate(record.end);
    entry->type = VendorRecordType(record.kind);
    entry->fileSize = record.fileLength;
    return FINCHDEV_FIND_FOUND;
}

FINCHDEV_API BOOL FinchDev_FindClose(std::int32_t find)
{
    std::int64_t r;
    if (Intercept("FindClose", {find}, &r))
        return static_cast<BOOL>(r);
    std::lock_guard lock(State().mutex);
    return State().finds.erase(find) ? TRUE : Fail(FINCHDEV_ERROR_INVALID_HANDLE);
}

// Opens a playback of one channel over a time range. It starts at once without a callback, and
// FinchDev_SetPlaybackDataCallback attaches one afterwards.
FINCHDEV_API std::int32_t FinchDev_PlaybackByTime(std::int32_t login, const std::int32_t* channels,
                                                  std::int32_t count, const FinchDevDate* start,
                                                  const FinchDevDate* end, const HWND* windows)
{
    std::int64_t from = start ? FromDate(*start) : -1;
    std::int64_t to = end ? FromDate(*end) : -1;
    // Read before the argument check so it can be journaled, hence the guard against a null or
    // empty array.
    std::int32_t channel = channels && count > 0 ? channels[0] : -1;
    std::int64_t r;
    if (Intercept("PlaybackByTime",
                  {login, channel, count, from, to, windows ? reinterpret_cast<std::intptr_t>(windows[0]) : -1}, &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return FailHandle(FINCHDEV_ERROR_INVALID_HANDLE);
    if (count != 1 || !ChannelValid(channel) || from < 0 || to <= from)
        return FailHandle(FINCHDEV_ERROR_INVALID_ARGUMENT);
    StreamEntry entry;
    entry.login = login;
    entry.channel = channel;
    entry.playback = true;
    // Whole division, then held between 1 and 250: 100 s gives 0 and is raised to 1, 7200 s gives
    // 50, and a full day gives 600 and is cut to 250.
    std::int64_t frames = (to - from) / kSecondsPerPlaybackFrame;
    entry.totalFrames = static_cast<std::uint32_t>(frames < 1 ? 1 : frames > kMaxPlaybackFrames ? kMaxPlaybackFrames
                                                                                               : frames);
    return StartStream(std::move(entry));
}

FINCHDEV_API BOOL FinchDev_SetPlaybackDataCallback(std::int32_t handle, FinchDevFrameCallback callback, DWORD user)
{
    std::int64_t r;
    if (Intercept("SetPlaybackDataCallback", {handle, reinterpret_cast<std::intptr_t>(callback), user}, &r))
        return static_cast<BOOL>(r);
    std::lock_guard lock(State().mutex);
    auto found = State().streams.find(handle);
    if (found == State().streams.end() || !found->second.playback)
        return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
    // Callback and user value change together under the lock, so StreamStep copies a matching
    // pair.
    found->second.callback = callback;
    found->second.user = user;
    return TRUE;
}

FINCHDEV_API BOOL FinchDev_StopPlayback(std::int32_t handle)
{
    std::int64_t r;
    if (Intercept("StopPlayback", {handle}, &r))
        return static_cast<BOOL>(r);
    return StopStream(handle, true);
}

// Pauses or resumes a playback's pump; live streams and other codes are refused.
FINCHDEV_API BOOL FinchDev_PlaybackControl(std::int32_t handle, std::int32_t code, std::int32_t value,
                                           std::int32_t*)
{
    std::int64_t r;
    if (Intercept("PlaybackControl", {handle, code, value}, &r))
        return static_cast<BOOL>(r);
    // Copied under the lock and used outside it, which also keeps the pump alive if the playback
    // is stopped meanwhile.
    std::shared_ptr<Pump> pump;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().streams.find(handle);
        if (found == State().streams.end() || !found->second.playback)
            return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
        pump = found->second.pump;
    }
    if (code == FINCHDEV_PLAY_PAUSE)
        pump->SetPaused(true);
    else if (code == FINCHDEV_PLAY_RESUME)
        pump->SetPaused(false);
    else
        return Fail(FINCHDEV_ERROR_INVALID_ARGUMENT);
    return TRUE;
}

// Registers one callback for all logins, replacing the one before; a null callback turns messages
// off.
FINCHDEV_API BOOL FinchDev_SetMessageCallback(FinchDevMessageCallback callback, DWORD user)
{
    std::int64_t r;
    if (Intercept("SetMessageCallback", {user}, &r))
        return static_cast<BOOL>(r);
    std::lock_guard lock(State().mutex);
    State().message = callback;
    State().messageUser = user;
    return TRUE;
}

// Opens an alarm channel and starts a pump that raises a motion alarm at regular intervals.
FINCHDEV_API std::int32_t FinchDev_OpenAlarmChannel(std::int32_t login)
{
    std::int64_t r;
    if (Intercept("OpenAlarmChannel", {login}, &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return FailHandle(FINCHDEV_ERROR_INVALID_HANDLE);
    std::int32_t handle = NewHandle();
    {
        // Stored before the pump starts, since its step returns false when the handle is not in
        // the map.
        std::lock_guard lock(State().mutex);
        State().alarmChannels[handle] = login;
    }
    // The device's own motion alarm on its first channel while the channel is open.
    State().alarms.Start(handle, std::make_shared<Pump>(vendor_sim::kSimAlarmPeriodMs, [handle, login](std::uint32_t) {
        // Read afresh at each alarm, so a callback set or changed after the channel was opened
        // still takes effect.
        FinchDevMessageCallback callback;
        DWORD user;
        {
            std::lock_guard lock(State().mutex);
            if (!State().alarmChannels.count(handle))
                return false;
            callback = State().message;
            user = State().messageUser;
        }
        if (callback) {
            // The other fields stay zero, so the alarm names channel 0.
            FinchDevAlarmBlock block{};
            block.type = FINCHDEV_ALARM_MOTION;
            block.state = 1;
            callback(0, login, reinterpret_cast<char*>(&block), sizeof block, user);
        }
        return true;
    }));
    return handle;
}

FINCHDEV_API BOOL FinchDev_CloseAlarmChannel(std::int32_t handle)
{
    std::int64_t r;
    if (Intercept("CloseAlarmChannel", {handle}, &r))
        return static_cast<BOOL>(r);
    {
        // The handle goes first: a step that runs before the pump stops finds it missing and sends
        // nothing. The lock ends with this block, as the step takes the same mutex.
        std::lock_guard lock(State().mutex);
        if (!State().alarmChannels.erase(handle))
            return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
    }
    State().alarms.Stop(handle);
    return TRUE;
}

// Opens a voice channel that delivers a block of audio per step. As with streams, the entry is
// stored before the pump starts.
FINCHDEV_API std::int32_t FinchDev_StartVoice(std::int32_t login, BOOL reserved, FinchDevTalkCallback callback,
                                              DWORD user)
{
    std::int64_t r;
    if (Intercept("StartVoice", {login, reserved, user}, &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return FailHandle(FINCHDEV_ERROR_INVALID_HANDLE);
    std::int32_t handle = NewHandle();
    auto pump = std::make_shared<Pump>(kFramePeriodMs, [handle](std::uint32_t) { return TalkStep(handle); });
    {
        std::lock_guard lock(State().mutex);
        State().talks[handle] = TalkEntry{callback, user, pump};
    }
    pump->Start();
    return handle;
}

FINCHDEV_API BOOL FinchDev_StopVoice(std::int32_t handle)
{
    std::int64_t r;
    if (Intercept("StopVoice", {handle}, &r))
        return static_cast<BOOL>(r);
    std::shared_ptr<Pump> pump;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().talks.find(handle);
        if (found == State().talks.end())
            return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
        pump = found->second.pump;
        State().talks.erase(found);
    }
    pump->Stop();
    return TRUE;
}

FINCHDEV_API BOOL FinchDev_SendVoice(std::int32_t handle, const char* data, DWORD length)
{
    std::int64_t r;
    // Journals the sent bytes themselves, copied by length because audio may contain zero bytes.
    if (Intercept("SendVoice", {handle, length}, &r, {data ? std::string(data, data + length) : std::string()}))
        return static_cast<BOOL>(r);
    {
        std::lock_guard lock(State().mutex);
        if (!State().talks.count(handle))
            return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
    }
    if (!data)
        return Fail(FINCHDEV_ERROR_INVALID_ARGUMENT);
    // Reached for an open channel and non-null data; the simulated device collects the bytes so a
    // test can examine them.
    State().device.AddTalkBytes(reinterpret_cast<const std::uint8_t*>(data), length);
    return TRUE;
}

// Shared body of the three PTZ calls, which differ in their journal name. It checks login, command
// and channel but moves nothing; the speed or index is journaled without a check.
static BOOL Ptz(const char* name, std::int32_t login, std::int32_t channel, std::int32_t command, std::int32_t value)
{
    std::int64_t r;
    if (Intercept(name, {login, channel, command, value}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
    if (command < 0 || !ChannelValid(channel))
        return Fail(FINCHDEV_ERROR_INVALID_ARGUMENT);
    return TRUE;
}

FINCHDEV_API BOOL FinchDev_PtzControl(std::int32_t login, std::int32_t channel, std::int32_t command,
                                      std::int32_t speed)
{
    return Ptz("PtzControl", login, channel, command, speed);
}

FINCHDEV_API BOOL FinchDev_PtzPreset(std::int32_t login, std::int32_t channel, std::int32_t command,
                                     std::int32_t index)
{
    return Ptz("PtzPreset", login, channel, command, index);
}

FINCHDEV_API BOOL FinchDev_PtzCruise(std::int32_t login, std::int32_t channel, std::int32_t command,
                                     std::int32_t index)
{
    return Ptz("PtzCruise", login, channel, command, index);
}

// Sets the simulated device's clock, so the effect is shared by all logins.
FINCHDEV_API BOOL FinchDev_SetTime(std::int32_t login, DWORD time)
{
    std::int64_t r;
    if (Intercept("SetTime", {login, time}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
    State().device.SetNow(time);
    return TRUE;
}

FINCHDEV_API BOOL FinchDev_Reboot(std::int32_t login)
{
    std::int64_t r;
    if (Intercept("Reboot", {login}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
    State().device.Reboot();
    return TRUE;
}

// Begins a disk listing and returns how many disks there are, which may be 0.
FINCHDEV_API std::int32_t FinchDev_FindDisks(std::int32_t login)
{
    std::int64_t r;
    if (Intercept("FindDisks", {login}, &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return FailHandle(FINCHDEV_ERROR_INVALID_HANDLE);
    std::lock_guard lock(State().mutex);
    State().diskCursor[login] = 0;
    return static_cast<std::int32_t>(State().device.Disks().size());
}

// Returns the disk at this login's cursor and moves on. Without an earlier FinchDev_FindDisks, or
// after the last disk, it fails with the invalid-handle code.
FINCHDEV_API BOOL FinchDev_NextDisk(std::int32_t login, FinchDevDiskBlock* disk)
{
    std::int64_t r;
    if (Intercept("NextDisk", {login}, &r))
        return static_cast<BOOL>(r);
    if (!disk)
        return Fail(FINCHDEV_ERROR_INVALID_ARGUMENT);
    // Fetched anew on each call, so the cursor is checked against the present number of disks.
    auto disks = State().device.Disks();
    std::lock_guard lock(State().mutex);
    auto cursor = State().diskCursor.find(login);
    if (cursor == State().diskCursor.end() || cursor->second >= disks.size())
        return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
    const vendor_sim::SimDisk& d = disks[cursor->second];
    std::memset(disk, 0, sizeof *disk);
    disk->number = static_cast<std::uint8_t>(cursor->second + 1);
    disk->state = static_cast<std::uint16_t>(d.state);
    disk->capacity = d.capacity;
    disk->freeSpace = d.freeSpace;
    ++cursor->second;
    return TRUE;
}

// Fills the buffer according to the command. An unknown command, a buffer smaller than the block
// and a bad channel all end in the same argument error, with nothing written.
FINCHDEV_API BOOL FinchDev_GetConfig(std::int32_t login, std::int32_t command, std::int32_t channel, void* buffer,
                                     std::int32_t size, std::int32_t* returned, BOOL wait)
{
    std::int64_t r;
    if (Intercept("GetConfig", {login, command, channel, size, wait}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
    // A negative size must be turned away here, as the casts to an unsigned type below would make
    // it look huge.
    if (!buffer || size < 0)
        return Fail(FINCHDEV_ERROR_INVALID_ARGUMENT);
    std::size_t written;
    if (command == FINCHDEV_CONFIG_DEVICE && static_cast<std::size_t>(size) >= sizeof(FinchDevDeviceConfig)) {
        auto* config = static_cast<FinchDevDeviceConfig*>(buffer);
        std::memset(config, 0, sizeof *config);
        config->deviceType = 7;
        CopyFixedText(config->firmware, sizeof config->firmware, "V2.4.1T1");
        CopyFixedText(config->build, sizeof config->build, "2024-01-15AB");
        written = sizeof *config;
    } else if (command == FINCHDEV_CONFIG_CHANNEL && static_cast<std::size_t>(size) >= sizeof(FinchDevChannelConfig) &&
               ChannelValid(channel)) {
        auto* config = static_cast<FinchDevChannelConfig*>(buffer);
        std::memset(config, 0, sizeof *config);
        config->channel = channel;
        CopyFixedText(config->name, sizeof config->name, State().device.ChannelName(channel));
        written = sizeof *config;
    } else {
        return Fail(FINCHDEV_ERROR_INVALID_ARGUMENT);
    }
    // The byte count is optional, and written on success alone: 468 for the device block, 140 for
    // a channel.
    if (returned)
        *returned = static_cast<std::int32_t>(written);
    return TRUE;
}

// Renames a channel, the one setting that can be written. The login must have an open session from
// FinchDev_EnterConfig.
FINCHDEV_API BOOL FinchDev_SetConfig(std::int32_t login, std::int32_t command, std::int32_t channel,
                                     const void* buffer, std::int32_t size)
{
    std::int64_t r;
    if (Intercept("SetConfig", {login, command, channel, size}, &r))
        return static_cast<BOOL>(r);
    {
        // Looks in logins directly instead of through LoginKnown, which would lock this mutex a
        // second time.
        std::lock_guard lock(State().mutex);
        if (!State().logins.count(login))
            return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
        if (!State().inConfig[login])
            return Fail(FINCHDEV_ERROR_INVALID_ARGUMENT);  // writes need the configuration session
    }
    if (command != FINCHDEV_CONFIG_CHANNEL || !buffer || static_cast<std::size_t>(size) < sizeof(FinchDevChannelConfig))
        return Fail(FINCHDEV_ERROR_INVALID_ARGUMENT);
    // The channel argument selects the target and the name alone is taken from the block; the name
    // is read within its 132 bytes. The device has the last word on whether the channel is
    // accepted.
    const auto* config = static_cast<const FinchDevChannelConfig*>(buffer);
    return State().device.SetChannelName(channel, vendor_sim::GetText(config->name, sizeof config->name))
               ? TRUE
               : Fail(FINCHDEV_ERROR_INVALID_ARGUMENT);
}

// Opens or closes the configuration session that FinchDev_SetConfig asks for. Repeating either
// call is harmless, as it stores the same flag again.
static BOOL ConfigSession(const char* name, std::int32_t login, bool enter)
{
    std::int64_t r;
    if (Intercept(name, {login}, &r))
        return static_cast<BOOL>(r);
    std::lock_guard lock(State().mutex);
    if (!State().logins.count(login))
        return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
    State().inConfig[login] = enter;
    return TRUE;
}

FINCHDEV_API BOOL FinchDev_EnterConfig(std::int32_t login)
{
    return ConfigSession("EnterConfig", login, true);
}

FINCHDEV_API BOOL FinchDev_ExitConfig(std::int32_t login)
{
    return ConfigSession("ExitConfig", login, false);
}

FINCHDEV_API BOOL FinchDev_SaveConfig(std::int32_t login)
{
    std::int64_t r;
    if (Intercept("SaveConfig", {login}, &r))
        return static_cast<BOOL>(r);
    return LoginKnown(login) ? TRUE : Fail(FINCHDEV_ERROR_INVALID_HANDLE);
}

// Works for live streams and playbacks alike, since both are in streams. It writes a fixed short
// text, not an image, so a test can check that the file exists but not decode it.
FINCHDEV_API BOOL FinchDev_CapturePicture(std::int32_t handle, const char* fileName)
{
    std::int64_t r;
    if (Intercept("CapturePicture", {handle}, &r, {Text(fileName)}))
        return static_cast<BOOL>(r);
    {
        std::lock_guard lock(State().mutex);
        if (!State().streams.count(handle))
            return Fail(FINCHDEV_ERROR_INVALID_HANDLE);
    }
    if (!fileName)
        return Fail(FINCHDEV_ERROR_INVALID_ARGUMENT);
    return WriteWholeFile(fileName, "BM picture") ? TRUE : Fail(FINCHDEV_ERROR_INVALID_ARGUMENT);
}

// Checks login and range and answers with a fresh handle number. No entry is added to finds, so
// OpenFinds does not count it.
FINCHDEV_API std::int32_t FinchDev_FindLog(std::int32_t login, std::int32_t type, const FinchDevDate* start,
                                           const FinchDevDate* end)
{
    std::int64_t from = start ? FromDate(*start) : -1;
    std::int64_t to = end ? FromDate(*end) : -1;
    std::int64_t r;
    if (Intercept("FindLog", {login, type, from, to}, &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return FailHandle(FINCHDEV_ERROR_INVALID_HANDLE);
    return from < 0 || to < from ? FailHandle(FINCHDEV_ERROR_INVALID_ARGUMENT) : NewHandle();
}

// Copies the answers into the caller's array and returns how many were written. It needs no login.
FINCHDEV_API std::int32_t FinchDev_Discover(FinchDevLanEntry* entries, std::int32_t maxEntries, std::int32_t seconds)
{
    std::int64_t r;
    if (Intercept("Discover", {maxEntries, seconds}, &r))
        return static_cast<std::int32_t>(r);
    if (!entries || maxEntries <= 0)
        return FailHandle(FINCHDEV_ERROR_INVALID_ARGUMENT);
    std::vector<FinchDevLanEntry> answers;
    {
        std::lock_guard lock(State().mutex);
        if (State().discoveryAnswers)
            answers = *State().discoveryAnswers;
    }
    // A non-empty list set by a test replaces the simulated device's LAN list. With no list, or an
    // empty one, the device's own list is used.
    if (answers.empty()) {
        for (const auto& device : State().device.LanDevices())
            answers.push_back(ToLanEntry(device));
    }
    // Cut to the caller's capacity: 5 answers with room for 3 copy 3 and return 3, with no sign
    // that more were found.
    std::size_t n = answers.size() < static_cast<std::size_t>(maxEntries) ? answers.size()
                                                                          : static_cast<std::size_t>(maxEntries);
    if (n > 0)
        std::memcpy(entries, answers.data(), n * sizeof(FinchDevLanEntry));
    return static_cast<std::int32_t>(n);
}

namespace finchdev_test {

vendor_sim::TestDouble& Double()
{
    return State().testDouble;
}

vendor_sim::SimDevice& Device()
{
    return State().device;
}

// Brings the simulation back to its starting state between tests. nextHandle is not reset, so a
// handle left over from an earlier test does not match a new entry.
void Reset()
{
    // Pumps are gathered under the lock and stopped after it is released, for the same reason as
    // in StopStream; by then the maps are empty, so a late step finds no entry.
    std::vector<std::shared_ptr<Pump>> pumps;
    {
        std::lock_guard lock(State().mutex);
        for (auto& [handle, entry] : State().streams)
            pumps.push_back(entry.pump);
        for (auto& [handle, entry] : State().talks)
            pumps.push_back(entry.pump);
        State().streams.clear();
        State().talks.clear();
        State().logins.clear();
        State().inConfig.clear();
        State().diskCursor.clear();
        State().finds.clear();
        State().alarmChannels.clear();
        State().message = nullptr;
        State().initialised = false;
        State().discoveryAnswers.reset();
    }
    for (auto& pump : pumps)
        pump->Stop();
    State().alarms.StopAll();
    State().testDouble.Reset();
    State().device.Reset();
    // Clears the code of the calling thread alone.
    t_lastError = 0;
}

// Sends one alarm block to the registered callback at once. It does not ask for an open alarm
// channel or a known login, so a test can try any combination.
BOOL FireAlarm(std::int32_t messageKind, std::int32_t login, FinchDevAlarmBlock block)
{
    FinchDevMessageCallback callback;
    DWORD user;
    {
        std::lock_guard lock(State().mutex);
        callback = State().message;
        user = State().messageUser;
    }
    BOOL result = FALSE;
    if (callback) {
        // The lambda refers to locals and writes result, so RunOnVendorThread has to finish it
        // before returning here.
        vendor_sim::RunOnVendorThread([&] {
            result = callback(messageKind, login, reinterpret_cast<char*>(&block), sizeof block, user);
        });
    }
    return result;
}

// Sends one frame outside the pump's rhythm, with frame index 0. It takes playback handles too,
// and does nothing for an unknown handle or one without a callback.
void FireLiveFrame(std::int32_t handle, std::uint32_t frameType, std::vector<std::uint8_t> data)
{
    StreamEntry entry;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().streams.find(handle);
        if (found == State().streams.end())
            return;
        entry = found->second;
    }
    if (entry.callback)
        vendor_sim::RunOnVendorThread([&] { SendFrame(handle, entry.callback, entry.user, frameType, 0, data); });
}

// Same as FireLiveFrame for a voice channel, but the test also chooses the flag, which TalkStep
// sets to 1.
void FireTalkData(std::int32_t handle, std::vector<char> data, BYTE flag)
{
    TalkEntry entry;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().talks.find(handle);
        if (found == State().talks.end())
            return;
        entry = found->second;
    }
    if (entry.callback)
        vendor_sim::RunOnVendorThread(
            [&] { entry.callback(handle, data.data(), static_cast<DWORD>(data.size()), flag, entry.user); });
}

bool IsStreaming(std::int32_t handle)
{
    std::lock_guard lock(State().mutex);
    return State().streams.count(handle) || State().talks.count(handle);
}

// False for an unknown handle and for voice channels, which are not in streams.
bool IsPaused(std::int32_t handle)
{
    std::lock_guard lock(State().mutex);
    auto found = State().streams.find(handle);
    return found != State().streams.end() && found->second.pump->IsPaused();
}

// Replaces any earlier list and stays in force until Reset.
void SetDiscoveryAnswers(std::vector<FinchDevLanEntry> entries)
{
    std::lock_guard lock(State().mutex);
    State().discoveryAnswers = std::move(entries);
}

std::size_t OpenFinds()
{
    std::lock_guard lock(State().mutex);
    return State().finds.size();
}

}  // namespace finchdev_test
