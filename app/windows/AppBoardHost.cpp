/*
 * Turns the control keyboard's requests into calls on the application object and on the program's
 * windows. Nearly every window request takes the same path: fetch the context, look the window up
 * in it, check that it can be used, then call it. A request whose target is absent is dropped
 * silently, or answered with false where the method has a result. No window pointer is kept
 * between calls, so windows may come and go while the keyboard is in use.
 */
#include "AppBoardHost.h"

#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "ManageDlg.h"
#include "QuitDlg.h"
#include "VelaVideoMonitorApp.h"

#include "alarm/centre/AlarmDlg.h"
#include "alarm/engine/AlarmConfigPrompt.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/PtzControlDlg.h"
#include "devices/RemoteDlg.h"

namespace {

// A dialog object can be there before its window is made or after it is destroyed, so both the
// pointer and the handle are checked.
bool Exists(CWnd* window)
{
    return window != nullptr && window->GetSafeHwnd() != nullptr;
}

}  // namespace

CCoreContext* CAppBoardHost::Context()
{
    // At exit the context goes before the log window: a late key then reaches nothing.
    return app.coreContext;
}

std::vector<std::vector<BYTE>> CAppBoardHost::TakeBoardFrames()
{
    return app.TakeBoardFrames();
}

// Taking the frames and discarding the returned list is what empties the queue.
void CAppBoardHost::DropBoardFrames()
{
    app.TakeBoardFrames();
}

void CAppBoardHost::ClearBoardNotice(UINT message)
{
    app.ClearBoardNotice(message);
}

bool CAppBoardHost::IsScreenLocked()
{
    return app.screenLocked;
}

// Only sets the flag that IsScreenLocked reads; no window is opened here.
void CAppBoardHost::LockScreen()
{
    app.screenLocked = true;
}

void CAppBoardHost::ShowQuitDialog()
{
    ::ShowQuitDialog();
}

void CAppBoardHost::ApplySplitCommand(UINT command)
{
    CCoreContext* context = Context();
    CManageDlg* manage = context != nullptr ? context->GetWindow<CManageDlg>() : nullptr;
    // The main dialog is tested first because screenDlg is a member of it: its address may be
    // formed only once manage is known not to be null.
    if (Exists(manage) && Exists(&manage->screenDlg))
        manage->screenDlg.OnSplitScreen(command);
}

void CAppBoardHost::ToggleFullScreen()
{
    CCoreContext* context = Context();
    CManageDlg* manage = context != nullptr ? context->GetWindow<CManageDlg>() : nullptr;
    if (Exists(manage) && Exists(&manage->screenDlg))
        manage->screenDlg.ToggleFullScreen();
}

void CAppBoardHost::OpenVideoById(int number)
{
    CCoreContext* context = Context();
    if (context == nullptr)
        return;
    // The device tree's slot, or the panel the main dialog made.
    CDeviceTreeDlg* tree = context->GetWindow<CDeviceTreeDlg>();
    // The tree registered in the context wins. The main dialog's own panel is used only when the
    // context has none, and either must have a window before it is called.
    if (tree == nullptr && context->GetWindow<CManageDlg>() != nullptr)
        tree = context->GetWindow<CManageDlg>()->deviceTree;
    if (Exists(tree))
        tree->OpenVideoById(number);
}

void CAppBoardHost::SelectWindowByNumber(int number)
{
    CCoreContext* context = Context();
    if (context != nullptr && Exists(context->GetWindow<CManageDlg>()))
        context->GetWindow<CManageDlg>()->SelectWindowByNumber(number);
}

void CAppBoardHost::CloseSelectedWindow()
{
    CCoreContext* context = Context();
    if (context != nullptr && Exists(context->GetWindow<CManageDlg>()))
        context->GetWindow<CManageDlg>()->OnCloseWindow();
}

// The result tells whether there was a main window to hand the command to. It says nothing about
// whether the selected window or its camera acted on it.
bool CAppBoardHost::SendPtzToSelectedWindow(int subCode, int value, int command)
{
    CCoreContext* context = Context();
    if (context == nullptr || !Exists(context->GetWindow<CManageDlg>()))
        return false;
    context->GetWindow<CManageDlg>()->SendPtzToSelectedWindow(subCode, value, command);
    return true;
}

void CAppBoardHost::ControlTask(int action, int number)
{
    CCoreContext* context = Context();
    if (context != nullptr && Exists(context->GetWindow<CBottomToolDlg>()))
        context->GetWindow<CBottomToolDlg>()->ControlTask(action, number);
}

void CAppBoardHost::SwitchAlarmTask(int action, int number)
{
    CCoreContext* context = Context();
    if (context != nullptr && Exists(context->GetWindow<CAlarmDlg>()))
        context->GetWindow<CAlarmDlg>()->SwitchTaskByNumber(action, number);
}

bool CAppBoardHost::IsSelectedWindowStreamActive()
{
    CCoreContext* context = Context();
    // Only the panel object is needed, not its window. The comparison with FALSE turns the panel's
    // BOOL into a plain bool.
    return context != nullptr && context->GetWindow<CPTZControlDlg>() != nullptr &&
           context->GetWindow<CPTZControlDlg>()->IsSelectedWindowStreamActive() != FALSE;
}

void CAppBoardHost::HoldTaskForTour(int number)
{
    CCoreContext* context = Context();
    // Sent rather than posted, so the toolbar has dealt with the hold before this returns and the
    // caller can go on to the tour.
    if (context != nullptr && Exists(context->GetWindow<CBottomToolDlg>()))
        context->GetWindow<CBottomToolDlg>()->SendMessage(WM_TASK_HOLD_PTZ, static_cast<WPARAM>(number), 0);
}

void CAppBoardHost::StartStopTour(int number, int action)
{
    CCoreContext* context = Context();
    // The panel follows the main view before its window is made; a tour makes it.
    if (context != nullptr && context->GetWindow<CPTZControlDlg>() != nullptr)
        context->GetWindow<CPTZControlDlg>()->StartStopTour(number, action);
}

void CAppBoardHost::OpenAlarmCentre()
{
    CCoreContext* context = Context();
    if (context != nullptr && Exists(context->GetWindow<CBottomToolDlg>()))
        context->GetWindow<CBottomToolDlg>()->OnAlarmCenter();
}

void CAppBoardHost::OpenElectronicMap()
{
    CCoreContext* context = Context();
    if (context != nullptr && Exists(context->GetWindow<CBottomToolDlg>()))
        context->GetWindow<CBottomToolDlg>()->OnElectricMap();
}

void CAppBoardHost::SetClosingDialogs(bool closing)
{
    // This flag is a global and not part of the context, so it can be set even when the context is
    // gone.
    g_bClosingDialogs = closing;
}

void CAppBoardHost::StopAllAlarms()
{
    CCoreContext* context = Context();
    if (context != nullptr && Exists(context->GetWindow<CBottomToolDlg>()))
        context->GetWindow<CBottomToolDlg>()->OnAlarmStopAll();
}
