/*
 * Turns an edit control into an overtype field for a date, a time or both. SetEditMode picks a
 * mask and writes the blank text. Each typed character then goes through OnChar, which refreshes
 * textCopy, has CheckCharacter try the character in a copy, and lets the base class insert it only
 * if that agrees. FixDate and FixTime either accept the trial text or refuse the key, often after
 * writing a repaired text themselves. The text keeps its length throughout, since positions in it
 * index the mask.
 */
#include "DateEdit.h"

#include "win/Ole.h"

namespace {

// The strings of one mode are equally long and match position by position. In separators, an
// underscore marks a place to type in, and another character is the separator itself.
struct EditMode {
    const wchar_t* name;
    const wchar_t* mask;
    const wchar_t* separators;
    const wchar_t* empty;
};

constexpr EditMode kModes[] = {
    {L"DATEEDIT", L"0000-00-00", L"____-__-__", L"    -  -  "},
    {L"TIMEEDIT", L"00:00", L"__:__", L"  :  "},
    {L"DATETIMEEDIT", L"0000-00-00 00:00", L"____-__-__ __:__", L"    -  -     :  "},
};

constexpr int kDateLength = 10;
constexpr int kTimeLength = 5;

bool Converts(const CString& text)
{
    DATE value = 0;
    return SUCCEEDED(VarDateFromStr(text, 0, 0, &value));
}

// Overwrites in place and stops at the end of the text, so the length never changes.
void Put(CString& text, int position, const wchar_t* what)
{
    for (int i = 0; what[i] && position + i < text.GetLength(); ++i)
        text.SetAt(position + i, what[i]);
}

} // namespace

BEGIN_MESSAGE_MAP(CDateEdit, CEdit)
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_MESSAGE(WM_CUT, &CDateEdit::OnSwallow)
    ON_MESSAGE(WM_PASTE, &CDateEdit::OnSwallow)
    ON_MESSAGE(WM_CLEAR, &CDateEdit::OnSwallow)
END_MESSAGE_MAP()

void CDateEdit::SetEditMode(LPCWSTR modeName)
{
    // Everything is reset first, so a null or unknown name leaves a plain edit control without a
    // mask.
    masked = dateMode = timeMode = dateTimeMode = 0;
    textCopy.Empty();
    mask.Empty();
    separators.Empty();
    CString name(modeName ? modeName : L"");
    name.MakeUpper();
    for (const EditMode& mode : kModes) {
        if (name != mode.name)
            continue;
        masked = 1;
        // Comparing pointers is enough here, because mode refers to an element of kModes itself.
        dateMode = mode.name == kModes[0].name;
        timeMode = mode.name == kModes[1].name;
        dateTimeMode = mode.name == kModes[2].name;
        mask = mode.mask;
        separators = mode.separators;
        textCopy = CString(L' ', mask.GetLength());
        if (m_hWnd)
            SetWindowText(mode.empty);
        return;
    }
}

int CDateEdit::Caret() const
{
    int start = 0;
    int end = 0;
    GetSel(start, end);
    return start;
}

void CDateEdit::RefreshTextCopy()
{
    CString text;
    GetWindowText(text);
    const int n = std::min(text.GetLength(), textCopy.GetLength());
    for (int i = 0; i < n; ++i)
        textCopy.SetAt(i, text[i]);
}

// Sent to the control itself, so that it overwrites the separator already there.
void CDateEdit::TypeSeparator(wchar_t separator)
{
    // The flag lets OnChar skip the check, and keeps it from typing a further separator after this
    // one.
    typingSeparator = 1;
    SendMessage(WM_CHAR, separator, 0);
    typingSeparator = 0;
}

void CDateEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (ch > 255)
        return;
    RefreshTextCopy();
    if (!typingSeparator && !CheckCharacter(static_cast<wchar_t>(ch)))
        return;
    if (masked && ch >= L' ') {
        int start = 0;
        int end = 0;
        GetSel(start, end);
        // Selecting one character past the caret makes the base class replace it instead of
        // inserting. CheckCharacter may have moved the caret, so it is read afresh.
        SetSel(start, end + 1, TRUE);
    } else if (masked && ch == VK_BACK) {
        // Backspace only steps left and deletes nothing, as a deletion would shift the rest
        // against the mask.
        int start = 0;
        int end = 0;
        GetSel(start, end);
        if (start == end && start >= 1 && start <= textCopy.GetLength())
            SendMessage(WM_KEYDOWN, VK_LEFT, 0);
        else
            ::MessageBeep(0);
        return;
    }
    CEdit::OnChar(ch, repeat, flags);
    if (masked && !typingSeparator) {
        // After the fourth digit of a year the caret is at 4, where the dash is typed over itself,
        // and the next digit goes to 5.
        const int p = Caret();
        if (p < separators.GetLength() && separators[p] != L'_')
            TypeSeparator(separators[p]);
    }
}

bool CDateEdit::CheckCharacter(wchar_t ch)
{
    if (!masked || ch < L' ')
        return true;
    int p = Caret();
    SetSel(p, p, TRUE);
    if (p >= mask.GetLength()) {
        ::MessageBeep(0);
        return false;
    }
    // The caret can also be put on a separator by mouse or arrow key; it is stepped over before
    // the digit is tried.
    if (separators[p] != L'_') {
        TypeSeparator(separators[p]);
        p = Caret();
        RefreshTextCopy();
        if (p >= mask.GetLength()) {
            ::MessageBeep(0);
            return false;
        }
    }
    CString candidate = textCopy;
    candidate.SetAt(p, ch);
    // A space blanks a digit place and is not tested as a date or time.
    if (ch == L' ')
        return true;
    if (mask[p] != L'0' || ch < L'0' || ch > L'9') {
        ::MessageBeep(0);
        return false;
    }
    // In the date-and-time mode each part is judged on its own: the blank time of a date being
    // typed must not refuse the date.
    if (dateMode || (dateTimeMode && p < kDateLength))
        return FixDate(candidate, p);
    if (timeMode || dateTimeMode)
        return FixTime(candidate, p, ch);
    return true;
}

bool CDateEdit::FixDate(CString& candidate, int p)
{
    if (Converts(candidate.Left(kDateLength)))
        return true;
    // In the year or month, the rest becomes January 1: a 2 typed into a blank date gives a year
    // beginning with 2, then -01-01. In the day, a 3 typed over 2024-01-09 makes day 39, which
    // becomes 31.
    if (p < 8) {
        Put(candidate, 4, L"-01-01");
    } else {
        if (candidate[8] > L'3')
            candidate.SetAt(8, L'0');
        candidate.SetAt(9, L'1');
    }
    SetWindowText(candidate);
    SetSel(p + 1, p + 1, TRUE);
    // The repaired text already holds the outcome, so false keeps the base class from inserting
    // the key again.
    return false;
}

bool CDateEdit::FixTime(CString& candidate, int p, wchar_t ch)
{
    // In the combined mode the time starts at 11, after the ten date characters and a space.
    const int h = timeMode ? 0 : kDateLength + 1;
    if (Converts(candidate.Mid(h, kTimeLength)))
        return true;
    bool fixed = false;
    // A 2 typed over 19:30 would make 29:30, so it becomes 20:00 with the caret after the 2. A 7
    // there is refused and the text stays.
    if (p == h && ch >= L'0' && ch <= L'2') {
        Put(candidate, h + 1, L"0:00");
        fixed = true;
    } else if (p == h + 1 && ch < L'4') {
        Put(candidate, h + 2, L":00");
        fixed = true;
    }
    if (fixed) {
        SetWindowText(candidate);
        SetSel(p + 1, p + 1, TRUE);
    }
    return false;
}

void CDateEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Delete would shorten the text and shift what follows.
    if (masked && (key == VK_INSERT || key == VK_DELETE))
        return;
    CEdit::OnKeyDown(key, repeat, flags);
}
