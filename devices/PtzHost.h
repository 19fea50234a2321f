#pragma once
// What PTZ control needs of the main view and the application: the selected pane and its streams,
// the device-logic library's command queue, where the main view lies, its pop-up windows and the
// bottom tool bar whose running task a PTZ hold pauses. The main working dialog implements it.

#include <vector>

#include "corvex/Corvex.h"
#include "mfc/AfxWin.h"

class IPtzHost {
public:
    // The main view's selected pane (-1 none) and a pane's window id (0 no such pane).
    virtual int GetSelectedWindow() = 0;
    virtual int GetWindowHandle(int index) = 0;
    // The streams the library plays in the window, appended; false when it plays none.
    virtual bool GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& streams) = 0;
    // Posts the record to the device-logic library; nothing happens without one.
    virtual void PostLogicCommand(const LogicCommand& record) = 0;
    // The program folder, ending with a separator.
    virtual CString ProgramFolder() = 0;
    // The main working dialog's window rectangle, whether it shows its full-screen layout, and
    // the rectangle of the monitor it was put on.
    virtual CRect MainViewRect() = 0;
    virtual bool IsFullScreenLayout() = 0;
    virtual CRect MonitorRect() = 0;
    // The application's pop-up windows: hidden before another opens.
    virtual void HidePopupWindows() = 0;
    virtual void RegisterPopupWindow(HWND window) = 0;
    // The bottom tool bar, null until it exists; the running task it pauses for a hold.
    virtual CWnd* BottomToolBar() = 0;
    virtual void PauseRunningTask() = 0;
    // The grid's current pane (-1 none) and the PTZ modes of its panes: on-picture steering
    // ("Simulate") and rectangle positioning ("Sit").
    virtual int GetCurrentWindow() = 0;
    virtual bool IsPtzSimulateMode(int pane) = 0;
    virtual void SetPtzSimulateMode(int pane, bool on) = 0;
    virtual void SetPtzSimulateSpeed(int speed) = 0;
    virtual bool IsPtzPositionMode(int pane) = 0;
    virtual void SetPtzPositionMode(int pane, bool on) = 0;
    // The logged-in user and the server address: they name the per-channel files in "Ptz".
    virtual CString LoginUser() = 0;
    virtual CString LoginServer() = 0;
    // The main frame's full-screen state, and leaving the monitor's full screen (Esc on the panel).
    virtual bool IsMainFrameFullScreen() = 0;
    virtual void LeaveMonitorFullScreen() = 0;
    // Hides the main view's right tool column when it shows.
    virtual void HideRightToolBar() = 0;
    // A colour of [MainWindow] in the program's colour file; false when it holds none.
    virtual bool ReadMainWindowColour(const wchar_t* key, COLORREF& colour) = 0;

protected:
    ~IPtzHost() = default;
};

// The first stream of the window that plays (state 1); false when none does.
bool FindPlayingStream(IPtzHost& host, int windowId, LogicStreamInfo& stream);
