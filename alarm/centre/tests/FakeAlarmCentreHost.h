#pragma once
// A recording stand-in for the program around the alarm centre: it answers from the fields a test
// sets and keeps every record posted.

#include "alarm/centre/AlarmCentreHost.h"
#include "corvex/LogicCommand.h"
#include "mfc/Wnd.h"
#include "skin/ScreenPlaces.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

class FakeAlarmCentreHost : public IAlarmCentreHost {
public:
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
    // As the program answers: the login's server and user from the login on, nothing before.
    bool LoginIdentity(std::string& server, std::string& user) override
    {
        if (loginUser.empty())
            return false;
        server = loginServer;
        user = loginUser;
        return true;
    }
    bool HasAllRights() override { return allRights; }
    bool HasRight(int byte) override { return byte >= 0 && byte < 64 && rights[byte] != 0; }
    bool RightsUnlocked() override { return unlocked; }
    int DefendOption() override { return defend; }
    int IDmsOption() override { return idms; }
    int AlarmOption() override { return alarmOption; }
    int AlarmCentreMonitor() override { return monitorSetting; }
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
    std::string loginServer = "127.0.0.1";
    std::string loginUser = "admin";
    bool allRights = true;
    unsigned char rights[64] = {};
    bool unlocked = false;
    int defend = 1;
    int idms = 0;
    int alarmOption = 0;
    int monitorSetting = 0;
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
