// One pass of the record-plan scheduler over a large site (10,000 devices, 100,000 channels,
// tools/sitegen), every channel planned, through the organisation cache and the simulated site as
// the program asks them. The pauses between channels are run through on the virtual clock; the
// figure is the CPU the scheduler's thread spends on the pass, against the same queries and plan
// look-ups made in a plain loop on this thread.

#include "BenchReference.h"
#include "SiteBench.h"
#include "SiteGenerator.h"

#include "live/RecordPlanService.h"
#include "model/OrganizationCache.h"
#include "model/OrganizationSource.h"
#include "win/Time.h"

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kDevices = 10000;
constexpr int kChannels = 10;

// The program's host, as app/ContextRecordPlan.cpp makes it, over the cache alone.
class PassHost final : public IRecordPlanHost {
public:
    explicit PassHost(COrganizationCache& cache) : cache(cache) {}
    void ListDeviceChannelCounts(std::vector<DeviceChannelCount>& out) override { cache.ListDeviceChannelCounts(out); }
    int QueryChannelStatus(const char* deviceId, int channel, LogicChannelStatus* status) override
    {
        if (queried.load() == 0)
            pthread_getcpuclockid(pthread_self(), &schedulerClock);
        queried.fetch_add(1);
        return cache.GetChannelStreamStatus(deviceId, channel, 1, status);
    }
    int GetDeviceState(const char* deviceId) override { return cache.GetDeviceState(deviceId); }
    void PostCommand(const LogicCommand&) override {}
    bool IsRecordPlanEditing() override { return false; }
    void SetStorageFull(bool) override {}
    bool QueryVolumeSpace(const std::wstring&, std::uint64_t&, std::uint64_t&) override { return false; }

    double SchedulerCpu() const
    {
        timespec t{};
        clock_gettime(schedulerClock, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }

    COrganizationCache& cache;
    std::atomic<long> queried{0};
    clockid_t schedulerClock{};
};

void RecordPlanPass(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("recordpass-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "admin" / "xml");
    fs::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/Users.xml", folder / "Users.xml");
    GeneratedSite shape;
    shape.devices = kDevices;
    shape.channels = kDevices * kChannels;
    WriteGeneratedSite(folder.string(), shape);
    std::ofstream(folder / "Simulator.ini") << "[Site]\nLively=0\nLoginDelay=0\nConnectDelay=0\n";
    {
        // Every channel records all day on every day of the week.
        std::ofstream plan(folder / "admin" / "xml" / "RecordPlan.xml");
        plan << "<RecordScheme v=\"7\">";
        for (int d = 0; d < kDevices; ++d)
            for (int c = 1; c <= kChannels; ++c) {
                plan << "<RecordTaskInfo a=\"" << 100000 + d << "\" b=\"" << c << "\">";
                for (int day = 0; day < 7; ++day)
                    plan << "<WeekDayInfo n=\"d\" d=\"" << day
                         << "\"><PeriodList i=\"0\" a=\"0\" b=\"0\" c=\"23\" d=\"59\"/>"
                         << "</WeekDayInfo>";
                plan << "</RecordTaskInfo>";
            }
        plan << "</RecordScheme>";
    }
    ICorvex* corvex = CreateCorvex();
    LogInAsAdministrator(corvex, folder.string());
    CorvexOrganizationSource source(corvex);
    COrganizationCache cache(&source);
    cache.Rebuild();

    // The reference: what the scheduler asks of the host for each channel, in a plain loop.
    PassHost direct(cache);
    std::vector<DeviceChannelCount> devices;
    direct.ListDeviceChannelCounts(devices);
    const double reference = MedianThreadCpuSeconds(
        [&] {
            for (const DeviceChannelCount& device : devices)
                for (int channel = 0; channel < device.channelCount; ++channel) {
                    LogicChannelStatus status{};
                    benchmark::DoNotOptimize(direct.QueryChannelStatus(device.deviceId, channel, &status));
                    benchmark::DoNotOptimize(direct.GetDeviceState(device.deviceId));
                    std::tm local{};
                    PlatformLocalTime(std::time(nullptr), &local);
                }
        },
        3);

    double passCpu = 0;
    long channels = 0;
    for (auto _ : state) {
        PlatformClock::SetVirtual(1765789200000LL, 100000);
        PassHost host(cache);
        auto service = std::make_unique<RecordPlanService>(
            &host, RecordPlanPaths{folder.wstring() + L"/", (folder / "vssconfig.ini").wstring()});
        service->Start();
        const long total = static_cast<long>(kDevices) * kChannels;
        PlatformClock::AdvanceUntil([&] { return host.queried.load() >= 1; }, 100, 60000);
        const double from = host.SchedulerCpu();
        PlatformClock::AdvanceUntil([&] { return host.queried.load() >= total; }, 100, 100LL * 1000 * 1000 * 10);
        passCpu = host.SchedulerCpu() - from;
        channels = host.queried.load();
        service->Stop();
        service.reset();
        PlatformClock::SetReal();
    }
    state.counters["channels"] = static_cast<double>(channels);
    state.counters["pass_cpu_s"] = passCpu;
    state.counters["queries_cpu_s"] = reference;
    state.counters["ratio"] = reference > 0 ? passCpu / reference : 0;
    DeleteCorvex(corvex);
    fs::remove_all(folder);
}
BENCHMARK(RecordPlanPass)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
