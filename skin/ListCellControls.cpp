/*
 * Filters what is typed into a list cell's edit box, and reports from that box and its drop-down
 * companion to the window above the list. A digit is checked against the text it would produce
 * before it goes in. Both controls find the list through their parent and address the cell by its
 * last clicked row and column, which must therefore still name the edited cell when a report goes
 * out.
 */
#include "ListCellControls.h"

#include "ProcessListCtrl.h"
#include "SkinMessages.h"

#include <climits>
#include <cwctype>

int ReadBoundedNumber(const wchar_t* text)
{
    if (!text)
        return 0;
    while (*text == L' ' || *text == L'\t' || *text == L'\n' || *text == L'\r' || *text == L'\v' || *text == L'\f')
        ++text;
    bool negative = false;
    if (*text == L'+' || *text == L'-')
        negative = *text++ == L'-';
    // Stopping once INT_MAX is passed keeps the wider value from overflowing however long the text
    // is. A negative number that large comes back as INT_MAX too.
    long long value = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text) {
        value = value * 10 + (*text - L'0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

namespace {

// The list that embeds a cell control, when the control sits in one.
CProcessListCtrl* OwningList(CWnd& control)
{
    CWnd* parent = control.GetParent();
    return parent ? dynamic_cast<CProcessListCtrl*>(CWnd::FromHandlePermanent(parent->m_hWnd)) : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CListEdit, CEdit)
    ON_WM_CHAR()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(WM_PASTE, &CListEdit::OnPaste)
END_MESSAGE_MAP()

bool CListEdit::AcceptsDigit(wchar_t digit) const
{
    const int limit = inputMode == 128 ? 3 : 4;
    const int maximum = inputMode == 128 ? 128 : 3600;
    CString text;
    GetWindowText(text);
    int start = 0;
    int end = 0;
    GetSel(start, end);
    // The selection does not count, because the digit replaces it: with "128" fully selected,
    // typing 5 is let through and gives "5".
    if (text.GetLength() - (end - start) >= limit)
        return false;
    // The text as it would be, the selection replaced by the digit, on the first characters only.
    CString candidate = text.Left(start) + CString(digit) + text.Mid(end);
    candidate = candidate.Left(limit);
    const int value = ReadBoundedNumber(candidate);
    // In mode 128, 9 after "12" would give 129 and is refused, while 8 gives 128 and passes. A
    // lone 0 is refused as well.
    return value >= 1 && value <= maximum;
}

void CListEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (inputMode == 128 || inputMode == 3600) {
        if (ch != VK_BACK && (ch < L'0' || ch > L'9' || !AcceptsDigit(static_cast<wchar_t>(ch))))
            return;
    }
    CEdit::OnChar(ch, repeat, flags);
}

// Pasted text would bypass the digit rules of the numeric modes.
LRESULT CListEdit::OnPaste(WPARAM, LPARAM)
{
    if (inputMode == 128 || inputMode == 3600)
        return 0;
    return Default();
}

void CListEdit::Report(UINT message, LPARAM lParam)
{
    CProcessListCtrl* list = OwningList(*this);
    CWnd* owner = list ? list->GetParent() : nullptr;
    if (owner)
        owner->SendMessage(message, PlistCell(list->lastClickedRow, list->lastClickedColumn), lParam);
}

void CListEdit::OnKillFocus(CWnd* newFocus)
{
    CEdit::OnKillFocus(newFocus);
    if (inputMode == 3600) {
        CString text;
        GetWindowText(text);
        int value = ReadBoundedNumber(text);
        if (value > 3600) {
            // Only text set by the program can get here; it never reaches a report.
            value = 0;
            SetWindowText(L"");
        } else if (value < 10) {
            SetWindowText(L"");
        }
        Report(WM_PLIST_EDIT_DONE, value);
    }
    // The report is sent, not posted, so the owner has run by now and may have destroyed this
    // window.
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

BEGIN_MESSAGE_MAP(CListCombo, CComboBox)
    ON_CONTROL_REFLECT(CBN_KILLFOCUS, &CListCombo::OnKillFocus)
    ON_CONTROL_REFLECT_EX(CBN_SELCHANGE, &CListCombo::OnSelChange)
END_MESSAGE_MAP()

void CListCombo::OnKillFocus()
{
    ShowWindow(SW_HIDE);
}

BOOL CListCombo::OnSelChange()
{
    CProcessListCtrl* list = OwningList(*this);
    CWnd* owner = list ? list->GetParent() : nullptr;
    if (owner)
        owner->SendMessage(WM_PLIST_COMBO_DONE, PlistCell(list->lastClickedRow, list->lastClickedColumn), 0);
    // TRUE keeps the reflected notice from going on to the list's own handlers.
    return TRUE;
}
