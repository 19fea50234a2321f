/*
 * Turns the growth of the system's idle counter between two calls into a CPU percentage and keeps
 * a history of the results. SampleCpuUsage leaves its figure in the shared state and PushCpuSample
 * copies it from there, so sampling comes first; after a failed sample the push repeats the
 * previous figure.
 */
#include "CpuSampler.h"

#include <algorithm>

#include <cstring>

int SampleCpuUsage(CpuUsageState& state)
{
    if (state.query == nullptr)
        return -1;
    SYSTEM_BASIC_INFORMATION basic;
    SYSTEM_TIMEOFDAY_INFORMATION timeOfDay;
    SYSTEM_PERFORMANCE_INFORMATION performance;
    std::memset(&basic, 0, sizeof(basic));
    std::memset(&timeOfDay, 0, sizeof(timeOfDay));
    std::memset(&performance, 0, sizeof(performance));
    if (state.processors == 0) {
        if (state.query(SystemBasicInformation, &basic, sizeof(basic), nullptr) != STATUS_SUCCESS)
            return -1;
        state.processors = static_cast<unsigned char>(basic.NumberOfProcessors);
    }
    if (state.query(SystemTimeOfDayInformation, &timeOfDay, sizeof(timeOfDay), nullptr) != STATUS_SUCCESS ||
        state.query(SystemPerformanceInformation, &performance, sizeof(performance), nullptr) != STATUS_SUCCESS)
        return -1;

    const std::int64_t idleTime = performance.IdleTime;
    const std::int64_t systemTime = timeOfDay.CurrentTime;
    const int processors = state.processors;
    // Zero means no baseline yet, so there is no interval to measure and latestUsage stays as it
    // was.
    if (state.previousIdle != 0) {
        const double elapsed = static_cast<double>(systemTime - state.previousTime);
        // Idle time is summed over the processors: with 4 of them, 30 idle units in 10 elapsed
        // give 3.0, then 100 - 75 + 0.5, cut to 25.
        const double idle = elapsed != 0 ? static_cast<double>(idleTime - state.previousIdle) / elapsed : 0.0;
        // Idle and clock counters tick at different rates, so over a short interval idle can
        // exceed the elapsed time; the meter shows a percentage.
        if (processors != 0)
            state.latestUsage =
                static_cast<int>(std::clamp(100.0 - idle * 100.0 / processors + 0.5, 0.0, 100.0));
    }
    state.previousIdle = idleTime;
    state.previousTime = systemTime;
    return 0;
}

void PushCpuSample(CpuUsageState& state)
{
    if (state.sampleCount < kCpuSampleCount) {
        state.samples[state.sampleCount++] = state.latestUsage;
        return;
    }
    // Once full, the oldest sample drops out and the rest move down, keeping the order oldest
    // first.
    for (int i = 1; i < kCpuSampleCount; ++i)
        state.samples[i - 1] = state.samples[i];
    state.samples[kCpuSampleCount - 1] = state.latestUsage;
}
