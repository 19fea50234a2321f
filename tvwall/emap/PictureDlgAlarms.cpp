// Alarms on the map: the alarm engine's map linkage shows the window and flashes the object, the
// device alarms of the library flash and stop without showing it, and the flash bookkeeping keeps
// which alarm kinds hold each camera's flash.

#include "PictureDlg.h"

#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"

#include <cstdio>

namespace {

// Turns alarm records into selection, location and flashing of objects on the map control.
// ShowAlarmOnMap and ClearAlarmOnMap translate the engine's alarm type into a kind, while
// OnDeviceAlarm takes the record's value as the kind directly; both paths find their object in the
// loaded maps and meet in the same start and stop helpers. A camera has one flash handle in
// cameraFlashes and a set of kinds in cameraKinds that hold it, whereas an alarm device has a
// handle and no kinds. OnFlashEnded removes the entries of a flash the control reports as over.
constexpr int kAlarmLayer = 6;
constexpr int kKindAlarmInput = 2;
constexpr int kAlarmTypeDisconnect = 5;
constexpr int kModeLocateOnly = 3;
constexpr int kTargetAlarmHost = 2;

// These kinds are looked up among the map's alarm devices first; 100 and up are the results of the
// range rules in AlarmTypeToKind.
bool IsAlarmDeviceKind(int kind)
{
    return kind == kKindAlarmInput || kind >= 100;
}

}  // namespace

// Types 7 to 15 become 100 to 108, 16 to 27 become 200 to 211, 28 and 29 become 300 and 301, 30
// and 31 become 400 and 401. Other values outside 1 to 4 give -1, which the callers take as
// nothing to do.
int AlarmTypeToKind(int alarmType)
{
    switch (alarmType) {
    case 1:
        return 1;
    case 2:
        return 4;
    case 3:
        return 3;
    case 4:
        return 2;
    default:
        break;
    }
    if (alarmType >= 7 && alarmType <= 15)
        return alarmType + 93;
    if (alarmType >= 16 && alarmType <= 27)
        return alarmType + 184;
    if (alarmType >= 28 && alarmType <= 29)
        return alarmType + 272;
    if (alarmType >= 30 && alarmType <= 31)
        return alarmType + 370;
    return -1;
}

// With ipcRule a camera device is looked up by its device id under channel 0 and number is
// ignored; without it the device's channel is looked up by number whatever the device is. Null
// comes back when the cache, the device or the channel is unknown.
XMLCamera* CPictureDlg::CameraOfChannel(const char* deviceId, int number, bool ipcRule)
{
    COrganizationCache* cache = host.OrganizationCache();
    CFLDevice* device = cache != nullptr ? cache->FindDevice(deviceId) : nullptr;
    if (device == nullptr)
        return nullptr;
    if (ipcRule && device->IsCamera())
        return maps.FindCamera(deviceId, 0);
    CFLChannel* channel = cache->FindDeviceChannel(device, number);
    if (channel == nullptr)
        return nullptr;
    // The maps key their cameras by channel id as decimal text, so the number has to be printed
    // first; 32 bytes hold any int.
    char id[32] = {};
    std::snprintf(id, sizeof id, "%d", channel->channelId);
    return maps.FindCameraById(id);
}

void CPictureDlg::PlaceForAlarm()
{
    RECT place{0, 0, 1024, 715};
    RECT monitor{};
    RECT main{};
    bool fullScreen = false;
    // Centres a 1024 by 768 block but uses only its upper 715 rows. On a 1920 by 1080 area the
    // result is left 448, top 156, right 1472, bottom 871.
    auto centred = [](const RECT& area) {
        const int left = area.left + ((area.right - area.left) - 1024) / 2;
        const int top = area.top + ((area.bottom - area.top) - 768) / 2;
        return RECT{left, top, left + 1024, top + 715};
    };
    // The chosen monitor counts from 1 and zero or less means none, while MonitorRect takes an
    // index from 0.
    const int chosen = host.MapMonitor();
    if (chosen > 0 && host.MonitorRect(chosen - 1, monitor)) {
        place = centred(monitor);
    } else if (host.MainViewRect(main, fullScreen) && fullScreen) {
        place = centred(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    } else if (host.MainViewRect(main, fullScreen)) {
        place = main;
        // Leaves off the same 53 rows as the difference between 768 and 715 above.
        place.bottom -= 53;
    }
    SetWindowPos(nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    LayoutFixed();
}

void CPictureDlg::ShowAlarmOnMap(const LogicCommand& record)
{
    if (paneFullScreen != 0)
        ToggleVideoFullScreen();
    if (mapFullScreen != 0)
        ToggleFullScreen();
    // SaveDownloadedMapXml sets the mark when a document arrives while the window is hidden. The
    // window is placed only in this branch, so later alarms leave it where it stands.
    if (reloadMark != 0) {
        LoadMapDocument();
        shown = 1;
        reloadMark = 0;
        PlaceForAlarm();
    }
    shown = 1;
    // SW_SHOWNA shows the window without activating it, so an alarm does not take the keyboard
    // focus.
    ShowWindow(SW_SHOWNA);

    // The engine writes its alarm type at +8, the number at +32 and the mode at +40.
    const int alarmType = record.value;
    if (alarmType == kAlarmTypeDisconnect)
        return;
    const int kind = AlarmTypeToKind(alarmType);
    if (kind < 0)
        return;
    const int number = static_cast<int>(record.wide32);
    const int mode = static_cast<int>(record.wide40);
    if (IsAlarmDeviceKind(kind)) {
        if (XMLAlarmDev* device = maps.FindAlarmDev(record.deviceId, number)) {
            SelectAlarmDeviceInTree(device->id);
            if (mode != kModeLocateOnly)
                StartAlarmDeviceFlash(device, 0);
            mapControl.LocateObject(kAlarmLayer, CString(device->id));
            mapControl.RedrawMap(0, 0);
            return;
        }
        // An alarm input has no camera to fall back on; kinds of 100 and up go on to the camera
        // look-up.
        if (kind == kKindAlarmInput)
            return;
    }
    XMLCamera* camera = CameraOfChannel(record.deviceId, number, true);
    if (camera == nullptr)
        return;
    SelectCameraInTree(camera->id);
    // False means the control gave no flash handle, and then the camera is not located either.
    if (!StartCameraFlash(camera, kind, 0))
        return;
    mapControl.LocateObject(camera->type, CString(camera->id));
    mapControl.RedrawMap(0, 0);
}

// Releases only the flash; window and tree selection stay as they are. The type goes through the
// same translation as in the show, since the kind must match the one stored in the set.
void CPictureDlg::ClearAlarmOnMap(const LogicCommand& record)
{
    const int alarmType = record.value;
    if (alarmType == kAlarmTypeDisconnect)
        return;
    const int kind = AlarmTypeToKind(alarmType);
    if (kind < 0)
        return;
    // The same number as the show: the engine's start and end of one alarm carry the same one.
    const int number = static_cast<int>(record.wide32);
    if (IsAlarmDeviceKind(kind)) {
        if (XMLAlarmDev* device = maps.FindAlarmDev(record.deviceId, number)) {
            StopAlarmDeviceFlash(device);
            return;
        }
        if (kind == kKindAlarmInput)
            return;
    }
    if (XMLCamera* camera = CameraOfChannel(record.deviceId, number, false))
        StopCameraFlash(camera, kind);
}

// The value is already a kind and needs no translation. Channel 1 starts the flash and any other
// value stops it.
void CPictureDlg::OnDeviceAlarm(const LogicCommand& record)
{
    const int sourceType = record.value;
    const bool start = record.channel == 1;
    const int number = static_cast<int>(record.wide32);
    if (sourceType == kKindAlarmInput || record.wide40 == kTargetAlarmHost) {
        XMLAlarmDev* device = maps.FindAlarmDev(record.deviceId, number);
        if (device == nullptr)
            return;
        if (start)
            StartAlarmDeviceFlash(device, 1);
        else
            StopAlarmDeviceFlash(device);
        return;
    }
    XMLCamera* camera = CameraOfChannel(record.deviceId, number, false);
    // Falls back to the device's camera under channel 0 when the channel is unknown or its camera
    // is not on a map.
    if (camera == nullptr)
        camera = maps.FindCamera(record.deviceId, 0);
    if (camera == nullptr)
        return;
    if (start)
        StartCameraFlash(camera, sourceType, 1);
    else
        StopCameraFlash(camera, sourceType);
}

// True means the camera is flashing. A further kind joins the running flash: after kinds 1 and 3
// have started, stopping 1 leaves the set with 3 and the flash goes on, and stopping 3 ends it.
bool CPictureDlg::StartCameraFlash(XMLCamera* camera, int kind, long reserved)
{
    if (camera == nullptr)
        return false;
    const std::string id = camera->id;
    auto kinds = cameraKinds.find(id);
    if (kinds != cameraKinds.end() && !kinds->second.empty()) {
        kinds->second.insert(kind);
        return true;
    }
    auto flash = cameraFlashes.find(id);
    if (flash != cameraFlashes.end() && flash->second > 0)
        return true;
    const long handle = mapControl.StartFlash(camera->type, CString(camera->id), 3, reserved);
    if (handle <= 0)
        return false;
    // Recorded only after the control gave a positive handle, so a refused start leaves no trace
    // and the next alarm can try again.
    cameraFlashes[id] = handle;
    cameraKinds[id] = {kind};
    return true;
}

void CPictureDlg::StopCameraFlash(XMLCamera* camera, int kind)
{
    if (camera == nullptr)
        return;
    const std::string id = camera->id;
    auto kinds = cameraKinds.find(id);
    if (kinds != cameraKinds.end()) {
        kinds->second.erase(kind);
        if (!kinds->second.empty())
            return;
        cameraKinds.erase(kinds);
    }
    auto flash = cameraFlashes.find(id);
    if (flash == cameraFlashes.end())
        return;
    if (flash->second > 0)
        mapControl.StopFlash(flash->second, L"camera");
    cameraFlashes.erase(flash);
}

void CPictureDlg::StartAlarmDeviceFlash(XMLAlarmDev* device, long reserved)
{
    if (device == nullptr)
        return;
    // Indexing creates the entry with 0 for a new id, which is why a refused start has to erase it
    // below.
    long& handle = alarmDeviceFlashes[device->id];
    if (handle > 0)
        return;
    handle = mapControl.StartFlash(kAlarmLayer, CString(device->id), 3, reserved);
    if (handle <= 0)
        alarmDeviceFlashes.erase(device->id);
}

// No kinds are kept here, so the first stop ends the flash however many alarms started it.
void CPictureDlg::StopAlarmDeviceFlash(XMLAlarmDev* device)
{
    if (device == nullptr)
        return;
    auto found = alarmDeviceFlashes.find(device->id);
    if (found == alarmDeviceFlashes.end())
        return;
    if (found->second > 0)
        mapControl.StopFlash(found->second, L"alarm");
    alarmDeviceFlashes.erase(found);
}

void CPictureDlg::OnFlashEnded(long handle, long)
{
    // The control ends its flashes itself when its document goes: forget them by handle, as
    // object ids need not be numbers.
    for (auto it = cameraFlashes.begin(); it != cameraFlashes.end(); ++it)
        if (it->second == handle) {
            // The kinds go first because the key is gone once the flash entry is erased. Kinds
            // left behind would make StartCameraFlash report a running flash and start none.
            cameraKinds.erase(it->first);
            cameraFlashes.erase(it);
            return;
        }
    for (auto it = alarmDeviceFlashes.begin(); it != alarmDeviceFlashes.end(); ++it)
        if (it->second == handle) {
            alarmDeviceFlashes.erase(it);
            return;
        }
}
