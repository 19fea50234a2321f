/*
 * Connects the live view's pop-ups to the main dialog: the host objects turn a pop-up's request
 * into calls on the dialog, its frame, the context or the device library. The Create functions
 * build the host first, because the window is handed a plain pointer to it; the dialog holds both.
 * The screen and zoom windows enter the context only after their creation succeeded, and the
 * matching Release functions take them out again. The tool bar gets no context entry and so needs
 * no such step.
 */
#include "ManageScreenHost.h"

#include "CoreContext.h"
#include "MainFrame.h"
#include "ManageDlg.h"
#include "ModulePath.h"

namespace {

// The frame that holds the dialog; null while the dialog stands alone.
CMainFrame* HoldingFrame(CManageDlg& dialog)
{
    // A parent frame of another class gives null too, so callers treat it like no frame at all.
    return dynamic_cast<CMainFrame*>(dialog.GetParentFrame());
}

}  // namespace

void CManageScreenHost::OnSplitScreen(UINT commandId)
{
    dialog.OnSplitScreen(commandId);
}

CWnd* CManageScreenHost::ScreenMainWindow()
{
    return &dialog;
}

RECT CManageScreenHost::MainScreenRect()
{
    return dialog.fullScreen.Monitor();
}

void CManageScreenHost::EnterFullScreen(const RECT& screen)
{
    dialog.fullScreen.SetMonitor(screen);
    dialog.SetFullScreenLayout(true);
    // The dialog takes only the monitor's size, while the frame gets its true position. For a
    // second monitor spanning 1920 to 3840 by 0 to 1080, the dialog goes to 0, 0 with 1920 x 1080
    // and the frame receives 1920, 0, 3840, 1080.
    dialog.MoveWindow(0, 0, screen.right - screen.left, screen.bottom - screen.top);
    if (CMainFrame* frame = HoldingFrame(dialog))
        frame->EnterFullScreen(screen.left, screen.top, screen.right, screen.bottom);
}

void CManageScreenHost::LeaveFullScreen()
{
    CMainFrame* frame = HoldingFrame(dialog);
    if (frame != nullptr && frame->fullScreen != 0)
        frame->LeaveFullScreen();
    else if (dialog.fullScreen.IsLayout())
        // Without a frame in full screen no view restores the normal layout: do it here, so the
        // grid does not stay over the whole dialog.
        dialog.SetFullScreenLayout(false);
}

int CManageScreenHost::MaxScreen()
{
    return dialog.settings != nullptr ? MaxScreenValue(dialog.settings->maxScreen) : 100;
}

void CreateScreenPopup(CManageDlg& dialog)
{
    dialog.screenHost = std::make_unique<CManageScreenHost>(dialog);
    const CString folder = dialog.programFolder.IsEmpty() ? GetModulePathInfo().folder : dialog.programFolder;
    if (!dialog.screenDlg.Create(dialog.screenHost.get(), &dialog, folder))
        return;
    dialog.Context().SetWindow<CScreenDlg>(&dialog.screenDlg);
}

void ReleaseScreenPopup(CManageDlg& dialog)
{
    // Cleared only while the slot still names this dialog's own pop-up, so a window registered
    // there since is kept.
    if (CCoreContext& context = dialog.Context(); context.GetWindow<CScreenDlg>() == &dialog.screenDlg)
        context.SetWindow<CScreenDlg>(nullptr);
}

bool CManageZoomHost::PostZoomCommand(const LogicCommand& record)
{
    if (corvex == nullptr)
        return false;
    // PostCommand takes a pointer it could write through; the copy keeps the caller's record
    // unchanged.
    LogicCommand copy = record;
    return corvex->PostCommand(&copy) == 0;
}

void CreateZoomWindow(CManageDlg& dialog)
{
    // The library pointer is read once, here, and the host keeps it for its whole life.
    dialog.zoomHost = std::make_unique<CManageZoomHost>(dialog.Context().Corvex());
    if (!dialog.zoomWindow.Create(dialog.zoomHost.get()))
        return;
    dialog.Context().SetWindow<CVideoForRoomDlg>(&dialog.zoomWindow);
}

void ReleaseZoomWindow(CManageDlg& dialog)
{
    if (CCoreContext& context = dialog.Context(); context.GetWindow<CVideoForRoomDlg>() == &dialog.zoomWindow)
        context.SetWindow<CVideoForRoomDlg>(nullptr);
}

void CManageToolBarHost::OnToolBarCommand(UINT id, int faceState)
{
    switch (id) {
    case IDC_TOOLBAR_RECORD:
        dialog.OnRecord();
        break;
    case IDC_TOOLBAR_SNAPSHOT:
        dialog.OnCatchPicture();
        break;
    case IDC_TOOLBAR_COLOR:
        dialog.OnVideoColor();
        break;
    case IDC_TOOLBAR_TALK:
        dialog.OnVoiceTalk();
        break;
    case IDC_TOOLBAR_PLAYBACK:
        dialog.PlaybackSelectedChannel();
        break;
    case IDC_TOOLBAR_FACE:
        dialog.SendFaceDetectCommand(faceState);
        break;
    default:
        break;
    }
}

bool CManageToolBarHost::SelectedPaneChannel(std::string& deviceId, int& channel)
{
    char id[32] = {};
    // Both outputs are reset first, so a pane for which nothing is filled in yields false. Channel
    // 0 is valid; only a negative one counts as none.
    channel = -1;
    dialog.GetWindowChannel(dialog.GetSelectedWindow(), id, &channel);
    deviceId = id;
    return channel >= 0 && !deviceId.empty();
}

COrganizationCache* CManageToolBarHost::ToolBarOrganization()
{
    return &context.OrganizationCache();
}

int CManageToolBarHost::StreamByteRate(const char* deviceId, int channel)
{
    ICorvex* corvex = context.Corvex();
    int rate = -1;
    // A missing library and a failed query both come back as -1, so the caller needs one test
    // only.
    if (corvex == nullptr || corvex->GetStreamByteRate(deviceId, channel, 1, &rate) != 0)
        return -1;
    return rate;
}

void CreatePaneToolBar(CManageDlg& dialog)
{
    dialog.toolBarHost = std::make_unique<CManageToolBarHost>(dialog, dialog.Context());
    const CString folder = dialog.programFolder.IsEmpty() ? GetModulePathInfo().folder : dialog.programFolder;
    dialog.windowToolBar.Create(dialog.toolBarHost.get(), folder);
}
