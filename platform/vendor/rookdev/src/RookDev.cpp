/*
 * Simulates a camera SDK's C interface in memory, so callers can log in, stream, configure and
 * search without hardware. The exported calls, apart from RookDev_GetLastError, first pass through
 * Intercept, which journals them and may answer from a script; otherwise they act on a Context
 * found by id in the shared Sdk. Streams run on a Pump thread that calls StreamStep, which looks
 * the context up again for each frame. The mutex in Sdk guards the context map and is released
 * before callbacks run or pumps are stopped. Failures return -1 and leave a code in a thread-local
 * value.
 */
#include "vendor/RookDev.h"

#include "VendorSim.h"
#include "win/Handles.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

using vendor_sim::Pump;

namespace {

// The pump waits this long between steps, so a stream delivers at most about 25 frames a second
// (1000 / 40).
constexpr DWORD kFramePeriodMs = 40;
// Whole size of a video frame, counting the header that MakeFrame writes at its front.
constexpr std::size_t kFrameSize = 1200;

// State of one context, guarded by Sdk::mutex. The flags are independent: OpenStream does its own
// login and ignores connected, which only Config requires.
struct Context {
    std::int32_t kind = 0;
    bool connected = false;
    bool streaming = false;
    bool talking = false;
    bool ptzOpen = false;
    bool searching = false;
    RookDevConnectionCallback connection = nullptr;
    DWORD connectionUser = 0;
    RookDevStreamCallback stream = nullptr;
    DWORD streamUser = 0;
    RookDevDiscoveryCallback discovery = nullptr;
    DWORD discoveryUser = 0;
    // Null until OpenStream and again after CloseStream. Shared so that a caller can take a copy,
    // let go of the mutex and then stop the pump.
    std::shared_ptr<Pump> pump;
};

// testDouble and device do their own locking, so they are used without relying on mutex.
struct Sdk {
    vendor_sim::TestDouble testDouble;
    vendor_sim::SimDevice device;

    std::mutex mutex;
    // Reset does not rewind this, so an id from before a Reset does not come to name a new
    // context.
    RookDevContext next = 1;                            // guarded by mutex
    std::map<RookDevContext, Context> contexts;         // guarded by mutex
    // When true, RefreshDiscovery reports its first entry once more at the end.
    bool discoveryRepeats = true;                       // guarded by mutex
    // No value means that the simulated device's LAN list answers; a present but empty vector
    // means that nothing answers.
    std::optional<std::vector<RookDevLanEntry>> answers;  // guarded by mutex
};

Sdk& State()
{
    // Allocated once and never deleted, so a pump thread still running at process exit does not
    // lose the state under it.
    static Sdk* sdk = new Sdk();
    return *sdk;
}

// Kept per thread: an error raised inside a callback on a pump thread is not seen by the thread
// that opened the stream. An unscripted call that succeeds leaves the old value in place.
thread_local std::int32_t t_lastError = 0;

// Gives back -1 so that a caller can set the error and return in one expression.
std::int32_t Fail(std::int32_t error)
{
    t_lastError = error;
    return -1;
}

// Returning true means that the caller must return *result at once and leave the simulated state
// alone. On false *result is not written, so callers may pass an uninitialised variable and read
// it only on true.
bool Intercept(const char* name, std::vector<std::int64_t> args, std::int64_t* result,
               std::vector<std::string> texts = {})
{
    // Recorded before the script lookup, so the journal also holds calls that are scripted or that
    // fail validation later.
    State().testDouble.Record(name, std::move(args), std::move(texts));
    auto scripted = State().testDouble.TakeScript(name);
    if (!scripted)
        return false;
    // A script replaces the thread's error even when its result stands for success.
    t_lastError = static_cast<std::int32_t>(scripted->lastError);
    *result = scripted->result;
    return true;
}

// Runs `change` on the context under the lock; false when the context does not exist.
template <class Change>
bool WithContext(RookDevContext context, Change change)
{
    // std::mutex is not recursive, so the change must not call anything that locks it again, nor
    // stop a pump whose step may be waiting for it.
    std::lock_guard lock(State().mutex);
    auto found = State().contexts.find(context);
    if (found == State().contexts.end())
        return false;
    change(found->second);
    return true;
}

// Does one pump step. Returning false ends the pump's loop, which happens once the context is gone
// or its stream is closed. With no callback set it returns true, so the stream runs on and that
// index is used up.
bool StreamStep(RookDevContext context, std::uint32_t index)
{
    // Copied out under the lock and used after it, so the callback can call back into the SDK
    // without deadlock.
    RookDevStreamCallback callback = nullptr;
    DWORD user = 0;
    bool streaming = false;
    if (!WithContext(context, [&](Context& c) {
            callback = c.stream;
            user = c.streamUser;
            streaming = c.streaming;
        }) ||
        !streaming)
        return false;
    if (!callback)
        return true;
    // Index 0 carries the stream header, a block of ROOKDEV_HEADER_SIZE equal bytes; index 1 and
    // up carry frames from MakeFrame.
    std::vector<std::uint8_t> data = index == 0 ? std::vector<std::uint8_t>(ROOKDEV_HEADER_SIZE, 0x34)
                                                : vendor_sim::MakeFrame(index, GetTickCount64(), kFrameSize);
    RookDevFrameBlock frame{};
    frame.size = sizeof frame;
    frame.frameType = index == 0 ? ROOKDEV_FRAME_HEADER : ROOKDEV_FRAME_VIDEO;
    frame.frameIndex = index;
    frame.timestamp = GetTickCount64();
    // The block holds a 32-bit handle in place of a pointer. The handle is released right after
    // the callback and the bytes die with this function, so a receiver must copy what it wants to
    // keep.
    frame.data = PtrToHandle32(data.data());
    frame.length = static_cast<std::uint32_t>(data.size());
    callback(context, &frame, user);
    ReleaseHandle32(frame.data);
    return true;
}

RookDevLanEntry ToLanEntry(const vendor_sim::SimLanDevice& device)
{
    RookDevLanEntry entry{};
    CopyFixedText(entry.address, sizeof entry.address, device.address);
    // The device's secondAddress is what discovery reports as the mask.
    CopyFixedText(entry.mask, sizeof entry.mask, device.secondAddress);
    entry.model = device.model;
    entry.port = device.port;
    return entry;
}

// Serves calls that have no simulated effect: they are journaled and succeed if the context
// exists, which the empty change below tests. The context id comes first in the journal, so
// SetTimeout on context 3 with 5000 is recorded as {3, 5000}.
std::int32_t Simple(const char* name, RookDevContext context, std::vector<std::int64_t> extra = {})
{
    std::vector<std::int64_t> args{context};
    args.insert(args.end(), extra.begin(), extra.end());
    std::int64_t r;
    if (Intercept(name, std::move(args), &r))
        return static_cast<std::int32_t>(r);
    return WithContext(context, [](Context&) {}) ? 0 : Fail(ROOKDEV_ERROR_CONTEXT);
}

}  // namespace

ROOKDEV_API RookDevContext RookDev_CreateContext(std::int32_t kind)
{
    std::int64_t r;
    // A scripted id is returned without creating a context, so it does not add to LiveContexts.
    if (Intercept("CreateContext", {kind}, &r))
        return static_cast<RookDevContext>(r);
    std::lock_guard lock(State().mutex);
    RookDevContext context = State().next++;
    State().contexts[context].kind = kind;
    return context;
}

ROOKDEV_API std::int32_t RookDev_DestroyContext(RookDevContext context)
{
    std::int64_t r;
    if (Intercept("DestroyContext", {context}, &r))
        return static_cast<std::int32_t>(r);
    // Keeps the pump alive past the erase so it can be stopped after the lock is released.
    // Stopping it inside would deadlock: Stop waits for the pump thread, which may be in
    // StreamStep waiting for the same mutex.
    std::shared_ptr<Pump> pump;
    {
        std::lock_guard lock(State().mutex);
        auto found = State().contexts.find(context);
        if (found == State().contexts.end())
            return Fail(ROOKDEV_ERROR_CONTEXT);
        pump = found->second.pump;
        // Erased before the stop, so a step that begins from here on finds no context and ends the
        // loop by itself.
        State().contexts.erase(found);
    }
    if (pump)
        pump->Stop();
    return 0;
}

ROOKDEV_API std::int32_t RookDev_Connect(RookDevContext context, const RookDevConnectBlock* block, BOOL async)
{
    // A null block is still journaled, with empty texts and zero values, before it is refused
    // below.
    std::string address = block ? vendor_sim::GetText(block->address, sizeof block->address) : "";
    std::string user = block ? vendor_sim::GetText(block->user, sizeof block->user) : "";
    std::string password = block ? vendor_sim::GetText(block->password, sizeof block->password) : "";
    std::int64_t r;
    if (Intercept("Connect", {context, block ? block->size : 0, block ? block->port : 0, block ? block->one : 0, async},
                  &r, {address, user, password}))
        return static_cast<std::int32_t>(r);
    if (!block)
        return Fail(ROOKDEV_ERROR_ARGUMENT);
    // The login is checked before the context, so a wrong password on an unknown id reports the
    // login error.
    if (State().device.CheckLogin(address, user, password) != vendor_sim::LoginCheck::Ok)
        return Fail(address.empty() ? ROOKDEV_ERROR_NETWORK : ROOKDEV_ERROR_LOGIN);
    return WithContext(context, [](Context& c) { c.connected = true; }) ? 0 : Fail(ROOKDEV_ERROR_CONTEXT);
}

ROOKDEV_API std::int32_t RookDev_Disconnect(RookDevContext context)
{
    std::int64_t r;
    if (Intercept("Disconnect", {context}, &r))
        return static_cast<std::int32_t>(r);
    // Clears the login flag alone; an open stream keeps running until CloseStream or
    // DestroyContext.
    return WithContext(context, [](Context& c) { c.connected = false; }) ? 0 : Fail(ROOKDEV_ERROR_CONTEXT);
}

// The journal gets the context and user value but not the callback. A null callback turns the
// notification off.
ROOKDEV_API std::int32_t RookDev_SetConnectionCallback(RookDevContext context, RookDevConnectionCallback callback,
                                                       DWORD user)
{
    std::int64_t r;
    if (Intercept("SetConnectionCallback", {context, user}, &r))
        return static_cast<std::int32_t>(r);
    return WithContext(context, [&](Context& c) {
               c.connection = callback;
               c.connectionUser = user;
           })
               ? 0
               : Fail(ROOKDEV_ERROR_CONTEXT);
}

// Can be called while a stream is open: StreamStep reads the callback afresh for each frame, so a
// change applies from the next step.
ROOKDEV_API std::int32_t RookDev_SetStreamCallback(RookDevContext context, RookDevStreamCallback callback, DWORD user)
{
    std::int64_t r;
    if (Intercept("SetStreamCallback", {context, user}, &r))
        return static_cast<std::int32_t>(r);
    return WithContext(context, [&](Context& c) {
               c.stream = callback;
               c.streamUser = user;
           })
               ? 0
               : Fail(ROOKDEV_ERROR_CONTEXT);
}

ROOKDEV_API std::int32_t RookDev_SetStreamBufferTime(RookDevContext context, std::int32_t milliseconds)
{
    return Simple("SetStreamBufferTime", context, {milliseconds});
}

ROOKDEV_API std::int32_t RookDev_SetTimeout(RookDevContext context, std::int32_t milliseconds)
{
    return Simple("SetTimeout", context, {milliseconds});
}

ROOKDEV_API std::int32_t RookDev_SetAutoReconnect(RookDevContext context, BOOL reconnect)
{
    return Simple("SetAutoReconnect", context, {reconnect});
}

ROOKDEV_API std::int32_t RookDev_OpenStream(RookDevContext context, const RookDevStreamBlock* block, HWND window)
{
    // As in Connect, a null block is journaled first; its stream type then appears as -1.
    std::string address = block ? vendor_sim::GetText(block->address, sizeof block->address) : "";
    std::string user = block ? vendor_sim::GetText(block->user, sizeof block->user) : "";
    std::string password = block ? vendor_sim::GetText(block->password, sizeof block->password) : "";
    std::int64_t r;
    if (Intercept("OpenStream",
                  {context, block ? block->size : 0, block ? block->port : 0, block ? block->streamType : -1,
                   block ? block->three : 0, block ? block->timeoutMs : 0, reinterpret_cast<std::intptr_t>(window)},
                  &r, {address, user, password}))
        return static_cast<std::int32_t>(r);
    if (!block || block->size != sizeof(RookDevStreamBlock))
        return Fail(ROOKDEV_ERROR_ARGUMENT);
    if (State().device.CheckLogin(address, user, password) != vendor_sim::LoginCheck::Ok)
        return Fail(ROOKDEV_ERROR_LOGIN);
    // The step captures the id and not a reference to the Context, so it can outlive the context:
    // StreamStep then finds nothing and returns false.
    auto pump = std::make_shared<Pump>(kFramePeriodMs, [context](std::uint32_t i) { return StreamStep(context, i); });
    std::shared_ptr<Pump> old;
    // The pump and the flag change under one lock hold. If the context is unknown, the new pump
    // has not been started and is simply freed on return.
    if (!WithContext(context, [&](Context& c) {
            old = c.pump;
            c.pump = pump;
            c.streaming = true;
        }))
        return Fail(ROOKDEV_ERROR_CONTEXT);
    // The old pump's steps look up the same id, so it has to end before the new one starts, or
    // both would feed the same callback.
    if (old)
        old->Stop();
    pump->Start();
    return 0;
}

ROOKDEV_API std::int32_t RookDev_CloseStream(RookDevContext context)
{
    std::int64_t r;
    if (Intercept("CloseStream", {context}, &r))
        return static_cast<std::int32_t>(r);
    std::shared_ptr<Pump> pump;
    // Clearing the flag before the stop lets the pump end by itself at its next step. A context
    // without a stream goes through here too and succeeds.
    if (!WithContext(context, [&](Context& c) {
            pump = c.pump;
            c.pump.reset();
            c.streaming = false;
        }))
        return Fail(ROOKDEV_ERROR_CONTEXT);
    // Called from another thread, this returns once the pump thread has ended, so that pump makes
    // no further callback. Called from inside the stream callback it returns at once, and the loop
    // ends after the callback does.
    if (pump)
        pump->Stop();
    return 0;
}

ROOKDEV_API std::int32_t RookDev_RequestKeyFrame(RookDevContext context)
{
    return Simple("RequestKeyFrame", context);
}

ROOKDEV_API std::int32_t RookDev_OpenPtz(RookDevContext context, std::int32_t channel, std::int32_t reserved)
{
    std::int64_t r;
    if (Intercept("OpenPtz", {context, channel, reserved}, &r))
        return static_cast<std::int32_t>(r);
    // Valid channels run from 0 to ChannelCount() - 1. The channel is checked and journaled but
    // not stored.
    if (channel < 0 || channel >= State().device.ChannelCount())
        return Fail(ROOKDEV_ERROR_ARGUMENT);
    return WithContext(context, [](Context& c) { c.ptzOpen = true; }) ? 0 : Fail(ROOKDEV_ERROR_CONTEXT);
}

ROOKDEV_API std::int32_t RookDev_PtzCommand(RookDevContext context, std::int32_t command, BYTE stop,
                                            std::int32_t speed)
{
    std::int64_t r;
    if (Intercept("PtzCommand", {context, command, stop, speed}, &r))
        return static_cast<std::int32_t>(r);
    bool open = false;
    if (!WithContext(context, [&](Context& c) { open = c.ptzOpen; }))
        return Fail(ROOKDEV_ERROR_CONTEXT);
    // A command without an earlier OpenPtz gets the argument error, as does a negative command.
    // The stop and speed values are journaled but not checked.
    return open && command >= 0 ? 0 : Fail(ROOKDEV_ERROR_ARGUMENT);
}

ROOKDEV_API std::int32_t RookDev_StartTalk(RookDevContext context, std::int32_t reserved)
{
    std::int64_t r;
    if (Intercept("StartTalk", {context, reserved}, &r))
        return static_cast<std::int32_t>(r);
    return WithContext(context, [](Context& c) { c.talking = true; }) ? 0 : Fail(ROOKDEV_ERROR_CONTEXT);
}

ROOKDEV_API std::int32_t RookDev_StopTalk(RookDevContext context)
{
    std::int64_t r;
    if (Intercept("StopTalk", {context}, &r))
        return static_cast<std::int32_t>(r);
    return WithContext(context, [](Context& c) { c.talking = false; }) ? 0 : Fail(ROOKDEV_ERROR_CONTEXT);
}

// Carries out GetConfig and SetConfig, which differ in the write flag and journal name. One
// command is supported, the channel title, and the context must be connected first.
static std::int32_t Config(const char* name, RookDevContext context, RookDevConfigRequest* request, bool write)
{
    std::int64_t r;
    if (Intercept(name, {context, request ? request->command : -1, request ? request->channel : -1,
                         request ? request->size : -1, request ? request->capacity : -1},
                  &r))
        return static_cast<std::int32_t>(r);
    bool connected = false;
    // An unknown context and one that is not connected get the same error.
    if (!WithContext(context, [&](Context& c) { connected = c.connected; }) || !connected)
        return Fail(ROOKDEV_ERROR_CONTEXT);
    auto* buffer = request ? Handle32ToPtrAs<std::uint8_t>(request->buffer) : nullptr;
    // The least size, 36, is the 4 bytes that precede the title plus the 32 bytes of the title
    // itself.
    if (!buffer || request->command != ROOKDEV_CONFIG_CHANNEL_TITLE || request->size < 36 ||
        request->channel >= State().device.ChannelCount())
        return Fail(ROOKDEV_ERROR_ARGUMENT);
    char* title = reinterpret_cast<char*>(buffer + 4);
    // GetText reads at most 32 bytes, so a title that fills its field needs no terminator.
    if (write)
        return State().device.SetChannelName(request->channel, vendor_sim::GetText(title, 32)) ? 0
                                                                                               : Fail(ROOKDEV_ERROR_ARGUMENT);
    // Clears the whole field first, so a short name is not followed by old bytes from the caller's
    // buffer.
    std::memset(title, 0, 32);
    CopyFixedText(title, 32, State().device.ChannelName(request->channel));
    return 0;
}

ROOKDEV_API std::int32_t RookDev_GetConfig(RookDevContext context, RookDevConfigRequest* request)
{
    return Config("GetConfig", context, request, false);
}

ROOKDEV_API std::int32_t RookDev_SetConfig(RookDevContext context, RookDevConfigRequest* request)
{
    return Config("SetConfig", context, request, true);
}

ROOKDEV_API std::int32_t RookDev_SaveConfig(RookDevContext context)
{
    return Simple("SaveConfig", context);
}

ROOKDEV_API std::int32_t RookDev_SetDiscoveryCallback(RookDevContext context, RookDevDiscoveryCallback callback,
                                                      DWORD user)
{
    std::int64_t r;
    if (Intercept("SetDiscoveryCallback", {context, user}, &r))
        return static_cast<std::int32_t>(r);
    return WithContext(context, [&](Context& c) {
               c.discovery = callback;
               c.discoveryUser = user;
           })
               ? 0
               : Fail(ROOKDEV_ERROR_CONTEXT);
}

ROOKDEV_API std::int32_t RookDev_StartDiscovery(RookDevContext context)
{
    std::int64_t r;
    if (Intercept("StartDiscovery", {context}, &r))
        return static_cast<std::int32_t>(r);
    // Sets the flag and nothing more; the answers are delivered by RefreshDiscovery, which refuses
    // to run without it.
    return WithContext(context, [](Context& c) { c.searching = true; }) ? 0 : Fail(ROOKDEV_ERROR_CONTEXT);
}

ROOKDEV_API std::int32_t RookDev_RefreshDiscovery(RookDevContext context)
{
    std::int64_t r;
    if (Intercept("RefreshDiscovery", {context}, &r))
        return static_cast<std::int32_t>(r);
    RookDevDiscoveryCallback callback = nullptr;
    DWORD user = 0;
    bool searching = false;
    if (!WithContext(context, [&](Context& c) {
            callback = c.discovery;
            user = c.discoveryUser;
            searching = c.searching;
        }))
        return Fail(ROOKDEV_ERROR_CONTEXT);
    if (!searching)
        return Fail(ROOKDEV_ERROR_ARGUMENT);
    std::vector<RookDevLanEntry> answers;
    bool repeats;
    {
        std::lock_guard lock(State().mutex);
        repeats = State().discoveryRepeats;
        if (State().answers)
            answers = *State().answers;
    }
    if (!State().answers) {
        for (const auto& device : State().device.LanDevices())
            answers.push_back(ToLanEntry(device));
    }
    // With the three default LAN devices the callback runs four times, the first device coming
    // both first and last. An empty list stays empty.
    if (repeats && !answers.empty())
        answers.push_back(answers.front());
    if (callback) {
        // Waits for the thread to finish, so the locals captured by reference stay valid. Each
        // entry pointer is good only during its callback, because the list is freed on return.
        vendor_sim::RunOnVendorThread([&] {
            for (const RookDevLanEntry& entry : answers)
                callback(&entry, user);
        });
    }
    return 0;
}

ROOKDEV_API std::int32_t RookDev_StopDiscovery(RookDevContext context)
{
    std::int64_t r;
    if (Intercept("StopDiscovery", {context}, &r))
        return static_cast<std::int32_t>(r);
    return WithContext(context, [](Context& c) { c.searching = false; }) ? 0 : Fail(ROOKDEV_ERROR_CONTEXT);
}

// Must be called on the thread that made the failing call. It does not clear the value, and it is
// neither journaled nor scriptable.
ROOKDEV_API std::int32_t RookDev_GetLastError()
{
    return t_lastError;
}

namespace rookdev_test {

vendor_sim::TestDouble& Double()
{
    return State().testDouble;
}

vendor_sim::SimDevice& Device()
{
    return State().device;
}

void Reset()
{
    // Pumps are gathered under the lock and stopped after it, for the same reason as in
    // DestroyContext: a step may be waiting for the mutex.
    std::vector<std::shared_ptr<Pump>> pumps;
    {
        std::lock_guard lock(State().mutex);
        for (auto& [context, c] : State().contexts) {
            if (c.pump)
                pumps.push_back(c.pump);
        }
        State().contexts.clear();
        State().discoveryRepeats = true;
        State().answers.reset();
    }
    for (auto& pump : pumps)
        pump->Stop();
    State().testDouble.Reset();
    State().device.Reset();
    // Clears the calling thread's error; other threads keep theirs.
    t_lastError = 0;
}

std::size_t LiveContexts()
{
    std::lock_guard lock(State().mutex);
    return State().contexts.size();
}

// False for an unknown id as well. It reports the flag in the context, not whether the pump thread
// is alive.
bool IsStreaming(RookDevContext context)
{
    bool streaming = false;
    WithContext(context, [&](Context& c) { streaming = c.streaming; });
    return streaming;
}

// Returns after the callback has finished on its own thread. With an unknown context or no
// callback nothing happens.
void FireConnectionState(RookDevContext context, std::int32_t state)
{
    RookDevConnectionCallback callback = nullptr;
    DWORD user = 0;
    WithContext(context, [&](Context& c) {
        callback = c.connection;
        user = c.connectionUser;
    });
    if (callback)
        vendor_sim::RunOnVendorThread([&] { callback(context, state, user, 0); });
}

void SetDiscoveryRepeats(bool repeats)
{
    std::lock_guard lock(State().mutex);
    State().discoveryRepeats = repeats;
}

// Replaces the device's LAN list as the source of answers until Reset; an empty vector simulates a
// silent network.
void SetDiscoveryAnswers(std::vector<RookDevLanEntry> entries)
{
    std::lock_guard lock(State().mutex);
    State().answers = std::move(entries);
}

}  // namespace rookdev_test
