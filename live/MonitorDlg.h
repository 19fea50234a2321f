#pragma once
// The running-tasks panel (dialog 243, the right column's "Monitor Plans" page): the tasks and
// plans of the user's monitor plan, each with a tick that starts or stops it, and five buttons for
// the task and plan editors, pause, and plan-file import and export. The panel runs nothing
// itself: every action goes to the bottom toolbar through IMonitorPanelHost, which calls the panel
// back to refresh it. Docked in the right column or floating as a framed 182 x 509 window.

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "res/TaskEditorResources.h"
#include "skin/ProcessListCtrl.h"
#include "skin/SkinButton.h"
#include "skin/StaticEx.h"

class XMLMonitorScheme;

// Command ids under which the bottom toolbar runs the task or plan at a row of its id-sorted lists.
constexpr UINT kRunTaskFirstCommand = 34200;
constexpr UINT kRunPlanFirstCommand = 34000;

constexpr UINT IDC_MONITOR_TASK = 5038;
constexpr UINT IDC_MONITOR_PLAN = 5039;
constexpr UINT IDC_MONITOR_PAUSE = 5040;
constexpr UINT IDC_MONITOR_IMPORT = 5041;
constexpr UINT IDC_MONITOR_EXPORT = 5042;
constexpr UINT IDC_MONITOR_CLOSE = 5043;

class IMonitorPanelHost {
public:
    virtual XMLMonitorScheme& MonitorPlan() = 0;
    // What runs now, as the task editor keeps it.
    virtual CString RunningTaskName() = 0;
    virtual CString RunningPlanName() = 0;
    // The bottom toolbar's operations behind the buttons and the ticks.
    virtual void OnTaskEditor() = 0;
    virtual void OnPlanEditor() = 0;
    virtual void OnPauseResume() = 0;
    virtual void OnImportPlanFile() = 0;
    virtual void OnExportPlanFile() = 0;
    virtual void OnRunTask(UINT command) = 0;
    virtual void OnRunPlan(UINT command) = 0;
    // Rebuilds the run menus, which call SetPauseButton and so refresh the panel.
    virtual void RebuildRunMenus() = 0;
    // True with the unlocked-rights flag or when the user holds the right (index of the rights
    // record).
    virtual bool MayUseRight(int right) = 0;
    // Colours the lists from the colour file.
    virtual void ColourLists(CProcessListCtrl& tasks, CProcessListCtrl& plans) = 0;
    // The floating right tool bar hides whenever the panel takes input.
    virtual void HideRightToolBar() = 0;

protected:
    ~IMonitorPanelHost() = default;
};

class CMonitorDlg : public CDialog {
public:
    CMonitorDlg();
    ~CMonitorDlg() override;

    BOOL Create(CWnd* parent, IMonitorPanelHost* host);

    // The docked layout with the window's height over 768, or 0 for the floating one.
    void LayoutPanel(int extraHeight);
    void ApplyUserRights();
    void SetPauseButton(int paused, int disable);
    void RefreshLists();

    // Set by the main working dialog: 1 in its full-screen layout (floating), 0 docked.
    int framed = 0;

    CxSkinButton taskButton, planButton, pauseButton, importButton, exportButton, closeButton;
    CStaticEx title;
    CProcessListCtrl taskList;
    CProcessListCtrl planList;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnButton(UINT id);
    afx_msg LRESULT OnTaskCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlanCheck(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void SetPanelRegion(int extraHeight);
    void FillList(CProcessListCtrl& list, bool tasks);
    static void FitColumns(CProcessListCtrl& list);

    IMonitorPanelHost* host = nullptr;
};
