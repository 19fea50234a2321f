#pragma once
// The main working dialog as the live view's pop-ups see it: the screen layout pop-up
// (IScreenHost: its layout command, its window and monitor rectangle, its full-screen layout and
// the frame that holds it), the electronic zoom window (IZoomHost: the device-logic library) and
// the floating pane tool bar (IWindowToolBarHost: the selected pane's commands and bit rate).

#include "live/ScreenDlg.h"
#include "live/VideoForRoomDlg.h"
#include "live/WindowToolBarDlg.h"

class CCoreContext;
class CManageDlg;

class CManageScreenHost : public IScreenHost {
public:
    explicit CManageScreenHost(CManageDlg& dialog) : dialog(dialog) {}

    void OnSplitScreen(UINT commandId) override;
    CWnd* ScreenMainWindow() override;
    RECT MainScreenRect() override;
    void EnterFullScreen(const RECT& screen) override;
    void LeaveFullScreen() override;
    int MaxScreen() override;

private:
    CManageDlg& dialog;
};

// Creates the hidden screen pop-up (dialog 142) owned by the dialog and puts it in its context slot.
void CreateScreenPopup(CManageDlg& dialog);
// Drops the pop-up from the context slot before the dialog destroys it.
void ReleaseScreenPopup(CManageDlg& dialog);

// Only the device-logic library draws the zoomed region; null when it did not load.
class CManageZoomHost : public IZoomHost {
public:
    explicit CManageZoomHost(ICorvex* corvex) : corvex(corvex) {}

    bool PostZoomCommand(const LogicCommand& record) override;

private:
    ICorvex* corvex;
};

// Creates the hidden zoom window (dialog 312, no owner) and puts it in its context slot.
void CreateZoomWindow(CManageDlg& dialog);
void ReleaseZoomWindow(CManageDlg& dialog);

class CManageToolBarHost : public IWindowToolBarHost {
public:
    CManageToolBarHost(CManageDlg& dialog, CCoreContext& context) : dialog(dialog), context(context) {}

    void OnToolBarCommand(UINT id, int faceState) override;
    bool SelectedPaneChannel(std::string& deviceId, int& channel) override;
    COrganizationCache* ToolBarOrganization() override;
    int StreamByteRate(const char* deviceId, int channel) override;

private:
    CManageDlg& dialog;
    CCoreContext& context;
};

// Creates the hidden pane tool bar (dialog 203, no owner).
void CreatePaneToolBar(CManageDlg& dialog);
