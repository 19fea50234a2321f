// Blits and region building at full-HD size, each beside a memcpy of the same bytes measured in
// the same run, so the figures read as ratios.
#include "BenchReference.h"
#include "win/Gdi.h"
#include "win/RegionData.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Bitmap {
    HDC dc;
    HBITMAP bitmap;
    std::uint32_t* bits = nullptr;
    Bitmap(int w, int h)
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        SelectObject(dc, bitmap);
        for (int i = 0; i < w * h; ++i)
            bits[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    }
    ~Bitmap()
    {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

void BM_Memcpy(benchmark::State& state)
{
    std::vector<std::uint32_t> a(kWidth * kHeight, 1), b(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(state.iterations() * a.size() * 4);
}
BENCHMARK(BM_Memcpy);

void BM_BitBltCopy(benchmark::State& state)
{
    Bitmap src(kWidth, kHeight), dst(kWidth, kHeight);
    for (auto _ : state)
        BitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, SRCCOPY);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_BitBltCopy);

// A 960x540 skin image stretched to the full screen.
void BM_StretchBltNearest(benchmark::State& state)
{
    Bitmap src(kWidth / 2, kHeight / 2), dst(kWidth, kHeight);
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    CpuPerIteration cpu;
    for (auto _ : state)
        cpu.Run([&] { StretchBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, kWidth / 2, kHeight / 2, SRCCOPY); });
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
    // Against a memcpy of the destination's pixels.
    cpu.Report(state, MemcpySeconds(std::size_t(kWidth) * kHeight * 4));
}
BENCHMARK(BM_StretchBltNearest);

void BM_StretchBltHalftoneShrink(benchmark::State& state)
{
    Bitmap src(kWidth, kHeight), dst(kWidth / 2, kHeight / 2);
    SetStretchBltMode(dst.dc, HALFTONE);
    CpuPerIteration cpu;
    for (auto _ : state)
        cpu.Run([&] { StretchBlt(dst.dc, 0, 0, kWidth / 2, kHeight / 2, src.dc, 0, 0, kWidth, kHeight, SRCCOPY); });
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
    // Against a memcpy of the source's pixels (8 MB), which the shrink has to read from memory as
    // the copy does; beside it a memcpy of the destination's (2 MB), which stay in the cache from
    // one copy to the next.
    const double source = MemcpySeconds(std::size_t(kWidth) * kHeight * 4);
    cpu.Report(state, source, "source_memcpy");
    const double destination = MemcpySeconds(std::size_t(kWidth / 2) * (kHeight / 2) * 4);
    state.counters["destination_memcpy_ms"] = destination * 1e3;
    state.counters["ratio_to_destination_memcpy"] = destination > 0 ? cpu.Median() / destination : 0;
}
BENCHMARK(BM_StretchBltHalftoneShrink);

void BM_TransparentBlt(benchmark::State& state)
{
    Bitmap src(kWidth, kHeight), dst(kWidth, kHeight);
    for (int i = 0; i < kWidth * kHeight; i += 3)
        src.bits[i] = 0xFFFF00FFu;
    for (auto _ : state)
        TransparentBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, kWidth, kHeight, RGB(255, 0, 255));
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_TransparentBlt);

// A window region from a keyed 800x600 bitmap with rounded, ragged corners and holes scattered
// through it: each row's runs of opaque pixels handed over band by band, as the skin hands them.
void BM_RegionFromKeyedBitmap(benchmark::State& state)
{
    constexpr int w = 800, h = 600;
    std::vector<bool> opaque(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y);
            const bool corner = dx < 40 && dy < 40 && (40 - dx) * (40 - dx) + (40 - dy) * (40 - dy) > 1600;
            const bool notch = (y / 7 + x / 13) % 17 == 0; // holes scattered through the picture
            opaque[y * w + x] = !corner && !notch;
        }
    std::size_t runs = 0;
    CpuPerIteration cpu;
    for (auto _ : state)
        cpu.Run([&] {
            std::vector<RECT> rects;
            for (int y = 0; y < h; ++y) {
                int x = 0;
                while (x < w) {
                    while (x < w && !opaque[y * w + x])
                        ++x;
                    const int left = x;
                    while (x < w && opaque[y * w + x])
                        ++x;
                    if (x > left)
                        rects.push_back(RECT{left, y, x, y + 1});
                }
            }
            std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
            const RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects.size()), 0, {}};
            std::memcpy(data.data(), &header, sizeof header);
            std::memcpy(data.data() + sizeof header, rects.data(), rects.size() * sizeof(RECT));
            HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                                          reinterpret_cast<const RGNDATA*>(data.data()));
            benchmark::DoNotOptimize(region);
            DeleteObject(region);
            runs = rects.size();
        });
    state.counters["runs"] = static_cast<double>(runs);
    // Against a memcpy of a full-HD picture.
    cpu.Report(state, MemcpySeconds(std::size_t(kWidth) * kHeight * 4));
}
BENCHMARK(BM_RegionFromKeyedBitmap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
