/*
 * Lets a test drive the map window's code without the real program. Calls that ask something are
 * answered from the public fields or from fixed values, while calls that request an action are
 * mostly appended to a vector or counted, for the test to compare afterwards. Nothing clears these
 * records, so they add up over the life of one instance.
 */
#pragma once
// A recording stand-in for the program around the map window: it answers from the fields a test
// sets, keeps every record posted and hands them on to the device-logic library when one is set.

#include "skin/ScreenPlaces.h"
#include "tvwall/emap/MapHost.h"

#include <string>
#include <vector>

class FakeMapHost : public IMapHost {
public:
    ICorvex* Corvex() override { return corvex; }
    COrganizationCache* OrganizationCache() override { return cache; }
    CString Translate(const wchar_t* key) override { return CString(key); }
    // The record is copied into the list before it is forwarded, so whatever the library posts
    // back during the call lands after it. With no library set, posting only records.
    void PostLogicCommand(const LogicCommand& record) override
    {
        posted.push_back(record);
        if (corvex != nullptr)
            corvex->PostCommand(&record);
    }
    CString ProgramFolder() override { return programFolder; }
    CImageList* DeviceTreeIcons() override { return nullptr; }
    void LoadHostTypeIcons(const CString&, const CString& names) override { hostTypeNames = names; }
    void SetAdminMapPath(const char*, const char*) override {}
    int MapDeviceNames() override { return 1; }
    int MapFullShow() override { return fullShow; }
    int MapMonitor() override { return 0; }
    // The screens answer by the program's own rules, from the monitors and the main working
    // window a test gives.
    bool MonitorRect(int index, RECT& rect) override { return NumberedMonitorRect(monitors, index, rect); }
    bool MainViewRect(RECT& rect, bool& fullScreen) override
    {
        // On failure the flag is left unwritten, so a caller may read it only after a true result.
        if (!MadeWindowRect(mainView, rect))
            return false;
        fullScreen = false;
        return true;
    }
    COLORREF MapColour(const wchar_t*, COLORREF fallback) override { return fallback; }
    long FindFreeMainWindow() override { return freeMainWindow; }
    int MainTalkState() override { return talkState; }
    CString MainTalkDeviceId() override { return talkDeviceId; }
    void ToggleTalkForWindow(long windowId) override { talkToggles.push_back(windowId); }
    void MainPanes(int& selected, int& firstVisible, int& count) override
    {
        selected = 0;
        firstVisible = 0;
        count = 4;
    }
    // Pane 2 gives 5002. The four panes reported above span 5000 to 5003, clear of the default
    // free window 7001, so a test can tell which route chose a window.
    long MainPaneWindow(int pane) override { return 5000 + pane; }
    bool MainWindowBusy(long) override { return false; }
    bool TaskRunning() override { return false; }
    void OpenInMainWindow(long windowId, const char* deviceId, int channel) override
    {
        // One space separates the fields and the channel is written as passed: window 7001, device
        // "cam", channel 0 gives "7001 cam 0". The device id must not be null.
        opened.push_back(std::to_string(windowId) + " " + deviceId + " " + std::to_string(channel));
    }
    void SelectDeviceRow(const char* deviceId, int channel) override
    {
        selectedRows.push_back(std::string(deviceId) + " " + std::to_string(channel));
    }
    void PlayChannelAtTime(const CString& key, int deviceFlag) override
    {
        playback.push_back(std::string(CStringA(key).GetString()) + " " + std::to_string(deviceFlag));
    }
    void UpdateAlarmCentreVideoMenu() override { ++alarmMenuUpdates; }
    int PendingIDmsAlarms(const char*, int, int) override { return 0; }
    // A stream counts as seen only when the panel exists too; setting ptzSeesStream alone still
    // answers false.
    bool PtzPanelSeesStream(long) override { return ptzPanel && ptzSeesStream; }
    bool PtzPanelExists() override { return ptzPanel; }
    int PtzSpeed() override { return 5; }

    int Count(int code) const
    {
        int count = 0;
        for (const LogicCommand& record : posted)
            count += record.code == code ? 1 : 0;
        return count;
    }

    // Both pointers are borrowed: the fake never deletes them, so the test must keep the objects
    // alive while calls can arrive.
    ICorvex* corvex = nullptr;
    COrganizationCache* cache = nullptr;
    CString programFolder;
    CString hostTypeNames;
    int fullShow = 1;
    MonitorMap monitors;
    HWND mainView = nullptr;
    long freeMainWindow = 7001;
    std::vector<LogicCommand> posted;
    std::vector<long> talkToggles;
    std::vector<std::string> opened;
    std::vector<std::string> playback;
    std::vector<std::string> selectedRows;
    int talkState = 0;
    CString talkDeviceId;
    bool ptzPanel = false;
    bool ptzSeesStream = false;
    int alarmMenuUpdates = 0;
};
