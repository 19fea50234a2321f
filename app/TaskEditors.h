#pragma once
// The application's side of the monitoring-task editors: the host through which they reach the
// user's plan, its file, the device-logic library and the organisation, and the editors' windows,
// which the main working dialog creates hidden once it exists. The bottom toolbar's "Task" and
// "Plan" commands (and the running-tasks panel's buttons) open them through OpenTaskEditor and
// OpenPlanEditor. The running-tasks panel (template 243) is registered here as a panel of the main
// working dialog, with a host of its own.

#include <functional>

#include "live/PlanDlg.h"
#include "live/TaskDlg.h"
#include "live/TaskEditorHost.h"

// The running-tasks panel follows the bottom toolbar's pause and nothing-running flags; called
// by the toolbar each time it rebuilds its run menus.
void RefreshMonitorPanel(int paused, int idle);

class CAppTaskEditorHost final : public ITaskEditorHost {
public:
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
};

class CTaskEditors {
public:
    CTaskEditors() = default;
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

    CAppTaskEditorHost host;
    CTaskDlg taskDlg;
    CPlanDlg planDlg;
};
