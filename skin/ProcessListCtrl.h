#pragma once
// The owner-drawn report list whose cells are more than text: per-row progress bars with a
// transfer speed, check boxes, embedded combo boxes and edits, button cells and rows with their
// own text colour and weight. Every click is reported to the owning dialog (the list's parent)
// as WM_PLIST_* messages; the dialog never subclasses the embedded controls itself.

#include "ListRoom.h"
#include "SkinMessages.h"
#include "mfc/AfxWin.h"

#include <cstdint>
#include <map>
#include <vector>

class CListEdit;
class CListCombo;

// Report columns 0..31 have check, control and value slots; later columns are plain text.
constexpr int kProcessListColumns = 32;

struct tagProgressCell {
    int done = 0;    // kilobytes so far; the speed text counts on this unit
    int total = 1;   // at least 1
    int row = 0;
    CString speedText;
    DWORD tick = 0;  // GetTickCount of the last update
};

// One bit per column, bit n for column n.
struct tagCheckCells {
    std::uint32_t has = 0;
    std::uint32_t enabled = 0; // clear: grey and inert
    std::uint32_t checked = 0;
    std::uint32_t mark = 0;    // red tick; only column 2 is ever marked
    int row = 0;
};

enum ProcessCellKind : int {
    kCellNone = 0,
    kCellCheck = 2,
    kCellCombo = 3,
    kCellEdit = 4,
    kCellButton = 5,
    kCellText = 6,
};

struct tagCellControls {
    int kind[kProcessListColumns] = {};
    // The embedded control of each column, owned by the list. A button cell holds a CButton
    // that is never created as a window and only marks the cell.
    CWnd* control[kProcessListColumns] = {};
    int row = 0;
    char label[kProcessListColumns][32] = {};  // button cells, ANSI code page, always terminated
    char value[kProcessListColumns][32] = {};
};

struct tagRowStyle {
    COLORREF firstColour[kProcessListColumns] = {};  // column 0's is the row's text colour
    COLORREF secondColour[kProcessListColumns] = {}; // kept, not drawn
    int row = 0;
    int bold = 0;
};

// Filled by GetRowCellValues into the caller's zero-filled record.
struct tagRowCellValues {
    std::int16_t kind[kProcessListColumns];
    std::int32_t itemData;
    std::int32_t value[kProcessListColumns];
    char text[kProcessListColumns][256];
};

// The text over a progress bar: "<percent>%  <speed>" while running, "Finish" when done.
CString ProgressCellText(const tagProgressCell& cell);

class CProcessHeaderCtrl : public CHeaderCtrl {
public:
    CProcessHeaderCtrl();

    // Adds HDF_OWNERDRAW to every item; owners call it after inserting their columns.
    void SetItemsOwnerDraw();
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

    COLORREF backColor;
    COLORREF textColor;
};

class CProcessListCtrl : public CListCtrl {
public:
    CProcessListCtrl();
    ~CProcessListCtrl() override;
    CProcessListCtrl(const CProcessListCtrl&) = delete;
    CProcessListCtrl& operator=(const CProcessListCtrl&) = delete;

    // Progress cells (the bar spans the row).
    void AddProgressCell(int row, int total);
    void UpdateProgressCell(int row, int done);
    void FinishProgressCell(int row);
    void RemoveProgressCell(int row);

    // Check cells.
    void SetCheckCell(int row, int column, int checked);
    void SetCheckCellEnabled(int row, int column, int enabled);
    void SetCheckCellMark(int row, int mark);
    // The new checked bit, or -1 when the row has no check record.
    int ToggleCheckCell(int row, int column);

    // Embedded controls. The combo always goes to column 3.
    void SetComboCell(int row, const CString texts[2], const int values[2], int current);
    void SetEditCell(int row, int column, LPCWSTR text, int inputMode);
    void SetButtonCell(int row, int column, LPCWSTR label, LPCWSTR value);
    BOOL GetRowCellValues(int row, tagRowCellValues* values);

    // Styled rows.
    void InsertStyledRow(int row, LPCWSTR text, COLORREF firstColour, COLORREF secondColour, int bold);
    void SetStyledCellText(int row, int column, LPCWSTR text, COLORREF firstColour, COLORREF secondColour);
    void ClearRowBold(int row);

    void RemoveRow(int row, int renumber);
    void ClearCellData();
    void DeleteAllRows();
    void HideCellEditors();

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measureItem);

    // Written by the owning dialog right after creating the list: 1..8.
    int listStyle = 1;
    // The column whose cell holds a row's progress bar; 0 draws it over the whole row.
    int progressColumn = 0;
    // Written at the start of every click; the embedded controls address their reports by them.
    int lastClickedRow = -1;
    int lastClickedColumn = -1;

    COLORREF gridColor = RGB(0xC2, 0xC2, 0xC2);   // row frame and column separators
    COLORREF backColor = RGB(0xDB, 0xDB, 0xDB);   // unselected rows
    COLORREF textColor;
    COLORREF headerBackColor;
    COLORREF headerTextColor;
    // The colour readers set the header colours here and on the header together.
    void SetHeaderColors(COLORREF back, COLORREF text);
    // A cell whose text its column cuts shows the whole text in a tip under the mouse.
    void ShowCutTextsInTips();
    // The column takes the room the other columns leave, now and whenever the list is resized.
    void GiveRoomTo(int column);

    CProcessHeaderCtrl header;

protected:
    void PreSubclassWindow() override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnClick(NMHDR* notify, LRESULT* result);
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnDestroy();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnSize(UINT type, int cx, int cy);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    DECLARE_MESSAGE_MAP()

private:
    bool ValidRow(int row) const;
    tagProgressCell* FindProgress(int row);
    tagCheckCells* FindCheck(int row);
    tagCellControls* FindControls(int row);
    tagRowStyle* FindStyle(int row);
    void RepaintCell(int row, int column);
    void RepaintRow(int row);
    void SubclassHeader();
    void UpdateSpeed(tagProgressCell& cell, int done);
    // Puts a new embedded control into the row's record; false when the cell is taken.
    bool PlaceControl(int row, int column, int kind, CWnd* control);
    static void DestroyControls(tagCellControls& controls);
    CRect CellRect(int row, int column) const;

    void DrawCells(CDC& dc, int row, const CRect& rowRect);
    void DrawProgress(CDC& dc, int row);
    void DrawCheckBoxes(CDC& dc, int row);
    void DrawControlCells(CDC& dc, int row);

    void SendToOwner(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    std::vector<tagProgressCell> progressCells;
    std::vector<tagCheckCells> checkCells;
    std::vector<tagCellControls> controlCells;
    std::map<int, tagRowStyle> rowStyles;
    CFont controlFont;
    CFont normalFont;
    CFont heavyFont;
    CImageList images;
    CListRoom room;
};
