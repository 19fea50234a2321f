#pragma once
// What the benchmarks over the simulated site share, so that every one of them measures its
// reference and logs in the same way: the process's CPU clock, memcpy of the same pixels, and the
// administrator's login over a site folder.

#include "BenchReference.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "corvex/Corvex.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "video/VideoSurface.h"
#include "setvane/AdminStore.h"

// CPU seconds of copying one second of video (25 frames a pane) of 32-bit pixels.
inline double MemcpySecondsPerVideoSecond(int panes, int width, int height)
{
    std::size_t frameBytes = static_cast<std::size_t>(width) * height * 4;
    std::vector<char> from(frameBytes, 1), to(frameBytes);
    double start = ProcessCpuSeconds();
    for (int i = 0; i < panes * 25; ++i) {
        std::memcpy(to.data(), from.data(), frameBytes);
        benchmark::DoNotOptimize(to.data());
    }
    return ProcessCpuSeconds() - start;
}

// Gives the pane of the window id a surface of the size and asks the library to play the channel in it.
inline void OpenPaneStream(ICorvex* corvex, int windowId, const char* deviceId, int channel, bool subStream, int width,
                           int height)
{
    HWND window = WindowFromId(windowId);
    RegisterVideoSurface(window, nullptr);
    SetVideoSurfaceTarget(window, width, height, true);
    LogicCommand open = MakeLogicCommand(LOGIC_CMD_OPEN_VIDEO);
    open.kind = 1;
    open.value = windowId;
    open.channel = channel;
    open.wide32 = subStream ? 1 : 0;
    std::strncpy(open.deviceId, deviceId, sizeof open.deviceId - 1);
    corvex->PostCommand(&open);
}

// Hands the library the administrator's devices of the site folder and logs in; returns once the
// library says it is ready.
inline void LogInAsAdministrator(ICorvex* corvex, const std::string& folder)
{
    setvane::AdminStore store;
    store.Load(folder);
    corvex->SetAdminDataPath(folder.c_str());
    std::vector<const setvane::DeviceInfo*> devices = store.DevicesOf(*store.FindUser("admin"));
    for (std::size_t i = 0; i < devices.size(); ++i) {
        AdminDeviceRecord record;
        setvane::FillDeviceRecord(*devices[i], record);
        corvex->SetDeviceEntry(&record.login, static_cast<int>(i), static_cast<int>(devices.size()) - 1, 0, 0);
    }
    LogicCommand login;
    std::memset(&login, 0, sizeof login);
    login.code = 101;
    std::memcpy(login.secondText, "admin\0admin", 11);
    corvex->PostCommand(&login);
    while (!corvex->IsReady())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
