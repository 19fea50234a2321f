/*
 * Serves the playback pages from the context, the application's settings and the text tables, and
 * shows their tips. Each page has its own message bar, kept in a map under the page's pointer and
 * made by the first tip or the first placing. Stopping a bar leaves its entry in the map, so a
 * later tip starts the same bar again. The settings are read from the application at every call,
 * with zero, an empty text or no right as the answer when there is no application.
 */
#include "AppPlaybackHost.h"

#include "ColorSettings.h"
#include "CoreContext.h"
#include "EventDispatch.h"
#include "InitLanguage.h"
#include "ManageDlg.h"
#include "ModulePath.h"
#include "MsgBar.h"
#include "ResultText.h"
#include "VelaVideoMonitorApp.h"

CAppPlaybackHost::CAppPlaybackHost(CCoreContext& context) : context(context)
{}

CAppPlaybackHost::~CAppPlaybackHost()
{
    // The bars are stopped while the map still owns them; the members are destroyed only after
    // this body.
    for (auto& [page, bar] : bars)
        bar->Stop();
}

std::wstring CAppPlaybackHost::TranslateText(const wchar_t* key)
{
    return CInitLanguage::GetInstance()->TranslateText(key).GetString();
}

HFONT CAppPlaybackHost::UiFont(int index)
{
    // Only the indexes 0 to 2 name a font; others get null instead of a read past the table.
    return index >= 0 && index < 3 ? context.Fonts()[index] : nullptr;
}

ICorvex* CAppPlaybackHost::Corvex()
{
    return context.Corvex();
}

COrganizationCache* CAppPlaybackHost::OrganizationCache()
{
    return &context.OrganizationCache();
}

void CAppPlaybackHost::PostLogicCommand(const LogicCommand& record)
{
    context.PostLogicCommand(record);
}

CImageList* CAppPlaybackHost::DeviceTreeIcons()
{
    return &context.DeviceTreeIcons();
}

COLORREF CAppPlaybackHost::SearchColour(const wchar_t* key, COLORREF)
{
    // The caller's fallback colour is not used: the answer is whatever the search section gives
    // for the key.
    return SearchSectionColour(key);
}

void CAppPlaybackHost::GetDeviceChannelNames(CString& deviceName, const char* deviceId, CString& channelName,
                                             int channel)
{
    ::GetDeviceChannelNames(deviceName, deviceId, channelName, channel, 3);
}

void CAppPlaybackHost::ShowPageTip(CWnd* page, int colour, const std::wstring& text)
{
    // Tested before the map is touched, so a page without a window or an empty text leaves no
    // entry behind.
    if (page == nullptr || page->GetSafeHwnd() == nullptr || text.empty())
        return;
    // For a new page the lookup inserts a null pointer, and the reference lets the new bar be put
    // straight into the map.
    std::unique_ptr<CMsgBar>& bar = bars[page];
    if (bar == nullptr)
        bar = std::make_unique<CMsgBar>();
    // True for a new bar and also for one that StopPageTips ended.
    if (!bar->IsRunning())
        bar->Start(page->GetSafeHwnd());
    bar->Reposition();
    bar->AddText(static_cast<COLORREF>(colour), text.c_str());
}

void CAppPlaybackHost::StopPageTips(CWnd* page)
{
    // Looked up with find, since the index operator would insert an empty entry for a page that
    // never had a tip.
    auto found = bars.find(page);
    if (found != bars.end() && found->second != nullptr)
        found->second->Stop();
}

void CAppPlaybackHost::RepositionPageTips(CWnd* page)
{
    auto found = bars.find(page);
    if (found != bars.end() && found->second != nullptr && found->second->IsRunning())
        found->second->Reposition();
}

void CAppPlaybackHost::PlacePageTips(CWnd* page, const RECT& place)
{
    std::unique_ptr<CMsgBar>& bar = bars[page];
    if (bar == nullptr)
        bar = std::make_unique<CMsgBar>();
    // The place is kept even when the bar is not running yet, so it can be set before the first
    // tip; a running bar moves at once.
    bar->SetPlace(place);
    if (bar->IsRunning())
        bar->Reposition();
}

std::wstring CAppPlaybackHost::TipText(int number)
{
    // A number without a text gives an empty string, which ShowPageTip ignores.
    const wchar_t* key = FindTipText(number);
    return key != nullptr ? TranslateText(key) : std::wstring();
}

std::wstring CAppPlaybackHost::ResultTipText(int requestCode, int result)
{
    // The tip chooser works on a whole command record, so a zeroed one is made up that carries
    // just the request code and its result. No matching tip gives an empty string.
    LogicCommand record{};
    record.code = requestCode;
    record.value = result;
    const std::optional<PageTip> tip =
        ChoosePageTip(RESULT_TIP_PLAYBACK, ResultTip{RESULT_TIP_PLAYBACK, 3, 0, &record});
    return tip ? TranslateText(tip->key.c_str()) : std::wstring();
}

std::wstring CAppPlaybackHost::DownloadResultTipText(int requestCode, int result)
{
    LogicCommand record{};
    record.code = requestCode;
    record.value = result;
    // Same procedure as ResultTipText, but with the tips for downloads.
    const std::optional<PageTip> tip =
        ChoosePageTip(RESULT_TIP_DOWNLOAD, ResultTip{RESULT_TIP_DOWNLOAD, 3, 0, &record});
    return tip ? TranslateText(tip->key.c_str()) : std::wstring();
}

int CAppPlaybackHost::OpenSound(int windowId, const char* deviceId, int channel, int kind)
{
    return context.OpenSound(windowId, deviceId, channel, kind);
}

void CAppPlaybackHost::CloseSound(const char* deviceId, int channel, int kind)
{
    // The context takes the kind first, unlike this method and the other sound calls.
    context.CloseSound(kind, deviceId, channel);
}

bool CAppPlaybackHost::IsSoundOpen(const char* deviceId, int channel, int kind)
{
    return context.IsSoundOpen(deviceId, channel, kind);
}

int CAppPlaybackHost::PlaybackBeforeMinutes()
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr ? app->settings.playbackBeforeMinutes : 0;
}

CString CAppPlaybackHost::RecordFolder()
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr ? app->settings.recordPath : CString();
}

CString CAppPlaybackHost::PictureFolder()
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr ? app->settings.picturePath : CString();
}

CString CAppPlaybackHost::ProgramFolder()
{
    return GetModulePathInfo().folder;
}

// The setting's decimal text, held to the 10 to 120 minutes a clip file may last.
int CAppPlaybackHost::RecordMinutes()
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    const int minutes = app != nullptr ? _wtoi(app->settings.recordMinutes.GetString()) : 0;
    // For example "45" stays 45, "200" becomes 120, and "5" becomes 10. Text that is no number
    // reads as 0 and so gives 10, as does a missing application.
    return minutes < 10 ? 10 : minutes > 120 ? 120 : minutes;
}

CString CAppPlaybackHost::UserName()
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr ? app->settings.userName : CString();
}

CString CAppPlaybackHost::DownloadFolder()
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr ? app->settings.downloadPath : CString();
}

CString CAppPlaybackHost::TalkFolder()
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr ? app->settings.talkPath : CString();
}

bool CAppPlaybackHost::HasAllRights()
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr && app->settings.allRights;
}

bool CAppPlaybackHost::HasRight(int byte)
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    // Without an application the answer is no right, not an error.
    return app != nullptr && RightGranted(app->settings, byte);
}

RECT CAppPlaybackHost::MainScreenRect()
{
    // The primary screen is the answer whenever the main dialog has no window or its monitor
    // cannot be queried.
    RECT rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    CManageDlg* main = context.GetWindow<CManageDlg>();
    if (main != nullptr && main->GetSafeHwnd() != nullptr) {
        MONITORINFO info{};
        // GetMonitorInfoW needs the size filled in beforehand and fails without it.
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(MonitorFromWindow(main->GetSafeHwnd(), MONITOR_DEFAULTTOPRIMARY), &info))
            rect = info.rcMonitor;
    }
    return rect;
}
