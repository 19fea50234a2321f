#pragma once
// What a report list does with its width: one column takes the room the other columns leave, now
// and whenever the list's client area changes (a scroll bar coming or going), and a cell whose
// column still cuts its text shows the whole text in a tip under the mouse. A list class holds one
// and passes on its size changes and the mouse.

#include "mfc/AfxWin.h"

class CListRoom {
public:
    // The column that takes the room; fitted now and at every Resized after.
    void GiveRoomTo(CListCtrl& list, int column);
    // A cut cell shows whole in a tip. textMargin: the room the list's drawing leaves beside a
    // cell's text; font: the face it draws cells in (nullptr: the list's own).
    void ShowCutTextsInTips(int textMargin, HFONT font = nullptr);
    void Resized(CListCtrl& list);
    void MouseMoved(CListCtrl& list, UINT flags, CPoint point);
    void MouseLeft(CListCtrl& list);

private:
    // The whole text of the cell at a point when its column cuts it, else empty.
    CString CutTextAt(CListCtrl& list, CPoint point) const;
    void Relay(CListCtrl& list, UINT message, CPoint point, UINT flags);

    int fillColumn = -1;
    bool fitting = false;
    bool tips = false;
    int margin = 0;
    HFONT cellFont = nullptr;
    CToolTipCtrl tip;
    CString shown;
};
