#pragma once
// An edit that takes a date, a time of day or both through a fixed mask: the separators are
// typed for the user, only digits land on digit positions, typing overwrites, and a value that
// cannot be a date or time is corrected or refused while it is typed.

#include "mfc/AfxWin.h"

class CDateEdit : public CEdit {
public:
    CDateEdit() = default;

    // "DATEEDIT" (0000-00-00), "TIMEEDIT" (00:00) or "DATETIMEEDIT" (0000-00-00 00:00), in any
    // case; sets the empty mask as the text. An unknown name leaves a plain edit, text unchanged.
    void SetEditMode(LPCWSTR modeName);

    int masked = 0;
    int dateMode = 0;
    int timeMode = 0;
    int dateTimeMode = 0;
    CString textCopy;   // the text as last seen, one character per mask position
    CString mask;       // "0" a digit position, anything else a separator
    CString separators; // "_" a digit position, else the separator typed automatically
    int typingSeparator = 0;

protected:
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    LRESULT OnSwallow(WPARAM, LPARAM) { return 0; }
    DECLARE_MESSAGE_MAP()

private:
    // True when the character may go in; false when it was refused or handled here.
    bool CheckCharacter(wchar_t ch);
    bool FixDate(CString& candidate, int position);
    bool FixTime(CString& candidate, int position, wchar_t ch);
    void TypeSeparator(wchar_t separator);
    void RefreshTextCopy();
    int Caret() const;
};
