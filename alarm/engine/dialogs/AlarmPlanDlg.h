#pragma once
// The alarm plan dialog (dialog 119): named daily schedules that arm alarm tasks inside time
// windows of the day, each entry a copy of a task with its start and end time, edited in place on
// a working copy of the engine's plans and handed back whole on Save. Created hidden once; each
// opening reloads the copies from the engine and closing only hides the window.

#include <cstdint>

#include "alarm/engine/AlarmRecords.h"
#include "alarm/engine/dialogs/AlarmConfigHost.h"
#include "alarm/engine/dialogs/AlarmDialogCommon.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/ListCtrlEditors.h"

enum AlarmPlanEditMode : int {
    ALARMPLAN_EDIT_NONE = 0,
    ALARMPLAN_EDIT_NEW = 1,
    ALARMPLAN_EDIT_MODIFY = 2,
    ALARMPLAN_EDIT_DELETE = 3,
};

class CAlarmPlanDlg : public CDialog {
public:
    CAlarmPlanDlg();
    ~CAlarmPlanDlg() override;

    BOOL Create(CWnd* parent, IAlarmConfigHost* host);

    // Copies the engine's tasks and plans in, places the window over the alarm centre, shows it
    // and refreshes.
    void Open();
    void RefreshLists();
    void ReloadPlanCombo();
    void SetPlanRunning(int planId, int on);
    void SelectPlan(int planId, int force);
    void ShowPlanEntries(int planId);
    // 1 when every row's times were written into the current plan, 0 after a refusal.
    int ApplyEntryTimes();
    void CloseDialog();

    static int AllocPlanId(const AlarmPlanMap& plans);
    static CString NewPlanName(const AlarmPlanMap& plans, int id);
    // A cell's "hh:mm" as today's local time, second 0 for a start and 59 for an end. An empty
    // text leaves the time as it is; false for anything but hours 0..23 and minutes 0..59.
    static bool ParseEntryTime(const CString& text, std::int64_t& time, bool start);
    // The "%H:%M" of a time in local time; empty when it has no local form.
    static CString EntryTimeText(std::int64_t time);

    afx_msg void OnNew();
    afx_msg void OnModify();
    afx_msg void OnDel();
    afx_msg void OnAddTask();
    afx_msg void OnRemoveEntry();
    afx_msg void OnSave();
    afx_msg void OnCancelEdit();
    afx_msg void OnExit();

    const AlarmPlanMap& Plans() const { return planMap; }
    AlarmTaskMap& Tasks() { return taskMap; }
    int CurrentPlanId() const { return currentPlanId; }
    int EditMode() const { return editMode; }

    CComboBox planCombo;
    CEdit nameEdit;
    CListBox taskList;
    CListCtrl entryList;
    CListCtrlDateEdit startEditor;
    CListCtrlDateEdit endEditor;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnClose();
    afx_msg void OnPlanSelChange();
    afx_msg void OnPlanDropDown();
    afx_msg void OnEntriesDblClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void EnterEditMode();
    void LeaveEditMode();
    EditModeControls EditControls();
    void EnablePlanButtons(bool enable);
    void ShowNoPlanButtons();
    void ClearLists();
    void AddPlanLine(const tagAlarmPlan& plan);
    void AddEntryRow(int row, const tagAlarmTask& entry);
    void FollowSelectedLine();
    int Warn(const CString& text, UINT type = MB_OK | MB_ICONEXCLAMATION);
    tagAlarmPlan* CurrentPlan();

    IAlarmConfigHost* host = nullptr;
    AlarmTaskMap taskMap;
    AlarmPlanMap planMap;
    int currentPlanId = -1;
    int editMode = ALARMPLAN_EDIT_NONE;
    tagAlarmPlan savedPlan;
};
