#pragma once
// How the program's heaps grow, set once at its start before any other thread runs.

#include <cstddef>

// The window thread's heap: the start's own allocations before the main window is painted come to
// about four megabytes.
inline constexpr std::size_t kStartHeapBytes = 4u << 20;

// Heaps grow in large steps and large blocks come from them (see the .cpp), and the next
// startHeapBytes of the calling thread's heap are put in by one call.
void SetUpProgramHeaps(std::size_t startHeapBytes = kStartHeapBytes);
