// "SysTabControl32": a row (or rows) of tabs above a page area.

#include "controls/Control.h"

#include "win/Dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vela::ui::controls {

namespace {

constexpr int kPadX = 6;
// Space above and below the label; RowHeight adds it twice to the font height.
constexpr int kPadY = 3;

// Keeps a list of tabs and one selected index, and draws the tab rows above a page area. Tab
// rectangles are not stored: Layout computes them anew for painting, hit testing and size queries,
// so they always match the current items, font and width. User input and TCM_SETCURFOCUS change
// the selection through Choose, which notifies the parent and can be refused; TCM_SETCURSEL sets
// it silently. An index of -1 means that nothing is selected.
class Tab : public Control {
public:
    using Control::Control;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_GETDLGCODE:
            // Keeps the dialog manager from using the arrow keys for moving between controls, so
            // that they reach WM_KEYDOWN here.
            return DLGC_WANTARROWS;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope paint(hwnd_, Font());
            if (paint.dc())
                Paint(paint.dc());
            return 0;
        }
        case WM_SIZE:
            Redraw();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Redraw(false);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // The tab is looked up before SetFocus, whose handlers may run code that changes the
            // layout.
            const int index = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (!(Style() & TCS_FOCUSNEVER))
                SetFocus(hwnd_);
            if (index >= 0 && index != cur_)
                Choose(index);
            // Sent after a possible selection change, and also when the click hit no tab.
            NotifySimple(NM_CLICK);
            return 0;
        }
        case WM_RBUTTONUP:
            NotifySimple(NM_RCLICK);
            return 0;
        case WM_KEYDOWN:
            // The selection stops at either end without wrapping. With nothing selected, the right
            // arrow chooses tab 0.
            if (wParam == VK_LEFT && cur_ > 0)
                Choose(cur_ - 1);
            else if (wParam == VK_RIGHT && cur_ + 1 < static_cast<int>(items_.size()))
                Choose(cur_ + 1);
            return 0;
        case TCM_INSERTITEMW: {
            auto* item = reinterpret_cast<const TCITEMW*>(lParam);
            if (!item)
                return -1;
            // Out-of-range positions are moved to the nearest end, so an overly large index
            // appends.
            int index = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(items_.size()));
            Item it;
            Apply(it, *item);
            items_.insert(items_.begin() + index, it);
            // Keeps the same tab selected when one is inserted at or before it: with tab 1
            // selected, inserting at 0 makes the selection 2. If nothing was selected, tab 0
            // becomes selected without a notification.
            if (cur_ >= index)
                ++cur_;
            if (cur_ < 0)
                cur_ = 0;
            Redraw();
            return index;
        }
        case TCM_SETITEMW: {
            auto* item = reinterpret_cast<const TCITEMW*>(lParam);
            if (!item || !Valid(static_cast<int>(wParam)))
                return FALSE;
            Apply(items_[wParam], *item);
            Redraw();
            return TRUE;
        }
        case TCM_GETITEMW: {
            auto* item = reinterpret_cast<TCITEMW*>(lParam);
            if (!item || !Valid(static_cast<int>(wParam)))
                return FALSE;
            const Item& it = items_[wParam];
            if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
                // Leaves room for the terminator: with cchTextMax 4, the label "General" is
                // returned as "Gen".
                const std::size_t n = std::min<std::size_t>(it.text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
                std::copy_n(it.text.begin(), n, item->pszText);
                item->pszText[n] = 0;
            }
            if (item->mask & TCIF_IMAGE)
                item->iImage = it.image;
            if (item->mask & TCIF_PARAM)
                item->lParam = it.param;
            if (item->mask & TCIF_STATE)
                item->dwState = it.state & item->dwStateMask;
            return TRUE;
        }
        case TCM_DELETEITEM: {
            const int index = static_cast<int>(wParam);
            if (!Valid(index))
                return FALSE;
            items_.erase(items_.begin() + index);
            // Deleting the selected tab leaves none selected instead of picking a neighbor.
            // Deleting an earlier tab moves the index down so it still names the same tab.
            if (cur_ == index)
                cur_ = -1;
            else if (cur_ > index)
                --cur_;
            Redraw();
            return TRUE;
        }
        case TCM_DELETEALLITEMS:
            items_.clear();
            cur_ = -1;
            Redraw();
            return TRUE;
        case TCM_GETITEMCOUNT:
            return static_cast<LRESULT>(items_.size());
        case TCM_GETCURSEL:
            return cur_;
        // Sends no TCN_SELCHANGING or TCN_SELCHANGE, so the caller must switch pages itself. An
        // invalid index returns -1 and leaves the selection alone.
        case TCM_SETCURSEL: {
            const int old = cur_;
            if (!Valid(static_cast<int>(wParam)))
                return -1;
            cur_ = static_cast<int>(wParam);
            Redraw();
            return old;
        }
        case TCM_GETCURFOCUS:
            return cur_;
        case TCM_SETCURFOCUS:
            if (Valid(static_cast<int>(wParam)) && static_cast<int>(wParam) != cur_)
                Choose(static_cast<int>(wParam));
            return 0;
        case TCM_GETITEMRECT: {
            // Layout returns one rectangle per item in item order, so a valid item index is also a
            // valid index here.
            const auto rects = Layout();
            if (!lParam || !Valid(static_cast<int>(wParam)))
                return FALSE;
            *reinterpret_cast<RECT*>(lParam) = rects[wParam];
            return TRUE;
        }
        case TCM_HITTEST: {
            auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
            if (!info)
                return -1;
            const int index = HitTest(info->pt);
            info->flags = index >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
            return index;
        }
        // Converts a page rectangle to the window rectangle around it when wParam is set, and the
        // reverse otherwise; the two undo each other. With one row of height 20 the header is 22,
        // so a window rectangle 0,0,200,100 yields the page 2,24,198,98.
        case TCM_ADJUSTRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r)
                return 0;
            const int header = HeaderHeight();
            if (wParam) {
                r->top -= header;
                InflateRect(r, 2, 2);
            } else {
                r->top += header;
                InflateRect(r, -2, -2);
            }
            return 0;
        }
        // Width is in the low word and height in the high word, and the old size is returned
        // packed the same way. A zero height goes back to the font-based row height, a zero width
        // to the widest label for fixed-width tabs.
        case TCM_SETITEMSIZE: {
            const LRESULT old = MAKELONG(itemWidth_, itemHeight_);
            itemWidth_ = LOWORD(lParam);
            itemHeight_ = HIWORD(lParam);
            Redraw();
            return old;
        }
        case TCM_SETMINTABWIDTH: {
            const int old = minWidth_;
            // A negative width resets the minimum to none.
            minWidth_ = static_cast<int>(lParam) < 0 ? 0 : static_cast<int>(lParam);
            Redraw();
            return old;
        }
        case TCM_GETROWCOUNT:
            return Rows();
        case TCM_SETIMAGELIST: {
            HIMAGELIST old = images_;
            // The control only borrows the image list: the old handle is returned and neither is
            // destroyed here.
            images_ = reinterpret_cast<HIMAGELIST>(lParam);
            Redraw();
            return reinterpret_cast<LRESULT>(old);
        }
        case TCM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(images_);
        default:
            return Control::Handle(message, wParam, lParam);
        }
    }

private:
    struct Item {
        std::wstring text;
        // A negative index means that the tab has no image; TabWidth and Paint then reserve no
        // space for one.
        int image = -1;
        LPARAM param = 0;
        DWORD state = 0;
    };

    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(items_.size()); }

    // Changes only the fields named in the mask, so it serves both new and existing items. A null
    // text pointer keeps the old label, and state bits outside dwStateMask are preserved.
    static void Apply(Item& it, const TCITEMW& item)
    {
        if ((item.mask & TCIF_TEXT) && item.pszText)
            it.text = item.pszText;
        if (item.mask & TCIF_IMAGE)
            it.image = item.iImage;
        if (item.mask & TCIF_PARAM)
            it.param = item.lParam;
        if (item.mask & TCIF_STATE)
            it.state = (it.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
    }

    int RowHeight() const { return itemHeight_ > 0 ? itemHeight_ : FontHeight(Font()) + 2 * kPadY + 2; }

    // The label plus padding, widened by an image if there is one. The minimum width is applied
    // last, so it also holds for fixed-width tabs.
    int TabWidth(const Item& it) const
    {
        int width = MeasureText(Font(), it.text) + 2 * kPadX;
        if (images_ && it.image >= 0) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(images_, &cx, &cy);
            // Paint shifts the label by the same cx + 3, so the two must change together.
            width += cx + 3;
        }
        if (Style() & TCS_FIXEDWIDTH) {
            int fixed = itemWidth_;
            // With no size set, each tab takes the width of the widest label, which keeps them all
            // equal.
            if (fixed <= 0)
                for (const auto& other : items_)
                    fixed = std::max(fixed, MeasureText(Font(), other.text) + 2 * kPadX);
            width = fixed;
        }
        return std::max(width, minWidth_);
    }

    // Tab rectangles; rows wrap only in multi-line tab controls.
    std::vector<RECT> Layout() const
    {
        std::vector<RECT> rects;
        const RECT c = ClientRect();
        const bool multi = (Style() & TCS_MULTILINE) != 0;
        const int h = RowHeight();
        int x = 2, row = 0;
        for (const auto& it : items_) {
            const int w = TabWidth(it);
            // The x > 2 test keeps a tab wider than the control on the current row when it is the
            // first there, so no empty row is created.
            if (multi && x > 2 && x + w > c.right - 2) {
                x = 2;
                ++row;
            }
            rects.push_back(RECT{x, row * h, x + w, row * h + h});
            x += w;
        }
        // The row holding the selection sits next to the page.
        const int rows = row + 1;
        // Moves the selected row to the bottom and closes the gap it leaves. With three rows and
        // the selection in row 0, row 0 becomes 2, row 1 becomes 0 and row 2 becomes 1. Dividing
        // top by h gives the row only because the 2 pixel offset has not been added yet.
        if (multi && rows > 1 && Valid(cur_)) {
            const int selectedRow = rects[static_cast<std::size_t>(cur_)].top / h;
            for (auto& r : rects) {
                int rr = r.top / h;
                if (rr == selectedRow)
                    rr = rows - 1;
                else if (rr > selectedRow)
                    rr -= 1;
                r.top = rr * h;
                r.bottom = r.top + h;
            }
        }
        // Leaves room at the top for the selected tab, which Paint draws 2 pixels higher.
        for (auto& r : rects)
            OffsetRect(&r, 0, 2);
        return rects;
    }

    // Derives the count from the lowest tab, first taking off the 2 pixels that Layout added. An
    // empty control counts as one row, which is why HeaderHeight handles that case separately.
    int Rows() const
    {
        const auto rects = Layout();
        int rows = 1;
        for (const auto& r : rects)
            rows = std::max(rows, static_cast<int>((r.top - 2) / RowHeight()) + 1);
        return rows;
    }

    int HeaderHeight() const { return items_.empty() ? 0 : Rows() * RowHeight() + 2; }

    // Uses the plain layout rectangles, without the enlargement that Paint gives the selected tab.
    // Returns -1 when the point is on no tab.
    int HitTest(POINT p) const
    {
        const auto rects = Layout();
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (PtInRect(&rects[i], p))
                return static_cast<int>(i);
        return -1;
    }

    // Callers pass an index they have already checked. The new index is stored before
    // TCN_SELCHANGE, so a parent asking for the selection in its handler gets the new tab.
    void Choose(int index)
    {
        // A nonzero answer to TCN_SELCHANGING refuses the change. The parent may also have
        // destroyed the control while handling it, so the window is checked before any member is
        // touched.
        if (NotifySimple(TCN_SELCHANGING) || !IsWindow(hwnd_))
            return;
        cur_ = index;
        Redraw();
        NotifySimple(TCN_SELCHANGE);
    }

    // Draws the page first and the tabs over it, because the selected tab must cover part of the
    // page border.
    void Paint(HDC dc)
    {
        const RECT c = ClientRect();
        HBRUSH background = ParentColors(dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &c, background);
        const int header = HeaderHeight();
        RECT page{c.left, header, c.right, c.bottom};
        FillSolid(dc, page, GetSysColor(COLOR_3DFACE));
        FrameSolid(dc, page, GetSysColor(COLOR_3DSHADOW));
        const auto rects = Layout();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            RECT r = rects[i];
            const bool selected = static_cast<int>(i) == cur_;
            if (selected) {
                // The selected tab stands out by 2 pixels at the top and 1 at each side. The extra
                // pixel at the bottom covers the page's top border, so tab and page look joined:
                // with one row of height 20 the tab ends at 23, over the border line at 22.
                r.top -= 2;
                r.bottom += 1;
                InflateRect(&r, 1, 0);
            }
            FillSolid(dc, r, GetSysColor(selected ? COLOR_3DFACE : COLOR_3DLIGHT));
            FillSolid(dc, RECT{r.left, r.top, r.right, r.top + 1}, GetSysColor(COLOR_3DSHADOW));
            FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, GetSysColor(COLOR_3DSHADOW));
            FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, GetSysColor(COLOR_3DSHADOW));
            if (selected)
                FillSolid(dc, RECT{r.left + 1, r.bottom - 1, r.right - 1, r.bottom}, GetSysColor(COLOR_3DFACE));
            // A separate copy is narrowed for the image, because r is still needed whole for owner
            // drawing and the focus rectangle.
            RECT text = r;
            if (images_ && items_[i].image >= 0) {
                int cx = 0, cy = 0;
                ImageList_GetIconSize(images_, &cx, &cy);
                ImageList_Draw(images_, items_[i].image, dc, text.left + kPadX, (text.top + text.bottom - cy) / 2, ILD_TRANSPARENT);
                text.left += cx + 3;
            }
            // The tab's background, edges and image are already drawn at this point; the parent
            // supplies the rest and finds the tab's own value in itemData.
            if (Style() & TCS_OWNERDRAWFIXED) {
                DRAWITEMSTRUCT dis{ODT_TAB, static_cast<UINT>(Id()), static_cast<UINT>(i), ODA_DRAWENTIRE,
                    selected ? ODS_SELECTED : 0u, hwnd_, dc, r, static_cast<ULONG_PTR>(items_[i].param)};
                if (Parent())
                    SendMessageW(Parent(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
                continue;
            }
            DrawTextIn(dc, items_[i].text, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                GetSysColor(Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            // Only the selected tab shows the focus rectangle, since the arrow keys move from
            // there.
            if (selected && Focused()) {
                RECT focus = r;
                InflateRect(&focus, -3, -3);
                DrawFocusRect(dc, &focus);
            }
        }
    }

    std::vector<Item> items_;
    int cur_ = -1;
    int itemWidth_ = 0;
    int itemHeight_ = 0;
    int minWidth_ = 0;
    HIMAGELIST images_ = nullptr;
};

} // namespace

void RegisterTab()
{
    // With CS_DBLCLKS the second of two quick clicks arrives as WM_LBUTTONDBLCLK, which Handle
    // treats like a normal press so that fast clicking still changes tabs.
    RegisterControlClass(WC_TABCONTROL, &ControlProc<Tab>, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
