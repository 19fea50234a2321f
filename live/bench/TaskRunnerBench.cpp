// A request posted to the task runner until its command leaves for the device-logic library,
// against memcpy of the request's bytes: a post should reach the runner at once, not at its next
// tick.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "live/TaskRunner.h"

namespace {

class CountingHost final : public ITaskRunnerHost {
public:
    void PostCommand(const LogicCommand&) override { sent.fetch_add(1, std::memory_order_release); }
    int GetWindowStreams(int, std::vector<LogicStreamInfo>&) override { return -1; }
    std::wstring TranslateText(const wchar_t* key) override { return key; }
    void RebuildRunMenus() override {}

    std::atomic<long> sent{0};
};

void BM_TaskRunnerPostToCommand(benchmark::State& state)
{
    CountingHost host;
    TaskRunner runner(&host);
    runner.Start(nullptr);
    int channel = 0;
    for (auto _ : state) {
        const long before = host.sent.load(std::memory_order_acquire);
        runner.PostStep(MakeTaskRequest(TASK_STEP_SINGLE, TASK_ACTION_OPEN, TASK_SOURCE_OPERATOR, 1, "1001",
                                        channel++ % 16, 0));
        while (host.sent.load(std::memory_order_acquire) == before) {
        }
    }
    runner.Stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TaskRunnerPostToCommand)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The reference: copying the same request with memcpy.
void BM_MemcpyTaskStep(benchmark::State& state)
{
    std::vector<tagTaskStep> source(1024, MakeTaskRequest(TASK_STEP_SINGLE, TASK_ACTION_OPEN, 1, 1, "1001", 0, 0));
    std::vector<tagTaskStep> target(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        std::memcpy(&target[i], &source[i], sizeof(tagTaskStep));
        benchmark::DoNotOptimize(target[i]);
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyTaskStep);

}  // namespace
