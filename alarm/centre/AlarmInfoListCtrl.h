#pragma once
// The alarm list of the alarm centre: an owner-drawn report list with an owner-drawn header. Each
// row keeps a style record under a row key; keys count rows in order of arrival while rows are
// inserted at the top, so the row at index r has key (records - r - 1). One row at a time carries
// the mark icon.

#include "mfc/AfxWin.h"
#include "skin/ListRoom.h"

#include <map>

class CAlarmInfoHeaderCtrl : public CHeaderCtrl {
public:
    CAlarmInfoHeaderCtrl();
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    COLORREF backColor;
    COLORREF textColor;
};

struct AlarmRowStyle {
    static constexpr int kColumns = 32;
    COLORREF textColor[kColumns];  // only column 0's colours the whole row
    std::int32_t secondColor[kColumns];
    std::int32_t key;
    std::int32_t unconfirmed;
    std::int32_t marked;
};

class CAlarmInfoListCtrl : public CListCtrl {
public:
    CAlarmInfoListCtrl();
    ~CAlarmInfoListCtrl() override;

    // Nothing when the key already has a record; otherwise stores the record and inserts a row at
    // the top with the text.
    void AddStyledRow(int key, const CString& text, COLORREF textColor, COLORREF secondColor, int unconfirmed,
                      int marked);
    // Sets a column of the top row and keeps its colours in the key's record. Columns beyond the
    // record's 32 colour slots are ignored.
    void SetCellText(int key, int column, const CString& text, COLORREF textColor, COLORREF secondColor);
    // Deletes the row and its record; the records after it move down one key, the mark with its
    // record.
    void DeleteRow(int row);
    // clear 0 moves the mark to the row; clear 1 removes it when the row holds it.
    void SetMarkedRow(int row, int clear);
    void ClearRowStyles();

    void MeasureItem(LPMEASUREITEMSTRUCT measure);
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    BOOL PreTranslateMessage(MSG* message) override;

    // The column takes the room the other columns leave, now and whenever the list is resized;
    // a cell its column still cuts shows whole in a tip under the mouse.
    void GiveRoomTo(int column);

    // Called with the list's parent on a double click inside the list, before the list's own
    // handling. Set by the owner.
    void (*onDoubleClick)(CWnd* parent) = nullptr;

    int RowKey(int row) const { return static_cast<int>(styles.size()) - row - 1; }
    const AlarmRowStyle* FindStyle(int key) const;
    int MarkedKey() const { return markedKey; }
    std::size_t StyleCount() const { return styles.size(); }

    static constexpr int kRowHeight = 20;
    static constexpr UINT kMarkIconId = 201;

    COLORREF gridColor = RGB(255, 255, 255);
    COLORREF defaultTextColor;
    COLORREF backColor = RGB(0x34, 0x34, 0x34);
    CAlarmInfoHeaderCtrl header;

protected:
    void PreSubclassWindow() override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

private:
    std::map<int, AlarmRowStyle> styles;
    int markedKey = -1;
    CImageList markImages;
    CFont rowFont;  // bold, for every row
    // The room beside the description's text: 5 px before it, 2 after.
    static constexpr int kDescriptionMargin = 7;
    CListRoom room;
};
