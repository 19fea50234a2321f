/*
 * Measures the wall time a record takes through the event queue while four threads push and the
 * benchmark's own thread drains, and sets it against a plain memcpy of the same record type. Each
 * iteration builds a fresh window and thread set, and a shared counter, raised by the window's
 * handler, tells the draining loop when to stop. A second benchmark times the memcpy alone.
 */
#include "BenchReference.h"
#include "corvex/LogicCommand.h"
#include "MsgWnd.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Reset in each iteration before the producers start; a later reset could lose records already
// counted.
std::atomic<long> dispatched{0};

void CountRecord(LogicCommand&)
{
    // Relaxed order is enough, as only the number matters and no other data is read on the
    // strength of it.
    dispatched.fetch_add(1, std::memory_order_relaxed);
}

// Four producer threads push; the calling thread drains as the timer would.
void BM_EventQueuePushFourDrainOne(benchmark::State& state)
{
    constexpr int kProducers = 4;
    const int perProducer = static_cast<int>(state.range(0));
    std::vector<double> perRecord;
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        CMsgWnd window(CountRecord);
        dispatched = 0;
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p)
            producers.emplace_back([&window, perProducer, p] {
                LogicCommand record = MakeLogicCommand(LOGIC_CMD_DEVICE_STATE);
                record.channel = p;
                for (int i = 0; i < perProducer; ++i) {
                    record.value = i;
                    window.PushMessage(record);
                }
            });
        const long total = static_cast<long>(kProducers) * perProducer;
        // Ends only when every pushed record has been dispatched, so the queue must not drop or
        // merge these records.
        while (dispatched.load(std::memory_order_relaxed) < total)
            window.OnTimer(kMsgWndDrainTimer);
        // The threads hold a reference to the window, so they must end before it goes out of scope
        // with the iteration.
        for (auto& thread : producers)
            thread.join();
        // The time includes making the window and starting and joining the threads. With 25000 per
        // producer, 10 ms over 100000 records is 100 ns each.
        perRecord.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count() /
                            (static_cast<double>(kProducers) * perProducer));
    }
    // Against copying the same records one by one with memcpy, on one thread.
    std::vector<LogicCommand> source(1024, MakeLogicCommand(LOGIC_CMD_DEVICE_STATE)), target(1024);
    const double copy = MedianThreadCpuSeconds([&] {
                            for (std::size_t i = 0; i < source.size(); ++i) {
                                std::memcpy(&target[i], &source[i], sizeof(LogicCommand));
                                benchmark::DoNotOptimize(target[i]);
                            }
                        }) /
                        static_cast<double>(source.size());
    // Sorting serves the median and the spread: of five runs, index 2 is the median, and the last
    // over the first is the spread.
    std::sort(perRecord.begin(), perRecord.end());
    const double median = perRecord[perRecord.size() / 2];
    state.counters["ns_per_record"] = median * 1e9;
    state.counters["memcpy_ns"] = copy * 1e9;
    state.counters["ratio"] = copy > 0 ? median / copy : 0;
    state.counters["spread"] = perRecord.front() > 0 ? perRecord.back() / perRecord.front() : 0;
    state.SetItemsProcessed(state.iterations() * kProducers * perProducer);
    state.SetBytesProcessed(state.iterations() * kProducers * perProducer * static_cast<long>(sizeof(LogicCommand)));
}
// Real time, because the calling thread's CPU time would leave out the producers' work.
BENCHMARK(BM_EventQueuePushFourDrainOne)->Arg(25000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The reference: copying the same records with memcpy.
void BM_MemcpyLogicCommand(benchmark::State& state)
{
    std::vector<LogicCommand> source(1024, MakeLogicCommand(LOGIC_CMD_DEVICE_STATE));
    std::vector<LogicCommand> target(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        std::memcpy(&target[i], &source[i], sizeof(LogicCommand));
        benchmark::DoNotOptimize(target[i]);
        // Wraps 1023 to 0; the mask works because the buffers hold 1024 records, a power of two.
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<long>(sizeof(LogicCommand)));
}
BENCHMARK(BM_MemcpyLogicCommand);

} // namespace

BENCHMARK_MAIN();
