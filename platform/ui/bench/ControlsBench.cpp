// Tree views of ten thousand items: inserting them (with the window shown, painting between
// batches) and scrolling through them a page at a time with every page painted. Each runs at
// 1,000, 10,000 and 40,000 items: insertion must keep the same rate per item and a painted page
// the same time whatever the size of the tree. The list-box figures are the same filling in a
// control that keeps a plain array.
#include "win/Controls.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kItems = 10000;

void PumpAll()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

struct Host {
    HWND top = nullptr;
    Host()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"BenchHost";
        RegisterClassW(&wc);
        top = CreateWindowExW(0, L"BenchHost", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 700, nullptr,
            nullptr, nullptr, nullptr);
    }
    ~Host() { DestroyWindow(top); }
};

HTREEITEM Insert(HWND tree, HTREEITEM parent, const wchar_t* text)
{
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(text);
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

HWND MakeTree(HWND parent)
{
    return CreateWindowExW(0, WC_TREEVIEW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
        TVS_LINESATROOT, 0, 0, 380, 660, parent, nullptr, nullptr, nullptr);
}

// Organisations of devices of channels, as the program's device tree holds them: items / 20
// devices of 19 channels each, ten organisations.
void FillTree(HWND tree, int items)
{
    const std::wstring channel = L"Channel 01 - entrance camera";
    const int devices = items / 200;
    for (int org = 0; org < 10; ++org) {
        HTREEITEM o = Insert(tree, TVI_ROOT, L"Organisation");
        for (int dev = 0; dev < devices; ++dev) {
            HTREEITEM d = Insert(tree, o, L"Recorder 192.168.1.100");
            for (int ch = 0; ch < 19; ++ch)
                Insert(tree, d, channel.c_str());
            SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(d));
        }
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(o));
        PumpAll();
    }
}

void BM_TreeInsert(benchmark::State& state)
{
    Host host;
    const int items = static_cast<int>(state.range(0));
    for (auto _ : state) {
        HWND tree = MakeTree(host.top);
        FillTree(tree, items);
        benchmark::DoNotOptimize(SendMessageW(tree, TVM_GETCOUNT, 0, 0));
        state.PauseTiming();
        DestroyWindow(tree);
        PumpAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_TreeInsert)->Arg(1000)->Arg(kItems)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_TreeScrollPagePainted(benchmark::State& state)
{
    Host host;
    HWND tree = MakeTree(host.top);
    FillTree(tree, static_cast<int>(state.range(0)));
    PumpAll();
    long long pages = 0;
    for (auto _ : state) {
        SendMessageW(tree, WM_VSCROLL, SB_PAGEDOWN, 0);
        UpdateWindow(tree);
        if (++pages % 400 == 0)
            SendMessageW(tree, WM_VSCROLL, SB_TOP, 0);
    }
    state.SetItemsProcessed(state.iterations());
    DestroyWindow(tree);
}
BENCHMARK(BM_TreeScrollPagePainted)->Arg(1000)->Arg(kItems)->Arg(40000)->Unit(benchmark::kMicrosecond);

void BM_TreeJumpToEndPainted(benchmark::State& state)
{
    Host host;
    HWND tree = MakeTree(host.top);
    FillTree(tree, static_cast<int>(state.range(0)));
    PumpAll();
    bool end = false;
    for (auto _ : state) {
        SendMessageW(tree, WM_VSCROLL, end ? SB_TOP : SB_BOTTOM, 0);
        UpdateWindow(tree);
        end = !end;
    }
    DestroyWindow(tree);
}
BENCHMARK(BM_TreeJumpToEndPainted)->Arg(1000)->Arg(kItems)->Arg(40000)->Unit(benchmark::kMicrosecond);

void BM_ListBoxAdd10000(benchmark::State& state)
{
    Host host;
    for (auto _ : state) {
        HWND list = CreateWindowExW(0, WC_LISTBOX, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 380, 660, host.top,
            nullptr, nullptr, nullptr);
        for (int i = 0; i < kItems; ++i)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Channel 01 - entrance camera"));
        PumpAll();
        state.PauseTiming();
        DestroyWindow(list);
        PumpAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ListBoxAdd10000)->Unit(benchmark::kMillisecond);

} // namespace
