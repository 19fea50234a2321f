#pragma once
// What the electronic map window needs of the program above it. The application implements it over
// its context (device-logic interface, organisation cache, translator, local settings, the main
// view and the windows of other subsystems); tests give a recording fake. Every operation runs on
// the GUI thread.

#include "corvex/Corvex.h"
#include "mfc/CString.h"
#include "win/Types.h"

class COrganizationCache;
class CImageList;

class IMapHost {
public:
    virtual ~IMapHost() = default;

    // Null when the library is missing; the map then asks nothing of it.
    virtual ICorvex* Corvex() = 0;
    // Null before the organisation exists.
    virtual COrganizationCache* OrganizationCache() = 0;
    virtual CString Translate(const wchar_t* key) = 0;
    virtual void PostLogicCommand(const LogicCommand& record) = 0;
    // The program folder, ending with a path separator.
    virtual CString ProgramFolder() = 0;

    // The shared 16x16 device-tree icon list and the host-type icons loaded into it from index 61
    // (the icon files "Host_<type>.ico" of the folder, in the order of the "|"-joined names).
    virtual CImageList* DeviceTreeIcons() = 0;
    virtual void LoadHostTypeIcons(const CString& iconFolder, const CString& names) = 0;
    // Tells the administration library where the map's icons are.
    virtual void SetAdminMapPath(const char* iconFolder, const char* names) = 0;

    // Local settings: device names on the map, the whole picture fitted, and the 1-based monitor
    // of the map window (0 when not set).
    virtual int MapDeviceNames() = 0;
    virtual int MapFullShow() = 0;
    virtual int MapMonitor() = 0;
    // The rectangle of the monitor numbered from 0 in the application's monitor map; false when
    // there is no such monitor.
    virtual bool MonitorRect(int index, RECT& rect) = 0;
    // The main working window's rectangle and whether it is in its full-screen layout.
    virtual bool MainViewRect(RECT& rect, bool& fullScreen) = 0;
    // A colour of section "map" of "BackColorConfig.ini"; the default when missing or malformed.
    virtual COLORREF MapColour(const wchar_t* key, COLORREF fallback) = 0;

    // The main view: a free pane's window id (negative when none), its talk state (0 none,
    // 1 connecting, 2 talking) and the device in talk, voice talk for a window.
    virtual long FindFreeMainWindow() = 0;
    virtual int MainTalkState() = 0;
    virtual CString MainTalkDeviceId() = 0;
    virtual void ToggleTalkForWindow(long windowId) = 0;
    // The main view's selected pane, first visible pane and pane count, for "PlayVideo".
    virtual void MainPanes(int& selected, int& firstVisible, int& count) = 0;
    virtual long MainPaneWindow(int pane) = 0;
    virtual bool MainWindowBusy(long windowId) = 0;
    virtual bool TaskRunning() = 0;
    // One single-open step of the task runner (kind 1) for a main-view window.
    virtual void OpenInMainWindow(long windowId, const char* deviceId, int channel) = 0;

    // Other windows: the device state list's row of a device, the playback window on a channel,
    // the alarm centre's video menu and its count of pending iDms alarms of a channel and code,
    // whether the PTZ panel exists and sees an active stream in the window, and its speed.
    virtual void SelectDeviceRow(const char* deviceId, int channel) = 0;
    virtual void PlayChannelAtTime(const CString& key, int deviceFlag) = 0;
    virtual void UpdateAlarmCentreVideoMenu() = 0;
    virtual int PendingIDmsAlarms(const char* idmsId, int channel, int code) = 0;
    virtual bool PtzPanelSeesStream(long windowId) = 0;
    // Whether the PTZ panel exists with its window; the pop-up video's PTZ controls keep their
    // state without it.
    virtual bool PtzPanelExists() = 0;
    virtual int PtzSpeed() = 0;
};
