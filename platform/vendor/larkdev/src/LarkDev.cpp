/*
 * Simulates a recorder SDK inside the process: C entry points hand out handles for logins, alarm
 * listens, streams and talks, and periodic pumps feed the caller's callbacks with generated data.
 * A call that goes through Intercept is first written to the test journal, and a scripted answer,
 * if one is waiting, is returned before the simulation runs. Otherwise the arguments are checked
 * against one shared Sdk object, whose single mutex guards the callbacks, the handle counter and
 * the handle maps. Stream and talk steps look their entry up by handle on each run, so erasing the
 * entry ends the delivery. The functions in larkdev_test reset or read this state and raise events
 * by hand.
 */
#include "vendor/LarkDev.h"

#include "VendorSim.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

using vendor_sim::Pump;

namespace {

// Live streams, playback and talk share this 40 ms step, and it is also the gap between playback
// timestamps.
constexpr DWORD kFramePeriodMs = 40;
constexpr std::size_t kFrameSize = 800;
constexpr std::size_t kTalkBlockSize = 160;
// Playback is compressed: one frame stands for 144 s of recording. The 250 frame cap below is
// reached at 250 * 144 = 36000 s, ten hours, which plays out in about 250 * 40 ms = 10 s.
constexpr std::int64_t kSecondsPerPlaybackFrame = 144;
constexpr std::uint32_t kMaxPlaybackFrames = 250;

struct LoginEntry {
    std::string address;
    std::int32_t port = 0;
};

// Holds a live stream or a playback, told apart by the playback flag. A live entry keeps position
// null and totalFrames 0, and its data callback stays null until SetData fills it in. Both
// callbacks receive the same user value.
struct StreamEntry {
    std::int32_t login = 0;
    bool playback = false;
    LarkDevDataCallback data = nullptr;
    LarkDevPositionCallback position = nullptr;
    DWORD user = 0;
    std::uint32_t totalFrames = 0;
    // Shared so that a stop can erase the entry and still hold the pump. The pump's lambda
    // captures the handle alone, not this entry, so the two do not keep each other alive.
    std::shared_ptr<Pump> pump;
};

struct TalkEntry {
    LarkDevTalkCallback callback = nullptr;
    DWORD user = 0;
    std::shared_ptr<Pump> pump;
};

// The mutex is not recursive and pump steps take it too. Release it before calling a user
// callback, starting or stopping a pump, or using a helper such as NewHandle or LoginKnown that
// locks it itself.
struct Sdk {
    vendor_sim::TestDouble testDouble;
    vendor_sim::SimDevice device;

    std::mutex mutex;
    LarkDevDisconnectCallback disconnect = nullptr;  // guarded by mutex
    DWORD disconnectUser = 0;                       // guarded by mutex
    LarkDevAlarmCallback alarm = nullptr;            // guarded by mutex
    DWORD alarmUser = 0;                            // guarded by mutex
    std::int32_t nextHandle = 1;                    // guarded by mutex
    std::map<std::int32_t, LoginEntry> logins;      // guarded by mutex
    std::map<std::int32_t, std::int32_t> listens;   // guarded by mutex
    std::map<std::int32_t, StreamEntry> streams;    // guarded by mutex
    std::map<std::int32_t, TalkEntry> talks;        // guarded by mutex
    vendor_sim::PumpTable alarms;                   // by listen handle
};

// The object is created on first use and deliberately not deleted: a pump thread still running at
// process exit would otherwise lock a destroyed mutex. C++ makes the first initialization
// thread-safe.
Sdk& State()
{
    static Sdk* sdk = new Sdk();
    return *sdk;
}

// Kept per thread, so a failure inside a callback thread does not show up in the caller's
// LarkDev_GetLastError. A successful call leaves the old value in place, so it has meaning only
// right after a failure.
thread_local std::int32_t t_lastError = 0;

BOOL Fail(std::int32_t error)
{
    t_lastError = error;
    return FALSE;
}

// Zero can mean failure because handles count up from 1. Calls that report failure as -1 set
// t_lastError themselves instead.
std::int32_t FailHandle(std::int32_t error)
{
    t_lastError = error;
    return 0;
}

// Journals the call, then looks for a script under the same name. On true the caller must return
// *result at once and skip the simulation; on false *result is left unset and must not be read. It
// runs ahead of argument checks, so callers have to pass null-safe values, which is why null
// requests are journaled as -1.
bool Intercept(const char* name, std::vector<std::int64_t> args, std::int64_t* result,
               std::vector<std::string> texts = {})
{
    State().testDouble.Record(name, std::move(args), std::move(texts));
    auto scripted = State().testDouble.TakeScript(name);
    if (!scripted)
        return false;
    // A script replaces the last error even when its result means success.
    t_lastError = static_cast<std::int32_t>(scripted->lastError);
    *result = scripted->result;
    return true;
}

std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

bool LoginKnown(std::int32_t login)
{
    std::lock_guard lock(State().mutex);
    return State().logins.count(login) != 0;
}

// One counter serves logins, listens, streams and talks, so a number handed out for one kind is
// not valid for another. It locks the mutex, so call it before taking the lock.
std::int32_t NewHandle()
{
    std::lock_guard lock(State().mutex);
    return State().nextHandle++;
}

bool ChannelValid(std::int32_t channel)
{
    return channel >= 0 && channel < State().device.ChannelCount();
}

std::int64_t FromWords(const std::int32_t w[6])
{
    return vendor_sim::FromLocalFields({w[0], w[1], w[2], w[3], w[4], w[5]});
}

// Fills six words in the order year, month, day, hour, minute, second, the same order FromWords
// reads.
void ToWords(std::int64_t seconds, std::int32_t w[6])
{
    vendor_sim::LocalFields f = vendor_sim::ToLocalFields(seconds);
    const std::int32_t words[6] = {f.year, f.month, f.day, f.hour, f.minute, f.second};
    // The size comes from words, since w is really a pointer here and sizeof w would give the
    // pointer's size.
    std::memcpy(w, words, sizeof words);
}

// Delivers one frame and returns false when nothing more is to come. With totalFrames 25, steps 0
// to 24 send data and report positions 1 to 25, and step 25 sends no data but the end mark. The
// entry stays in the map after that until the playback is stopped.
bool StreamStep(std::int32_t handle, std::uint32_t index)
{
    StreamEntry entry;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().streams.find(handle);
        if (found == State().streams.end())
            return false;
        // Works on a copy so that the lock is free during the callbacks, which may themselves call
        // back into the SDK, for example to stop this very stream's neighbour.
        entry = found->second;
    }
    if (entry.playback && index >= entry.totalFrames) {
        // The end of playback is reported as the largest DWORD value, which a real position cannot
        // reach because frames are capped at 250.
        if (entry.position)
            entry.position(handle, entry.totalFrames, static_cast<DWORD>(-1), entry.user);
        return false;
    }
    if (entry.data) {
        // Playback time starts at zero and follows the frame number, so frame 3 is stamped 120 ms;
        // live frames carry the system tick count.
        std::uint64_t stamp = entry.playback ? static_cast<std::uint64_t>(index) * kFramePeriodMs : GetTickCount64();
        auto frame = vendor_sim::MakeFrame(index, stamp, kFrameSize);
        entry.data(handle, 0, frame.data(), static_cast<DWORD>(frame.size()), entry.user);
    }
    if (entry.playback && entry.position)
        entry.position(handle, entry.totalFrames, index + 1, entry.user);
    return true;
}

// Sends one block of constant bytes as the device's voice while the talk entry exists. As in
// StreamStep, the entry is copied so that the callback runs unlocked.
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
        std::vector<char> audio(kTalkBlockSize, 0x2A);
        entry.callback(handle, audio.data(), static_cast<DWORD>(audio.size()), 1, entry.user);
    }
    return true;
}

std::int32_t StartStream(StreamEntry entry)
{
    std::int32_t handle = NewHandle();
    entry.pump = std::make_shared<Pump>(kFramePeriodMs, [handle](std::uint32_t i) { return StreamStep(handle, i); });
    // Taken before the entry is moved into the map, because entry.pump is empty afterwards.
    auto pump = entry.pump;
    {
        std::lock_guard lock(State().mutex);
        // The entry must be in the map before the pump starts: a first step that finds no entry
        // returns false and the stream would end before its first frame.
        State().streams[handle] = std::move(entry);
    }
    pump->Start();
    return handle;
}

// The playback flag must match the entry, so a playback handle given to LarkDev_StopLive fails as
// an invalid handle and keeps running.
BOOL StopStream(std::int32_t handle, bool playback)
{
    std::shared_ptr<Pump> pump;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().streams.find(handle);
        if (found == State().streams.end() || found->second.playback != playback)
            return Fail(LARKDEV_ERROR_INVALID_HANDLE);
        pump = found->second.pump;
        State().streams.erase(found);
    }
    // Stopped after the lock is released, since a step in progress needs the same mutex to finish.
    // Steps that begin after the erase find no entry and deliver nothing.
    pump->Stop();
    return TRUE;
}

// Turns a recording's length into a frame count from 1 to 250: 3600 s gives 25, 100 s divides to 0
// and is raised to 1, and 50000 s gives 347 and is cut to 250.
std::uint32_t FramesFor(std::int64_t seconds)
{
    std::int64_t frames = seconds / kSecondsPerPlaybackFrame;
    // Clamping happens in 64 bits, before the narrowing cast, so a huge span cannot wrap to a
    // small count.
    return static_cast<std::uint32_t>(frames < 1 ? 1 : frames > kMaxPlaybackFrames ? kMaxPlaybackFrames : frames);
}

}  // namespace

// Stores the single disconnect callback that FireDisconnect later uses. A scripted answer returns
// first, so in that case the callback is not registered.
LARKDEV_API BOOL LarkDev_Init(LarkDevDisconnectCallback callback, DWORD user)
{
    std::int64_t r;
    if (Intercept("Init", {user}, &r))
        return static_cast<BOOL>(r);
    std::lock_guard lock(State().mutex);
    State().disconnect = callback;
    State().disconnectUser = user;
    return TRUE;
}

// The call is journaled and takes its script, but logins, streams and callbacks stay as they are;
// Reset is what clears them.
LARKDEV_API void LarkDev_Cleanup()
{
    std::int64_t r;
    Intercept("Cleanup", {}, &r);
}

LARKDEV_API std::int32_t LarkDev_GetLastError()
{
    return t_lastError;
}

LARKDEV_API void LarkDev_SetConnectTimeout(std::int32_t timeoutMs, std::int32_t tries)
{
    std::int64_t r;
    Intercept("SetConnectTimeout", {timeoutMs, tries}, &r);
}

// Returns a login handle, or 0 on failure. The reason goes both to the optional error pointer and
// to the thread's last error, so callers may read either; a scripted answer fills the pointer as
// well, even on success.
LARKDEV_API std::int32_t LarkDev_Login(const char* address, std::uint16_t port, const char* user,
                                       const char* password, LarkDevDeviceBlock* device, std::int32_t* error)
{
    std::int64_t r;
    if (Intercept("Login", {port}, &r, {Text(address), Text(user), Text(password)})) {
        if (error)
            *error = t_lastError;
        return static_cast<std::int32_t>(r);
    }
    auto fail = [&](std::int32_t code) {
        if (error)
            *error = code;
        return FailHandle(code);
    };
    if (!address || !user || !password)
        return fail(LARKDEV_ERROR_INVALID_ARGUMENT);
    switch (State().device.CheckLogin(address, user, password)) {
    case vendor_sim::LoginCheck::Unreachable:
        return fail(LARKDEV_ERROR_NETWORK);
    case vendor_sim::LoginCheck::WrongPassword:
        return fail(LARKDEV_ERROR_PASSWORD);
    case vendor_sim::LoginCheck::UnknownUser:
        return fail(LARKDEV_ERROR_USER);
    case vendor_sim::LoginCheck::Locked:
        return fail(LARKDEV_ERROR_LOCKED);
    case vendor_sim::LoginCheck::Ok:
        break;
    }
    // The device block is optional and is filled only once the credentials have been accepted.
    if (device) {
        CopyFixedText(device->serial, sizeof device->serial, "LARK-NVR-8CH-2024060100017");
        device->diskCount = 2;
        device->alarmInputs = 8;
        device->alarmOutputs = 3;
    }
    // NewHandle locks the mutex itself, so the handle is drawn before the lock below; the other
    // order would deadlock.
    std::int32_t handle = NewHandle();
    std::lock_guard lock(State().mutex);
    State().logins[handle] = LoginEntry{address, port};
    return handle;
}

// Removes the login alone. Streams, talks and alarm listens opened with it go on until their own
// stop calls, while new requests with this handle are refused.
LARKDEV_API BOOL LarkDev_Logout(std::int32_t login)
{
    std::int64_t r;
    if (Intercept("Logout", {login}, &r))
        return static_cast<BOOL>(r);
    std::lock_guard lock(State().mutex);
    return State().logins.erase(login) ? TRUE : Fail(LARKDEV_ERROR_INVALID_HANDLE);
}

// There is one alarm callback for the whole SDK, not one for each login; the login passed to it
// tells the sources apart.
LARKDEV_API void LarkDev_SetAlarmCallback(LarkDevAlarmCallback callback, DWORD user)
{
    std::int64_t r;
    if (Intercept("SetAlarmCallback", {user}, &r))
        return;
    std::lock_guard lock(State().mutex);
    State().alarm = callback;
    State().alarmUser = user;
}

// Starts a pump that raises a motion alarm on channel 0 at each period. Unlike the stream calls,
// an unknown login gives -1, not 0.
LARKDEV_API std::int32_t LarkDev_StartAlarmListen(std::int32_t login)
{
    std::int64_t r;
    if (Intercept("StartAlarmListen", {login}, &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login)) {
        t_lastError = LARKDEV_ERROR_INVALID_HANDLE;
        return -1;
    }
    std::int32_t handle = NewHandle();
    {
        std::lock_guard lock(State().mutex);
        // Registered before the pump starts, because the pump's step ends itself when its handle
        // is not in this map.
        State().listens[handle] = login;
    }
    // The device's own motion alarm on its first channel while someone listens.
    State().alarms.Start(handle, std::make_shared<Pump>(vendor_sim::kSimAlarmPeriodMs, [handle, login](std::uint32_t) {
        LarkDevAlarmCallback callback;
        DWORD user;
        {
            std::lock_guard lock(State().mutex);
            if (!State().listens.count(handle))
                return false;
            // Read again at each tick, so a callback set or replaced while listening is used from
            // the next alarm on. Until one is set, ticks pass silently.
            callback = State().alarm;
            user = State().alarmUser;
        }
        if (callback) {
            LarkDevAlarmBlock block{0, LARKDEV_EVENT_MOTION, {0, 0}};
            // The block lives on this stack frame, so the receiver must copy what it wants to
            // keep. The login is passed, not the listen handle.
            callback(login, reinterpret_cast<char*>(&block), sizeof block, user);
        }
        return true;
    }));
    return handle;
}

LARKDEV_API BOOL LarkDev_StopAlarmListen(std::int32_t handle)
{
    std::int64_t r;
    if (Intercept("StopAlarmListen", {handle}, &r))
        return static_cast<BOOL>(r);
    {
        std::lock_guard lock(State().mutex);
        if (!State().listens.erase(handle))
            return Fail(LARKDEV_ERROR_INVALID_HANDLE);
    }
    // The handle is already gone from the map, so a tick that starts now raises no alarm; the lock
    // is released first because ticks take it.
    State().alarms.Stop(handle);
    return TRUE;
}

// Reads the device clock or the channel names into the caller's buffer. Each command needs room
// for its full structure; a smaller buffer or an unknown command fails without writing anything.
// The optional returned pointer is set only on success.
LARKDEV_API BOOL LarkDev_GetConfig(std::int32_t login, std::int32_t command, std::int32_t channel, void* buffer,
                                   std::int32_t size, std::int32_t* returned, std::int32_t waitMs)
{
    std::int64_t r;
    if (Intercept("GetConfig", {login, command, channel, size, waitMs}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(LARKDEV_ERROR_INVALID_HANDLE);
    // A negative size has to be refused here, since the casts to size_t below would turn -1 into a
    // huge value that passes the room checks.
    if (!buffer || size < 0)
        return Fail(LARKDEV_ERROR_INVALID_ARGUMENT);
    std::size_t written = 0;
    if (command == LARKDEV_CONFIG_TIME && static_cast<std::size_t>(size) >= sizeof(LarkDevTimeConfig)) {
        auto* config = static_cast<LarkDevTimeConfig*>(buffer);
        std::memset(config, 0, sizeof *config);
        vendor_sim::LocalFields f = vendor_sim::ToLocalFields(State().device.Now());
        config->year = f.year;
        config->month = f.month;
        config->day = f.day;
        config->hour = f.hour;
        config->minute = f.minute;
        config->second = f.second;
        written = sizeof *config;
    } else if (command == LARKDEV_CONFIG_CHANNEL_NAMES && static_cast<std::size_t>(size) >= sizeof(LarkDevChannelNames)) {
        auto* names = static_cast<LarkDevChannelNames*>(buffer);
        std::memset(names, 0, sizeof *names);
        // At most 32 names are copied, and slots beyond the device's channel count stay zero from
        // the memset.
        for (int i = 0; i < State().device.ChannelCount() && i < 32; ++i)
            CopyFixedText(names->names[i], sizeof names->names[i], State().device.ChannelName(i));
        written = sizeof *names;
    } else {
        return Fail(LARKDEV_ERROR_INVALID_ARGUMENT);
    }
    if (returned)
        *returned = static_cast<std::int32_t>(written);
    return TRUE;
}

// Channel names are the one setting that can be written; the time command is refused. The whole
// table is applied, so to rename one channel a caller should start from the block read by
// LarkDev_GetConfig, or the other names are overwritten too.
LARKDEV_API BOOL LarkDev_SetConfig(std::int32_t login, std::int32_t command, std::int32_t channel,
                                   const void* buffer, std::int32_t size, std::int32_t waitMs)
{
    std::int64_t r;
    if (Intercept("SetConfig", {login, command, channel, size, waitMs}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(LARKDEV_ERROR_INVALID_HANDLE);
    if (command != LARKDEV_CONFIG_CHANNEL_NAMES || !buffer ||
        static_cast<std::size_t>(size) < sizeof(LarkDevChannelNames))
        return Fail(LARKDEV_ERROR_INVALID_ARGUMENT);
    const auto* names = static_cast<const LarkDevChannelNames*>(buffer);
    for (int i = 0; i < State().device.ChannelCount() && i < 32; ++i)
        State().device.SetChannelName(i, vendor_sim::GetText(names->names[i], sizeof names->names[i]));
    return TRUE;
}

LARKDEV_API std::int32_t LarkDev_StartLive(std::int32_t login, const LarkDevLiveRequest* request)
{
    std::int64_t r;
    if (Intercept("StartLive", {login, request ? request->channel : -1, request ? request->streamType : -1,
                                request ? request->reserved1 : -1, request ? request->reserved2 : -1},
                  &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return FailHandle(LARKDEV_ERROR_INVALID_HANDLE);
    if (!request || !ChannelValid(request->channel))
        return FailHandle(LARKDEV_ERROR_INVALID_ARGUMENT);
    // The stream starts without a data callback. Its steps deliver nothing until
    // LarkDev_SetLiveDataCallback or LarkDev_SetStreamDataCallback installs one.
    StreamEntry entry;
    entry.login = login;
    return StartStream(std::move(entry));
}

LARKDEV_API BOOL LarkDev_StopLive(std::int32_t handle)
{
    std::int64_t r;
    if (Intercept("StopLive", {handle}, &r))
        return static_cast<BOOL>(r);
    return StopStream(handle, false);
}

// Shared by both data callback setters. With liveOnly a playback handle is refused; without it
// either kind is accepted. A null callback silences the data but leaves the pump running.
static BOOL SetData(const char* name, std::int32_t handle, LarkDevDataCallback callback, DWORD user, bool liveOnly)
{
    std::int64_t r;
    if (Intercept(name, {handle, callback ? 1 : 0, user}, &r))
        return static_cast<BOOL>(r);
    std::lock_guard lock(State().mutex);
    auto found = State().streams.find(handle);
    if (found == State().streams.end() || (liveOnly && found->second.playback))
        return Fail(LARKDEV_ERROR_INVALID_HANDLE);
    found->second.data = callback;
    // On a playback this also changes the user value that the position callback receives.
    found->second.user = user;
    return TRUE;
}

LARKDEV_API BOOL LarkDev_SetLiveDataCallback(std::int32_t handle, LarkDevDataCallback callback, DWORD user)
{
    return SetData("SetLiveDataCallback", handle, callback, user, true);
}

LARKDEV_API BOOL LarkDev_SetStreamDataCallback(std::int32_t handle, LarkDevDataCallback callback, DWORD user)
{
    return SetData("SetStreamDataCallback", handle, callback, user, false);
}

// Returns 1 when at least one record was written, otherwise 0 with the reason in the last error.
// The query's type and channel are handed to the device to pick the records.
LARKDEV_API std::int32_t LarkDev_QueryRecords(std::int32_t login, const LarkDevQuery* query,
                                              LarkDevRecordEntry* entries, std::int32_t maxCount,
                                              std::int32_t* count, std::int32_t waitMs)
{
    std::int64_t from = query ? FromWords(query->start) : -1;
    std::int64_t to = query ? FromWords(query->end) : -1;
    std::int64_t r;
    if (Intercept("QueryRecords", {login, query ? query->channel : -1, query ? query->type : -1, from, to, maxCount,
                                   waitMs},
                  &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return FailHandle(LARKDEV_ERROR_INVALID_HANDLE);
    // A null query has already become from = -1 and to = -1. Equal start and end times are refused
    // too, as the span must be longer than zero.
    if (!query || !entries || !count || maxCount < 0 || from < 0 || to <= from)
        return FailHandle(LARKDEV_ERROR_INVALID_ARGUMENT);
    auto records = State().device.Records(query->channel, from, to, query->type);
    // Extra records are dropped without notice: with 5 matches and maxCount 3, three are written
    // and *count is 3. With maxCount 0 the call ends as not found.
    std::size_t n = records.size() < static_cast<std::size_t>(maxCount) ? records.size()
                                                                         : static_cast<std::size_t>(maxCount);
    for (std::size_t i = 0; i < n; ++i) {
        const vendor_sim::SimRecord& rec = records[i];
        LarkDevRecordEntry& e = entries[i];
        std::memset(&e, 0, sizeof e);
        e.channel = rec.channel;
        e.fileLength = rec.fileLength;
        CopyFixedText(e.fileName, sizeof e.fileName, rec.fileName);
        std::int32_t w[6];
        ToWords(rec.start, w);
        e.startYear = w[0], e.startMonth = w[1], e.startDay = w[2];
        e.startHour = w[3], e.startMinute = w[4], e.startSecond = w[5];
        ToWords(rec.end, w);
        e.endYear = w[0], e.endMonth = w[1], e.endDay = w[2];
        e.endHour = w[3], e.endMinute = w[4], e.endSecond = w[5];
    }
    *count = static_cast<std::int32_t>(n);
    // An empty result counts as a failure, yet *count has been set to 0 by then.
    if (n == 0)
        return FailHandle(LARKDEV_ERROR_NOT_FOUND);
    return 1;
}

// Finds the recording by the file name in the entry alone; the times in the entry are ignored, and
// the length comes from the device's own record.
LARKDEV_API std::int32_t LarkDev_PlaybackByFile(std::int32_t login, const LarkDevRecordEntry* file,
                                                LarkDevPositionCallback position, LarkDevDataCallback data,
                                                DWORD user)
{
    std::string name = file ? vendor_sim::GetText(file->fileName, sizeof file->fileName) : std::string();
    std::int64_t r;
    if (Intercept("PlaybackByFile", {login, user}, &r, {name}))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return FailHandle(LARKDEV_ERROR_INVALID_HANDLE);
    auto record = State().device.RecordByName(name);
    if (!record)
        return FailHandle(LARKDEV_ERROR_NOT_FOUND);
    StreamEntry entry;
    entry.login = login;
    entry.playback = true;
    entry.data = data;
    entry.position = position;
    entry.user = user;
    entry.totalFrames = FramesFor(record->end - record->start);
    return StartStream(std::move(entry));
}

// Plays a time span whether or not a recording covers it, since only the channel and the order of
// the times are checked. Two hours give 7200 / 144 = 50 frames, about 2 s of playing.
LARKDEV_API std::int32_t LarkDev_PlaybackByTime(std::int32_t login, const LarkDevPlayRequest* request,
                                                LarkDevPositionCallback position, LarkDevDataCallback data,
                                                DWORD user)
{
    std::int64_t from = request ? FromWords(request->start) : -1;
    std::int64_t to = request ? FromWords(request->end) : -1;
    std::int64_t r;
    if (Intercept("PlaybackByTime", {login, request ? request->channel : -1, from, to, user}, &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return FailHandle(LARKDEV_ERROR_INVALID_HANDLE);
    if (!request || !ChannelValid(request->channel) || from < 0 || to <= from)
        return FailHandle(LARKDEV_ERROR_INVALID_ARGUMENT);
    StreamEntry entry;
    entry.login = login;
    entry.playback = true;
    entry.data = data;
    entry.position = position;
    entry.user = user;
    entry.totalFrames = FramesFor(to - from);
    return StartStream(std::move(entry));
}

LARKDEV_API BOOL LarkDev_StopPlayback(std::int32_t handle)
{
    std::int64_t r;
    if (Intercept("StopPlayback", {handle}, &r))
        return static_cast<BOOL>(r);
    return StopStream(handle, true);
}

// Mode 0 pauses and mode 1 resumes. The handle is checked before the mode, so a call wrong in both
// reports the handle.
LARKDEV_API BOOL LarkDev_PausePlayback(std::int32_t handle, std::int32_t mode, std::int32_t reserved)
{
    std::int64_t r;
    if (Intercept("PausePlayback", {handle, mode, reserved}, &r))
        return static_cast<BOOL>(r);
    std::shared_ptr<Pump> pump;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().streams.find(handle);
        if (found == State().streams.end() || !found->second.playback)
            return Fail(LARKDEV_ERROR_INVALID_HANDLE);
        // The shared pointer keeps the pump alive should another thread stop the playback between
        // this lock and SetPaused.
        pump = found->second.pump;
    }
    if (mode != 0 && mode != 1)
        return Fail(LARKDEV_ERROR_INVALID_ARGUMENT);
    pump->SetPaused(mode == 0);
    return TRUE;
}

// Checks the login, channel and command sign but moves nothing; tests see the movement parameters
// through the journal.
LARKDEV_API BOOL LarkDev_PtzControl(std::int32_t login, std::int32_t channel, std::int32_t command,
                                    std::int32_t param1, std::int32_t param2, std::int32_t param3, std::int32_t stop)
{
    std::int64_t r;
    if (Intercept("PtzControl", {login, channel, command, param1, param2, param3, stop}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(LARKDEV_ERROR_INVALID_HANDLE);
    return command >= 0 && ChannelValid(channel) ? TRUE : Fail(LARKDEV_ERROR_INVALID_ARGUMENT);
}

LARKDEV_API std::int32_t LarkDev_StartTalk(std::int32_t login, LarkDevTalkCallback callback, DWORD user)
{
    std::int64_t r;
    if (Intercept("StartTalk", {login, user}, &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return FailHandle(LARKDEV_ERROR_INVALID_HANDLE);
    std::int32_t handle = NewHandle();
    auto pump = std::make_shared<Pump>(kFramePeriodMs, [handle](std::uint32_t) { return TalkStep(handle); });
    {
        std::lock_guard lock(State().mutex);
        // As with streams, the entry goes in before the pump starts, or the first TalkStep would
        // find nothing and end the talk.
        State().talks[handle] = TalkEntry{callback, user, pump};
    }
    pump->Start();
    return handle;
}

// Returns the number of bytes taken, or -1 for an unknown talk or null data.
LARKDEV_API std::int32_t LarkDev_SendTalk(std::int32_t handle, const char* data, DWORD length)
{
    std::int64_t r;
    // Built from a pointer range, so zero bytes in the audio are kept in the journal. A scripted
    // answer returns here and the bytes do not reach the device.
    if (Intercept("SendTalk", {handle, length}, &r, {data ? std::string(data, data + length) : std::string()}))
        return static_cast<std::int32_t>(r);
    {
        std::lock_guard lock(State().mutex);
        if (!State().talks.count(handle)) {
            t_lastError = LARKDEV_ERROR_INVALID_HANDLE;
            return -1;
        }
    }
    if (!data) {
        t_lastError = LARKDEV_ERROR_INVALID_ARGUMENT;
        return -1;
    }
    State().device.AddTalkBytes(reinterpret_cast<const std::uint8_t*>(data), length);
    return static_cast<std::int32_t>(length);
}

LARKDEV_API BOOL LarkDev_StopTalk(std::int32_t handle)
{
    std::int64_t r;
    if (Intercept("StopTalk", {handle}, &r))
        return static_cast<BOOL>(r);
    std::shared_ptr<Pump> pump;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().talks.find(handle);
        if (found == State().talks.end())
            return Fail(LARKDEV_ERROR_INVALID_HANDLE);
        pump = found->second.pump;
        State().talks.erase(found);
    }
    // Same order as StopStream: erase under the lock, then stop without it, because TalkStep takes
    // the mutex.
    pump->Stop();
    return TRUE;
}

LARKDEV_API BOOL LarkDev_MakeKeyFrame(std::int32_t login, std::int32_t channel, std::int32_t stream)
{
    std::int64_t r;
    if (Intercept("MakeKeyFrame", {login, channel, stream}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(LARKDEV_ERROR_INVALID_HANDLE);
    return ChannelValid(channel) ? TRUE : Fail(LARKDEV_ERROR_INVALID_ARGUMENT);
}

namespace larkdev_test {

vendor_sim::TestDouble& Double()
{
    return State().testDouble;
}

vendor_sim::SimDevice& Device()
{
    return State().device;
}

// Returns the simulation to its starting state between tests. The handle counter is not rewound,
// so a handle left from an earlier test cannot match a new one, and the last error is cleared for
// the calling thread only.
void Reset()
{
    // Collects the pumps under the lock so they can be stopped after it is released; clearing the
    // maps first makes late steps find nothing.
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
        State().listens.clear();
        State().disconnect = nullptr;
        State().alarm = nullptr;
    }
    for (auto& pump : pumps)
        pump->Stop();
    State().alarms.StopAll();
    State().testDouble.Reset();
    State().device.Reset();
    t_lastError = 0;
}

// Raises a disconnect by hand without removing the login. For an unknown login the callback still
// runs, with an empty address and port 0.
void FireDisconnect(std::int32_t login)
{
    LarkDevDisconnectCallback callback;
    DWORD user;
    LoginEntry entry;
    {
        std::lock_guard lock(State().mutex);
        callback = State().disconnect;
        user = State().disconnectUser;
        auto found = State().logins.find(login);
        if (found != State().logins.end())
            entry = found->second;
    }
    if (callback)
        vendor_sim::RunOnVendorThread([&] { callback(login, entry.address.c_str(), entry.port, user); });
}

// Returns the callback's own answer, or FALSE when none is set. No alarm listen is needed for it
// to run.
BOOL FireAlarm(std::int32_t login, std::int32_t channel, std::int32_t eventType)
{
    LarkDevAlarmCallback callback;
    DWORD user;
    {
        std::lock_guard lock(State().mutex);
        callback = State().alarm;
        user = State().alarmUser;
    }
    BOOL result = FALSE;
    if (callback) {
        LarkDevAlarmBlock block{channel, eventType, {0, 0}};
        // The lambda captures locals by reference and result is read right after, so this depends
        // on RunOnVendorThread returning only once the lambda has finished.
        vendor_sim::RunOnVendorThread(
            [&] { result = callback(login, reinterpret_cast<char*>(&block), sizeof block, user); });
    }
    return result;
}

// Sends any total and position the test chooses, without moving the playback itself. Live streams
// have no position callback, so nothing happens for them.
void FirePlaybackPosition(std::int32_t handle, DWORD total, DWORD position)
{
    StreamEntry entry;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().streams.find(handle);
        if (found == State().streams.end())
            return;
        entry = found->second;
    }
    if (entry.position)
        vendor_sim::RunOnVendorThread([&] { entry.position(handle, total, position, entry.user); });
}

// Covers talks as well as streams, which works because both draw handles from one counter. A
// playback that has run to its end still counts until it is stopped.
bool IsStreaming(std::int32_t handle)
{
    std::lock_guard lock(State().mutex);
    return State().streams.count(handle) || State().talks.count(handle);
}

bool IsPaused(std::int32_t handle)
{
    std::lock_guard lock(State().mutex);
    auto found = State().streams.find(handle);
    return found != State().streams.end() && found->second.pump->IsPaused();
}

std::vector<std::uint8_t> TalkReceived()
{
    return State().device.TalkBytes();
}

}  // namespace larkdev_test
