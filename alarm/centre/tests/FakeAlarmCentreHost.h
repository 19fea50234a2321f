#pragma once
// A recording stand-in for the program around the alarm centre: it answers from the fields a test
// sets and keeps every record posted. The login and the user's rights are held as the program
// holds them and read by the program's own readers.

#include "alarm/centre/AlarmCentreHost.h"
#include "corvex/LogicCommand.h"
#include "mfc/Wnd.h"
#include "skin/ScreenPlaces.h"
#include "users/LocalConfig.h"
#include "users/LoginIdentity.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

class FakeAlarmCentreHost : public IAlarmCentreHost {
public:
    // An administrator is logged in (level 0: every right).
    FakeAlarmCentreHost()
    {
        settings.userLevel = 0;
        LoadUserRights(programFolder, login.serverAddress, login.userName, settings);
        settings.defend = 1;  // "Defend" of "VSoft_Config.ini": the operator arms and disarms
    }
    // An operator whose rights record grants just these bytes.
    void GrantOnly(const std::vector<int>& rights)
    {
        settings.allRights = false;
        std::memset(settings.rights.flags, 0, sizeof settings.rights.flags);
        for (int right : rights)
            settings.rights.flags[right] = 1;
    }

    ICorvex* Corvex() override { return corvex; }
    COrganizationCache* OrganizationCache() override { return cache; }
    CAlarmEngine* AlarmEngine() override { return engine; }
    CString Translate(const wchar_t* key) override
    {
        auto found = translations.find(key);
        return found != translations.end() ? CString(found->second.c_str()) : CString(key);
    }
    void PostLogicCommand(const LogicCommand& record) override
    {
        posted.push_back(record);
        // The site's library takes the records (and their heap parts) as the program's would.
        if (forwardToCorvex && corvex != nullptr) {
            corvex->PostCommand(&record);
        } else if (record.code == 804 || record.code == 805 || record.code == 901) {
            // The receiver frees the text blocks of reports, verifications and VMS operations.
            LogicCommand copy = record;
            DeleteMemory(TakeHeapPart(copy.part1));
        }
    }
    CString ProgramFolder() override { return programFolder; }
    bool LoginIdentity(std::string& server, std::string& user) override
    {
        return LoginIdentityText(login, server, user);
    }
    bool HasAllRights() override { return settings.allRights; }
    bool HasRight(int byte) override { return RightGranted(settings, byte); }
    int DefendOption() override { return settings.defend; }
    int IDmsOption() override { return settings.idms; }
    int AlarmOption() override { return settings.alarm; }
    int AlarmCentreMonitor() override { return settings.monitors[3]; }
    // The screens answer by the program's own rules, from the monitors a test numbers and the
    // main working window it places.
    bool MonitorRect(int index, RECT& rect) override { return NumberedMonitorRect(monitors, index, rect); }
    bool MainViewRect(RECT& rect, bool& fullScreen) override
    {
        if (!MadeWindowRect(mainView.GetSafeHwnd(), rect))
            return false;
        fullScreen = mainViewFullScreen;
        return true;
    }
    // The main working window: a plain window where the program's main dialog would stand.
    void PlaceMainView(const RECT& place)
    {
        if (mainView.GetSafeHwnd() == nullptr)
            mainView.CreateEx(0, L"STATIC", L"", WS_POPUP, place, nullptr, 0);
        else
            mainView.MoveWindow(&place);
    }
    COLORREF AlarmColour(const wchar_t*, COLORREF fallback) override { return fallback; }
    CImageList* DeviceTreeIcons() override { return treeIcons; }
    void GetDeviceChannelNames(CString& deviceName, const char* sourceId, CString& channelName, int channel,
                               int nodeKind) override
    {
        if (names)
            names(deviceName, sourceId, channelName, channel, nodeKind);
    }
    void SelectDeviceInViews(const char* deviceId, int channel) override
    {
        selected.push_back(std::string(deviceId) + "/" + std::to_string(channel));
    }
    int MainTalkState(const char*) override { return talkState; }
    void HidePopupWindows() override { ++popupsHidden; }
    void RegisterPopupWindow(HWND window) override { popups.push_back(window); }
    bool EditChannelRelate(const char* id, int channel, int relateKind, int code) override
    {
        relationsOpened.push_back(std::string(id) + "|" + std::to_string(channel) + "|" + std::to_string(relateKind) +
                                  "|" + std::to_string(code));
        return true;
    }
    bool EditIdmsRelate(int code, const char* id, int channel) override
    {
        relationsOpened.push_back("idms " + std::to_string(code) + "|" + std::string(id) + "|" +
                                  std::to_string(channel));
        return true;
    }

    int FindFreeMainWindow() override
    {
        if (freeMainWindows.empty())
            return -1;
        const int window = freeMainWindows.front();
        freeMainWindows.erase(freeMainWindows.begin());
        return window;
    }
    void ToggleTalkForWindow(int windowId) override { talkToggles.push_back(windowId); }
    void EndMainTalk() override { ++talkEnds; }
    bool MainTalkChannel(std::string& deviceId, int& channel) override
    {
        if (talkDevice.empty())
            return false;
        deviceId = talkDevice;
        channel = talkChannel;
        return true;
    }
    void ShowSendToVmsDlg(int mode) override { vmsDialogModes.push_back(mode); }
    void ShowOpenResultTip(const LogicCommand& reply) override { openTips.push_back(reply.value); }
    // As the program: its main view keeps no matrix channel for any output.
    int FindMatrixChannel(int, int) override { return 0; }
    void RunToolbarCommand(UINT command) override { toolbarCommands.push_back(command); }
    bool OrganizationReceived() override { return organizationReceived; }

    ICorvex* corvex = nullptr;
    COrganizationCache* cache = nullptr;
    CAlarmEngine* engine = nullptr;
    std::map<std::wstring, std::wstring> translations;
    std::vector<LogicCommand> posted;
    CString programFolder = L"/tmp/";
    ::LoginIdentity login{L"127.0.0.1", L"admin"};
    LocalSettings settings;
    MonitorMap monitors;
    CWnd mainView;
    bool mainViewFullScreen = false;
    CImageList* treeIcons = nullptr;
    std::function<void(CString&, const char*, CString&, int, int)> names;
    std::vector<std::string> selected;
    int talkState = 0;
    int popupsHidden = 0;
    std::vector<HWND> popups;
    std::vector<std::string> relationsOpened;
    bool forwardToCorvex = false;
    std::vector<int> freeMainWindows;
    std::vector<int> talkToggles;
    int talkEnds = 0;
    std::string talkDevice;
    int talkChannel = 0;
    std::vector<int> vmsDialogModes;
    std::vector<int> openTips;
    std::vector<UINT> toolbarCommands;
    bool organizationReceived = true;
};
