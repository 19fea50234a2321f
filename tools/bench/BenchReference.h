#pragma once
// What every benchmark reports beside its own figure: the same clock read around a reference (memcpy
// of the bytes the work moves, as a rule) in the same run, and the ratio of the two. Machines are
// shared and noisy; a ratio holds up where an absolute time does not.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

inline double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The median of several timings of one call, in CPU seconds of the calling thread.
template <class Work>
double MedianThreadCpuSeconds(Work&& work, int runs = 9)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double from = ThreadCpuSeconds();
        work();
        times.push_back(ThreadCpuSeconds() - from);
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<std::size_t>(runs / 2)];
}

// CPU seconds of one memcpy of the bytes, warm.
inline double MemcpySeconds(std::size_t bytes)
{
    std::vector<char> from(bytes, 1), to(bytes, 0);
    std::memcpy(to.data(), from.data(), bytes);
    return MedianThreadCpuSeconds(
        [&] {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
        },
        21);
}

// Times each iteration's work on the thread's CPU clock, for the ratio to a reference.
class CpuPerIteration {
public:
    template <class Work>
    void Run(Work&& work)
    {
        const double from = ThreadCpuSeconds();
        work();
        times_.push_back(ThreadCpuSeconds() - from);
    }
    double Median()
    {
        if (times_.empty())
            return 0;
        std::nth_element(times_.begin(), times_.begin() + times_.size() / 2, times_.end());
        return times_[times_.size() / 2];
    }
    // The counters: the work's median, the reference and their ratio.
    void Report(benchmark::State& state, double referenceSeconds, const char* referenceName = "memcpy")
    {
        const double work = Median();
        state.counters["median_ms"] = work * 1e3;
        state.counters[std::string(referenceName) + "_ms"] = referenceSeconds * 1e3;
        state.counters["ratio"] = referenceSeconds > 0 ? work / referenceSeconds : 0;
    }

private:
    std::vector<double> times_;
};
