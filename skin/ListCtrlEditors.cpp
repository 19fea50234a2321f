/*
 * Lets the user edit cells of a list control in place. A click is turned into a row and column, a
 * chain of per-list entries gives the editor window for that column, and a posted message opens
 * that editor over the cell with the cell's text. Losing the focus while visible commits the text
 * after the editor's own checks; hiding the editor first discards it. An editor has to be created
 * for its list and entered for a column before clicks can reach it, and it removes the list's
 * entry when its window is destroyed.
 */
#include "ListCtrlEditors.h"

#include "ListCellControls.h"
#include "SkinServices.h"

#include <algorithm>

namespace {

constexpr DWORD kEditStyle = WS_CHILD | WS_BORDER | ES_WANTRETURN | ES_AUTOHSCROLL;
constexpr int kNarrowestColumn = 5;

CString CellText(CListCtrl* list, int row, int column) { return list->GetItemText(row, column); }

// The ANSI form of a text: the lengths and digit checks of the editors count on it.
std::string Ansi(const CString& text)
{
    // The count includes the terminating zero, because -1 was passed as the length: "12:30" needs
    // 6 and gives 5 bytes. A count of 1 is the empty text and 0 a failure; both give an empty
    // string.
    const int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 1)
        return std::string();
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, bytes.data(), needed, nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(needed - 1));
    return bytes;
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void TakeParentFont(CWnd& window, CWnd* fontOwner)
{
    if (!fontOwner)
        return;
    const LRESULT font = fontOwner->SendMessage(WM_GETFONT);
    window.SendMessage(WM_SETFONT, static_cast<WPARAM>(font), FALSE);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Column map

CListCtrlMap::~CListCtrlMap()
{
    // Unlinked one by one, so that a long chain is not freed by deep recursion.
    while (head)
        head = std::move(head->next);
}

// A column outside the fixed array is ignored, a known list has its slot overwritten, and a new
// list gets an entry at the front of the chain. Only the pointer to the editor is kept.
void CListCtrlMap::SetColumnEditor(CListCtrl* target, int column, CWnd* editor)
{
    if (column < 0 || column >= kListCellEditorColumns)
        return;
    if (Entry* entry = Find(target)) {
        entry->editors[column] = editor;
        return;
    }
    auto entry = std::make_unique<Entry>();
    entry->list = target;
    entry->editors[column] = editor;
    entry->next = std::move(head);
    head = std::move(entry);
}

CListCtrlMap::Entry* CListCtrlMap::Find(CListCtrl* target) const
{
    if (!target)
        return nullptr;
    for (Entry* entry = head.get(); entry; entry = entry->next.get())
        if (entry->list == target)
            return entry;
    return nullptr;
}

void CListCtrlMap::Remove(CListCtrl* target)
{
    // Walks the links rather than the entries, so that removing the first one needs no special
    // case. Moving next out keeps the rest of the chain when the entry is destroyed.
    for (std::unique_ptr<Entry>* link = &head; *link; link = &(*link)->next) {
        if ((*link)->list == target) {
            *link = std::move((*link)->next);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Shared editor behaviour

bool CListCtrlEditBase::Usable() const
{
    return editorWindow && editorWindow->m_hWnd && list && ::IsWindow(list->m_hWnd);
}

void CListCtrlEditBase::Attach(CWnd* window, CListCtrl* target)
{
    editorWindow = window;
    list = target;
}

void CListCtrlEditBase::Forget()
{
    // Drops the list's whole entry, with the editors of all its columns; the OnDestroy handlers
    // call this so that a later click finds no destroyed editor.
    if (list)
        columnEditors.Remove(list);
}

// The row and column mean something only on TRUE, and outside report view the row may still be -1
// then, which is why DispatchCellClick tests it again.
BOOL CListCtrlEditBase::HitTestCell(NMHDR* click, CListCtrl* target, int* row, int* column)
{
    if (!click || !target || !row || !column)
        return FALSE;
    const POINT point = reinterpret_cast<NMITEMACTIVATE*>(click)->ptAction;
    *row = target->HitTest(CPoint(point));
    *column = 0;
    if ((target->GetStyle() & LVS_TYPEMASK) != LVS_REPORT)
        return TRUE;
    CHeaderCtrl* header = target->GetHeaderCtrl();
    const int columns = header ? header->GetItemCount() : 0;
    const int top = target->GetTopIndex();
    // GetCountPerPage counts only rows that fit completely, so the loop includes last to reach a
    // partly visible one; an index past the end fails in GetItemRect and is skipped.
    const int last = std::min(top + target->GetCountPerPage(), target->GetItemCount());
    for (int r = top; r <= last; ++r) {
        CRect bounds;
        if (!target->GetItemRect(r, &bounds, LVIR_BOUNDS) || !bounds.PtInRect(point))
            continue;
        // bounds.left goes negative when the list is scrolled sideways, which keeps the sums
        // right. With left -40 and widths 100 and 60, x = 70 misses -40 to 60 and falls in column
        // 1, 60 to 120.
        int x0 = bounds.left;
        for (int c = 0; c < columns; ++c) {
            const int width = target->GetColumnWidth(c);
            if (point.x >= x0 && point.x <= x0 + width) {
                *row = r;
                *column = c;
                return TRUE;
            }
            x0 += width;
        }
    }
    return FALSE;
}

BOOL CListCtrlEditBase::DispatchCellClick(CListCtrl* target, CListCtrlEditBase* editor, NMHDR* click)
{
    int row = -1;
    int column = -1;
    if (!editor || !HitTestCell(click, target, &row, &column) || row < 0 || column >= kListCellEditorColumns)
        return FALSE;
    CListCtrlMap::Entry* entry = editor->columnEditors.Find(target);
    CWnd* window = entry ? entry->editors[column] : nullptr;
    if (!window || !window->m_hWnd)
        return FALSE;
    // Posted, not sent, so that the list finishes handling the click before the editor opens and
    // takes the focus.
    window->PostMessage(WM_LISTCELL_BEGIN_EDIT, static_cast<WPARAM>(row), column);
    return TRUE;
}

// Works in client coordinates of the list and scrolls sideways when the column starts outside the
// view. A column narrower than kNarrowestColumn is refused, so a collapsed one opens no editor.
bool CListCtrlEditBase::CellRectForEdit(int row, int column, CRect& rect)
{
    if (row < 0 || column < 0 || !Usable() || row >= list->GetItemCount())
        return false;
    CHeaderCtrl* header = list->GetHeaderCtrl();
    if (!header || column >= header->GetItemCount() || list->GetColumnWidth(column) < kNarrowestColumn)
        return false;
    int offset = 0;
    for (int c = 0; c < column; ++c)
        offset += list->GetColumnWidth(c);
    if (!list->GetItemRect(row, &rect, LVIR_BOUNDS))
        return false;
    CRect client;
    list->GetClientRect(&client);
    const int x = rect.left + offset;
    if (x < 0 || x > client.right) {
        // Relative, in pixels: with x = -30 the list moves back by 30 and the column starts at the
        // left edge.
        list->Scroll(CSize(x, 0));
        // Read back rather than assumed: the list stops scrolling at either end.
        if (!list->GetItemRect(row, &rect, LVIR_BOUNDS))
            return false;
    }
    rect.left = rect.left + offset + 1;
    // With a row starting at 0, widths 80 and 50 and a client width of 120, column 1 runs from 81
    // to 120 rather than 131, so the editor does not pass the list's edge.
    rect.right = std::min(static_cast<int>(rect.left + list->GetColumnWidth(column)), static_cast<int>(client.right));
    return true;
}

void CListCtrlEditBase::BeginEdit(int row, int column)
{
    CRect rect;
    if (!CellRectForEdit(row, column, rect))
        return;
    // The cell is known in the list's coordinates but the editor is placed in those of its own
    // parent, so the way goes through the screen.
    list->ClientToScreen(&rect);
    if (CWnd* parent = editorWindow->GetParent())
        parent->ScreenToClient(&rect);
    // The editor is the list's sibling, made before or after it: it opens above the list, and the
    // list, repainting its rows, leaves the editor's place alone.
    list->ModifyStyle(0, WS_CLIPSIBLINGS);
    editorWindow->SetWindowPos(&CWnd::wndTop, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW);
    editorWindow->SetWindowText(CellText(list, row, column));
    editorWindow->SetFocus();
    editorWindow->SendMessage(EM_SETSEL, 0, -1);
    editedRow = row;
    editedColumn = column;
}

// TRUE means the message goes no further: Enter and Tab do not reach the dialog's default button
// or focus order, and Up and Down do not reach the control. The posted begin message is also taken
// here; OnBeginEdit serves it when it arrives past the message loop.
BOOL CListCtrlEditBase::PreTranslateKey(MSG* msg)
{
    if (!msg || !editorWindow || !list)
        return FALSE;
    if (msg->message == WM_LISTCELL_BEGIN_EDIT) {
        BeginEdit(static_cast<int>(msg->wParam), static_cast<int>(msg->lParam));
        return TRUE;
    }
    if (msg->message != WM_KEYDOWN)
        return FALSE;
    switch (msg->wParam) {
    case VK_RETURN:
    case VK_TAB:
        return editorWindow->m_hWnd != nullptr;
    case VK_UP:
    case VK_DOWN:
        return TRUE;
    case VK_ESCAPE:
        CancelEdit();
        return TRUE;
    default:
        return FALSE;
    }
}

void CListCtrlEditBase::CancelEdit()
{
    if (!editorWindow || !editorWindow->m_hWnd)
        return;
    // Hidden first: the focus loss that follows finds a hidden editor and writes nothing.
    editorWindow->ShowWindow(SW_HIDE);
    if (list && list->m_hWnd && ::GetFocus() == editorWindow->m_hWnd)
        list->SetFocus();
}

void CListCtrlEditBase::FinishOnFocusLoss()
{
    // Visibility decides whether the text is kept: an editor already hidden by CancelEdit, or by a
    // commit, is not written again.
    if (!editorWindow || !editorWindow->m_hWnd || !editorWindow->IsWindowVisible())
        return;
    EndEdit();
    // EndEdit may have sent a message to the list's owner, whose handler can destroy the editor.
    if (editorWindow->m_hWnd)
        editorWindow->ShowWindow(SW_HIDE);
}

// ---------------------------------------------------------------------------------------------
// Number editor

BEGIN_MESSAGE_MAP(CListCtrlEdit, CEdit)
    ON_WM_KILLFOCUS()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_LISTCELL_BEGIN_EDIT, &CListCtrlEdit::OnBeginEdit)
END_MESSAGE_MAP()

BOOL CListCtrlEdit::CreateForList(CWnd* parent, CEdit* editor, CListCtrl* target)
{
    // A CEdit that is also a CListCtrlEditBase will do, so this can serve more than one editor
    // class; another edit is refused before a window is made.
    auto* base = dynamic_cast<CListCtrlEditBase*>(editor);
    if (!parent || !editor || !base)
        return FALSE;
    if (!editor->Create(kEditStyle, CRect(0, 0, 0, 0), parent, static_cast<UINT>(-1)))
        return FALSE;
    base->list = target;
    base->editorWindow = editor;
    TakeParentFont(*editor, parent);
    return TRUE;
}

void CListCtrlEdit::EndEdit()
{
    if (!Usable() || editedRow < 0)
        return;
    CString text;
    GetWindowText(text);
    const std::string ansi = Ansi(text);
    if (!AllDigits(ansi))
        return;
    const int value = ReadBoundedNumber(text);
    if (value < minimum || value > maximum)
        return;
    // Hidden before the cell is written and the owner told, so a focus change caused by the
    // owner's handler does not start a second commit.
    ShowWindow(SW_HIDE);
    list->SetItemText(editedRow, editedColumn, text);
    if (CWnd* owner = list->GetParent())
        owner->SendMessage(WM_LISTCELL_EDITED, static_cast<WPARAM>(editedRow), editedColumn);
}

BOOL CListCtrlEdit::PreTranslateMessage(MSG* msg)
{
    if (PreTranslateKey(msg))
        return TRUE;
    return CEdit::PreTranslateMessage(msg);
}

void CListCtrlEdit::OnKillFocus(CWnd* next)
{
    CEdit::OnKillFocus(next);
    FinishOnFocusLoss();
}

void CListCtrlEdit::OnDestroy()
{
    Forget();
    CEdit::OnDestroy();
}

LRESULT CListCtrlEdit::OnBeginEdit(WPARAM wParam, LPARAM lParam)
{
    BeginEdit(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Preset editor

BEGIN_MESSAGE_MAP(CListCtrlEditPos, CEdit)
    ON_WM_KILLFOCUS()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_LISTCELL_BEGIN_EDIT, &CListCtrlEditPos::OnBeginEdit)
END_MESSAGE_MAP()

void CListCtrlEditPos::EndEdit()
{
    if (!Usable() || editedRow < 0)
        return;
    CString text;
    GetWindowText(text);
    // Empty text, the translated word and any spelling of zero all store the word. "5" is stored
    // as typed, and 129 leaves the cell as it was.
    const CString nothing = TranslateSkinText(L"Nothing");
    if (text.IsEmpty() || text == nothing) {
        list->SetItemText(editedRow, editedColumn, nothing);
        return;
    }
    const std::string ansi = Ansi(text);
    if (!AllDigits(ansi))
        return;
    const int value = ReadBoundedNumber(text);
    if (value > 128)
        return;
    list->SetItemText(editedRow, editedColumn, value == 0 ? nothing : text);
}

BOOL CListCtrlEditPos::PreTranslateMessage(MSG* msg)
{
    if (PreTranslateKey(msg))
        return TRUE;
    return CEdit::PreTranslateMessage(msg);
}

void CListCtrlEditPos::OnKillFocus(CWnd* next)
{
    CEdit::OnKillFocus(next);
    FinishOnFocusLoss();
}

void CListCtrlEditPos::OnDestroy()
{
    Forget();
    CEdit::OnDestroy();
}

LRESULT CListCtrlEditPos::OnBeginEdit(WPARAM wParam, LPARAM lParam)
{
    BeginEdit(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Drop-down editor

BEGIN_MESSAGE_MAP(CListCtrlComboBox, CComboBox)
    ON_CONTROL_REFLECT(CBN_KILLFOCUS, &CListCtrlComboBox::OnKillFocus)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, &CListCtrlComboBox::OnSelChange)
    ON_CONTROL_REFLECT(CBN_SELENDCANCEL, &CListCtrlComboBox::OnSelEndCancel)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_LISTCELL_BEGIN_EDIT, &CListCtrlComboBox::OnBeginEdit)
END_MESSAGE_MAP()

BOOL CListCtrlComboBox::CreateForList(CListCtrl* target, CListCtrlComboBox* combo)
{
    if (!target || !combo || !target->m_hWnd)
        return FALSE;
    // Unlike the edit boxes this one is a child of the list itself, so BeginEdit can use the cell
    // rectangle without converting it.
    if (!combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(0, 0, 0, 0), target,
                       static_cast<UINT>(-1)))
        return FALSE;
    combo->list = target;
    combo->editorWindow = combo;
    TakeParentFont(*combo, target->GetParent());
    return TRUE;
}

void CListCtrlComboBox::BeginEdit(int row, int column)
{
    CRect rect;
    if (!CellRectForEdit(row, column, rect))
        return;
    rect.top = std::max(0, static_cast<int>(rect.top) - 2);
    // The height given to a combo includes its drop-down list. A row from 40 to 57 gives top 38
    // and height 12 x 19 = 228, so the bottom is 266.
    rect.bottom = rect.top + 12 * (rect.bottom - rect.top);
    MoveWindow(rect, TRUE);
    SetItemHeight(-1, 13);
    const int found = FindStringExact(-1, CellText(list, row, column));
    SetCurSel(found >= 0 ? found : 0);
    ShowWindow(SW_SHOW);
    SetFocus();
    editedRow = row;
    editedColumn = column;
}

void CListCtrlComboBox::EndEdit()
{
    if (!Usable() || editedRow < 0)
        return;
    const int selected = GetCurSel();
    if (selected < 0)
        return;
    CString text;
    GetLBText(selected, text);
    list->SetItemText(editedRow, editedColumn, text);
}

BOOL CListCtrlComboBox::PreTranslateKey(MSG* msg)
{
    if (msg && msg->hwnd && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_TAB))
        return TRUE;
    return CListCtrlEditBase::PreTranslateKey(msg);
}

BOOL CListCtrlComboBox::PreTranslateMessage(MSG* msg)
{
    if (PreTranslateKey(msg))
        return TRUE;
    return CComboBox::PreTranslateMessage(msg);
}

void CListCtrlComboBox::Close()
{
    // Hidden before the focus moves, so that FinishOnFocusLoss writes nothing: a cancelled
    // drop-down leaves the cell alone, and a choice is written once, by OnSelChange.
    ShowWindow(SW_HIDE);
    if (list && list->m_hWnd)
        list->SetFocus();
}

void CListCtrlComboBox::OnKillFocus() { FinishOnFocusLoss(); }

void CListCtrlComboBox::OnSelChange()
{
    EndEdit();
    Close();
}

void CListCtrlComboBox::OnSelEndCancel() { Close(); }

void CListCtrlComboBox::OnDestroy()
{
    Forget();
    CComboBox::OnDestroy();
}

LRESULT CListCtrlComboBox::OnBeginEdit(WPARAM wParam, LPARAM lParam)
{
    BeginEdit(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Time editor

bool NormaliseCellTime(const CString& text, CString& time)
{
    if (text.IsEmpty()) {
        time = text;
        return true;
    }
    auto pad = [](std::string part) {
        if (part.empty())
            return std::string("00");
        if (part.size() == 1)
            return "0" + part;
        return part;
    };
    const std::string ansi = Ansi(text);
    std::string hours;
    std::string minutes;
    const std::size_t colon = ansi.find(':');
    // Without a colon the text is taken as hours: "7" becomes 07:00, while "730" is refused for
    // its three digits. With one, each side is padded: "7:5" becomes 07:05 and ":30" becomes
    // 00:30.
    if (colon == std::string::npos) {
        hours = ansi.size() == 1 ? "0" + ansi : ansi;
        minutes = "00";
    } else {
        hours = pad(ansi.substr(0, colon));
        minutes = pad(ansi.substr(colon + 1));
    }
    // Only a real time of day is written: the plan editor saves nothing else.
    if (hours.size() != 2 || minutes.size() != 2 || !AllDigits(hours) || !AllDigits(minutes))
        return false;
    if (std::stoi(hours) > 23 || std::stoi(minutes) > 59)
        return false;
    time = CString((hours + ":" + minutes).c_str());
    return true;
}

BEGIN_MESSAGE_MAP(CListCtrlDateEdit, CDateEdit)
    ON_WM_KILLFOCUS()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_LISTCELL_BEGIN_EDIT, &CListCtrlDateEdit::OnBeginEdit)
END_MESSAGE_MAP()

BOOL CListCtrlDateEdit::CreateForList(CWnd* parent, CListCtrlDateEdit* editor, CListCtrl* target)
{
    if (!parent || !editor)
        return FALSE;
    if (!editor->Create(kEditStyle, CRect(0, 0, 0, 0), parent, static_cast<UINT>(-1)))
        return FALSE;
    editor->list = target;
    editor->editorWindow = editor;
    TakeParentFont(*editor, parent);
    return TRUE;
}

void CListCtrlDateEdit::EndEdit()
{
    if (!Usable() || editedRow < 0)
        return;
    CString text;
    GetWindowText(text);
    CString time;
    if (NormaliseCellTime(text, time))
        list->SetItemText(editedRow, editedColumn, time);
}

BOOL CListCtrlDateEdit::PreTranslateKey(MSG* msg)
{
    // With the key-down swallowed, TranslateMessage is not reached and no space character arrives
    // in the edit.
    if (msg && editorWindow && list && msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE)
        return TRUE;
    return CListCtrlEditBase::PreTranslateKey(msg);
}

BOOL CListCtrlDateEdit::PreTranslateMessage(MSG* msg)
{
    if (PreTranslateKey(msg))
        return TRUE;
    return CDateEdit::PreTranslateMessage(msg);
}

void CListCtrlDateEdit::OnKillFocus(CWnd* next)
{
    CDateEdit::OnKillFocus(next);
    FinishOnFocusLoss();
}

void CListCtrlDateEdit::OnDestroy()
{
    Forget();
    CDateEdit::OnDestroy();
}

LRESULT CListCtrlDateEdit::OnBeginEdit(WPARAM wParam, LPARAM lParam)
{
    BeginEdit(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}
