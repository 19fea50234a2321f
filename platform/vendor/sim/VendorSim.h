#pragma once
// What the four vendor SDK stand-ins share: a small simulated device (users, channels, a clock,
// a deterministic day of recordings, disks, I/O), paced frame pumps that run on the platform
// clock, and the test-double side (scripted results, a journal of the calls made, callbacks fired
// from a vendor thread at a moment the test chooses).

#include "win/Types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#define VENDOR_API extern "C" __attribute__((visibility("default")))
#define VENDOR_TEST_API __attribute__((visibility("default")))

namespace vendor_sim {

// One call of a vendor function as the stand-in saw it.
struct CallRecord {
    std::string name;
    std::vector<std::int64_t> args;
    std::vector<std::string> texts;
};

// A scripted outcome: the next `times` calls of a function (all of them when negative) give
// `result` and set the last error to `lastError` instead of doing their work.
struct Scripted {
    std::int64_t result = 0;
    std::uint32_t lastError = 0;
    int times = -1;
};

class TestDouble {
public:
    void Script(const std::string& name, std::int64_t result, std::uint32_t lastError, int times = -1);
    std::optional<Scripted> TakeScript(const std::string& name);
    void Record(const std::string& name, std::vector<std::int64_t> args, std::vector<std::string> texts = {});
    std::vector<CallRecord> Calls(const std::string& name) const;
    std::size_t CallCount(const std::string& name) const;
    void Reset();

private:
    mutable std::mutex mutex;
    std::map<std::string, Scripted> scripts;  // guarded by mutex
    std::vector<CallRecord> journal;           // guarded by mutex
};

// Runs `body` on a new platform thread and waits for it: a callback "from the vendor's thread".
void RunOnVendorThread(std::function<void()> body);

// Calls `step` with 0, 1, 2 ... on its own platform thread, one call per period of the platform
// clock starting one period after Start, until the step returns false or Stop is called. Stop may
// be called from inside the step.
class Pump : public std::enable_shared_from_this<Pump> {
public:
    using Step = std::function<bool(std::uint32_t index)>;
    Pump(DWORD periodMs, Step step);
    ~Pump();
    Pump(const Pump&) = delete;
    Pump& operator=(const Pump&) = delete;

    bool Start();
    void Stop();
    void SetPaused(bool paused);
    bool IsPaused() const { return paused.load(); }
    // The index the next step gets.
    void JumpTo(std::uint32_t index);
    bool Finished() const { return finished.load(); }

private:
    void Loop();

    DWORD period;
    Step step;
    HANDLE wake = nullptr;
    HANDLE thread = nullptr;
    DWORD threadId = 0;
    std::atomic<bool> stopping{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> finished{false};
    std::atomic<std::uint32_t> next{0};
};

// Pumps by key, for the alarms a device sends on its own while someone listens.
class PumpTable {
public:
    // Starts `pump` under `key`, stopping the one it replaces.
    void Start(std::int32_t key, std::shared_ptr<Pump> pump);
    void Stop(std::int32_t key);
    void StopAll();

private:
    std::mutex mutex;
    std::map<std::int32_t, std::shared_ptr<Pump>> pumps;  // guarded by mutex
};

// How often a listened-to device reports a motion alarm of its own.
constexpr DWORD kSimAlarmPeriodMs = 30000;

// A synthetic media frame: "VSIM", the frame number, the stream's time stamp in ms, a fill byte.
constexpr std::size_t kFrameHeaderSize = 16;
std::vector<std::uint8_t> MakeFrame(std::uint32_t number, std::uint64_t timestampMs, std::size_t size);
bool ParseFrame(const std::uint8_t* data, std::size_t length, std::uint32_t* number, std::uint64_t* timestampMs);

enum class LoginCheck { Ok, WrongPassword, UnknownUser, Locked, Unreachable };

struct SimRecord {
    std::int32_t channel = 0;
    std::int64_t start = 0;  // seconds since 1970
    std::int64_t end = 0;
    std::int32_t kind = 0;   // 1 regular, 2 alarm, 3 motion
    std::string fileName;
    std::uint32_t fileLength = 0;
    std::uint32_t drive = 0;
    std::uint32_t cluster = 0;
};

struct SimDisk {
    std::uint32_t capacity = 0;
    std::uint32_t freeSpace = 0;
    std::uint32_t state = 0;  // vendor's own meaning
};

struct SimLanDevice {
    std::string address;
    std::uint16_t port = 0;
    std::string secondAddress;
    std::string thirdAddress;
    std::string text;
    std::string name;
    std::int32_t model = 0;
};

// The device behind a stand-in. Every stand-in has one, shared by all its logins.
class SimDevice {
public:
    SimDevice();

    void Reset();
    void AddUser(const std::string& user, const std::string& password);
    void LockUser(const std::string& user);
    void SetReachable(bool reachable);
    LoginCheck CheckLogin(const std::string& address, const std::string& user, const std::string& password) const;

    int ChannelCount() const { return channelCount; }
    std::string ChannelName(int channel) const;
    bool SetChannelName(int channel, const std::string& name);

    // The device clock: the platform clock plus an offset that setting the time changes.
    std::int64_t Now() const;
    void SetNow(std::int64_t seconds);

    // One recording per hour and channel, the whole day round, kinds in a fixed rotation.
    std::vector<SimRecord> Records(int channel, std::int64_t from, std::int64_t to, int kind = 0) const;
    std::optional<SimRecord> RecordByName(const std::string& fileName) const;

    std::vector<SimDisk> Disks() const;
    void SetDisks(std::vector<SimDisk> disks);

    std::uint16_t IoOutput(int output) const;
    void SetIoOutput(int output, std::uint16_t state);
    std::vector<std::uint16_t> IoInputs() const;
    void SetIoInputs(std::vector<std::uint16_t> inputs);

    std::vector<SimLanDevice> LanDevices() const;
    void SetLanDevices(std::vector<SimLanDevice> devices);

    void AddTalkBytes(const std::uint8_t* data, std::size_t length);
    std::vector<std::uint8_t> TalkBytes() const;

    void Reboot();
    int RebootCount() const;

private:
    mutable std::mutex mutex;
    std::map<std::string, std::string> users;        // guarded by mutex
    std::map<std::string, bool> locked;              // guarded by mutex
    bool reachable = true;                           // guarded by mutex
    int channelCount = 16;
    std::vector<std::string> channelNames;           // guarded by mutex
    std::int64_t clockOffset = 0;                    // guarded by mutex
    std::vector<SimDisk> disks;                      // guarded by mutex
    std::map<int, std::uint16_t> ioOutputs;          // guarded by mutex
    std::vector<std::uint16_t> ioInputs;             // guarded by mutex
    std::vector<SimLanDevice> lanDevices;            // guarded by mutex
    std::vector<std::uint8_t> talkBytes;             // guarded by mutex
    int reboots = 0;                                 // guarded by mutex
};

// The record file name a channel's recording starting at `start` gets.
std::string RecordFileName(int channel, std::int64_t start);

// Local wall-clock fields of a time and back, through the platform's time zone.
struct LocalFields {
    int year, month, day, hour, minute, second;
};
LocalFields ToLocalFields(std::int64_t seconds);
std::int64_t FromLocalFields(const LocalFields& fields);

std::string GetText(const char* field, std::size_t size);

}  // namespace vendor_sim
