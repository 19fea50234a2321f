#include "VelaVideoMonitorApp.h"

#include "InitLanguage.h"
#include "LoginDlg.h"
#include "ModulePath.h"
#include "MonitorPlanFiles.h"

#include "mfc/Wnd.h"
#include "win/Files.h"

CString CVelaVideoMonitorApp::PlanFolder() const
{
    return planFolder.IsEmpty() ? GetModulePathInfo().folder : planFolder;
}

void CVelaVideoMonitorApp::CurrentLogin(CString& server, CString& user) const
{
    CLoginDlg::GetUserAndServer(loginDlg, server, user);
}

void CVelaVideoMonitorApp::LoadMonitorPlan(XMLMonitorScheme& plan)
{
    CString server, user;
    CurrentLogin(server, user);
    if (LoadMonitorSchemeOrEmpty(plan, MonitorPlanPath(PlanFolder(), server, user)) < 0) {
        plan.ClearProjects();
        plan.ClearTasks();
    }
    planLoaded = 1;
}

void CVelaVideoMonitorApp::SaveMonitorPlan(XMLMonitorScheme& plan)
{
    CString server, user;
    CurrentLogin(server, user);
    if (SaveMonitorScheme(plan, MonitorPlanPath(PlanFolder(), server, user)) < 0) {
        AfxMessageBox(CInitLanguage::GetInstance()->TranslateText(L"failed to save xml!").GetString(), MB_OK);
        return;
    }
    planLoaded = 0;
}

void CVelaVideoMonitorApp::LoadMonitorState(XMLMonitorScheme& state, int mode)
{
    const CString folder = MonitorStateFolder(PlanFolder());
    if (_waccess(folder.GetString(), 0) != 0)
        CreateDirectoryW(folder.GetString(), nullptr);
    CurrentLogin(stateServer, stateUser);
    if (LoadMonitorSchemeOrEmpty(state, MonitorStatePath(PlanFolder(), stateServer, stateUser, mode == 1)) < 0)
        state.ClearConfigs();
}

int CVelaVideoMonitorApp::SaveMonitorState(XMLMonitorScheme& state, int flag)
{
    const CString folder = MonitorStateFolder(PlanFolder());
    if (_waccess(folder.GetString(), 0) != 0)
        CreateDirectoryW(folder.GetString(), nullptr);
    CurrentLogin(stateServer, stateUser);
    return SaveMonitorScheme(state, MonitorStatePath(PlanFolder(), stateServer, stateUser, flag == 0));
}

int CVelaVideoMonitorApp::MonitorStateChoice() const
{
    return loginDlg != nullptr ? loginDlg->monitorState : 0;
}
