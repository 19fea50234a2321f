/*
 * Joins the alarm-log search page to the program in both directions. The registered maker builds a
 * SearchAlarmModulePage, which owns a host and the dialog constructed with it. The dialog's
 * requests for texts, colours, login data and records go through the host to the context, the
 * application object or another window. Requests to play go through ShowPlaybackPage and are
 * dropped silently when it gives no dialog. The context is held by reference, so it must outlive
 * the maker and its pages.
 */
#include "SearchAlarmWindow.h"

#include "ColorSettings.h"
#include "CoreContext.h"
#include "InitLanguage.h"
#include "PlaybackWindow.h"
#include "VelaVideoMonitorApp.h"

#include "alarm/centre/AlarmDlg.h"
#include "alarm/centre/SearchAlarmDlg.h"
#include "playback/ModulePage.h"
#include "playback/VideoImplementation.h"
#include "win/Utf.h"

CString CAppSearchAlarmHost::Translate(const wchar_t* key)
{
    return CInitLanguage::GetInstance()->TranslateText(key);
}

CString CAppSearchAlarmHost::ProgramFolder()
{
    return context.ProgramFolder();
}

COrganizationCache* CAppSearchAlarmHost::OrganizationCache()
{
    return &context.OrganizationCache();
}

CImageList* CAppSearchAlarmHost::DeviceTreeIcons()
{
    return &context.DeviceTreeIcons();
}

// The caller's fallback is ignored; SearchSectionColour alone decides the colour.
COLORREF CAppSearchAlarmHost::SearchColour(const wchar_t* key, COLORREF)
{
    return SearchSectionColour(key);
}

bool CAppSearchAlarmHost::LoginIdentity(std::string& serverAddress, std::string& userName)
{
    return LoginIdentityText(serverAddress, userName);
}

bool CAppSearchAlarmHost::AllRightsUnlocked()
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr && app->settings.allRights;
}

std::shared_ptr<IAlarmRecordQuery> CAppSearchAlarmHost::AlarmCentreRecords()
{
    // Null means there is no alarm-centre window to ask, which differs from a query over no
    // records.
    CAlarmDlg* centre = context.GetWindow<CAlarmDlg>();
    if (centre == nullptr)
        return nullptr;
    return std::make_shared<CAlarmCentreSnapshot>(centre->logBook.PendingLogRecords());
}

void CAppSearchAlarmHost::PlayChannelAtTime(const CString& key, int deviceFlag, std::int64_t time)
{
    if (CPlaybackDlg* page = ShowPlaybackPage())
        page->PlayChannelAtTime(key, deviceFlag, time);
}

// The page plays the linked windows one after the other and passes over those the user may not
// play back.
void CAppSearchAlarmHost::PlayLinkedChannels(std::int64_t time, const std::vector<tagAlarmLogCamera>& entries)
{
    std::vector<tagLinkedChannel> channels;
    for (const tagAlarmLogCamera& entry : entries)
        channels.push_back({std::string(FieldText(entry.devid)), entry.chlindex});
    if (CPlaybackDlg* page = ShowPlaybackPage())
        page->PlayLinkedChannels(time, channels);
}

CPlaybackDlg* CAppSearchAlarmHost::ShowPlaybackPage()
{
    OpenPlaybackModule(context);
    CVideoImplementation* module = PlaybackModule();
    if (module == nullptr || module->GetSafeHwnd() == nullptr)
        return nullptr;
    // A missing or disabled button only skips the switch; the dialog is still looked up and
    // returned, so the caller can go on to play.
    if (module->PageButton(0).GetSafeHwnd() != nullptr && module->PageButton(0).IsWindowEnabled())
        module->ShowPlaybackPage();
    return context.GetWindow<CPlaybackDlg>();
}

namespace {

// The page as one of the playback module's pages, with its host; it holds the context's slot
// while it lives.
class SearchAlarmModulePage final : public IPlaybackModulePage {
public:
    SearchAlarmModulePage(CWnd* module, CCoreContext& context) : context(context), host(context), page(host)
    {
        if (!page.Create(module))
            return;
        // The slot is set before the message is sent: SendMessage returns only after the handler
        // has run, so code it reaches can already find the page through the context.
        context.SetWindow<CSearchAlarmDlg>(&page);
        page.SendMessage(WM_SEARCH_ALARM_DEVICE_LIST_CHANGED, 0, 0);
    }
    ~SearchAlarmModulePage() override { context.ClearWindow<CSearchAlarmDlg>(&page); }
    CWnd* PageWindow() override { return &page; }
    void OnModuleOpened() override { page.FillUserList(); }
    int ConfirmLeave() override { return page.ConfirmStopSearch(); }

private:
    CCoreContext& context;
    // Must stay declared before page, which is constructed from it and destroyed first.
    CAppSearchAlarmHost host;
    CSearchAlarmDlg page;
};

}  // namespace

void RegisterSearchAlarmPage(CCoreContext& context)
{
    RegisterAlarmSearchPageMaker([&context](CWnd* module) -> std::unique_ptr<IPlaybackModulePage> {
        return std::make_unique<SearchAlarmModulePage>(module, context);
    });
}
