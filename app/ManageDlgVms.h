#pragma once
// The VMS servers the main dialog keeps logged in: the list under its lock, the 120-second login
// pass, the logout at the end, and the disconnect callback that lets the next pass log in again.

#include <cstdint>
#include <vector>

#include "tvwall/VmsPlanFiles.h"
#include "win/Sync.h"

class VmsServerList {
public:
    VmsServerList() { InitializeCriticalSection(&lock); }
    ~VmsServerList() { DeleteCriticalSection(&lock); }

    CRITICAL_SECTION lock;
    std::vector<tagVmsServer> servers;  // guarded by lock
};

VmsServerList& GetVmsServerList();
// Logs every server without a login in and registers the callbacks; 1.
int RetryVmsLogins();
// Logs out every server with a login, under the list's lock.
void LogoutVmsServers();
