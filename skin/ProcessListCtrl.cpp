/*
 * Keeps four sets of records beside the list's own items, each keyed by row number: progress bars,
 * check boxes, embedded controls and row styles. Setters change a record, and DrawItem later looks
 * the records up again and paints them over the row's text. A click is reported to the parent
 * first, then tried against the check box, the button or the editor under the cursor, and closed
 * with a last message. Because records hold plain row numbers, a row must exist before cells are
 * added to it, and removing a row must shift the records behind it. Embedded controls belong to
 * their record and have to be destroyed before it is dropped.
 */
#include "ProcessListCtrl.h"

#include "ListCellControls.h"
#include "win/Contrast.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

// In pixels. The check box insets build on it: from top + 2 to bottom - 3 leaves a box 17 high in
// a 22 pixel row.
constexpr int kRowHeight = 22;
// Every combo shares this id and every edit the next one, so an id alone does not tell the cell.
constexpr int kComboId = 1;
constexpr int kCellEditId = 3;
// A cell's text longer than its column ends in an ellipsis rather than losing both ends.
constexpr UINT kCellTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
// A progress bar's done part and a button cell's value.
constexpr COLORREF kFilledGreen = RGB(0, 255, 0);

// The column must be 0..31, since a shift by 32 or more is undefined. Callers check HasSlots or
// loop below kProcessListColumns. The unsigned 1 lets column 31 give 0x80000000 without signed
// overflow.
std::uint32_t ColumnBit(int column) { return std::uint32_t{1} << column; }

bool HasSlots(int column) { return column >= 0 && column < kProcessListColumns; }

// Wide text into a fixed 8-bit field in the ANSI code page, cut at a character boundary and
// always terminated.
template <std::size_t N>
void CopyAnsi(char (&field)[N], const wchar_t* text)
{
    // Cleared first, so null text, empty text and a failed conversion all leave an empty string
    // and nothing of the former content.
    std::memset(field, 0, N);
    if (!text || !*text)
        return;
    // A length of -1 converts up to and including the terminator, so "abc" needs 4 bytes and the
    // second call writes a terminated string.
    const int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return;
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, bytes.data(), needed, nullptr, nullptr);
    // _TRUNCATE shortens a long text instead of treating it as an error: a 32-byte field keeps at
    // most 31 bytes and the terminator.
    strncpy_s(field, N, bytes.c_str(), _TRUNCATE);
}

CString AnsiCellText(const char* text, std::size_t size)
{
    // Bounded by the field's size, so reading stops at its end even if no terminator is found.
    const std::size_t length = strnlen(text, size);
    if (length == 0)
        return CString();
    // The length is given explicitly, so the count has no terminator in it and is also the length
    // passed to ReleaseBuffer.
    const int units = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    CString wide;
    if (units > 0) {
        MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.GetBuffer(units), units);
        wide.ReleaseBuffer(units);
    }
    return wide;
}

CPoint CursorPoint()
{
    CPoint p;
    ::GetCursorPos(&p);
    return p;
}

} // namespace

CString ProgressCellText(const tagProgressCell& cell)
{
    // This test also keeps a total of 0 away from the division below when done is not negative.
    if (cell.done >= cell.total)
        return CString(L"Finish");
    const double fraction = static_cast<double>(cell.done) / cell.total;
    CString text;
    // The percentage is cut, not rounded: 1 of 3 gives 33%, 999 of 1000 gives 99%. 100% never
    // appears, because a full bar has already returned "Finish".
    text.Format(L"%d%%  %s", static_cast<int>(fraction * 100.0), static_cast<LPCWSTR>(cell.speedText));
    return text;
}

// ---------------------------------------------------------------------------------------------
// Header

CProcessHeaderCtrl::CProcessHeaderCtrl()
    : backColor(::GetSysColor(COLOR_GRAYTEXT)), textColor(::GetSysColor(COLOR_BTNTEXT))
{
}

void CProcessHeaderCtrl::SetItemsOwnerDraw()
{
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        HDITEM item{};
        item.mask = HDI_FORMAT;
        // The present format is read first so that the alignment bits survive; DrawCells takes the
        // column's alignment from them.
        GetItem(i, &item);
        item.fmt |= HDF_OWNERDRAW;
        SetItem(i, &item);
    }
}

// Titles are centred whatever the column's own alignment, which counts only for the cells below.
void CProcessHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    CRect rect(drawItem->rcItem);
    dc->FillSolidRect(rect, backColor);
    CBrush frame(RGB(0x50, 0x50, 0x50));
    dc->FrameRect(rect, &frame);

    wchar_t text[256] = {};
    HDITEM item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    GetItem(static_cast<int>(drawItem->itemID), &item);
    // DrawText is told to find the end itself, so a title that fills the buffer must still be
    // terminated.
    text[255] = L'\0';
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(textColor);
    dc->DrawText(text, -1, rect, DT_CENTER | kCellTextFormat);
}

// ---------------------------------------------------------------------------------------------
// List

BEGIN_MESSAGE_MAP(CProcessListCtrl, CListCtrl)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_NOTIFY_REFLECT(NM_CLICK, &CProcessListCtrl::OnClick)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_SIZE()
    END_MESSAGE_MAP()

    CProcessListCtrl::CProcessListCtrl() : textColor(::GetSysColor(COLOR_WINDOWTEXT))
    {
        // The header member is made after these colours: they are taken from it once it exists.
        headerBackColor = header.backColor;
        headerTextColor = header.textColor;
        controlFont.CreateFont(15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"MS Shell Dlg");
        images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
        // Load order sets the image index: DrawCells paints index 0 on the left and index 1 on the
        // right. An icon that fails to load is skipped and takes up no index.
        for (const UINT icon : {208u, 209u})
            if (HICON handle = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(icon)))
                images.Add(handle);
    }

// Repeats the clearing of OnDestroy. Cleared vectors are empty, so no control is deleted twice.
CProcessListCtrl::~CProcessListCtrl() { ClearCellData(); }

// The header paints from its own copy of the colours, so both copies must change together. Nothing
// is invalidated here: the new colours show at the next paint.
void CProcessListCtrl::SetHeaderColors(COLORREF back, COLORREF text)
{
    headerBackColor = back;
    headerTextColor = text;
    header.backColor = back;
    header.textColor = text;
}

void CProcessListCtrl::SubclassHeader()
{
    // Both PreSubclassWindow and OnCreate come here, and a header already taken must not be
    // subclassed again.
    if (header.m_hWnd)
        return;
    // A list view's header is its child window with id 0. When there is none yet, nothing happens
    // and a later call can still take it.
    if (HWND handle = ::GetDlgItem(m_hWnd, 0))
        header.SubclassWindow(handle);
}

void CProcessListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    // A list made from a dialog template exists already: its header can be taken now, and its
    // rows measured again now that this class answers.
    SubclassHeader();
    if (header.m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

int CProcessListCtrl::OnCreate(LPCREATESTRUCT create)
{
    if (CListCtrl::OnCreate(create) == -1)
        return -1;
    // Only after the base class has handled the creation can the list have a header child to take.
    SubclassHeader();
    return 0;
}

// The 6 is the sum of the margins in DrawCells, 5 pixels on the left and 1 on the right. Change
// them together, or tips appear for texts that fit or stay away from texts that are cut.
void CProcessListCtrl::ShowCutTextsInTips()
{
    // The room DrawCells gives a cell's text.
    room.ShowCutTextsInTips(6);
}

void CProcessListCtrl::GiveRoomTo(int column)
{
    room.GiveRoomTo(*this, column);
}

void CProcessListCtrl::OnSize(UINT type, int cx, int cy)
{
    CListCtrl::OnSize(type, cx, cy);
    // After the base class, so the room is shared out once the list itself has handled its new
    // size.
    room.Resized(*this);
}

void CProcessListCtrl::OnMouseMove(UINT flags, CPoint point)
{
    room.MouseMoved(*this, flags, point);
    CListCtrl::OnMouseMove(flags, point);
}

void CProcessListCtrl::OnMouseLeave()
{
    room.MouseLeft(*this);
    CListCtrl::OnMouseLeave();
}

void CProcessListCtrl::OnDestroy()
{
    // Done while the list window still exists, so the embedded child windows are destroyed through
    // their own objects before the parent takes them down.
    ClearCellData();
    CListCtrl::OnDestroy();
}

BOOL CProcessListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The measuring request is addressed to the parent and reflected to the list. Answering TRUE
    // here marks it handled, so the row height comes from this class.
    if (message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        if (result)
            *result = TRUE;
        return TRUE;
    }
    return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}

void CProcessListCtrl::MeasureItem(LPMEASUREITEMSTRUCT measureItem) { measureItem->itemHeight = kRowHeight; }

// The window is tested first, so calls made before creation or after destruction end here without
// asking the list for its count.
bool CProcessListCtrl::ValidRow(int row) const { return m_hWnd && row >= 0 && row < GetItemCount(); }

// A linear search; a row has at most one record because AddProgressCell refuses a second. The
// pointer is good only until the vector next grows or shrinks, which holds for FindCheck and
// FindControls too.
tagProgressCell* CProcessListCtrl::FindProgress(int row)
{
    for (auto& cell : progressCells)
        if (cell.row == row)
            return &cell;
    return nullptr;
}

tagCheckCells* CProcessListCtrl::FindCheck(int row)
{
    for (auto& cell : checkCells)
        if (cell.row == row)
            return &cell;
    return nullptr;
}

tagCellControls* CProcessListCtrl::FindControls(int row)
{
    for (auto& cell : controlCells)
        if (cell.row == row)
            return &cell;
    return nullptr;
}

// Null means the row has no style record, either because InsertStyledRow did not make it or
// because its data was cleared. RemoveRow with renumbering rebuilds the map, so no pointer may be
// kept across it.
tagRowStyle* CProcessListCtrl::FindStyle(int row)
{
    auto it = rowStyles.find(row);
    return it == rowStyles.end() ? nullptr : &it->second;
}

// For column 0 the list view returns the bounds of the whole row, which is why a progressColumn of
// 0 spreads the bar over all columns. A failed query gives an empty rectangle, which callers take
// as nothing to paint.
CRect CProcessListCtrl::CellRect(int row, int column) const
{
    CRect rect;
    if (!GetSubItemRect(row, column, LVIR_BOUNDS, rect))
        rect.SetRectEmpty();
    return rect;
}

void CProcessListCtrl::RepaintCell(int row, int column)
{
    const CRect rect = CellRect(row, column);
    if (!rect.IsRectEmpty())
        InvalidateRect(rect, TRUE);
}

void CProcessListCtrl::RepaintRow(int row)
{
    CRect rect;
    if (GetItemRect(row, rect, LVIR_BOUNDS))
        InvalidateRect(rect, TRUE);
}

// SendMessage returns only after the owner has handled the report, and the owner may change or
// remove rows meanwhile. Look records up again after calling this.
void CProcessListCtrl::SendToOwner(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CWnd* owner = GetParent())
        owner->SendMessage(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Progress cells

void CProcessListCtrl::AddProgressCell(int row, int total)
{
    // The total later serves as a divisor, so it must be at least 1. A row that already has a bar
    // keeps it with its progress; call RemoveProgressCell first to start over.
    if (!ValidRow(row) || total < 1 || FindProgress(row))
        return;
    tagProgressCell cell;
    cell.total = total;
    cell.row = row;
    cell.speedText = L"0";
    // The first speed is measured from the moment the bar was added.
    cell.tick = ::GetTickCount();
    progressCells.push_back(cell);
}

void CProcessListCtrl::UpdateSpeed(tagProgressCell& cell, int done)
{
    const DWORD now = ::GetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFFB to 5 it gives
    // 10 ms.
    const DWORD elapsed = now - cell.tick;
    // Two updates within the same tick keep the former speed text, and the division by zero is
    // avoided.
    if (elapsed != 0) {
        // In 64 bits: a transfer of more than 2 GB between two updates must not wrap.
        const long long delta = static_cast<long long>(done) - cell.done;
        // Kilobytes per second in whole numbers: 3000 KB in 2000 ms give 1500, shown as 1.46MB/s,
        // while 500 KB in 3000 ms give 166, shown as 166.00KB/s.
        const float rate = static_cast<float>(delta * 1000 / static_cast<long long>(elapsed));
        if (rate >= 1024.0f)
            cell.speedText.Format(L"%.2fMB/s", static_cast<double>(rate / 1024.0f));
        else
            cell.speedText.Format(L"%.2fKB/s", static_cast<double>(rate));
    }
    cell.tick = now;
    cell.done = done;
}

void CProcessListCtrl::UpdateProgressCell(int row, int done)
{
    if (!ValidRow(row) || done < 0)
        return;
    // A figure above the total is ignored and the bar stays as it was, so the painted fraction
    // cannot pass 1. Reaching the total exactly turns the text into "Finish".
    if (tagProgressCell* cell = FindProgress(row); cell && done <= cell->total)
        UpdateSpeed(*cell, done);
    RepaintCell(row, progressColumn);
}

void CProcessListCtrl::FinishProgressCell(int row)
{
    if (!ValidRow(row))
        return;
    // Raising done to the total is what finishes a bar; the speed worked out on the way is no
    // longer shown.
    if (tagProgressCell* cell = FindProgress(row))
        UpdateSpeed(*cell, cell->total);
    RepaintCell(row, progressColumn);
}

void CProcessListCtrl::RemoveProgressCell(int row)
{
    if (!ValidRow(row))
        return;
    // Only the record goes. The list item stays, and the repaint brings back what lies under the
    // bar.
    std::erase_if(progressCells, [row](const tagProgressCell& cell) { return cell.row == row; });
    RepaintCell(row, progressColumn);
}

// ---------------------------------------------------------------------------------------------
// Check cells

void CProcessListCtrl::SetCheckCell(int row, int column, int checked)
{
    if (!ValidRow(row) || !HasSlots(column))
        return;
    // Only the lowest bit of the argument counts, so 1 and 3 check the box while 0 and 2 clear it.
    const std::uint32_t bit = ColumnBit(column);
    if (tagCheckCells* cell = FindCheck(row)) {
        cell->has |= bit;
        cell->checked = (checked & 1) ? (cell->checked | bit) : (cell->checked & ~bit);
    } else {
        // The enabled bits start clear, so a new box is grey and ignores clicks until
        // SetCheckCellEnabled is called for its column.
        tagCheckCells added;
        added.has = bit;
        added.checked = (checked & 1) ? bit : 0;
        added.row = row;
        checkCells.push_back(added);
    }
    RepaintCell(row, column);
}

void CProcessListCtrl::SetCheckCellEnabled(int row, int column, int enabled)
{
    if (!ValidRow(row) || !HasSlots(column))
        return;
    // Without a check record nothing is remembered, so SetCheckCell has to come before this call.
    if (tagCheckCells* cell = FindCheck(row)) {
        const std::uint32_t bit = ColumnBit(column);
        cell->enabled = (enabled & 1) ? (cell->enabled | bit) : (cell->enabled & ~bit);
    }
    RepaintCell(row, column);
}

void CProcessListCtrl::SetCheckCellMark(int row, int mark)
{
    if (!ValidRow(row))
        return;
    // The mark only colours the tick, so it is seen while column 2 has a box and that box is
    // checked.
    if (tagCheckCells* cell = FindCheck(row))
        cell->mark = (mark & 1) ? (cell->mark | ColumnBit(2)) : (cell->mark & ~ColumnBit(2));
    RepaintCell(row, 2);
}

int CProcessListCtrl::ToggleCheckCell(int row, int column)
{
    if (!ValidRow(row) || !HasSlots(column))
        return -1;
    int result = -1;
    if (tagCheckCells* cell = FindCheck(row)) {
        // Flips the bit without asking whether the column has a box or is enabled; OnClick tests
        // the enabled bit before it calls.
        cell->checked ^= ColumnBit(column);
        result = (cell->checked & ColumnBit(column)) ? 1 : 0;
    }
    RepaintCell(row, column);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Embedded controls

void CProcessListCtrl::DestroyControls(tagCellControls& controls)
{
    for (int i = 0; i < kProcessListColumns; ++i) {
        // The slot is emptied before the control goes, so messages sent during DestroyWindow meet
        // an empty cell and not a control that is half gone.
        CWnd* control = controls.control[i];
        controls.control[i] = nullptr;
        controls.kind[i] = kCellNone;
        if (!control)
            continue;
        // The marker of a button cell has no window, nor does a control whose creation failed;
        // those are only deleted.
        if (control->m_hWnd)
            control->DestroyWindow();
        delete control;
    }
}

// Ownership passes to the record only on true. On false the cell keeps its former control, and the
// caller must destroy the one it offered.
bool CProcessListCtrl::PlaceControl(int row, int column, int kind, CWnd* control)
{
    tagCellControls* cell = FindControls(row);
    if (!cell) {
        // Growing the vector may move the records, so pointers from an earlier FindControls are
        // dead after this.
        controlCells.emplace_back();
        cell = &controlCells.back();
        cell->row = row;
    } else if (cell->kind[column] != kCellNone || cell->control[column]) {
        return false;
    }
    cell->kind[column] = kind;
    cell->control[column] = control;
    return true;
}

void CProcessListCtrl::SetComboCell(int row, const CString texts[2], const int values[2], int current)
{
    constexpr int kComboColumn = 3;
    if (!ValidRow(row) || !texts || !values)
        return;
    auto* combo = new CListCombo;
    // A combo whose window cannot be made stays in its cell without a window: never shown.
    if (combo->Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_HASSTRINGS, CRect(0, 0, 0, 0), this, kComboId)) {
        combo->SetFont(&controlFont);
        // The first entry stays selected when neither value equals the current one.
        int selected = 0;
        for (int i = 0; i < 2; ++i) {
            const int index = combo->AddString(texts[i].Left(255));
            if (index >= 0) {
                // Going through 32 unsigned bits stops a negative value from being widened with
                // its sign. GetRowCellValues turns it back: -1 is stored as 0xFFFFFFFF and read as
                // -1.
                combo->SetItemData(index, static_cast<DWORD_PTR>(static_cast<std::uint32_t>(values[i])));
                if (values[i] == current)
                    selected = index;
            }
        }
        combo->SetCurSel(selected);
    }
    // A cell already in use keeps its old control, and the new combo is thrown away with its texts
    // and selection. The same holds for SetEditCell, so neither call can update an existing cell.
    if (!PlaceControl(row, kComboColumn, kCellCombo, combo)) {
        if (combo->m_hWnd)
            combo->DestroyWindow();
        delete combo;
    }
}

void CProcessListCtrl::SetEditCell(int row, int column, LPCWSTR text, int inputMode)
{
    if (!ValidRow(row) || !HasSlots(column))
        return;
    auto* edit = new CListEdit;
    // Created without WS_VISIBLE and with no size; OnClick gives it the cell's rectangle and shows
    // it.
    if (edit->Create(WS_CHILD | WS_BORDER | WS_TABSTOP, CRect(0, 0, 0, 0), this, kCellEditId)) {
        edit->SetFont(&controlFont);
        edit->SetWindowText(text ? text : L"");
    }
    edit->inputMode = inputMode;
    if (!PlaceControl(row, column, kCellEdit, edit)) {
        if (edit->m_hWnd)
            edit->DestroyWindow();
        delete edit;
    }
}

// Unlike the combo and edit setters, this may be called again for the same cell to replace its
// label and value. It asks for no repaint.
void CProcessListCtrl::SetButtonCell(int row, int column, LPCWSTR label, LPCWSTR value)
{
    if (!ValidRow(row) || !HasSlots(column))
        return;
    tagCellControls* cell = FindControls(row);
    if (!cell || !cell->control[column]) {
        auto* marker = new CButton;
        if (!PlaceControl(row, column, kCellButton, marker)) {
            delete marker;
            return;
        }
        // Looked up again because PlaceControl may have created the row's record or moved the
        // vector.
        cell = FindControls(row);
    }
    CopyAnsi(cell->label[column], label);
    CopyAnsi(cell->value[column], value);
}

// Fills the record in three passes: embedded controls first, then enabled check boxes, which take
// precedence over a control in the same column, and last the plain text of every column still
// without a kind.
BOOL CProcessListCtrl::GetRowCellValues(int row, tagRowCellValues* values)
{
    if (!values || !ValidRow(row))
        return FALSE;
    // A zero kind is kCellNone, which the last pass relies on to find the columns left over.
    // Columns the header does not have stay zero.
    std::memset(values, 0, sizeof(*values));
    CHeaderCtrl* headerCtrl = GetHeaderCtrl();
    const int columns = std::min(headerCtrl ? headerCtrl->GetItemCount() : 0, kProcessListColumns);

    if (tagCellControls* cell = FindControls(row)) {
        for (int i = 0; i < columns; ++i) {
            CWnd* control = cell->control[i];
            switch (cell->kind[i]) {
            case kCellCombo: {
                auto* combo = static_cast<CListCombo*>(control);
                const int selected = combo && combo->m_hWnd ? combo->GetCurSel() : CB_ERR;
                if (selected >= 0) {
                    values->kind[i] = kCellCombo;
                    values->value[i] = static_cast<std::int32_t>(combo->GetItemData(selected));
                } else {
                    // The kind is left at none, so a combo without a selection ends up reported as
                    // a text cell whose value is -1.
                    values->value[i] = -1;
                }
                break;
            }
            case kCellEdit: {
                values->kind[i] = kCellEdit;
                CString text;
                if (control && control->m_hWnd)
                    control->GetWindowText(text);
                CopyAnsi(values->text[i], text);
                break;
            }
            case kCellButton:
                values->kind[i] = kCellButton;
                // A button cell reports its label; the value drawn in the green box is not part of
                // the result.
                strncpy_s(values->text[i], sizeof(values->text[i]), cell->label[i], _TRUNCATE);
                break;
            default:
                break;
            }
        }
    }
    if (tagCheckCells* cell = FindCheck(row)) {
        for (int i = 0; i < columns; ++i) {
            const std::uint32_t bit = ColumnBit(i);
            // A disabled box is not reported as a check, so its column falls back to the control
            // or the plain text.
            if ((cell->has & bit) && (cell->enabled & bit)) {
                values->kind[i] = kCellCheck;
                values->value[i] = (cell->checked & bit) ? 1 : 0;
            }
        }
    }
    for (int i = 0; i < columns; ++i) {
        if (values->kind[i] != kCellNone)
            continue;
        values->kind[i] = kCellText;
        wchar_t text[256] = {};
        CListCtrl::GetItemText(row, i, text, 256);
        text[255] = L'\0';
        CopyAnsi(values->text[i], text);
    }
    // The record has 32 bits for the item data, so only the low half of a 64-bit value is kept.
    values->itemData = static_cast<std::int32_t>(GetItemData(row));
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Rows

void CProcessListCtrl::InsertStyledRow(int row, LPCWSTR text, COLORREF firstColour, COLORREF secondColour, int bold)
{
    // A row number that already has a style is refused and no item is inserted. Records behind an
    // inserted row are not shifted up, so numbers and items stay in step only when rows are
    // appended at the end.
    if (FindStyle(row))
        return;
    InsertItem(LVIF_TEXT, row, text ? text : L"", 0, 0, 0, 0);
    tagRowStyle style;
    style.firstColour[0] = firstColour;
    style.secondColour[0] = secondColour;
    style.row = row;
    // Reduced to 0 or 1, because DrawItem compares with 1 to choose the heavy font.
    style.bold = bold != 0;
    rowStyles[row] = style;
}

// Works only on rows that have a style record. Colours given for column 0 recolour the text of the
// whole row; those of other columns are only stored. Columns from 32 on take the text without
// colours.
void CProcessListCtrl::SetStyledCellText(int row, int column, LPCWSTR text, COLORREF firstColour, COLORREF secondColour)
{
    tagRowStyle* style = FindStyle(row);
    if (!style)
        return;
    SetItemText(row, column, text ? text : L"");
    if (HasSlots(column)) {
        style->firstColour[column] = firstColour;
        style->secondColour[column] = secondColour;
    }
}

void CProcessListCtrl::ClearRowBold(int row)
{
    tagRowStyle* style = FindStyle(row);
    if (!style)
        return;
    style->bold = 0;
    RepaintRow(row);
}

// With renumber zero only the row's records are dropped: the list item stays and the rows behind
// keep their numbers. Otherwise the item is deleted as well and all later records move up by one.
void CProcessListCtrl::RemoveRow(int row, int renumber)
{
    if (!ValidRow(row))
        return;
    std::erase_if(progressCells, [row](const tagProgressCell& cell) { return cell.row == row; });
    std::erase_if(checkCells, [row](const tagCheckCells& cell) { return cell.row == row; });
    // The record does not delete its controls when it is erased, so they must be destroyed before
    // the erase below.
    for (auto& cell : controlCells)
        if (cell.row == row)
            DestroyControls(cell);
    std::erase_if(controlCells, [row](const tagCellControls& cell) { return cell.row == row; });
    rowStyles.erase(row);
    if (!renumber)
        return;

    // The comparison counts as 1 or 0: with row 3 removed, a record of row 5 becomes 4 and one of
    // row 2 stays.
    for (auto& cell : progressCells)
        cell.row -= cell.row > row;
    for (auto& cell : checkCells)
        cell.row -= cell.row > row;
    for (auto& cell : controlCells)
        cell.row -= cell.row > row;
    // Map keys cannot be changed in place, so the map is built anew. No two keys collide, since
    // the removed row's own entry is already gone.
    std::map<int, tagRowStyle> moved;
    for (auto& [key, style] : rowStyles) {
        const int newRow = key > row ? key - 1 : key;
        style.row = newRow;
        moved.emplace(newRow, style);
    }
    rowStyles = std::move(moved);
    // Deleted last, so the records already carry the new numbers when the list next paints.
    DeleteItem(row);
}

void CProcessListCtrl::ClearCellData()
{
    progressCells.clear();
    checkCells.clear();
    // Clearing the vector alone would leave the controls and their windows behind.
    for (auto& cell : controlCells)
        DestroyControls(cell);
    controlCells.clear();
    rowStyles.clear();
}

void CProcessListCtrl::DeleteAllRows()
{
    ClearCellData();
    if (m_hWnd)
        DeleteAllItems();
}

// Shown editors are child windows placed over their cells by OnClick, and they do not follow when
// cells move. Scrolling and column dragging therefore hide them first. Their contents are kept,
// and DrawControlCells goes on painting the text.
void CProcessListCtrl::HideCellEditors()
{
    for (auto& cell : controlCells)
        for (int i = 0; i < kProcessListColumns; ++i)
            if ((cell.kind[i] == kCellEdit || cell.kind[i] == kCellCombo) && cell.control[i] && cell.control[i]->m_hWnd)
                cell.control[i]->ShowWindow(SW_HIDE);
}

void CProcessListCtrl::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    HideCellEditors();
    CListCtrl::OnHScroll(code, position, bar);
}

void CProcessListCtrl::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    HideCellEditors();
    CListCtrl::OnVScroll(code, position, bar);
}

BOOL CProcessListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* notify = reinterpret_cast<const NMHDR*>(lParam);
    // The header may send either the wide or the ANSI form, so both are caught. A result of 0 lets
    // the drag go on.
    if (notify && (notify->code == HDN_BEGINTRACKW || notify->code == HDN_BEGINTRACKA)) {
        HideCellEditors();
        if (result)
            *result = 0;
        return TRUE;
    }
    return CListCtrl::OnNotify(wParam, lParam, result);
}

// ---------------------------------------------------------------------------------------------
// Clicks

void CProcessListCtrl::OnClick(NMHDR* notify, LRESULT* result)
{
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(notify);
    const int row = click->iItem;
    const int column = click->iSubItem;
    // Stored before the first message goes out, so the owner's handlers already see the new cell.
    lastClickedRow = row;
    lastClickedColumn = column;
    const WPARAM cell = PlistCell(row, column);
    SendToOwner(WM_PLIST_ITEM_CLICK, cell, 0);

    CRect rect;
    // The window is tested again because the owner has just handled the first report.
    if (m_hWnd && row >= 0 && HasSlots(column) && GetSubItemRect(row, column, LVIR_BOUNDS, rect)) {
        // The cursor is read in screen coordinates, so hit turns each cell area into screen
        // coordinates before comparing.
        const CPoint cursor = CursorPoint();
        const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
        const int mid = l + (r - l) / 2;
        auto hit = [&](int left, int top, int right, int bottom) {
            CRect area(left, top, right, bottom);
            ClientToScreen(&area);
            return area.PtInRect(cursor) != FALSE;
        };

        // Follows the box painted by DrawCheckBoxes, one pixel taller at the top and at the
        // bottom. In a column from 100 to 200 the middle is 150: style 8 reacts from 130 to 145,
        // the others from 150 to 165. Change both places together.
        const bool inBox = listStyle == 8 ? hit(mid - 20, t + 1, mid - 5, b - 2) : hit(mid, t + 1, mid + 15, b - 2);
        // The owner is asked before anything changes: any answer but 0 keeps the box as it is. The
        // record is looked up only afterwards, since the owner may have altered it.
        if (inBox && GetParent() && GetParent()->SendMessage(WM_PLIST_CHECK_QUERY, cell, 0) == 0) {
            const tagCheckCells* checks = FindCheck(row);
            if (checks && (checks->enabled & ColumnBit(column))) {
                const int bit = ToggleCheckCell(row, column);
                const UINT message = listStyle == 6 ? WM_PLIST_TASK_CHECK
                                     : listStyle == 7 ? WM_PLIST_PLAN_CHECK
                                                      : WM_PLIST_CHECK_CHANGED;
                SendToOwner(message, cell, bit);
            }
        }

        // The owner may drop the row while it handles a report: the record is looked up anew.
        for (std::size_t i = 0; i < controlCells.size(); ++i) {
            if (controlCells[i].row != row)
                continue;
            // Copied before any report is sent. Each report leaves the loop at once, so the record
            // is not touched after the owner has run.
            const int kind = controlCells[i].kind[column];
            CWnd* control = controlCells[i].control[column];
            // This cell has two halves, each with its own message. The two pixels around the
            // middle belong to neither. The high word holds column 5 and the low word the row: row
            // 7 gives 0x50007.
            if (listStyle == 5 && column == 5) {
                if (hit(l, t + 2, mid - 1, b - 2)) {
                    SendToOwner(WM_PLIST_LEFT_HALF_CLICK, 0x50000 + (static_cast<unsigned>(row) & 0xFFFF), 0);
                    break;
                }
                if (hit(mid + 1, t + 2, r, b - 2)) {
                    SendToOwner(WM_PLIST_RIGHT_HALF_CLICK, 0x50000 + (static_cast<unsigned>(row) & 0xFFFF), 0);
                    break;
                }
            }
            if (kind == kCellButton) {
                // In style 8 only the small box right of the middle is the button, matching the
                // value box of DrawControlCells; otherwise nearly the whole cell is.
                const bool inButton = listStyle == 8 ? hit(mid + 5, t + 1, mid + 20, b - 1) : hit(l, t + 2, r, b - 2);
                if (inButton) {
                    SendToOwner(WM_PLIST_BUTTON_CLICK, cell, 0);
                    break;
                }
            }
            const bool showEdit = kind == kCellEdit && hit(l, t + 2, r, b - 2);
            const bool showCombo = kind == kCellCombo && hit(l, t, r, b - 1) && !(listStyle == 3 && column == 1);
            if ((showEdit || showCombo) && control && control->m_hWnd) {
                control->SetWindowPos(nullptr, l, t, r - l, b - t, SWP_NOZORDER | SWP_SHOWWINDOW);
                control->SetFocus();
            }
        }
    }

    CRect rowRect;
    // Reports may have removed the row by now, in which case the rectangle query fails. Only rows
    // with a style record send this message.
    if (m_hWnd && row >= 0 && GetItemRect(row, rowRect, LVIR_BOUNDS) && FindStyle(row)) {
        SendToOwner(WM_PLIST_ROW_CLICK, cell, 0);
        RepaintRow(row);
    }
    // Sent last for every click, also for one outside the rows, where the row is -1.
    SendToOwner(WM_PLIST_CLICK_DONE, cell, 0);
    *result = 0;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CProcessListCtrl::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    const int row = static_cast<int>(drawItem->itemID);
    const CRect rowRect(drawItem->rcItem);
    // The saved state brings back the font, colours and background mode of the caller's device
    // context when the row is done.
    const int saved = dc->SaveDC();

    const tagRowStyle* style = FindStyle(row);
    const COLORREF rowText = style ? style->firstColour[0] : textColor;
    // A row's colour may tell its state: it stays, on a shade of the row's background it reads on.
    dc->FillSolidRect(rowRect, vela::ui::ReadableShade(rowText, (drawItem->itemState & ODS_SELECTED)
                                                                    ? ::GetSysColor(COLOR_HIGHLIGHT)
                                                                    : backColor));
    CBrush grid(gridColor);
    dc->FrameRect(rowRect, &grid);
    if (drawItem->itemState & ODS_FOCUS) {
        CBrush red(RGB(255, 0, 0));
        dc->FrameRect(rowRect, &red);
    }

    // Both weights are made once: every progress update repaints a row.
    CFont& rowFont = style && style->bold == 1 ? heavyFont : normalFont;
    // Each font is made at its first use and then kept for the life of the list.
    if (!rowFont.m_hObject)
        rowFont.CreateFont(15, 0, 0, 0, style && style->bold == 1 ? 900 : 400, 0, 0, 0, 0, 0, 0, 0, 0,
                           L"MS Shell Dlg");
    dc->SelectObject(&rowFont);
    dc->SetBkMode(TRANSPARENT);
    if (drawItem->itemAction & ODA_DRAWENTIRE) {
        dc->SetTextColor(rowText);
        DrawCells(*dc, row, rowRect);
    }
    // The row's own colour is meant for the cell texts only; progress, boxes and controls are
    // painted with the list's colour, over those texts.
    dc->SetTextColor(textColor);
    DrawProgress(*dc, row);
    DrawCheckBoxes(*dc, row);
    DrawControlCells(*dc, row);
    dc->RestoreDC(saved);
}

void CProcessListCtrl::DrawCells(CDC& dc, int row, const CRect&)
{
    CHeaderCtrl* headerCtrl = GetHeaderCtrl();
    // Not capped at 32, since columns beyond the slots still show plain text.
    const int columns = headerCtrl ? headerCtrl->GetItemCount() : 0;
    CPen separator(PS_SOLID, 1, gridColor);
    for (int i = 0; i < columns; ++i) {
        CRect label;
        // The label rectangle is needed here: for column 0 the bounds would cover the whole row.
        if (!GetSubItemRect(row, i, LVIR_LABEL, label))
            continue;
        UINT align = DT_LEFT;
        // Outside styles 2 to 8 the header's alignment decides, and a right-aligned column is
        // centred as well. DrawControlCells has its own rule for the same styles.
        if (listStyle < 2 || listStyle > 8) {
            HDITEM item{};
            item.mask = HDI_FORMAT;
            headerCtrl->GetItem(i, &item);
            if (item.fmt & (HDF_CENTER | HDF_RIGHT))
                align = DT_CENTER;
        }
        CRect textRect(label.left + 5, label.top, label.right - 1, label.bottom);
        const CString text = GetItemText(row, i);
        dc.DrawText(text, textRect, align | kCellTextFormat);
        CPen* old = dc.SelectObject(&separator);
        dc.MoveTo(label.right, label.top);
        dc.LineTo(label.right, label.bottom);
        // The pen must not stay selected when it is destroyed at the end of the function.
        dc.SelectObject(old);
        if (listStyle == 5 && i == 5 && images.m_hImageList) {
            images.Draw(&dc, 0, CPoint(label.left + 4, label.top + 2), ILD_TRANSPARENT);
            images.Draw(&dc, 1, CPoint(label.left + 29, label.top + 2), ILD_TRANSPARENT);
        }
    }
}

void CProcessListCtrl::DrawProgress(CDC& dc, int row)
{
    const tagProgressCell* cell = FindProgress(row);
    if (!cell)
        return;
    const CRect bounds = CellRect(row, progressColumn);
    if (bounds.IsRectEmpty())
        return;
    CRect inner = bounds;
    inner.DeflateRect(1, 1);
    // Stays between 0 and 1, because AddProgressCell demands a total of at least 1 and
    // UpdateProgressCell refuses figures below 0 or above the total.
    const double fraction = static_cast<double>(cell->done) / cell->total;
    // The figure lies over the green and the trough alike: its colour reads on the green, and the
    // trough is a shade of the list's background it reads on, also on a selected row.
    const COLORREF figure = vela::ui::ReadableOn(kFilledGreen, textColor);
    dc.FillSolidRect(inner, vela::ui::ReadableShade(figure, backColor));
    CBrush green(kFilledGreen);
    dc.FrameRect(inner, &green);
    // The green part is the fraction of the inner width, cut to whole pixels: 50 of 200 KB on a
    // width of 300 fill 75.
    const int width = inner.right - inner.left;
    dc.FillSolidRect(CRect(inner.left, inner.top, inner.left + static_cast<int>(width * fraction), inner.bottom),
                     kFilledGreen);
    dc.SetTextColor(figure);
    dc.DrawText(ProgressCellText(*cell), inner, DT_CENTER | kCellTextFormat);
}

void CProcessListCtrl::DrawCheckBoxes(CDC& dc, int row)
{
    const tagCheckCells* cell = FindCheck(row);
    if (!cell)
        return;
    CHeaderCtrl* headerCtrl = GetHeaderCtrl();
    const int columns = std::min(headerCtrl ? headerCtrl->GetItemCount() : 0, kProcessListColumns);
    for (int i = 0; i < columns; ++i) {
        const std::uint32_t bit = ColumnBit(i);
        if (!(cell->has & bit))
            continue;
        CRect rect;
        if (!GetSubItemRect(row, i, LVIR_BOUNDS, rect))
            continue;
        const int mid = rect.left + (rect.right - rect.left) / 2;
        // OnClick tests nearly the same rectangle for hits; move both or clicks miss the box.
        const CRect box = listStyle == 8 ? CRect(mid - 20, rect.top + 2, mid - 5, rect.bottom - 3)
                                         : CRect(mid, rect.top + 2, mid + 15, rect.bottom - 3);
        dc.FillSolidRect(box, (cell->enabled & bit) ? RGB(255, 255, 255) : RGB(0xA0, 0xA0, 0xA0));
        if (cell->checked & bit) {
            CRect tick = box;
            tick.DeflateRect(2, 2);
            CPen red(PS_SOLID, 1, RGB(255, 0, 0));
            CPen* old = (cell->mark & bit) ? dc.SelectObject(&red) : nullptr;
            // Three points make the tick. For a box from 150 to 165 the inner area is 152 to 163,
            // so the strokes run from x 152 down to 155 and up to 163.
            dc.MoveTo(tick.left, tick.top + 5);
            dc.LineTo(tick.left + (tick.right - tick.left) / 3, tick.bottom);
            dc.LineTo(tick.right, tick.top);
            // The red pen is deselected before it goes out of scope.
            if (old)
                dc.SelectObject(old);
        }
        CBrush black(RGB(0, 0, 0));
        dc.FrameRect(box, &black);
    }
}

void CProcessListCtrl::DrawControlCells(CDC& dc, int row)
{
    const tagCellControls* cell = FindControls(row);
    if (!cell)
        return;
    const UINT align = (listStyle >= 2 && listStyle <= 8) ? DT_LEFT : DT_CENTER;
    for (int i = 0; i < kProcessListColumns; ++i) {
        const int kind = cell->kind[i];
        if (kind == kCellNone)
            continue;
        CRect rect;
        if (!GetSubItemRect(row, i, LVIR_BOUNDS, rect))
            continue;
        const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
        const int mid = l + (r - l) / 2;
        CWnd* control = cell->control[i];
        if (kind == kCellCombo || kind == kCellEdit) {
            // A control without a window shows nothing.
            if (!control || !control->m_hWnd)
                continue;
            if (kind == kCellCombo)
                dc.FillSolidRect(CRect(l + 2, t, r, b - 1), RGB(255, 255, 255));
            else
                dc.FillSolidRect(CRect(l + 2, t + 2, r, b - 2), RGB(255, 255, 255));
            // The text is read from the control itself, so the cell shows the current entry or
            // selection while the editor is hidden.
            CString text;
            control->GetWindowText(text);
            CRect textRect(l + 5, t, r - 1, b);
            dc.DrawText(text, textRect, align | kCellTextFormat);
        } else if (kind == kCellButton) {
            // Label to the left of the split, green value box to the right. In styles 3 and 5 the
            // split is the left edge, so no room is left for the label and the value fills the
            // cell. Style 4 leaves the label 2 pixels except in column 7.
            int split = mid;
            if (listStyle == 3 || listStyle == 5)
                split = l;
            else if (listStyle == 4 && i != 7)
                split = l + 2;
            CRect labelRect(l, t + 2, split, b - 2);
            CRect valueBox = listStyle == 8 ? CRect(mid + 5, t + 2, mid + 20, b - 2) : CRect(split, t + 2, r, b - 2);
            // Set for each cell anew, because the value box of an earlier button cell has changed
            // the colour.
            dc.SetTextColor(textColor);
            dc.DrawText(AnsiCellText(cell->label[i], sizeof(cell->label[i])), labelRect, DT_CENTER | kCellTextFormat);
            dc.FillSolidRect(valueBox, kFilledGreen);
            dc.SetTextColor(vela::ui::ReadableOn(kFilledGreen, textColor));
            dc.DrawText(AnsiCellText(cell->value[i], sizeof(cell->value[i])), valueBox, DT_CENTER | kCellTextFormat);
        }
    }
}
