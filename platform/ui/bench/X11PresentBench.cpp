// Presenting a full-HD window surface to Xvfb through the X11 backend, as whole frames and as 64
// small dirty rectangles, with MIT-SHM and without. One present is the whole way, as a paint
// goes: the GUI thread's calls around its drawing (the drawing itself is one pixel), the X
// thread's request, and the server having drawn it.
//
// Each present figure carries its ratio to a memcpy of the same number of bytes measured in the
// same run ("x_memcpy"), taken as the fastest of many copies between two buffers that stay in
// the cache: the cheapest a copy of those bytes can be, so the ratio is never flattered.
// "gui_ms" is the part spent in the GUI thread's call. BM_Memcpy and BM_MemcpyCold show a
// whole frame's copy with buffers in the cache and with buffers just pushed out of it.
// Needs Xvfb; reports nothing without it.

#include "automation/XServer.h"
#include "backend/Backend.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 4;

vela::automation::XvfbServer* Server()
{
    static std::unique_ptr<vela::automation::XvfbServer> server = [] {
        auto s = std::make_unique<vela::automation::XvfbServer>();
        if (!s->Start(kWidth, kHeight))
            s.reset();
        return s;
    }();
    return server.get();
}

// The fastest of many memcpys of bytes between two buffers warmed by the first copies, in seconds.
double HotMemcpySeconds(std::size_t bytes)
{
    std::vector<unsigned char> a(bytes, 1), b(bytes);
    double best = 1e9;
    for (int i = 0; i < 50; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<std::uint32_t> a(kWidth * kHeight, 1), b(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(a.size()) * 4);
}
BENCHMARK(BM_Memcpy);

// Frames copied in turn from and to buffers that together are far larger than the caches.
void BM_MemcpyCold(benchmark::State& state)
{
    constexpr int kBuffers = 16;
    std::vector<std::vector<std::uint32_t>> buffers(kBuffers, std::vector<std::uint32_t>(kWidth * kHeight, 1));
    int i = 0;
    for (auto _ : state) {
        std::memcpy(buffers[(i + 1) % kBuffers].data(), buffers[i].data(), kFrameBytes);
        benchmark::DoNotOptimize(buffers[(i + 1) % kBuffers].data());
        i = (i + 2) % kBuffers;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFrameBytes));
}
BENCHMARK(BM_MemcpyCold);

// range(0): 1 = MIT-SHM, 0 = plain XPutImage; range(1): 0 = whole frames, 1 = 64 rectangles.
void BM_X11Present(benchmark::State& state)
{
    auto* server = Server();
    if (!server) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    const bool shm = state.range(0) != 0;
    const bool small = state.range(1) != 0;
    if (shm)
        ::unsetenv("VELA_X11_NO_SHM");
    else
        ::setenv("VELA_X11_NO_SHM", "1", 1);
    auto backend = vela::ui::CreateX11Backend(server->Display().c_str());
    if (!backend) {
        state.SkipWithError("cannot open the display");
        return;
    }
    vela::ui::SetBackend(std::move(backend));
    if (vela::ui::X11UsesSharedMemory() != shm) {
        vela::ui::SetBackend(vela::ui::CreateHeadlessBackend());
        state.SkipWithError("the server offers no MIT-SHM");
        return;
    }
    vela::ui::Surface surface(kWidth, kHeight);
    vela::ui::TopLevelInfo info;
    info.hwnd = reinterpret_cast<HWND>(std::uintptr_t{0x7fff0001});
    info.screenRect = RECT{0, 0, kWidth, kHeight};
    info.visible = true;
    info.captionless = true;
    info.surface = &surface;
    vela::ui::GetBackend().WindowChanged(info);
    // Until the window is mapped and its first frame drawn.
    for (int i = 0; i < 200 && vela::ui::X11WindowOf(info.hwnd) == 0; ++i)
        vela::ui::X11Flush();
    for (int i = 0; i < 20; ++i)
        vela::ui::X11Flush();
    surface.Fill(0xFF336699u);
    const std::size_t bytesPerPresent = small ? std::size_t{64} * 32 * 32 * 4 : kFrameBytes;
    std::uint32_t colour = 0;
    double guiSeconds = 0;
    double presentSeconds = 0;
    auto paint = [&](const RECT& r) {
        auto& backend = vela::ui::GetBackend();
        backend.WindowDrawing(info.hwnd, surface, r);
        surface.At(r.left, r.top) = 0xFF000000u | (colour += 0x010203u);
        backend.WindowPixelsChanged(info, r);
        backend.WindowDrawn(info.hwnd);
    };
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (small) {
            for (int r = 0; r < 64; ++r) {
                const int x = (r % 8) * 240;
                const int y = (r / 8) * 135;
                paint(RECT{x, y, x + 32, y + 32});
            }
        } else {
            paint(RECT{0, 0, kWidth, kHeight});
        }
        guiSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        vela::ui::X11Flush();
        presentSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    vela::ui::GetBackend().WindowDestroyed(info.hwnd);
    vela::ui::SetBackend(vela::ui::CreateHeadlessBackend());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytesPerPresent));
    const double memcpySeconds = HotMemcpySeconds(bytesPerPresent);
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["memcpy_ms"] = memcpySeconds * 1e3;
    state.counters["gui_ms"] = guiSeconds / iterations * 1e3;
    state.counters["x_memcpy"] = presentSeconds / iterations / memcpySeconds;
}
BENCHMARK(BM_X11Present)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
