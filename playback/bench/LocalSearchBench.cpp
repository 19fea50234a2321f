// The local-recording page's search over a month of recordings (31 day folders of 2,000 files),
// against a plain walk of the same folders with stat of every entry: the search should cost at
// most about twice the walk. The search runs as the page runs it: on its own thread, its rows
// taken folder by folder by a window's thread as the messages arrive.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "playback/LocalSearchWorker.h"
#include "win/Time.h"
#include "win/User.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDays = 31;
constexpr int kFilesPerDay = 2000;
constexpr UINT kRowsMessage = WM_APP + 29;

std::int64_t LocalMidnight(int year, int month, int day)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_isdst = -1;
    return PlatformMkTime(&fields);
}

// root/admin/202401DD, each with 2,000 recordings of sixteen channels of two devices, named as the
// program names them; made once per run and removed at its end.
class MonthOfRecordings {
public:
    MonthOfRecordings() : root(fs::temp_directory_path() / ("local-search-bench-" + std::to_string(::getpid())))
    {
        fs::remove_all(root);
        for (int day = 1; day <= kDays; ++day) {
            char folder[16];
            std::snprintf(folder, sizeof folder, "202401%02d", day);
            const fs::path dayFolder = root / "admin" / folder;
            fs::create_directories(dayFolder);
            dayFolders.push_back(dayFolder.string());
            for (int i = 0; i < kFilesPerDay; ++i) {
                const int second = i * 43;  // spread over the day
                char name[96];
                std::snprintf(name, sizeof name, "HQ(3)_Gate(100%d)_Door(%d)_%02d%02d%02d.dav", i % 2 + 1, i % 16 + 1,
                              second / 3600, second / 60 % 60, second % 60);
                std::ofstream(dayFolder / name, std::ios::binary) << "recording";
            }
        }
    }
    ~MonthOfRecordings() { fs::remove_all(root); }

    fs::path root;
    std::vector<std::string> dayFolders;
};

MonthOfRecordings& Month()
{
    static MonthOfRecordings month;
    return month;
}

// The reference: every entry of every day folder read and stat-ed, nothing else.
long PlainWalk()
{
    long files = 0;
    for (const std::string& folder : Month().dayFolders) {
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr)
            continue;
        const std::string prefix = folder + "/";
        while (dirent* entry = readdir(dir)) {
            struct stat status;
            if (stat((prefix + entry->d_name).c_str(), &status) == 0 && S_ISREG(status.st_mode))
                ++files;
        }
        closedir(dir);
    }
    return files;
}

double PlainWalkSeconds()
{
    // The best of several walks, so that the ratio compares with a warm cache.
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto from = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PlainWalk());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
    }
    return best;
}

void BM_PlainWalkWithStat(benchmark::State& state)
{
    Month();  // made before the clock runs
    long files = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(files = PlainWalk());
    if (files != kDays * kFilesPerDay)
        state.SkipWithError("the tree is not complete");
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_PlainWalkWithStat)->Unit(benchmark::kMillisecond)->UseRealTime();

LRESULT CALLBACK QuietProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The whole month searched from the organisation's root, as the page searches it: the rows are
// taken on this thread when each folder's message arrives, until the end message.
void BM_LocalSearchOfAMonth(benchmark::State& state)
{
    Month();
    const double walk = PlainWalkSeconds();
    static const ATOM registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &QuietProc;
        wc.lpszClassName = L"LocalSearchBench";
        return RegisterClassW(&wc);
    }();
    (void)registered;
    HWND window =
        CreateWindowExW(0, L"LocalSearchBench", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    tagLocalSearchParams params;
    params.fileType = kLocalRecord;
    params.nodeKind = kLocalNodeAny;
    params.start = LocalMidnight(2024, 1, 1);
    params.end = LocalMidnight(2024, 2, 1) - 1;
    const std::wstring root = Month().root.wstring();

    CLocalSearchWorker worker;
    std::size_t rows = 0;
    int batches = 0;
    double searched = 0;
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        rows = 0;
        batches = 0;
        if (!worker.Start(root, L"admin", params, window, kRowsMessage)) {
            state.SkipWithError("the search did not start");
            break;
        }
        MSG message{};
        while (GetMessageW(&message, window, 0, 0) > 0) {
            if (message.message != kRowsMessage) {
                DispatchMessageW(&message);
                continue;
            }
            rows += worker.TakeRows().size();
            ++batches;
            if (message.wParam == 1)
                break;
        }
        worker.Wait(INFINITE);
        searched += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    }
    DestroyWindow(window);
    if (rows != static_cast<std::size_t>(kDays * kFilesPerDay))
        state.SkipWithError("the search did not find every recording");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows));
    state.counters["batches"] = batches;
    state.counters["plain_walk_ms"] = walk * 1000;
    if (state.iterations() > 0)
        state.counters["times_the_walk"] = searched / static_cast<double>(state.iterations()) / walk;
}
BENCHMARK(BM_LocalSearchOfAMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
