/*
 * Creates the bottom toolbar hidden, lays it out for the full-screen layout and shows it while the
 * cursor is in the strip at the dialog's lower edge. PlaceBottomTool sets position and size but
 * leaves the window hidden; ShowBottomToolAtCursor later reads that position back to decide when
 * to show it. Commands arrive by id in OnToolbarCommand and go on to the toolbar or to the
 * dialog's own actions.
 */
#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "devices/UserHistoryDlg.h"
#include "LogWindow.h"
#include "ManageDlg.h"
#include "PlaybackWindow.h"
#include "QuitDlg.h"
#include "alarm/centre/AlarmDlg.h"

void CManageDlg::CreateBottomTool()
{
    // Held locally until Create succeeds, so a failure destroys the toolbar here and leaves
    // bottomTool unchanged.
    auto toolbar = std::make_unique<CBottomToolDlg>(context);
    if (!toolbar->Create(this))
        return;
    toolbar->openLog = [] { OpenLogWindow(); };
    toolbar->ShowWindow(SW_HIDE);
    bottomTool = std::move(toolbar);
    if (CUserHistoryDlg* history = context.GetWindow<CUserHistoryDlg>()) {
        // The toolbar is looked up at each call instead of being captured, so a run requested
        // while none is registered does nothing. The context is captured by reference and must
        // outlive this callback.
        history->SetTaskRunner([&context = context](int id, int isPlan, const CString& name) {
            if (CBottomToolDlg* toolbar = context.GetWindow<CBottomToolDlg>())
                toolbar->RunTaskOrPlan(id, isPlan, name);
        });
    }
}

void CManageDlg::PlaceBottomTool()
{
    if (bottomTool == nullptr || bottomTool->GetSafeHwnd() == nullptr)
        return;
    bottomTool->SetFullScreen(fullScreen.IsLayout());
    // The dialog's own bottom buttons give way to the toolbar's in the full-screen layout.
    ShowBottomButtons(!fullScreen.IsLayout());
    if (!fullScreen.IsLayout()) {
        bottomTool->ShowWindow(SW_HIDE);
        return;
    }
    int width = fullScreen.MonitorWidth();
    int height = fullScreen.MonitorHeight();
    if (width <= 0 || height <= 0) {
        CRect client;
        GetClientRect(&client);
        width = client.Width();
        height = client.Height();
    }
    // Centred along the bottom edge: on a 1920 by 1080 monitor an 800 by 60 toolbar goes to x 560,
    // y 1020.
    const int x = (width - bottomTool->mainWidth) / 2;
    const int y = height - bottomTool->mainHeight;
    bottomTool->SetWindowPos(&CWnd::wndTop, x, y, bottomTool->mainWidth, bottomTool->mainHeight, SWP_HIDEWINDOW);
}

void CManageDlg::ShowBottomToolAtCursor()
{
    if (bottomTool == nullptr || bottomTool->GetSafeHwnd() == nullptr)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    RECT toolbar;
    bottomTool->GetWindowRect(&toolbar);
    RECT dialog;
    GetWindowRect(&dialog);
    // The strip is as wide as the dialog, not the toolbar, and starts at the hidden toolbar's top
    // edge.
    const bool inStrip = cursor.x >= dialog.left && cursor.x < dialog.right && cursor.y >= toolbar.top &&
                         cursor.y < dialog.bottom;
    if (inStrip && !bottomTool->IsWindowVisible()) {
        bottomTool->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        bottomTool->RepaintAll();
    } else if (!inStrip && bottomTool->IsWindowVisible()) {
        bottomTool->ShowWindow(SW_HIDE);
    }
}

void CManageDlg::OnToolbarCommand(UINT id)
{
    switch (id) {
    case 1047:
        if (bottomTool != nullptr)
            bottomTool->OnMonitorMenu();
        return;
    case IDC_BTN_QUIT:
    case 1057:
        ShowQuitDialog();
        return;
    case 1051:
        if (bottomTool != nullptr)
            bottomTool->OnSystemMenu();
        return;
    case 1048:
    case IDC_BTN_ALARM_CONFIG:
        if (bottomTool != nullptr)
            bottomTool->OnAlarmCenter();
        return;
    case IDC_LAMP_ON:
    case IDC_LAMP_OFF:
        if (bottomTool != nullptr)
            bottomTool->OnAlarmLamp();
        return;
    // This id follows IDC_BTN_PLAYBACK, so renumbering that constant moves this case too.
    case IDC_BTN_PLAYBACK + 1:
        // "ElectricMapS".
        if (bottomTool != nullptr)
            bottomTool->OnElectricMap();
        return;
    case 1049:
    case IDC_BTN_PLAYBACK:
        // The bottom tool bar's command 10003 opens the module the same way.
        OpenPlaybackModule(context);
        return;
    default:
        break;
    }
}

void CManageDlg::OnLastRelateButton()
{
    if (CAlarmDlg* centre = context.GetWindow<CAlarmDlg>())
        centre->RepeatLastLinkage();
}
