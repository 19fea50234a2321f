/*
 * Implements the vendor calls on top of one process-wide state that holds the device, the test
 * double, the callbacks and the tables of logins and streams. A vendor call other than
 * WrenDev_GetLastError first passes through Intercept, which journals it and may answer from a
 * script; otherwise the call checks its handle and arguments and then acts on the device. Each
 * stream has a pump whose step looks up its handle in a table, copies the callback and calls it
 * with the state's mutex released. Stopping therefore means removing the table entry first and
 * stopping the pump afterwards. The test functions at the end use the same tables but run the
 * callbacks on a separate thread and wait for them.
 */
#include "vendor/WrenDev.h"

#include "VendorSim.h"
#include "win/Time.h"
#include "win/Utf.h"
#include "win/WholeFile.h"

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

using vendor_sim::LocalFields;
using vendor_sim::Pump;

namespace {

// 25 steps a second, shared by live, playback and talk.
constexpr DWORD kFramePeriodMs = 40;
constexpr std::size_t kFrameSize = 1024;
constexpr std::size_t kTalkBlockSize = 160;
// At 25 frames a second, one recorded hour plays in one second. Seeking uses the same scale, so
// length and position agree.
constexpr std::int64_t kSecondsPerPlaybackFrame = 144;  // 25 frames per recorded hour
// Reached at 250 * 144 = 36000 seconds, so ranges longer than ten hours play no longer than ten
// seconds.
constexpr std::uint32_t kMaxPlaybackFrames = 250;

struct LoginEntry {
    std::string address;
    std::int32_t port = 0;
    // SendOwnAlarm checks this flag on each tick, so clearing it ends the alarms even if a tick is
    // already due.
    bool listening = false;
};

// The callback stays null until WrenDev_SetLiveDataCallback; the pump runs regardless.
struct LiveEntry {
    std::int32_t login = 0;
    std::int32_t channel = 0;
    WrenDevDataCallback callback = nullptr;
    DWORD user = 0;
    // Shared ownership lets a caller copy the pointer under the mutex and use the pump after the
    // entry is gone.
    std::shared_ptr<Pump> pump;
};

struct PlaybackEntry {
    std::int32_t login = 0;
    WrenDevPositionCallback position = nullptr;
    DWORD positionUser = 0;
    WrenDevDataCallback data = nullptr;
    DWORD dataUser = 0;
    // Fixed at the start from the length of the recording. It is both the end mark for the steps
    // and the upper limit for seeking.
    std::uint32_t totalFrames = 0;
    std::shared_ptr<Pump> pump;
};

struct TalkEntry {
    std::int32_t login = 0;
    WrenDevTalkCallback callback = nullptr;
    DWORD user = 0;
    std::shared_ptr<Pump> pump;
};

// The mutex covers the fields marked below. The test double, the device and the alarm table lock
// themselves, so they can be used without it.
struct Sdk {
    vendor_sim::TestDouble testDouble;
    vendor_sim::SimDevice device;

    std::mutex mutex;
    bool initialised = false;                       // guarded by mutex
    WrenDevDisconnectCallback disconnect = nullptr;  // guarded by mutex
    DWORD disconnectUser = 0;                       // guarded by mutex
    WrenDevMessageCallback message = nullptr;        // guarded by mutex
    DWORD messageUser = 0;                          // guarded by mutex
    std::int32_t protocolVersion = 5;               // guarded by mutex
    std::optional<std::pair<DWORD, std::int32_t>> loginRefusal;  // guarded by mutex
    // One counter serves logins and streams, so a handle belongs to one table only. It starts at 1
    // because 0 means failure, and Reset leaves it running so that old handles don't match new
    // entries.
    std::int32_t nextHandle = 1;                    // guarded by mutex
    std::map<std::int32_t, LoginEntry> logins;      // guarded by mutex
    std::map<std::int32_t, LiveEntry> lives;        // guarded by mutex
    std::map<std::int32_t, PlaybackEntry> playbacks;  // guarded by mutex
    std::map<std::int32_t, TalkEntry> talks;        // guarded by mutex
    vendor_sim::PumpTable alarms;                   // by login
};

// The object is created on first use and deliberately not deleted, so pump threads still running
// at process exit don't reach a destroyed mutex or table.
Sdk& State()
{
    static Sdk* sdk = new Sdk();
    return *sdk;
}

// Kept per thread: a failure is visible only on the thread that made the call. A call that
// succeeds without a script leaves the old value standing.
thread_local DWORD t_lastError = 0;

// The FALSE also serves calls that return a handle, where 0 means failure.
BOOL Fail(DWORD error)
{
    t_lastError = error;
    return FALSE;
}

// Records the call; true when a script decides its result instead of the device.
bool Intercept(const char* name, std::vector<std::int64_t> args, std::int64_t* result,
               std::vector<std::string> texts = {})
{
    // Recording comes before the script lookup, so a scripted call still shows up in the journal.
    State().testDouble.Record(name, std::move(args), std::move(texts));
    auto scripted = State().testDouble.TakeScript(name);
    if (!scripted)
        return false;
    // Replaces the last error even when the scripted result is a success. The result is written
    // only on this path, so callers must not read it after false.
    t_lastError = scripted->lastError;
    *result = scripted->result;
    return true;
}

// Building a std::string from a null pointer is undefined, so null is journaled as an empty text.
std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

// Takes the mutex itself, which is not recursive, so it must not be called with the mutex held.
// The answer is a snapshot: another thread may log out right after it.
bool LoginKnown(std::int32_t login)
{
    std::lock_guard lock(State().mutex);
    return State().logins.count(login) != 0;
}

// Locks the mutex too, so callers fetch the handle before they lock it to store their entry.
std::int32_t NewHandle()
{
    std::lock_guard lock(State().mutex);
    return State().nextHandle++;
}

WrenDevTime ToWrenTime(std::int64_t seconds)
{
    LocalFields f = vendor_sim::ToLocalFields(seconds);
    return {f.year, f.month, f.day, f.hour, f.minute, f.second};
}

// Callers treat a negative result as an invalid time, which also rules out times before 1970.
std::int64_t FromWrenTime(const WrenDevTime& t)
{
    return vendor_sim::FromLocalFields({t.year, t.month, t.day, t.hour, t.minute, t.second});
}

// Removes the entry under the mutex but leaves stopping the pump to the caller, because the steps
// need the same mutex. Of two threads stopping one handle, only the first gets the pump; the other
// gets null and reports an invalid handle.
template <class Map>
std::shared_ptr<Pump> TakePump(Map& map, std::int32_t handle)
{
    std::lock_guard lock(State().mutex);
    auto found = map.find(handle);
    if (found == map.end())
        return nullptr;
    std::shared_ptr<Pump> pump = found->second.pump;
    map.erase(found);
    return pump;
}

void StopPump(const std::shared_ptr<Pump>& pump)
{
    if (pump)
        pump->Stop();
}

// The callback and its user value are copied together under the mutex and used after it is
// released. The callback may therefore call back into the SDK, for instance to stop its own
// stream.
bool LiveStep(std::int32_t handle, std::uint32_t index)
{
    WrenDevDataCallback callback;
    DWORD user;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().lives.find(handle);
        // The stream was stopped between two ticks; returning false ends the pump.
        if (found == State().lives.end())
            return false;
        callback = found->second.callback;
        user = found->second.user;
    }
    // Without a callback the step still succeeds and the index moves on, so a callback set after
    // ten frames sees 10 as its first frame number.
    if (callback) {
        // Live frames carry the platform's tick count, whereas playback frames count from the
        // start of the recording.
        auto frame = vendor_sim::MakeFrame(index, GetTickCount64(), kFrameSize);
        callback(handle, WRENDEV_DATA_STREAM, frame.data(), static_cast<DWORD>(frame.size()), user);
    }
    return true;
}

// Copies the whole entry, so data and position callbacks of one step belong together even if the
// playback is stopped meanwhile.
bool PlaybackStep(std::int32_t handle, std::uint32_t index)
{
    PlaybackEntry entry;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().playbacks.find(handle);
        if (found == State().playbacks.end())
            return false;
        entry = found->second;
    }
    // Reached after the last frame or after a seek to the end. The position callback gets
    // 0xFFFFFFFF as the end mark, and the pump ends. The entry stays in the table until
    // WrenDev_StopPlayback.
    if (index >= entry.totalFrames) {
        if (entry.position)
            entry.position(handle, entry.totalFrames, static_cast<DWORD>(-1), entry.positionUser);
        return false;
    }
    if (entry.data) {
        // The time stamp follows from the index, so it jumps along with a seek: frame 25 is
        // stamped 1000 ms.
        auto frame = vendor_sim::MakeFrame(index, static_cast<std::uint64_t>(index) * kFramePeriodMs, kFrameSize);
        entry.data(handle, WRENDEV_DATA_STREAM, frame.data(), static_cast<DWORD>(frame.size()), entry.dataUser);
    }
    // Sent after the frame and counted from 1, so the last of 25 frames reports 25 of 25.
    if (entry.position)
        entry.position(handle, entry.totalFrames, index + 1, entry.positionUser);
    return true;
}

// Delivers one block of constant bytes per tick for as long as the talk entry exists.
bool TalkStep(std::int32_t handle)
{
    WrenDevTalkCallback callback;
    DWORD user;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().talks.find(handle);
        if (found == State().talks.end())
            return false;
        callback = found->second.callback;
        user = found->second.user;
    }
    if (callback) {
        std::vector<char> audio(kTalkBlockSize, 0x55);
        callback(handle, audio.data(), static_cast<DWORD>(audio.size()), 1, user);
    }
    return true;
}

// Common end of both playback calls, which have checked login, channel and range by now. The
// window is not passed on, since nothing is drawn.
std::int32_t StartPlayback(std::int32_t login, std::uint32_t frames, WrenDevPositionCallback position,
                           DWORD positionUser, WrenDevDataCallback data, DWORD dataUser)
{
    std::int32_t handle = NewHandle();
    // The step captures the handle rather than the pump, so the pump doesn't keep itself alive and
    // each tick checks the table afresh.
    auto pump = std::make_shared<Pump>(kFramePeriodMs, [handle](std::uint32_t i) { return PlaybackStep(handle, i); });
    {
        std::lock_guard lock(State().mutex);
        // Stored before the pump starts; a first step that found no entry would end the stream at
        // once.
        State().playbacks[handle] = PlaybackEntry{login, position, positionUser, data, dataUser, frames, pump};
    }
    pump->Start();
    return handle;
}

// Turns recorded seconds into frames within 1 to 250. For example, 3600 gives 25, 100 gives 0 and
// is raised to 1, and a whole day gives 600 and is cut to 250.
std::uint32_t FramesFor(std::int64_t seconds)
{
    std::int64_t frames = seconds / kSecondsPerPlaybackFrame;
    if (frames < 1)
        frames = 1;
    if (frames > kMaxPlaybackFrames)
        frames = kMaxPlaybackFrames;
    return static_cast<std::uint32_t>(frames);
}

}  // namespace

// A repeated call replaces the earlier callback and user value. The callback's address is
// journaled as a number, so a test can compare it.
WRENDEV_API BOOL WrenDev_Init(WrenDevDisconnectCallback callback, DWORD user)
{
    std::int64_t r;
    if (Intercept("Init", {reinterpret_cast<std::intptr_t>(callback), user}, &r))
        return static_cast<BOOL>(r);
    std::lock_guard lock(State().mutex);
    State().initialised = true;
    State().disconnect = callback;
    State().disconnectUser = user;
    return TRUE;
}

// Logins, streams and callbacks stay in place; the Reset on the test side is what clears them.
WRENDEV_API void WrenDev_Cleanup()
{
    std::int64_t r;
    if (Intercept("Cleanup", {}, &r))
        return;
    std::lock_guard lock(State().mutex);
    State().initialised = false;
}

WRENDEV_API DWORD WrenDev_GetLastError()
{
    return t_lastError;
}

// The checks run in a fixed order: script, null arguments, one-time refusal, then the device's own
// login check. Only a login that passes them all fills the device block and uses up a handle.
WRENDEV_API std::int32_t WrenDev_LoginEx(const char* address, std::uint16_t port, const char* user,
                                         const char* password, std::int32_t mode, void*, WrenDevDeviceBlock* device,
                                         std::int32_t* errorDetail)
{
    std::int64_t r;
    if (Intercept("LoginEx", {port, mode}, &r, {Text(address), Text(user), Text(password)})) {
        // A script has no field for the detail, so the low byte of its last error stands in:
        // 0x80000064 gives 100.
        if (errorDetail)
            *errorDetail = static_cast<std::int32_t>(t_lastError & 0xFF);
        return static_cast<std::int32_t>(r);
    }
    // Sets both error channels together and returns 0, the failed login handle.
    auto fail = [&](DWORD error, std::int32_t detail) {
        t_lastError = error;
        if (errorDetail)
            *errorDetail = detail;
        return 0;
    };
    if (!address || !user || !password)
        return fail(WRENDEV_ERROR_INVALID_ARGUMENT, 8);
    {
        std::unique_lock lock(State().mutex);
        // This is a copy, so it is still valid after the stored refusal is cleared. Clearing it
        // makes the refusal apply to one login only. A call that was scripted or had null
        // arguments returns earlier and leaves it pending.
        if (auto refusal = State().loginRefusal) {
            State().loginRefusal.reset();
            lock.unlock();
            return fail(refusal->first, refusal->second);
        }
    }
    // Each outcome maps to a last error and a separate, smaller detail code for the caller's
    // optional output.
    switch (State().device.CheckLogin(address, user, password)) {
    case vendor_sim::LoginCheck::Unreachable:
        return fail(WRENDEV_ERROR_NETWORK, 0);
    case vendor_sim::LoginCheck::WrongPassword:
        return fail(WRENDEV_ERROR_PASSWORD, 1);
    case vendor_sim::LoginCheck::UnknownUser:
        return fail(WRENDEV_ERROR_USER, 2);
    case vendor_sim::LoginCheck::Locked:
        return fail(WRENDEV_ERROR_LOCKED, 5);
    case vendor_sim::LoginCheck::Ok:
        break;
    }
    if (device) {
        std::memset(device, 0, sizeof *device);
        CopyFixedText(device->identity, 47, "WREN-NVR-0016");
        device->counts[0] = 4;   // alarm inputs
        device->counts[1] = 2;   // alarm outputs
        device->counts[2] = 2;   // disks
        device->counts[3] = 5;   // device type
        // One byte holds the channel count, which is enough for the simulated 16.
        device->counts[4] = static_cast<std::uint8_t>(State().device.ChannelCount());
    }
    // Taken before the lock on the next line, because NewHandle locks the same mutex.
    std::int32_t handle = NewHandle();
    std::lock_guard lock(State().mutex);
    State().logins[handle] = LoginEntry{address, port, false};
    return handle;
}

// Ends the login and its alarms. Streams opened through the login have entries of their own and
// run on until they are stopped.
WRENDEV_API BOOL WrenDev_Logout(std::int32_t login)
{
    std::int64_t r;
    if (Intercept("Logout", {login}, &r))
        return static_cast<BOOL>(r);
    {
        std::lock_guard lock(State().mutex);
        if (!State().logins.erase(login))
            return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    }
    // Done after the mutex is released, since the alarm step takes it. A tick that slips in
    // between no longer finds the login and ends by itself.
    State().alarms.Stop(login);
    return TRUE;
}

// There is one message callback for all logins; the login argument of the callback tells them
// apart. Passing null silences the alarms without stopping the pumps.
WRENDEV_API void WrenDev_SetMessageCallback(WrenDevMessageCallback callback, DWORD user)
{
    std::int64_t r;
    if (Intercept("SetMessageCallback", {reinterpret_cast<std::intptr_t>(callback), user}, &r))
        return;
    std::lock_guard lock(State().mutex);
    State().message = callback;
    State().messageUser = user;
}

// The device's own motion alarm on its first channel, while the login listens.
static bool SendOwnAlarm(std::int32_t login)
{
    // Everything the callback needs is copied first, including the address text, because a logout
    // may remove the entry while the callback runs.
    WrenDevMessageCallback callback;
    DWORD user;
    std::string address;
    std::int32_t port;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().logins.find(login);
        // Either a logout or a stopped listen ends the pump here.
        if (found == State().logins.end() || !found->second.listening)
            return false;
        callback = State().message;
        user = State().messageUser;
        address = found->second.address;
        port = found->second.port;
    }
    if (callback) {
        std::vector<char> states(16, 0);
        states[0] = 1;
        callback(WRENDEV_ALARM_MOTION, login, states.data(), static_cast<DWORD>(states.size()), address.c_str(), port,
                 user);
    }
    return true;
}

// Shared by both listen calls, which differ only in the name under which they are journaled and
// scripted. A script for one therefore doesn't affect the other.
static BOOL StartListen(const char* name, std::int32_t login)
{
    std::int64_t r;
    if (Intercept(name, {login}, &r))
        return static_cast<BOOL>(r);
    {
        std::lock_guard lock(State().mutex);
        auto found = State().logins.find(login);
        if (found == State().logins.end())
            return Fail(WRENDEV_ERROR_INVALID_HANDLE);
        // Set before the pump starts, because a step that finds the flag cleared ends the pump.
        found->second.listening = true;
    }
    // Listening again replaces the login's running pump, so the wait begins anew and the next
    // alarm comes a full 30 seconds later.
    State().alarms.Start(login, std::make_shared<Pump>(vendor_sim::kSimAlarmPeriodMs,
                                                       [login](std::uint32_t) { return SendOwnAlarm(login); }));
    return TRUE;
}

WRENDEV_API BOOL WrenDev_StartAlarmListen(std::int32_t login)
{
    return StartListen("StartAlarmListen", login);
}

WRENDEV_API BOOL WrenDev_StartAlarmListenEx(std::int32_t login)
{
    return StartListen("StartAlarmListenEx", login);
}

// Listening must be on: a second stop in a row fails with the invalid-handle error, just as an
// unknown login does.
WRENDEV_API BOOL WrenDev_StopAlarmListen(std::int32_t login)
{
    std::int64_t r;
    if (Intercept("StopAlarmListen", {login}, &r))
        return static_cast<BOOL>(r);
    {
        std::lock_guard lock(State().mutex);
        auto found = State().logins.find(login);
        if (found == State().logins.end() || !found->second.listening)
            return Fail(WRENDEV_ERROR_INVALID_HANDLE);
        found->second.listening = false;
    }
    State().alarms.Stop(login);
    return TRUE;
}

// Starts the pump at once, before a callback can be known, since the handle needed to set one is
// only returned here. Window and play type are only journaled.
WRENDEV_API std::int32_t WrenDev_StartLive(std::int32_t login, std::int32_t channel, HWND window,
                                           std::int32_t playType)
{
    std::int64_t r;
    if (Intercept("StartLive", {login, channel, reinterpret_cast<std::intptr_t>(window), playType}, &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    // Channels count from 0, so 0 to 15 are valid with 16 channels.
    if (channel < 0 || channel >= State().device.ChannelCount())
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    std::int32_t handle = NewHandle();
    auto pump = std::make_shared<Pump>(kFramePeriodMs, [handle](std::uint32_t i) { return LiveStep(handle, i); });
    {
        std::lock_guard lock(State().mutex);
        // The entry must exist before the pump starts, for the same reason as in StartPlayback.
        State().lives[handle] = LiveEntry{login, channel, nullptr, 0, pump};
    }
    pump->Start();
    return handle;
}

WRENDEV_API BOOL WrenDev_StopLive(std::int32_t handle)
{
    std::int64_t r;
    if (Intercept("StopLive", {handle}, &r))
        return static_cast<BOOL>(r);
    // From here on a new step finds no entry, so no further frames are prepared while the pump is
    // being stopped.
    auto pump = TakePump(State().lives, handle);
    if (!pump)
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    StopPump(pump);
    return TRUE;
}

// Both values change under one lock, so a step can't pair a new callback with an old user value.
// Null turns delivery off while the stream keeps running.
WRENDEV_API BOOL WrenDev_SetLiveDataCallback(std::int32_t handle, WrenDevDataCallback callback, DWORD user)
{
    std::int64_t r;
    if (Intercept("SetLiveDataCallback", {handle, reinterpret_cast<std::intptr_t>(callback), user}, &r))
        return static_cast<BOOL>(r);
    std::lock_guard lock(State().mutex);
    auto found = State().lives.find(handle);
    if (found == State().lives.end())
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    found->second.callback = callback;
    found->second.user = user;
    return TRUE;
}

WRENDEV_API BOOL WrenDev_CapturePicture(std::int32_t handle, const char* fileName)
{
    std::int64_t r;
    if (Intercept("CapturePicture", {handle}, &r, {Text(fileName)}))
        return static_cast<BOOL>(r);
    {
        std::lock_guard lock(State().mutex);
        // Live and playback handles are accepted; a talk handle has no picture and is refused.
        if (!State().lives.count(handle) && !State().playbacks.count(handle))
            return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    }
    if (!fileName)
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    static const char kPicture[] = "\xFF\xD8\xFF\xE0 picture \xFF\xD9";
    // Writes a fixed byte sequence rather than a frame of the stream. The size minus one leaves
    // out the literal's closing zero byte.
    return WriteWholeFile(fileName, std::string_view(kPicture, sizeof kPicture - 1))
               ? TRUE
               : Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
}

// Copies as many matching records as fit and reports how many were found. With 400 bytes there is
// room for two entries of 196, so seven matches fill two and give a count of 7. Callers must read
// no more than the smaller of count and capacity.
WRENDEV_API BOOL WrenDev_QueryRecords(std::int32_t login, std::int32_t channel, std::int32_t type,
                                      const WrenDevTime* start, const WrenDevTime* end, void*,
                                      WrenDevRecordEntry* entries, std::int32_t bufferSize, std::int32_t* count,
                                      std::int32_t waitMs, BYTE flag)
{
    std::int64_t r;
    if (Intercept("QueryRecords", {login, channel, type, bufferSize, waitMs, flag}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    // A null buffer is accepted with size 0, which lets a caller ask for the count alone. The
    // negative check protects the unsigned conversion below.
    if (!start || !end || !count || (bufferSize > 0 && !entries) || bufferSize < 0)
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    auto records = State().device.Records(channel, FromWrenTime(*start), FromWrenTime(*end), type);
    std::size_t capacity = static_cast<std::size_t>(bufferSize) / sizeof(WrenDevRecordEntry);
    for (std::size_t i = 0; i < records.size() && i < capacity; ++i) {
        const vendor_sim::SimRecord& rec = records[i];
        WrenDevRecordEntry& e = entries[i];
        // Clears the whole entry so that unused bytes, such as the end of the file name, don't
        // carry the caller's old data.
        std::memset(&e, 0, sizeof e);
        e.channel = rec.channel;
        CopyFixedText(e.fileName, sizeof e.fileName, rec.fileName);
        e.fileLength = rec.fileLength;
        e.start = ToWrenTime(rec.start);
        e.end = ToWrenTime(rec.end);
        e.drive = rec.drive;
        e.cluster = rec.cluster;
        e.type = rec.kind;
    }
    // The device reports everything it found, even what did not fit the caller's buffer.
    *count = static_cast<std::int32_t>(records.size());
    return TRUE;
}

// The pointer copy keeps the pump alive if another thread stops the playback before SetPaused is
// reached.
WRENDEV_API BOOL WrenDev_PausePlayback(std::int32_t handle, BYTE pause)
{
    std::int64_t r;
    if (Intercept("PausePlayback", {handle, pause}, &r))
        return static_cast<BOOL>(r);
    std::shared_ptr<Pump> pump;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().playbacks.find(handle);
        if (found == State().playbacks.end())
            return Fail(WRENDEV_ERROR_INVALID_HANDLE);
        pump = found->second.pump;
    }
    pump->SetPaused(pause != 0);
    return TRUE;
}

// Turns the offset into the index of the next frame: 3600 seconds give frame 25, and 200 seconds
// give frame 1 because the division rounds down.
WRENDEV_API BOOL WrenDev_SeekPlayback(std::int32_t handle, std::int32_t time, std::int32_t offset)
{
    std::int64_t r;
    if (Intercept("SeekPlayback", {handle, time, offset}, &r))
        return static_cast<BOOL>(r);
    std::shared_ptr<Pump> pump;
    std::uint32_t total;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().playbacks.find(handle);
        if (found == State().playbacks.end())
            return Fail(WRENDEV_ERROR_INVALID_HANDLE);
        pump = found->second.pump;
        total = found->second.totalFrames;
    }
    if (offset < 0)
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    std::uint32_t frame = static_cast<std::uint32_t>(offset / kSecondsPerPlaybackFrame);
    // An offset past the end lands on the frame total, so the next step sends the end mark instead
    // of a frame.
    pump->JumpTo(frame < total ? frame : total);
    return TRUE;
}

// Also needed after a playback has reached its end, because only this call or Reset removes the
// entry.
WRENDEV_API BOOL WrenDev_StopPlayback(std::int32_t handle)
{
    std::int64_t r;
    if (Intercept("StopPlayback", {handle}, &r))
        return static_cast<BOOL>(r);
    auto pump = TakePump(State().playbacks, handle);
    if (!pump)
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    StopPump(pump);
    return TRUE;
}

WRENDEV_API BOOL WrenDev_GetDeviceTime(std::int32_t login, WrenDevTime* time, std::int32_t waitMs)
{
    std::int64_t r;
    if (Intercept("GetDeviceTime", {login, waitMs}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    if (!time)
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    *time = ToWrenTime(State().device.Now());
    return TRUE;
}

// Sets the simulated clock, which WrenDev_GetDeviceTime then reads back for any login, since they
// share one device.
WRENDEV_API BOOL WrenDev_SetDeviceTime(std::int32_t login, const WrenDevTime* time)
{
    std::int64_t r;
    // A null time is journaled as zeros, so the call is on record before it is refused.
    if (Intercept("SetDeviceTime", {login, time ? time->year : 0, time ? time->month : 0, time ? time->day : 0,
                                    time ? time->hour : 0, time ? time->minute : 0, time ? time->second : 0},
                  &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    if (!time)
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    std::int64_t seconds = FromWrenTime(*time);
    if (seconds < 0)
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    State().device.SetNow(seconds);
    return TRUE;
}

// Needs no login and contacts no server: the serial is compared with the text of the simulated LAN
// devices, and the first match wins. A missing server address gives the network error, an unknown
// serial the invalid-argument error.
WRENDEV_API BOOL WrenDev_ResolveByNameServer(const char* serverAddress, std::int32_t serverPort, const char* serial,
                                             void* addressOut, std::int32_t addressSize, void* portOut,
                                             std::int32_t reserved)
{
    std::int64_t r;
    if (Intercept("ResolveByNameServer", {serverPort, addressSize, reserved}, &r,
                  {Text(serverAddress), Text(serial)}))
        return static_cast<BOOL>(r);
    if (!serverAddress || !*serverAddress || !serial)
        return Fail(WRENDEV_ERROR_NETWORK);
    for (const auto& device : State().device.LanDevices()) {
        if (device.text != serial)
            continue;
        if (addressOut && addressSize > 0)
            CopyFixedText(static_cast<char*>(addressOut), static_cast<std::size_t>(addressSize), device.address);
        // The untyped pointer must lead to a 32-bit integer, wider than the 16-bit port it
        // receives.
        if (portOut)
            *static_cast<std::int32_t*>(portOut) = device.port;
        return TRUE;
    }
    return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
}

// Checks login and channel and leaves the stream as it is; a test sees the request in the journal.
WRENDEV_API BOOL WrenDev_MakeKeyFrame(std::int32_t login, std::int32_t channel, std::int32_t stream)
{
    std::int64_t r;
    if (Intercept("MakeKeyFrame", {login, channel, stream}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    if (channel < 0 || channel >= State().device.ChannelCount())
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    return TRUE;
}

// Fills the structure that belongs to the command. A buffer that is too small is refused rather
// than partly filled, and the returned length is then left untouched.
WRENDEV_API BOOL WrenDev_GetConfig(std::int32_t login, std::int32_t command, std::int32_t channel, void* buffer,
                                   std::int32_t size, std::int32_t* returned, std::int32_t waitMs)
{
    std::int64_t r;
    if (Intercept("GetConfig", {login, command, channel, size, waitMs}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    if (!buffer || size < 0)
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    // Relies on the check above: a negative size converted to unsigned would seem to fit anything.
    auto fits = [&](std::size_t needed) { return static_cast<std::size_t>(size) >= needed; };
    std::size_t written = 0;
    switch (command) {
    case WRENDEV_CONFIG_DEVICE: {
        if (!fits(sizeof(WrenDevDeviceConfig)))
            return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
        auto* config = static_cast<WrenDevDeviceConfig*>(buffer);
        std::memset(config, 0, sizeof *config);
        CopyFixedText(config->name, sizeof config->name, "WREN-NVR-0016");
        config->version1 = 0x00030002;
        config->version2 = 20240115;
        config->deviceType = 5;
        written = sizeof *config;
        break;
    }
    case WRENDEV_CONFIG_CHANNEL: {
        if (!fits(sizeof(WrenDevChannelConfig)) || channel < 0 || channel >= State().device.ChannelCount())
            return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
        auto* config = static_cast<WrenDevChannelConfig*>(buffer);
        std::memset(config, 0, sizeof *config);
        config->channel = channel;
        // Reads the current name, so a name stored through WrenDev_SetConfig comes back here.
        CopyFixedText(config->name, sizeof config->name, State().device.ChannelName(channel));
        written = sizeof *config;
        break;
    }
    case WRENDEV_CONFIG_RECORD: {
        if (!fits(sizeof(WrenDevRecordConfig)) || channel < 0 || channel >= State().device.ChannelCount())
            return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
        auto* config = static_cast<WrenDevRecordConfig*>(buffer);
        std::memset(config, 0, sizeof *config);
        config->channel = channel;
        // Combinations of the kinds 1, 2 and 4, repeated on each day: 7 selects all three and 0
        // none.
        static const std::int32_t kFlags[6] = {4, 2, 1, 7, 0, 1};
        for (int d = 0; d < 7; ++d) {
            for (int p = 0; p < 6; ++p) {
                WrenDevRecordPeriod& period = config->periods[d][p];
                period.flags = kFlags[p];
                // Splits the day into six blocks of four hours. Period 2 gets 8, 0, 11, 59, and
                // period 5 ends with 23, 59.
                const std::int32_t times[6] = {d, p, 4 * p, 0, 4 * p + 3, 59};
                std::memcpy(period.times, times, sizeof times);
            }
        }
        written = sizeof *config;
        break;
    }
    default:
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    }
    if (returned)
        *returned = static_cast<std::int32_t>(written);
    return TRUE;
}

// Only the channel name is stored. Device and record settings are accepted without reading the
// buffer, so WrenDev_GetConfig goes on returning its fixed values for them.
WRENDEV_API BOOL WrenDev_SetConfig(std::int32_t login, std::int32_t command, std::int32_t channel,
                                   const void* buffer, std::int32_t size, std::int32_t waitMs)
{
    std::int64_t r;
    if (Intercept("SetConfig", {login, command, channel, size, waitMs}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    if (!buffer || size < 0)
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    if (command == WRENDEV_CONFIG_CHANNEL) {
        if (static_cast<std::size_t>(size) < sizeof(WrenDevChannelConfig))
            return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
        const auto* config = static_cast<const WrenDevChannelConfig*>(buffer);
        // The length is passed along because the name field is a fixed 32-byte array. The device
        // refuses a channel it doesn't accept.
        if (!State().device.SetChannelName(channel, vendor_sim::GetText(config->name, sizeof config->name)))
            return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
        return TRUE;
    }
    return command == WRENDEV_CONFIG_DEVICE || command == WRENDEV_CONFIG_RECORD ? TRUE
                                                                               : Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
}

WRENDEV_API BOOL WrenDev_ControlIo(std::int32_t login, std::int32_t type, const void* block, std::int32_t size)
{
    // Decoded before the journal entry so that a test sees number and state. A missing or short
    // block is journaled as zeros and refused further down.
    WrenDevIoEntry entry{};
    if (block && size >= static_cast<std::int32_t>(sizeof entry))
        std::memcpy(&entry, block, sizeof entry);
    std::int64_t r;
    if (Intercept("ControlIo", {login, type, size, entry.number, entry.state}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    if (!block || size < static_cast<std::int32_t>(sizeof entry))
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    State().device.SetIoOutput(entry.number, entry.state);
    return TRUE;
}

// Writes one 4-byte entry per input, as many as fit. A 10-byte buffer takes two, and the reported
// count is then 2, unlike WrenDev_QueryRecords, which reports the full total.
WRENDEV_API BOOL WrenDev_QueryIoState(std::int32_t login, std::int32_t type, void* buffer, std::int32_t size,
                                      std::int32_t* returned, std::int32_t waitMs)
{
    std::int64_t r;
    if (Intercept("QueryIoState", {login, type, size, waitMs}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    if (!buffer || size < 0 || !returned)
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    auto inputs = State().device.IoInputs();
    std::size_t capacity = static_cast<std::size_t>(size) / sizeof(WrenDevIoEntry);
    std::size_t n = inputs.size() < capacity ? inputs.size() : capacity;
    auto* entries = static_cast<WrenDevIoEntry*>(buffer);
    for (std::size_t i = 0; i < n; ++i)
        entries[i] = WrenDevIoEntry{static_cast<std::uint16_t>(i), inputs[i]};
    *returned = static_cast<std::int32_t>(n);
    return TRUE;
}

// The logins and streams kept here survive the reboot; a test that wants a dropped connection
// calls FireDisconnect.
WRENDEV_API BOOL WrenDev_Reboot(std::int32_t login)
{
    std::int64_t r;
    if (Intercept("Reboot", {login}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    State().device.Reboot();
    return TRUE;
}

// Answers each command in its own format. Fixed-size replies need their full space, while the
// recording states are cut to the buffer.
WRENDEV_API BOOL WrenDev_QueryDeviceState(std::int32_t login, std::int32_t command, void* buffer,
                                          std::int32_t size, std::int32_t* returned, std::int32_t waitMs)
{
    std::int64_t r;
    if (Intercept("QueryDeviceState", {login, command, size, waitMs}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    if (!buffer || size < 0)
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    std::size_t space = static_cast<std::size_t>(size);
    std::size_t length = 0;
    switch (command) {
    case WRENDEV_STATE_RECORDING: {
        int channels = State().device.ChannelCount();
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        // One byte per channel, 0 for even and 1 for odd channels, so a caller sees both states in
        // a fixed pattern.
        for (int i = 0; i < channels && static_cast<std::size_t>(i) < space; ++i)
            bytes[i] = static_cast<std::uint8_t>(i % 2);
        // The full channel count, even when a smaller buffer took fewer bytes.
        length = static_cast<std::size_t>(channels);
        break;
    }
    case WRENDEV_STATE_DISKS: {
        if (space < sizeof(WrenDevDiskReply))
            return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
        auto* reply = static_cast<WrenDevDiskReply*>(buffer);
        std::memset(reply, 0, sizeof *reply);
        auto disks = State().device.Disks();
        for (const auto& disk : disks) {
            // The reply has room for 32 disks; further ones are left out.
            if (reply->count >= 32)
                break;
            // A disk whose state was left at 0 is reported as 1, normal.
            reply->disks[reply->count++] = WrenDevDiskEntry{disk.capacity, disk.freeSpace, disk.state ? disk.state : 1};
        }
        // The length covers the whole structure, not just the filled entries.
        length = sizeof *reply;
        break;
    }
    case WRENDEV_STATE_PROTOCOL: {
        if (space < 4)
            return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
        std::int32_t version;
        {
            std::lock_guard lock(State().mutex);
            version = State().protocolVersion;
        }
        // Copied as bytes because the caller's buffer need not be aligned for an integer.
        std::memcpy(buffer, &version, 4);
        length = 4;
        break;
    }
    case WRENDEV_STATE_TALK_FORMATS: {
        if (space < sizeof(WrenDevTalkFormatList))
            return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
        auto* list = static_cast<WrenDevTalkFormatList*>(buffer);
        std::memset(list, 0, sizeof *list);
        const WrenDevTalkFormat formats[] = {{1, 8000, 16, {}}, {2, 8000, 8, {}}, {4, 8000, 8, {}}};
        list->count = 3;
        for (int i = 0; i < 3; ++i) {
            list->formats[i] = formats[i];
            // Marks each format with its own byte, 0xA0 to 0xA2. WrenDev_SetTalkParameter journals
            // this byte, so a test can tell whether a format came back with its extra data.
            list->formats[i].extra[0] = static_cast<std::uint8_t>(0xA0 + i);
        }
        length = sizeof *list;
        break;
    }
    default:
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    }
    if (returned)
        *returned = static_cast<std::int32_t>(length);
    return TRUE;
}

// Plays by the record's time span: one hour from start to end gives 25 frames. The record need not
// come from a query, as long as its channel and times are valid.
WRENDEV_API std::int32_t WrenDev_PlaybackByFile(std::int32_t login, const WrenDevRecordEntry* record, HWND window,
                                                WrenDevPositionCallback position, DWORD positionUser,
                                                WrenDevDataCallback data, DWORD dataUser)
{
    std::vector<std::int64_t> args{login, reinterpret_cast<std::intptr_t>(window)};
    // Without a record the journal holds two numbers, with one it holds eight, the times already
    // converted to seconds.
    if (record) {
        for (std::int64_t word : {std::int64_t{record->channel}, std::int64_t{record->drive},
                                  std::int64_t{record->cluster}, std::int64_t{record->fileLength},
                                  FromWrenTime(record->start), FromWrenTime(record->end)})
            args.push_back(word);
    }
    std::int64_t r;
    if (Intercept("PlaybackByFile", std::move(args), &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    if (!record || record->channel < 0 || record->channel >= State().device.ChannelCount())
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    std::int64_t start = FromWrenTime(record->start);
    std::int64_t end = FromWrenTime(record->end);
    // Rejects times before 1970 and empty or reversed ranges before the length is computed.
    if (start < 0 || end <= start)
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    return StartPlayback(login, FramesFor(end - start), position, positionUser, data, dataUser);
}

WRENDEV_API std::int32_t WrenDev_PlaybackByTime(std::int32_t login, std::int32_t channel, const WrenDevTime* start,
                                                const WrenDevTime* end, HWND window,
                                                WrenDevPositionCallback position, DWORD positionUser,
                                                WrenDevDataCallback data, DWORD dataUser)
{
    // The -1 stands for a missing time and fails the range check below: a missing start is
    // negative, and a missing end is not after the start.
    std::int64_t from = start ? FromWrenTime(*start) : -1;
    std::int64_t to = end ? FromWrenTime(*end) : -1;
    std::int64_t r;
    if (Intercept("PlaybackByTime", {login, channel, from, to, reinterpret_cast<std::intptr_t>(window)}, &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    if (channel < 0 || channel >= State().device.ChannelCount() || from < 0 || to <= from)
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    return StartPlayback(login, FramesFor(to - from), position, positionUser, data, dataUser);
}

// Starts incoming audio at once, if there is a callback. Null is accepted, and the handle then
// only serves for sending.
WRENDEV_API std::int32_t WrenDev_StartTalk(std::int32_t login, WrenDevTalkCallback callback, DWORD user)
{
    std::int64_t r;
    if (Intercept("StartTalk", {login, reinterpret_cast<std::intptr_t>(callback), user}, &r))
        return static_cast<std::int32_t>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    std::int32_t handle = NewHandle();
    auto pump = std::make_shared<Pump>(kFramePeriodMs, [handle](std::uint32_t) { return TalkStep(handle); });
    {
        std::lock_guard lock(State().mutex);
        State().talks[handle] = TalkEntry{login, callback, user, pump};
    }
    pump->Start();
    return handle;
}

WRENDEV_API std::int32_t WrenDev_SendTalk(std::int32_t handle, const char* data, DWORD length)
{
    std::int64_t r;
    // The journal gets the bytes with their explicit length, so zero bytes inside the audio are
    // kept.
    if (Intercept("SendTalk", {handle, length}, &r,
                  {data ? std::string(data, data + length) : std::string()}))
        return static_cast<std::int32_t>(r);
    {
        std::lock_guard lock(State().mutex);
        if (!State().talks.count(handle)) {
            t_lastError = WRENDEV_ERROR_INVALID_HANDLE;
            // Fail is not used here because its 0 would look like an empty block that was sent.
            return -1;
        }
    }
    if (!data) {
        t_lastError = WRENDEV_ERROR_INVALID_ARGUMENT;
        return -1;
    }
    // The device collects the bytes of all talk handles in one place, in the order the calls
    // arrive.
    State().device.AddTalkBytes(reinterpret_cast<const std::uint8_t*>(data), length);
    return static_cast<std::int32_t>(length);
}

// Ends the incoming audio and invalidates the handle for sending. The bytes already collected stay
// with the device.
WRENDEV_API BOOL WrenDev_StopTalk(std::int32_t handle)
{
    std::int64_t r;
    if (Intercept("StopTalk", {handle}, &r))
        return static_cast<BOOL>(r);
    auto pump = TakePump(State().talks, handle);
    if (!pump)
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    StopPump(pump);
    return TRUE;
}

// The simulated device has no moving camera, so a valid command succeeds without effect and can be
// checked in the journal.
WRENDEV_API BOOL WrenDev_PtzControl(std::int32_t login, std::int32_t channel, std::int32_t command,
                                    std::int32_t param1, std::int32_t param2, std::int32_t param3, BYTE stop)
{
    std::int64_t r;
    if (Intercept("PtzControl", {login, channel, command, param1, param2, param3, stop}, &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    if (command < 0 || channel < 0 || channel >= State().device.ChannelCount())
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    return TRUE;
}

WRENDEV_API BOOL WrenDev_SetTalkParameter(std::int32_t login, std::int32_t kind, void* parameter)
{
    std::vector<std::int64_t> args{login, kind};
    // The pointer is untyped and is read as a format only for this kind, so it must then lead to a
    // full WrenDevTalkFormat. For other kinds it is not touched.
    if (kind == WRENDEV_TALK_FORMAT && parameter) {
        const auto* format = static_cast<const WrenDevTalkFormat*>(parameter);
        args.insert(args.end(), {format->encodeType, format->word2, format->word3, format->extra[0]});
    }
    std::int64_t r;
    if (Intercept("SetTalkParameter", std::move(args), &r))
        return static_cast<BOOL>(r);
    if (!LoginKnown(login))
        return Fail(WRENDEV_ERROR_INVALID_HANDLE);
    // Only the format needs a parameter; setting the mode succeeds with null.
    if (kind == WRENDEV_TALK_FORMAT && !parameter)
        return Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
    return kind == WRENDEV_TALK_FORMAT || kind == WRENDEV_TALK_MODE ? TRUE : Fail(WRENDEV_ERROR_INVALID_ARGUMENT);
}

namespace wrendev_test {

// Returned without the mutex, since the object lives as long as the process and does its own
// locking.
vendor_sim::TestDouble& Double()
{
    return State().testDouble;
}

vendor_sim::SimDevice& Device()
{
    return State().device;
}

// Clears the tables first and stops the pumps after the mutex is released. A step that is waiting
// for the mutex then finds no entry and ends instead of calling a callback the test has given up.
void Reset()
{
    // Holds the pumps beyond the clearing of the tables, so that they still exist when they are
    // stopped.
    std::vector<std::shared_ptr<Pump>> pumps;
    {
        std::lock_guard lock(State().mutex);
        for (auto& [handle, entry] : State().lives)
            pumps.push_back(entry.pump);
        for (auto& [handle, entry] : State().playbacks)
            pumps.push_back(entry.pump);
        for (auto& [handle, entry] : State().talks)
            pumps.push_back(entry.pump);
        State().lives.clear();
        State().playbacks.clear();
        State().talks.clear();
        State().logins.clear();
        State().disconnect = nullptr;
        State().message = nullptr;
        State().initialised = false;
        State().protocolVersion = 5;
        State().loginRefusal.reset();
    }
    for (auto& pump : pumps)
        StopPump(pump);
    State().alarms.StopAll();
    State().testDouble.Reset();
    State().device.Reset();
    // Clears the calling thread's value only; other threads keep theirs.
    t_lastError = 0;
}

// Holds one refusal at a time, so a second call before the next login replaces the first.
void ScriptLoginRefusal(DWORD error, std::int32_t detail)
{
    std::lock_guard lock(State().mutex);
    State().loginRefusal = std::make_pair(error, detail);
}

void SetProtocolVersion(std::int32_t version)
{
    std::lock_guard lock(State().mutex);
    State().protocolVersion = version;
}

// An unknown login still triggers the callback, with an empty address and port 0.
void FireDisconnect(std::int32_t login)
{
    WrenDevDisconnectCallback callback;
    DWORD user;
    std::string address;
    std::int32_t port = 0;
    {
        std::lock_guard lock(State().mutex);
        callback = State().disconnect;
        user = State().disconnectUser;
        auto found = State().logins.find(login);
        if (found != State().logins.end()) {
            address = found->second.address;
            port = found->second.port;
        }
    }
    // Capturing local variables by reference works because RunOnVendorThread waits for the body to
    // finish. The mutex is free by then, so the callback may use the SDK.
    if (callback)
        vendor_sim::RunOnVendorThread([&] { callback(login, address.c_str(), port, user); });
}

// Checks neither the login nor whether it listens, so a test can send alarms for a login the table
// doesn't hold. The address and port passed on are fixed values, not those of the login.
BOOL FireAlarm(std::int32_t command, std::int32_t login, std::vector<char> buffer)
{
    WrenDevMessageCallback callback;
    DWORD user;
    {
        std::lock_guard lock(State().mutex);
        callback = State().message;
        user = State().messageUser;
    }
    BOOL result = FALSE;
    if (callback) {
        vendor_sim::RunOnVendorThread([&] {
            result = callback(command, login, buffer.data(), static_cast<DWORD>(buffer.size()), "192.168.1.64", 37777,
                              user);
        });
    }
    return result;
}

// Runs beside the stream's pump, so the callback may be entered on two threads at once. An unknown
// handle or a missing callback makes the call do nothing.
void FireLiveData(std::int32_t handle, DWORD dataType, std::vector<std::uint8_t> data)
{
    WrenDevDataCallback callback = nullptr;
    DWORD user = 0;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().lives.find(handle);
        if (found != State().lives.end()) {
            callback = found->second.callback;
            user = found->second.user;
        }
    }
    if (callback)
        vendor_sim::RunOnVendorThread([&] { callback(handle, dataType, data.data(), static_cast<DWORD>(data.size()), user); });
}

std::int32_t FirePlaybackData(std::int32_t handle, DWORD dataType, std::vector<std::uint8_t> data)
{
    PlaybackEntry entry;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().playbacks.find(handle);
        if (found == State().playbacks.end())
            return -1;
        entry = found->second;
    }
    // Stays -1 if there is no data callback, the same answer as for an unknown handle.
    std::int32_t result = -1;
    if (entry.data) {
        vendor_sim::RunOnVendorThread([&] {
            result = entry.data(handle, dataType, data.data(), static_cast<DWORD>(data.size()), entry.dataUser);
        });
    }
    return result;
}

// Passes both numbers on as given, without moving the playback, so a test can report an end or an
// odd position at a moment of its choice.
void FirePlaybackPosition(std::int32_t handle, DWORD total, DWORD position)
{
    PlaybackEntry entry;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().playbacks.find(handle);
        if (found == State().playbacks.end())
            return;
        entry = found->second;
    }
    if (entry.position)
        vendor_sim::RunOnVendorThread([&] { entry.position(handle, total, position, entry.positionUser); });
}

// Lets the test choose the audio bytes and the flag, where the pump sends a constant block with
// flag 1.
void FireTalkData(std::int32_t handle, std::vector<char> data, BYTE flag)
{
    WrenDevTalkCallback callback = nullptr;
    DWORD user = 0;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().talks.find(handle);
        if (found != State().talks.end()) {
            callback = found->second.callback;
            user = found->second.user;
        }
    }
    if (callback)
        vendor_sim::RunOnVendorThread([&] { callback(handle, data.data(), static_cast<DWORD>(data.size()), flag, user); });
}

bool IsStreaming(std::int32_t handle)
{
    std::lock_guard lock(State().mutex);
    return State().lives.count(handle) || State().playbacks.count(handle) || State().talks.count(handle);
}

// Only playbacks can be paused, so a live, talk or unknown handle gives false.
bool IsPaused(std::int32_t handle)
{
    std::lock_guard lock(State().mutex);
    auto found = State().playbacks.find(handle);
    return found != State().playbacks.end() && found->second.pump->IsPaused();
}

}  // namespace wrendev_test
