// The application's VMS files: the per-user server list and the TV-wall send records.

#include "VelaVideoMonitorApp.h"

#include "InitLanguage.h"
#include "ManageDlgVms.h"

#include "mfc/Wnd.h"
#include "win/Files.h"
#include "win/Utf.h"

#include <cstdio>
#include <cstring>

// Reads the user's server file and swaps it in for the shared list. The file is read before the
// lock is taken, so other users of the list do not wait for the disk, and a failed read leaves the
// old list and the loaded flag as they were.
void CVelaVideoMonitorApp::LoadVmsServers()
{
    const std::string path =
        VmsUserFilePath(WideToUtf8(PlanFolder().GetString()), WideToUtf8(login.serverAddress.GetString()),
                        WideToUtf8(login.userName.GetString()), ".vVms");
    std::vector<tagVmsServer> read;
    if (ReadVmsServerFile(path, read) != 0)
        return;
    VmsServerList& list = GetVmsServerList();
    EnterCriticalSection(&list.lock);
    // A server that stays in the file keeps its login, so a reload neither logs in twice nor
    // leaves a connection nobody logs out.
    for (tagVmsServer& fresh : read)
        for (const tagVmsServer& old : list.servers)
            if (old.loginId > 0 && std::strncmp(old.ip, fresh.ip, sizeof fresh.ip) == 0 && old.port == fresh.port) {
                // Matched by address and port together: the same address on another port counts as
                // a new server and starts without a login.
                fresh.loginId = old.loginId;
                fresh.number1 = old.number1;
                break;
            }
    list.servers = std::move(read);
    LeaveCriticalSection(&list.lock);
    vmsServersLoaded = 1;
}

int CVelaVideoMonitorApp::SaveVmsPlan(XMLMonitorScheme& plan)
{
    const std::string path =
        VmsUserFilePath(WideToUtf8(PlanFolder().GetString()), WideToUtf8(login.serverAddress.GetString()),
                        WideToUtf8(login.userName.GetString()), ".velaVms");
    // An empty path gives -101, so it takes the same message and return as a failed save.
    const int result = path.empty() ? -101 : plan.SaveFile(NativePath(path.c_str()).c_str());
    if (result < 0) {
        AfxMessageBox(CInitLanguage::GetInstance()->TranslateText(L"failed to save xml!").GetString(), MB_OK);
        return result;
    }
    // Marks the server list as not loaded; LoadVmsServers raises the flag again.
    vmsServersLoaded = 0;
    return result;
}

void CVelaVideoMonitorApp::LoadVmsPlan()
{
    const std::string path =
        VmsUserFilePath(WideToUtf8(PlanFolder().GetString()), WideToUtf8(login.serverAddress.GetString()),
                        WideToUtf8(login.userName.GetString()), ".velaVms");
    // Emptied before the file is looked for, so a user without a file does not keep the sends
    // loaded earlier.
    vmsPlanDocument.ClearSends();
    if (path.empty() || !PathFileExistsA(NativePath(path.c_str()).c_str()))
        return;
    if (vmsPlanDocument.LoadFile(NativePath(path.c_str()).c_str()) < 0) {
        std::fprintf(stderr, "vms plan: %s unreadable (%s), no models\n", path.c_str(), vmsPlanDocument.GetErrorText());
        // A load that fails midway may already have added sends, so they are dropped again.
        vmsPlanDocument.ClearSends();
    }
}
