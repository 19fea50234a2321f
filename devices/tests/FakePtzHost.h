/*
 * Stands in for the main view by answering from public fields and by counting or collecting what
 * PTZ control asks of it. Streams are stored by window id, not by pane, and both Play and Stop go
 * through GetWindowHandle to find that id. Shared handles therefore have to be set before the
 * first Play, or the streams stay filed under the pane's own id.
 */
#pragma once
// A main view as PTZ control sees it: four panes whose streams, current pane and PTZ modes the
// test sets, and the records PTZ control posts.

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "devices/PtzHost.h"

class FakePtzHost : public IPtzHost {
public:
    int GetSelectedWindow() override { return selected; }
    int GetWindowHandle(int index) override
    {
        // A shared handle wins over the computed one. Otherwise pane 2 has window 3002, and an
        // index outside 0 to 3 has window 0.
        if (const auto shared = sharedHandles.find(index); shared != sharedHandles.end())
            return shared->second;
        return index >= 0 && index < 4 ? 3000 + index : 0;
    }
    bool GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out) override
    {
        const auto found = streams.find(windowId);
        if (found == streams.end() || found->second.empty())
            return false;
        // Streams are appended, so what the caller already holds in the vector stays; when there
        // are none the vector is not touched.
        out.insert(out.end(), found->second.begin(), found->second.end());
        return true;
    }
    void PostLogicCommand(const LogicCommand& record) override { posted.push_back(record); }
    CString ProgramFolder() override { return folder; }
    CRect MainViewRect() override { return CRect(100, 50, 1124, 818); }
    bool IsFullScreenLayout() override { return fullScreen; }
    // The monitor's left edge is at 1920, so positions on it differ from positions counted from
    // the screen's origin.
    CRect MonitorRect() override { return CRect(1920, 0, 3840, 1080); }
    void HidePopupWindows() override { ++popupsHidden; }
    void RegisterPopupWindow(HWND window) override { popups.push_back(window); }
    // Null until the test creates a window for the bar.
    CWnd* BottomToolBar() override { return bar.GetSafeHwnd() != nullptr ? &bar : nullptr; }
    void PauseRunningTask() override { ++pauses; }
    int GetCurrentWindow() override { return current == -2 ? selected : current; }
    bool IsPtzSimulateMode(int pane) override { return simulateModes.count(pane) != 0; }
    void SetPtzSimulateMode(int pane, bool on) override
    {
        // The modes are sets of panes, so switching one on twice, or off when it is not on,
        // changes nothing.
        if (on)
            simulateModes.insert(pane);
        else
            simulateModes.erase(pane);
    }
    void SetPtzSimulateSpeed(int speed) override { simulateSpeed = speed; }
    bool IsPtzPositionMode(int pane) override { return positionModes.count(pane) != 0; }
    void SetPtzPositionMode(int pane, bool on) override
    {
        if (on)
            positionModes.insert(pane);
        else
            positionModes.erase(pane);
    }
    CString LoginUser() override { return L"admin"; }
    CString LoginServer() override { return L"127.0.0.1"; }
    bool IsMainFrameFullScreen() override { return false; }
    void LeaveMonitorFullScreen() override { ++fullScreenLeft; }
    void HideRightToolBar() override {}
    bool ReadMainWindowColour(const wchar_t*, COLORREF& colour) override
    {
        colour = RGB(65, 65, 65);
        return true;
    }

    // A stream of the pane: playing (state 1) unless said otherwise.
    void Play(int pane, const char* deviceId, int channel, int state = 1)
    {
        LogicStreamInfo info{};
        // The record starts zeroed and the copy stops one byte short, so a long id is cut and
        // still ends in a null.
        std::strncpy(info.deviceId, deviceId, sizeof info.deviceId - 1);
        info.channel = channel;
        info.windowId = GetWindowHandle(pane);
        info.state = state;
        streams[GetWindowHandle(pane)].push_back(info);
    }
    // Drops all streams of the window at once, and with a shared handle that empties the other
    // pane too.
    void Stop(int pane) { streams.erase(GetWindowHandle(pane)); }

    int selected = 0;
    int current = -2;  // -2: the grid's current pane is the selected one
    bool fullScreen = false;
    CString folder;
    std::map<int, int> sharedHandles;  // pane -> window id, for one window in two panes
    std::map<int, std::vector<LogicStreamInfo>> streams;
    std::vector<LogicCommand> posted;
    std::vector<HWND> popups;
    std::set<int> simulateModes;
    std::set<int> positionModes;
    int simulateSpeed = 0;
    int popupsHidden = 0;
    int pauses = 0;
    int fullScreenLeft = 0;
    CWnd bar;
};
