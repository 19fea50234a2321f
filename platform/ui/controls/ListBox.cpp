/*
 * Keeps a list of items, draws the rows from top_ down and handles selection by mouse, keyboard
 * and LB_ messages. The same class serves as a plain list box and as the dropped list of a combo
 * box; once kLbSetComboOwner has set combo_, choices are reported to the combo box by private
 * messages instead of LBN_ notifications. User input ends mostly in Select, which updates cur_ and
 * the selected flags, while scrolling goes through SetTop, which keeps top_ in range and the
 * scroll bar in step. Code that changes the number of items or the row height must call SetTop or
 * UpdateScrollBar afterwards.
 */
#include "controls/ListBox.h"

#include "controls/ScrollBars.h"
#include "win/Dialogs.h"
#include "win/Text.h"

#include <algorithm>

namespace vela::ui::controls {

namespace {

// The length check rejects texts shorter than the prefix. An empty prefix matches any text.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix)
{
    std::size_t n = wcslen(prefix);
    return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

} // namespace

ListBox::ListBox(HWND hwnd) : Control(hwnd) {}

bool ListBox::OwnerDraw() const { return (Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn list without LBS_HASSTRINGS stores the caller's lParam as a plain value. This
// decides how inserting, finding and reading items treat their argument.
bool ListBox::HasStrings() const { return !OwnerDraw() || (Style() & LBS_HASSTRINGS); }
// Both multiple-selection styles are handled alike: selecting an item toggles it and leaves the
// others as they are.
bool ListBox::Multiple() const { return (Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// A height given by the parent or by LB_SETITEMHEIGHT wins. Otherwise the height follows the
// current font.
int ListBox::ItemHeight() const
{
    return itemHeight_ > 0 ? itemHeight_ : FontHeight(Font()) + 2;
}

// Counts whole rows, and at least one so that paging moves even in a tiny list. A client height of
// 100 with rows of 15 gives 6.
int ListBox::VisibleRows() const
{
    return std::max(1, static_cast<int>(ClientRect().bottom) / std::max(1, ItemHeight()));
}

// Returns -1 outside the client area and in the empty space below the last item. With top_ = 10
// and rows of 15, y = 40 gives 10 + 2 = 12.
int ListBox::IndexAt(POINT p) const
{
    const RECT c = ClientRect();
    if (p.x < c.left || p.x >= c.right || p.y < c.top)
        return -1;
    const int index = top_ + p.y / std::max(1, ItemHeight());
    return index < static_cast<int>(items_.size()) && p.y < c.bottom ? index : -1;
}

// Owner-draw messages of a dropped list go to the combo box's parent, which knows the combo box
// and not this window.
HWND ListBox::DrawTarget() const { return combo_ ? GetParent(combo_) : Parent(); }

// A dropped list stays silent here, because it reports to its combo box with kCbListHot and
// kCbListChose.
void ListBox::NotifyOwner(WORD code)
{
    if (combo_)
        return;
    if (Style() & LBS_NOTIFY)
        NotifyCommand(code);
}

LRESULT ListBox::Insert(int index, LPARAM lParam)
{
    Item item;
    if (HasStrings()) {
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        item.text = text ? text : L"";
    } else {
        item.data = static_cast<ULONG_PTR>(lParam);
    }
    // An index out of range, including the -1 of LB_INSERTSTRING, appends.
    if (index < 0 || index > static_cast<int>(items_.size()))
        index = static_cast<int>(items_.size());
    items_.insert(items_.begin() + index, std::move(item));
    // Keeps cur_ on the same item when one is inserted at or before it. With no current item cur_
    // is -1, which is below any valid index, so it stays -1.
    if (cur_ >= index)
        ++cur_;
    UpdateScrollBar();
    Redraw();
    return index;
}

// Makes `index` the current item and scrolls it into view. An index out of range becomes -1, which
// clears a single selection; with multiple selection it resets cur_ and keeps the flags. LB_
// messages pass notify = false, so the owner hears about the user's changes and not its own.
void ListBox::Select(int index, bool notify)
{
    if (index < -1 || index >= static_cast<int>(items_.size()))
        index = -1;
    if (!Multiple())
        for (auto& it : items_)
            it.selected = false;
    const bool changed = cur_ != index;
    cur_ = index;
    if (index >= 0) {
        items_[static_cast<std::size_t>(index)].selected = Multiple() ? !items_[static_cast<std::size_t>(index)].selected : true;
        EnsureVisible(index);
    }
    Redraw(false);
    // With multiple selection, clicking the current item again toggles it, so the owner is told
    // even though cur_ is the same.
    if (notify && (changed || Multiple()))
        NotifyOwner(LBN_SELCHANGE);
}

void ListBox::SetTop(int index)
{
    // The last page stays full: 20 items with 6 visible rows can scroll to 14 at most.
    const int maxTop = std::max(0, static_cast<int>(items_.size()) - VisibleRows());
    const int top = std::clamp(index, 0, maxTop);
    if (top != top_) {
        top_ = top;
        Redraw(false);
    }
    // Runs even when top_ did not move, because callers also come here after the item count,
    // window size or row height changed.
    UpdateScrollBar();
}

// Scrolls as little as needed. With top_ = 0 and 6 rows, item 8 moves the top to 3, so it becomes
// the last visible row.
void ListBox::EnsureVisible(int index)
{
    if (index < top_)
        SetTop(index);
    else if (index >= top_ + VisibleRows())
        SetTop(index - VisibleRows() + 1);
}

void ListBox::UpdateScrollBar()
{
    if (!wantsScrollBar_)
        return;
    // The range ends at the last index and the page is the number of visible rows. For 20 items
    // and 6 rows the thumb stops at 19 - 6 + 1 = 14, the same limit as in SetTop.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS |
        ((Style() & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0u),
        0, std::max(0, static_cast<int>(items_.size()) - 1), static_cast<UINT>(VisibleRows()), top_, 0};
    SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
}

// `start` is the item before the first one tested, and the search wraps around to end on `start`
// itself. With 5 items and start 2 the order is 3, 4, 0, 1, 2. A start of -1 or out of range
// begins at item 0.
int ListBox::Find(int start, LPCWSTR text, bool exact) const
{
    const int count = static_cast<int>(items_.size());
    if (count == 0)
        return LB_ERR;
    const int first = (start < -1 || start >= count) ? 0 : start + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (first + n) % count;
        const Item& it = items_[static_cast<std::size_t>(i)];
        // Without strings the argument is a value to compare with the item's data, and `exact`
        // makes no difference.
        if (!HasStrings()) {
            if (it.data == reinterpret_cast<ULONG_PTR>(text))
                return i;
            continue;
        }
        if (!text)
            continue;
        if (exact ? _wcsicmp(it.text.c_str(), text) == 0 : StartsWithNoCase(it.text, text))
            return i;
    }
    return LB_ERR;
}

LRESULT ListBox::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Remembered at creation, because SetScrollInfo can hide the bar when all items fit, and
        // the window style then no longer tells whether one was wanted.
        wantsScrollBar_ = (Style() & WS_VSCROLL) != 0;
        if ((Style() & LBS_OWNERDRAWFIXED) && Parent()) {
            // The parent is asked once for the row height. The structure starts with the font's
            // height, which stays in use if the parent doesn't fill it in.
            MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<UINT>(Id()), 0, 0, static_cast<UINT>(FontHeight(Font()) + 2), 0};
            SendMessageW(Parent(), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
            if (mis.itemHeight > 0)
                itemHeight_ = static_cast<int>(mis.itemHeight);
        }
        UpdateScrollBar();
        // Setting the size the window already has sends WM_WINDOWPOSCHANGING, which rounds the
        // height to whole rows. This must follow the measuring above, as the rounding needs the
        // final row height.
        if (!(Style() & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE))) {
            RECT w{};
            GetWindowRect(hwnd_, &w);
            SetWindowPos(hwnd_, nullptr, 0, 0, w.right - w.left, w.bottom - w.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case WM_WINDOWPOSCHANGING: {
        // Without LBS_NOINTEGRALHEIGHT the list shows whole items only.
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (wp && !(wp->flags & SWP_NOSIZE) && !(Style() & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE))) {
            RECT w{};
            GetWindowRect(hwnd_, &w);
            // The frame is what the borders add to the client height. With a frame of 4 and rows
            // of 15, a requested height of 110 holds 106 / 15 = 7 rows and becomes 7 * 15 + 4 =
            // 109.
            const int frame = (w.bottom - w.top) - static_cast<int>(ClientRect().bottom);
            const int rows = std::max(1, (wp->cy - frame) / std::max(1, ItemHeight()));
            // A height that leaves no client area is kept as asked, so the list can still be
            // collapsed.
            if (wp->cy > frame)
                wp->cy = rows * ItemHeight() + frame;
        }
        return 0;
    }
    case kLbSetComboOwner:
        combo_ = reinterpret_cast<HWND>(wParam);
        return 0;
    case WM_MOUSEACTIVATE:
        // Clicking the dropped list must not activate it, so the combo box's window stays the
        // active one.
        return combo_ ? MA_NOACTIVATE : Default(message, wParam, lParam);
    case WM_GETDLGCODE:
        // Inside a dialog, the arrow keys would otherwise move the focus to another control.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PaintScope paint(hwnd_, Font());
        if (paint.dc())
            Paint(paint.dc());
        return 0;
    }
    case WM_SIZE:
        // A taller window shows more rows, so the old top may now lie too far down and has to be
        // clamped again.
        SetTop(top_);
        return 0;
    case WM_VSCROLL: {
        switch (LOWORD(wParam)) {
        case SB_LINEUP: SetTop(top_ - 1); break;
        case SB_LINEDOWN: SetTop(top_ + 1); break;
        case SB_PAGEUP: SetTop(top_ - VisibleRows()); break;
        case SB_PAGEDOWN: SetTop(top_ + VisibleRows()); break;
        case SB_TOP: SetTop(0); break;
        // Goes past the end on purpose; SetTop brings it back to the last full page.
        case SB_BOTTOM: SetTop(static_cast<int>(items_.size())); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The thumb position is read from the scroll bar because the one in the message has
            // just 16 bits.
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd_, SB_VERT, &si);
            SetTop(si.nTrackPos);
            break;
        }
        default: break;
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
        // Three rows for each wheel notch, and turning away from the user scrolls up. A delta of
        // 240 moves 6 rows.
        SetTop(top_ - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
        return 0;
    case WM_SETFOCUS:
        Redraw(false);
        NotifyOwner(LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Redraw(false);
        NotifyOwner(LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (combo_) {
            // The dropped list holds the capture: a press on its scroll bar scrolls, anywhere else
            // outside it closes it.
            const RECT c = ClientRect();
            if (!PtInRect(&c, p)) {
                POINT screen = p;
                ClientToScreen(hwnd_, &screen);
                // Mouse messages under capture arrive in client coordinates and skip the
                // non-client area, so the list has to ask for itself whether the press hit its
                // scroll bar.
                const LRESULT hit = SendMessageW(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
                if (hit == HTVSCROLL) {
                    TrackWindowScrollBar(hwnd_, hit, screen);
                    // Scrolling the bar can cost the list its capture. It is taken back while the
                    // list is still open, so that a later press outside still arrives here.
                    if (IsWindowVisible(hwnd_))
                        SetCapture(hwnd_);
                    return 0;
                }
                SendMessageW(combo_, kCbListChose, FALSE, 0);
            }
            // A press on an item does nothing yet, since the choice is made when the button is
            // released.
            return 0;
        }
        SetFocus(hwnd_);
        const int index = IndexAt(p);
        if (index >= 0 && !(Style() & LBS_NOSEL))
            Select(index, true);
        SetCapture(hwnd_);
        tracking_ = true;
        return 0;
    }
    case WM_MOUSEMOVE: {
        const int index = IndexAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (combo_) {
            // In a dropped list the selection follows the pointer without a button held. Comparing
            // with cur_ sends one kCbListHot for each new item and not one for each mouse move.
            if (index >= 0 && index != cur_) {
                Select(index, false);
                SendMessageW(combo_, kCbListHot, static_cast<WPARAM>(index), 0);
            }
            return 0;
        }
        // Dragging moves a single selection along. Multiple selection is left out, because Select
        // would toggle each item the pointer crosses.
        if (tracking_ && index >= 0 && index != cur_ && !Multiple() && !(Style() & LBS_NOSEL))
            Select(index, true);
        return 0;
    }
    case WM_LBUTTONUP:
        if (combo_) {
            const RECT c = ClientRect();
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (PtInRect(&c, p)) {
                const int index = IndexAt(p);
                // A release in the empty space below the items keeps the current item, and the
                // list still reports a choice.
                if (index >= 0)
                    Select(index, false);
                SendMessageW(combo_, kCbListChose, TRUE, 0);
            }
            return 0;
        }
        if (tracking_) {
            tracking_ = false;
            if (GetCapture() == hwnd_)
                ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        // With CS_DBLCLKS the second of two quick presses arrives as a double click. A dropped
        // list treats it as an ordinary press, so a quick press outside still closes it.
        if (combo_)
            return Handle(WM_LBUTTONDOWN, wParam, lParam);
        if (IndexAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) >= 0)
            NotifyOwner(LBN_DBLCLK);
        return 0;
    case WM_CAPTURECHANGED:
        tracking_ = false;
        // Closes the dropped list when another window takes the capture. A plain release (null) or
        // taking it back itself doesn't count. The message is posted, so the combo box acts after
        // the capture change is over.
        if (combo_ && reinterpret_cast<HWND>(lParam) != hwnd_ && reinterpret_cast<HWND>(lParam) != nullptr &&
            IsWindowVisible(hwnd_))
            PostMessageW(combo_, kCbListChose, FALSE, 1);
        return 0;
    case WM_KEYDOWN: {
        if (items_.empty())
            return 0;
        // Keys compute a target clamped to the list. With no current item (-1), Down gives 0, and
        // so does Up.
        int target = cur_;
        switch (wParam) {
        case VK_UP: target = std::max(0, cur_ - 1); break;
        case VK_DOWN: target = std::min(static_cast<int>(items_.size()) - 1, cur_ + 1); break;
        case VK_HOME: target = 0; break;
        case VK_END: target = static_cast<int>(items_.size()) - 1; break;
        case VK_PRIOR: target = std::max(0, cur_ - VisibleRows()); break;
        case VK_NEXT: target = std::min(static_cast<int>(items_.size()) - 1, cur_ + VisibleRows()); break;
        case VK_RETURN:
            if (combo_)
                SendMessageW(combo_, kCbListChose, TRUE, 0);
            return 0;
        case VK_ESCAPE:
            if (combo_)
                SendMessageW(combo_, kCbListChose, FALSE, 0);
            return 0;
        default: return 0;
        }
        if (target != cur_ && !(Style() & LBS_NOSEL)) {
            // With multiple selection the keys move the current item alone. Calling Select would
            // toggle each item on the way.
            if (Multiple()) {
                cur_ = target;
                EnsureVisible(target);
                Redraw(false);
            } else {
                Select(target, true);
            }
        }
        return 0;
    }
    case LB_ADDSTRING: {
        int index = static_cast<int>(items_.size());
        if ((Style() & LBS_SORT) && HasStrings()) {
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            const std::wstring s = text ? text : L"";
            index = 0;
            // The new string goes after the ones that compare equal, so equal strings keep the
            // order they were added in. The comparison ignores case and expects the list to be
            // sorted already.
            while (index < static_cast<int>(items_.size()) && _wcsicmp(items_[static_cast<std::size_t>(index)].text.c_str(), s.c_str()) <= 0)
                ++index;
        }
        return Insert(index, lParam);
    }
    case LB_INSERTSTRING:
        return Insert(static_cast<int>(wParam), lParam);
    case LB_DELETESTRING: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= static_cast<int>(items_.size()))
            return LB_ERR;
        // The copy keeps the item's data for WM_DELETEITEM, which is sent after the item has left
        // the list.
        const Item removed = items_[static_cast<std::size_t>(index)];
        items_.erase(items_.begin() + index);
        // Deleting the current item leaves none current; deleting one before it shifts cur_ down
        // so it stays on the same item.
        if (cur_ == index)
            cur_ = -1;
        else if (cur_ > index)
            --cur_;
        if (OwnerDraw() && DrawTarget()) {
            DELETEITEMSTRUCT dis{combo_ ? ODT_COMBOBOX : ODT_LISTBOX,
                static_cast<UINT>(combo_ ? GetDlgCtrlID(combo_) : Id()), static_cast<UINT>(index),
                combo_ ? combo_ : hwnd_, removed.data};
            SendMessageW(DrawTarget(), WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        }
        SetTop(top_);
        Redraw();
        return static_cast<LRESULT>(items_.size());
    }
    case LB_RESETCONTENT:
        items_.clear();
        cur_ = -1;
        top_ = 0;
        UpdateScrollBar();
        Redraw();
        return 0;
    case LB_GETCOUNT:
        return static_cast<LRESULT>(items_.size());
    case LB_GETCURSEL:
        if (Multiple())
            return cur_;
        return cur_;
    case LB_SETCURSEL:
        if (Multiple())
            return LB_ERR;
        Select(static_cast<int>(wParam), false);
        // LB_ERR is also the answer to -1, which clears the selection successfully. An index past
        // the end gives it too, since Select has then reset cur_ to -1.
        return static_cast<int>(wParam) < 0 || cur_ < 0 ? LB_ERR : cur_;
    case LB_GETSEL: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= static_cast<int>(items_.size()))
            return LB_ERR;
        return items_[static_cast<std::size_t>(index)].selected ? 1 : 0;
    }
    case LB_SETSEL: {
        if (!Multiple())
            return LB_ERR;
        const int index = static_cast<int>(lParam);
        // An index of -1 sets or clears all items at once. cur_ does not change in either case.
        if (index == -1) {
            for (auto& it : items_)
                it.selected = wParam != 0;
        } else if (index >= 0 && index < static_cast<int>(items_.size())) {
            items_[static_cast<std::size_t>(index)].selected = wParam != 0;
        } else {
            return LB_ERR;
        }
        Redraw(false);
        return 0;
    }
    case LB_GETSELCOUNT: {
        if (!Multiple())
            return LB_ERR;
        return std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; });
    }
    case LB_GETSELITEMS: {
        if (!Multiple())
            return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // Writes the selected indexes in rising order until the caller's array of wParam entries
        // is full. With 1, 4 and 6 selected and room for 2, it stores 1 and 4 and returns 2.
        for (int i = 0; i < static_cast<int>(items_.size()) && n < static_cast<int>(wParam); ++i)
            if (items_[static_cast<std::size_t>(i)].selected && out)
                out[n++] = i;
        return n;
    }
    case LB_GETTEXTLEN: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= static_cast<int>(items_.size()))
            return LB_ERR;
        // Without strings, LB_GETTEXT writes the item's value, so the size of that value is
        // reported. The length of a string excludes the terminating zero.
        return HasStrings() ? static_cast<LRESULT>(items_[static_cast<std::size_t>(index)].text.size())
                            : static_cast<LRESULT>(sizeof(ULONG_PTR));
    }
    case LB_GETTEXT: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= static_cast<int>(items_.size()) || !lParam)
            return LB_ERR;
        const Item& it = items_[static_cast<std::size_t>(index)];
        if (!HasStrings()) {
            *reinterpret_cast<ULONG_PTR*>(lParam) = it.data;
            return sizeof(ULONG_PTR);
        }
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        // The message carries no buffer size, so the caller must provide room for LB_GETTEXTLEN
        // characters plus the zero.
        std::copy(it.text.begin(), it.text.end(), out);
        out[it.text.size()] = 0;
        return static_cast<LRESULT>(it.text.size());
    }
    case LB_GETITEMDATA: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= static_cast<int>(items_.size()))
            return LB_ERR;
        return static_cast<LRESULT>(items_[static_cast<std::size_t>(index)].data);
    }
    case LB_SETITEMDATA: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= static_cast<int>(items_.size()))
            return LB_ERR;
        items_[static_cast<std::size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
        return 0;
    }
    case LB_FINDSTRING:
        return Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), false);
    case LB_FINDSTRINGEXACT:
        return Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), true);
    case LB_SELECTSTRING: {
        const int index = Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), false);
        if (index >= 0 && !Multiple())
            Select(index, false);
        return index;
    }
    case LB_GETTOPINDEX:
        return top_;
    case LB_SETTOPINDEX:
        // Index 0 is accepted even for an empty list. SetTop may still settle on a smaller index
        // to keep the last page full.
        if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= std::max<int>(1, static_cast<int>(items_.size())))
            return LB_ERR;
        SetTop(static_cast<int>(wParam));
        return 0;
    case LB_GETITEMRECT: {
        const int index = static_cast<int>(wParam);
        if (!lParam || index < 0 || index >= std::max<int>(1, static_cast<int>(items_.size())))
            return LB_ERR;
        // Scrolled-out items get a rectangle outside the client area. With top_ = 5 and rows of
        // 15, item 3 lies from y = -30 to -15.
        const int y = (index - top_) * ItemHeight();
        *reinterpret_cast<RECT*>(lParam) = RECT{0, y, ClientRect().right, y + ItemHeight()};
        return 1;
    }
    case LB_GETITEMHEIGHT:
        return ItemHeight();
    case LB_SETITEMHEIGHT:
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            return LB_ERR;
        itemHeight_ = LOWORD(lParam);
        // The number of visible rows depends on the height, so the top and the scroll bar are
        // worked out again.
        SetTop(top_);
        Redraw();
        return 0;
    case LB_GETCARETINDEX:
        return cur_;
    case LB_SETCARETINDEX:
        if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= static_cast<int>(items_.size()))
            return LB_ERR;
        // Moves the current item without touching the selected flags.
        cur_ = static_cast<int>(wParam);
        EnsureVisible(cur_);
        Redraw(false);
        return 0;
    case LB_ITEMFROMPOINT: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int index = IndexAt(p);
        if (index >= 0)
            return MAKELONG(index, 0);
        // The high word 1 tells the caller that the point is on no item, and the low word then
        // holds the last index, or 0 for an empty list.
        return MAKELONG(std::max(0, static_cast<int>(items_.size()) - 1), 1);
    }
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void ListBox::Paint(HDC dc)
{
    HBRUSH background = ParentColors(dc, WM_CTLCOLORLISTBOX);
    // Read after ParentColors, so that a text colour set on the DC while the parent was asked is
    // picked up.
    const COLORREF textColor = GetTextColor(dc);
    const RECT client = ClientRect();
    FillRect(dc, &client, background);
    const int h = ItemHeight();
    const bool focused = Focused() || combo_;
    for (int i = top_; i < static_cast<int>(items_.size()); ++i) {
        const int y = (i - top_) * h;
        // The row cut off by the bottom edge is still drawn, and IndexAt lets the user click it.
        if (y >= client.bottom)
            break;
        const Item& it = items_[static_cast<std::size_t>(i)];
        RECT row{0, y, client.right, y + h};
        if (OwnerDraw()) {
            DRAWITEMSTRUCT dis{};
            // For a dropped list the structure names the combo box as type, ID and window, so the
            // parent can draw it with the code for its combo box.
            dis.CtlType = combo_ ? ODT_COMBOBOX : ODT_LISTBOX;
            dis.CtlID = static_cast<UINT>(combo_ ? GetDlgCtrlID(combo_) : Id());
            dis.itemID = static_cast<UINT>(i);
            dis.itemAction = ODA_DRAWENTIRE;
            // The focus state is left out for a dropped list, where the highlighted row already
            // marks the current item.
            dis.itemState = (it.selected ? ODS_SELECTED : 0) | (Enabled() ? 0 : ODS_DISABLED) |
                (focused && i == cur_ && !combo_ ? ODS_FOCUS : 0);
            dis.hwndItem = combo_ ? combo_ : hwnd_;
            dis.hDC = dc;
            dis.rcItem = row;
            dis.itemData = it.data;
            if (HWND target = DrawTarget())
                SendMessageW(target, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        COLORREF color = textColor;
        if (it.selected) {
            FillSolid(dc, row, GetSysColor(COLOR_HIGHLIGHT));
            color = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        RECT text = row;
        text.left += 2;
        DrawTextIn(dc, it.text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, color);
        // Drawn last, because the background fill of a selected row would cover it.
        if (Focused() && i == cur_)
            DrawFocusRect(dc, &row);
    }
}

void RegisterListBox()
{
    RegisterControlClass(WC_LISTBOX, &ControlProc<ListBox>, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, -1);
    // The dropped list of a combo box is the same control under its own class name. It pops up
    // over other windows, and CS_SAVEBITS lets Windows restore what was beneath when it closes.
    RegisterControlClass(L"ComboLBox", &ControlProc<ListBox>, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
