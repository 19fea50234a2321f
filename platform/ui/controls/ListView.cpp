/*
 * Draws a report-style list on top of a child header window, which owns the column widths and
 * order. Rows live in items_, or, with LVS_OWNERDATA, only their count and states are kept and
 * AskOwner fetches the rest from the parent. Handle receives the window messages; clicks and keys
 * pass through ClickAt and OnKey to SetState, which asks the parent before a change and reports it
 * afterwards. Drawing positions and hit tests derive from top_ (in rows), scrollX_ (in pixels) and
 * the header and row heights, so code that changes one of these must clamp the scroll position and
 * refresh the scroll bars. A parent may delete rows or destroy the window while it handles a
 * notification, hence the repeated Valid and IsWindow checks.
 */
#include "controls/ListView.h"

#include "controls/ScrollBars.h"
#include "win/Dialogs.h"
#include "win/Text.h"

#include <algorithm>
#include <cwchar>
#include <numeric>

namespace vela::ui::controls {

namespace {

constexpr int kHeaderId = 0;
// The pointer has to move more than this many pixels on one axis: 4 is still a click, 5 starts a
// drag.
constexpr int kDragDistance = 4;


} // namespace

ListView::ListView(HWND hwnd)
    : Control(hwnd), bkColor_(GetSysColor(COLOR_WINDOW)), textColor_(GetSysColor(COLOR_WINDOWTEXT)),
      textBkColor_(GetSysColor(COLOR_WINDOW))
{
}

// A positive rowHeight_, set from the parent's WM_MEASUREITEM answer, wins over everything else.
// Otherwise the tallest of text, small icon and check box decides: a font height of 16 gives 20,
// and icons 32 high raise that to 33.
int ListView::RowHeight() const
{
    if (rowHeight_ > 0)
        return rowHeight_;
    int h = FontHeight(Font()) + 4;
    if (smallImages_) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(smallImages_, &cx, &cy);
        h = std::max(h, cy + 1);
    }
    if (stateImages_ || (exStyle_ & LVS_EX_CHECKBOXES))
        h = std::max(h, kCheckSize + 3);
    return h;
}

// IsWindowVisible looks at the ancestors too, so the header counts as zero high while the list or
// a window above it is hidden.
int ListView::HeaderHeight() const
{
    if (!header_ || !IsWindowVisible(header_))
        return 0;
    RECT r{};
    GetWindowRect(header_, &r);
    return r.bottom - r.top;
}

// Counts whole rows only: a client height of 200 with a 24 pixel header and 20 pixel rows gives
// 176 / 20 = 8. The result can be 0 in a very small window, so callers that step or divide by it
// raise it to 1.
int ListView::RowsPerPage() const
{
    const RECT c = ClientRect();
    return std::max(0, static_cast<int>(c.bottom - HeaderHeight()) / std::max(1, RowHeight()));
}

int ListView::TotalWidth() const
{
    // A negative value marks the cached width as stale; the WM_NOTIFY handler sets it when a
    // header item changes or a column drag ends.
    if (totalWidth_ >= 0)
        return totalWidth_;
    int width = 0;
    const int n = static_cast<int>(SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        RECT r{};
        SendMessageW(header_, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        // The user can reorder columns, so the last index need not be the rightmost one. The
        // largest right edge gives the full width in any order.
        width = std::max<int>(width, r.right);
    }
    totalWidth_ = width;
    return width;
}

RECT ListView::ColumnRect(int column) const
{
    RECT r{};
    SendMessageW(header_, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    // The header reports positions in its own coordinates, and Layout moves its window left by
    // scrollX_. Subtracting the same amount turns them into client coordinates of the list.
    r.left -= scrollX_;
    r.right -= scrollX_;
    r.top = 0;
    r.bottom = ClientRect().bottom;
    return r;
}

int ListView::ColumnAt(int x) const
{
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
        const RECT r = ColumnRect(i);
        // The right edge is exclusive, so a shared border belongs to the column on its right and a
        // column of zero width is never hit.
        if (x >= r.left && x < r.right)
            return i;
    }
    return -1;
}

// The index is not checked: rows above top_ get positions above the first visible row, and HitTest
// passes indexes past the end. With a 24 pixel header, 20 pixel rows and top_ 5, row 7 spans 64 to
// 84.
RECT ListView::RowRect(int index) const
{
    const int y = HeaderHeight() + (index - top_) * RowHeight();
    return RECT{-scrollX_, y, -scrollX_ + TotalWidth(), y + RowHeight()};
}

int ListView::StateIconWidth() const
{
    if (stateImages_) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(stateImages_, &cx, &cy);
        return cx + 2;
    }
    return (exStyle_ & LVS_EX_CHECKBOXES) ? kCheckSize + 4 : 0;
}

int ListView::SmallIconWidth() const
{
    if (!smallImages_)
        return 0;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(smallImages_, &cx, &cy);
    return cx + 2;
}

// Only column 0 is divided by code; other columns give their whole cell, and an unknown column
// gives the whole row. From the left, column 0 holds the indent, state icon, small icon and label.
// With an indent of 1, a small icon width of 18 and a state icon width of 20, the icon starts at
// 38 and the label at 56.
RECT ListView::SubItemRect(int index, int column, int code) const
{
    const RECT row = RowRect(index);
    if (column < 0 || column >= static_cast<int>(columns_.size()))
        return row;
    RECT cell = ColumnRect(column);
    cell.top = row.top;
    cell.bottom = row.bottom;
    if (column != 0)
        return cell;
    const int indent =
        ownerData_ || !Valid(index) ? 0 : items_[static_cast<std::size_t>(index)].indent * SmallIconWidth();
    RECT icon{cell.left + indent + StateIconWidth(), cell.top, cell.left + indent + StateIconWidth() + SmallIconWidth(), cell.bottom};
    // Keeps the label from getting a negative width when the column is narrower than its icons.
    RECT label{icon.right, cell.top, std::max(icon.right, cell.right), cell.bottom};
    switch (code) {
    case LVIR_ICON: return icon;
    case LVIR_LABEL: return label;
    // The bounds start at the small icon, so the state icon stays outside the selection. Full-row
    // select extends them to the right edge of the last column.
    case LVIR_SELECTBOUNDS: return (exStyle_ & LVS_EX_FULLROWSELECT) ? RECT{icon.left, row.top, row.right, row.bottom} : RECT{icon.left, cell.top, label.right, cell.bottom};
    default: return row;
    }
}

// With subItems set, a hit in any column finds the row and iSubItem names the column. Without it,
// cells beyond the first column count only under full-row select, and iItem otherwise stays -1.
void ListView::HitTest(LVHITTESTINFO& info, bool subItems) const
{
    info.iItem = -1;
    info.iSubItem = 0;
    info.flags = 0;
    const RECT c = ClientRect();
    const POINT p = info.pt;
    if (p.y < HeaderHeight()) {
        info.flags = LVHT_ABOVE;
        return;
    }
    if (p.y >= c.bottom) {
        info.flags = LVHT_BELOW;
        return;
    }
    // The division can give an index past the last row when the list does not fill the window, so
    // the row is used only after the Valid check below.
    const int index = top_ + (p.y - HeaderHeight()) / std::max(1, RowHeight());
    const RECT row = RowRect(index);
    if (!Valid(index) || p.x < row.left || p.x >= row.right) {
        info.flags = LVHT_NOWHERE;
        if (p.x < 0)
            info.flags |= LVHT_TOLEFT;
        else if (p.x >= c.right)
            info.flags |= LVHT_TORIGHT;
        return;
    }
    const int column = ColumnAt(p.x);
    const RECT cell0 = ColumnRect(0);
    const RECT icon = SubItemRect(index, 0, LVIR_ICON);
    if (column == 0 || (column < 0 && p.x < cell0.right)) {
        if (p.x < icon.left && p.x >= icon.left - StateIconWidth())
            info.flags = LVHT_ONITEMSTATEICON;
        else if (p.x >= icon.left && p.x < icon.right)
            info.flags = LVHT_ONITEMICON;
        else
            info.flags = LVHT_ONITEMLABEL;
    } else {
        // Beyond the first column only full-row select makes the row itself hit.
        info.flags = (exStyle_ & LVS_EX_FULLROWSELECT) || subItems ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
    }
    if (info.flags == LVHT_NOWHERE && !subItems)
        return;
    info.iItem = index;
    if (subItems)
        info.iSubItem = std::max(0, column);
}

// Null and empty text both release the buffer, so an empty cell costs no allocation. The value
// must not point into the text already held, because assigning the new buffer frees the old one
// before the copy.
void ListView::SubItem::SetText(const wchar_t* value)
{
    const std::size_t length = value ? wcslen(value) : 0;
    if (length == 0) {
        text.reset();
        return;
    }
    text = std::make_unique_for_overwrite<wchar_t[]>(length + 1);
    // The extra element copies the terminator, which the uninitialized buffer does not have yet.
    std::copy_n(value, length + 1, text.get());
}

// Cells are created when first written, so a row can have fewer of them than there are columns.
// Growing the vector moves the cells, and references from an earlier call are then no longer
// valid.
ListView::SubItem& ListView::Sub(Item& item, int subItem)
{
    if (static_cast<int>(item.subs.size()) <= subItem)
        item.subs.resize(static_cast<std::size_t>(subItem) + 1);
    return item.subs[static_cast<std::size_t>(subItem)];
}

// The reading counterpart of Sub: it creates nothing, and null means that the cell was never
// written.
const ListView::SubItem* ListView::SubOf(const Item& item, int subItem) const
{
    if (subItem < 0 || subItem >= static_cast<int>(item.subs.size()))
        return nullptr;
    return &item.subs[static_cast<std::size_t>(subItem)];
}

// The index must be valid, since a stored list uses it unchecked. The parent is asked for
// owner-data rows and for cells that were set with LPSTR_TEXTCALLBACKW.
std::wstring ListView::TextOf(int index, int subItem)
{
    if (!ownerData_) {
        const SubItem* s = SubOf(items_[static_cast<std::size_t>(index)], subItem);
        if (!s)
            return {};
        if (!s->callback)
            return s->Text();
    }
    return AskOwner(index, subItem, LVIF_TEXT).text;
}

int ListView::ImageOf(int index, int subItem)
{
    if (ownerData_)
        return AskOwner(index, subItem, LVIF_IMAGE).image;
    const SubItem* s = SubOf(items_[static_cast<std::size_t>(index)], subItem);
    return s ? s->image : -1;
}

// The parent may fill the buffer or point pszText at a string of its own, so the answer is read
// through pszText and copied before returning. An image the parent leaves alone stays -1.
ListView::Shown ListView::AskOwner(int index, int subItem, UINT mask)
{
    NMLVDISPINFOW info{};
    wchar_t buffer[260]{};
    info.item.mask = mask;
    info.item.iItem = index;
    info.item.iSubItem = subItem;
    info.item.pszText = buffer;
    info.item.cchTextMax = 260;
    info.item.iImage = -1;
    info.item.lParam = ParamOf(index);
    Notify(info.hdr, LVN_GETDISPINFOW);
    Shown shown;
    // LPSTR_TEXTCALLBACKW is a marker and not a readable address. The bounded length cuts longer
    // texts at 260 characters and copes with a buffer filled without a terminator.
    if ((mask & LVIF_TEXT) && info.item.pszText && info.item.pszText != LPSTR_TEXTCALLBACKW)
        shown.text.assign(info.item.pszText, wcsnlen(info.item.pszText, 260));
    shown.image = info.item.iImage;
    shown.param = info.item.lParam;
    shown.indent = info.item.iIndent;
    return shown;
}

LRESULT ListView::NotifyList(UINT code, int item, int subItem, UINT newState, UINT oldState, UINT changed, POINT at)
{
    // NMITEMACTIVATE starts with the same fields as NMLISTVIEW, so one structure serves item,
    // column and click notifications alike. The parent's answer is returned because
    // LVN_ITEMCHANGING and LVN_DELETEALLITEMS depend on it.
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.iSubItem = subItem;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.ptAction = at;
    nm.lParam = ParamOf(item);
    if (GetKeyState(VK_SHIFT) < 0)
        nm.uKeyFlags |= 0x0004;
    if (GetKeyState(VK_CONTROL) < 0)
        nm.uKeyFlags |= 0x0001;
    return Notify(nm.hdr, code);
}

// Returns false for an invalid row or a change the parent refused; a state that is already set
// counts as success and sends nothing.
bool ListView::SetState(int index, UINT state, UINT mask)
{
    if (!Valid(index))
        return false;
    const UINT old = StateOf(index);
    // Only bits in the mask change: a selected row (2) given LVIS_FOCUSED (1) with the same mask
    // becomes 3 and stays selected.
    const UINT next = (old & ~mask) | (state & mask);
    if (next == old)
        return true;
    // A nonzero answer vetoes the change. This comes before any state is touched, so a refusal
    // leaves the other rows alone as well.
    if (NotifyList(LVN_ITEMCHANGING, index, 0, next, old, LVIF_STATE, POINT{}))
        return false;
    // The parent may have deleted rows while handling the notification.
    if (!Valid(index))
        return false;
    // At most one row keeps the focus. The row that loses it is reported with LVN_ITEMCHANGED but
    // cannot refuse through LVN_ITEMCHANGING.
    if (next & LVIS_FOCUSED)
        for (int i = 0; i < Count(); ++i)
            if (i != index && (StateOf(i) & LVIS_FOCUSED)) {
                StateAt(i) &= ~LVIS_FOCUSED;
                NotifyList(LVN_ITEMCHANGED, i, 0, StateOf(i), StateOf(i) | LVIS_FOCUSED, LVIF_STATE, POINT{});
            }
    StateAt(index) = next;
    // In a single-selection list the new row pushes out the old one, again without asking the
    // parent about the row that is deselected.
    if ((next & LVIS_SELECTED) && (Style() & LVS_SINGLESEL))
        for (int i = 0; i < Count(); ++i)
            if (i != index && (StateOf(i) & LVIS_SELECTED)) {
                const UINT before = StateOf(i);
                StateAt(i) &= ~LVIS_SELECTED;
                NotifyList(LVN_ITEMCHANGED, i, 0, StateOf(i), before, LVIF_STATE, POINT{});
            }
    Redraw(false);
    NotifyList(LVN_ITEMCHANGED, index, 0, next, old, LVIF_STATE, POINT{});
    return true;
}

// An index of -1 clears the selection. The target is left out of the loop so that an already
// selected row is not switched off and on again with needless notifications.
void ListView::SelectOnly(int index, bool focus)
{
    for (int i = 0; i < Count(); ++i)
        if (i != index && (StateOf(i) & LVIS_SELECTED))
            SetState(i, 0, LVIS_SELECTED);
    if (Valid(index)) {
        // With focus false the focus bit is missing from the mask too, so the present focus is
        // kept rather than cleared.
        SetState(index, LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0u), LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0u));
        selectionMark_ = index;
    }
}

void ListView::SetItemFields(int index, const LVITEMW& in)
{
    // An owner-data list has no fields of its own: the owner gives them when asked.
    if (ownerData_)
        return;
    Item& item = items_[static_cast<std::size_t>(index)];
    if (in.mask & LVIF_TEXT) {
        SubItem& s = Sub(item, in.iSubItem);
        // A callback cell stores no text; the flag makes TextOf ask the parent each time.
        s.callback = in.pszText == LPSTR_TEXTCALLBACKW;
        s.SetText(s.callback ? nullptr : in.pszText);
    }
    if (in.mask & LVIF_IMAGE)
        Sub(item, in.iSubItem).image = in.iImage;
    // The parameter and the indent belong to the row as a whole, so they are taken only when the
    // first column is set.
    if (in.iSubItem == 0) {
        if (in.mask & LVIF_PARAM)
            item.param = in.lParam;
        if (in.mask & LVIF_INDENT)
            item.indent = in.iIndent;
    }
}

bool ListView::GetItemFields(int index, LVITEMW& out)
{
    if (!Valid(index))
        return false;
    const bool wantsText = (out.mask & LVIF_TEXT) && out.pszText && out.cchTextMax > 0;
    Shown shown;
    if (ownerData_) {
        // The state is not requested from the owner, since the list keeps it even for owner-data
        // rows.
        const UINT asked = out.mask & (LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
        if (asked || wantsText)
            shown = AskOwner(index, out.iSubItem, asked | (wantsText ? LVIF_TEXT : 0u));
    } else {
        const Item& item = items_[static_cast<std::size_t>(index)];
        if (wantsText)
            shown.text = TextOf(index, out.iSubItem);
        shown.image = ImageOf(index, out.iSubItem);
        shown.param = item.param;
        shown.indent = item.indent;
    }
    if (wantsText) {
        // One place is reserved for the terminator: with cchTextMax 5, "abcdef" is returned as
        // "abcd".
        const std::size_t n = std::min<std::size_t>(shown.text.size(), static_cast<std::size_t>(out.cchTextMax - 1));
        std::copy_n(shown.text.begin(), n, out.pszText);
        out.pszText[n] = 0;
    }
    if (out.mask & LVIF_IMAGE)
        out.iImage = shown.image;
    if (out.mask & LVIF_PARAM)
        out.lParam = shown.param;
    if (out.mask & LVIF_STATE)
        out.state = StateOf(index) & out.stateMask;
    if (out.mask & LVIF_INDENT)
        out.iIndent = shown.indent;
    return true;
}

int ListView::InsertItem(const LVITEMW& in)
{
    // The rows of an owner-data list are counted, not inserted (LVM_SETITEMCOUNT).
    if (in.iSubItem != 0 || ownerData_)
        return -1;
    // A position past the end appends the row, and a negative one puts it first.
    int index = std::clamp(in.iItem, 0, Count());
    if ((Style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && (in.mask & LVIF_TEXT) && in.pszText &&
        in.pszText != LPSTR_TEXTCALLBACKW) {
        const bool up = (Style() & LVS_SORTASCENDING) != 0;
        // The sort styles ignore the requested position. The comparison is strict, so equal texts
        // keep their order of arrival: adding "b" to "a", "b", "b", "c" in ascending order gives
        // index 3.
        index = 0;
        while (index < Count()) {
            const SubItem* s = SubOf(items_[static_cast<std::size_t>(index)], 0);
            const int cmp = _wcsicmp(s ? s->Text() : L"", in.pszText);
            if (up ? cmp > 0 : cmp < 0)
                break;
            ++index;
        }
    }
    items_.insert(items_.begin() + index, Item{});
    // The mark has to stay on the same row, which has just moved down by one.
    if (selectionMark_ >= index)
        ++selectionMark_;
    LVITEMW fields = in;
    fields.iItem = index;
    SetItemFields(index, fields);
    // The unchecked image goes in before the caller's state, so that a state mask covering the
    // image bits can still insert a checked row.
    if (exStyle_ & LVS_EX_CHECKBOXES)
        items_[static_cast<std::size_t>(index)].state |= CheckedImage(false);
    if (in.mask & LVIF_STATE)
        items_[static_cast<std::size_t>(index)].state =
            (items_[static_cast<std::size_t>(index)].state & ~in.stateMask) | (in.state & in.stateMask);
    UpdateScrollBars();
    Redraw(false);
    NotifyList(LVN_INSERTITEM, index, 0, 0, 0, 0, POINT{});
    return index;
}

bool ListView::DeleteItem(int index)
{
    if (!Valid(index))
        return false;
    // The row is reported while it still exists, so the parent can read its data and free what
    // belongs to it.
    NotifyList(LVN_DELETEITEM, index, 0, 0, 0, 0, POINT{});
    if (!Valid(index))
        return false;
    if (ownerData_) {
        // rowStates_ may be shorter than the row count; rows past its end have the state in
        // rowStateUnset_ and need no entry removed.
        if (static_cast<std::size_t>(index) < rowStates_.size())
            rowStates_.erase(rowStates_.begin() + index);
        --virtualCount_;
    } else {
        items_.erase(items_.begin() + index);
    }
    if (selectionMark_ == index)
        selectionMark_ = -1;
    else if (selectionMark_ > index)
        --selectionMark_;
    SetTop(top_);
    UpdateScrollBars();
    Redraw();
    return true;
}

void ListView::DeleteAll()
{
    // The rows of an owner-data list are the owner's: it hears of them all at once.
    const bool quiet = NotifyList(LVN_DELETEALLITEMS, -1, 0, 0, 0, 0, POINT{}) != 0 || ownerData_;
    if (!quiet)
        for (int i = Count() - 1; i >= 0; --i)
            NotifyList(LVN_DELETEITEM, i, 0, 0, 0, 0, POINT{});
    items_.clear();
    rowStates_.clear();
    virtualCount_ = 0;
    selectionMark_ = -1;
    top_ = 0;
    UpdateScrollBars();
    Redraw();
}

void ListView::SetItemCount(int count)
{
    count = std::max(0, count);
    const int oldCount = virtualCount_;
    virtualCount_ = count;
    // The states of the rows that stay are kept, as a list that grows or shrinks at its end does;
    // rows added take the state a new row has now.
    const UINT unset = (exStyle_ & LVS_EX_CHECKBOXES) ? CheckedImage(false) : 0u;
    if (static_cast<std::size_t>(count) < rowStates_.size())
        rowStates_.resize(static_cast<std::size_t>(count));
    else if (unset != rowStateUnset_)
        rowStates_.resize(static_cast<std::size_t>(std::min(oldCount, count)), rowStateUnset_);
    rowStateUnset_ = unset;
    if (selectionMark_ >= count)
        selectionMark_ = -1;
    SetTop(top_);
    Redraw();
}

// Must run after scrollX_, the client size or the header's height changes, because the header
// window does not follow the rows by itself.
void ListView::Layout()
{
    if (!header_)
        return;
    RECT c = ClientRect();
    const bool hidden = (Style() & LVS_NOCOLUMNHEADER) || (Style() & LVS_TYPEMASK) != LVS_REPORT;
    WINDOWPOS wp{};
    HDLAYOUT layout{&c, &wp};
    SendMessageW(header_, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    // The header is moved left and made wide enough to cover the client area still. With a client
    // width of 300, columns of 400 in total and scrollX_ 50, it starts at -50 and is 400 wide.
    SetWindowPos(header_, nullptr, -scrollX_, 0, std::max(wp.cx + scrollX_, TotalWidth()), wp.cy,
        SWP_NOZORDER | SWP_NOACTIVATE | (hidden ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
}

void ListView::UpdateScrollBars()
{
    // While redrawing is off only the need for an update is recorded, so filling a long list does
    // not touch the bars for each row; WM_SETREDRAW catches up.
    if (scrollBarsHeld_) {
        scrollBarsStale_ = true;
        return;
    }
    scrollBarsStale_ = false;
    const RECT c = ClientRect();
    // The vertical bar counts rows and the horizontal one pixels. The upper limit is inclusive:
    // 100 rows with a page of 10 give a range of 0 to 99 and a last position of 90, the same limit
    // SetTop applies.
    SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, Count() - 1),
        static_cast<UINT>(std::max(1, RowsPerPage())), top_, 0};
    if (!(Style() & LVS_NOSCROLL))
        SetScrollInfo(hwnd_, SB_VERT, &v, TRUE);
    SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, TotalWidth() - 1),
        static_cast<UINT>(std::max<LONG>(1, c.right)), scrollX_, 0};
    if (!(Style() & LVS_NOSCROLL))
        SetScrollInfo(hwnd_, SB_HORZ, &h, TRUE);
}

// Also called with the present top_ to bring it back into range after the row count or window size
// changed. The bars are refreshed even if the position stays the same, since their range or page
// may differ.
void ListView::SetTop(int top)
{
    top = std::clamp(top, 0, std::max(0, Count() - RowsPerPage()));
    if (top != top_) {
        top_ = top;
        Redraw(false);
    }
    UpdateScrollBars();
}

void ListView::SetScrollX(int x)
{
    x = std::clamp(x, 0, std::max(0, TotalWidth() - static_cast<int>(ClientRect().right)));
    if (x != scrollX_) {
        scrollX_ = x;
        // The header has to move with the columns, otherwise its titles would no longer stand
        // above them.
        Layout();
        Redraw(false);
    }
    UpdateScrollBars();
}

// Scrolls no further than needed: with 8 rows per page and top_ 0, row 10 moves the top to 3,
// which makes it the last full row.
void ListView::EnsureVisible(int index)
{
    if (!Valid(index))
        return;
    if (index < top_)
        SetTop(index);
    else if (index >= top_ + std::max(1, RowsPerPage()))
        SetTop(index - std::max(1, RowsPerPage()) + 1);
}

// The column must be a valid index. The text of every row is measured, so an owner-data list sends
// its parent one request per row.
int ListView::AutoWidth(int column, bool withHeader)
{
    int width = 0;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font());
    const int subItem = columns_[static_cast<std::size_t>(column)].subItem;
    for (int i = 0; i < Count(); ++i) {
        const std::wstring text = TextOf(i, subItem);
        SIZE size{};
        GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
        width = std::max<int>(width, size.cx);
    }
    if (withHeader) {
        wchar_t buffer[260]{};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 260;
        SendMessageW(header_, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
        SIZE size{};
        GetTextExtentPoint32(dc, buffer, static_cast<int>(wcslen(buffer)), &size);
        width = std::max<int>(width, size.cx + 6);
    }
    // The font must be taken out of the device context before the context is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    width += 2 * kCellPad;
    if (column == 0)
        width += StateIconWidth() + SmallIconWidth();
    return width;
}

void ListView::ClickAt(POINT p, UINT message, WPARAM keys)
{
    LVHITTESTINFO hit{};
    hit.pt = p;
    // Asking for subitems makes a click in any column find its row, even without full-row select.
    HitTest(hit, true);
    const bool right = message == WM_RBUTTONDOWN;
    // The check box toggles on its own and leaves selection, focus and mark as they are.
    if (hit.iItem >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) && !right && (exStyle_ & LVS_EX_CHECKBOXES)) {
        const bool checked = (StateOf(hit.iItem) & LVIS_STATEIMAGEMASK) == CheckedImage(true);
        SetState(hit.iItem, CheckedImage(!checked), LVIS_STATEIMAGEMASK);
        return;
    }
    if (hit.iItem < 0) {
        // A click on empty space clears the selection, unless Shift or Ctrl shows that the user is
        // still building one.
        if (!(keys & (MK_SHIFT | MK_CONTROL)))
            SelectOnly(-1, false);
        return;
    }
    const bool multi = !(Style() & LVS_SINGLESEL);
    if (multi && (keys & MK_CONTROL) && !right) {
        const bool selected = (StateOf(hit.iItem) & LVIS_SELECTED) != 0;
        SetState(hit.iItem, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        selectionMark_ = hit.iItem;
    } else if (multi && (keys & MK_SHIFT) && selectionMark_ >= 0 && !right) {
        // The mark stays where it is, so each further Shift click starts from the same row: with
        // the mark at 3, a click on 7 selects 3 to 7, and a click on 1 then selects 1 to 3.
        const int a = std::min(selectionMark_, hit.iItem), b = std::max(selectionMark_, hit.iItem);
        for (int i = 0; i < Count(); ++i)
            SetState(i, (i >= a && i <= b) ? LVIS_SELECTED : 0, LVIS_SELECTED);
        SetState(hit.iItem, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (!(right && (StateOf(hit.iItem) & LVIS_SELECTED))) {
        SelectOnly(hit.iItem, true);
    }
}

void ListView::OnKey(WPARAM key)
{
    NMLVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(key);
    Notify(nm.hdr, LVN_KEYDOWN);
    // The parent has seen the key first and may have destroyed or emptied the list.
    if (!IsWindow(hwnd_) || Count() == 0)
        return;
    int focus = -1;
    for (int i = 0; i < Count(); ++i)
        if (StateOf(i) & LVIS_FOCUSED)
            focus = i;
    // Without a focused row focus is -1, and both the up and the down key then lead to row 0.
    int target = focus;
    switch (key) {
    case VK_UP: target = std::max(0, focus - 1); break;
    case VK_DOWN: target = std::min(Count() - 1, focus + 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = Count() - 1; break;
    // Paging moves one row less than a page, which keeps one row in view for orientation: 7 rows
    // when 8 fit.
    case VK_PRIOR: target = std::max(0, focus - std::max(1, RowsPerPage() - 1)); break;
    case VK_NEXT: target = std::min(Count() - 1, focus + std::max(1, RowsPerPage() - 1)); break;
    case VK_SPACE:
        if (focus >= 0 && (exStyle_ & LVS_EX_CHECKBOXES)) {
            const bool checked = (StateOf(focus) & LVIS_STATEIMAGEMASK) == CheckedImage(true);
            SetState(focus, CheckedImage(!checked), LVIS_STATEIMAGEMASK);
        }
        return;
    case VK_RETURN:
        if (focus >= 0)
            NotifyList(NM_RETURN, focus, 0, 0, 0, 0, POINT{});
        return;
    default: return;
    }
    if (target < 0)
        target = 0;
    // Nothing is sent when the focus is already at the end of the list, but a focused row that is
    // not selected still gets selected.
    if (target != focus || !(StateOf(target) & LVIS_SELECTED)) {
        SelectOnly(target, true);
        EnsureVisible(target);
    }
}

// Returns whether the height changed, so that WM_WINDOWPOSCHANGED lays out again only when needed.
bool ListView::MeasureOwnerDrawRows()
{
    if (!(Style() & LVS_OWNERDRAWFIXED))
        return false;
    // The height is filled in beforehand, so a parent that does not answer leaves the default in
    // force.
    MEASUREITEMSTRUCT mis{ODT_LISTVIEW, static_cast<UINT>(Id()), 0, 0, static_cast<UINT>(FontHeight(Font()) + 4), 0};
    if (Parent())
        SendMessageW(Parent(), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    const int height = static_cast<int>(mis.itemHeight);
    const bool changed = height != rowHeight_;
    rowHeight_ = height;
    return changed;
}

LRESULT ListView::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        DWORD headerStyle = WS_CHILD | HDS_HORZ | ((Style() & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS) | HDS_FULLDRAG;
        header_ = CreateWindowExW(0, WC_HEADER, L"", headerStyle, 0, 0, 0, 0, hwnd_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHeaderId)), nullptr, nullptr);
        // Returning -1 from WM_CREATE makes the creation of the list fail.
        if (!header_)
            return -1;
        ownerData_ = (Style() & LVS_OWNERDATA) != 0;
        // The row height has to be known before the scroll bars are set up, since it determines
        // their page size.
        MeasureOwnerDrawRows();
        Layout();
        UpdateScrollBars();
        return 0;
    }
    case WM_WINDOWPOSCHANGED:
        // As the common controls do: an owner-drawn list asks its parent for the row height
        // again, so that a window subclassed after creation can answer with its own height.
        if ((Style() & LVS_OWNERDRAWFIXED) && MeasureOwnerDrawRows()) {
            Layout();
            UpdateScrollBars();
            Redraw();
        }
        return Control::Handle(message, wParam, lParam);
    case WM_SETREDRAW: {
        const LRESULT result = Control::Handle(message, wParam, lParam);
        // The flag is cleared before the update below; otherwise UpdateScrollBars would only mark
        // itself stale again.
        scrollBarsHeld_ = wParam == FALSE;
        if (!scrollBarsHeld_ && scrollBarsStale_)
            UpdateScrollBars();
        return result;
    }
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        SendMessageW(header_, WM_SETFONT, wParam, lParam);
        Layout();
        UpdateScrollBars();
        if (LOWORD(lParam))
            Redraw();
        return 0;
    case WM_SIZE:
        Layout();
        // Passing the present positions clamps them to the new size. At top_ 90 of 100 rows, a
        // page growing from 10 to 20 moves the top to 80, so no empty space opens below the last
        // row.
        SetTop(top_);
        SetScrollX(scrollX_);
        Redraw();
        return 0;
    case WM_STYLECHANGED:
        Layout();
        Redraw();
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
        // Reporting the background as erased leaves it to Paint, which avoids flicker.
        return 1;
    case WM_PAINT: {
        PaintScope paint(hwnd_, Font());
        if (paint.dc())
            Paint(paint.dc(), paint.paintRect());
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
        const bool vertical = message == WM_VSCROLL;
        const int page = vertical ? std::max(1, RowsPerPage()) : std::max<int>(1, ClientRect().right);
        const int line = vertical ? 1 : 16;
        const int current = vertical ? top_ : scrollX_;
        int next = current;
        // The horizontal codes have the same values as the vertical ones, so one switch serves
        // both bars. SetTop and SetScrollX clamp whatever comes out, including the deliberate
        // overshoot for the bottom.
        switch (LOWORD(wParam)) {
        case SB_LINEUP: next -= line; break;
        case SB_LINEDOWN: next += line; break;
        case SB_PAGEUP: next -= page; break;
        case SB_PAGEDOWN: next += page; break;
        case SB_TOP: next = 0; break;
        case SB_BOTTOM: next = vertical ? Count() : TotalWidth(); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The message itself carries only 16 bits of the thumb position; the scroll info has
            // all of it for long lists.
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd_, vertical ? SB_VERT : SB_HORZ, &si);
            next = si.nTrackPos;
            break;
        }
        default: return 0;
        }
        if (vertical)
            SetTop(next);
        else
            SetScrollX(next);
        return 0;
    }
    case WM_MOUSEWHEEL:
        // A positive delta means the wheel turned away from the user, so it is subtracted: one
        // notch of 120 moves three rows up.
        SetTop(top_ - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
        return 0;
    case WM_SETFOCUS:
        Redraw(false);
        NotifySimple(NM_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Redraw(false);
        NotifySimple(NM_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_CAPTURECHANGED:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        return HandleMouse(message, wParam, lParam);
    case WM_KEYDOWN:
        OnKey(wParam);
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (!header || header->hwndFrom != header_)
            return 0;
        // The cached width is dropped before the parent hears of the change, so that a parent
        // asking for sizes in its handler gets new values.
        if (header->code == HDN_ITEMCHANGEDW || header->code == HDN_ENDDRAG)
            totalWidth_ = -1;
        // Header notifications go on to the list's parent first, which may veto them.
        const LRESULT answer = Parent() ? SendMessageW(Parent(), WM_NOTIFY, wParam, lParam) : 0;
        // The parent may have destroyed the list, and its members must then not be touched.
        if (!IsWindow(hwnd_))
            return answer;
        auto* nm = reinterpret_cast<NMHEADERW*>(lParam);
        switch (header->code) {
        case HDN_ITEMCLICKW:
            if (!(Style() & LVS_NOSORTHEADER))
                NotifyList(LVN_COLUMNCLICK, -1, nm->iItem, 0, 0, 0, POINT{});
            break;
        case HDN_ITEMCHANGEDW:
        case HDN_ENDDRAG:
            Layout();
            UpdateScrollBars();
            Redraw();
            break;
        case HDN_DIVIDERDBLCLICKW:
            if (!answer && nm->iItem >= 0 && nm->iItem < static_cast<int>(columns_.size()))
                SendMessageW(hwnd_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nm->iItem), LVSCW_AUTOSIZE_USEHEADER);
            break;
        default:
            break;
        }
        return answer;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        // These come from child windows such as the header; the list's own parent does the drawing
        // and measuring.
        return Parent() ? SendMessageW(Parent(), message, wParam, lParam) : 0;
    default:
        if (message >= LVM_FIRST && message < LVM_FIRST + 0x100)
            return HandleListMessage(message, wParam, lParam);
        return Control::Handle(message, wParam, lParam);
    }
}

// Clicks select and report; a press that moves far enough starts a drag instead.
LRESULT ListView::HandleMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // Taking the focus first lets the parent see NM_SETFOCUS before the selection changes.
        if (GetFocus() != hwnd_)
            SetFocus(hwnd_);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClickAt(p, message, wParam);
        LVHITTESTINFO hit{};
        hit.pt = p;
        // Tested again after ClickAt, because the parent may have changed the rows during its
        // notifications.
        HitTest(hit, true);
        pressedItem_ = hit.iItem;
        pressedSub_ = hit.iSubItem;
        pressPoint_ = p;
        pressed_ = true;
        dragged_ = false;
        // With the capture, the drag and the release are still seen when the pointer leaves the
        // window.
        if (message == WM_LBUTTONDOWN)
            SetCapture(hwnd_);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (pressed_ && !dragged_ && pressedItem_ >= 0 && (wParam & MK_LBUTTON)) {
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (std::abs(p.x - pressPoint_.x) > kDragDistance || std::abs(p.y - pressPoint_.y) > kDragDistance) {
                dragged_ = true;
                // The drag is reported at the point of the press, where the item was picked up,
                // not at the present pointer position.
                NotifyList(LVN_BEGINDRAG, pressedItem_, 0, 0, 0, 0, pressPoint_);
            }
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        // Saved first because ReleaseCapture sends WM_CAPTURECHANGED. A double-click message does
        // not set pressed_, so the release that follows it sends no second NM_CLICK.
        const bool wasPressed = pressed_;
        pressed_ = false;
        if (GetCapture() == hwnd_)
            ReleaseCapture();
        if (!wasPressed || dragged_)
            return 0;
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        LVHITTESTINFO hit{};
        hit.pt = p;
        HitTest(hit, true);
        if (message == WM_RBUTTONUP) {
            NotifyList(NM_RCLICK, hit.iItem, hit.iSubItem, 0, 0, 0, p);
            return 0;
        }
        NotifyList(NM_CLICK, hit.iItem, hit.iSubItem, 0, 0, 0, p);
        // The click handler may have destroyed the list, so the window is checked before the
        // members are read.
        if (IsWindow(hwnd_) && hit.iItem >= 0 && (exStyle_ & LVS_EX_ONECLICKACTIVATE))
            NotifyList(LVN_ITEMACTIVATE, hit.iItem, hit.iSubItem, 0, 0, 0, p);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd_)
            pressed_ = false;
        return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        LVHITTESTINFO hit{};
        hit.pt = p;
        HitTest(hit, true);
        if (message == WM_LBUTTONDBLCLK && hit.iItem >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) &&
            (exStyle_ & LVS_EX_CHECKBOXES)) {
            // The second of two quick presses arrives as a double click. Treating it as a press
            // makes the check box toggle twice instead of missing one, and no activation is sent.
            ClickAt(p, WM_LBUTTONDOWN, wParam);
            return 0;
        }
        NotifyList(message == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_RDBLCLK, hit.iItem, hit.iSubItem, 0, 0, 0, p);
        // With one-click activation the first click has already activated the row.
        if (IsWindow(hwnd_) && message == WM_LBUTTONDBLCLK && hit.iItem >= 0 && !(exStyle_ & LVS_EX_ONECLICKACTIVATE))
            NotifyList(LVN_ITEMACTIVATE, hit.iItem, hit.iSubItem, 0, 0, 0, p);
        return 0;
    }
    default:
        return 0;
    }
}

void RegisterListView()
{
    // Without CS_DBLCLKS Windows would send no double-click messages, and rows could not be
    // activated by a double click.
    RegisterControlClass(WC_LISTVIEW, &ControlProc<ListView>, CS_DBLCLKS, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
