#include "AlarmVideoWindow.h"

#include "CoreContext.h"
#include "InitLanguage.h"
#include "ManageDlg.h"
#include "alarm/centre/AlarmDlg.h"
#include "devices/DeviceState.h"
#include "live/TaskRunner.h"
#include "res/AlarmVideoResources.h"

CAlarmVideoWindow::CAlarmVideoWindow() : window(std::make_unique<CAlarmVideoWndDlg>(*this))
{}

CAlarmVideoWindow::~CAlarmVideoWindow()
{
    if (window->GetSafeHwnd() != nullptr)
        window->DestroyWindow();
}

bool CAlarmVideoWindow::Create(const CString& folder)
{
    programFolder = folder;
    RegisterAlarmVideoResources();
    if (!window->Create(nullptr))
        return false;
    window->ShowWindow(SW_HIDE);
    return true;
}

ICorvex* CAlarmVideoWindow::Corvex()
{
    return GetCoreContext()->Corvex();
}

COrganizationCache* CAlarmVideoWindow::OrganizationCache()
{
    return &GetCoreContext()->OrganizationCache();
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
    GetCoreContext()->PostLogicCommand(record);
}

void CAlarmVideoWindow::PostTaskStep(const tagTaskStep& step)
{
    if (TaskRunner* runner = GetCoreContext()->GetTaskRunner())
        runner->PostStep(step);
}

void CAlarmVideoWindow::PostAlarmItem(const tagAlarmCmd& item)
{
    GetCoreContext()->PostAlarmItem(item);
}

int CAlarmVideoWindow::FindFreeMainWindow()
{
    CManageDlg* main = GetCoreContext()->GetWindow<CManageDlg>();
    return main != nullptr && main->GetSafeHwnd() != nullptr ? main->FindFreeWindow() : -1;
}

void CAlarmVideoWindow::ToggleTalkForWindow(int windowId)
{
    if (CManageDlg* main = GetCoreContext()->GetWindow<CManageDlg>())
        main->ToggleTalkForWindow(windowId);
}

void CAlarmVideoWindow::EndMainTalk()
{
    if (CManageDlg* main = GetCoreContext()->GetWindow<CManageDlg>())
        main->CheckTalkChannel(1, 0);
}

void CAlarmVideoWindow::SelectDeviceRow(const char* deviceId)
{
    if (CDeviceState* states = GetCoreContext()->GetWindow<CDeviceState>();
        states != nullptr && states->GetSafeHwnd() != nullptr)
        states->SelectDeviceRow(deviceId);
}

CAlarmDlg* CAlarmVideoWindow::AlarmCentre()
{
    CAlarmDlg* centre = GetCoreContext()->GetWindow<CAlarmDlg>();
    return centre != nullptr && centre->GetSafeHwnd() != nullptr ? centre : nullptr;
}

void CAlarmVideoWindow::RegisterAlarmVideoWindow(CAlarmVideoWndDlg* dialog)
{
    CCoreContext* context = GetCoreContext();
    if (dialog != nullptr)
        context->SetWindow<CAlarmVideoWndDlg>(dialog);
    else if (context->GetWindow<CAlarmVideoWndDlg>() == window.get())
        context->SetWindow<CAlarmVideoWndDlg>(nullptr);
}
