/*
 * Prepares the folders and names under which clips and snapshots are saved. Folders are made level
 * by level from the root down, names are put together from the organisation's records, and the
 * finished path is turned into bytes for a request. Failures come back as false or an empty
 * string, which callers must check before using the result.
 */
#include "PlaybackFiles.h"

#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/OrganizationCache.h"
#include "model/SafeFileName.h"
#include "win/Files.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <cstring>

namespace {

constexpr std::size_t kRequestPathField = 1024;

// The field may be full without a terminator, so its length is bounded by size before the UTF-8
// text is widened.
CString SafeField(const char* field, std::size_t size)
{
    return SafeFileNamePart(CString(Utf8ToWide(std::string_view(field, strnlen(field, size))).c_str()));
}

}  // namespace

bool PlaybackFolderReady(const CString& path)
{
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return true;
    // Makes only the last level of the path, so the parent must exist; a file of the same name
    // makes it fail.
    return CreateDirectoryW(path, nullptr) != 0;
}

bool PreparePlaybackDayFolder(const CString& root, const CString& user, std::time_t now, CString& dayFolder)
{
    std::tm local{};
    if (root.IsEmpty() || !PlatformLocalTime(now, &local))
        return false;
    CString day;
    day.Format(L"%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const CString userFolder = root + L"\\" + SafeFileNamePart(user);
    dayFolder = userFolder + L"\\" + day;
    // The order matters: each folder is the parent of the next, and the first failure stops the
    // rest.
    return PlaybackFolderReady(root) && PlaybackFolderReady(userFolder) && PlaybackFolderReady(dayFolder);
}

CString PlaybackFileName(COrganizationCache& cache, const char* deviceId, int channel, std::time_t now,
                         const wchar_t* extension)
{
    CFLDevice* device = cache.FindDevice(deviceId);
    if (device == nullptr)
        return CString();
    auto* department = dynamic_cast<CFLDepartment*>(cache.GetParentNode(device));
    if (department == nullptr)
        return CString();
    CString picture;
    if (device->IsCamera()) {
        picture = SafeField(device->name, sizeof device->name) + L"(0)";
    } else {
        CFLChannel* node = cache.FindDeviceChannel(device, channel);
        if (node == nullptr)
            return CString();
        picture.Format(L"%s(%d)", SafeField(node->name, sizeof node->name).GetString(), node->number);
    }
    std::tm local{};
    PlatformLocalTime(now, &local);
    CString name;
    // At 09:05:07 the time part reads 090507, the two-digit fields keeping names of one day in
    // time order.
    name.Format(L"%s(%d)_%s(%s)_%s_%02d%02d%02d%s", SafeField(department->name, sizeof department->name).GetString(),
                department->departmentId, SafeField(device->name, sizeof device->name).GetString(),
                SafeField(device->deviceId, sizeof device->deviceId).GetString(), picture.GetString(), local.tm_hour,
                local.tm_min, local.tm_sec, extension);
    return name;
}

std::string RequestPath(const CString& path)
{
    std::string bytes = WideToUtf8(path.GetString());
    // Strictly less leaves room for the terminator: 1023 bytes pass, 1024 give an empty string.
    return bytes.size() < kRequestPathField ? bytes : std::string();
}
