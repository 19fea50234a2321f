/*
 * Draws the alarm list and its header and keeps a style record for each row in step with the
 * list's items. Rows enter at the top while keys grow with arrival, so the way from a row to its
 * record goes through RowKey, which depends on the number of records. Adding, deleting and marking
 * change the records, and DrawItem reads colour and mark back from them at paint time. Records and
 * items must therefore be added and removed together, or rows take the colours of their
 * neighbours. Sizing and mouse messages are passed on to the room helper, which looks after column
 * width and tips.
 */
#include "AlarmInfoListCtrl.h"

#include "win/Contrast.h"
#include "win/Resources.h"

#include <cstring>

CAlarmInfoHeaderCtrl::CAlarmInfoHeaderCtrl()
    : backColor(::GetSysColor(COLOR_GRAYTEXT)), textColor(::GetSysColor(COLOR_BTNTEXT))
{
}

void CAlarmInfoHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT item)
{
    // The item's rectangle is filled and framed first, so the text drawn afterwards with a
    // transparent background lies on top.
    if (item == nullptr || item->hDC == nullptr)
        return;
    HDC dc = item->hDC;
    RECT rect = item->rcItem;
    HBRUSH fill = ::CreateSolidBrush(backColor);
    ::FillRect(dc, &rect, fill);
    ::DeleteObject(fill);
    HBRUSH frame = ::CreateSolidBrush(RGB(0x50, 0x50, 0x50));
    ::FrameRect(dc, &rect, frame);
    ::DeleteObject(frame);
    ::SetTextColor(dc, textColor);
    ::SetBkMode(dc, TRANSPARENT);
    // One element more than cchTextMax, so the zeroed last one stays as a terminator for
    // DrawTextW, which is told to measure the text itself.
    wchar_t text[257] = {};
    HDITEM hd{};
    hd.mask = HDI_TEXT;
    hd.pszText = text;
    hd.cchTextMax = 256;
    GetItem(static_cast<int>(item->itemID), &hd);
    ::DrawTextW(dc, text, -1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

BEGIN_MESSAGE_MAP(CAlarmInfoListCtrl, CListCtrl)
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CAlarmInfoListCtrl::CAlarmInfoListCtrl() : defaultTextColor(::GetSysColor(COLOR_WINDOWTEXT))
{
    markImages.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    // LoadIconW returns a shared icon and the image list keeps its own copy, so the icon is not
    // destroyed here.
    if (HICON icon = ::LoadIconW(GetModuleHandleForResources(), MAKEINTRESOURCEW(kMarkIconId)))
        markImages.Add(icon);
    LOGFONTW face{};
    face.lfHeight = 12;
    face.lfWeight = 700;
    std::wcscpy(face.lfFaceName, L"MS Shell Dlg");
    // The font must exist before its handle is given to room below, and it stays a member because
    // every paint selects it.
    rowFont.CreateFontIndirect(&face);
    // The description's text starts 5 px into its cell and ends 2 px before its edge.
    room.ShowCutTextsInTips(kDescriptionMargin, static_cast<HFONT>(rowFont.GetSafeHandle()));
}

void CAlarmInfoListCtrl::GiveRoomTo(int column)
{
    room.GiveRoomTo(*this, column);
}

void CAlarmInfoListCtrl::OnSize(UINT type, int cx, int cy)
{
    CListCtrl::OnSize(type, cx, cy);
    room.Resized(*this);
}

void CAlarmInfoListCtrl::OnMouseMove(UINT flags, CPoint point)
{
    room.MouseMoved(*this, flags, point);
    CListCtrl::OnMouseMove(flags, point);
}

void CAlarmInfoListCtrl::OnMouseLeave()
{
    room.MouseLeft(*this);
    CListCtrl::OnMouseLeave();
}

CAlarmInfoListCtrl::~CAlarmInfoListCtrl() = default;

// The pointer leads into the map: it holds until that record is erased or the records are
// renumbered or cleared.
const AlarmRowStyle* CAlarmInfoListCtrl::FindStyle(int key) const
{
    auto found = styles.find(key);
    return found == styles.end() ? nullptr : &found->second;
}

void CAlarmInfoListCtrl::AddStyledRow(int key, const CString& text, COLORREF textColor, COLORREF secondColor,
                                      int unconfirmed, int marked)
{
    // For RowKey to find the record, a new key has to equal the number of records before the call.
    // With three rows the keys are 0 to 2 and the next is 3; after the insertion row 0 gives 4 - 0
    // - 1 = 3.
    if (styles.count(key) != 0)
        return;
    AlarmRowStyle style;
    std::memset(&style, 0, sizeof style);
    style.textColor[0] = textColor;
    style.secondColor[0] = static_cast<std::int32_t>(secondColor);
    style.key = key;
    style.unconfirmed = unconfirmed != 0;
    style.marked = marked != 0;
    styles[key] = style;
    InsertItem(0, text);
}

void CAlarmInfoListCtrl::SetCellText(int key, int column, const CString& text, COLORREF textColor,
                                     COLORREF secondColor)
{
    // The text goes to row 0 whatever the key, while the colours go to the key's record. Call it
    // right after AddStyledRow with the same key, before another row is inserted.
    auto found = styles.find(key);
    if (found == styles.end() || column < 0 || column >= AlarmRowStyle::kColumns)
        return;
    SetItemText(0, column, text);
    found->second.textColor[column] = textColor;
    found->second.secondColor[column] = static_cast<std::int32_t>(secondColor);
}

void CAlarmInfoListCtrl::DeleteRow(int row)
{
    // The key has to be worked out before the erase, since RowKey uses the number of records. Of
    // five rows, row 1 has key 5 - 1 - 1 = 3.
    const int key = RowKey(row);
    if (styles.erase(key) != 0 && key == markedKey)
        markedKey = -1;
    // Keys must run from 0 without gaps for RowKey to hold, so the records left are numbered
    // afresh in their old order. After key 3 of 0 to 4 goes, old key 4 becomes 3, which is what
    // row 0 now gives: 4 - 0 - 1. If the mark was on 4, it follows to 3.
    std::map<int, AlarmRowStyle> renumbered;
    int next = 0;
    int newMarkedKey = markedKey;
    for (auto& [oldKey, style] : styles) {
        if (oldKey == markedKey)
            newMarkedKey = next;
        style.key = next;
        renumbered.emplace(next++, style);
    }
    styles.swap(renumbered);
    markedKey = newMarkedKey;
    DeleteItem(row);
    Invalidate(TRUE);
}

void CAlarmInfoListCtrl::SetMarkedRow(int row, int clear)
{
    const int key = RowKey(row);
    if (clear != 0) {
        if (markedKey == key) {
            auto found = styles.find(key);
            if (found != styles.end())
                found->second.marked = 0;
            markedKey = -1;
        }
    } else {
        // The old mark is taken off before the new one is set, which keeps one marked row and also
        // works when both are the same row. With markedKey -1 nothing is found.
        auto old = styles.find(markedKey);
        if (old != styles.end())
            old->second.marked = 0;
        auto found = styles.find(key);
        if (found != styles.end())
            found->second.marked = 1;
        markedKey = key;
    }
    Invalidate(TRUE);
}

void CAlarmInfoListCtrl::ClearRowStyles()
{
    // Only the records go; the list's items stay until the owner deletes them, and until then they
    // are drawn in the default colour.
    styles.clear();
    markedKey = -1;
}

void CAlarmInfoListCtrl::MeasureItem(LPMEASUREITEMSTRUCT measure)
{
    if (measure != nullptr)
        measure->itemHeight = kRowHeight;
}

void CAlarmInfoListCtrl::PreSubclassWindow()
{
    // A report list's header is its child window with id 0. Taking it over lets
    // CAlarmInfoHeaderCtrl draw it.
    if (HWND headerWindow = ::GetDlgItem(m_hWnd, 0))
        header.SubclassWindow(headerWindow);
    CListCtrl::PreSubclassWindow();
    // The list asked for its row height before this object took it over; a move asks again.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

BOOL CAlarmInfoListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // MFC hands the parent's WM_MEASUREITEM back to the control here. Returning TRUE ends the
    // handling with the height set by MeasureItem.
    if (message == WM_MEASUREITEM && lParam != 0) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        if (result != nullptr)
            *result = TRUE;
        return TRUE;
    }
    return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}

BOOL CAlarmInfoListCtrl::PreTranslateMessage(MSG* message)
{
    // Compares the window as well, so a double click on the header, a window of its own, does not
    // call the owner. The message still goes on to the list afterwards.
    if (message != nullptr && message->message == WM_LBUTTONDBLCLK && message->hwnd == m_hWnd &&
        onDoubleClick != nullptr)
        onDoubleClick(GetParent());
    return CListCtrl::PreTranslateMessage(message);
}

void CAlarmInfoListCtrl::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (item == nullptr || item->hDC == nullptr)
        return;
    HDC dc = item->hDC;
    const int row = static_cast<int>(item->itemID);
    RECT rect = item->rcItem;
    COLORREF color = defaultTextColor;
    bool marked = false;
    // A row without a record is drawn unmarked in the default colour.
    if (const AlarmRowStyle* style = FindStyle(RowKey(row))) {
        color = style->textColor[0];
        marked = style->marked != 0;
    }
    // The row's colour tells the alarm's state: it stays, on a shade of the row's background it reads on.
    HBRUSH fill = ::CreateSolidBrush(
        vela::ui::ReadableShade(color, (item->itemState & ODS_SELECTED) ? ::GetSysColor(COLOR_HIGHLIGHT) : backColor));
    ::FillRect(dc, &rect, fill);
    ::DeleteObject(fill);
    HBRUSH grid = ::CreateSolidBrush(gridColor);
    ::FrameRect(dc, &rect, grid);
    ::DeleteObject(grid);
    // Drawn after the grid frame and on the same edge, so the focused row shows red instead of the
    // grid colour.
    if (item->itemState & ODS_FOCUS) {
        HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
        ::FrameRect(dc, &rect, red);
        ::DeleteObject(red);
    }
    HPEN pen = ::CreatePen(PS_SOLID, 1, gridColor);
    if (item->itemAction & ODA_DRAWENTIRE) {
        HGDIOBJ oldFont = ::SelectObject(dc, rowFont.GetSafeHandle());
        HGDIOBJ oldPen = ::SelectObject(dc, pen);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, color);
        const int columns = header.GetSafeHwnd() != nullptr ? header.GetItemCount() : GetHeaderCtrl()->GetItemCount();
        for (int column = 0; column < columns; ++column) {
            CRect cell;
            // For column 0 the label rectangle covers just that cell, where the full bounds would
            // span the whole row.
            if (!GetSubItemRect(row, column, LVIR_LABEL, cell))
                continue;
            // The description starts a little in; the other columns centre between equal margins.
            RECT textRect{cell.left + (column == 4 ? kDescriptionMargin - 2 : 2), cell.top, cell.right - 2,
                          cell.bottom};
            if (column == 1) {
                if (marked)
                    markImages.Draw(CDC::FromHandle(dc), 0, CPoint(cell.left + 12, cell.top + 2), ILD_TRANSPARENT);
            } else {
                CString text;
                // The first column shows a running number worked out at paint time: of five rows
                // the top one shows 5 and the bottom one 1, so the numbers close up by themselves
                // after a deletion.
                if (column == 0)
                    text.Format(L"%d", GetItemCount() - row);
                else
                    text = GetItemText(row, column);
                const UINT format =
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | (column == 4 ? DT_LEFT : DT_CENTER);
                ::DrawTextW(dc, text.GetString(), -1, &textRect, format);
            }
            ::MoveToEx(dc, cell.right, cell.top, nullptr);
            ::LineTo(dc, cell.right, cell.bottom);
        }
        ::SelectObject(dc, oldPen);
        ::SelectObject(dc, oldFont);
    }
    ::DeleteObject(pen);
}
