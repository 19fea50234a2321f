/*
 * Wraps a critical section whose deletion is guarded by a flag, and a guard whose own flag lets
 * Lock and Unlock be repeated without entering or leaving twice.
 */
#include "model/LockSection.h"

CLockSection::CLockSection() : deleted(0)
{
    InitializeCriticalSection(&section);
}

CLockSection::~CLockSection()
{
    Teardown();
}

void CLockSection::Enter()
{
    EnterCriticalSection(&section);
}

void CLockSection::Leave()
{
    LeaveCriticalSection(&section);
}

bool CLockSection::TryEnter()
{
    return TryEnterCriticalSection(&section) != FALSE;
}

void CLockSection::Teardown()
{
    // The destructor comes here too, after any earlier explicit teardown.
    if (deleted != 0)
        return;
    deleted = 1;
    DeleteCriticalSection(&section);
}

CLockGuard::CLockGuard(CLockSection& section) : section(&section), held(1)
{
    section.Enter();
}

CLockGuard::~CLockGuard()
{
    Unlock();
}

void CLockGuard::Lock()
{
    if (held != 0)
        return;
    held = 1;
    section->Enter();
}

void CLockGuard::Unlock()
{
    if (held == 0)
        return;
    held = 0;
    section->Leave();
}
