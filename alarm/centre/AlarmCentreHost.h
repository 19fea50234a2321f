#pragma once
// What the alarm centre needs of the program above it. The application implements it over its
// context (device-logic interface, organisation cache, alarm engine, translator, login and rights,
// the windows of other subsystems); tests give a recording fake. Every operation runs on the GUI
// thread.

#include "corvex/Corvex.h"
#include "mfc/CString.h"
#include "win/Types.h"

#include <string>

class COrganizationCache;
class CAlarmEngine;
class CImageList;

class IAlarmCentreHost {
public:
    virtual ~IAlarmCentreHost() = default;

    // Null when the library is missing; the queries of the alarm centre then answer "nothing".
    virtual ICorvex* Corvex() = 0;
    // Null before the organisation exists.
    virtual COrganizationCache* OrganizationCache() = 0;
    virtual CAlarmEngine* AlarmEngine() = 0;
    virtual CString Translate(const wchar_t* key) = 0;
    // Hands an operation-log or request record to the device-logic library.
    virtual void PostLogicCommand(const LogicCommand& record) = 0;

    // The program folder, ending with a path separator.
    virtual CString ProgramFolder() = 0;
    // The server address and user name of the login (ANSI texts); false before the login.
    virtual bool LoginIdentity(std::string& serverAddress, std::string& userName) = 0;

    // The user's rights: every right (an administrator's, or unlocked by the lock code), or the byte
    // of the rights record (numbered as the record).
    virtual bool HasAllRights() = 0;
    virtual bool HasRight(int byte) = 0;

    // Settings of "VSoft_Config.ini" section "Ex" and of the local settings.
    virtual int DefendOption() = 0;
    virtual int IDmsOption() = 0;
    // "Alarm" of section "Ex": sources of running tasks may be disarmed and armed again by hand.
    virtual int AlarmOption() = 0;
    // 1-based monitor of the alarm centre ("AlarmCPage"); 0 when not set.
    virtual int AlarmCentreMonitor() = 0;
    // The rectangle of the monitor numbered from 0 in the application's monitor map; false when
    // there is no such monitor.
    virtual bool MonitorRect(int index, RECT& rect) = 0;
    // The main working window's rectangle on the screen and whether it is in its full-screen
    // layout.
    virtual bool MainViewRect(RECT& rect, bool& fullScreen) = 0;

    // A colour of section "Alarm" of "BackColorConfig.ini"; the default when the value is missing
    // or malformed.
    virtual COLORREF AlarmColour(const wchar_t* key, COLORREF fallback) = 0;
    // The shared 16x16 device-tree icon list; null when there is none.
    virtual CImageList* DeviceTreeIcons() = 0;

    // The device and channel names the event texts use (node kind 3 channel, 4 alarm input,
    // 6 zone, 7 iDms channel); both keep their text when the node is missing.
    virtual void GetDeviceChannelNames(CString& deviceName, const char* sourceId, CString& channelName, int channel,
                                       int nodeKind) = 0;

    // Selects the device's first row in the device state list and its channel in the main device
    // tree (the device's item when the channel is missing).
    virtual void SelectDeviceInViews(const char* deviceId, int channel) = 0;
    // The main working window's talk state for a device: 1 while any talk is being opened, its
    // state while this device talks at device level (2 talking), else 0.
    virtual int MainTalkState(const char* deviceId) = 0;

    // Pop-up windows of the application: hide them all, and register one.
    virtual void HidePopupWindows() = 0;
    virtual void RegisterPopupWindow(HWND window) = 0;

    // The application's relation editor, opened at the relation of one source (created when
    // missing): of a device, IPC, channel, input, zone or host by its relation kind, or of an
    // iDms channel by its alarm code (7 the whole iDms alarm type). False when there is no editor.
    virtual bool EditChannelRelate(const char* sourceId, int channel, int relateKind, int alarmCode) = 0;
    virtual bool EditIdmsRelate(int alarmCode, const char* idmsId, int channel) = 0;

    // Runs a command of the bottom tool bar's menus (the alarm menu's configuration dialogs).
    virtual void RunToolbarCommand(UINT command) = 0;

    // What the linkage of the alarm panes asks of the main view.
    // A free pane of the main view as its window id; negative when there is none.
    virtual int FindFreeMainWindow() = 0;
    // The main view's voice talk: toggled for the stream a window shows, ended by force, and the
    // channel that talks now (false when no talk runs).
    virtual void ToggleTalkForWindow(int windowId) = 0;
    virtual void EndMainTalk() = 0;
    virtual bool MainTalkChannel(std::string& deviceId, int& channel) = 0;
    // The main view's send-to-VMS dialog (mode 0 the current pane).
    virtual void ShowSendToVmsDlg(int sendMode) = 0;
    // The main view's tip for a failed open of an alarm pane.
    virtual void ShowOpenResultTip(const LogicCommand& reply) = 0;
    // The main view's matrix channel of a VMS server's TV-wall output; 0 when it has none.
    virtual int FindMatrixChannel(int serverId, int output) = 0;
    // True once the organisation has arrived since the start.
    virtual bool OrganizationReceived() = 0;
};
