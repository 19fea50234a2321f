/*
 * Keeps one alarm video pop-up and answers what it asks of the program. Window() makes the window
 * on demand, and the host methods forward the pop-up's requests to the context, the translator,
 * the main dialog, the device state window or the alarm centre. Those windows are looked up in the
 * context at each call, so an absent one turns the request into nothing, -1 or nullptr.
 */
#include "AlarmVideoWindow.h"

#include "CoreContext.h"
#include "InitLanguage.h"
#include "ManageDlg.h"
#include "alarm/centre/AlarmDlg.h"
#include "devices/DeviceState.h"
#include "live/TaskRunner.h"
#include "res/AlarmVideoResources.h"

CAlarmVideoWindow::CAlarmVideoWindow(CCoreContext& context, const CString& folder)
    : context(context), programFolder(folder),
      window(std::make_unique<CAlarmVideoWndDlg>(*this, context.GetTaskRunner()))
{}

CAlarmVideoWindow::~CAlarmVideoWindow()
{
    // DestroyWindow runs while the dialog object and this host are still whole, so handlers called
    // by the destruction can use both. The handle is null if Window() was not called or its Create
    // failed.
    if (window->GetSafeHwnd() != nullptr)
        window->DestroyWindow();
}

CAlarmVideoWndDlg* CAlarmVideoWindow::Window()
{
    if (window->GetSafeHwnd() != nullptr)
        return window.get();
    RegisterAlarmVideoResources();
    if (!window->Create(nullptr))
        return nullptr;
    // Made once the main window exists, the dialog would take it for its owner.
    window->SetOwner(nullptr);
    window->ShowWindow(SW_HIDE);
    return window.get();
}

ICorvex* CAlarmVideoWindow::Corvex()
{
    return context.Corvex();
}

COrganizationCache* CAlarmVideoWindow::OrganizationCache()
{
    return &context.OrganizationCache();
}

CString CAlarmVideoWindow::Translate(const wchar_t* key)
{
    return CInitLanguage::GetInstance()->TranslateText(key);
}

CString CAlarmVideoWindow::ProgramFolder()
{
    return programFolder;
}

void CAlarmVideoWindow::PostLogicCommand(const LogicCommand& record)
{
    context.PostLogicCommand(record);
}

void CAlarmVideoWindow::PostAlarmItem(const tagAlarmCmd& item)
{
    context.PostAlarmItem(item);
}

int CAlarmVideoWindow::FindFreeMainWindow()
{
    CManageDlg* main = context.GetWindow<CManageDlg>();
    // -1 also covers a main dialog that is missing or has no window yet.
    return main != nullptr && main->GetSafeHwnd() != nullptr ? main->FindFreeWindow() : -1;
}

void CAlarmVideoWindow::ToggleTalkForWindow(int windowId)
{
    if (CManageDlg* main = context.GetWindow<CManageDlg>())
        main->ToggleTalkForWindow(windowId);
}

void CAlarmVideoWindow::EndMainTalk()
{
    if (CManageDlg* main = context.GetWindow<CManageDlg>())
        main->CheckTalkChannel(true, 0);
}

void CAlarmVideoWindow::SelectDeviceRow(const char* deviceId)
{
    if (CDeviceState* states = context.GetWindow<CDeviceState>(); states != nullptr && states->GetSafeHwnd() != nullptr)
        states->SelectDeviceRow(deviceId);
}

CAlarmDlg* CAlarmVideoWindow::AlarmCentre()
{
    CAlarmDlg* centre = context.GetWindow<CAlarmDlg>();
    return centre != nullptr && centre->GetSafeHwnd() != nullptr ? centre : nullptr;
}

void CAlarmVideoWindow::RegisterAlarmVideoWindow(CAlarmVideoWndDlg* dialog)
{
    // A dialog takes the slot whatever it held; nullptr empties it on condition that it still
    // holds this pop-up, so another dialog's registration survives.
    if (dialog != nullptr)
        context.SetWindow<CAlarmVideoWndDlg>(dialog);
    else if (context.GetWindow<CAlarmVideoWndDlg>() == window.get())
        context.SetWindow<CAlarmVideoWndDlg>(nullptr);
}
