// The cost of many open streams: every stream draws its test pattern at its pane's size, 25 frames
// a second, for the panes of a full-HD grid of 16, 64 and 100 panes. Reported as CPU seconds per
// second of video (all streams together), next to memcpy of the same pixels as the reference.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "corvex/Corvex.h"
#include "corvex/CorvexSimulator.h"
#include "SiteBench.h"
#include "video/VideoSurface.h"

namespace {

void StreamsOfAGrid(benchmark::State& state)
{
    const int panes = static_cast<int>(state.range(0));
    const int columns = panes == 16 ? 4 : panes == 64 ? 8 : 10;
    const int width = 1920 / columns, height = 1080 / columns;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("corvex-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const char* name : {"Site.xml", "Users.xml"})
        std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/" + name, folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder / "Simulator.ini") << "[Site]\nLively=0\nLoginDelay=0\nConnectDelay=0\nFrameRate=25\n";

    ICorvex* corvex = CreateCorvex();
    LogInAsAdministrator(corvex, folder.string());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    // Every channel of the DVR and the NVR, round and round.
    std::vector<std::pair<const char*, int>> channels;
    for (int c = 0; c < 8; ++c)
        channels.emplace_back("1001", c);
    for (int c = 0; c < 16; ++c)
        channels.emplace_back("1002", c);
    for (int i = 0; i < panes; ++i) {
        const auto& [deviceId, channel] = channels[i % channels.size()];
        OpenPaneStream(corvex, 0x5000 + i, deviceId, channel, i % 2 != 0, width, height);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    double cpuPerVideoSecond = 0;
    double framesPerSecond = 0;
    for (auto _ : state) {
        std::uint64_t framesBefore = CorvexFramesRendered(corvex);
        double cpuBefore = ProcessCpuSeconds();
        auto wallBefore = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        cpuPerVideoSecond = (ProcessCpuSeconds() - cpuBefore) / wall;
        framesPerSecond = static_cast<double>(CorvexFramesRendered(corvex) - framesBefore) / wall;
        state.SetIterationTime(wall);
    }

    // The reference: copying the same pixels, one second of video's worth.
    double copyPerVideoSecond = MemcpySecondsPerVideoSecond(panes, width, height);

    state.counters["cpu_s_per_video_s"] = cpuPerVideoSecond;
    state.counters["frames_per_s"] = framesPerSecond;
    // The share of the frames due (25 a second a pane) that were drawn.
    state.counters["delivered"] = framesPerSecond / (panes * 25.0);
    state.counters["memcpy_s_per_video_s"] = copyPerVideoSecond;
    state.counters["ratio_to_memcpy"] = copyPerVideoSecond > 0 ? cpuPerVideoSecond / copyPerVideoSecond : 0;

    DeleteCorvex(corvex);
    for (int i = 0; i < panes; ++i)
        UnregisterVideoSurface(WindowFromId(0x5000 + i));
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(StreamsOfAGrid)->Arg(16)->Arg(64)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
