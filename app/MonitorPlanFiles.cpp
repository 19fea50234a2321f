#include "MonitorPlanFiles.h"

#include "users/LocalConfig.h"

#include "model/XMLMonitorScheme.h"

#include "win/Files.h"
#include "win/WholeFile.h"

#include <cstdio>
#include <cstring>
#include <string>

const char kEmptyMonitorScheme[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MonitorScheme>\r\n</MonitorScheme>";

namespace {

// Tried after "<path>.bad": a bound, so that a folder full of old copies cannot stall a load.
constexpr int kAsideNumbers = 999;

bool PlanFileExists(const CString& path)
{
    return _waccess(path.GetString(), 0) == 0;
}

// Creates or empties the file and writes the empty document; false when it cannot be written.
bool WriteEmptyDocument(const CString& path)
{
    return WriteWholeFile(path.GetString(), kEmptyMonitorScheme);
}

}  // namespace

CString MonitorPlanPath(const CString& programFolder, const CString& server, const CString& user)
{
    return programFolder + L".\\" + SafeFileNamePart(server) + L"_" + SafeFileNamePart(user) + L".vplan";
}

CString MonitorStateFolder(const CString& programFolder)
{
    return programFolder + L"\\MonitorState";
}

CString MonitorStatePath(const CString& programFolder, const CString& server, const CString& user, bool withUser)
{
    CString name = L"\\" + SafeFileNamePart(server);
    if (withUser)
        name += L"_" + SafeFileNamePart(user);
    return MonitorStateFolder(programFolder) + name + L".velaMonitor";
}

CString AsideFileName(const CString& path)
{
    CString candidate = path + L".bad";
    for (int number = 2; PlanFileExists(candidate); ++number) {
        if (number > kAsideNumbers)
            return CString();
        candidate.Format(L"%s.bad%d", path.GetString(), number);
    }
    return candidate;
}

int LoadMonitorSchemeOrEmpty(XMLMonitorScheme& scheme, const CString& path)
{
    const int result = scheme.LoadFile(NativePath(path.GetString()).c_str());
    if (result >= 0)
        return result;
    if (PlanFileExists(path)) {
        // Writing over a file that could not be kept aside would lose it for good.
        const CString aside = AsideFileName(path);
        if (aside.IsEmpty() || !MoveFileW(path.GetString(), aside.GetString()))
            return result;
    }
    WriteEmptyDocument(path);
    return result;
}

int SaveMonitorScheme(XMLMonitorScheme& scheme, const CString& path)
{
    return scheme.SaveFile(NativePath(path.GetString()).c_str());
}
