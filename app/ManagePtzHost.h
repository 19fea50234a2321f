#pragma once
// The main working dialog as PTZ control sees it (IPtzHost): its selected pane and grid, the
// organisation cache's streams, the context's command queue and pop-up windows.

#include "devices/PtzHost.h"

class CManageDlg;
class CRemoteDlg;

class CManagePtzHost : public IPtzHost {
public:
    explicit CManagePtzHost(CManageDlg& dialog) : dialog(dialog) {}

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

private:
    CManageDlg& dialog;
};

// Creates the hidden remote keypad (dialog 153) owned by the dialog and puts it in its context slot.
void CreateRemoteKeypad(CManageDlg& dialog);
// Drops the keypad from the context slot before the dialog destroys it.
void ReleaseRemoteKeypad(CManageDlg& dialog);
