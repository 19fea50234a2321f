// The administration store's answers at the size of a large site, each against the administrator's
// in the same run:
// - the devices of an operator granted each of 10,000 devices one by one, asked at every login,
//   against the devices of the administrator, who has all rights and no grant;
// - the read of a generated site's text of 10,000 devices (the load's work once the file is in
//   memory), on the wall clock as the start waits for it and on all its threads' CPU clocks,
//   against memcpy of the text; and the scan that cuts the text at its root's children alone,
//   on the thread's CPU clock.
// Run: build/rel/bench/setvane_bench --benchmark_repetitions=5

#include "setvane/AdminStore.h"

#include "BenchReference.h"
#include "SiteGenerator.h"
#include "win/XmlText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDevices = 10000;

// A site of numbered devices, the administrator and an operator with a grant per device, listed in
// the site's order as the administration pages write them.
setvane::AdminStore& LargeStore()
{
    static setvane::AdminStore store = [] {
        setvane::AdminStore made;
        for (int i = 0; i < kDevices; ++i) {
            setvane::DeviceInfo device;
            device.number = 100000 + i;
            device.name = "Device " + std::to_string(i + 1);
            made.EditSite().AddDevice(device);
        }
        setvane::UserInfo admin;
        admin.name = "admin";
        admin.allRights = true;
        setvane::UserInfo operatorUser;
        operatorUser.name = "operator";
        for (int i = 0; i < kDevices; ++i) {
            setvane::Grant grant;
            grant.kind = "device";
            grant.id = std::to_string(100000 + i);
            operatorUser.grants.push_back(grant);
        }
        made.users = {admin, operatorUser};
        return made;
    }();
    return store;
}

void DevicesOfAnOperatorGrantedEachDevice(benchmark::State& state)
{
    const setvane::AdminStore& store = LargeStore();
    const setvane::UserInfo& admin = *store.FindUser("admin");
    const setvane::UserInfo& operatorUser = *store.FindUser("operator");
    CpuPerIteration work, reference;
    for (auto _ : state) {
        reference.Run([&] { benchmark::DoNotOptimize(store.DevicesOf(admin)); });
        work.Run([&] { benchmark::DoNotOptimize(store.DevicesOf(operatorUser)); });
    }
    if (store.DevicesOf(operatorUser).size() != kDevices) {
        state.SkipWithError("the operator does not see every device");
        return;
    }
    work.Report(state, reference.Median(), "admin");
}
BENCHMARK(DevicesOfAnOperatorGrantedEachDevice)->Iterations(9)->Unit(benchmark::kMillisecond);

// The text of the generated site the start benchmarks use.
const std::string& LargeSiteText()
{
    static const std::string text = [] {
        namespace fs = std::filesystem;
        const fs::path folder = fs::temp_directory_path() / ("setvane-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::string made;
        if (WriteGeneratedSite(folder.string(), GeneratedSite{})) {
            std::ifstream in(folder / "Site.xml", std::ios::binary);
            made.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        fs::remove_all(folder);
        return made;
    }();
    return text;
}

void ReadALargeSitesText(benchmark::State& state)
{
    const std::string& text = LargeSiteText();
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        setvane::SiteData site;
        const auto from = std::chrono::steady_clock::now();
        const double cpuFrom = ProcessCpuSeconds();
        const int read = setvane::ParseSite(text, site);
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
        cpu.push_back(ProcessCpuSeconds() - cpuFrom);
        if (read != setvane::STORE_OK || site.devices.size() != static_cast<std::size_t>(kDevices)) {
            state.SkipWithError("the generated site does not read");
            return;
        }
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_median_ms"] = cpu[cpu.size() / 2] * 1e3;  // of every thread
    const double memcpy = MemcpySeconds(text.size());
    state.counters["wall_min_ms"] = wall.front() * 1e3;
    state.counters["wall_median_ms"] = wall[wall.size() / 2] * 1e3;
    state.counters["wall_max_ms"] = wall.back() * 1e3;
    state.counters["memcpy_ms"] = memcpy * 1e3;
    state.counters["ratio"] = memcpy > 0 ? wall[wall.size() / 2] / memcpy : 0;
}
BENCHMARK(ReadALargeSitesText)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

void CutALargeSitesTextAtItsRoot(benchmark::State& state)
{
    const std::string& text = LargeSiteText();
    CpuPerIteration work;
    for (auto _ : state)
        work.Run([&] { benchmark::DoNotOptimize(XmlSplitRoot(text)); });
    work.Report(state, MemcpySeconds(text.size()));
}
BENCHMARK(CutALargeSitesTextAtItsRoot)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
