/*
 * Answers the alarm configuration dialogs from the context and the alarm centre. Engine,
 * organisation, icons, commands and pop-up handling go straight to the context, while the
 * questions about tasks and plans go to the alarm centre through AlarmCentre(). That lookup is
 * repeated at each question, so the answers follow the centre as it comes and goes.
 */
#include "AppAlarmConfigHost.h"

#include "CoreContext.h"
#include "ModulePath.h"
#include "alarm/centre/AlarmDlg.h"

CAlarmDlg* CAppAlarmConfigHost::AlarmCentre()
{
    CAlarmDlg* centre = context.GetWindow<CAlarmDlg>();
    // A centre without a window counts as absent: its lists are then not asked, and callers get
    // -1, false or nullptr.
    return centre != nullptr && centre->GetSafeHwnd() != nullptr ? centre : nullptr;
}

CAlarmEngine* CAppAlarmConfigHost::AlarmEngine()
{
    return &context.AlarmEngine();
}

COrganizationCache* CAppAlarmConfigHost::OrganizationCache()
{
    return &context.OrganizationCache();
}

void CAppAlarmConfigHost::PostLogicCommand(const LogicCommand& record)
{
    context.PostLogicCommand(record);
}

CImageList* CAppAlarmConfigHost::DeviceTreeIcons()
{
    return &context.DeviceTreeIcons();
}

int CAppAlarmConfigHost::SelectedTaskId()
{
    return AlarmCentre() != nullptr ? AlarmCentre()->GetSelectedTaskId() : -1;
}

int CAppAlarmConfigHost::SelectedPlanId()
{
    return AlarmCentre() != nullptr ? AlarmCentre()->GetSelectedPlanId() : -1;
}

bool CAppAlarmConfigHost::IsTaskRunning(int taskId)
{
    return AlarmCentre() != nullptr && AlarmCentre()->IsTaskRunning(taskId) != 0;
}

bool CAppAlarmConfigHost::IsPlanRunning(int planId)
{
    return AlarmCentre() != nullptr && AlarmCentre()->IsPlanRunning(planId) != 0;
}

HWND CAppAlarmConfigHost::CentreWindow()
{
    return AlarmCentre() != nullptr ? AlarmCentre()->GetSafeHwnd() : nullptr;
}

std::wstring CAppAlarmConfigHost::ProgramFolder()
{
    return GetModulePathInfo().folder.GetString();
}

void CAppAlarmConfigHost::HidePopupWindows()
{
    context.HidePopupWindows();
}

void CAppAlarmConfigHost::RegisterPopupWindow(HWND window)
{
    context.RegisterPopupWindow(window);
}
