#pragma once
// What the playback module needs of the application, handed in when the application creates
// its windows. The playback code never reaches the application any other way. Every operation
// runs on the GUI thread.

#include "corvex/Corvex.h"
#include "mfc/CString.h"
#include "win/Types.h"

#include <string>

class COrganizationCache;
class CImageList;
class CWnd;

class IPlaybackHost {
public:
    virtual std::wstring TranslateText(const wchar_t* key) = 0;
    // The application's three user-interface fonts: 0 "MS Shell Dlg" 10 x 8 thin, 1 12 x 7 light,
    // 2 12 x 5 light; null when the application has none.
    virtual HFONT UiFont(int index) = 0;

    // Null when the device-logic library is missing.
    virtual ICorvex* Corvex() = 0;
    // Null before the organisation exists.
    virtual COrganizationCache* OrganizationCache() = 0;
    // Hands a request or operation-log record to the device-logic library.
    virtual void PostLogicCommand(const LogicCommand& record) = 0;
    // The shared 16x16 device-tree icon list; null when there is none.
    virtual CImageList* DeviceTreeIcons() = 0;
    // A colour of section "Search" of "BackColorConfig.ini"; the fallback when it is missing.
    virtual COLORREF SearchColour(const wchar_t* key, COLORREF fallback) = 0;
    // Display names of a device and its channel (node kind 3); both untouched when unknown.
    virtual void GetDeviceChannelNames(CString& deviceName, const char* deviceId, CString& channelName,
                                       int channel) = 0;

    // The page's message bar: a text in black (0) or red (255), the bar started when needed; and
    // the bar ended when the page is left.
    virtual void ShowPageTip(CWnd* page, int colour, const std::wstring& text) = 0;
    virtual void StopPageTips(CWnd* page) = 0;
    // The page moved or changed size: its running bar goes with it.
    virtual void RepositionPageTips(CWnd* page) = 0;
    // Where the page's bar stands, in the page's client coordinates, clear of its controls.
    virtual void PlacePageTips(CWnd* page, const RECT& place) = 0;
    // A numbered tip's text, translated; empty for a number without a tip.
    virtual std::wstring TipText(int number) = 0;
    // The translated text of a failed reply of this page (the request's code and its result); empty
    // when there is nothing to show.
    virtual std::wstring ResultTipText(int requestCode, int result) = 0;
    // The same for the download page, whose replies fall back to its own texts.
    virtual std::wstring DownloadResultTipText(int requestCode, int result) = 0;

    // The one sound of the program (kind 2 playback): see the application context.
    virtual int OpenSound(int windowId, const char* deviceId, int channel, int kind) = 0;
    virtual void CloseSound(const char* deviceId, int channel, int kind) = 0;
    virtual bool IsSoundOpen(const char* deviceId, int channel, int kind) = 0;

    // Local settings: minutes a search for "now" reaches back; the clip recordings' folder, the
    // snapshots' folder and the length of a clip file in minutes; the login's user name.
    virtual int PlaybackBeforeMinutes() = 0;
    virtual CString RecordFolder() = 0;
    virtual CString PictureFolder() = 0;
    virtual int RecordMinutes() = 0;
    virtual CString UserName() = 0;
    // The record downloads' folder of the local settings.
    virtual CString DownloadFolder() = 0;
    // The voice-talk records' folder of the local settings.
    virtual CString TalkFolder() = 0;
    // The program folder, ending with a separator: skin files are read below it.
    virtual CString ProgramFolder() = 0;

    // The user's rights: every right, or a byte of the rights record (6 playback, 7 record
    // download, 8 local file search, 9 alarm search).
    virtual bool HasAllRights() = 0;
    virtual bool HasRight(int byte) = 0;
    // The main screen rectangle the container returns to from full screen without a saved place.
    virtual RECT MainScreenRect() = 0;

protected:
    ~IPlaybackHost() = default;
};
