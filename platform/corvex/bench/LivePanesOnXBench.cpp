// Live video on the screen: the video grid control of sixteen panes filling a full-HD window on
// Xvfb through the X11 backend, each pane playing a channel of the simulated site at 25 frames a
// second, the GUI thread pumping its messages as the program does (frames announced, panes painted,
// the window presented). The figure is the process's CPU per pane-second of video, against memcpy
// of the pane's pixels 25 times, so the ratio reads as "copies of the grid per frame".
// Needs Xvfb; reports nothing without it.

#include "SiteBench.h"

#include "PaneluxControl.h"
#include "automation/XServer.h"
#include "backend/Backend.h"
#include "corvex/CorvexSimulator.h"
#include "win/Sync.h"
#include "win/User.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kPanes = 16;

// Handles the GUI thread's messages for the given real time.
void PumpFor(std::chrono::duration<double> span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void LivePanesOnX(benchmark::State& state)
{
    vela::automation::XvfbServer server;
    if (!vela::automation::XvfbServer::Available() || !server.Start(kScreenWidth, kScreenHeight)) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    auto backend = vela::ui::CreateX11Backend(server.Display().c_str());
    if (!backend) {
        state.SkipWithError("cannot open the display");
        return;
    }
    vela::ui::SetBackend(std::move(backend));

    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("corvex-x-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const char* name : {"Site.xml", "Users.xml"})
        std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/" + name, folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder / "Simulator.ini") << "[Site]\nLively=0\nLoginDelay=0\nConnectDelay=0\nFrameRate=25\n";

    HWND host = CreateWindowExW(0, L"STATIC", L"live panes", WS_POPUP | WS_VISIBLE, 0, 0, kScreenWidth, kScreenHeight,
                                nullptr, nullptr, nullptr, nullptr);
    auto control = panelux::PaneluxControl::Create(host, RECT{0, 0, kScreenWidth, kScreenHeight}, 1001);
    control->Init(L"");
    control->SetSplitCount(kPanes);
    PumpFor(std::chrono::milliseconds(300));

    ICorvex* corvex = CreateCorvex();
    LogInAsAdministrator(corvex, folder.string());
    PumpFor(std::chrono::milliseconds(50));
    // Every channel of the NVR, one a pane.
    for (int i = 0; i < kPanes; ++i) {
        LogicCommand open = MakeLogicCommand(LOGIC_CMD_OPEN_VIDEO);
        open.kind = 1;
        open.value = control->GetWindowHandle(i);
        open.channel = i;
        std::strncpy(open.deviceId, "1002", sizeof open.deviceId - 1);
        corvex->PostCommand(&open);
    }
    // Until every pane has had frames, at most five seconds.
    const auto playing = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (CorvexFramesRendered(corvex) < 4 * kPanes && std::chrono::steady_clock::now() < playing)
        PumpFor(std::chrono::milliseconds(50));
    PumpFor(std::chrono::milliseconds(300));

    RECT pane{};
    GetClientRect(WindowFromId(control->GetWindowHandle(0)), &pane);
    double cpuPerPaneSecond = 0;
    double framesPerSecond = 0;
    for (auto _ : state) {
        const std::uint64_t framesBefore = CorvexFramesRendered(corvex);
        const double cpuBefore = ProcessCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        PumpFor(std::chrono::seconds(2));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        cpuPerPaneSecond = (ProcessCpuSeconds() - cpuBefore) / wall / kPanes;
        framesPerSecond = static_cast<double>(CorvexFramesRendered(corvex) - framesBefore) / wall;
        state.SetIterationTime(wall);
    }
    DeleteCorvex(corvex);
    control.reset();
    DestroyWindow(host);
    vela::ui::SetBackend(vela::ui::CreateHeadlessBackend());
    std::filesystem::remove_all(folder);

    // One pane-second: its pixels copied 25 times, on this thread's clock (the process's would count
    // the X connection's thread too).
    const std::size_t paneBytes = static_cast<std::size_t>(pane.right) * static_cast<std::size_t>(pane.bottom) * 4;
    std::vector<char> from(paneBytes, 1), to(paneBytes);
    const double copyPerPaneSecond = MedianThreadCpuSeconds([&] {
        for (int frame = 0; frame < 25; ++frame) {
            std::memcpy(to.data(), from.data(), paneBytes);
            benchmark::DoNotOptimize(to.data());
        }
    });
    state.counters["cpu_ms_per_pane_s"] = cpuPerPaneSecond * 1e3;
    state.counters["memcpy_ms_per_pane_s"] = copyPerPaneSecond * 1e3;
    state.counters["ratio_to_memcpy"] = copyPerPaneSecond > 0 ? cpuPerPaneSecond / copyPerPaneSecond : 0;
    state.counters["delivered"] = framesPerSecond / (kPanes * 25.0);
    state.counters["pane_width"] = pane.right;
}

}  // namespace

BENCHMARK(LivePanesOnX)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
