#pragma once
// The main working dialog as PTZ control sees it (IPtzHost): its selected pane and grid, the
// organisation cache's streams, the context's command queue and pop-up windows.

#include <memory>

#include "devices/PtzHost.h"

class CCoreContext;
class CDialog;
class CManageDlg;
class CRemoteDlg;

class CManagePtzHost : public IPtzHost {
public:
    CManagePtzHost(CManageDlg& dialog, CCoreContext& context) : dialog(dialog), context(context) {}

    int GetSelectedWindow() override;
    int GetWindowHandle(int index) override;
    bool GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& streams) override;
    void PostLogicCommand(const LogicCommand& record) override;
    CString ProgramFolder() override;
    CRect MainViewRect() override;
    bool IsFullScreenLayout() override;
    CRect MonitorRect() override;
    void HidePopupWindows() override;
    void RegisterPopupWindow(HWND window) override;
    CWnd* BottomToolBar() override;
    void PauseRunningTask() override;
    int GetCurrentWindow() override;
    bool IsPtzSimulateMode(int pane) override;
    void SetPtzSimulateMode(int pane, bool on) override;
    void SetPtzSimulateSpeed(int speed) override;
    bool IsPtzPositionMode(int pane) override;
    void SetPtzPositionMode(int pane, bool on) override;
    CString LoginUser() override;
    CString LoginServer() override;
    bool IsMainFrameFullScreen() override;
    void LeaveMonitorFullScreen() override;
    void HideRightToolBar() override;
    bool ReadMainWindowColour(const wchar_t* key, COLORREF& colour) override;

private:
    CManageDlg& dialog;
    CCoreContext& context;
};

// Creates the hidden PTZ panel (dialog 160) of the "PTZ Control" page, puts it in its context slot
// and lets the main view's PTZ events reach it; null when it cannot be created.
std::unique_ptr<CDialog> CreatePtzPanel(CManageDlg& dialog);
// Drops the panel from the context slot before the dialog destroys it.
void ReleasePtzPanel(CManageDlg& dialog);

// Creates the hidden remote keypad (dialog 153) owned by the dialog and puts it in its context slot.
void CreateRemoteKeypad(CManageDlg& dialog);
// Drops the keypad from the context slot before the dialog destroys it.
void ReleaseRemoteKeypad(CManageDlg& dialog);
