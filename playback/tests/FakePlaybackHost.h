/*
 * Stands in for the program around the playback page, so that tests can drive the page and then
 * look at what it asked for. Commands are logged and passed on when a device library is set; tips
 * and sound calls are only logged. Other answers come from public members that a test may change
 * beforehand, or are fixed. The logs only grow, so a test that checks a later step has to clear
 * them or count from before.
 */
#pragma once
// A recording IPlaybackHost for the page's tests: requests go on to the device-logic library
// given (the simulated site), tips and sound calls are kept for the test to read. The user and
// the user's rights are held in the settings as the program holds them and read by its readers.

#include "playback/PlaybackHost.h"

#include "model/OrganizationCache.h"
#include "users/LocalConfig.h"

#include <map>
#include <string>
#include <vector>

class FakePlaybackHost : public IPlaybackHost {
public:
    // An administrator is logged in (level 0: every right).
    FakePlaybackHost()
    {
        // The members declared at the end of the class are already built when this body runs, so
        // settings and programFolder can be used here.
        settings.userLevel = 0;
        LoadUserRights(programFolder, L"127.0.0.1", L"admin", settings);
    }
    // An operator whose rights record grants just these bytes.
    void GrantOnly(const std::vector<int>& rights)
    {
        // Both the overall flag and the single flags are cleared first, so a second call replaces
        // the earlier grant and does not add to it. Each number is used as an index and must lie
        // within the flags array.
        settings.allRights = false;
        std::fill(std::begin(settings.rights.flags), std::end(settings.rights.flags), 0);
        for (int right : rights)
            settings.rights.flags[right] = 1;
    }

    // The key itself comes back as the text, so expectations don't depend on a language file.
    std::wstring TranslateText(const wchar_t* key) override { return key; }
    HFONT UiFont(int) override { return nullptr; }
    ICorvex* Corvex() override { return corvex; }
    COrganizationCache* OrganizationCache() override { return cache; }
    void PostLogicCommand(const LogicCommand& record) override
    {
        // Logged before it is passed on: the command is then in the list even without a library,
        // and ahead of any that follow from handling it.
        posted.push_back(record);
        if (corvex != nullptr)
            corvex->PostCommand(&record);
    }
    CImageList* DeviceTreeIcons() override { return nullptr; }
    COLORREF SearchColour(const wchar_t*, COLORREF fallback) override { return fallback; }
    void GetDeviceChannelNames(CString& deviceName, const char* deviceId, CString& channelName, int channel) override
    {
        if (cache == nullptr)
            return;
        // An unknown device leaves both names as the caller passed them, and an unknown channel
        // leaves the channel name.
        if (CFLDevice* device = cache->FindDevice(deviceId)) {
            deviceName = CString(device->name);
            if (CFLChannel* found = cache->FindDeviceChannel(device, channel))
                channelName = CString(found->name);
        }
    }
    void ShowPageTip(CWnd*, int colour, const std::wstring& text) override { tips.push_back({colour, text}); }
    void StopPageTips(CWnd*) override { ++tipStops; }
    void RepositionPageTips(CWnd*) override { ++tipMoves; }
    // Only the latest place is kept for each page.
    void PlacePageTips(CWnd* page, const RECT& place) override { tipPlaces[page] = place; }
    std::wstring TipText(int number) override { return L"tip " + std::to_wstring(number); }
    std::wstring ResultTipText(int requestCode, int result) override
    {
        return L"result " + std::to_wstring(requestCode) + L" " + std::to_wstring(result);
    }
    // The other prefix lets a test tell which of the two result texts the page chose.
    std::wstring DownloadResultTipText(int requestCode, int result) override
    {
        return L"download result " + std::to_wstring(requestCode) + L" " + std::to_wstring(result);
    }
    int OpenSound(int windowId, const char* deviceId, int channel, int kind) override
    {
        sounds.push_back("open " + std::to_string(windowId) + " " + deviceId + " " + std::to_string(channel) + " " +
                         std::to_string(kind));
        soundOpen = true;
        return 0;
    }
    void CloseSound(const char* deviceId, int channel, int kind) override
    {
        sounds.push_back("close " + std::string(deviceId) + " " + std::to_string(channel) + " " + std::to_string(kind));
        soundOpen = false;
    }
    // One flag serves for all devices and channels: after two opens, a single close already makes
    // this false.
    bool IsSoundOpen(const char*, int, int) override { return soundOpen; }
    int PlaybackBeforeMinutes() override { return beforeMinutes; }
    CString RecordFolder() override { return recordFolder; }
    CString PictureFolder() override { return pictureFolder; }
    int RecordMinutes() override { return 10; }
    CString UserName() override { return settings.userName; }
    CString DownloadFolder() override { return downloadFolder; }
    CString TalkFolder() override { return talkFolder; }
    CString ProgramFolder() override { return programFolder; }
    bool HasAllRights() override { return settings.allRights; }
    bool HasRight(int byte) override { return RightGranted(settings, byte); }
    RECT MainScreenRect() override { return mainScreen; }

    // The whole text has to match; the colour is not looked at.
    bool HasTip(const std::wstring& text) const
    {
        for (const auto& tip : tips)
            if (tip.text == text)
                return true;
        return false;
    }
    int CountPosted(int code) const
    {
        int count = 0;
        for (const LogicCommand& record : posted)
            count += record.code == code;
        return count;
    }
    // Searches from the newest back and gives null when the code was not posted. The pointer leads
    // into the vector, so it must not be used after another command has been posted.
    const LogicCommand* LastPosted(int code) const
    {
        for (auto it = posted.rbegin(); it != posted.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }

    struct Tip {
        int colour;
        std::wstring text;
    };
    // Both pointers are borrowed: the test owns the objects and must keep them alive while the
    // page uses this host. Null is allowed and means no library or no names.
    ICorvex* corvex = nullptr;
    COrganizationCache* cache = nullptr;
    std::vector<LogicCommand> posted;
    std::vector<Tip> tips;
    std::vector<std::string> sounds;
    int tipStops = 0;
    int tipMoves = 0;
    std::map<CWnd*, RECT> tipPlaces;
    bool soundOpen = false;
    int beforeMinutes = 30;
    RECT mainScreen{0, 0, 1280, 1024};
    CString recordFolder;
    CString pictureFolder;
    CString downloadFolder;
    CString talkFolder;
    // The two literals are joined at compile time, so the macro has to expand to a string literal;
    // the slash lets file names be appended directly.
    CString programFolder = VELA_PROGRAM_DIR L"/";
    LocalSettings settings;
};
