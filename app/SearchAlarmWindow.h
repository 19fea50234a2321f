#pragma once
// The alarm-log search page in the program: the playback module makes it as its alarm-search page
// through the maker registered here, and the page reaches the program through the host below.

#include "alarm/centre/SearchAlarmHost.h"

class CCoreContext;
class CPlaybackDlg;

// Registers the page's maker with the playback module, over the context the pages are to serve;
// the module's window calls it when it is created.
void RegisterSearchAlarmPage(CCoreContext& context);

// The program as the page sees it: the application object and the context it is given.
class CAppSearchAlarmHost final : public ISearchAlarmHost {
public:
    explicit CAppSearchAlarmHost(CCoreContext& context) : context(context) {}

    CString Translate(const wchar_t* key) override;
    CString ProgramFolder() override;
    COrganizationCache* OrganizationCache() override;
    CImageList* DeviceTreeIcons() override;
    COLORREF SearchColour(const wchar_t* key, COLORREF fallback) override;
    bool LoginIdentity(std::string& serverAddress, std::string& userName) override;
    bool AllRightsUnlocked() override;
    std::shared_ptr<IAlarmRecordQuery> AlarmCentreRecords() override;
    void PlayChannelAtTime(const CString& key, int deviceFlag, std::int64_t time) override;
    void PlayLinkedChannels(std::int64_t time, const std::vector<tagAlarmLogCamera>& entries) override;

private:
    // Switches to the playback module and, when the user may see it, its playback page.
    CPlaybackDlg* ShowPlaybackPage();

    CCoreContext& context;
};
