/*
 * Provides the shared parts from which simulated vendor SDKs are built: a call journal with
 * scripted answers, timed worker threads, recognisable stream frames and an in-memory recording
 * device. An SDK records its calls in a TestDouble, asks a SimDevice for logins, names and
 * recordings, and runs streams through a Pump, alone or keyed in a PumpTable. TestDouble,
 * PumpTable and SimDevice lock their own stored data, and PumpTable lets go of its lock before it
 * waits for a thread. Recordings are not stored but computed from channel and time, so the same
 * query gives the same answer.
 */
#include "VendorSim.h"

#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

namespace vendor_sim {

// A second script for the same name replaces the first, including its remaining count. A times
// value of zero or less keeps the script in force until it is replaced or Reset.
void TestDouble::Script(const std::string& name, std::int64_t result, std::uint32_t lastError, int times)
{
    std::lock_guard lock(mutex);
    scripts[name] = Scripted{result, lastError, times};
}

std::optional<Scripted> TestDouble::TakeScript(const std::string& name)
{
    std::lock_guard lock(mutex);
    auto found = scripts.find(name);
    if (found == scripts.end())
        return std::nullopt;
    // Copied before the count is touched, because the erase below invalidates the entry. With
    // times 2 the first take leaves 1, the second reaches 0 and erases the script, and the third
    // finds none.
    Scripted scripted = found->second;
    if (found->second.times > 0 && --found->second.times == 0)
        scripts.erase(found);
    return scripted;
}

void TestDouble::Record(const std::string& name, std::vector<std::int64_t> args, std::vector<std::string> texts)
{
    std::lock_guard lock(mutex);
    journal.push_back(CallRecord{name, std::move(args), std::move(texts)});
}

// Returns copies in call order, so a caller can look through them while other threads go on
// recording.
std::vector<CallRecord> TestDouble::Calls(const std::string& name) const
{
    std::lock_guard lock(mutex);
    std::vector<CallRecord> calls;
    for (const CallRecord& call : journal) {
        if (call.name == name)
            calls.push_back(call);
    }
    return calls;
}

std::size_t TestDouble::CallCount(const std::string& name) const
{
    return Calls(name).size();
}

void TestDouble::Reset()
{
    std::lock_guard lock(mutex);
    scripts.clear();
    journal.clear();
}

// Runs the body on a separate thread, as a vendor callback would arrive, and blocks until it is
// done. The caller must not hold a lock that the body needs.
void RunOnVendorThread(std::function<void()> body)
{
    // Capturing the body by reference works because this function does not return before the
    // thread has ended.
    HANDLE thread = PlatformCreateThread(
        [&body]() -> DWORD {
            body();
            return 0;
        },
        0, 0, nullptr);
    // If no thread can be made, the body still runs, on the caller's thread.
    if (!thread) {
        body();
        return;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

Pump::Pump(DWORD periodMs, Step step) : period(periodMs), step(std::move(step))
{
    // An auto-reset event, initially unset: a signal sent while the loop is busy is kept and ends
    // its next wait, then clears itself.
    wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

// Does not wait for the thread. The running thread holds a reference to the pump, so the last
// reference may be dropped on that very thread, where waiting for itself would never end.
Pump::~Pump()
{
    if (thread)
        CloseHandle(thread);
    if (wake)
        CloseHandle(wake);
}

// The pump must already be owned by a shared_ptr, or shared_from_this throws. Start it once: a
// second call would overwrite the thread handle, and the stopping flag is not cleared here.
bool Pump::Start()
{
    // The thread keeps the pump alive until it has left its loop.
    std::shared_ptr<Pump> self = shared_from_this();
    thread = PlatformCreateThread(
        [self]() -> DWORD {
            self->Loop();
            return 0;
        },
        0, 0, &threadId);
    return thread != nullptr;
}

void Pump::Stop()
{
    // Set before the event, so the loop sees the flag when it wakes.
    stopping.store(true);
    SetEvent(wake);
    // A step may stop its own pump. Waiting for its own thread would hang, so in that case the
    // loop ends after the step returns.
    if (thread && GetCurrentThreadId() != threadId)
        WaitForSingleObject(thread, INFINITE);
}

void Pump::SetPaused(bool value)
{
    paused.store(value);
    // A paused loop waits without a timeout, so resuming needs this signal to take effect.
    SetEvent(wake);
}

// The wake-up cuts the current wait short, so a running pump moves to the new index at once. A
// paused pump keeps the index until it is resumed.
void Pump::JumpTo(std::uint32_t index)
{
    next.store(index);
    SetEvent(wake);
}

void Pump::Loop()
{
    // A device answers after one period, by when its caller has registered the stream.
    WaitForSingleObject(wake, period);
    while (!stopping.load()) {
        if (paused.load()) {
            // Goes back to the loop's test after any signal, so a stop is noticed during a pause
            // and a jump does not end the pause.
            WaitForSingleObject(wake, INFINITE);
            continue;
        }
        // Hands out the old value and moves on in one atomic operation before the step runs, so a
        // JumpTo made during the step is not overwritten by a later increment.
        std::uint32_t index = next.fetch_add(1);
        if (!step(index))
            break;
        WaitForSingleObject(wake, period);
    }
    finished.store(true);
}

void PumpTable::Start(std::int32_t key, std::shared_ptr<Pump> pump)
{
    std::shared_ptr<Pump> old;
    {
        std::lock_guard lock(mutex);
        // For a new key the map first creates a null entry, so old comes out null and there is
        // nothing to stop.
        old = std::exchange(pumps[key], pump);
    }
    // Done outside the lock, because Stop can wait for a step that uses this table. The old pump
    // ends before the new one starts, so the two do not overlap.
    if (old)
        old->Stop();
    pump->Start();
}

void PumpTable::Stop(std::int32_t key)
{
    std::shared_ptr<Pump> old;
    {
        std::lock_guard lock(mutex);
        auto found = pumps.find(key);
        if (found == pumps.end())
            return;
        // Taken out of the table first, so the wait below happens without the lock. An unknown key
        // has already returned as a no-op.
        old = std::move(found->second);
        pumps.erase(found);
    }
    old->Stop();
}

void PumpTable::StopAll()
{
    std::map<std::int32_t, std::shared_ptr<Pump>> old;
    {
        std::lock_guard lock(mutex);
        // Empties the table in one step under the lock; the pumps are then stopped one after
        // another outside it.
        old.swap(pumps);
    }
    for (auto& [key, pump] : old)
        pump->Stop();
}

// Layout: the mark VSIM in bytes 0 to 3, the number in 4 to 7, the timestamp in 8 to 15, both in
// the machine's byte order. The rest is filled with the low byte of the number, so frame 300 is
// filled with 44 (300 - 256).
std::vector<std::uint8_t> MakeFrame(std::uint32_t number, std::uint64_t timestampMs, std::size_t size)
{
    // A smaller request is raised to the header size, so the copies below stay inside the buffer.
    if (size < kFrameHeaderSize)
        size = kFrameHeaderSize;
    std::vector<std::uint8_t> frame(size, static_cast<std::uint8_t>(number & 0xFF));
    std::memcpy(frame.data(), "VSIM", 4);
    std::memcpy(frame.data() + 4, &number, 4);
    std::memcpy(frame.data() + 8, &timestampMs, 8);
    return frame;
}

// Reads back the header that MakeFrame writes. Either output may be null if it is not wanted, and
// on false neither is touched.
bool ParseFrame(const std::uint8_t* data, std::size_t length, std::uint32_t* number, std::uint64_t* timestampMs)
{
    if (!data || length < kFrameHeaderSize || std::memcmp(data, "VSIM", 4) != 0)
        return false;
    if (number)
        std::memcpy(number, data + 4, 4);
    if (timestampMs)
        std::memcpy(timestampMs, data + 8, 8);
    return true;
}

SimDevice::SimDevice()
{
    Reset();
}

// Also called by the constructor, so a new device and a reset one start from the same defaults.
void SimDevice::Reset()
{
    std::lock_guard lock(mutex);
    users = {{"admin", "admin123"}, {"guest", "guest"}};
    locked.clear();
    reachable = true;
    channelNames.clear();
    for (int i = 0; i < channelCount; ++i) {
        char name[32];
        // Channels count from 0 but names from 1: channel 0 is Camera 01.
        std::snprintf(name, sizeof name, "Camera %02d", i + 1);
        channelNames.emplace_back(name);
    }
    clockOffset = 0;
    disks = {{500000, 120000, 0}, {500000, 0, 0}};
    ioOutputs.clear();
    ioInputs = {0, 1, 0, 0};
    lanDevices = {
        {"192.168.1.64", 8000, "255.255.255.0", "192.168.1.1", "SN0001", "Lobby", 13},
        {"192.168.1.65", 8000, "255.255.255.0", "192.168.1.1", "SN0002", "Gate", 14},
        {"192.168.1.66", 8000, "255.255.255.0", "192.168.1.1", "SN0003", "Yard", 15},
    };
    talkBytes.clear();
    reboots = 0;
}

// Replaces the password of a user who already exists. It does not lift a lock.
void SimDevice::AddUser(const std::string& user, const std::string& password)
{
    std::lock_guard lock(mutex);
    users[user] = password;
}

void SimDevice::LockUser(const std::string& user)
{
    std::lock_guard lock(mutex);
    locked[user] = true;
}

void SimDevice::SetReachable(bool value)
{
    std::lock_guard lock(mutex);
    reachable = value;
}

LoginCheck SimDevice::CheckLogin(const std::string& address, const std::string& user,
                                 const std::string& password) const
{
    // The order of the tests decides the answer: unreachable, then unknown user, then locked, then
    // password. A locked user is therefore refused even with the right password, and locking a
    // name that has no account still reports an unknown user.
    std::lock_guard lock(mutex);
    if (!reachable || address.empty())
        return LoginCheck::Unreachable;
    auto found = users.find(user);
    if (found == users.end())
        return LoginCheck::UnknownUser;
    if (locked.count(user))
        return LoginCheck::Locked;
    return found->second == password ? LoginCheck::Ok : LoginCheck::WrongPassword;
}

std::string SimDevice::ChannelName(int channel) const
{
    std::lock_guard lock(mutex);
    if (channel < 0 || channel >= static_cast<int>(channelNames.size()))
        return {};
    return channelNames[channel];
}

bool SimDevice::SetChannelName(int channel, const std::string& name)
{
    std::lock_guard lock(mutex);
    if (channel < 0 || channel >= static_cast<int>(channelNames.size()))
        return false;
    channelNames[channel] = name;
    return true;
}

std::int64_t SimDevice::Now() const
{
    std::lock_guard lock(mutex);
    return static_cast<std::int64_t>(PlatformTime()) + clockOffset;
}

void SimDevice::SetNow(std::int64_t seconds)
{
    std::lock_guard lock(mutex);
    // Stores the distance to the platform clock, so simulated time keeps running. Set to 5000 when
    // the platform reads 1000, the offset is 4000, and ten seconds later Now gives 5010.
    clockOffset = seconds - static_cast<std::int64_t>(PlatformTime());
}

// The name encodes the channel and the local start time, which lets RecordByName rebuild the
// record from the name alone.
std::string RecordFileName(int channel, std::int64_t start)
{
    LocalFields f = ToLocalFields(start);
    char name[64];
    std::snprintf(name, sizeof name, "ch%02d_%04d%02d%02d_%02d%02d%02d.dav", channel, f.year, f.month, f.day,
                  f.hour, f.minute, f.second);
    return name;
}

namespace {

constexpr std::int64_t kRecordSeconds = 3600;
constexpr std::size_t kMaxRecordsPerQuery = 10000;

// Derives each field from the channel and start alone. Channel 1 at 7200 has hour index 2, which
// gives kind 3 (2 % 3 + 1), length 1001002, drive 1 and cluster 2.
SimRecord MakeRecord(int channel, std::int64_t start)
{
    SimRecord record;
    record.channel = channel;
    record.start = start;
    record.end = start + kRecordSeconds;
    std::int64_t hourIndex = start / kRecordSeconds;
    record.kind = static_cast<std::int32_t>(hourIndex % 3) + 1;
    record.fileName = RecordFileName(channel, start);
    record.fileLength = 1000000u + static_cast<std::uint32_t>(channel) * 1000u +
                        static_cast<std::uint32_t>(hourIndex % 24);
    record.drive = static_cast<std::uint32_t>(channel % 4);
    record.cluster = static_cast<std::uint32_t>(hourIndex % 100000);
    return record;
}

}  // namespace

// Gives one record for each hour that overlaps the range from (inclusive) to (exclusive). Kind 0
// matches every kind; a bad channel or an empty or reversed range gives an empty list.
std::vector<SimRecord> SimDevice::Records(int channel, std::int64_t from, std::int64_t to, int kind) const
{
    std::vector<SimRecord> records;
    if (channel < 0 || channel >= channelCount || to <= from)
        return records;
    // Rounds down to the full hour, so the first record may begin before the range: 5000 becomes
    // 3600. Adding the hour and taking the remainder again keeps this right for negative times,
    // where -100 becomes -3600 and not 0.
    std::int64_t start = from - ((from % kRecordSeconds) + kRecordSeconds) % kRecordSeconds;
    // The limit counts the records kept, not the hours looked at, so a query for one kind can scan
    // further than one for all kinds.
    for (; start < to && records.size() < kMaxRecordsPerQuery; start += kRecordSeconds) {
        SimRecord record = MakeRecord(channel, start);
        if (kind == 0 || record.kind == kind)
            records.push_back(record);
    }
    return records;
}

std::optional<SimRecord> SimDevice::RecordByName(const std::string& fileName) const
{
    int channel = 0;
    LocalFields f{};
    // Seven is the number of fields. The scan does not prove that the text after the last one
    // matches, nor that the numbers were padded.
    if (std::sscanf(fileName.c_str(), "ch%2d_%4d%2d%2d_%2d%2d%2d.dav", &channel, &f.year, &f.month, &f.day,
                    &f.hour, &f.minute, &f.second) != 7)
        return std::nullopt;
    if (channel < 0 || channel >= channelCount)
        return std::nullopt;
    std::int64_t start = FromLocalFields(f);
    // Rebuilding the name and comparing it refuses whatever the scan let through, such as a
    // missing zero or a different ending.
    if (start < 0 || RecordFileName(channel, start) != fileName)
        return std::nullopt;
    return MakeRecord(channel, start);
}

std::vector<SimDisk> SimDevice::Disks() const
{
    std::lock_guard lock(mutex);
    return disks;
}

void SimDevice::SetDisks(std::vector<SimDisk> value)
{
    std::lock_guard lock(mutex);
    disks = std::move(value);
}

std::uint16_t SimDevice::IoOutput(int output) const
{
    std::lock_guard lock(mutex);
    // An output that was never set reads as 0, and looking it up does not add an entry.
    auto found = ioOutputs.find(output);
    return found == ioOutputs.end() ? 0 : found->second;
}

void SimDevice::SetIoOutput(int output, std::uint16_t state)
{
    std::lock_guard lock(mutex);
    ioOutputs[output] = state;
}

std::vector<std::uint16_t> SimDevice::IoInputs() const
{
    std::lock_guard lock(mutex);
    return ioInputs;
}

void SimDevice::SetIoInputs(std::vector<std::uint16_t> inputs)
{
    std::lock_guard lock(mutex);
    ioInputs = std::move(inputs);
}

std::vector<SimLanDevice> SimDevice::LanDevices() const
{
    std::lock_guard lock(mutex);
    return lanDevices;
}

void SimDevice::SetLanDevices(std::vector<SimLanDevice> devices)
{
    std::lock_guard lock(mutex);
    lanDevices = std::move(devices);
}

// Appends, so the bytes of successive calls run together in TalkBytes until Reset.
void SimDevice::AddTalkBytes(const std::uint8_t* data, std::size_t length)
{
    std::lock_guard lock(mutex);
    talkBytes.insert(talkBytes.end(), data, data + length);
}

std::vector<std::uint8_t> SimDevice::TalkBytes() const
{
    std::lock_guard lock(mutex);
    return talkBytes;
}

// Only counts the request; users, names and clock keep their values.
void SimDevice::Reboot()
{
    std::lock_guard lock(mutex);
    ++reboots;
}

int SimDevice::RebootCount() const
{
    std::lock_guard lock(mutex);
    return reboots;
}

LocalFields ToLocalFields(std::int64_t seconds)
{
    std::tm fields{};
    PlatformLocalTime(static_cast<std::time_t>(seconds), &fields);
    // tm counts years from 1900 and months from 0, while LocalFields holds the calendar numbers.
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec};
}

std::int64_t FromLocalFields(const LocalFields& f)
{
    std::tm fields{};
    fields.tm_year = f.year - 1900;
    fields.tm_mon = f.month - 1;
    fields.tm_mday = f.day;
    fields.tm_hour = f.hour;
    fields.tm_min = f.minute;
    fields.tm_sec = f.second;
    // A negative value asks the conversion to work out for itself whether daylight saving time
    // applies.
    fields.tm_isdst = -1;
    return static_cast<std::int64_t>(PlatformMkTime(&fields));
}

// Reads a fixed-size text field that may lack a terminator. In a 32-byte field, Gate followed by a
// zero gives 4 characters, while 32 bytes without a zero give all 32. A null field gives an empty
// string.
std::string GetText(const char* field, std::size_t size)
{
    if (!field)
        return {};
    const void* end = std::memchr(field, 0, size);
    return std::string(field, end ? static_cast<const char*>(end) - field : size);
}

}  // namespace vendor_sim
