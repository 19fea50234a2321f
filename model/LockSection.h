#pragma once
// An owned critical section that may be torn down more than once, and a scoped holder of it that
// can leave the section early (to call out of it) and take it again.

#include <cstdint>

#include "win/Sync.h"

class CLockSection {
public:
    CLockSection();
    ~CLockSection();
    CLockSection(const CLockSection&) = delete;
    CLockSection& operator=(const CLockSection&) = delete;

    void Enter();
    void Leave();
    bool TryEnter();
    // Deletes the critical section the first time; later calls do nothing.
    void Teardown();
    bool IsDeleted() const { return deleted != 0; }

private:
    CRITICAL_SECTION section;
    std::int32_t deleted;
};

class CLockGuard {
public:
    explicit CLockGuard(CLockSection& section);
    ~CLockGuard();
    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;

    void Lock();
    void Unlock();
    bool IsHeld() const { return held != 0; }

private:
    CLockSection* section;
    std::uint8_t held;
};
