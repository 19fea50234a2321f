/*
 * Connects the task, plan and save-to-task dialogs and the running-tasks panel to the rest of the
 * program. The hosts keep no window pointers: they look a window up in the context at the moment
 * of a call, so one that is not there yields a neutral answer or no action. Edits reach the one
 * plan kept on the application through MonitorPlan, SaveMonitorPlan hands that plan back to the
 * application to be saved, and RebuildRunMenus leads through the bottom toolbar to the panel.
 * CTaskEditors makes the editor windows on first use and refuses to open one editor while the
 * other is shown.
 */
#include "TaskEditors.h"

#include "BottomToolDlg.h"
#include "ColorSettings.h"
#include "CoreContext.h"
#include "devices/DeviceTreeDlg.h"
#include "tvwall/DlgTvWall.h"
#include "InitLanguage.h"
#include "UserRights.h"
#include "ManageDlg.h"
#include "VelaVideoMonitorApp.h"

#include "live/MonitorDlg.h"
#include "skin/OperatorDialogs.h"

namespace {

// Gives null until the main working dialog exists and its panel has a window, so callers need only
// one test. The dynamic_cast also turns a panel of another class, or no panel, into null.
CMonitorDlg* MonitorPanel(CCoreContext& context)
{
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    if (manage == nullptr)
        return nullptr;
    auto* panel = dynamic_cast<CMonitorDlg*>(manage->Panel(IDD_MONITOR_DIALOG));
    return panel != nullptr && panel->GetSafeHwnd() != nullptr ? panel : nullptr;
}

XMLMonitorScheme& AppMonitorPlan()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr) {
        // Without an application object callers still need a plan to refer to. The static one
        // starts empty, is shared by later calls and lives until the program ends, so the returned
        // reference stays valid.
        static XMLMonitorScheme standalone;
        return standalone;
    }
    // The user's plan is loaded on demand: whoever asks first while planLoaded is 0 has it read
    // before getting the reference.
    if (app->planLoaded == 0)
        app->LoadMonitorPlan(app->userPlan);
    return app->userPlan;
}

CBottomToolDlg* Toolbar(CCoreContext& context)
{
    CBottomToolDlg* toolbar = context.GetWindow<CBottomToolDlg>();
    return toolbar != nullptr && toolbar->GetSafeHwnd() != nullptr ? toolbar : nullptr;
}

// The bottom toolbar rebuilds its run menus, which refresh the panel; without a toolbar the
// panel is refreshed here with nothing paused.
void RebuildRunMenusAndPanel(CCoreContext& context)
{
    // Returning here matters: the toolbar's rebuild refreshes the panel with its own pause state,
    // which the refresh below would overwrite with "not paused".
    if (CBottomToolDlg* toolbar = Toolbar(context)) {
        toolbar->RebuildRunMenus();
        return;
    }
    CTaskDlg* editor = context.GetWindow<CTaskDlg>();
    // No editor, or an editor with both names empty, gives idle 1; a running task or a running
    // plan alone is enough for 0.
    const bool idle = editor == nullptr || (editor->runningTaskName.IsEmpty() && editor->runningPlanName.IsEmpty());
    RefreshMonitorPanel(context, 0, idle ? 1 : 0);
}

// What the panel asks of the program: its buttons and ticks are the bottom toolbar's operations.
class CAppMonitorPanelHost final : public IMonitorPanelHost {
public:
    explicit CAppMonitorPanelHost(CCoreContext& context) : context(context) {}

    XMLMonitorScheme& MonitorPlan() override { return AppMonitorPlan(); }
    CString RunningTaskName() override
    {
        CTaskDlg* editor = context.GetWindow<CTaskDlg>();
        return editor != nullptr ? editor->runningTaskName : CString();
    }
    CString RunningPlanName() override
    {
        CTaskDlg* editor = context.GetWindow<CTaskDlg>();
        return editor != nullptr ? editor->runningPlanName : CString();
    }
    // This and the other toolbar commands below are forwarded only while the toolbar has a window;
    // otherwise the click does nothing.
    void OnTaskEditor() override
    {
        if (CBottomToolDlg* toolbar = Toolbar(context))
            toolbar->OnTaskEditor();
    }
    void OnPlanEditor() override
    {
        if (CBottomToolDlg* toolbar = Toolbar(context))
            toolbar->OnPlanEditor();
    }
    void OnPauseResume() override
    {
        if (CBottomToolDlg* toolbar = Toolbar(context))
            toolbar->OnPauseResume();
    }
    void OnImportPlanFile() override
    {
        if (CBottomToolDlg* toolbar = Toolbar(context))
            toolbar->OnImportPlanFile();
    }
    void OnExportPlanFile() override
    {
        if (CBottomToolDlg* toolbar = Toolbar(context))
            toolbar->OnExportPlanFile();
    }
    void OnRunTask(UINT command) override
    {
        if (CBottomToolDlg* toolbar = Toolbar(context))
            toolbar->OnRunTask(command);
    }
    void OnRunPlan(UINT command) override
    {
        if (CBottomToolDlg* toolbar = Toolbar(context))
            toolbar->OnRunPlan(command);
    }
    void RebuildRunMenus() override { RebuildRunMenusAndPanel(context); }
    bool MayUseRight(int right) override { return UserMay(UserSettings(context), right); }
    void ColourLists(CProcessListCtrl& tasks, CProcessListCtrl& plans) override
    {
        RgbColor colour{};
        SetListBkColorFromIni(L"MainWindow", L"TaskListCtrlBK", colour, &tasks);
        SetListTextBkColorFromIni(L"MainWindow", L"TaskListCtrlTextBK", colour, &tasks);
        SetListCellBorderColorFromIni(L"MainWindow", L"TaskListCtrlCellBorderColor", colour, &tasks);
        SetListCellBkColorFromIni(L"MainWindow", L"TaskListCtrlCellBgColor", colour, &tasks);
        SetListCellTextColorFromIni(L"MainWindow", L"TaskListCtrlCellTextColor", colour, &tasks);
        // The plan keys do not mirror the task keys: "PlanListCtrlBorderColor" and
        // "PlanListCtrlTextColor" lack the "Cell" of their task counterparts, while
        // "PlanListCtrlCellBgColor" has it. The two groups therefore cannot be folded into one by
        // swapping the prefix.
        SetListBkColorFromIni(L"MainWindow", L"PlanListCtrlBK", colour, &plans);
        SetListTextBkColorFromIni(L"MainWindow", L"PlanListCtrlTextBK", colour, &plans);
        SetListCellBorderColorFromIni(L"MainWindow", L"PlanListCtrlBorderColor", colour, &plans);
        SetListCellBkColorFromIni(L"MainWindow", L"PlanListCtrlCellBgColor", colour, &plans);
        SetListCellTextColorFromIni(L"MainWindow", L"PlanListCtrlTextColor", colour, &plans);
    }
    void HideRightToolBar() override
    {
        if (CManageDlg* manage = context.GetWindow<CManageDlg>())
            manage->HideRightTool();
    }

private:
    CCoreContext& context;
};

// The panel with its host, which lives as long as the panel.
class CAppMonitorPanel final : public CMonitorDlg {
public:
    explicit CAppMonitorPanel(CCoreContext& context) : host(context) {}

    BOOL Create(CWnd* parent) { return CMonitorDlg::Create(parent, &host); }

private:
    CAppMonitorPanelHost host;
};

// The main working dialog creates the panel (template 243) with its other panels.
const bool monitorPanelRegistered = [] {
    // Runs while the constant above is initialised; the constant's value means nothing, it only
    // gives the call a place outside any function.
    RegisterManagePanel(IDD_MONITOR_DIALOG, [](CWnd* parent, CCoreContext& context) -> std::unique_ptr<CDialog> {
        auto panel = std::make_unique<CAppMonitorPanel>(context);
        // A panel whose window could not be made is deleted here, and the caller gets null instead
        // of a panel without a window.
        if (!panel->Create(parent))
            return nullptr;
        return panel;
    });
    return true;
}();

// Sizes, places and shows the window in one call. Over a main window covering 1920 x 1080 from
// 0,0, a 701 x 454 editor lands at (1920 - 701) / 2 = 609 and (1080 - 454) / 2 = 313. Without a
// live main window the primary screen takes its place.
void CentreOver(CWnd& window, CWnd* mainWindow, int width, int height)
{
    CRect main(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (mainWindow != nullptr && mainWindow->GetSafeHwnd() != nullptr)
        mainWindow->GetWindowRect(&main);
    window.SetWindowPos(&CWnd::wndTop, main.left + (main.Width() - width) / 2, main.top + (main.Height() - height) / 2,
                        width, height, SWP_SHOWWINDOW);
}

// True when the other editor is shown, after telling the operator to close it first.
bool RefusedWhileShown(CWnd& other, const wchar_t* key)
{
    // An editor that was never created, or is created but hidden, does not stand in the way.
    if (other.GetSafeHwnd() == nullptr || !other.IsWindowVisible())
        return false;
    CInitLanguage* language = CInitLanguage::GetInstance();
    ::MessageBoxW(other.GetSafeHwnd(), language->TranslateText(key).GetString(),
                  language->TranslateText(L"System Prompt").GetString(), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

}  // namespace

void RefreshMonitorPanel(CCoreContext& context, int paused, int idle)
{
    // With no panel the flags are dropped, not kept for later; the panel learns them at the next
    // refresh.
    if (CMonitorDlg* panel = MonitorPanel(context))
        panel->SetPauseButton(paused, idle);
}

void ApplyMonitorPanelRights(CCoreContext& context)
{
    // A hidden panel takes the rights of the moment its page is shown, when it is laid out.
    CMonitorDlg* panel = MonitorPanel(context);
    if (panel != nullptr && panel->IsWindowVisible())
        panel->ApplyUserRights();
}

// In the initialisers "context" names the parameter, not the member, so the hosts get a valid
// reference although the member is declared, and so initialised, last.
CTaskEditors::CTaskEditors(CCoreContext& context) : host(context), saveHost(context), context(context)
{
    // The slot holds the editor before its window is made: the running-tasks panel reads the
    // running task and plan the toolbar keeps on it.
    context.SetWindow<CTaskDlg>(&taskDlg);
}

CTaskEditors::~CTaskEditors()
{
    // The destructor's body runs before the members are destroyed, so the slot is given up while
    // taskDlg still exists.
    context.ClearWindow<CTaskDlg>(&taskDlg);
}

// May be called before every opening: a window that exists is left as it is. If the plan editor
// fails after the task editor was made, the latter stays, and the next call tries only the plan
// editor again.
BOOL CTaskEditors::Create(CWnd* owner)
{
    if (taskDlg.GetSafeHwnd() == nullptr) {
        if (!taskDlg.Create(owner, &host))
            return FALSE;
        taskDlg.ShowWindow(SW_HIDE);
        // The organisation may have arrived before the editor existed.
        taskDlg.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
    }
    if (planDlg.GetSafeHwnd() == nullptr) {
        if (!planDlg.Create(owner, &host))
            return FALSE;
        planDlg.ShowWindow(SW_HIDE);
    }
    return TRUE;
}

void CTaskEditors::OpenTaskEditor(CWnd* mainWindow)
{
    // Asked before Create, so a refused opening makes no windows and leaves the popups alone.
    if (RefusedWhileShown(planDlg, L"please close the project first!"))
        return;
    if (!Create(mainWindow))
        return;
    context.HidePopupWindows();
    OpenOrRaise(taskDlg.GetSafeHwnd(), [this, mainWindow] {
        CentreOver(taskDlg, mainWindow, 701, 454);
        taskDlg.ReloadTasks();
    });
}

void CTaskEditors::OpenSaveToTask(CWnd* mainView)
{
    // The limit is tested before the dialog opens, so the operator does not fill it in for
    // nothing: with 99 tasks it still opens, with 100 it is refused.
    if (CountTasks(host.MonitorPlan()) >= kTaskMaxRows) {
        CInitLanguage* language = CInitLanguage::GetInstance();
        ::MessageBoxW(mainView != nullptr ? mainView->GetSafeHwnd() : nullptr,
                      language->TranslateText(L"Task number can't more than 100!").GetString(),
                      language->TranslateText(L"System Prompt").GetString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The dialog is made once, with the view of that first call as its parent, and reused
    // afterwards. Create runs only when there is no window yet.
    if (saveToTaskDlg.GetSafeHwnd() == nullptr && !saveToTaskDlg.Create(mainView, &saveHost))
        return;
    OpenOrRaise(saveToTaskDlg.GetSafeHwnd(), [this, mainView] {
        // The open popups are hidden before this dialog is shown and registered as a popup itself.
        context.HidePopupWindows();
        saveToTaskDlg.SuggestTaskName();
        // Unlike the two editors, which are given fixed sizes, this dialog keeps the size it has
        // and is only moved.
        CRect size;
        saveToTaskDlg.GetWindowRect(&size);
        CentreOver(saveToTaskDlg, mainView, size.Width(), size.Height());
        context.RegisterPopupWindow(saveToTaskDlg.GetSafeHwnd());
    });
}

// Without the main working dialog there is no pane to name, which -1 tells the caller; 0 could be
// taken for a pane.
int CAppSaveToTaskHost::FirstVisibleWindow()
{
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    return manage != nullptr ? manage->GetFirstVisibleWindow() : -1;
}

int CAppSaveToTaskHost::ShownWindowCount()
{
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    if (manage == nullptr)
        return 0;
    // An enlarged pane counts as the only one shown: a layout of 16 windows gives 1 while one is
    // enlarged and 16 otherwise.
    return manage->IsPaneEnlarged() ? 1 : manage->GetWindowCount();
}

int CAppSaveToTaskHost::PaneWindowId(int pane)
{
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    return manage != nullptr ? manage->GetWindowHandle(pane) : 0;
}

XMLTask* CAppSaveToTaskHost::RunningTask()
{
    CBottomToolDlg* toolbar = Toolbar(context);
    return toolbar != nullptr ? toolbar->GetRunningTask() : nullptr;
}

int CAppSaveToTaskHost::WindowState(int windowId)
{
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    return manage != nullptr ? static_cast<int>(manage->grid.GetWindowState(windowId)) : 0;
}

// The missing value is -1 here but 0 in WindowState and PaneWindowId; callers must not treat the
// three alike.
int CAppSaveToTaskHost::WindowTaskIndex(int windowId)
{
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    return manage != nullptr ? static_cast<int>(manage->grid.GetWindowTaskIndex(windowId)) : -1;
}

int CAppSaveToTaskHost::GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out)
{
    return context.OrganizationCache().GetWindowStreams(windowId, out);
}

// The mirror of OpenTaskEditor, except that the context's popup windows are not hidden first.
void CTaskEditors::OpenPlanEditor(CWnd* mainWindow)
{
    if (RefusedWhileShown(taskDlg, L"please close the task first!"))
        return;
    if (!Create(mainWindow))
        return;
    OpenOrRaise(planDlg.GetSafeHwnd(), [this, mainWindow] {
        CentreOver(planDlg, mainWindow, 515, 391);
        planDlg.ReloadProjects();
    });
}

XMLMonitorScheme& CAppTaskEditorHost::MonitorPlan()
{
    return AppMonitorPlan();
}

void CAppTaskEditorHost::SaveMonitorPlan()
{
    // Without an application object nothing is saved, so changes to the standalone plan last only
    // as long as the program.
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        app->SaveMonitorPlan(app->userPlan);
}

void CAppTaskEditorHost::PostLogicCommand(const LogicCommand& record)
{
    context.PostLogicCommand(record);
}

COrganizationCache* CAppTaskEditorHost::Organization()
{
    return &context.OrganizationCache();
}

CImageList* CAppTaskEditorHost::DeviceIcons()
{
    return &context.DeviceTreeIcons();
}

void CAppTaskEditorHost::RebuildRunMenus()
{
    RebuildRunMenusAndPanel(context);
}

void CAppTaskEditorHost::RebuildDecoderPlanFiles()
{
    // Only a decoder wall that has a window is told; otherwise the call does nothing.
    CDlgTvWall* wall = context.GetWindow<CDlgTvWall>();
    if (wall != nullptr && wall->GetSafeHwnd() != nullptr)
        wall->RebuildDecoderPlanFiles();
}

bool CAppTaskEditorHost::IsClosingAll()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr && app->closing;
}
