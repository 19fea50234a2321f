#pragma once
// The main working dialog as the right tool column sees it: its side panels, the device-state
// list and remote keypad it keeps, the settings' keypad switch, the login and its full-screen
// rectangle. The dialog creates the column hidden as its child and shows it at its right edge in
// the full-screen layout.

#include "AppTvWallHost.h"
#include "live/RightToolDlg.h"

class CCoreContext;
class CManageDlg;

class CManageRightToolHost : public IRightToolHost {
public:
    CManageRightToolHost(CManageDlg& dialog, CCoreContext& context) : tvWall(context), dialog(dialog), context(context)
    {}

    void ShowPanel(UINT id) override;
    void NotifyMainDialog() override;
    CWnd* DeviceStateWindow() override;
    void HidePopupWindows() override;
    CString RemoteSetting() override;
    void ShowRemoteKeypad() override;
    bool IsLoggedIn() override;
    bool DialogFullScreen() override;
    RECT MainScreenRect() override;
    void ShowTvWallAt(const RECT& place) override;

    // The TV-wall window the column shows, made hidden with it.
    CTvWallWindow tvWall;

private:
    CManageDlg& dialog;
    CCoreContext& context;
};

// The side panel template a column button shows; 0 for any other command.
UINT RightToolPanelTemplate(UINT commandId);
// Creates the hidden column (dialog 131) as the dialog's child.
void CreateRightTool(CManageDlg& dialog);
