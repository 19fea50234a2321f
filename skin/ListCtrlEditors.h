#pragma once
// In-place editors over the cells of a plain report list: a number within limits, a preset
// number or "Nothing", a choice from a drop-down list and a time of day. A dialog creates each
// editor once, hidden, registers it for a column of its list, and on a double-click asks the
// editors to start editing the clicked cell; the one registered for that column opens over the
// cell and writes its value back into the cell text when it loses the focus.

#include "DateEdit.h"
#include "SkinMessages.h"
#include "mfc/AfxWin.h"

#include <memory>

constexpr int kListCellEditorColumns = 256;

// Which editor window edits which column of which list.
class CListCtrlMap {
public:
    struct Entry {
        CListCtrl* list = nullptr;
        CWnd* editors[kListCellEditorColumns] = {};
        std::unique_ptr<Entry> next;
    };

    CListCtrlMap() = default;
    ~CListCtrlMap();
    CListCtrlMap(const CListCtrlMap&) = delete;
    CListCtrlMap& operator=(const CListCtrlMap&) = delete;

    void SetColumnEditor(CListCtrl* list, int column, CWnd* editor);
    Entry* Find(CListCtrl* list) const;
    void Remove(CListCtrl* list);

private:
    std::unique_ptr<Entry> head;
};

class CListCtrlEditBase {
public:
    CListCtrlEditBase() = default;
    virtual ~CListCtrlEditBase() = default;

    // Writes the editor's value into the edited cell.
    virtual void EndEdit() = 0;
    // Opens the editor over a cell.
    virtual void BeginEdit(int row, int column);
    // Key and start-edit handling; TRUE when the message is consumed.
    virtual BOOL PreTranslateKey(MSG* msg);

    // From the dialog's NM_DBLCLK handler: posts WM_LISTCELL_BEGIN_EDIT to the editor registered
    // for the clicked cell's column; FALSE when there is none or no cell was hit.
    static BOOL DispatchCellClick(CListCtrl* list, CListCtrlEditBase* editor, NMHDR* click);
    static BOOL HitTestCell(NMHDR* click, CListCtrl* list, int* row, int* column);

    int editedRow = -1;
    int editedColumn = -1;
    CListCtrl* list = nullptr;
    CListCtrlMap columnEditors;
    CWnd* editorWindow = nullptr;

protected:
    // Checks and places the editor's rectangle over the cell (in the list's client coordinates),
    // scrolling the column into view first; false when the cell cannot be edited.
    bool CellRectForEdit(int row, int column, CRect& rect);
    bool Usable() const;
    void Attach(CWnd* window, CListCtrl* target);
    // Esc: hidden without writing, and the focus loss that follows writes nothing either.
    void CancelEdit();
    void Forget();
    // The focus left an open editor: write and hide.
    void FinishOnFocusLoss();
};

class CListCtrlEdit : public CEdit, public CListCtrlEditBase {
public:
    CListCtrlEdit() = default;
    // Creates a hidden edit child of parent that edits the cells of list; also for
    // CListCtrlEditPos.
    static BOOL CreateForList(CWnd* parent, CEdit* editor, CListCtrl* list);

    void EndEdit() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    int maximum = 0;
    int minimum = 0;

protected:
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnDestroy();
    LRESULT OnBeginEdit(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

class CListCtrlEditPos : public CEdit, public CListCtrlEditBase {
public:
    CListCtrlEditPos() = default;
    void EndEdit() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnDestroy();
    LRESULT OnBeginEdit(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

class CListCtrlComboBox : public CComboBox, public CListCtrlEditBase {
public:
    CListCtrlComboBox() = default;
    // Creates the drop-down list as a child of the list itself.
    static BOOL CreateForList(CListCtrl* list, CListCtrlComboBox* combo);

    void EndEdit() override;
    void BeginEdit(int row, int column) override;
    BOOL PreTranslateKey(MSG* msg) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg void OnKillFocus();
    afx_msg void OnSelChange();
    afx_msg void OnSelEndCancel();
    afx_msg void OnDestroy();
    LRESULT OnBeginEdit(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Close();
};

class CListCtrlDateEdit : public CDateEdit, public CListCtrlEditBase {
public:
    CListCtrlDateEdit() = default;
    static BOOL CreateForList(CWnd* parent, CListCtrlDateEdit* editor, CListCtrl* list);

    void EndEdit() override;
    BOOL PreTranslateKey(MSG* msg) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnDestroy();
    LRESULT OnBeginEdit(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// The time a time editor writes for a text: padded to hh:mm ("5" 05:00, "9:5" 09:05, ":30"
// 00:30), an empty text unchanged; false for anything that is not a time of day 00:00..23:59.
bool NormaliseCellTime(const CString& text, CString& time);
