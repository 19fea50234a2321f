// Presenting a full-HD window surface to Xvfb through the X11 backend, as whole frames and as 64
// small dirty rectangles, with MIT-SHM and without, beside a memcpy of the same bytes in the same
// run. One present is the whole way: the GUI thread's copy, the X thread's request, and the
// server having drawn it. Needs Xvfb; reports nothing without it.

#include "automation/XServer.h"
#include "backend/Backend.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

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
    std::uint32_t colour = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        surface.At(0, 0) = 0xFF000000u | (colour += 0x010203u); // the pixels are painted before, not timed here
        if (small) {
            for (int r = 0; r < 64; ++r) {
                const int x = (r % 8) * 240;
                const int y = (r / 8) * 135;
                vela::ui::GetBackend().WindowPixelsChanged(info, RECT{x, y, x + 32, y + 32});
            }
            bytes += 64 * 32 * 32 * 4;
        } else {
            vela::ui::GetBackend().WindowPixelsChanged(info, RECT{0, 0, kWidth, kHeight});
            bytes += static_cast<std::int64_t>(kWidth) * kHeight * 4;
        }
        vela::ui::X11Flush();
    }
    state.SetBytesProcessed(bytes);
    vela::ui::GetBackend().WindowDestroyed(info.hwnd);
    vela::ui::SetBackend(vela::ui::CreateHeadlessBackend());
}
BENCHMARK(BM_X11Present)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
