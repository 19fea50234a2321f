// An alarm item posted to the alarm engine until its worker has taken it, against memcpy of the
// item's bytes: a post should wake the worker at once, not at its next cycle.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "alarm/engine/AlarmEngine.h"
#include "alarm/engine/bench/QuietEngineHost.h"

namespace {

int IgnoreReport(int, const void*, int)
{
    return 0;
}

void BM_AlarmEnginePostToTaken(benchmark::State& state)
{
    QuietEngineHost host;
    CAlarmEngine engine(&host);
    const std::string folder = "/tmp/alarm-queue-bench/";
    engine.Start(std::wstring(folder.begin(), folder.end()).c_str(), &IgnoreReport);
    tagAlarmCmd item;
    item.type = ALARM_ITEM_ALARM;
    item.a = ALARM_STATE_STARTED;
    std::strcpy(item.firstText, "1001");
    for (auto _ : state) {
        engine.PostAlarmItem(item);
        while (!engine.PendingAlarmItems().empty()) {
        }
    }
    engine.Stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AlarmEnginePostToTaken)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The reference: copying the same item with memcpy.
void BM_MemcpyAlarmItem(benchmark::State& state)
{
    std::vector<tagAlarmCmd> source(1024);
    std::vector<tagAlarmCmd> target(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(&target[i]), &source[i], sizeof(tagAlarmCmd));
        benchmark::DoNotOptimize(target[i]);
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyAlarmItem);

}  // namespace

BENCHMARK_MAIN();
