#pragma once
// The monitoring-plan editor (dialog 141): the projects of the user's monitor plan, each a list of
// tasks with the time of day each runs from and to. New, modify, delete, save, cancel and close
// follow the task editor's rules; the bottom toolbar creates the window once, hidden, shows it
// centred over the main window and calls ReloadProjects, and closing only hides it.

#include <map>
#include <string>
#include <vector>

#include "live/TaskEditorHost.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "res/TaskEditorResources.h"
#include "skin/ListCtrlEditors.h"

class XMLProject;
class XMLMonitorScheme;

enum PlanEditMode : int { PLAN_EDIT_NONE = 0, PLAN_EDIT_NEW = 1, PLAN_EDIT_MODIFY = 2 };

constexpr int kPlanMaxProjects = 100;
constexpr int kPlanMaxEntries = 100;

// One row of the entry list as the plan stores it: a task and the hours and minutes it runs.
struct PlanRow {
    CString taskName;
    CString start;  // "hh:mm"
    CString end;
};

// Hours and minutes of an "hh:mm" text; false for anything but 00:00..23:59.
bool ParseDayTime(const CString& text, int& hour, int& minute);
// Rows ordered by start time, each keeping its own task and end time.
void SortRowsByStart(std::vector<PlanRow>& rows);
// The first two rows with the same start time, or -1 when every start differs.
int FirstRepeatedStart(const std::vector<PlanRow>& rows, int& second);
// Seconds since 1970 of today (local time) at that hour, minute and second.
std::uint32_t TodayAt(int hour, int minute, int second);

class CPlanDlg : public CDialog {
public:
    CPlanDlg();
    ~CPlanDlg() override;

    BOOL Create(CWnd* owner, ITaskEditorHost* host);

    // Browsing state, the task list, and the first project when the plan has one.
    void ReloadProjects();
    void FillProjects();
    void FillTasks();
    void ShowProjectEntries(XMLProject* project);
    void ResetEditControls();

    int Mode() const { return mode; }
    std::vector<PlanRow> Rows() const;

    // Written by the bottom toolbar when a plan starts or stops.
    CString runningPlanName;
    // Read by the bottom toolbar before it starts a plan.
    CString editedProjectName;
    int deleting = 0;

    afx_msg void OnNewProject();
    afx_msg void OnModifyProject();
    afx_msg void OnDeleteProject();
    afx_msg void OnSaveProject();
    afx_msg void OnCancelEdit();
    afx_msg void OnExit();
    afx_msg void OnAddTask();
    afx_msg void OnRemoveEntries();
    afx_msg void OnClearPlan();

    CComboBox projectCombo;
    CListBox taskList;
    CListCtrl entryList;
    CEdit nameEdit;
    CListCtrlDateEdit timeEditor;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}

    afx_msg void OnClose();
    afx_msg void OnProjectSelChange();
    afx_msg void OnProjectDropDown();
    afx_msg void OnTaskDblClick();
    afx_msg void OnEntriesDblClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void EnterEditControls();
    bool AppendTaskRow();
    bool SaveCurrentMode();
    void SetRows(const std::vector<PlanRow>& rows);
    void DeselectAllRows();
    XMLProject* SelectedProject();
    void DisableBrowsingWithoutProjects();
    void PostLog(int code, const wchar_t* key, const CString& name);
    int Warn(const wchar_t* key, UINT type = MB_OK | MB_ICONEXCLAMATION);
    XMLMonitorScheme& Plan();

    ITaskEditorHost* host = nullptr;
    int mode = PLAN_EDIT_NONE;
    int cellEditing = 0;
    std::map<int, int> indexMap;
    CString previousName;
};
