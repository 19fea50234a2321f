// The automation helpers that know each standard control.

#include "automation/ControlAutomation.h"

#include "controls/ScrollBars.h"
#include "win/Text.h"

#include <algorithm>
#include <cstring>

namespace vela::automation {

namespace {

// Controls report rectangles in client coordinates, while the session's mouse input takes screen
// coordinates; the helpers below convert through here.
POINT ToScreen(HWND hwnd, POINT p)
{
    ClientToScreen(hwnd, &p);
    return p;
}

POINT CentreOf(HWND hwnd, const RECT& r)
{
    return ToScreen(hwnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// The visible pop-up list of a dropped-down combo box: the one that hangs below it.
HWND DroppedList(HWND combo)
{
    struct Search {
        RECT combo{};
        HWND found = nullptr;
    } search;
    GetWindowRect(combo, &search.combo);
    EnumWindows([](HWND h, LPARAM p) {
        auto* s = reinterpret_cast<Search*>(p);
        wchar_t name[16]{};
        GetClassNameW(h, name, 16);
        RECT r{};
        GetWindowRect(h, &r);
        // The list is a top-level window with no link to its combo box used here, so it is
        // recognised by position: left edges equal and its top exactly at the combo's bottom. The
        // enumeration runs on after a match, and the test on found keeps the first one.
        if (!s->found && IsWindowVisible(h) && _wcsicmp(name, L"ComboLBox") == 0 && r.left == s->combo.left &&
            r.top == s->combo.bottom)
            s->found = h;
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

// Gives client coordinates, or an empty rectangle when the tree reports none, as for an item under
// a collapsed parent. Callers take right <= left as "cannot be clicked".
RECT TreeItemRect(HWND tree, HTREEITEM item, bool textOnly)
{
    RECT r{};
    // The message takes the item in the rectangle's first bytes.
    std::memcpy(&r, &item, sizeof item);
    if (!SendMessageW(tree, TVM_GETITEMRECT, textOnly ? TRUE : FALSE, reinterpret_cast<LPARAM>(&r)))
        return RECT{};
    return r;
}

void PressButton(Session& ui, HWND button)
{
    ui.Click(button);
    ui.Pump();
}

UINT CheckState(HWND button)
{
    return static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0));
}

// Clicks like a user until the state is reached. Three presses cover the full cycle of a
// three-state box; a button that cannot reach the state, such as a selected radio button asked to
// clear, ends in false.
bool SetCheck(Session& ui, HWND button, UINT state)
{
    for (int i = 0; i < 3 && CheckState(button) != state; ++i)
        PressButton(ui, button);
    return CheckState(button) == state;
}

void SetEditText(Session& ui, HWND edit, const std::wstring& text)
{
    ui.Click(edit);
    ui.Pump();
    // Ctrl+Home followed by Ctrl+Shift+End selects the whole text, so that typing replaces it.
    // Empty text has nothing to type, hence the Delete key in that case.
    ui.Chord({VK_CONTROL}, VK_HOME);
    ui.Chord({VK_CONTROL, VK_SHIFT}, VK_END);
    if (text.empty())
        ui.PressKey(VK_DELETE);
    else
        ui.Type(text);
    ui.Pump();
}

std::wstring ReadText(HWND hwnd)
{
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(0, got)));
    return text;
}

std::wstring ComboSelection(HWND combo)
{
    const LRESULT cur = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // Negative results are the error value: here no item is selected, and below the text length is
    // not available.
    if (cur < 0)
        return {};
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(cur), 0);
    if (length < 0)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(cur), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Opens the list, scrolls to the item and clicks it, all through input, so that the program
// receives its usual notifications. True means that the combo box now reports the item as
// selected. With duplicate texts, the index found first is the one that counts.
bool ChooseComboItem(Session& ui, HWND combo, const std::wstring& text)
{
    const LRESULT index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (index < 0)
        return false;
    // The low two style bits hold the kind of combo box as a number, not as separate flags, so
    // they are compared as a whole.
    if ((GetWindowLongW(combo, GWL_STYLE) & 3) == CBS_SIMPLE) {
        // A simple combo box shows its list all the time, as a child.
        HWND list = FindWindowExW(combo, nullptr, L"ComboLBox", nullptr);
        return list && ChooseListBoxItem(ui, list, text) && SendMessageW(combo, CB_GETCURSEL, 0, 0) == index;
    }
    // Clicking the arrow of an open list would close it, so the click is made just when the list
    // is shut.
    if (!SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) {
        RECT r{};
        GetClientRect(combo, &r);
        // The arrow button at the right end opens the list of every kind of combo box.
        ui.Click(ToScreen(combo, POINT{r.right - 8, r.bottom / 2}));
        ui.Pump();
    }
    HWND list = DroppedList(combo);
    if (!list)
        return false;
    // Counts the rows that fit completely: a client height of 100 with items of 16 gives 6. The
    // inner limit avoids division by zero and the outer one keeps the visible range from being
    // empty.
    const LRESULT rows = [&] {
        RECT c{};
        GetClientRect(list, &c);
        return std::max<LRESULT>(1, c.bottom / std::max<LRESULT>(1, SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)));
    }();
    // Scroll the list a wheel notch at a time until the item shows.
    for (int guard = 0; guard < 10000 && (index < SendMessageW(list, LB_GETTOPINDEX, 0, 0) ||
                                          index >= SendMessageW(list, LB_GETTOPINDEX, 0, 0) + rows); ++guard) {
        const LRESULT before = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
        ui.Wheel(Session::CentreOf(list), index < before ? 1 : -1);
        ui.Pump();
        // At either end of its range the list stops moving, and more notches would change nothing.
        if (SendMessageW(list, LB_GETTOPINDEX, 0, 0) == before)
            break;
    }
    RECT item{};
    if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
        return false;
    ui.Click(CentreOf(list, item));
    ui.Pump();
    return SendMessageW(combo, CB_GETCURSEL, 0, 0) == index;
}

// Returns true if the list box has the item selected after the click. The item is matched by its
// whole text, without regard to case.
bool ChooseListBoxItem(Session& ui, HWND list, const std::wstring& text)
{
    const LRESULT index = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (index < 0)
        return false;
    RECT c{};
    GetClientRect(list, &c);
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    // A list that is not focused scrolls with its scroll bar's arrows.
    while (item.top < 0 || item.bottom > c.bottom) {
        const LRESULT before = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
        if (!ClickScrollArrow(ui, list, SB_VERT, item.top >= 0))
            break;
        // No movement means that the end of the scroll range is reached; without this test the
        // loop could go on for ever.
        if (SendMessageW(list, LB_GETTOPINDEX, 0, 0) == before)
            break;
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    ui.Click(CentreOf(list, item));
    ui.Pump();
    return SendMessageW(list, LB_GETCURSEL, 0, 0) == index;
}

namespace {

// Scrolls the row and then the column into view, and returns the cell in client coordinates. False
// means a row outside the list, no rectangle from the control, or no width left after clipping.
bool CellRect(Session& ui, HWND list, int row, int column, RECT& cell)
{
    if (row < 0 || row >= SendMessageW(list, LVM_GETITEMCOUNT, 0, 0))
        return false;
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    ui.Pump();
    RECT r{};
    // The message reads its input from the rectangle: the column in top and the wanted part in
    // left. For column 0 the bounds would span the whole row, so the label is requested instead.
    r.top = column;
    r.left = column == 0 ? LVIR_LABEL : LVIR_BOUNDS;
    if (!SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)))
        return false;
    RECT client{};
    GetClientRect(list, &client);
    if (r.left < client.left || r.right > client.right) {
        // Bring the column into view with the horizontal scroll bar's position.
        SendMessageW(list, LVM_SCROLL, static_cast<WPARAM>(r.left - client.left), 0);
        ui.Pump();
        r = RECT{column == 0 ? LVIR_LABEL : LVIR_BOUNDS, column, 0, 0};
        SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    }
    cell = r;
    // A column wider than the view is cut at the right edge, so that the centre which callers
    // click is on its visible part.
    cell.right = std::min(cell.right, client.right);
    return cell.right > cell.left;
}

} // namespace

bool ClickListCell(Session& ui, HWND list, int row, int column, bool doubleClick)
{
    RECT cell{};
    if (!CellRect(ui, list, row, column, cell))
        return false;
    const POINT at = CentreOf(list, cell);
    if (doubleClick)
        ui.DoubleClick(at);
    else
        ui.Click(at);
    ui.Pump();
    return true;
}

bool RightClickListCell(Session& ui, HWND list, int row, int column)
{
    RECT cell{};
    if (!CellRect(ui, list, row, column, cell))
        return false;
    ui.RightClick(CentreOf(list, cell));
    ui.Pump();
    return true;
}

// CellRect is called for its checks and for scrolling the row into view; the click goes near the
// left edge of the row, at mid height. True means that the click was made, not that the check
// state changed.
bool ToggleListCheck(Session& ui, HWND list, int row)
{
    RECT cell{};
    if (!CellRect(ui, list, row, 0, cell))
        return false;
    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    ui.Click(ToScreen(list, POINT{bounds.left + 9, (bounds.top + bounds.bottom) / 2}));
    ui.Pump();
    return true;
}

bool ClickListHeader(Session& ui, HWND list, int column)
{
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT r{};
    if (!header || !SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r)))
        return false;
    // The rectangle is in the header's own client coordinates, so the header and not the list must
    // be used to convert it.
    ui.Click(CentreOf(header, r));
    ui.Pump();
    return true;
}

// Text beyond 1023 characters is cut off by the buffer.
std::wstring ListCellText(HWND list, int row, int column)
{
    wchar_t buffer[1024]{};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 1024;
    const LRESULT n = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return std::wstring(buffer, static_cast<std::size_t>(std::max<LRESULT>(0, n)));
}

std::wstring TreeItemText(HWND tree, HTREEITEM item)
{
    wchar_t buffer[1024]{};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = buffer;
    tv.cchTextMax = 1024;
    if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)))
        return {};
    return buffer;
}

// Walks down one level per name and takes the first sibling whose text matches exactly. It does
// not go back to try a second sibling of the same name. Nothing is expanded on the way, so
// children that a program inserts on expansion must exist beforehand. An empty path gives null.
HTREEITEM FindTreeItem(HWND tree, const std::vector<std::wstring>& path)
{
    HTREEITEM parent = nullptr;
    for (const auto& name : path) {
        HTREEITEM child = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
        while (child && TreeItemText(tree, child) != name)
            child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)));
        if (!child)
            return nullptr;
        parent = child;
    }
    return parent;
}

bool IsTreeItemExpanded(HWND tree, HTREEITEM item)
{
    return (SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

// Does nothing and returns true when the item is already in the wanted state, since each click
// toggles. Otherwise the result is read back from the tree, so an item without children ends in
// false.
bool ExpandTreeItem(Session& ui, HWND tree, HTREEITEM item, bool expand)
{
    if (!item)
        return false;
    if (IsTreeItemExpanded(tree, item) == expand)
        return true;
    SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    ui.Pump();
    const RECT text = TreeItemRect(tree, item, true);
    if (text.right <= text.left)
        return false;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(tree, GWL_STYLE));
    if (style & TVS_HASBUTTONS) {
        TVHITTESTINFO probe{};
        // The button sits in the indent column just left of the icon and label.
        const int indent = static_cast<int>(SendMessageW(tree, TVM_GETINDENT, 0, 0));
        // Asks the tree's own hit test pixel by pixel, moving left from the label, instead of
        // computing where the button is drawn. With the label at 60 and an indent of 19, it tries
        // 59 down to 3.
        for (int x = text.left - 1; x >= std::max<int>(0, text.left - 3 * indent); --x) {
            probe.pt = POINT{x, (text.top + text.bottom) / 2};
            SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&probe));
            if (probe.hItem == item && (probe.flags & TVHT_ONITEMBUTTON)) {
                ui.Click(ToScreen(tree, probe.pt));
                ui.Pump();
                return IsTreeItemExpanded(tree, item) == expand;
            }
        }
    }
    // Reached when the tree has no buttons or none was found for this item; a double click on the
    // label toggles it too.
    ui.DoubleClick(CentreOf(tree, text));
    ui.Pump();
    return IsTreeItemExpanded(tree, item) == expand;
}

// The tree's caret item is read back, so a program that refuses the selection change gives false.
bool SelectTreeItem(Session& ui, HWND tree, HTREEITEM item)
{
    if (!item)
        return false;
    SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    ui.Pump();
    const RECT text = TreeItemRect(tree, item, true);
    if (text.right <= text.left)
        return false;
    ui.Click(CentreOf(tree, text));
    ui.Pump();
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) == item;
}

bool ToggleTreeCheck(Session& ui, HWND tree, HTREEITEM item)
{
    SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    ui.Pump();
    const RECT text = TreeItemRect(tree, item, true);
    // The check box is the state icon, which lies left of the label. The scan goes on to the edge
    // of the client area, and an item without a state icon gives false.
    for (int x = text.left - 1; x >= 0; --x) {
        TVHITTESTINFO probe{};
        probe.pt = POINT{x, (text.top + text.bottom) / 2};
        SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&probe));
        if (probe.hItem == item && (probe.flags & TVHT_ONITEMSTATEICON)) {
            ui.Click(ToScreen(tree, probe.pt));
            ui.Pump();
            return true;
        }
    }
    return false;
}

// Drags the thumb by its centre to the place that matches the position, then compares what the
// slider reports. Short channels with large ranges may not hit the exact value, which gives false.
bool DragSlider(Session& ui, HWND slider, int position)
{
    RECT thumb{}, channel{};
    SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    SendMessageW(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const int low = static_cast<int>(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0));
    const int high = static_cast<int>(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0));
    if (high <= low || position < low || position > high)
        return false;
    const bool vertical = (GetWindowLongW(slider, GWL_STYLE) & TBS_VERT) != 0;
    const int a = vertical ? channel.top : channel.left;
    const int b = vertical ? channel.bottom : channel.right;
    // Maps the range onto the channel linearly. With a range of 0 to 100, a channel from 10 to 210
    // and position 25, the target is 10 + 25 * 200 / 100 = 60. The product is formed in 64 bits so
    // that large ranges do not overflow.
    const int target = a + static_cast<int>(static_cast<long long>(position - low) * (b - a) / (high - low));
    const POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    const POINT to = vertical ? POINT{from.x, target} : POINT{target, from.y};
    ui.Drag(ToScreen(slider, from), ToScreen(slider, to));
    ui.Pump();
    return SendMessageW(slider, TBM_GETPOS, 0, 0) == position;
}

bool SelectTab(Session& ui, HWND tab, int index)
{
    RECT r{};
    if (!SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
        return false;
    ui.Click(CentreOf(tab, r));
    ui.Pump();
    return SendMessageW(tab, TCM_GETCURSEL, 0, 0) == index;
}

void ClickSpin(Session& ui, HWND spin, bool up)
{
    RECT c{};
    GetClientRect(spin, &c);
    const bool horizontal = (GetWindowLongW(spin, GWL_STYLE) & UDS_HORZ) != 0;
    // Aims at the middle of the wanted half: up is the right half when horizontal and the top half
    // when vertical. A vertical control 20 wide and 40 high is clicked at (10, 10) for up and (10,
    // 30) for down.
    POINT p = horizontal ? POINT{up ? c.right * 3 / 4 : c.right / 4, c.bottom / 2}
                         : POINT{c.right / 2, up ? c.bottom / 4 : c.bottom * 3 / 4};
    ui.Click(ToScreen(spin, p));
    ui.Pump();
}

bool TypeIntoDateTimeField(Session& ui, HWND picker, int field, const std::wstring& digits)
{
    ui.Click(picker);
    ui.Pump();
    // Keys go to the focused window, so without the focus the digits would end up in another
    // control.
    if (GetFocus() != picker)
        return false;
    // Home gives a known starting field, whichever one the click selected. The field number is
    // then the count of steps to the right, starting at zero.
    ui.PressKey(VK_HOME);
    for (int i = 0; i < field; ++i)
        ui.PressKey(VK_RIGHT);
    ui.Type(digits);
    ui.Pump();
    return true;
}

bool ClickScrollArrow(Session& ui, HWND hwnd, int bar, bool down)
{
    if (bar == SB_CTL) {
        RECT c{};
        GetClientRect(hwnd, &c);
        const bool vertical = (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0;
        // The layout is computed with a default scroll state, as only the arrow rectangles are
        // used and not the thumb.
        const ui::ScrollLayout l = ui::LayoutScrollBar(c, vertical, ui::ScrollState{});
        ui.Click(CentreOf(hwnd, down ? l.downArrow : l.upArrow));
        ui.Pump();
        return true;
    }
    RECT barRect{};
    if (!ui::WindowScrollBarRect(hwnd, bar, barRect))
        return false;
    RECT window{};
    GetWindowRect(hwnd, &window);
    const ui::ScrollLayout l = ui::LayoutScrollBar(barRect, bar == SB_VERT, ui::ScrollState{});
    const RECT& arrow = down ? l.downArrow : l.upArrow;
    // The bar's rectangle is relative to the window's corner, since the bar lies outside the
    // client area. The window's origin is therefore added instead of converting from client
    // coordinates.
    ui.Click(POINT{window.left + (arrow.left + arrow.right) / 2, window.top + (arrow.top + arrow.bottom) / 2});
    ui.Pump();
    return true;
}

} // namespace vela::automation
