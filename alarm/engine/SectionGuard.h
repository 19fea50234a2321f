#pragma once
// Holds one of the engine's critical sections for a scope.

#include "win/Sync.h"

class SectionGuard {
public:
    explicit SectionGuard(CRITICAL_SECTION& section) : section(section) { EnterCriticalSection(&section); }
    ~SectionGuard() { LeaveCriticalSection(&section); }
    SectionGuard(const SectionGuard&) = delete;
    SectionGuard& operator=(const SectionGuard&) = delete;

private:
    CRITICAL_SECTION& section;
};
