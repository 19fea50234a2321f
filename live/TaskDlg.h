#pragma once
// The monitoring-task editor (dialog 140): a task of the user's monitor plan shown window by
// window, the channels of each window fed in from the device tree, moved, removed and edited in
// place, and the task's lifecycle: new, modify, save, cancel, delete and close. The bottom toolbar
// creates the window once, hidden, shows it centred over the main window and calls ReloadTasks;
// closing only hides it. Everything reaches the application through ITaskEditorHost.

#include <map>
#include <vector>

#include "devices/MyTreeCtrl.h"
#include "devices/TreeFillWhenShown.h"
#include "live/TaskChannels.h"
#include "live/TaskEditorHost.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "res/TaskEditorResources.h"
#include "skin/ListCtrlEditors.h"

class XMLTask;

enum TaskEditMode : int { TASK_EDIT_NONE = 0, TASK_EDIT_NEW = 1, TASK_EDIT_MODIFY = 2 };

// Layouts the layout combo offers, in order.
constexpr int kTaskLayouts[] = {1, 4, 6, 8, 9, 10, 13, 16, 20, 25, 36, 64, 100};

class CTaskDlg : public CDialog {
public:
    CTaskDlg();
    ~CTaskDlg() override;

    // Creates the window, hidden, and stores the editor in the context's task-editor slot through
    // the host's owner.
    BOOL Create(CWnd* owner, ITaskEditorHost* host);

    // Shows the plan's first task in view mode; called each time the editor is opened.
    void ReloadTasks();
    void FillTaskCombo();
    void LoadTaskChannels(XMLTask* task);
    void SetupWindowTabs(const CString& countText);
    void ShowWindowChannels(int window);
    void StoreWindowChannels(int window);

    const std::vector<TaskChannelEntry>& WorkingList() const { return entries; }
    int EditMode() const { return editMode; }
    int Editing() const { return editing; }

    // Written by the bottom toolbar as tasks and plans start and stop; read by the panel.
    CString runningTaskName;
    CString runningPlanName;
    // Read by the bottom toolbar before it starts a task.
    CString editedTaskName;
    int deleting = 0;

    // The handlers of the buttons, also reached by tests and the toolbar.
    afx_msg void OnNewTask();
    afx_msg void OnModifyTask();
    afx_msg void OnDeleteTask();
    afx_msg void OnSaveTask();
    afx_msg void OnCancelEdit();
    afx_msg void OnExit();
    afx_msg void OnAddChannels();
    afx_msg void OnRemoveChannels();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnClearTask();
    afx_msg void OnDefaultDistribute();
    afx_msg void OnApplyDwellToWindow();
    afx_msg void OnApplyDwellToAllWindows();

    CTabCtrl tabs;
    CMyTreeCtrl tree;
    CTreeFillWhenShown treeFill;
    CComboBox layoutCombo;
    CComboBox taskCombo;
    CListCtrl list;
    CEdit nameEdit;
    CListCtrlEditPos presetEditor;
    CListCtrlComboBox streamEditor;
    CListCtrlEdit dwellEditor;
    CMenu menu;
    CString rememberedDwell;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Neither Enter nor Esc closes the editor; the close box goes through OnExit.
    void OnOK() override {}
    void OnCancel() override {}

    afx_msg void OnClose();
    afx_msg void OnLayoutChange();
    afx_msg void OnTaskSelChange();
    afx_msg void OnTaskComboDropDown();
    afx_msg void OnTabSelChanging(NMHDR* header, LRESULT* result);
    afx_msg void OnTabSelChange(NMHDR* header, LRESULT* result);
    afx_msg void OnListDblClick(NMHDR* header, LRESULT* result);
    afx_msg void OnListClick(NMHDR* header, LRESULT* result);
    afx_msg void OnListRClick(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeDblClick(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeGetInfoTip(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnDeviceListChanged(WPARAM, LPARAM);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    DECLARE_MESSAGE_MAP()

private:
    void SetViewControls();
    void SetEditControls();
    int ShownWindow() const;
    void AppendRow(const TaskChannelEntry& entry);
    void RenumberRows();
    void SwapRows(int a, int b);
    void DeselectAllRows();
    void SelectRow(int row, bool selected);
    bool RowSelected(int row) const;
    void ScrollListToEnd();
    void SelectLayoutText(const CString& text, bool exact);
    int CountTreeItemChannels(HTREEITEM item);
    void FillTree();
    void AddTreeItemChannels(HTREEITEM item);
    bool TreeLeafEntry(HTREEITEM item, TaskChannelEntry& entry);
    // The saving steps of the current mode; false when a check refused the name.
    bool SaveCurrentMode();
    bool NameRefused(CString& name);
    void ShowTaskAt(int index);
    // The view controls and the plan's first task in them, or the empty view without one.
    void ShowFirstTask();
    void ShowNoTask();
    void PostLog(int code, const wchar_t* key, const CString& name);
    int Warn(const wchar_t* key, UINT type = MB_OK | MB_ICONEXCLAMATION);
    XMLMonitorScheme& Plan();

    ITaskEditorHost* host = nullptr;
    std::vector<TaskChannelEntry> entries;
    int pendingCount = 0;
    int editMode = TASK_EDIT_NONE;
    int editing = 0;
    std::map<int, int> indexMap;
    CString nameAtModifyStart;
};
