#pragma once
// The two editors that the process list embeds in its cells. The list creates them hidden as its
// own children and shows one over its cell when the cell is clicked; they hide themselves when
// they lose the focus and report to the dialog that owns the list, addressed by the list's last
// clicked cell.

#include "mfc/AfxWin.h"

// The whole number a text of digits spells, read without overflow: a value that does not fit in
// an int comes back as INT_MAX, so that range checks refuse it. Leading blanks and a sign are
// read as _wtoi reads them; no digits give 0.
int ReadBoundedNumber(const wchar_t* text);

class CListEdit : public CEdit {
public:
    CListEdit() = default;

    // 128: preset number 1..128; 3600: dwell time 1..3600, at least 10 on leaving; other: free.
    int inputMode = 0;

protected:
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKillFocus(CWnd* newFocus);
    LRESULT OnPaste(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    bool AcceptsDigit(wchar_t digit) const;
    void Report(UINT message, LPARAM lParam);
};

class CListCombo : public CComboBox {
public:
    CListCombo() = default;

protected:
    afx_msg void OnKillFocus();
    afx_msg BOOL OnSelChange();
    DECLARE_MESSAGE_MAP()
};
