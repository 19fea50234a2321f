#pragma once
// The alarm task dialog (dialog 112): named sets of alarm sources picked from the device tree,
// each with the alarm kinds ticked for it, edited on a working copy of the engine's tasks and
// handed back whole on Save. Created hidden once; each opening reloads the copy from the engine
// and closing only hides the window. Everything reaches the program through IAlarmConfigHost.

#include <cstdint>
#include <vector>

#include "alarm/engine/AlarmRecords.h"
#include "alarm/engine/dialogs/AlarmConfigHost.h"
#include "alarm/engine/dialogs/AlarmDialogCommon.h"
#include "alarm/engine/dialogs/ConfigiDmsDlg.h"
#include "devices/MyTreeCtrl.h"
#include "devices/TreeFillWhenShown.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/ProcessListCtrl.h"

class CFLXmlNode;

enum AlarmTaskEditMode : int {
    ALARMTASK_EDIT_NONE = 0,
    ALARMTASK_EDIT_NEW = 1,
    ALARMTASK_EDIT_MODIFY = 2,
    ALARMTASK_EDIT_DELETE = 3,
};

class CConfigAlarmDlg : public CDialog {
public:
    CConfigAlarmDlg();
    ~CConfigAlarmDlg() override;

    BOOL Create(CWnd* parent, IAlarmConfigHost* host);

    // Copies the engine's tasks in, places the window over the alarm centre, shows it and refreshes.
    void Open();
    void RefreshLists();
    void ReloadTaskCombo();
    void SetTaskRunning(int taskId, int on);
    void SelectTask(int taskId, int force);
    void ShowTaskChannels(int taskId);
    bool AddSourceRow(tagAlarmParam& source, int row);
    void SetIdmsChoices(const char* choices, int count, int row);
    void CloseDialog();

    // The lowest task id 0..255 no task uses; -1 when none is free or an id lies outside.
    static int AllocTaskId(const AlarmTaskMap& tasks);
    // The name of a new task: "Subzone" and the first number from id + 1 that no task is named.
    static CString NewTaskName(const AlarmTaskMap& tasks, int id);
    // The new sources of an organisation node that the task does not have yet, each with a fresh
    // source id; a group whose id could not be had is left out whole.
    static void CollectSources(CFLXmlNode* node, const tagAlarmTask& task, std::vector<tagAlarmParam>& out);

    afx_msg void OnNewTask();
    afx_msg void OnModifyTask();
    afx_msg void OnDeleteTask();
    afx_msg void OnAddSources();
    afx_msg void OnRemoveSources();
    afx_msg void OnSaveTask();
    afx_msg void OnCancelEdit();
    afx_msg void OnExit();

    const AlarmTaskMap& Tasks() const { return taskMap; }
    AlarmTaskMap& Tasks() { return taskMap; }
    int CurrentTaskId() const { return currentTaskId; }
    int EditMode() const { return editMode; }

    CComboBox taskCombo;
    CEdit nameEdit;
    CMyTreeCtrl tree;
    CProcessListCtrl list;
    CConfigiDmsDlg idmsChooser;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTaskSelChange();
    afx_msg void OnTreeDblClick(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeInfoTip(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnDeviceListChanged(WPARAM, LPARAM);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg LRESULT OnCheckChanged(WPARAM cell, LPARAM state);
    afx_msg LRESULT OnButtonCell(WPARAM cell, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void EnterEditMode();
    void LeaveEditMode();
    EditModeControls EditControls();
    void EnableTaskButtons(bool enable);
    void ShowNoTaskButtons();
    void ClearLists();
    void AddTaskLine(const tagAlarmTask& task);
    void FollowSelectedLine();
    void AddNodeSources(HTREEITEM item, bool moveSelection);
    void MarkTaskDeleted(int taskId);
    int Warn(const wchar_t* key, UINT type = MB_OK | MB_ICONEXCLAMATION);
    tagAlarmTask* CurrentTask();

    IAlarmConfigHost* host = nullptr;
    CTreeFillWhenShown treeFill;
    int currentTaskId = -1;
    AlarmTaskMap taskMap;
    tagAlarmTask savedTask;
    int editMode = ALARMTASK_EDIT_NONE;
};
