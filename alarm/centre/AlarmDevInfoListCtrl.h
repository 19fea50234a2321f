#pragma once
// The device information list of the alarm centre: one group of rows per device, camera or alarm
// host, one column per channel. It shows the name of the channel, alarm input or zone under the
// mouse as a tool tip, asking its parent for the text.

#include "mfc/AfxWin.h"

class CAlarmDevInfoListCtrl : public CListCtrl {
public:
    // The tip of a cell; empty when the cell has none. Set by the owner.
    std::function<CString(int row, int column)> cellTip;

    void SetTipText(const CString& text);
    void RelayTipEvent(LPARAM point, WPARAM flags);
    const CString& TipText() const { return tipText; }
    // The cell under the mouse cursor.
    LVHITTESTINFO CellAtCursor();

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    // The arming switch laid over the "Type" cells is the list's child: its press goes on to the
    // alarm centre.
    afx_msg void OnArmingSwitch();
    DECLARE_MESSAGE_MAP()

private:
    CToolTipCtrl toolTip;
    CString tipText;
};
