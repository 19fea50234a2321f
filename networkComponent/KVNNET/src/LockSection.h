#pragma once
// The critical section that guards the logger and every table of the dispatcher. Deleting it twice
// is harmless, so an owner may delete it early and again in its destructor.

#include "win/Sync.h"

class CLockSection {
public:
    CLockSection();
    ~CLockSection();
    CLockSection(const CLockSection&) = delete;
    CLockSection& operator=(const CLockSection&) = delete;

    void Enter();
    void Leave();
    void Delete();

private:
    CRITICAL_SECTION section{};
    bool deleted = false;
};

// Holds a CLockSection for one scope.
class CLockGuard {
public:
    explicit CLockGuard(CLockSection& lock) : lock(lock) { lock.Enter(); }
    ~CLockGuard() { lock.Leave(); }
    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;

private:
    CLockSection& lock;
};
