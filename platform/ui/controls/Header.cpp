// "SysHeader32": the column headers of list views, with resizing by the dividers, clicks and
// drag-and-drop of columns.

#include "controls/Control.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace vela::ui::controls {

namespace {

// Reach of a divider on both sides of a column's right edge. A column from 0 to 100 can be resized
// by pressing anywhere from x = 96 to x = 104.
constexpr int kDividerSlop = 4;
// Sideways travel in pixels that a press may have and still count as a click. The test is "greater
// than", so a drag starts at the fifth pixel.
constexpr int kDragThreshold = 4;

// Keeps the columns in items_ by index, while Item::order holds the place where each is shown. The
// orders must stay a permutation of 0 to count - 1, because painting and hit testing work out
// positions from them, so inserting, deleting and moving renumber the other columns. A mouse press
// starts either a resize (tracking_) or a button press (pressed_) that may become a drag, and the
// release finishes it. The owner is asked through notifications before most changes, and a nonzero
// answer refuses them.
class Header : public Control {
public:
    using Control::Control;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        // Paint fills the whole client area itself, so erasing first would only add flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope paint(hwnd_, Font());
            if (paint.dc())
                Paint(paint.dc());
            return 0;
        }
        case WM_LBUTTONDOWN: {
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            int divider = -1;
            const int index = HitTest(p, divider);
            // The divider is tested before the column because its zone overlaps the columns on
            // both sides. It also reaches past the last column, where HitTest returns -1 but still
            // reports a divider.
            if (divider >= 0) {
                if (Notify(divider, HDN_BEGINTRACKW, nullptr))
                    return 0;
                tracking_ = divider;
                trackStart_ = p.x;
                // The width and the mouse position at the press are kept, and each move computes
                // from them. The edge therefore doesn't jump to the pointer when the press was a
                // few pixels off it.
                trackWidth_ = items_[static_cast<std::size_t>(divider)].width;
                SetCapture(hwnd_);
                return 0;
            }
            // Without HDS_BUTTONS a press on a column is ignored, so it leads to neither a click
            // nor a drag.
            if (index >= 0 && (Style() & HDS_BUTTONS)) {
                pressed_ = index;
                pressPoint_ = p;
                dragging_ = false;
                SetCapture(hwnd_);
                Redraw(false);
            }
            return 0;
        }
        case WM_MOUSEMOVE: {
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (tracking_ >= 0) {
                // With a width of 100, a press at x = 98 and the mouse now at 130, the new width
                // is 100 + 130 - 98 = 132. Dragging far to the left stops at 0.
                const int width = std::max(0, trackWidth_ + p.x - trackStart_);
                HDITEMW item{};
                item.mask = HDI_WIDTH;
                item.cxy = width;
                // HDS_FULLDRAG resizes the column while the mouse moves. Without it the owner just
                // gets HDN_TRACKW, and the width is set on release.
                if (!Notify(tracking_, HDN_TRACKW, &item) && (Style() & HDS_FULLDRAG))
                    SetWidth(tracking_, width);
                return 0;
            }
            if (pressed_ >= 0 && (Style() & HDS_DRAGDROP) && !dragging_ && std::abs(p.x - pressPoint_.x) > kDragThreshold) {
                // If the owner refuses the drag, dragging_ stays false and a release over the same
                // column still counts as a click.
                dragging_ = !Notify(pressed_, HDN_BEGINDRAG, nullptr);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // The state is copied and cleared before ReleaseCapture, since that call sends
            // WM_CAPTURECHANGED straight back here and the handler resets the same fields. The
            // rest of the release works on the copies.
            const int trackedItem = tracking_;
            const int pressedItem = pressed_;
            const bool dragging = dragging_;
            tracking_ = -1;
            pressed_ = -1;
            dragging_ = false;
            if (GetCapture() == hwnd_)
                ReleaseCapture();
            if (trackedItem >= 0) {
                const int index = trackedItem;
                const int width = std::max(0, trackWidth_ + p.x - trackStart_);
                HDITEMW item{};
                item.mask = HDI_WIDTH;
                item.cxy = width;
                if (!Notify(index, HDN_ENDTRACKW, &item))
                    SetWidth(index, width);
                return 0;
            }
            // The second press of a double click arrives as WM_LBUTTONDBLCLK and sets no pressed_,
            // so its release ends here and sends no further click.
            if (pressedItem < 0)
                return 0;
            const int index = pressedItem;
            Redraw(false);
            if (dragging) {
                int divider = -1;
                int target = HitTest(p, divider);
                // A drop outside the columns goes to an end: the first place when the pointer is
                // left of the header, otherwise the last.
                if (target < 0)
                    target = p.x < 0 ? OrderedIndex(0) : OrderedIndex(static_cast<int>(items_.size()) - 1);
                HDITEMW item{};
                item.mask = HDI_ORDER;
                // The dragged column takes over the order of the column it was dropped on, and
                // MoveToOrder shifts those in between.
                item.iOrder = items_[static_cast<std::size_t>(target)].order;
                if (!Notify(index, HDN_ENDDRAG, &item))
                    MoveToOrder(index, item.iOrder);
                return 0;
            }
            int divider = -1;
            // A click needs the release over the pressed column and away from any divider. Sliding
            // off before letting go cancels it.
            if (HitTest(p, divider) == index && divider < 0)
                Notify(index, HDN_ITEMCLICKW, nullptr);
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            int divider = -1;
            const int index = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, divider);
            if (divider >= 0)
                Notify(divider, HDN_DIVIDERDBLCLICKW, nullptr);
            else if (index >= 0)
                Notify(index, HDN_ITEMDBLCLICKW, nullptr);
            return 0;
        }
        case WM_RBUTTONUP:
            NotifySimple(NM_RCLICK);
            return 0;
        // Another window took the capture, or it was released, so an unfinished resize or press is
        // dropped and no end notification is sent for it.
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != hwnd_) {
                tracking_ = -1;
                pressed_ = -1;
                dragging_ = false;
                Redraw(false);
            }
            return 0;
        // The message carries no client position, so the pointer is looked up and converted to
        // test for a divider.
        case WM_SETCURSOR: {
            POINT p{};
            GetCursorPos(&p);
            ScreenToClient(hwnd_, &p);
            int divider = -1;
            HitTest(p, divider);
            if (divider >= 0) {
                SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                return TRUE;
            }
            return Default(message, wParam, lParam);
        }
        case HDM_GETITEMCOUNT:
            return static_cast<LRESULT>(items_.size());
        case HDM_INSERTITEMW: {
            auto* item = reinterpret_cast<const HDITEMW*>(lParam);
            if (!item)
                return -1;
            // An index beyond the end appends, and a negative one inserts at the front.
            const int index = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(items_.size()));
            // Opens a gap in the display order for the new column. With orders 0, 1, 2 and an
            // insert at 1, the others become 0, 2, 3 and the new column takes 1.
            for (auto& it : items_)
                if (it.order >= index)
                    ++it.order;
            Item it;
            it.order = index;
            Apply(it, *item);
            items_.insert(items_.begin() + index, it);
            Redraw();
            return index;
        }
        case HDM_DELETEITEM: {
            const int index = static_cast<int>(wParam);
            if (!Valid(index))
                return FALSE;
            const int order = items_[static_cast<std::size_t>(index)].order;
            items_.erase(items_.begin() + index);
            // Closes the gap the deleted column leaves in the display order. Removing order 1 from
            // 0, 1, 2 leaves 0, 1.
            for (auto& it : items_)
                if (it.order > order)
                    --it.order;
            Redraw();
            return TRUE;
        }
        case HDM_GETITEMW: {
            auto* item = reinterpret_cast<HDITEMW*>(lParam);
            if (!item || !Valid(static_cast<int>(wParam)))
                return FALSE;
            const Item& it = items_[wParam];
            if (item->mask & HDI_WIDTH)
                item->cxy = it.width;
            // The text is cut to fit and always terminated. With cchTextMax of 5, "Caption" comes
            // back as "Capt" and a zero.
            if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
                const std::size_t n = std::min<std::size_t>(it.text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
                std::copy_n(it.text.begin(), n, item->pszText);
                item->pszText[n] = 0;
            }
            if (item->mask & HDI_FORMAT)
                item->fmt = it.format;
            if (item->mask & HDI_LPARAM)
                item->lParam = it.param;
            if (item->mask & HDI_IMAGE)
                item->iImage = it.image;
            if (item->mask & HDI_ORDER)
                item->iOrder = it.order;
            if (item->mask & HDI_BITMAP)
                item->hbm = it.bitmap;
            return TRUE;
        }
        case HDM_SETITEMW: {
            auto* item = reinterpret_cast<const HDITEMW*>(lParam);
            const int index = static_cast<int>(wParam);
            if (!item || !Valid(index))
                return FALSE;
            // The owner is asked before anything is stored, so a refusal leaves the column
            // untouched. The const_cast is there because the notification's item pointer is not
            // const.
            if (Notify(index, HDN_ITEMCHANGINGW, const_cast<HDITEMW*>(item)))
                return FALSE;
            Apply(items_[static_cast<std::size_t>(index)], *item);
            Notify(index, HDN_ITEMCHANGEDW, const_cast<HDITEMW*>(item));
            Redraw();
            return TRUE;
        }
        case HDM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r || !Valid(static_cast<int>(wParam)))
                return FALSE;
            *r = ItemRect(static_cast<int>(wParam));
            return TRUE;
        }
        // Works out where the header goes without moving it. The caller gets a WINDOWPOS for the
        // strip at the top and a rectangle reduced to what remains. With a height of 21, a
        // rectangle from 0 to 200 becomes 21 to 200.
        case HDM_LAYOUT: {
            auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
            if (!layout || !layout->prc || !layout->pwpos)
                return FALSE;
            // A hidden header takes no height, so the caller's rectangle keeps its full size.
            const int height = (Style() & HDS_HIDDEN) ? 0 : Height();
            layout->pwpos->hwnd = hwnd_;
            layout->pwpos->hwndInsertAfter = nullptr;
            layout->pwpos->x = layout->prc->left;
            layout->pwpos->y = layout->prc->top;
            layout->pwpos->cx = layout->prc->right - layout->prc->left;
            layout->pwpos->cy = height;
            layout->pwpos->flags = 0;
            layout->prc->top += height;
            return TRUE;
        }
        case HDM_HITTEST: {
            auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
            if (!info)
                return -1;
            int divider = -1;
            const int index = HitTest(info->pt, divider);
            // On a divider the reported item is the column that the divider resizes, which may
            // differ from the column under the point.
            info->iItem = divider >= 0 ? divider : index;
            info->flags = divider >= 0 ? HHT_ONDIVIDER : index >= 0 ? HHT_ONHEADER : HHT_NOWHERE;
            return info->iItem;
        }
        case HDM_ORDERTOINDEX:
            return OrderedIndex(static_cast<int>(wParam));
        case HDM_GETORDERARRAY: {
            auto* out = reinterpret_cast<int*>(lParam);
            // wParam is the room in the caller's array and may exceed the column count. When
            // setting the order it must match the count exactly.
            if (!out || wParam < items_.size())
                return FALSE;
            for (std::size_t i = 0; i < items_.size(); ++i)
                out[i] = OrderedIndex(static_cast<int>(i));
            return TRUE;
        }
        case HDM_SETORDERARRAY: {
            auto* in = reinterpret_cast<const int*>(lParam);
            if (!in || wParam != items_.size())
                return FALSE;
            // The whole array is checked before any order is written, so an index that is out of
            // range or given twice leaves the old order intact.
            std::vector<int> seen(items_.size(), 0);
            for (std::size_t i = 0; i < items_.size(); ++i)
                if (in[i] < 0 || in[i] >= static_cast<int>(items_.size()) || seen[static_cast<std::size_t>(in[i])]++)
                    return FALSE;
            // The array lists column indexes from left to right. {2, 0, 1} gives column 2 order 0,
            // column 0 order 1 and column 1 order 2.
            for (std::size_t i = 0; i < items_.size(); ++i)
                items_[static_cast<std::size_t>(in[i])].order = static_cast<int>(i);
            Redraw();
            return TRUE;
        }
        // The previous list is handed back to the caller. The header just keeps the handle and
        // doesn't destroy either list.
        case HDM_SETIMAGELIST: {
            HIMAGELIST old = images_;
            images_ = reinterpret_cast<HIMAGELIST>(lParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case HDM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(images_);
        default:
            return Control::Handle(message, wParam, lParam);
        }
    }

private:
    struct Item {
        std::wstring text;
        int width = 0;
        int format = HDF_LEFT | HDF_STRING;
        LPARAM param = 0;
        int image = -1;
        int order = 0;
        HBITMAP bitmap = nullptr;
    };

    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(items_.size()); }
    int Height() const { return FontHeight(Font()) + 8; }

    // Copies the fields named in the mask and leaves the others alone, so a new column keeps the
    // defaults of Item for whatever the caller left out.
    static void Apply(Item& it, const HDITEMW& item)
    {
        if (item.mask & HDI_WIDTH)
            it.width = std::max(0, item.cxy);
        // LPSTR_TEXTCALLBACKW is a marker value and not a readable string, so copying from it
        // would crash. The old text stays in that case.
        if ((item.mask & HDI_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACKW)
            it.text = item.pszText;
        if (item.mask & HDI_FORMAT)
            it.format = item.fmt;
        if (item.mask & HDI_LPARAM)
            it.param = item.lParam;
        if (item.mask & HDI_IMAGE)
            it.image = item.iImage;
        if (item.mask & HDI_BITMAP)
            it.bitmap = item.hbm;
    }

    // Finds the column shown at a display position with a linear search. A position that no column
    // has is returned unchanged, so callers that index items_ with the result must pass a valid
    // one.
    int OrderedIndex(int order) const
    {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].order == order)
                return static_cast<int>(i);
        return order;
    }

    // A column starts where the widths of all columns with a lower order end. With widths 100, 50,
    // 80 and orders 2, 0, 1, column 0 starts at 130 and ends at 230.
    RECT ItemRect(int index) const
    {
        int x = 0;
        const int order = items_[static_cast<std::size_t>(index)].order;
        for (const auto& it : items_)
            if (it.order < order)
                x += it.width;
        return RECT{x, 0, x + items_[static_cast<std::size_t>(index)].width, ClientRect().bottom};
    }

    // The item under the point; `divider` gets the item whose right edge the point is on.
    int HitTest(POINT p, int& divider) const
    {
        divider = -1;
        const RECT c = ClientRect();
        if (p.y < 0 || p.y >= c.bottom)
            return -1;
        int found = -1;
        // Walks in display order without stopping at a match, so the last matching divider wins.
        // When a zero-width column follows one that ends at 100, both edges lie at 100 and the
        // hidden column is the one that gets dragged open.
        for (int order = 0; order < static_cast<int>(items_.size()); ++order) {
            const int index = OrderedIndex(order);
            const RECT r = ItemRect(index);
            if (std::abs(p.x - r.right) <= kDividerSlop && (p.x >= r.right - kDividerSlop))
                divider = index;
            if (p.x >= r.left && p.x < r.right)
                found = index;
        }
        return found;
    }

    // Resizes after a mouse action, with the same changing and changed notifications as
    // HDM_SETITEMW, so the owner can refuse here too.
    void SetWidth(int index, int width)
    {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = width;
        if (Notify(index, HDN_ITEMCHANGINGW, &item))
            return;
        items_[static_cast<std::size_t>(index)].width = width;
        Notify(index, HDN_ITEMCHANGEDW, &item);
        Redraw();
    }

    void MoveToOrder(int index, int order)
    {
        Item& moved = items_[static_cast<std::size_t>(index)];
        const int from = moved.order;
        for (auto& it : items_) {
            if (&it == &moved)
                continue;
            // The columns between the old and the new place move one step toward the gap. Moving
            // order 0 to 2 turns 1 and 2 into 0 and 1; moving order 3 to 1 turns 1 and 2 into 2
            // and 3.
            if (from < order && it.order > from && it.order <= order)
                --it.order;
            else if (from > order && it.order >= order && it.order < from)
                ++it.order;
        }
        moved.order = order;
        Redraw();
    }

    // Wraps the base class's Notify with the column's data. The result is the owner's answer,
    // which callers asking for permission read as a refusal when nonzero.
    LRESULT Notify(int index, UINT code, HDITEMW* item)
    {
        NMHEADERW nm{};
        nm.iItem = index;
        nm.iButton = 0;
        nm.pitem = item;
        return Control::Notify(nm.hdr, code);
    }

    void Paint(HDC dc)
    {
        const RECT c = ClientRect();
        FillSolid(dc, c, GetSysColor(COLOR_3DFACE));
        FillSolid(dc, RECT{c.left, c.bottom - 1, c.right, c.bottom}, GetSysColor(COLOR_3DSHADOW));
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const Item& it = items_[i];
            const RECT r = ItemRect(static_cast<int>(i));
            // A column of zero width has nothing to draw, and its separator would land on its
            // neighbour.
            if (r.right <= r.left)
                continue;
            const bool pressed = pressed_ == static_cast<int>(i);
            if (it.format & HDF_OWNERDRAW) {
                // The owner draws the column completely, and gets the column's index as itemID and
                // its param as itemData.
                DRAWITEMSTRUCT dis{ODT_HEADER, static_cast<UINT>(Id()), static_cast<UINT>(i), ODA_DRAWENTIRE,
                    pressed ? ODS_SELECTED : 0u, hwnd_, dc, r, static_cast<ULONG_PTR>(it.param)};
                if (Parent())
                    SendMessageW(Parent(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
                continue;
            }
            if (pressed)
                FillSolid(dc, r, GetSysColor(COLOR_3DSHADOW));
            FillSolid(dc, RECT{r.right - 1, r.top + 2, r.right, r.bottom - 2}, GetSysColor(COLOR_3DSHADOW));
            RECT text{r.left + 6, r.top, r.right - 6, r.bottom - 1};
            // The image goes first and pushes the text right by its width plus 3. A 16 pixel icon
            // in a header 21 high is drawn at y = (0 + 21 - 16) / 2 = 2.
            if (images_ && (it.format & HDF_IMAGE) && it.image >= 0) {
                int cx = 0, cy = 0;
                ImageList_GetIconSize(images_, &cx, &cy);
                ImageList_Draw(images_, it.image, dc, text.left, (r.top + r.bottom - cy) / 2, ILD_TRANSPARENT);
                text.left += cx + 3;
            }
            UINT align = DT_LEFT;
            // The alignment is a value within the format and not a single bit, so it is masked out
            // before comparing.
            if ((it.format & HDF_JUSTIFYMASK) == HDF_CENTER)
                align = DT_CENTER;
            else if ((it.format & HDF_JUSTIFYMASK) == HDF_RIGHT)
                align = DT_RIGHT;
            DrawTextIn(dc, it.text, text, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS,
                GetSysColor(COLOR_BTNTEXT));
        }
    }

    // Stored by column index, the number used in messages and notifications. The display place is
    // in Item::order.
    std::vector<Item> items_;
    HIMAGELIST images_ = nullptr;
    // Index of the column being resized, or -1 when there is none.
    int tracking_ = -1;
    int trackStart_ = 0;
    int trackWidth_ = 0;
    // Index of the column whose button is held down, or -1. Paint shades this column.
    int pressed_ = -1;
    POINT pressPoint_{};
    bool dragging_ = false;
};

} // namespace

// CS_DBLCLKS is required, since without it Windows sends no WM_LBUTTONDBLCLK and the double-click
// notifications would not occur.
void RegisterHeader()
{
    RegisterControlClass(WC_HEADER, &ControlProc<Header>, CS_DBLCLKS, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
