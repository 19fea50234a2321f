#pragma once
// The cruise editor (dialog 171): creates, modifies and deletes the cruises of the selected
// pane's camera, each a named list of presets with stay times. It changes the PTZ panel's cruise
// document of the channel in place and has the panel write the channel's ".Cruise" file; the
// result comes back as OnCruiseSaved or OnCruiseSaveFailed, which puts the document back as it was.

#include <string>

#include "devices/PtzControlDlg.h"
#include "mfc/AfxWin.h"
#include "mfc/Controls.h"
#include "skin/ListCtrlEditors.h"

class CCuriseDlg : public CDialog, public ICruiseEditor {
public:
    static constexpr int kMaxNameLength = 15;
    static constexpr int kMaxCruiseId = 128;
    static constexpr int kStayMinimum = 3;
    static constexpr int kStayMaximum = 6000;

    explicit CCuriseDlg(CPTZControlDlg* panel);
    ~CCuriseDlg() override;

    BOOL Create(CWnd* parent);

    // What the panel calls.
    HWND EditorWindow() override { return GetSafeHwnd(); }
    void ClearCruiseNames() override;
    void InsertCruiseName(const CString& name) override;
    void FillCruiseNames() override;
    void FillPresetChoices() override;
    void SelectFirstCruise() override;
    void RegisterStayEditor() override;
    void OnCruiseSaved() override;
    void OnCruiseSaveFailed() override;

    // The operator's actions.
    void OnNew();
    void OnModify();
    void OnDelete();
    void OnAddPoints();
    void OnRemovePoints();
    void OnPointUp();
    void OnPointDown();
    void OnSave();
    void OnCancelEdit();
    void OnExit();
    void OnSelChangeCruise();
    int CruiseIdByName(const CString& name);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CListCtrl presetChoices;
    CListCtrl points;
    CComboBox names;
    CEdit nameEdit;
    CListCtrlEdit stayEditor;
    // The document as it was before a modification or a delete, for a failed save.
    std::string savedCopy;
    bool hasSavedCopy = false;
    int operation = 0;  // 0 none, 1 new, 2 modify, 3 delete
    int newCruiseId = -1;
    int selectedCruiseId = -1;
    CString selectedCruiseName;
    int deletedCruiseId = -1;
    CString name;

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnNewButton();
    afx_msg void OnModifyButton();
    afx_msg void OnDeleteButton();
    afx_msg void OnAddButton();
    afx_msg void OnRemoveButton();
    afx_msg void OnUpButton();
    afx_msg void OnDownButton();
    afx_msg void OnSaveButton();
    afx_msg void OnCancelButton();
    afx_msg void OnExitButton();
    afx_msg void OnClose();
    afx_msg void OnNameSelChange();
    afx_msg void OnPointDblClk(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void EnterEditMode();
    void LeaveEditMode();
    void EnableEditButtons(bool enable);
    void ShowEditButtons(bool show);
    bool RunningTourIs(int cruiseId);
    // Prints the channel's document into the saved copy; false when it cannot be printed.
    bool SaveCopy(XMLCruiseConfig& document);
    void AddPointRows(XMLCruise& cruise);
    void SwapRows(int a, int b);
    void Warn(const wchar_t* key);
    bool Ask(const wchar_t* key);
    CString Text(const wchar_t* key);

    CPTZControlDlg* panel = nullptr;
};
