/*
 * Measures the fade of a screen snapshot and the progress cells of a list, each beside a reference
 * that does the same amount of plain work. The fade pair shares the bytes made by Snapshot, and
 * the list pair shares the window and rows made by Host and FillRows. Compare each benchmark with
 * its reference, since the absolute times depend on the machine.
 */
#include "FadeWnd.h"
#include "ProcessListCtrl.h"

#include "automation/Automation.h"
#include "mfc/AfxWin.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kFadeWidth = 3840; // two full-HD monitors side by side
constexpr int kFadeHeight = 1080;

std::vector<std::uint8_t> Snapshot()
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kFadeWidth) * kFadeHeight * 4);
    // The product is taken before the shift, so each byte holds bits 13 to 20 of it: varied
    // content, yet the same in every run and in both fade benchmarks.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    return pixels;
}

// One fade step: the untouched snapshot copied, then greyed in place.
void BM_FadeStep(benchmark::State& state)
{
    const std::vector<std::uint8_t> snapshot = Snapshot();
    std::vector<std::uint8_t> picture(snapshot.size());
    int percentage = 10;
    for (auto _ : state) {
        // FadePixels greys in place, so without a fresh copy the second step would start from an
        // already faded picture. The reference times this copy alone.
        std::memcpy(picture.data(), snapshot.data(), snapshot.size());
        FadePixels(picture.data(), picture.size() / 4, percentage);
        benchmark::DoNotOptimize(picture.data());
        // Runs through 10, 20 and so on to 100, then starts again at 10, so the time is an average
        // over ten strengths.
        percentage = percentage == 100 ? 10 : percentage + 10;
    }
    // One step handles 3840 * 1080 * 4 = 16,588,800 bytes.
    state.SetBytesProcessed(state.iterations() * static_cast<long>(snapshot.size()));
}
BENCHMARK(BM_FadeStep)->Unit(benchmark::kMillisecond);

// The reference: memcpy of the same bytes.
void BM_FadeReferenceMemcpy(benchmark::State& state)
{
    const std::vector<std::uint8_t> snapshot = Snapshot();
    std::vector<std::uint8_t> picture(snapshot.size());
    for (auto _ : state) {
        std::memcpy(picture.data(), snapshot.data(), snapshot.size());
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(snapshot.size()));
}
BENCHMARK(BM_FadeReferenceMemcpy)->Unit(benchmark::kMillisecond);

class Host : public CWnd {
public:
    Host()
    {
        CreateEx(0, AfxRegisterWndClass(0), L"Bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0);
    }
    ~Host() override { DestroyWindow(); }
};

// Both list benchmarks get the same four columns and 200 rows, so the kind of list and of update
// makes the difference. Call it once per list, since it also creates the window.
template <class List>
void FillRows(List& list, Host& host, DWORD extraStyle)
{
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | extraStyle, CRect(0, 0, 800, 600), &host, 100);
    for (int c = 0; c < 4; ++c)
        list.InsertColumn(c, L"Column", LVCFMT_LEFT, 150);
    for (int r = 0; r < 200; ++r)
        list.InsertItem(r, (L"Recording " + std::to_wstring(r)).c_str());
}

// 1,000 progress updates on a 200-row list, each painted.
void BM_ProgressListUpdates(benchmark::State& state)
{
    vela::automation::Session ui;
    // Declared before the list, so the list is destroyed first and its parent window is still
    // there.
    Host host;
    CProcessListCtrl list;
    FillRows(list, host, LVS_OWNERDRAWFIXED);
    for (int r = 0; r < 200; ++r)
        list.AddProgressCell(r, 1000000);
    int done = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // Touches the first 20 rows in turn, and the running counter gives a row a new value
            // at each visit: row 0 gets 1, then 21.
            list.UpdateProgressCell(i % 20, ++done % 1000000);
            // Paints at once; otherwise the invalidated areas would gather and many updates would
            // share one paint.
            list.UpdateWindow();
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ProgressListUpdates)->Unit(benchmark::kMillisecond);

// The reference: as many text updates on a plain report list, each painted.
void BM_PlainListTextUpdates(benchmark::State& state)
{
    vela::automation::Session ui;
    Host host;
    CListCtrl list;
    FillRows(list, host, 0);
    int done = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            list.SetItemText(i % 20, 1, std::to_wstring(++done).c_str());
            list.UpdateWindow();
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PlainListTextUpdates)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
