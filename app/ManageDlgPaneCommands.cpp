// Pane commands of the main grid that act on the selected pane's channel: the snapshot and the
// video-colour dialog.

#include "CoreContext.h"
#include "InitLanguage.h"
#include "ManageDlg.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "devices/DeviceTreeDlg.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/SafeFileName.h"
#include "skin/ColorDlg.h"
#include "win/Files.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <cstring>

namespace {

CString Translate(const wchar_t* key)
{
    return CInitLanguage::GetInstance()->TranslateText(key);
}

// A name field of an organisation node, in the ANSI code page.
CString FieldName(const char* field, std::size_t size)
{
    return CString(Utf8ToWide(std::string_view(field, strnlen(field, size))).c_str());
}

CString SafeField(const char* field, std::size_t size)
{
    return SafeFileNamePart(FieldName(field, size));
}

// A folder that exists, or that could be made.
bool FolderReady(const CString& path)
{
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return true;
    return CreateDirectoryW(path, nullptr) != 0;
}

}  // namespace

CString SnapshotFileName(const CFLDepartment& department, const CFLDevice& device, const CFLChannel* channel,
                         const SYSTEMTIME& now)
{
    CString picture;
    if (device.IsCamera())
        picture = SafeField(device.name, sizeof device.name) + L"(0)";
    else if (channel != nullptr)
        picture.Format(L"%s(%d)", SafeField(channel->name, sizeof channel->name).GetString(), channel->number);
    CString name;
    name.Format(L"%s(%d)_%s(%s)_%s_%02d%02d%02d.bmp", SafeField(department.name, sizeof department.name).GetString(),
                department.departmentId, SafeField(device.name, sizeof device.name).GetString(),
                SafeField(device.deviceId, sizeof device.deviceId).GetString(), picture.GetString(), now.wHour,
                now.wMinute, now.wSecond);
    return name;
}

bool CManageDlg::PrepareDayFolder(const CString& root, CString& dayFolder)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CString day;
    day.Format(L"%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
    const CString user = SafeFileNamePart(settings != nullptr ? settings->userName : CString());
    const CString userFolder = root + L"\\" + user;
    dayFolder = userFolder + L"\\" + day;
    if (!root.IsEmpty() && FolderReady(root) && FolderReady(userFolder) && FolderReady(dayFolder))
        return true;
    MessageBox(Translate(L"The path is wrong!"), Translate(L"System Prompt"), MB_ICONEXCLAMATION);
    return false;
}

void CManageDlg::OnCatchPicture()
{
    CCoreContext* context = GetCoreContext();
    CString dayFolder;
    if (!PrepareDayFolder(settings != nullptr ? settings->picturePath : CString(), dayFolder))
        return;
    char deviceId[32] = {};
    int channel = -1;
    GetWindowChannel(selectedWindow, deviceId, &channel);
    COrganizationCache& cache = context->organizationCache;
    CFLDevice* device = cache.FindDevice(deviceId);
    if (device == nullptr)
        return;
    auto* department = dynamic_cast<CFLDepartment*>(cache.GetParentNode(device));
    if (department == nullptr)
        return;
    CFLChannel* channelNode = device->IsCamera() ? nullptr : cache.FindDeviceChannel(device, channel);
    if (!device->IsCamera() && channelNode == nullptr)
        return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const CString path = dayFolder + L"\\" + SnapshotFileName(*department, *device, channelNode, now);
    const std::string path8 = WideToUtf8(path.GetString());
    // The library takes the path in a 1024-byte field: a longer one is refused, never cut.
    if (path8.size() >= 1024) {
        MessageBox(Translate(L"The path is wrong!"), Translate(L"System Prompt"), MB_ICONEXCLAMATION);
        return;
    }
    const bool taken = context->corvex != nullptr &&
                       context->corvex->CapturePlaybackPicture(grid.GetWindowHandle(selectedWindow), path8.c_str()) == 0;
    LogicCommand entry = MakeLogicCommand(LOGIC_CMD_LOG_CAPTURE_PICTURE);
    entry.channel = taken ? 0 : 1;
    entry.wide32 = channel;
    std::memcpy(entry.deviceId, device->deviceId, strnlen(device->deviceId, sizeof device->deviceId - 1));
    const CString text = Translate(L"CatchPIC") + Translate(taken ? L"Success" : L"Fail") + L" " + Translate(L"Path") +
                         L":" + path;
    SetOperationLogText(entry, WideToUtf8(text.GetString()));
    context->PostLogicCommand(entry);
}

void CManageDlg::OnVideoColor()
{
    if (deviceTree == nullptr)
        return;
    char deviceId[32] = {};
    int channel = -1;
    GetWindowChannel(selectedWindow, deviceId, &channel);
    COrganizationCache& cache = GetCoreContext()->organizationCache;
    CFLDevice* device = cache.FindDevice(deviceId);
    if (device == nullptr)
        return;
    CString title = FieldName(device->name, sizeof device->name);
    if (!device->IsCamera()) {
        CFLChannel* channelNode = cache.FindDeviceChannel(device, channel);
        if (channelNode == nullptr)
            return;
        title += L"(" + FieldName(channelNode->name, sizeof channelNode->name) + L")";
    }
    CColorDlg& dialog = deviceTree->colorDlg;
    std::memcpy(dialog.deviceId, deviceId, sizeof dialog.deviceId);
    dialog.channel = channel;
    if (dialog.GetSafeHwnd() == nullptr && !dialog.Create(CColorDlg::IDD, nullptr))
        return;
    dialog.SetWindowText(title);
    dialog.CenterWindow(this);
    dialog.ShowWindow(SW_SHOW);
    dialog.closed = 0;
    dialog.LoadVideoColor();
}
