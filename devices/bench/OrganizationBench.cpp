// The organisation at the size of a large site: the cache's rebuild from the device-logic library
// and the device tree's fill, at 1,000 to 10,000 devices of ten channels (tools/sitegen), each
// against memcpy of the site file's bytes in the same run. The cost must grow linearly with the
// nodes (n log n at worst): per_node_us stays flat down the sizes.

#include "BenchReference.h"
#include "SiteBench.h"
#include "SiteGenerator.h"

#include "corvex/Corvex.h"
#include "devices/MyTreeCtrl.h"
#include "devices/OrganizationTreeFill.h"
#include "model/OrganizationCache.h"
#include "model/OrganizationSource.h"
#include "mfc/AfxWin.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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

void OrganizationCacheRebuild(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    Site site(devices);
    CpuPerIteration cpu;
    for (auto _ : state)
        cpu.Run([&] { site.cache->Rebuild(); });
    cpu.Report(state, MemcpySeconds(site.siteBytes));
    state.counters["per_node_us"] = cpu.Median() * 1e6 / Nodes(devices);
}
BENCHMARK(OrganizationCacheRebuild)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void DeviceTreeFill(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    Site site(devices);
    site.cache->Rebuild();
    SetOrgTreeEnvironment(site.cache.get(), site.corvex, 0);
    CWnd parent;
    parent.CreateEx(0, L"Static", L"", WS_POPUP, CRect(0, 0, 300, 700), nullptr, 0);
    CMyTreeCtrl tree;
    tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 300, 700), &parent,
                1001);
    OrgTreeFillOptions options;
    options.tree = &tree;
    CpuPerIteration cpu;
    for (auto _ : state)
        cpu.Run([&] { FillOrganizationTree(options); });
    cpu.Report(state, MemcpySeconds(site.siteBytes));
    state.counters["per_node_us"] = cpu.Median() * 1e6 / Nodes(devices);
    state.counters["items"] = static_cast<double>(tree.GetCount());
    tree.DestroyWindow();
    parent.DestroyWindow();
}
BENCHMARK(DeviceTreeFill)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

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
