#include "DisplayFileLog.h"

#include "win/Utf.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace {

// Display files are read again on every repaint: the same damage is told only once.
void LogOnce(const std::wstring& line)
{
    static std::mutex lock;
    static std::set<std::wstring> told; // guarded by lock
    {
        std::lock_guard guard(lock);
        if (!told.insert(line).second)
            return;
    }
    std::fprintf(stderr, "OVS200: %s\n", WideToUtf8(line).c_str());
    std::fflush(stderr);
}

} // namespace

void LogUnreadableDisplayFile(const CString& path)
{
    LogOnce(L"cannot read " + std::wstring(path.GetString()));
}

void LogUnparsableDisplayKey(const CString& path, const CString& key)
{
    LogOnce(L"cannot parse " + std::wstring(key.GetString()) + L" in " + std::wstring(path.GetString()));
}
