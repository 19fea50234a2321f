#pragma once
// The application's side of the monitoring-task editors: the host through which they reach the
// user's plan, its file, the device-logic library and the organisation, and the editors' windows,
// made hidden when one of them is first opened. The bottom toolbar's "Task" and
// "Plan" commands (and the running-tasks panel's buttons) open them through OpenTaskEditor and
// OpenPlanEditor. The running-tasks panel (template 243) is registered here as a panel of the main
// working dialog, with a host of its own.

#include <functional>

#include "live/PlanDlg.h"
#include "live/SaveToTaskDlg.h"
#include "live/TaskDlg.h"
#include "live/TaskEditorHost.h"

class CCoreContext;

// The running-tasks panel follows the bottom toolbar's pause and nothing-running flags; called
// by the toolbar each time it rebuilds its run menus.
void RefreshMonitorPanel(CCoreContext& context, int paused, int idle);
// The panel's buttons and ticks follow the user's rights; called by the toolbar whenever they change.
void ApplyMonitorPanelRights(CCoreContext& context);

class CAppTaskEditorHost final : public ITaskEditorHost {
public:
    explicit CAppTaskEditorHost(CCoreContext& context) : context(context) {}

    XMLMonitorScheme& MonitorPlan() override;
    void SaveMonitorPlan() override;
    void PostLogicCommand(const LogicCommand& record) override;
    COrganizationCache* Organization() override;
    CImageList* DeviceIcons() override;
    void RebuildRunMenus() override;
    void RebuildDecoderPlanFiles() override;
    bool IsClosingAll() override;

    // The bottom toolbar's RebuildRunMenus, which also refreshes the running-tasks panel; until
    // the toolbar sets it, the panel is refreshed directly.
    std::function<void()> runMenusChanged;

private:
    CCoreContext& context;
};

// Saving the main view's panes as a task: the editors' host with the main grid and the running
// task of the bottom toolbar.
class CAppSaveToTaskHost final : public ISaveToTaskHost {
public:
    explicit CAppSaveToTaskHost(CCoreContext& context) : editors(context), context(context) {}

    XMLMonitorScheme& MonitorPlan() override { return editors.MonitorPlan(); }
    void SaveMonitorPlan() override { editors.SaveMonitorPlan(); }
    void PostLogicCommand(const LogicCommand& record) override { editors.PostLogicCommand(record); }
    COrganizationCache* Organization() override { return editors.Organization(); }
    CImageList* DeviceIcons() override { return editors.DeviceIcons(); }
    void RebuildRunMenus() override { editors.RebuildRunMenus(); }
    void RebuildDecoderPlanFiles() override { editors.RebuildDecoderPlanFiles(); }
    bool IsClosingAll() override { return editors.IsClosingAll(); }
    int FirstVisibleWindow() override;
    int ShownWindowCount() override;
    int PaneWindowId(int pane) override;
    XMLTask* RunningTask() override;
    int WindowState(int windowId) override;
    int WindowTaskIndex(int windowId) override;
    int GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out) override;

    CAppTaskEditorHost editors;

private:
    CCoreContext& context;
};

class CTaskEditors {
public:
    // The context outlives the editors; their hosts reach the program through it.
    explicit CTaskEditors(CCoreContext& context);
    ~CTaskEditors();
    CTaskEditors(const CTaskEditors&) = delete;
    CTaskEditors& operator=(const CTaskEditors&) = delete;

    // Creates the editors' windows, hidden, owned by the main window; the task editor takes the
    // context's task-editor slot.
    BOOL Create(CWnd* owner);
    // The bottom toolbar's "Task" and "Plan" steps: refused while the other editor is shown;
    // otherwise the editor is shown centred over the main window (701 x 454 and 515 x 391) and
    // reloaded from the plan.
    void OpenTaskEditor(CWnd* mainWindow);
    void OpenPlanEditor(CWnd* mainWindow);
    // The main view's "save to task": refused at 100 tasks, otherwise the dialog proposes a name
    // and shows centred over the main view.
    void OpenSaveToTask(CWnd* mainView);

    CAppTaskEditorHost host;
    CTaskDlg taskDlg;
    CPlanDlg planDlg;
    CAppSaveToTaskHost saveHost;
    CSaveToTaskDlg saveToTaskDlg;

private:
    CCoreContext& context;
};
