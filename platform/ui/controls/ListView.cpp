#include "controls/ListView.h"

#include "controls/ScrollBars.h"
#include "win/Dialogs.h"
#include "win/Text.h"

#include <algorithm>
#include <numeric>

namespace vela::ui::controls {

namespace {

constexpr int kCellPad = 6;
constexpr int kCheckSize = 13;
constexpr int kHeaderId = 0;
constexpr int kDragDistance = 4;

UINT CheckedImage(bool checked) { return INDEXTOSTATEIMAGEMASK(checked ? 2 : 1); }

} // namespace

ListView::ListView(HWND hwnd)
    : Control(hwnd), bkColor_(GetSysColor(COLOR_WINDOW)), textColor_(GetSysColor(COLOR_WINDOWTEXT)),
      textBkColor_(GetSysColor(COLOR_WINDOW))
{
}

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

int ListView::HeaderHeight() const
{
    if (!header_ || !IsWindowVisible(header_))
        return 0;
    RECT r{};
    GetWindowRect(header_, &r);
    return r.bottom - r.top;
}

int ListView::RowsPerPage() const
{
    const RECT c = ClientRect();
    return std::max(0, static_cast<int>(c.bottom - HeaderHeight()) / std::max(1, RowHeight()));
}

int ListView::TotalWidth() const
{
    int width = 0;
    const int n = static_cast<int>(SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        RECT r{};
        SendMessageW(header_, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        width = std::max<int>(width, r.right);
    }
    return width;
}

RECT ListView::ColumnRect(int column) const
{
    RECT r{};
    SendMessageW(header_, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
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
        if (x >= r.left && x < r.right)
            return i;
    }
    return -1;
}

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
    const int indent = items_.empty() || !Valid(index) ? 0 : items_[static_cast<std::size_t>(index)].indent * SmallIconWidth();
    RECT icon{cell.left + indent + StateIconWidth(), cell.top, cell.left + indent + StateIconWidth() + SmallIconWidth(), cell.bottom};
    RECT label{icon.right, cell.top, std::max(icon.right, cell.right), cell.bottom};
    switch (code) {
    case LVIR_ICON: return icon;
    case LVIR_LABEL: return label;
    case LVIR_SELECTBOUNDS: return (exStyle_ & LVS_EX_FULLROWSELECT) ? RECT{icon.left, row.top, row.right, row.bottom} : RECT{icon.left, cell.top, label.right, cell.bottom};
    default: return row;
    }
}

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

ListView::SubItem& ListView::Sub(Item& item, int subItem)
{
    if (static_cast<int>(item.subs.size()) <= subItem)
        item.subs.resize(static_cast<std::size_t>(subItem) + 1);
    return item.subs[static_cast<std::size_t>(subItem)];
}

const ListView::SubItem* ListView::SubOf(const Item& item, int subItem) const
{
    if (subItem < 0 || subItem >= static_cast<int>(item.subs.size()))
        return nullptr;
    return &item.subs[static_cast<std::size_t>(subItem)];
}

std::wstring ListView::TextOf(int index, int subItem)
{
    const SubItem* s = SubOf(items_[static_cast<std::size_t>(index)], subItem);
    if (!s)
        return {};
    if (!s->callback)
        return s->text;
    NMLVDISPINFOW info{};
    wchar_t buffer[260]{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = index;
    info.item.iSubItem = subItem;
    info.item.pszText = buffer;
    info.item.cchTextMax = 260;
    info.item.lParam = items_[static_cast<std::size_t>(index)].param;
    Notify(info.hdr, LVN_GETDISPINFOW);
    if (!info.item.pszText || info.item.pszText == LPSTR_TEXTCALLBACKW)
        return {};
    return std::wstring(info.item.pszText, wcsnlen(info.item.pszText, 260));
}

LRESULT ListView::NotifyList(UINT code, int item, int subItem, UINT newState, UINT oldState, UINT changed, POINT at)
{
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.iSubItem = subItem;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.ptAction = at;
    nm.lParam = Valid(item) ? items_[static_cast<std::size_t>(item)].param : 0;
    if (GetKeyState(VK_SHIFT) < 0)
        nm.uKeyFlags |= 0x0004;
    if (GetKeyState(VK_CONTROL) < 0)
        nm.uKeyFlags |= 0x0001;
    return Notify(nm.hdr, code);
}

bool ListView::SetState(int index, UINT state, UINT mask)
{
    if (!Valid(index))
        return false;
    Item& item = items_[static_cast<std::size_t>(index)];
    const UINT old = item.state;
    const UINT next = (old & ~mask) | (state & mask);
    if (next == old)
        return true;
    if (NotifyList(LVN_ITEMCHANGING, index, 0, next, old, LVIF_STATE, POINT{}))
        return false;
    if (!Valid(index))
        return false;
    Item& again = items_[static_cast<std::size_t>(index)];
    if (next & LVIS_FOCUSED)
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (static_cast<int>(i) != index && (items_[i].state & LVIS_FOCUSED)) {
                items_[i].state &= ~LVIS_FOCUSED;
                NotifyList(LVN_ITEMCHANGED, static_cast<int>(i), 0, items_[i].state, items_[i].state | LVIS_FOCUSED, LVIF_STATE, POINT{});
            }
    again.state = next;
    if ((next & LVIS_SELECTED) && (Style() & LVS_SINGLESEL))
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (static_cast<int>(i) != index && (items_[i].state & LVIS_SELECTED)) {
                const UINT before = items_[i].state;
                items_[i].state &= ~LVIS_SELECTED;
                NotifyList(LVN_ITEMCHANGED, static_cast<int>(i), 0, items_[i].state, before, LVIF_STATE, POINT{});
            }
    Redraw(false);
    NotifyList(LVN_ITEMCHANGED, index, 0, next, old, LVIF_STATE, POINT{});
    return true;
}

void ListView::SelectOnly(int index, bool focus)
{
    for (int i = 0; i < Count(); ++i)
        if (i != index && (items_[static_cast<std::size_t>(i)].state & LVIS_SELECTED))
            SetState(i, 0, LVIS_SELECTED);
    if (Valid(index)) {
        SetState(index, LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0u), LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0u));
        selectionMark_ = index;
    }
}

void ListView::SetItemFields(int index, const LVITEMW& in)
{
    Item& item = items_[static_cast<std::size_t>(index)];
    if (in.mask & LVIF_TEXT) {
        SubItem& s = Sub(item, in.iSubItem);
        s.callback = in.pszText == LPSTR_TEXTCALLBACKW;
        s.text = (!s.callback && in.pszText) ? in.pszText : L"";
    }
    if (in.mask & LVIF_IMAGE)
        Sub(item, in.iSubItem).image = in.iImage;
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
    const Item& item = items_[static_cast<std::size_t>(index)];
    if ((out.mask & LVIF_TEXT) && out.pszText && out.cchTextMax > 0) {
        const std::wstring text = TextOf(index, out.iSubItem);
        const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(out.cchTextMax - 1));
        std::copy_n(text.begin(), n, out.pszText);
        out.pszText[n] = 0;
    }
    if (out.mask & LVIF_IMAGE) {
        const SubItem* s = SubOf(item, out.iSubItem);
        out.iImage = s ? s->image : -1;
    }
    if (out.mask & LVIF_PARAM)
        out.lParam = item.param;
    if (out.mask & LVIF_STATE)
        out.state = item.state & out.stateMask;
    if (out.mask & LVIF_INDENT)
        out.iIndent = item.indent;
    return true;
}

int ListView::InsertItem(const LVITEMW& in)
{
    if (in.iSubItem != 0)
        return -1;
    int index = std::clamp(in.iItem, 0, Count());
    if ((Style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && (in.mask & LVIF_TEXT) && in.pszText &&
        in.pszText != LPSTR_TEXTCALLBACKW) {
        const bool up = (Style() & LVS_SORTASCENDING) != 0;
        index = 0;
        while (index < Count()) {
            const SubItem* s = SubOf(items_[static_cast<std::size_t>(index)], 0);
            const int cmp = _wcsicmp(s ? s->text.c_str() : L"", in.pszText);
            if (up ? cmp > 0 : cmp < 0)
                break;
            ++index;
        }
    }
    items_.insert(items_.begin() + index, Item{});
    if (selectionMark_ >= index)
        ++selectionMark_;
    LVITEMW fields = in;
    fields.iItem = index;
    SetItemFields(index, fields);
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
    NotifyList(LVN_DELETEITEM, index, 0, 0, 0, 0, POINT{});
    if (!Valid(index))
        return false;
    items_.erase(items_.begin() + index);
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
    const bool quiet = NotifyList(LVN_DELETEALLITEMS, -1, 0, 0, 0, 0, POINT{}) != 0;
    if (!quiet)
        for (int i = Count() - 1; i >= 0; --i)
            NotifyList(LVN_DELETEITEM, i, 0, 0, 0, 0, POINT{});
    items_.clear();
    selectionMark_ = -1;
    top_ = 0;
    UpdateScrollBars();
    Redraw();
}

void ListView::Layout()
{
    if (!header_)
        return;
    RECT c = ClientRect();
    const bool hidden = (Style() & LVS_NOCOLUMNHEADER) || (Style() & LVS_TYPEMASK) != LVS_REPORT;
    WINDOWPOS wp{};
    HDLAYOUT layout{&c, &wp};
    SendMessageW(header_, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    SetWindowPos(header_, nullptr, -scrollX_, 0, std::max(wp.cx + scrollX_, TotalWidth()), wp.cy,
        SWP_NOZORDER | SWP_NOACTIVATE | (hidden ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
}

void ListView::UpdateScrollBars()
{
    const RECT c = ClientRect();
    SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, Count() - 1),
        static_cast<UINT>(std::max(1, RowsPerPage())), top_, 0};
    if (!(Style() & LVS_NOSCROLL))
        SetScrollInfo(hwnd_, SB_VERT, &v, TRUE);
    SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, TotalWidth() - 1),
        static_cast<UINT>(std::max<LONG>(1, c.right)), scrollX_, 0};
    if (!(Style() & LVS_NOSCROLL))
        SetScrollInfo(hwnd_, SB_HORZ, &h, TRUE);
}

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
        Layout();
        Redraw(false);
    }
    UpdateScrollBars();
}

void ListView::EnsureVisible(int index)
{
    if (!Valid(index))
        return;
    if (index < top_)
        SetTop(index);
    else if (index >= top_ + std::max(1, RowsPerPage()))
        SetTop(index - std::max(1, RowsPerPage()) + 1);
}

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
    HitTest(hit, true);
    const bool right = message == WM_RBUTTONDOWN;
    if (hit.iItem >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) && !right && (exStyle_ & LVS_EX_CHECKBOXES)) {
        const Item& item = items_[static_cast<std::size_t>(hit.iItem)];
        const bool checked = (item.state & LVIS_STATEIMAGEMASK) == CheckedImage(true);
        SetState(hit.iItem, CheckedImage(!checked), LVIS_STATEIMAGEMASK);
        return;
    }
    if (hit.iItem < 0) {
        if (!(keys & (MK_SHIFT | MK_CONTROL)))
            SelectOnly(-1, false);
        return;
    }
    const bool multi = !(Style() & LVS_SINGLESEL);
    if (multi && (keys & MK_CONTROL) && !right) {
        const bool selected = (items_[static_cast<std::size_t>(hit.iItem)].state & LVIS_SELECTED) != 0;
        SetState(hit.iItem, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        selectionMark_ = hit.iItem;
    } else if (multi && (keys & MK_SHIFT) && selectionMark_ >= 0 && !right) {
        const int a = std::min(selectionMark_, hit.iItem), b = std::max(selectionMark_, hit.iItem);
        for (int i = 0; i < Count(); ++i)
            SetState(i, (i >= a && i <= b) ? LVIS_SELECTED : 0, LVIS_SELECTED);
        SetState(hit.iItem, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (!(right && (items_[static_cast<std::size_t>(hit.iItem)].state & LVIS_SELECTED))) {
        SelectOnly(hit.iItem, true);
    }
}

void ListView::OnKey(WPARAM key)
{
    NMLVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(key);
    Notify(nm.hdr, LVN_KEYDOWN);
    if (!IsWindow(hwnd_) || items_.empty())
        return;
    int focus = -1;
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<std::size_t>(i)].state & LVIS_FOCUSED)
            focus = i;
    int target = focus;
    switch (key) {
    case VK_UP: target = std::max(0, focus - 1); break;
    case VK_DOWN: target = std::min(Count() - 1, focus + 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = Count() - 1; break;
    case VK_PRIOR: target = std::max(0, focus - std::max(1, RowsPerPage() - 1)); break;
    case VK_NEXT: target = std::min(Count() - 1, focus + std::max(1, RowsPerPage() - 1)); break;
    case VK_SPACE:
        if (focus >= 0 && (exStyle_ & LVS_EX_CHECKBOXES)) {
            const bool checked = (items_[static_cast<std::size_t>(focus)].state & LVIS_STATEIMAGEMASK) == CheckedImage(true);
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
    if (target != focus || !(items_[static_cast<std::size_t>(target)].state & LVIS_SELECTED)) {
        SelectOnly(target, true);
        EnsureVisible(target);
    }
}

LRESULT ListView::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        DWORD headerStyle = WS_CHILD | HDS_HORZ | ((Style() & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS) | HDS_FULLDRAG;
        header_ = CreateWindowExW(0, WC_HEADER, L"", headerStyle, 0, 0, 0, 0, hwnd_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHeaderId)), nullptr, nullptr);
        if (!header_)
            return -1;
        if (Style() & LVS_OWNERDRAWFIXED) {
            MEASUREITEMSTRUCT mis{ODT_LISTVIEW, static_cast<UINT>(Id()), 0, 0, static_cast<UINT>(FontHeight(Font()) + 4), 0};
            if (Parent())
                SendMessageW(Parent(), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
            rowHeight_ = static_cast<int>(mis.itemHeight);
        }
        Layout();
        UpdateScrollBars();
        return 0;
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
        switch (LOWORD(wParam)) {
        case SB_LINEUP: next -= line; break;
        case SB_LINEDOWN: next += line; break;
        case SB_PAGEUP: next -= page; break;
        case SB_PAGEDOWN: next += page; break;
        case SB_TOP: next = 0; break;
        case SB_BOTTOM: next = vertical ? Count() : TotalWidth(); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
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
    case WM_RBUTTONDOWN: {
        if (GetFocus() != hwnd_)
            SetFocus(hwnd_);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClickAt(p, message, wParam);
        LVHITTESTINFO hit{};
        hit.pt = p;
        HitTest(hit, true);
        pressedItem_ = hit.iItem;
        pressedSub_ = hit.iSubItem;
        pressPoint_ = p;
        pressed_ = true;
        dragged_ = false;
        if (message == WM_LBUTTONDOWN)
            SetCapture(hwnd_);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (pressed_ && !dragged_ && pressedItem_ >= 0 && (wParam & MK_LBUTTON)) {
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (std::abs(p.x - pressPoint_.x) > kDragDistance || std::abs(p.y - pressPoint_.y) > kDragDistance) {
                dragged_ = true;
                NotifyList(LVN_BEGINDRAG, pressedItem_, 0, 0, 0, 0, pressPoint_);
            }
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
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
            ClickAt(p, WM_LBUTTONDOWN, wParam);
            return 0;
        }
        NotifyList(message == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_RDBLCLK, hit.iItem, hit.iSubItem, 0, 0, 0, p);
        if (IsWindow(hwnd_) && message == WM_LBUTTONDBLCLK && hit.iItem >= 0 && !(exStyle_ & LVS_EX_ONECLICKACTIVATE))
            NotifyList(LVN_ITEMACTIVATE, hit.iItem, hit.iSubItem, 0, 0, 0, p);
        return 0;
    }
    case WM_KEYDOWN:
        OnKey(wParam);
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (!header || header->hwndFrom != header_)
            return 0;
        // Header notifications go on to the list's parent first, which may veto them.
        const LRESULT answer = Parent() ? SendMessageW(Parent(), WM_NOTIFY, wParam, lParam) : 0;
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
        return Parent() ? SendMessageW(Parent(), message, wParam, lParam) : 0;
    case LVM_GETBKCOLOR: return static_cast<LRESULT>(bkColor_);
    case LVM_SETBKCOLOR: bkColor_ = static_cast<COLORREF>(lParam); Redraw(false); return TRUE;
    case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(textColor_);
    case LVM_SETTEXTCOLOR: textColor_ = static_cast<COLORREF>(lParam); Redraw(false); return TRUE;
    case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(textBkColor_);
    case LVM_SETTEXTBKCOLOR: textBkColor_ = static_cast<COLORREF>(lParam); Redraw(false); return TRUE;
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == LVSIL_SMALL ? smallImages_ : wParam == LVSIL_STATE ? stateImages_ : normalImages_);
    case LVM_SETIMAGELIST: {
        HIMAGELIST* slot = wParam == LVSIL_SMALL ? &smallImages_ : wParam == LVSIL_STATE ? &stateImages_ : &normalImages_;
        HIMAGELIST old = *slot;
        *slot = reinterpret_cast<HIMAGELIST>(lParam);
        UpdateScrollBars();
        Redraw();
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT:
        return Count();
    case LVM_SETITEMCOUNT:
        items_.reserve(static_cast<std::size_t>(std::min<WPARAM>(wParam, 1u << 24)));
        return TRUE;
    case LVM_INSERTITEMW: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        return item ? InsertItem(*item) : -1;
    }
    case LVM_SETITEMW: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item || !Valid(item->iItem))
            return FALSE;
        SetItemFields(item->iItem, *item);
        if ((item->mask & LVIF_STATE) && item->iSubItem == 0)
            SetState(item->iItem, item->state, item->stateMask);
        Redraw(false);
        return TRUE;
    }
    case LVM_GETITEMW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        return item && GetItemFields(item->iItem, *item) ? TRUE : FALSE;
    }
    case LVM_SETITEMTEXTW: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        const int index = static_cast<int>(wParam);
        if (!item || !Valid(index) || item->iSubItem < 0)
            return FALSE;
        LVITEMW copy = *item;
        copy.mask = LVIF_TEXT;
        SetItemFields(index, copy);
        Redraw(false);
        return TRUE;
    }
    case LVM_GETITEMTEXTW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        const int index = static_cast<int>(wParam);
        if (!item || !Valid(index) || !item->pszText || item->cchTextMax <= 0)
            return 0;
        const std::wstring text = TextOf(index, item->iSubItem);
        const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
        std::copy_n(text.begin(), n, item->pszText);
        item->pszText[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item)
            return FALSE;
        const int index = static_cast<int>(wParam);
        if (index == -1) {
            for (int i = 0; i < Count(); ++i)
                SetState(i, item->state, item->stateMask);
            return TRUE;
        }
        if ((item->stateMask & LVIS_SELECTED) && (item->state & LVIS_SELECTED))
            selectionMark_ = index;
        return SetState(index, item->state, item->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
        return Valid(static_cast<int>(wParam)) ? static_cast<LRESULT>(items_[wParam].state & static_cast<UINT>(lParam)) : 0;
    case LVM_DELETEITEM:
        return DeleteItem(static_cast<int>(wParam)) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS:
        DeleteAll();
        return TRUE;
    case LVM_GETNEXTITEM: {
        const UINT flags = static_cast<UINT>(LOWORD(lParam));
        const int start = static_cast<int>(wParam);
        if (flags & LVNI_ABOVE)
            return start > 0 ? start - 1 : -1;
        for (int i = start + 1; i < Count(); ++i) {
            const UINT state = items_[static_cast<std::size_t>(i)].state;
            if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED))
                continue;
            if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED))
                continue;
            return i;
        }
        return -1;
    }
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(items_.begin(), items_.end(), [](const Item& i) { return (i.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK:
        return selectionMark_;
    case LVM_SETSELECTIONMARK: {
        const int old = selectionMark_;
        selectionMark_ = static_cast<int>(lParam);
        return old;
    }
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !Valid(static_cast<int>(wParam)))
            return FALSE;
        *r = SubItemRect(static_cast<int>(wParam), 0, r->left);
        if (r->left == LVIR_BOUNDS)
            *r = RowRect(static_cast<int>(wParam));
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !Valid(static_cast<int>(wParam)))
            return FALSE;
        const int subItem = r->top;
        const int code = r->left;
        int column = -1;
        for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
            if (columns_[static_cast<std::size_t>(i)].subItem == subItem)
                column = i;
        if (column < 0)
            return FALSE;
        *r = (subItem == 0 && code == LVIR_BOUNDS) ? RowRect(static_cast<int>(wParam)) : SubItemRect(static_cast<int>(wParam), column, code);
        return TRUE;
    }
    case LVM_GETITEMPOSITION: {
        auto* p = reinterpret_cast<POINT*>(lParam);
        if (!p || !Valid(static_cast<int>(wParam)))
            return FALSE;
        const RECT r = SubItemRect(static_cast<int>(wParam), 0, LVIR_ICON);
        *p = POINT{r.left, r.top};
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        HitTest(*info, message == LVM_SUBITEMHITTEST);
        return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
        EnsureVisible(static_cast<int>(wParam));
        return Valid(static_cast<int>(wParam)) ? TRUE : FALSE;
    case LVM_SCROLL: {
        const int dx = static_cast<int>(wParam);
        const int dy = static_cast<int>(lParam);
        if (dx)
            SetScrollX(scrollX_ + dx);
        if (dy)
            SetTop(top_ + (dy >= 0 ? (dy + RowHeight() - 1) / RowHeight() : -((-dy + RowHeight() - 1) / RowHeight())));
        return TRUE;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        Redraw(false);
        return TRUE;
    case LVM_GETTOPINDEX:
        return top_;
    case LVM_GETCOUNTPERPAGE:
        return RowsPerPage();
    case LVM_GETORIGIN: {
        auto* p = reinterpret_cast<POINT*>(lParam);
        if (p)
            *p = POINT{scrollX_, 0};
        return TRUE;
    }
    case LVM_GETVIEWRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return FALSE;
        *r = RECT{-scrollX_, 0, TotalWidth() - scrollX_, HeaderHeight() + Count() * RowHeight()};
        return TRUE;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(header_);
    case LVM_INSERTCOLUMNW: {
        auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (!col)
            return -1;
        const int index = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(columns_.size()));
        HDITEMW item{};
        item.mask = HDI_WIDTH | HDI_FORMAT;
        item.cxy = (col->mask & LVCF_WIDTH) ? col->cx : 0;
        item.fmt = HDF_STRING | ((col->mask & LVCF_FMT) ? (col->fmt & LVCFMT_JUSTIFYMASK) : 0);
        if ((col->mask & LVCF_TEXT) && col->pszText) {
            item.mask |= HDI_TEXT;
            item.pszText = col->pszText;
        }
        if (SendMessageW(header_, HDM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) < 0)
            return -1;
        Column c;
        c.format = (col->mask & LVCF_FMT) ? col->fmt : LVCFMT_LEFT;
        c.subItem = (col->mask & LVCF_SUBITEM) ? col->iSubItem : index;
        columns_.insert(columns_.begin() + index, c);
        Layout();
        UpdateScrollBars();
        Redraw();
        return index;
    }
    case LVM_SETCOLUMNW:
    case LVM_GETCOLUMNW: {
        auto* col = reinterpret_cast<LVCOLUMNW*>(lParam);
        const int index = static_cast<int>(wParam);
        if (!col || index < 0 || index >= static_cast<int>(columns_.size()))
            return FALSE;
        HDITEMW item{};
        if (message == LVM_GETCOLUMNW) {
            item.mask = HDI_WIDTH | HDI_ORDER | ((col->mask & LVCF_TEXT) ? HDI_TEXT : 0);
            item.pszText = col->pszText;
            item.cchTextMax = col->cchTextMax;
            SendMessageW(header_, HDM_GETITEMW, wParam, reinterpret_cast<LPARAM>(&item));
            if (col->mask & LVCF_WIDTH)
                col->cx = item.cxy;
            if (col->mask & LVCF_FMT)
                col->fmt = columns_[static_cast<std::size_t>(index)].format;
            if (col->mask & LVCF_SUBITEM)
                col->iSubItem = columns_[static_cast<std::size_t>(index)].subItem;
            if (col->mask & LVCF_ORDER)
                col->iOrder = item.iOrder;
            return TRUE;
        }
        if (col->mask & LVCF_WIDTH) {
            item.mask |= HDI_WIDTH;
            item.cxy = col->cx;
        }
        if ((col->mask & LVCF_TEXT) && col->pszText) {
            item.mask |= HDI_TEXT;
            item.pszText = col->pszText;
        }
        if (col->mask & LVCF_FMT) {
            item.mask |= HDI_FORMAT;
            item.fmt = HDF_STRING | (col->fmt & LVCFMT_JUSTIFYMASK);
            columns_[static_cast<std::size_t>(index)].format = col->fmt;
        }
        if (col->mask & LVCF_SUBITEM)
            columns_[static_cast<std::size_t>(index)].subItem = col->iSubItem;
        SendMessageW(header_, HDM_SETITEMW, wParam, reinterpret_cast<LPARAM>(&item));
        Redraw();
        return TRUE;
    }
    case LVM_DELETECOLUMN: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= static_cast<int>(columns_.size()))
            return FALSE;
        SendMessageW(header_, HDM_DELETEITEM, wParam, 0);
        columns_.erase(columns_.begin() + index);
        Layout();
        UpdateScrollBars();
        Redraw();
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
        RECT r{};
        if (!SendMessageW(header_, HDM_GETITEMRECT, wParam, reinterpret_cast<LPARAM>(&r)))
            return 0;
        return r.right - r.left;
    }
    case LVM_SETCOLUMNWIDTH: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= static_cast<int>(columns_.size()))
            return FALSE;
        int width = static_cast<SHORT>(LOWORD(lParam));
        if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
            width = AutoWidth(index, width == LVSCW_AUTOSIZE_USEHEADER);
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = std::max(0, width);
        SendMessageW(header_, HDM_SETITEMW, wParam, reinterpret_cast<LPARAM>(&item));
        Layout();
        UpdateScrollBars();
        Redraw();
        return TRUE;
    }
    case LVM_GETCOLUMNORDERARRAY:
        return SendMessageW(header_, HDM_GETORDERARRAY, wParam, lParam);
    case LVM_SETCOLUMNORDERARRAY: {
        const LRESULT r = SendMessageW(header_, HDM_SETORDERARRAY, wParam, lParam);
        Redraw();
        return r;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = exStyle_;
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        exStyle_ = (exStyle_ & ~mask) | (static_cast<DWORD>(lParam) & mask);
        if ((exStyle_ & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
            for (auto& it : items_)
                if (!(it.state & LVIS_STATEIMAGEMASK))
                    it.state |= CheckedImage(false);
        DWORD headerStyle = static_cast<DWORD>(GetWindowLongW(header_, GWL_STYLE));
        headerStyle = (exStyle_ & LVS_EX_HEADERDRAGDROP) ? (headerStyle | HDS_DRAGDROP) : (headerStyle & ~HDS_DRAGDROP);
        SetWindowLongW(header_, GWL_STYLE, static_cast<LONG>(headerStyle));
        UpdateScrollBars();
        Redraw();
        return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(exStyle_);
    case LVM_SORTITEMS:
    case LVM_SORTITEMSEX: {
        auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
        if (!compare)
            return FALSE;
        std::vector<std::pair<Item, int>> keyed;
        keyed.reserve(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i)
            keyed.emplace_back(std::move(items_[i]), static_cast<int>(i));
        const LPARAM sortParam = static_cast<LPARAM>(wParam);
        const bool byIndex = message == LVM_SORTITEMSEX;
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            const LPARAM x = byIndex ? a.second : a.first.param;
            const LPARAM y = byIndex ? b.second : b.first.param;
            return compare(x, y, sortParam) < 0;
        });
        for (std::size_t i = 0; i < items_.size(); ++i)
            items_[i] = std::move(keyed[i].first);
        Redraw(false);
        return TRUE;
    }
    case LVM_FINDITEMW: {
        auto* find = reinterpret_cast<const LVFINDINFOW*>(lParam);
        if (!find)
            return -1;
        const int start = static_cast<int>(wParam);
        for (int n = 0; n < Count(); ++n) {
            const int i = start + 1 + n;
            if (i >= Count() && !(find->flags & LVFI_WRAP))
                break;
            const int index = i % std::max(1, Count());
            const Item& it = items_[static_cast<std::size_t>(index)];
            if (find->flags & LVFI_PARAM) {
                if (it.param == find->lParam)
                    return index;
                continue;
            }
            if (!(find->flags & (LVFI_STRING | LVFI_PARTIAL)) || !find->psz)
                continue;
            const SubItem* s = SubOf(it, 0);
            const std::wstring text = s ? s->text : L"";
            const std::size_t n2 = wcslen(find->psz);
            if ((find->flags & LVFI_PARTIAL) ? _wcsnicmp(text.c_str(), find->psz, n2) == 0 : _wcsicmp(text.c_str(), find->psz) == 0)
                return index;
        }
        return -1;
    }
    case LVM_GETSTRINGWIDTHW: {
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        return text ? MeasureText(Font(), text) : 0;
    }
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void ListView::Paint(HDC dc, const RECT& update)
{
    const RECT client = ClientRect();
    const int headerHeight = HeaderHeight();
    const COLORREF back = bkColor_ == CLR_NONE ? GetSysColor(COLOR_WINDOW) : bkColor_;
    FillSolid(dc, RECT{client.left, headerHeight, client.right, client.bottom}, back);

    NMLVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    draw.nmcd.hdc = dc;
    draw.nmcd.rc = client;
    draw.clrText = textColor_;
    draw.clrTextBk = textBkColor_;
    const LRESULT pre = Notify(draw.nmcd.hdr, NM_CUSTOMDRAW);
    if (pre & CDRF_SKIPDEFAULT)
        return;
    const bool itemNotify = (pre & CDRF_NOTIFYITEMDRAW) != 0;

    const int rows = RowsPerPage() + 1;
    HRGN clip = CreateRectRgn(client.left, headerHeight, client.right, client.bottom);
    SelectClipRgn(dc, clip);
    for (int i = top_; i < std::min(Count(), top_ + rows); ++i) {
        const RECT row = RowRect(i);
        if (row.bottom <= update.top || row.top >= update.bottom)
            continue;
        NMLVCUSTOMDRAW itemDraw{};
        itemDraw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        itemDraw.nmcd.hdc = dc;
        itemDraw.nmcd.rc = row;
        itemDraw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
        const UINT state = items_[static_cast<std::size_t>(i)].state;
        itemDraw.nmcd.uItemState = ((state & LVIS_SELECTED) ? CDIS_SELECTED : 0) |
            ((state & LVIS_FOCUSED) && Focused() ? CDIS_FOCUS : 0);
        itemDraw.nmcd.lItemlParam = items_[static_cast<std::size_t>(i)].param;
        itemDraw.clrText = textColor_;
        itemDraw.clrTextBk = textBkColor_;
        LRESULT itemResult = CDRF_DODEFAULT;
        if (itemNotify) {
            itemResult = Notify(itemDraw.nmcd.hdr, NM_CUSTOMDRAW);
            if (!IsWindow(hwnd_) || i >= Count())
                break;
        }
        if (!(itemResult & CDRF_SKIPDEFAULT))
            PaintRow(dc, i, static_cast<DWORD>(itemResult), itemDraw, itemNotify);
        if (itemResult & CDRF_NOTIFYPOSTPAINT) {
            itemDraw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            Notify(itemDraw.nmcd.hdr, NM_CUSTOMDRAW);
        }
    }
    if (exStyle_ & LVS_EX_GRIDLINES) {
        const COLORREF grid = GetSysColor(COLOR_3DLIGHT) == GetSysColor(COLOR_3DFACE) ? RGB(192, 192, 192) : GetSysColor(COLOR_3DLIGHT);
        for (int r = 0; r <= rows; ++r) {
            const int y = headerHeight + (r + 1) * RowHeight() - 1;
            if (y < client.bottom && top_ + r < Count())
                FillSolid(dc, RECT{client.left, y, std::min<LONG>(client.right, TotalWidth() - scrollX_), y + 1}, grid);
        }
        const int bottom = std::min<int>(client.bottom, headerHeight + (Count() - top_) * RowHeight());
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
            const RECT col = ColumnRect(c);
            FillSolid(dc, RECT{col.right - 1, headerHeight, col.right, std::max(bottom, headerHeight)}, grid);
        }
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    if (pre & CDRF_NOTIFYPOSTPAINT) {
        draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
        Notify(draw.nmcd.hdr, NM_CUSTOMDRAW);
    }
}

void ListView::PaintRow(HDC dc, int index, DWORD itemResult, const NMLVCUSTOMDRAW& itemDraw, bool custom)
{
    const Item& item = items_[static_cast<std::size_t>(index)];
    const RECT row = RowRect(index);
    const bool selected = (item.state & LVIS_SELECTED) != 0;
    const bool showSelection = selected && (Focused() || (Style() & LVS_SHOWSELALWAYS));
    const bool activeSelection = selected && Focused();
    if (Style() & LVS_OWNERDRAWFIXED) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTVIEW;
        dis.CtlID = static_cast<UINT>(Id());
        dis.itemID = static_cast<UINT>(index);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (selected ? ODS_SELECTED : 0) | ((item.state & LVIS_FOCUSED) && Focused() ? ODS_FOCUS : 0) |
            (Enabled() ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd_;
        dis.hDC = dc;
        dis.rcItem = row;
        dis.itemData = static_cast<ULONG_PTR>(item.param);
        if (Parent())
            SendMessageW(Parent(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    const bool fullRow = (exStyle_ & LVS_EX_FULLROWSELECT) != 0;
    const COLORREF selBack = activeSelection ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_3DFACE);
    const COLORREF selText = activeSelection ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
    for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
        const int subItem = columns_[static_cast<std::size_t>(c)].subItem;
        NMLVCUSTOMDRAW subDraw = itemDraw;
        LRESULT subResult = CDRF_DODEFAULT;
        if (custom && (itemResult & CDRF_NOTIFYSUBITEMDRAW)) {
            subDraw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
            subDraw.iSubItem = subItem;
            subDraw.nmcd.rc = SubItemRect(index, c, LVIR_BOUNDS);
            subResult = Notify(subDraw.nmcd.hdr, NM_CUSTOMDRAW);
            if (!IsWindow(hwnd_) || index >= Count())
                return;
            if (subResult & CDRF_SKIPDEFAULT)
                continue;
        }
        RECT cell = SubItemRect(index, c, LVIR_BOUNDS);
        const bool highlightCell = showSelection && (fullRow || c == 0);
        COLORREF textColor = subDraw.clrText == CLR_DEFAULT ? textColor_ : subDraw.clrText;
        COLORREF cellBack = subDraw.clrTextBk;
        if (highlightCell) {
            textColor = selText;
            cellBack = selBack;
        }
        RECT textRect = cell;
        if (c == 0) {
            textRect = SubItemRect(index, 0, LVIR_LABEL);
            const RECT icon = SubItemRect(index, 0, LVIR_ICON);
            const UINT stateImage = (item.state & LVIS_STATEIMAGEMASK) >> 12;
            if (stateImages_ && stateImage > 0) {
                int cx = 0, cy = 0;
                ImageList_GetIconSize(stateImages_, &cx, &cy);
                ImageList_Draw(stateImages_, static_cast<int>(stateImage) - 1, dc, icon.left - StateIconWidth(),
                    (row.top + row.bottom - cy) / 2, ILD_TRANSPARENT);
            } else if ((exStyle_ & LVS_EX_CHECKBOXES) && stateImage > 0) {
                RECT box{icon.left - StateIconWidth() + 2, (row.top + row.bottom - kCheckSize) / 2, 0, 0};
                box.right = box.left + kCheckSize;
                box.bottom = box.top + kCheckSize;
                DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (stateImage == 2 ? DFCS_CHECKED : 0));
            }
            const SubItem* s = SubOf(item, 0);
            if (smallImages_ && s && s->image >= 0) {
                int cx = 0, cy = 0;
                ImageList_GetIconSize(smallImages_, &cx, &cy);
                ImageList_Draw(smallImages_, s->image, dc, icon.left, (row.top + row.bottom - cy) / 2,
                    ILD_TRANSPARENT | (highlightCell ? ILD_SELECTED : 0));
            }
            if (!fullRow && showSelection) {
                const std::wstring text = TextOf(index, subItem);
                const int width = std::min<int>(MeasureText(Font(), text) + 2 * kCellPad, textRect.right - textRect.left);
                textRect.right = textRect.left + width;
            }
        } else if ((exStyle_ & LVS_EX_SUBITEMIMAGES) && smallImages_) {
            const SubItem* s = SubOf(item, subItem);
            if (s && s->image >= 0) {
                int cx = 0, cy = 0;
                ImageList_GetIconSize(smallImages_, &cx, &cy);
                ImageList_Draw(smallImages_, s->image, dc, cell.left + 2, (row.top + row.bottom - cy) / 2, ILD_TRANSPARENT);
                textRect.left += cx + 2;
            }
        }
        const RECT fill = (c == 0 && !fullRow) ? textRect : (c == 0 ? RECT{SubItemRect(index, 0, LVIR_ICON).left, cell.top, cell.right, cell.bottom} : cell);
        if (cellBack != CLR_NONE && cellBack != CLR_DEFAULT)
            FillSolid(dc, highlightCell ? fill : (c == 0 ? textRect : cell), cellBack);
        if (highlightCell && fullRow && c == 0)
            FillSolid(dc, fill, selBack);
        const int format = columns_[static_cast<std::size_t>(c)].format & LVCFMT_JUSTIFYMASK;
        const UINT align = format == LVCFMT_RIGHT ? DT_RIGHT : format == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
        RECT inner = textRect;
        InflateRect(&inner, -kCellPad, 0);
        // With CDRF_NEWFONT the handler has selected its font into the DC; it is used as it is.
        DrawTextIn(dc, TextOf(index, subItem), inner, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS,
            textColor);
        if (custom && (subResult & CDRF_NOTIFYPOSTPAINT)) {
            subDraw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT | CDDS_SUBITEM;
            Notify(subDraw.nmcd.hdr, NM_CUSTOMDRAW);
        }
    }
    if ((item.state & LVIS_FOCUSED) && Focused()) {
        RECT focus = fullRow ? RECT{SubItemRect(index, 0, LVIR_ICON).left, row.top, row.right, row.bottom}
                             : SubItemRect(index, 0, LVIR_LABEL);
        DrawFocusRect(dc, &focus);
    }
}

void RegisterListView()
{
    RegisterControlClass(WC_LISTVIEW, &ControlProc<ListView>, CS_DBLCLKS, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
