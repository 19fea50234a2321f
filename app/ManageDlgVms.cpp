/*
 * Keeps the entries of one shared server list logged in. RetryVmsLogins tries the entries without
 * a positive login id, while LogoutVmsServers and the disconnect callback set an id back to 0,
 * which makes that entry due again on the next pass. All three hold the list's lock while they
 * walk it.
 */
#include "ManageDlgVms.h"

#include <cstdio>
#include <cstring>

#include "ManageDlg.h"
#include "orbinet/Orbinet.h"

namespace {

void IgnoreVmsMessage(int, int, const char*, int, void*) {}

}  // namespace

VmsServerList& GetVmsServerList()
{
    static VmsServerList list;
    return list;
}

int RetryVmsLogins()
{
    VmsServerList& list = GetVmsServerList();
    EnterCriticalSection(&list.lock);
    for (tagVmsServer& server : list.servers) {
        if (server.loginId > 0)
            continue;
        int value = 0;
        // The port is cut to 16 bits here and in VmsDisconnectCallback alike, so a stored 65537
        // logs in as 1 and still matches there.
        const int id = VMSNET_Login(server.ip, static_cast<unsigned short>(server.port & 0xFFFF), &value);
        if (id < 0)
            continue;
        server.loginId = id;
        server.number1 = value;
        VMSNET_SetDisconnectCallback(id, &VmsDisconnectCallback, nullptr);
        VMSNET_SetMessageCallback(id, &IgnoreVmsMessage, nullptr);
    }
    LeaveCriticalSection(&list.lock);
    return 1;
}

void LogoutVmsServers()
{
    VmsServerList& list = GetVmsServerList();
    EnterCriticalSection(&list.lock);
    for (tagVmsServer& server : list.servers)
        if (server.loginId > 0) {
            VMSNET_Logout(server.loginId);
            server.loginId = 0;
        }
    LeaveCriticalSection(&list.lock);
}

void VmsDisconnectCallback(int loginId, const char* serverAddress, unsigned short port, void*)
{
    std::printf("\n %s:%d disconnect, loginId = %d", serverAddress != nullptr ? serverAddress : "", port, loginId);
    if (serverAddress == nullptr)
        return;
    VmsServerList& list = GetVmsServerList();
    EnterCriticalSection(&list.lock);
    // The login id must match too, so a late report about an earlier login leaves a renewed one
    // alone.
    for (tagVmsServer& server : list.servers)
        if (std::strncmp(server.ip, serverAddress, sizeof server.ip) == 0 &&
            static_cast<unsigned short>(server.port) == port && server.loginId == loginId) {
            server.loginId = 0;
            break;
        }
    LeaveCriticalSection(&list.lock);
}
