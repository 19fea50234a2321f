#pragma once
// The machine's CPU usage, sampled once a second from the system's idle counter, and the list of
// the last 23 samples the toolbar's meter shows.

#include "win/System.h"

#include <cstdint>

constexpr int kCpuSampleCount = 23;

struct CpuUsageState {
    PFN_NtQuerySystemInformation query = nullptr;  // set by the main working dialog
    int latestUsage = 0;                           // whole percent
    int processors = 0;                            // asked until known, then kept
    std::int64_t previousIdle = 0;
    std::int64_t previousTime = 0;
    int samples[kCpuSampleCount] = {};             // oldest first
    int sampleCount = 0;
};

// 0 on success, -1 without the entry point or when a query fails (the previous values stay).
// The first sample only sets the baseline. The processor count is asked once: the system finds it
// by reading files, which cost the idle program more than the rest of the sample.
int SampleCpuUsage(CpuUsageState& state);
void PushCpuSample(CpuUsageState& state);
