/*
 * Loads and saves a user's monitor plan and monitor state, in files whose paths are built from the
 * plan folder and the login's server address and user name. SetLogin therefore has to run first,
 * or the path follows the earlier login. A failed load empties part of the caller's scheme:
 * projects and tasks for a plan, configs for a state.
 */
#include "VelaVideoMonitorApp.h"

#include "InitLanguage.h"
#include "LoginDlg.h"
#include "ModulePath.h"
#include "MonitorPlanFiles.h"

#include "mfc/Wnd.h"
#include "win/Files.h"
#include "win/Text.h"

CString CVelaVideoMonitorApp::PlanFolder() const
{
    return planFolder.IsEmpty() ? GetModulePathInfo().folder : planFolder;
}

void CVelaVideoMonitorApp::SetLogin(const CString& serverAddress, const CString& userName)
{
    login = LoginIdentity{serverAddress, userName};
}

bool LoginIdentityText(std::string& serverAddress, std::string& userName)
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr && LoginIdentityText(app->Login(), serverAddress, userName);
}

void CVelaVideoMonitorApp::LoadMonitorPlan(XMLMonitorScheme& plan)
{
    if (LoadMonitorSchemeOrEmpty(plan, MonitorPlanPath(PlanFolder(), login.serverAddress, login.userName)) < 0) {
        plan.ClearProjects();
        plan.ClearTasks();
    }
    // Set after a failed load too; a successful SaveMonitorPlan puts it back to 0.
    planLoaded = 1;
}

void CVelaVideoMonitorApp::SaveMonitorPlan(XMLMonitorScheme& plan)
{
    if (SaveMonitorScheme(plan, MonitorPlanPath(PlanFolder(), login.serverAddress, login.userName)) < 0) {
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
    stateServer = login.serverAddress;
    stateUser = login.userName;
    // Mode 1 reads the file SaveMonitorState writes for flag 0; other modes read the one for a
    // nonzero flag.
    if (LoadMonitorSchemeOrEmpty(state, MonitorStatePath(PlanFolder(), stateServer, stateUser, mode == 1)) < 0)
        state.ClearConfigs();
}

int CVelaVideoMonitorApp::SaveMonitorState(XMLMonitorScheme& state, int flag)
{
    const CString folder = MonitorStateFolder(PlanFolder());
    if (_waccess(folder.GetString(), 0) != 0)
        CreateDirectoryW(folder.GetString(), nullptr);
    stateServer = login.serverAddress;
    stateUser = login.userName;
    // The caller gets the result and no message is shown, unlike in SaveMonitorPlan.
    return SaveMonitorScheme(state, MonitorStatePath(PlanFolder(), stateServer, stateUser, flag == 0));
}

int CVelaVideoMonitorApp::MonitorStateChoice() const
{
    // The dialog is null again once ExitInstance has deleted it.
    return loginDlg != nullptr ? loginDlg->monitorState : 0;
}
