/*
 * Routes stream, talk, alarm and disconnect events to the callbacks a host has registered. The Add
 * methods fill tables keyed by handle; the On methods copy what they need under the table's lock,
 * leave it, and then call the host with its hostId in place of the handle. Alarm flags are kept
 * with each login, and the object's thread clears those that grow too old and reports the new
 * state through OnAlarm. One shared instance is created on demand and dropped by Release.
 */
#include "PlusCallBack.h"

#include "Logger.h"
#include "win/Handles.h"
#include "win/Time.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_instanceMutex;
std::shared_ptr<PlusCallBack> g_instance;  // guarded by g_instanceMutex

constexpr DWORD kExpiryPauseMs = 1000;

// The handle of a buffer that a V30 record carries for the length of one callback.
class BufferHandle {
public:
    explicit BufferHandle(void* buffer) : handle(PtrToHandle32(buffer)) {}
    ~BufferHandle() { ReleaseHandle32(handle); }
    // A copy would release the same handle a second time.
    BufferHandle(const BufferHandle&) = delete;
    BufferHandle& operator=(const BufferHandle&) = delete;
    std::uint32_t Get() const { return handle; }

private:
    std::uint32_t handle;
};

// Holds a copy of the flags, so the report stays valid after loginLock is left, even if the login
// is removed meanwhile.
struct AlarmReport {
    std::int32_t type;
    std::int32_t login;
    std::vector<char> states;
};

// Clears the flags older than the expiry and zeroes their times; true when one was cleared.
bool ExpireArray(std::uint8_t* flags, std::int64_t* times, int count, std::int64_t now)
{
    bool cleared = false;
    for (int i = 0; i < count; ++i) {
        // The comparison is strict: a flag exactly kAlarmExpirySeconds old stays set. Flags that
        // are already 0 are skipped, so an idle array does not count as cleared and causes no
        // report.
        if (flags[i] && now - times[i] > kAlarmExpirySeconds) {
            flags[i] = 0;
            times[i] = 0;
            cleared = true;
        }
    }
    return cleared;
}

// Stores the reported flags and stamps each set one with the current time, so a repeated alarm
// restarts its expiry. Entries beyond a short buffer keep their old flag and time: with a count of
// 16 and a length of 4, only entries 0 to 3 change.
void RecordArray(std::uint8_t* flags, std::int64_t* times, int count, const char* buffer, DWORD length,
                 std::int64_t now)
{
    // A length of 0x80000000 or more becomes negative in the cast, and the loop then copies
    // nothing.
    int limit = static_cast<int>(length) < count ? static_cast<int>(length) : count;
    for (int i = 0; i < limit; ++i) {
        flags[i] = static_cast<std::uint8_t>(buffer[i]);
        times[i] = flags[i] ? now : 0;
    }
}

}  // namespace

void LoginRecord::Init()
{
    // Clears the record as raw bytes, so its members must stay plain data; a std::string or other
    // class with its own state would be corrupted here.
    std::memset(this, 0, sizeof *this);
    // Zero is not used as the mark for an unset record; -1 is also what GetHostId returns for an
    // unknown login.
    hostId = -1;
    loginHandle = -1;
}

void LoginRecord::SetAddress(const char* text)
{
    // strncpy adds no terminator when the text fills the space, so the zeroed last byte provides
    // it. A null text leaves an empty address.
    std::memset(address, 0, sizeof address);
    if (text)
        std::strncpy(address, text, sizeof address - 1);
}

std::shared_ptr<PlusCallBack> PlusCallBack::GetInstance()
{
    // The lock covers both the test and the creation, so two threads making the first call get the
    // same object.
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_shared<PlusCallBack>();
    return g_instance;
}

// Does not create a dispatcher, so the result is null before the first GetInstance and after
// Release. Callers must test it.
std::shared_ptr<PlusCallBack> PlusCallBack::Existing()
{
    std::lock_guard lock(g_instanceMutex);
    return g_instance;
}

void PlusCallBack::Release()
{
    // Declared outside the locked block so that the last reference, if this is it, goes after the
    // mutex is left. The destructor stops the thread, and doing that under the mutex could block
    // forever if the thread were waiting in GetInstance or Existing.
    std::shared_ptr<PlusCallBack> old;
    {
        std::lock_guard lock(g_instanceMutex);
        old.swap(g_instance);
    }
}

PlusCallBack::PlusCallBack() : ThreadBase(0) {}

PlusCallBack::~PlusCallBack()
{
    // The thread's step reads the tables, so it ends before they go.
    StopThread();
}

void PlusCallBack::SetDisconnectCallBack(SdkDisconnectCallBack callback, DWORD user)
{
    // The callback and its user value change under one lock, so an event cannot pair a new
    // callback with an old user value. A null callback turns the notice off.
    CLockGuard guard(callbackLock);
    disconnectCallback = callback;
    disconnectUser = user;
}

void PlusCallBack::SetMessageCallBack(SdkMessageCallBack callback, DWORD user)
{
    CLockGuard guard(callbackLock);
    messageCallback = callback;
    messageUser = user;
}

void PlusCallBack::AddMessCallBackV30(std::int32_t login, SdkMessCallBackV30 callback, DWORD user)
{
    CLockGuard guard(messV30Lock);
    messV30[login] = MessV30Entry{callback, user, login};
}

void PlusCallBack::AddRealPlay(std::int32_t hostId, std::int32_t playHandle, SdkRealDataCallBack callback,
                               SdkRealDataCallBackV30 callbackV30, DWORD user)
{
    CLockGuard guard(realPlayLock);
    // Keyed by the play handle that OnRealData receives; the hostId stored beside it is what the
    // callback is given. Adding a handle again replaces its entry.
    realPlays[playHandle] = RealPlayEntry{callback, callbackV30, user, hostId};
}

void PlusCallBack::AddPlayBack(std::int32_t hostId, std::int32_t playbackHandle, SdkPlayBackPosCallBack position,
                               SdkPlayBackDataCallBack data, DWORD user, SdkPlayBackPosCallBackV30 positionV30,
                               SdkPlayBackDataCallBackV30 dataV30)
{
    CLockGuard guard(playBackLock);
    playBacks[playbackHandle] = PlayBackEntry{position, positionV30, data, dataV30, user, hostId};
}

void PlusCallBack::AddTalk(std::int32_t hostId, std::int32_t talkHandle, SdkTalkDataCallBack callback, DWORD user)
{
    CLockGuard guard(talkLock);
    talks[talkHandle] = TalkEntry{callback, user, hostId};
}

void PlusCallBack::AddLogin(const LoginRecord& record)
{
    CLockGuard guard(loginLock);
    // The record is filed under its own loginHandle, so that must be set before the call. Adding
    // the same login again also replaces its alarm flags and times.
    logins[record.loginHandle] = record;
}

void PlusCallBack::RemoveLogin(std::int32_t login)
{
    CLockGuard guard(loginLock);
    // An unknown login is ignored. Once the login is gone GetHostId returns -1, so later alarms
    // and disconnects for it are dropped.
    logins.erase(login);
}

void PlusCallBack::AddTalkContext(std::shared_ptr<TalkContext> context)
{
    if (!context)
        return;
    CLockGuard guard(talkContextLock);
    std::int32_t key = context->talkHandle;
    talkContexts[key] = std::move(context);
}

void PlusCallBack::RemoveTalkContext(std::int32_t talkHandle)
{
    // Outlives the locked block, so if this was the last reference the context is destroyed with
    // talkContextLock already left. Anyone who got the context from GetTalkContext keeps a live
    // one.
    std::shared_ptr<TalkContext> context;
    {
        CLockGuard guard(talkContextLock);
        auto found = talkContexts.find(talkHandle);
        if (found == talkContexts.end())
            return;
        context = std::move(found->second);
        talkContexts.erase(found);
    }
}

void PlusCallBack::SaveTimePlayBack(const TimePlayBackRequest& request)
{
    CLockGuard guard(timePlayBackLock);
    // One request is kept for each hostId; a newer one replaces it.
    timePlayBacks[request.hostId] = request;
}

void PlusCallBack::AddConnection(std::int32_t loginContext, std::shared_ptr<void> record)
{
    CLockGuard guard(connectionLock);
    // A shared_ptr<void> remembers the deleter it was created with, so the record is destroyed
    // correctly although its type is not known here.
    connections[loginContext] = std::move(record);
}

void PlusCallBack::RemoveConnection(std::int32_t loginContext)
{
    // Declared before the guard and therefore destroyed after it, as locals go in reverse order.
    // The record's deleter runs without the lock.
    std::shared_ptr<void> record;
    CLockGuard guard(connectionLock);
    auto found = connections.find(loginContext);
    if (found == connections.end())
        return;
    record = std::move(found->second);
    connections.erase(found);
}

std::int32_t PlusCallBack::GetHostId(std::int32_t login)
{
    CLockGuard guard(loginLock);
    auto found = logins.find(login);
    return found == logins.end() ? -1 : found->second.hostId;
}

bool PlusCallBack::HasLogin(std::int32_t login)
{
    CLockGuard guard(loginLock);
    return logins.count(login) != 0;
}

std::shared_ptr<TalkContext> PlusCallBack::GetTalkContext(std::int32_t talkHandle)
{
    CLockGuard guard(talkContextLock);
    auto found = talkContexts.find(talkHandle);
    return found == talkContexts.end() ? nullptr : found->second;
}

TimePlayBackRequest PlusCallBack::GetTimePlayBack(std::int32_t hostId)
{
    CLockGuard guard(timePlayBackLock);
    // Looking up a hostId without a request inserts a default one that carries only the hostId.
    // The caller receives a copy, so changes must go back through SaveTimePlayBack.
    auto [entry, created] = timePlayBacks.try_emplace(hostId);
    if (created)
        entry->second.hostId = hostId;
    return entry->second;
}

std::shared_ptr<void> PlusCallBack::GetConnection(std::int32_t loginContext)
{
    CLockGuard guard(connectionLock);
    auto found = connections.find(loginContext);
    return found == connections.end() ? nullptr : found->second;
}

void PlusCallBack::OnRealData(std::int32_t playHandle, DWORD kind, BYTE* buffer, DWORD length, DWORD streamUser)
{
    // SDK_STREAM_END is rejected here, whereas OnPlayBackData accepts it.
    if (kind != SDK_STREAM_HEADER && kind != SDK_STREAM_DATA) {
        KVN_LOG(LOG_ERROR, "Unknown dwDataType = %d", static_cast<int>(kind));
        return;
    }
    RealPlayEntry entry;
    bool found = false;
    {
        // The entry is copied so that the host's callback runs with the lock left; a slow callback
        // then does not hold up lookups and registrations on other threads.
        CLockGuard guard(realPlayLock);
        auto it = realPlays.find(playHandle);
        if (it != realPlays.end()) {
            entry = it->second;
            found = true;
        }
    }
    if (!found) {
        KVN_LOG(LOG_ERROR, "OnRealData fail to find realplayHandle = %d", playHandle);
        return;
    }
    // The two callbacks are independent, and an entry with both gets the data twice. Only this
    // older form receives streamUser.
    if (entry.callback)
        entry.callback(entry.hostId, kind, buffer, length, streamUser, entry.user);
    if (entry.callbackV30) {
        // Must stay in scope until the callback returns, since its destructor releases the handle
        // in the record. The host has to use or copy the data before returning.
        BufferHandle data(buffer);
        SdkStreamDesc desc{static_cast<std::int32_t>(sizeof(SdkStreamDesc)), entry.hostId,
                           static_cast<std::int32_t>(kind), data.Get(), length};
        // The first argument varies with the event: 2 here, 3 for playback data, 4 for a playback
        // position and 9 for a V30 alarm.
        entry.callbackV30(2, &desc, entry.user);
    }
}

void PlusCallBack::OnPlayBackData(std::int32_t playbackHandle, DWORD kind, BYTE* buffer, DWORD length)
{
    if (kind != SDK_STREAM_HEADER && kind != SDK_STREAM_DATA && kind != SDK_STREAM_END) {
        KVN_LOG(LOG_ERROR, "Unknown dwDataType = %d", static_cast<int>(kind));
        return;
    }
    PlayBackEntry entry;
    bool found = false;
    {
        CLockGuard guard(playBackLock);
        auto it = playBacks.find(playbackHandle);
        if (it != playBacks.end()) {
            entry = it->second;
            found = true;
        }
    }
    if (!found) {
        KVN_LOG(LOG_ERROR, "OnPlayBackData fail to find playbackHandle = %d", playbackHandle);
        return;
    }
    // A playback opened with the V30 callbacks hears only headers and data; the end goes nowhere.
    if (entry.dataV30) {
        if (kind == SDK_STREAM_END)
            return;
        BufferHandle data(buffer);
        SdkStreamDesc desc{static_cast<std::int32_t>(sizeof(SdkStreamDesc)), entry.hostId,
                           static_cast<std::int32_t>(kind), data.Get(), length};
        entry.dataV30(3, &desc, entry.user);
    } else if (entry.data) {
        // The older callback also hears SDK_STREAM_END. It is used only when no V30 data callback
        // is set, so a playback never gets the same data twice.
        entry.data(entry.hostId, kind, buffer, length, entry.user);
    }
}

void PlusCallBack::OnPlayBackPos(std::int32_t playbackHandle, DWORD total, DWORD position)
{
    PlayBackEntry entry;
    {
        CLockGuard guard(playBackLock);
        auto it = playBacks.find(playbackHandle);
        if (it == playBacks.end())
            return;
        entry = it->second;
    }
    if (entry.positionV30) {
        // The V30 record carries a whole percentage: position 50 of 200 gives 25, and 1 of 3 gives
        // 33. A total of 0 cannot be divided by, so the position is passed on unchanged.
        DWORD percent = total ? position * 100u / total : position;
        SdkPosDesc desc{static_cast<std::int32_t>(sizeof(SdkPosDesc)), entry.hostId, percent};
        entry.positionV30(4, &desc, entry.user);
    } else if (entry.position) {
        entry.position(entry.hostId, total, position, entry.user);
    }
}

void PlusCallBack::OnTalkData(std::int32_t talkHandle, char* buffer, DWORD length, BYTE flag)
{
    // Buffers with another flag value are dropped before the lock is taken or the handle looked
    // up.
    if (flag != 1)
        return;
    TalkEntry entry;
    {
        CLockGuard guard(talkLock);
        auto it = talks.find(talkHandle);
        if (it == talks.end())
            return;
        entry = it->second;
    }
    if (entry.callback)
        entry.callback(entry.hostId, buffer, length, entry.user);
}

void PlusCallBack::OnDisconnect(std::int32_t login)
{
    KVN_LOG(LOG_WARN, "device disconnect: loginHandle = %d", login);
    std::int32_t hostId = GetHostId(login);
    // Covers the -1 of an unknown login as well as a record whose hostId was never set to a
    // positive number.
    if (hostId <= 0)
        return;
    SdkDisconnectCallBack callback;
    DWORD user;
    {
        CLockGuard guard(callbackLock);
        callback = disconnectCallback;
        user = disconnectUser;
    }
    if (!callback)
        return;
    // A V30 entry does not replace the disconnect callback: it is handed over as an argument, and
    // its user value takes the place of the general one. With 7 registered for disconnects and 9
    // for this login's V30 callback, the host receives 9.
    SdkMessCallBackV30 v30 = nullptr;
    bool hasV30 = false;
    {
        CLockGuard guard(messV30Lock);
        auto it = messV30.find(login);
        if (it != messV30.end()) {
            hasV30 = true;
            v30 = it->second.callback;
            user = it->second.user;
        }
    }
    callback(hostId, hasV30 ? v30 : nullptr, user);
}

// Returns false only when no message callback is set. Type 0 and logins without a positive hostId
// are dropped but still return true.
bool PlusCallBack::OnAlarm(std::int32_t type, std::int32_t login, char* buffer, DWORD length)
{
    if (type == 0)
        return true;
    SdkMessageCallBack callback;
    DWORD user;
    {
        CLockGuard guard(callbackLock);
        callback = messageCallback;
        user = messageUser;
    }
    if (!callback)
        return false;
    std::int32_t hostId = GetHostId(login);
    if (hostId <= 0)
        return true;
    SdkMessCallBackV30 v30 = nullptr;
    {
        CLockGuard guard(messV30Lock);
        auto it = messV30.find(login);
        if (it != messV30.end())
            v30 = it->second.callback;
    }
    // The V30 callback takes only SDK_ALARM_V30; the login's other alarm types still go to the
    // general callback. Because of the test above, a general callback must be set even for the V30
    // path to be reached.
    if (v30 && type == SDK_ALARM_V30)
        v30(9, buffer, user);
    else
        callback(type, hostId, buffer, length, 0, user);
    return true;
}

// Only records the state and calls no host callback; ExpireAlarms later uses the times stored
// here.
void PlusCallBack::UpdateAlarmState(std::int32_t login, std::int32_t type, const char* buffer, DWORD length)
{
    if (!buffer)
        return;
    std::int64_t now = PlatformTime();
    CLockGuard guard(loginLock);
    auto it = logins.find(login);
    if (it == logins.end())
        return;
    LoginRecord& r = it->second;
    switch (type) {
    case SDK_ALARM_VIDEO_LOSS:
        RecordArray(r.videoLossFlags, r.videoLossTimes, kChannelAlarmCount, buffer, length, now);
        break;
    case SDK_ALARM_INPUT:
        RecordArray(r.inputFlags, r.inputTimes, kInputAlarmCount, buffer, length, now);
        break;
    case SDK_ALARM_MOTION:
        RecordArray(r.motionFlags, r.motionTimes, kChannelAlarmCount, buffer, length, now);
        break;
    case SDK_ALARM_TAMPER:
        RecordArray(r.tamperFlags, r.tamperTimes, kChannelAlarmCount, buffer, length, now);
        break;
    case SDK_ALARM_DISK_FULL:
        // For the disk alarms the arrival alone sets the flag: neither the buffer's content nor
        // its length is read, though a null buffer has already ended the call.
        r.diskFullFlag = 1;
        r.diskFullTime = now;
        break;
    case SDK_ALARM_DISK_ERROR:
        r.diskErrorFlag = 1;
        r.diskErrorTime = now;
        break;
    default:
        break;
    }
}

void PlusCallBack::ExpireAlarms()
{
    std::int64_t now = PlatformTime();
    std::vector<AlarmReport> reports;
    {
        CLockGuard guard(loginLock);
        for (auto& [login, r] : logins) {
            struct Array {
                std::int32_t type;
                std::uint8_t* flags;
                std::int64_t* times;
                int count;
            };
            // Pairs each flag array with its times so one loop serves all six kinds; the single
            // disk flags are treated as arrays of one.
            const Array arrays[] = {
                {SDK_ALARM_INPUT, r.inputFlags, r.inputTimes, kInputAlarmCount},
                {SDK_ALARM_VIDEO_LOSS, r.videoLossFlags, r.videoLossTimes, kChannelAlarmCount},
                {SDK_ALARM_TAMPER, r.tamperFlags, r.tamperTimes, kChannelAlarmCount},
                {SDK_ALARM_MOTION, r.motionFlags, r.motionTimes, kChannelAlarmCount},
                {SDK_ALARM_DISK_FULL, &r.diskFullFlag, &r.diskFullTime, 1},
                {SDK_ALARM_DISK_ERROR, &r.diskErrorFlag, &r.diskErrorTime, 1},
            };
            for (const Array& a : arrays) {
                // An array yields at most one report per pass, carrying all its flags after the
                // clearing. If only the first of {1, 0, 1} is too old, the host is sent {0, 0, 1}.
                if (ExpireArray(a.flags, a.times, a.count, now))
                    reports.push_back({a.type, login, std::vector<char>(a.flags, a.flags + a.count)});
            }
        }
    }
    // Reported after the lock is left, so a host callback may call back into the plug-in.
    for (AlarmReport& report : reports)
        OnAlarm(report.type, report.login, report.states.data(), static_cast<DWORD>(report.states.size()));
}

std::int32_t PlusCallBack::Run()
{
    // The pause comes first, so an aged alarm is cleared at the next pass and not at the moment it
    // expires. When PauseFor returns false the pass is skipped.
    if (!PauseFor(kExpiryPauseMs))
        return 0;
    ExpireAlarms();
    return 0;
}
