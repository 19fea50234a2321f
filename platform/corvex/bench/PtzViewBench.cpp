// The simulator draws a PTZ camera's view for every frame of every open PTZ stream: its cost at a
// small pane and at full HD, next to the test pattern of a fixed channel and memcpy of the frame.
// An electronic zoom draws a region of its source pane stretched over the zoom pane for every
// frame too: its cost at two pane sizes, next to the test pattern at the same sizes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "../sim/PtzChannel.h"
#include "recording/ScaleRegion.h"
#include "recording/TestPattern.h"
#include "video/VideoSurface.h"

namespace {

struct Frame {
    Frame(int width, int height) : pixels(static_cast<std::size_t>(width) * height)
    {
        frame = VideoFrame{pixels.data(), width, height, width, 1, 1920, 1080};
    }
    std::vector<std::uint32_t> pixels;
    VideoFrame frame{};
};

void PtzView(benchmark::State& state)
{
    Frame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    corvex::PtzChannel camera;
    camera.Position(3000, 2000, 2);
    camera.Switch(1, 0, true);
    std::int64_t now = 1700000000000LL;
    for (auto _ : state) {
        camera.Render(f.frame, now);
        now += 40;
        benchmark::DoNotOptimize(f.pixels.data());
    }
}

void TestPattern(benchmark::State& state)
{
    Frame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const recording::PatternLabel label{"Gate camera", "Gate  CH1  main", 3};
    std::int64_t now = 1700000000000LL;
    for (auto _ : state) {
        recording::RenderTestPattern(f.frame, label, now);
        now += 40;
        benchmark::DoNotOptimize(f.pixels.data());
    }
}

void CopyFrame(benchmark::State& state)
{
    Frame from(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Frame to(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        std::memcpy(to.pixels.data(), from.pixels.data(), from.pixels.size() * 4);
        benchmark::DoNotOptimize(to.pixels.data());
    }
}

void ZoomRegion(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    // The source pane as large as the zoom pane; the region its centre quarter.
    Frame source(width, height);
    recording::RenderTestPattern(source.frame, recording::PatternLabel{"Gate camera", "Gate  CH1  main", 3},
                                 1700000000000LL);
    Frame zoom(width, height);
    for (auto _ : state) {
        recording::ScaleRegion(source.frame, width / 4, height / 4, width * 3 / 4, height * 3 / 4, zoom.frame);
        benchmark::DoNotOptimize(zoom.pixels.data());
    }
}

}  // namespace

BENCHMARK(ZoomRegion)->Args({400, 300})->Args({1280, 720});
BENCHMARK(PtzView)->Args({480, 270})->Args({1920, 1080});
BENCHMARK(TestPattern)->Args({480, 270})->Args({1920, 1080})->Args({400, 300})->Args({1280, 720});
BENCHMARK(CopyFrame)->Args({480, 270})->Args({1920, 1080});
