// The organisation at the size of a large site: the cache's rebuild from the device-logic library
// and the device tree's fill, at 1,000 to 10,000 devices of ten channels (tools/sitegen), each
// against memcpy of the site file's bytes in the same run. The cost must grow linearly with the
// nodes (n log n at worst): per_node_us stays flat down the sizes.

#include "BenchReference.h"
#include "SiteBench.h"
#include "SiteGenerator.h"

#include "corvex/Corvex.h"
#include "devices/DeviceTreeSearch.h"
#include "devices/MyTreeCtrl.h"
#include "devices/OrganizationTreeFill.h"
#include "model/OrganizationCache.h"
#include "model/OrganizationSource.h"
#include "mfc/AfxWin.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Site {
    explicit Site(int devices)
    {
        folder = fs::temp_directory_path() / ("orgbench-" + std::to_string(::getpid()) + "-" + std::to_string(devices));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/Users.xml", folder / "Users.xml");
        GeneratedSite shape;
        shape.devices = devices;
        shape.channels = devices * 10;
        WriteGeneratedSite(folder.string(), shape);
        siteBytes = fs::file_size(folder / "Site.xml");
        std::ofstream(folder / "Simulator.ini") << "[Site]\nLively=0\nLoginDelay=0\nConnectDelay=0\n";
        corvex = CreateCorvex();
        LogInAsAdministrator(corvex, folder.string());
        source = std::make_unique<CorvexOrganizationSource>(corvex);
        cache = std::make_unique<COrganizationCache>(source.get());
    }
    ~Site()
    {
        cache.reset();
        source.reset();
        DeleteCorvex(corvex);
        fs::remove_all(folder);
    }
    fs::path folder;
    std::uintmax_t siteBytes = 0;
    ICorvex* corvex = nullptr;
    std::unique_ptr<CorvexOrganizationSource> source;
    std::unique_ptr<COrganizationCache> cache;
};

// Devices, channels and departments: what the cache holds.
double Nodes(int devices)
{
    return devices * 11.0 + 100;
}

// A rebuild that brings a new tree: a fresh cache takes every node anew, and giving it up deletes
// them, as a changed tree replaces the one held.
void OrganizationCacheRebuild(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    Site site(devices);
    CpuPerIteration cpu;
    for (auto _ : state) {
        auto cache = std::make_unique<COrganizationCache>(site.source.get());
        cpu.Run([&] {
            cache->Rebuild();
            cache.reset();
        });
    }
    cpu.Report(state, MemcpySeconds(site.siteBytes));
    state.counters["per_node_us"] = cpu.Median() * 1e6 / Nodes(devices);
}
// Several passes each: the first takes fresh pages from the system, which costs more than the work.
BENCHMARK(OrganizationCacheRebuild)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

// A notice that changed nothing: the library's tree copied and compared, the nodes kept.
void OrganizationCacheUnchanged(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    Site site(devices);
    site.cache->Rebuild();
    const std::uint64_t generation = site.cache->Generation();
    CpuPerIteration cpu;
    for (auto _ : state)
        cpu.Run([&] { site.cache->Rebuild(); });
    if (site.cache->Generation() != generation)
        state.SkipWithError("the unchanged tree was taken as a change");
    cpu.Report(state, MemcpySeconds(site.siteBytes));
    state.counters["per_node_us"] = cpu.Median() * 1e6 / Nodes(devices);
}
BENCHMARK(OrganizationCacheUnchanged)->Arg(1000)->Arg(10000)->MinTime(2)->Unit(benchmark::kMillisecond);

// The device tree panel's tree, shown, with its fill's options.
struct ShownTree {
    explicit ShownTree(Site& site)
    {
        site.cache->Rebuild();
        SetOrgTreeEnvironment(site.cache.get(), site.corvex, 0);
        parent.CreateEx(0, L"Static", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 700), nullptr, 0);
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 300, 700),
                    &parent, 1001);
        options.tree = &tree;
        options.kinds = 4;
        options.streamMask = 5;
        options.showDepartment2 = 1;
    }
    ~ShownTree()
    {
        tree.DestroyWindow();
        parent.DestroyWindow();
        SetOrgTreeEnvironment(nullptr, static_cast<ICorvex*>(nullptr), 0);
    }
    void Fill()
    {
        tree.ClearItemMaps();
        FillOrganizationTree(options);
    }
    CWnd parent;
    CMyTreeCtrl tree;
    OrgTreeFillOptions options;
};

// The fill at the login: every item placed into the empty tree.
void DeviceTreeFill(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    Site site(devices);
    ShownTree shown(site);
    CpuPerIteration cpu;
    for (auto _ : state) {
        shown.tree.DeleteAllItems();
        cpu.Run([&] { shown.Fill(); });
    }
    cpu.Report(state, MemcpySeconds(site.siteBytes));
    state.counters["per_node_us"] = cpu.Median() * 1e6 / Nodes(devices);
    state.counters["items"] = static_cast<double>(shown.tree.GetCount());
}
BENCHMARK(DeviceTreeFill)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->MinTime(2)->Unit(benchmark::kMillisecond);

// The fill after a change of the organisation: the items there are reused.
void DeviceTreeRefill(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    Site site(devices);
    ShownTree shown(site);
    shown.Fill();
    CpuPerIteration cpu;
    for (auto _ : state)
        cpu.Run([&] { shown.Fill(); });
    cpu.Report(state, MemcpySeconds(site.siteBytes));
    state.counters["per_node_us"] = cpu.Median() * 1e6 / Nodes(devices);
}
BENCHMARK(DeviceTreeRefill)->Arg(1000)->Arg(10000)->MinTime(2)->Unit(benchmark::kMillisecond);

// The tree's search after the organisation was shown: the first search (the one that meets a new
// index) against a later search of another text, both with a text a person types to find one
// recorder, in the same run. The index is taken on a worker thread after the fill, ready before a
// person has typed anything: the first search should answer as the later ones do. The worker's
// time from the fill to the ready index is given beside (wall clock).
void DeviceTreeFirstSearch(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    Site site(devices);
    ShownTree shown(site);
    shown.Fill();
    const std::wstring first = L"NVR " + std::to_wstring(devices / 2);
    const std::wstring later = L"NVR " + std::to_wstring(devices / 3);
    CpuPerIteration firstCpu;
    CpuPerIteration laterCpu;
    std::vector<double> indexWall;
    for (auto _ : state) {
        CDeviceTreeSearch search;
        HTREEITEM found = nullptr;
        const auto from = std::chrono::steady_clock::now();
        search.RebuildIndex(shown.tree);
        indexWall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
        firstCpu.Run([&] { found = search.FindNext(first); });
        if (found == nullptr)
            state.SkipWithError("the first search found nothing");
        laterCpu.Run([&] { found = search.FindNext(later); });
        if (found == nullptr)
            state.SkipWithError("the later search found nothing");
    }
    firstCpu.Report(state, laterCpu.Median(), "later_search");
    std::nth_element(indexWall.begin(), indexWall.begin() + indexWall.size() / 2, indexWall.end());
    state.counters["index_worker_ms"] = indexWall[indexWall.size() / 2] * 1e3;
}
BENCHMARK(DeviceTreeFirstSearch)->Arg(1000)->Arg(10000)->MinTime(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("VELA_UI_BACKEND", "headless", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
