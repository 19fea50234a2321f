/*
 * Runs the record plan service against a fake host on a virtual clock and checks which commands it
 * posts and at which tick. A test writes plan and settings files into its own folder, fills the
 * host with devices and statuses, starts the service and then moves the clock, so waits of seconds
 * and minutes pass in virtual time. The service asks the host for devices, channel states and free
 * space, and posts starts (212), stops (213) and storage-full notices (215) back to it. The host's
 * mutex guards what the service's threads and the test share. Files and host data have to be in
 * place before the start if the first pass is to see them.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "RecordPlanService.h"
#include "win/Time.h"

namespace {

// Wednesday 9 December 2026, 10:00:00 UTC.
constexpr std::int64_t kStartMs = 1796810400000LL;
// In seconds, the unit of the file start and timed start fields in a channel's status.
constexpr std::int64_t kNow = kStartMs / 1000;

// The program as the service sees it: devices with channels, their recording status, the volumes,
// and every command posted with the tick it left at. 212 and 213 change the status like a device.
class FakePlanHost final : public IRecordPlanHost {
public:
    struct Sent {
        LogicCommand record;
        DWORD tick;
    };

    // The service asks for the list once at the start of a pass, so counting these calls counts
    // passes and their ticks show when each one began.
    void ListDeviceChannelCounts(std::vector<DeviceChannelCount>& out) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        ++passes;
        passTicks.push_back(GetTickCount());
        out = devices;
    }
    // An unknown channel still reports success and leaves the caller's status as it was, unless
    // failing queries are switched on.
    int QueryChannelStatus(const char* deviceId, int channel, LogicChannelStatus* status) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        queryTicks.push_back(GetTickCount());
        auto found = statuses.find({deviceId, channel});
        if (found == statuses.end())
            return failingQueries ? -1 : 0;
        *status = found->second;
        return 0;
    }
    // Answers 1 for any device not listed as off line, even one that was never added.
    int GetDeviceState(const char* deviceId) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        return offline.count(deviceId) != 0 ? 0 : 1;
    }
    // Applies the command to the stored status so that the next pass sees its effect. Without this
    // a started channel would still look idle and be started again by each later pass.
    void PostCommand(const LogicCommand& record) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        sent.push_back({record, GetTickCount()});
        // Creates a value-initialised entry for a channel that had none, so a start works on
        // channels the test never described.
        LogicChannelStatus& status = statuses[{record.deviceId, record.value}];
        if (record.code == 212) {
            status.recording = 1;
            status.fileStart = PlatformTime();
        } else if (record.code == 213) {
            status.recording = 0;
            status.recordType = 0;
        }
    }
    // Counts the questions, which lets a test tell one question per channel from constant polling.
    bool IsRecordPlanEditing() override
    {
        ++editingAsked;
        return editing.load();
    }
    void SetStorageFull(bool full) override { storageFull = full ? 1 : 0; }
    // Fails for a root that is not in the map, which plays a volume that cannot be read. The total
    // is fixed at 100, so the free count reads as a percentage.
    bool QueryVolumeSpace(const std::wstring& root, std::uint64_t& freeClusters, std::uint64_t& totalClusters) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto found = volumes.find(root);
        if (found == volumes.end())
            return false;
        freeClusters = found->second;
        totalClusters = 100;
        return true;
    }

    void AddDevice(const std::string& id, int channels)
    {
        std::lock_guard<std::mutex> guard(mutex);
        DeviceChannelCount& device = devices.emplace_back();
        CopyFixedText(device.deviceId, id);
        device.channelCount = channels;
    }
    void SetStatus(const std::string& id, int channel, const LogicChannelStatus& status)
    {
        std::lock_guard<std::mutex> guard(mutex);
        statuses[{id, channel}] = status;
    }
    // Swapping empties the list, so each call returns the commands posted since the one before.
    // Tests also call it just to throw away old commands.
    std::vector<Sent> Take()
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<Sent> copy;
        copy.swap(sent);
        return copy;
    }

    std::mutex mutex;
    std::vector<DeviceChannelCount> devices;
    // Keyed by device and channel index from 0, whereas the plan files number channels from 1.
    std::map<std::pair<std::string, int>, LogicChannelStatus> statuses;
    std::map<std::string, int> offline;
    std::map<std::wstring, std::uint64_t> volumes;  // root to free clusters of 100
    bool failingQueries = false;
    std::atomic<bool> editing{false};
    std::atomic<int> editingAsked{0};
    int passes = 0;  // guarded by mutex
    std::vector<DWORD> passTicks;   // guarded by mutex: when each pass began
    std::vector<DWORD> queryTicks;  // guarded by mutex: when each channel was decided
    // Stays at -1 until the service reports, so a test can tell "not full" from "not reported
    // yet".
    std::atomic<int> storageFull{-1};

private:
    std::vector<Sent> sent;
};

// Clears the whole structure first, so the duration and timed start are 0 unless the caller fills
// them in afterwards.
LogicChannelStatus Recording(std::int64_t fileStart, int recordType = 1)
{
    LogicChannelStatus status;
    std::memset(&status, 0, sizeof status);
    status.recording = 1;
    status.recordType = recordType;
    status.fileStart = fileStart;
    return status;
}

// "212 1001/0 t2 v7 manual\1001\0\2026_12_09_10_00_00.dav @2026-12-09 10:00:00"
std::string DescribeRecording(const LogicCommand& c)
{
    // Other commands, such as 215, are described by their code alone.
    if (c.code != 212 && c.code != 213)
        return std::to_string(c.code);
    // In these commands the value field holds the channel index, the channel field holds the
    // record type, and wide40 holds the scheme value of a planned recording.
    return std::to_string(c.code) + " " + c.deviceId + "/" + std::to_string(c.value) + " t" +
           std::to_string(c.channel) + " v" + std::to_string(c.wide40) + " " + c.secondText + " @" + c.thirdText;
}

std::vector<std::string> DescribeRecording(const std::vector<FakePlanHost::Sent>& sent)
{
    std::vector<std::string> out;
    for (const auto& s : sent)
        out.push_back(DescribeRecording(s.record));
    return out;
}

class RecordPlanServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Weekday, period and file name all depend on local time, so the zone is fixed to make the
        // expected texts hold on any machine.
        PlatformClock::SetTimeZone("UTC");
        PlatformClock::SetVirtual(kStartMs, 100000);
        // Process id and test name together keep the folder apart from those of other tests and of
        // other runs at the same time.
        folder = std::filesystem::temp_directory_path() /
                 ("recordplan-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        // The plan files go here; an output stream does not create missing directories.
        std::filesystem::create_directories(folder / "admin" / "xml");
    }
    void TearDown() override
    {
        // The service goes first, while the clock it waits on, the folder it reads and the host it
        // points to are all still in place.
        service.reset();
        PlatformClock::SetReal();
        std::filesystem::remove_all(folder);
    }

    void Write(const std::string& relative, const std::string& text)
    {
        std::ofstream(folder / relative, std::ios::binary) << text;
    }
    // Device 1001 channel 1 (index 0) records on Wednesdays from 09:00 to 10:59, scheme value 7.
    void WritePlan(const std::string& periods = "<PeriodList i=\"0\" a=\"9\" b=\"0\" c=\"10\" d=\"59\"/>")
    {
        Write("admin/xml/RecordPlan.xml", "<RecordScheme v=\"7\"><RecordTaskInfo a=\"1001\" b=\"1\">"
                                          "<WeekDayInfo n=\"Wed\" d=\"3\">" +
                                              periods + "</WeekDayInfo></RecordTaskInfo></RecordScheme>");
    }
    void StartService()
    {
        // The service gets a plain pointer to the host, which the fixture owns. A test that starts
        // several services resets each one first, because this assignment would build the new
        // service before the old one is destroyed.
        service = std::make_unique<RecordPlanService>(
            &host, RecordPlanPaths{folder.wstring() + L"/", (folder / "vssconfig.ini").wstring()});
        service->Start();
    }
    // As the program does: whoever moves the flag tells the service.
    void SetEditing(bool raised)
    {
        // The flag has to change before the call, since the service reads it from the host when it
        // is told.
        host.editing = raised;
        service->EditingChanged();
    }

    std::filesystem::path folder;
    FakePlanHost host;
    // Declared after the host, so it is destroyed before the host it points to.
    std::unique_ptr<RecordPlanService> service;
};

// Each case runs a first pass over one channel and compares the full command text. Off line, a
// running recording is stopped and nothing is started, whatever the plan says.
TEST_F(RecordPlanServiceTest, OneChannelsDecisionsFollowItsPlanAndState)
{
    const std::string start = "manual\\1001\\0\\2026_12_09_10_00_00.dav @2026-12-09 10:00:00";
    // The recording began 1800 s before 10:00:00, so its stop names the file of 09:30:00 and not
    // the present time.
    const std::string earlier = "manual\\1001\\0\\2026_12_09_09_30_00.dav @2026-12-09 09:30:00";
    struct Case {
        const char* what;
        bool plan;
        const char* periods;
        bool offline;
        bool recording;
        std::vector<std::string> expected;
    };
    const char* const inside = "<PeriodList i=\"0\" a=\"9\" b=\"0\" c=\"10\" d=\"59\"/>";
    const char* const outside = "<PeriodList i=\"2\" a=\"11\" b=\"0\" c=\"12\" d=\"0\"/>";
    // A stop outside the periods of a plan carries that plan's value 7. Without a plan, or with
    // the device off line, it carries 15, even when a plan with value 7 exists.
    const Case cases[] = {
        {"in a period and idle", true, inside, false, false, {"212 1001/0 t2 v7 " + start}},
        {"in a period and recording", true, inside, false, true, {}},
        {"outside every period and recording", true, outside, false, true, {"213 1001/0 t2 v7 " + earlier}},
        {"outside every period and idle", true, outside, false, false, {}},
        {"without a plan and recording", false, inside, false, true, {"213 1001/0 t2 v15 " + earlier}},
        {"off line without a plan and recording", false, inside, true, true, {"213 1001/0 t2 v15 " + earlier}},
        {"off line without a plan and idle", false, inside, true, false, {}},
        {"off line in a period and recording", true, inside, true, true, {"213 1001/0 t2 v15 " + earlier}},
        {"off line in a period and idle", true, inside, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again at 10:00:00, otherwise the times in the expected file names would
        // drift from case to case.
        PlatformClock::SetVirtual(kStartMs, 100000);
        // Removes the plan of the case before, which the cases without a plan would otherwise
        // load.
        std::filesystem::remove(folder / "admin/xml/RecordPlan.xml");
        if (c.plan)
            WritePlan(c.periods);
        // Changed without the mutex, which works because the previous service has been reset and
        // no other thread uses the host now.
        host.devices.clear();
        host.statuses.clear();
        host.offline.clear();
        host.AddDevice("1001", 1);
        if (c.recording)
            host.SetStatus("1001", 0, Recording(kNow - 1800));
        if (c.offline)
            host.offline["1001"] = 1;
        host.Take();
        StartService();
        // Long enough for the first pass and the sender's first step, and far short of the second
        // pass ten seconds later, so each channel is decided once.
        PlatformClock::RunFor(300, 10);
        EXPECT_EQ(DescribeRecording(host.Take()), c.expected);
        service.reset();
    }
}

TEST_F(RecordPlanServiceTest, ATimedRecordingStopsOnceItsMinutesHavePassed)
{
    host.AddDevice("1001", 1);
    // The channel has no plan, yet the first pass leaves it recording: type 3 with minutes still
    // to run is judged by its duration and not by a plan.
    LogicChannelStatus timed = Recording(kNow - 300, 3);
    timed.durationMinutes = 5;
    timed.timedStart = kNow - 300;
    host.SetStatus("1001", 0, timed);
    StartService();
    PlatformClock::RunFor(300, 10);
    EXPECT_TRUE(host.Take().empty()) << "at 300 s it still runs";

    // The next pass comes about 10 s later: by then 310 s have passed.
    PlatformClock::RunFor(11000, 50);
    // The file name comes from the recording's start, 300 s before 10:00:00, and the stop keeps
    // the recording's own type 3 instead of the 2 used for plans.
    EXPECT_EQ(
        DescribeRecording(host.Take()),
        std::vector<std::string>{"213 1001/0 t3 v5 manual\\1001\\0\\2026_12_09_09_55_00.dav @2026-12-09 09:55:00"});
}

TEST_F(RecordPlanServiceTest, TheTimedRecordingBoundaryIsStrict)
{
    // Seen at the first decision: 301 s stops, 300 s does not.
    for (int age : {300, 301}) {
        SCOPED_TRACE(age);
        PlatformClock::SetVirtual(kStartMs, 100000);
        host.devices.clear();
        host.statuses.clear();
        host.AddDevice("1001", 1);
        // Type 4 is judged by its minutes just as type 3 is in the test above.
        LogicChannelStatus timed = Recording(kNow - age, 4);
        timed.durationMinutes = 5;
        timed.timedStart = kNow - age;
        host.SetStatus("1001", 0, timed);
        host.Take();
        StartService();
        PlatformClock::RunFor(300, 10);
        // Five minutes are 300 s: an age of 301 is past them and stops, an age of exactly 300 does
        // not.
        EXPECT_EQ(host.Take().size(), age == 301 ? 1u : 0u);
        service.reset();
    }
}

TEST_F(RecordPlanServiceTest, TheSenderLetsOneStartAndOneStopGoPerHundredMillisecondsInQueueOrder)
{
    Write("admin/xml/RecordPlan.xml",
          "<RecordScheme v=\"7\">"
          "<RecordTaskInfo a=\"1001\" b=\"1\"><WeekDayInfo n=\"\" d=\"3\"><PeriodList i=\"0\" a=\"9\" b=\"0\" c=\"10\" d=\"59\"/></WeekDayInfo></RecordTaskInfo>"
          "<RecordTaskInfo a=\"1001\" b=\"2\"><WeekDayInfo n=\"\" d=\"3\"><PeriodList i=\"0\" a=\"9\" b=\"0\" c=\"10\" d=\"59\"/></WeekDayInfo></RecordTaskInfo>"
          "<RecordTaskInfo a=\"1001\" b=\"3\"><WeekDayInfo n=\"\" d=\"3\"><PeriodList i=\"0\" a=\"9\" b=\"0\" c=\"10\" d=\"59\"/></WeekDayInfo></RecordTaskInfo>"
          "</RecordScheme>");
    host.AddDevice("1001", 3);
    host.AddDevice("1002", 2);
    // Device 1002 has no plan, so its two recordings are due to be stopped in the same pass that
    // starts the three channels of 1001.
    host.SetStatus("1002", 0, Recording(kNow - 60));
    host.SetStatus("1002", 1, Recording(kNow - 60));
    StartService();
    PlatformClock::RunFor(1000, 10);
    const auto sent = host.Take();
    std::vector<std::string> order;
    for (const auto& s : sent)
        order.push_back(std::to_string(s.record.code) + " " + s.record.deviceId + "/" + std::to_string(s.record.value));
    ASSERT_EQ(order.size(), 5u);
    // Starts and stops keep their own order; in one round the start goes before the stop.
    std::vector<std::string> starts, stops;
    // The third character of the text tells 212 from 213.
    for (const std::string& o : order)
        (o[2] == '2' ? starts : stops).push_back(o);
    EXPECT_EQ(starts, (std::vector<std::string>{"212 1001/0", "212 1001/1", "212 1001/2"}));
    EXPECT_EQ(stops, (std::vector<std::string>{"213 1002/0", "213 1002/1"}));
    // For each tick, first counts the starts and second counts the stops. One of each may share a
    // tick, two of a kind may not.
    std::map<DWORD, std::pair<int, int>> perTick;
    for (const auto& s : sent)
        (s.record.code == 212 ? perTick[s.tick].first : perTick[s.tick].second)++;
    for (const auto& [tick, counts] : perTick) {
        EXPECT_LE(counts.first, 1) << tick;
        EXPECT_LE(counts.second, 1) << tick;
    }
    // Zero stands for "no start seen yet", so the first start is not compared with anything.
    DWORD previous = 0;
    for (const auto& s : sent) {
        if (s.record.code != 212)
            continue;
        if (previous != 0) {
            EXPECT_GE(s.tick - previous, 100u);
        }
        previous = s.tick;
    }
}

// The sender lets one start go per 100 ms, so a device of many channels still has starts waiting
// when the next pass (ten seconds later) reaches them: each is sent once, and a channel whose
// request was sent is queued again when a later pass finds it needs one.
TEST_F(RecordPlanServiceTest, AChannelWaitingForTheSenderIsQueuedOnceAndAgainOnlyAfterItWasSent)
{
    // At one per 100 ms, 150 starts need about 15 s. A pass over them lasts 150 * 10 + 20 = 1520
    // ms, so the second pass begins after about 11.5 s, with starts still in the queue.
    constexpr int kChannels = 150;
    std::string plan = "<RecordScheme v=\"7\">";
    for (int channel = 1; channel <= kChannels; ++channel)
        plan += "<RecordTaskInfo a=\"1001\" b=\"" + std::to_string(channel) +
                "\"><WeekDayInfo n=\"\" d=\"3\"><PeriodList i=\"0\" a=\"9\" b=\"0\" c=\"10\" d=\"59\"/>"
                "</WeekDayInfo></RecordTaskInfo>";
    Write("admin/xml/RecordPlan.xml", plan + "</RecordScheme>");
    host.AddDevice("1001", kChannels);
    StartService();
    // Take empties the host's list, so each call counts the starts since the call before, by
    // channel index.
    auto startsPerChannel = [&] {
        std::map<int, int> starts;
        for (const auto& s : host.Take())
            if (s.record.code == 212)
                ++starts[s.record.value];
        return starts;
    };
    // Three passes: the second finds about a third of the starts still waiting.
    PlatformClock::RunFor(25000, 10);
    const std::map<int, int> first = startsPerChannel();
    // Checked first, because the loop below sees only channels that were started and would pass
    // over a missing one.
    ASSERT_EQ(first.size(), static_cast<std::size_t>(kChannels));
    for (const auto& [channel, count] : first)
        EXPECT_EQ(count, 1) << "channel " << channel;

    // The device stops channel 7 on its own: the next pass starts it again, and only it.
    host.SetStatus("1001", 7, LogicChannelStatus{});
    // Passes begin about every 11.5 s, the fourth at about 34.6 s and the fifth at about 46 s. The
    // clock stands at 25 s here, so 14 s more takes in the fourth alone.
    PlatformClock::RunFor(14000, 10);
    EXPECT_EQ(startsPerChannel(), (std::map<int, int>{{7, 1}}));
}

// A pass lasts the pauses of its channels (10 ms after a planned one, 100 ms after one without a
// plan) and of its devices (20 ms each), and the next one begins 10 s after it; every channel is
// still decided. The pauses are slept a second at a time: the service wakes once per second of a
// pass, not once per channel.
TEST_F(RecordPlanServiceTest, APassLastsThePausesOfItsChannelsAndDevicesAndDecidesEachChannel)
{
    struct Case {
        const char* what;
        std::vector<DeviceChannelCount> devices;
        int planned;  // the first channels of 1001 have a plan
        DWORD length;
    };
    // The last field is the expected length of a pass in milliseconds. Three planned and two
    // unplanned channels of one device give 3 * 10 + 2 * 100 + 20 = 250, so the next pass is due
    // 10250 ms after the first began.
    const Case cases[] = {
        {"one planned channel", {{"1001", 1}}, 1, 10 + 20},
        {"twenty-five planned channels", {{"1001", 25}}, 25, 250 + 20},
        {"planned and unplanned channels of one device", {{"1001", 5}}, 3, 30 + 200 + 20},
        {"seven devices of one unplanned channel",
         {{"1002", 1}, {"1003", 1}, {"1004", 1}, {"1005", 1}, {"1006", 1}, {"1007", 1}, {"1008", 1}},
         0,
         7 * 120},
        {"devices without channels", {{"1002", 0}, {"1003", 0}, {"1004", 0}}, 0, 3 * 20},
        {"a planned device, then an unplanned one", {{"1001", 12}, {"1002", 2}}, 12, 120 + 20 + 200 + 20},
        {"thirty-five unplanned channels of one device", {{"1002", 35}}, 0, 3500 + 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlatformClock::SetVirtual(kStartMs, 100000);
        std::string plan = "<RecordScheme v=\"7\">";
        for (int channel = 1; channel <= c.planned; ++channel)
            plan += "<RecordTaskInfo a=\"1001\" b=\"" + std::to_string(channel) +
                    "\"><WeekDayInfo n=\"\" d=\"3\"><PeriodList i=\"0\" a=\"9\" b=\"0\" c=\"10\" d=\"59\"/>"
                    "</WeekDayInfo></RecordTaskInfo>";
        Write("admin/xml/RecordPlan.xml", plan + "</RecordScheme>");
        {
            std::lock_guard<std::mutex> guard(host.mutex);
            host.devices = c.devices;
            host.statuses.clear();
            // The ticks of the previous case have to go, or the count of two passes below would
            // fail.
            host.passTicks.clear();
            host.queryTicks.clear();
        }
        host.Take();
        StartService();
        // The second pass begins at length + 10000, so this run goes one second beyond it and ends
        // well before a third.
        PlatformClock::RunFor(c.length + 11000, 10);
        std::vector<DWORD> ticks;
        std::set<DWORD> wakes;
        {
            std::lock_guard<std::mutex> guard(host.mutex);
            ticks = host.passTicks;
            // Keeps only the channels decided before the second pass began. Channels decided at
            // the same tick fall together in the set and count as one wake.
            for (DWORD tick : host.queryTicks)
                if (!ticks.empty() && tick < ticks.back())
                    wakes.insert(tick);
        }
        ASSERT_EQ(ticks.size(), 2u);
        EXPECT_EQ(ticks[1] - ticks[0], c.length + 10000);
        // For 35 unplanned channels the pass lasts 3520 ms, which allows 3520 / 1000 + 1 = 4
        // wakes, where a sleep after each channel would give 35.
        EXPECT_LE(wakes.size(), c.length / 1000 + 1);
        std::set<int> started;
        for (const auto& s : host.Take())
            if (s.record.code == 212)
                started.insert(s.record.value);
        // Grouping the decisions into fewer wakes must not lose a channel, so each planned one has
        // to have been started.
        EXPECT_EQ(started.size(), static_cast<std::size_t>(c.planned));
        service.reset();
    }
}

TEST_F(RecordPlanServiceTest, BetweenPassesTheServiceSleepsAndTheEndOfEditingStartsARecordingAtOnce)
{
    host.AddDevice("1001", 2);
    StartService();
    PlatformClock::RunFor(35000, 10);
    {
        std::lock_guard<std::mutex> guard(host.mutex);
        // Two channels without a plan make a pass of 2 * 100 + 20 = 220 ms, so passes begin at
        // about 0, 10.2, 20.4 and 30.7 s.
        EXPECT_EQ(host.passes, 4) << "a pass every ten seconds";
    }
    // Four passes over two channels need about eight questions. The bound leaves some room but
    // would be broken quickly by polling.
    EXPECT_LE(host.editingAsked.load(), 20) << "the editing flag is asked once per channel, not polled between passes";
    EXPECT_TRUE(host.Take().empty());

    SetEditing(true);
    // Lets the service react to the raised flag before the plan is written, without moving the
    // clock.
    PlatformClock::Settle();
    WritePlan();
    // Taken before the flag drops, so that the comparison at the end shows the start left at the
    // very same tick.
    const DWORD lowered = GetTickCount();
    SetEditing(false);
    PlatformClock::Settle();
    const auto sent = host.Take();
    ASSERT_EQ(
        DescribeRecording(sent),
        std::vector<std::string>{"212 1001/0 t2 v7 manual\\1001\\0\\2026_12_09_10_00_35.dav @2026-12-09 10:00:35"})
        << "the plan written while editing is read and acted on without the clock moving";
    EXPECT_EQ(sent[0].tick, lowered);
}

// Covers both uses of the plans: the alarm query has to answer 0 while editing, and the passes
// have to post nothing until the flag drops.
TEST_F(RecordPlanServiceTest, EditingHoldsEveryDecisionAndTheNewPlansApplyOnceItEnds)
{
    host.AddDevice("1001", 1);
    Write("admin/xml/AlarmRecordPlan.xml",
          "<A><AlarmRecordTaskInfo t=\"3\"><AlarmRecordPlanDetail a=\"1001\" b=\"1\"><WeekDayInfo n=\"\" d=\"3\">"
          "<PeriodList i=\"0\" a=\"9\" b=\"0\" c=\"10\" d=\"59\"/></WeekDayInfo></AlarmRecordPlanDetail>"
          "</AlarmRecordTaskInfo></A>");
    StartService();
    PlatformClock::RunFor(300, 10);
    // Channel 1 in the file is index 0 in the query, and the type has to match the one on the
    // enclosing task.
    EXPECT_EQ(service->IsAlarmRecordTime("1001", 3, 0), 1);
    EXPECT_EQ(service->IsAlarmRecordTime("1001", 2, 0), 0) << "another alarm type";
    EXPECT_EQ(service->IsAlarmRecordTime("1001", 3, 1), 0) << "another channel";
    EXPECT_EQ(service->IsAlarmRecordTime(nullptr, 3, 0), 0);
    EXPECT_TRUE(host.Take().empty()) << "no plan yet, nothing records";

    SetEditing(true);
    // The time is still inside the period, so it is the raised flag alone that turns the answer to
    // 0.
    EXPECT_EQ(service->IsAlarmRecordTime("1001", 3, 0), 0);
    WritePlan();
    // Without the flag about three passes would fall into these 30 s, and the plan just written
    // would have started a recording.
    PlatformClock::RunFor(30000, 100);
    EXPECT_TRUE(host.Take().empty()) << "no decision while the plans are edited";

    SetEditing(false);
    PlatformClock::RunFor(400, 10);
    // The alarm plans answer again after editing, although their file was not touched.
    EXPECT_EQ(service->IsAlarmRecordTime("1001", 3, 0), 1);
    const auto sent = host.Take();
    ASSERT_EQ(sent.size(), 1u) << "the plan written meanwhile was read";
    EXPECT_EQ(sent[0].record.code, 212);
}

TEST_F(RecordPlanServiceTest, APlanFileThatNoLongerLoadsKeepsThePlansBefore)
{
    WritePlan();
    host.AddDevice("1001", 1);
    StartService();
    PlatformClock::RunFor(300, 10);
    EXPECT_EQ(service->RecordPlanCount(), 1u);
    SetEditing(true);
    // Cut off in the middle of a tag, so the load fails and returns a negative code. The plan read
    // at the start has to outlive that failure.
    Write("admin/xml/RecordPlan.xml", "<RecordScheme><RecordTaskInfo");
    PlatformClock::RunFor(200, 10);
    SetEditing(false);
    PlatformClock::RunFor(200, 10);
    EXPECT_LT(service->LastRecordPlanLoad(), 0);
    EXPECT_EQ(service->RecordPlanCount(), 1u);
}

// Compares the whole record byte by byte, so the layout is pinned and every byte not set below has
// to be zero.
TEST_F(RecordPlanServiceTest, TheRecordCommandsCarryTheirFieldsAtTheirOffsets)
{
    const tagRecordRequest request = RecordPlanService::MakeRequest("1001", 3, 2, -5, kNow);
    for (int code : {212, 213}) {
        const LogicCommand record = RecordPlanService::BuildRecordCommand(code, request);
        // Starts zeroed, which also supplies the end of each text, since putText copies the
        // characters without their terminator.
        unsigned char expected[sizeof(LogicCommand)] = {};
        auto put32 = [&](int offset, std::int32_t value) { std::memcpy(expected + offset, &value, 4); };
        auto put64 = [&](int offset, std::int64_t value) { std::memcpy(expected + offset, &value, 8); };
        auto putText = [&](int offset, const char* text) { std::memcpy(expected + offset, text, std::strlen(text)); };
        put32(0, code);
        // The channel index goes to offset 8 and the record type to offset 12, the order in which
        // MakeRequest takes them.
        put32(8, 3);
        put32(12, 2);
        put64(32, 0);
        // A negative value shows that all eight bytes are carried with their sign; cut to 32 bits
        // and padded with zeros it would differ.
        put64(40, -5);
        putText(48, "1001");
        putText(304, "manual\\1001\\3\\2026_12_09_10_00_00.dav");
        putText(1072, "2026-12-09 10:00:00");
        EXPECT_EQ(std::memcmp(&record, expected, sizeof expected), 0) << code;
    }
}

TEST_F(RecordPlanServiceTest, WhileStorageIsFullNoPlanRecordingStarts)
{
    WritePlan();
    // Switches the storage watch on. The plan above is read from its own file and does not depend
    // on this setting.
    Write("VSoft_Config.ini", "[Ex]\nRecordPlanEnable=1\n");
    Write("vssconfig.ini", "[ServiceConfig]\nStoreVolumeCount=1\nVolume[1]Path=D:\\record\n");
    // The watch asks about the root of the configured path, and 10 free clusters of 100 are below
    // a fifth.
    host.volumes[L"D:\\"] = 10;
    host.AddDevice("1001", 1);
    StartService();
    PlatformClock::RunFor(300, 10);
    ASSERT_EQ(host.storageFull.load(), 1);
    // Whether the first pass came before the watcher is a race; the next pass sees the flag.
    host.SetStatus("1001", 0, LogicChannelStatus{});
    // Drops a start that the first pass may already have posted. The channel was just set idle
    // again, so the next pass would start it if storage were not full.
    host.Take();
    PlatformClock::RunFor(11000, 50);
    for (const auto& s : host.Take())
        EXPECT_NE(s.record.code, 212);
}

TEST_F(RecordPlanServiceTest, AVolumeIsFullBelowAFifthFreeAndTheLastVolumeCheckedDecides)
{
    struct Case {
        std::uint64_t first, second;
        int flag;
        int storageFullCommands;
    };
    // Fields are the free clusters of D and E, the expected flag and the number of 215 commands. A
    // volume with 20 of 100 free is not full, one with 19 is. One low volume is enough in either
    // position, and it brings a single command.
    const Case cases[] = {{15, 50, 1, 1}, {50, 15, 1, 1}, {50, 90, 0, 0}, {20, 21, 0, 0}, {19, 90, 1, 1}};
    Write("VSoft_Config.ini", "[Ex]\nRecordPlanEnable=1\n");
    // The other volumes must not raise the flag: one path has no root, F is unknown to the host,
    // and the fifth is counted but has no line.
    Write("vssconfig.ini", "[ServiceConfig]\nStoreVolumeCount=5\nVolume[1]Path=D:\\record\nVolume[2]Path=norootpath\n"
                           "Volume[3]Path=E:\\record\\day\nVolume[4]Path=F:\\unknown\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " and " + std::to_string(c.second) + " free");
        host.volumes = {{L"D:\\", c.first}, {L"E:\\", c.second}};
        // Back to "not reported", so that a 0 afterwards proves the service spoke and is not left
        // from the case before.
        host.storageFull = -1;
        host.Take();
        StartService();
        PlatformClock::RunFor(200, 10);
        EXPECT_EQ(host.storageFull.load(), c.flag);
        EXPECT_EQ(service->IsStorageFull(), c.flag == 1);
        int fulls = 0;
        for (const auto& s : host.Take())
            fulls += s.record.code == 215;
        EXPECT_EQ(fulls, c.storageFullCommands);
        service.reset();
    }
}

TEST_F(RecordPlanServiceTest, TheWatchRepeatsEachMinuteAndSwitchingItOffClearsTheFlag)
{
    Write("VSoft_Config.ini", "[Ex]\nRecordPlanEnable=1\n");
    Write("vssconfig.ini", "[ServiceConfig]\nStoreVolumeCount=1\nVolume[1]Path=D:\\record\n");
    host.volumes[L"D:\\"] = 5;
    StartService();
    // The first check comes at the start and the next after 60 s, so 61 s takes in two of them.
    PlatformClock::RunFor(61000, 500);
    int fulls = 0;
    for (const auto& s : host.Take())
        fulls += s.record.code == 215;
    EXPECT_EQ(fulls, 2) << "at start and a minute later";

    Write("VSoft_Config.ini", "[Ex]\nRecordPlanEnable=0\n");
    PlatformClock::RunFor(61000, 500);
    ASSERT_EQ(host.storageFull.load(), 0);
    Write("VSoft_Config.ini", "[Ex]\nRecordPlanEnable=1\n");
    // While switched off, the watcher looks at the switch about once a second, so it checks the
    // volumes well before a full minute has passed.
    PlatformClock::RunFor(1100, 50);
    EXPECT_EQ(host.storageFull.load(), 1);
    Write("VSoft_Config.ini", "[Ex]\nRecordPlanEnable=0\n");
    // In the middle of its minute's wait the watcher still sees the switch within a second.
    PlatformClock::RunFor(1100, 50);
    EXPECT_EQ(host.storageFull.load(), 0);
}

// The watch's switch in the settings file as any program may change it: rewritten in place,
// in the same instant and to the same length (the file's size and stamp as they were), removed,
// made again. Each change reaches the watcher within its second.
TEST_F(RecordPlanServiceTest, EveryChangeOfTheWatchSwitchIsSeenWithinASecond)
{
    Write("vssconfig.ini", "[ServiceConfig]\nStoreVolumeCount=1\nVolume[1]Path=D:\\record\n");
    // Five free of 100 keeps the volume full throughout, so the flag shows nothing but whether the
    // watch is on.
    host.volumes[L"D:\\"] = 5;
    const std::string file = (folder / "VSoft_Config.ini").string();
    // One stamp for every rewrite, ahead of the file system's clock: to a reader each rewrite
    // looks like one made in the same instant as its last read.
    timespec stamp{};
    clock_gettime(CLOCK_REALTIME, &stamp);
    stamp.tv_sec += 60;
    auto rewrite = [&](const char* text) {
        Write("VSoft_Config.ini", text);
        // The two entries are the access time and the modification time; both get the fixed stamp.
        const timespec times[2] = {stamp, stamp};
        // A failure here leaves only the lambda and not the test, but it is still recorded as
        // fatal.
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    rewrite("[Ex]\nRecordPlanEnable=0\n");
    StartService();
    PlatformClock::RunFor(1100, 50);
    ASSERT_EQ(host.storageFull.load(), 0);

    struct Step {
        const char* what;
        std::function<void()> change;
        int full;
    };
    // The two texts differ in a single digit, so a reader that compares size and stamp would miss
    // the switch. A removed file counts as switched off.
    const Step steps[] = {
        {"switched on", [&] { rewrite("[Ex]\nRecordPlanEnable=1\n"); }, 1},
        {"switched off, same size and stamp", [&] { rewrite("[Ex]\nRecordPlanEnable=0\n"); }, 0},
        {"on again, same size and stamp", [&] { rewrite("[Ex]\nRecordPlanEnable=1\n"); }, 1},
        {"removed", [&] { std::filesystem::remove(file); }, 0},
        {"made again", [&] { Write("VSoft_Config.ini", "[Ex]\nRecordPlanEnable=1\n"); }, 1},
        {"switched off a while later",
         [&] {
             // Sleeps in real time, because file stamps come from the system's clock and do not
             // follow the virtual one.
             std::this_thread::sleep_for(std::chrono::milliseconds(100));
             Write("VSoft_Config.ini", "[Ex]\nRecordPlanEnable=0\n");
         },
         0},
    };
    for (const Step& step : steps) {
        step.change();
        // A little more than the second within which the watcher has to notice the change.
        PlatformClock::RunFor(1100, 50);
        EXPECT_EQ(host.storageFull.load(), step.full) << step.what;
    }
}

TEST_F(RecordPlanServiceTest, AlarmQueriesOnAnotherThreadRaceEveryReloadSafely)
{
    // The period lasts the whole day, so an answer of 0 can come only from editing or reloading
    // and not from the clock moving on.
    Write("admin/xml/AlarmRecordPlan.xml",
          "<A><AlarmRecordTaskInfo t=\"3\"><AlarmRecordPlanDetail a=\"1001\" b=\"1\"><WeekDayInfo n=\"\" d=\"3\">"
          "<PeriodList i=\"0\" a=\"0\" b=\"0\" c=\"23\" d=\"59\"/></WeekDayInfo></AlarmRecordPlanDetail>"
          "</AlarmRecordTaskInfo></A>");
    StartService();
    PlatformClock::RunFor(100, 10);
    std::atomic<bool> done{false};
    // Sums the answers, each 0 or 1. Atomic because the engine thread adds to it while the test
    // thread runs.
    std::atomic<int> inside{0};
    // The alarm engine's thread asks while the scheduler drops and reloads the plans.
    std::thread engine([&] {
        while (!done)
            inside += service->IsAlarmRecordTime("1001", 3, 0);
    });
    // Both halves of a round move the clock, so queries can fall while the plans are held as well
    // as just after they are loaded again.
    for (int reload = 0; reload < 20; ++reload) {
        SetEditing(true);
        PlatformClock::RunFor(200, 100);
        SetEditing(false);
        PlatformClock::RunFor(200, 100);
    }
    // The thread has to end before the fixture destroys the service it is calling.
    done = true;
    engine.join();
    // How many queries hit a loaded plan depends on thread timing, so only one hit is required.
    // The exact answer is checked afterwards, with the flag down.
    EXPECT_GT(inside.load(), 0);
    EXPECT_EQ(service->IsAlarmRecordTime("1001", 3, 0), 1);
}

}  // namespace
