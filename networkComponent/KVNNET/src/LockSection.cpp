/*
 * Wraps one critical section from construction to deletion; after Delete, neither Enter nor Leave
 * may be called.
 */
#include "LockSection.h"

CLockSection::CLockSection()
{
    InitializeCriticalSection(&section);
}

CLockSection::~CLockSection()
{
    Delete();
}

void CLockSection::Enter()
{
    EnterCriticalSection(&section);
}

void CLockSection::Leave()
{
    LeaveCriticalSection(&section);
}

void CLockSection::Delete()
{
    if (deleted)
        return;
    DeleteCriticalSection(&section);
    deleted = true;
}
