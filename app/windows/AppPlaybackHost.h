#pragma once
// What the playback module is given of the program: the context it is made with (library,
// organisation, fonts, icons, sound), the translator, the colour file, the result and tip texts,
// the local settings and rights, and one message bar per page for its tips.

#include "playback/PlaybackHost.h"

#include <map>
#include <memory>

class CCoreContext;
class CMsgBar;

class CAppPlaybackHost final : public IPlaybackHost {
public:
    explicit CAppPlaybackHost(CCoreContext& context);
    ~CAppPlaybackHost();

    CCoreContext& Context() const { return context; }

    std::wstring TranslateText(const wchar_t* key) override;
    HFONT UiFont(int index) override;
    ICorvex* Corvex() override;
    COrganizationCache* OrganizationCache() override;
    void PostLogicCommand(const LogicCommand& record) override;
    CImageList* DeviceTreeIcons() override;
    COLORREF SearchColour(const wchar_t* key, COLORREF fallback) override;
    void GetDeviceChannelNames(CString& deviceName, const char* deviceId, CString& channelName, int channel) override;
    void ShowPageTip(CWnd* page, int colour, const std::wstring& text) override;
    void StopPageTips(CWnd* page) override;
    void RepositionPageTips(CWnd* page) override;
    void PlacePageTips(CWnd* page, const RECT& place) override;
    std::wstring TipText(int number) override;
    std::wstring ResultTipText(int requestCode, int result) override;
    std::wstring DownloadResultTipText(int requestCode, int result) override;
    int OpenSound(int windowId, const char* deviceId, int channel, int kind) override;
    void CloseSound(const char* deviceId, int channel, int kind) override;
    bool IsSoundOpen(const char* deviceId, int channel, int kind) override;
    int PlaybackBeforeMinutes() override;
    CString RecordFolder() override;
    CString PictureFolder() override;
    CString ProgramFolder() override;
    int RecordMinutes() override;
    CString UserName() override;
    CString DownloadFolder() override;
    CString TalkFolder() override;
    bool HasAllRights() override;
    bool HasRight(int byte) override;
    RECT MainScreenRect() override;

private:
    CCoreContext& context;
    std::map<CWnd*, std::unique_ptr<CMsgBar>> bars;
};
