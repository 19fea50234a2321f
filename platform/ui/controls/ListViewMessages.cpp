// The messages of list views that read and change their items and columns.

#include "controls/ListView.h"

#include "win/Text.h"

#include <algorithm>

namespace vela::ui::controls {

// The list's own messages: items, states, geometry, colours and sorting.
LRESULT ListView::HandleListMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Each case answers its message by itself. One that matches nothing here goes on to
    // HandleColumnMessage, and from there to Control::Handle, so a new message needs a case in one
    // of the two switches.
    switch (message) {
    case LVM_GETBKCOLOR: return static_cast<LRESULT>(bkColor_);
    case LVM_SETBKCOLOR: bkColor_ = static_cast<COLORREF>(lParam); Redraw(false); return TRUE;
    case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(textColor_);
    case LVM_SETTEXTCOLOR: textColor_ = static_cast<COLORREF>(lParam); Redraw(false); return TRUE;
    case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(textBkColor_);
    case LVM_SETTEXTBKCOLOR: textBkColor_ = static_cast<COLORREF>(lParam); Redraw(false); return TRUE;
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == LVSIL_SMALL ? smallImages_ : wParam == LVSIL_STATE ? stateImages_ : normalImages_);
    // The former list goes back to the caller and is not destroyed here. Any wParam other than
    // LVSIL_SMALL or LVSIL_STATE picks the normal images, as in LVM_GETIMAGELIST.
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
        // A list with rows of its own grows as they are inserted: the count is only a hint there.
        if (ownerData_)
            SetItemCount(static_cast<int>(wParam));
        return TRUE;
    case LVM_INSERTITEMW: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        return item ? InsertItem(*item) : -1;
    }
    case LVM_SETITEMW: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        // Rows are not created by this message: an index outside the list is refused before
        // anything is written.
        if (!item || !Valid(item->iItem) || item->iSubItem < 0)
            return FALSE;
        SetItemFields(item->iItem, *item);
        // State belongs to the row, not to a cell, so it is taken only with sub-item 0. It goes
        // through SetState, limited to the bits in stateMask, and its result does not change the
        // answer.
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
        if (!item || !Valid(index) || item->iSubItem < 0 || ownerData_)
            return FALSE;
        // This message uses only the sub-item and the text. The mask is forced on a copy, so
        // whatever the caller left in the other fields is not applied, and the caller's structure
        // stays as it was.
        LVITEMW copy = *item;
        copy.mask = LVIF_TEXT;
        SetItemFields(index, copy);
        Redraw(false);
        return TRUE;
    }
    case LVM_GETITEMTEXTW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        const int index = static_cast<int>(wParam);
        // Refusing a size of zero or less also keeps cchTextMax - 1 below from turning into a huge
        // unsigned count.
        if (!item || !Valid(index) || !item->pszText || item->cchTextMax <= 0)
            return 0;
        const std::wstring text = TextOf(index, item->iSubItem);
        // One place is kept for the terminator: with cchTextMax 4, "Hello" is copied as "Hel" and
        // 3 is returned.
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
        // Index -1 means all rows. The answer is then TRUE whatever the single SetState calls
        // return, and the selection mark stays where it is.
        if (index == -1) {
            for (int i = 0; i < Count(); ++i)
                SetState(i, item->state, item->stateMask);
            return TRUE;
        }
        // The mark moves only when the selected bit is both in the mask and set: clearing a
        // selection, or changing just the focus, leaves it.
        if ((item->stateMask & LVIS_SELECTED) && (item->state & LVIS_SELECTED))
            selectionMark_ = index;
        return SetState(index, item->state, item->stateMask) ? TRUE : FALSE;
    }
    // Valid comes first because StateOf indexes items_ without a check of its own.
    case LVM_GETITEMSTATE:
        return Valid(static_cast<int>(wParam))
                   ? static_cast<LRESULT>(StateOf(static_cast<int>(wParam)) & static_cast<UINT>(lParam))
                   : 0;
    case LVM_DELETEITEM:
        return DeleteItem(static_cast<int>(wParam)) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS:
        DeleteAll();
        return TRUE;
    case LVM_GETNEXTITEM: {
        const UINT flags = static_cast<UINT>(LOWORD(lParam));
        const int start = static_cast<int>(wParam);
        // This flag is answered by position alone, whatever the other flags say: row 5 gives 4,
        // and row 0 gives -1.
        if (flags & LVNI_ABOVE)
            return start > 0 ? start - 1 : -1;
        // The search begins after the start row, so -1 begins at row 0, and passing the last
        // result back in walks on without repeating it. With both flags a row must be selected and
        // focused; with neither, the next row is returned.
        for (int i = start + 1; i < Count(); ++i) {
            const UINT state = StateOf(i);
            if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED))
                continue;
            if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED))
                continue;
            return i;
        }
        return -1;
    }
    // No running count is kept, so the cost grows with the number of rows. Rows of an owner-data
    // list beyond rowStates_ count by rowStateUnset_.
    case LVM_GETSELECTEDCOUNT: {
        LRESULT selected = 0;
        for (int i = 0; i < Count(); ++i)
            selected += (StateOf(i) & LVIS_SELECTED) ? 1 : 0;
        return selected;
    }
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
        // The rectangle is input as well as output: top holds the sub-item and left the part
        // wanted. Both are read before the result overwrites them.
        const int subItem = r->top;
        const int code = r->left;
        int column = -1;
        // The caller names a sub-item, not a column, and the two can differ. If several columns
        // show the same sub-item, the last one is taken.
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
        // A row's position is the top left corner of its icon area in the first column, not of the
        // row itself, so check boxes lie to the left of it.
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
        // Vertical scrolling goes by whole rows, so dy in pixels is rounded away from zero. With
        // rows of 20, a dy of 25 gives (25 + 19) / 20 = 2 rows, -25 gives -2, and even 1 moves a
        // full row. The horizontal distance stays in pixels.
        if (dy)
            SetTop(top_ + (dy >= 0 ? (dy + RowHeight() - 1) / RowHeight() : -((-dy + RowHeight() - 1) / RowHeight())));
        return TRUE;
    }
    case LVM_REDRAWITEMS: {
        // Only the rows in view are drawn again: a row scrolled away costs nothing.
        const int first = std::max(static_cast<int>(wParam), top_);
        // The limit top_ + RowsPerPage() includes one row past a full page, which may be partly in
        // view. In an empty list Count() - 1 is -1, so first is greater than last and nothing is
        // invalidated.
        const int last = std::min(static_cast<int>(lParam), std::min(Count() - 1, top_ + RowsPerPage()));
        if (first <= last) {
            const RECT client = ClientRect();
            RECT rows{client.left, RowRect(first).top, client.right, RowRect(last).bottom};
            InvalidateRect(hwnd_, &rows, FALSE);
        }
        return TRUE;
    }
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
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = exStyle_;
        // A zero mask means that all styles are replaced; otherwise the bits outside it are kept.
        // With style 0x21, mask 0x20 and value 0, the result is 0x01.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        exStyle_ = (exStyle_ & ~mask) | (static_cast<DWORD>(lParam) & mask);
        // Turning check boxes on gives an unchecked image to rows without a state image, since
        // PaintRow draws no box for image 0. Rows that already have an image keep it, so a check
        // set earlier survives.
        if ((exStyle_ & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES)) {
            // With owner data only the stored states are walked. Every index is then below
            // rowStates_.size(), so StateAt does not grow the vector to the full row count.
            const int kept = ownerData_ ? static_cast<int>(rowStates_.size()) : Count();
            for (int i = 0; i < kept; ++i)
                if (!(StateOf(i) & LVIS_STATEIMAGEMASK))
                    StateAt(i) |= CheckedImage(false);
            // This covers the owner-data rows with no stored state, and those StateAt adds later,
            // without touching them one by one.
            if (!(rowStateUnset_ & LVIS_STATEIMAGEMASK))
                rowStateUnset_ |= CheckedImage(false);
        }
        // Columns are dragged in the header window, so the list's style is carried over to it. The
        // header's other style bits are read first and kept.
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
        // The owner of an owner-data list sorts its own rows.
        if (!compare || ownerData_)
            return FALSE;
        // Each item is paired with its index before the sort, as the comparison may need that
        // index after the items have changed places.
        std::vector<std::pair<Item, int>> keyed;
        keyed.reserve(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i)
            keyed.emplace_back(std::move(items_[i]), static_cast<int>(i));
        const LPARAM sortParam = static_cast<LPARAM>(wParam);
        // LVM_SORTITEMS hands the callback the two rows' param values; LVM_SORTITEMSEX hands it
        // their indices from before the sort.
        const bool byIndex = message == LVM_SORTITEMSEX;
        // Only a negative result puts a before b. Rows that compare equal keep their order, so
        // sorting by one column and then by another leaves the first order within ties.
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            const LPARAM x = byIndex ? a.second : a.first.param;
            const LPARAM y = byIndex ? b.second : b.first.param;
            return compare(x, y, sortParam) < 0;
        });
        // Whole items are put back, so texts, images, param and state, including selection and
        // checks, travel with their row.
        for (std::size_t i = 0; i < items_.size(); ++i)
            items_[i] = std::move(keyed[i].first);
        Redraw(false);
        return TRUE;
    }
    case LVM_FINDITEMW: {
        auto* find = reinterpret_cast<const LVFINDINFOW*>(lParam);
        if (!find || ownerData_)
            return -1;
        const int start = static_cast<int>(wParam);
        // The start row itself is tested last, and only when wrapping. With 5 rows and start 3,
        // LVFI_WRAP tries 4, 0, 1, 2, 3; without it only row 4 is tried. A start of -1 begins at
        // row 0.
        for (int n = 0; n < Count(); ++n) {
            const int i = start + 1 + n;
            if (i >= Count() && !(find->flags & LVFI_WRAP))
                break;
            const int index = i % std::max(1, Count());
            const Item& it = items_[static_cast<std::size_t>(index)];
            // A search by param takes precedence: when this flag is set, text is not compared at
            // all.
            if (find->flags & LVFI_PARAM) {
                if (it.param == find->lParam)
                    return index;
                continue;
            }
            if (!(find->flags & (LVFI_STRING | LVFI_PARTIAL)) || !find->psz)
                continue;
            // Only the text of sub-item 0 is searched. A row without one counts as having an empty
            // text.
            const SubItem* s = SubOf(it, 0);
            const std::wstring text = s ? s->Text() : L"";
            const std::size_t n2 = wcslen(find->psz);
            // Case is ignored both ways. A partial search compares just the first n2 characters,
            // so "re" finds "Report"; a full one needs the whole text to match.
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
        return HandleColumnMessage(message, wParam, lParam);
    }
}

// Columns, kept in the header control with their formats and sub-items here.
LRESULT ListView::HandleColumnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LVM_INSERTCOLUMNW: {
        auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (!col)
            return -1;
        // An index past the end appends: with 3 columns, 9 becomes 3. The clamped index is used
        // for the header, for columns_ and as the result.
        const int index = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(columns_.size()));
        HDITEMW item{};
        item.mask = HDI_WIDTH | HDI_FORMAT;
        item.cxy = (col->mask & LVCF_WIDTH) ? col->cx : 0;
        // The left, right and centre values are the same in LVCFMT and HDF, so the masked bits can
        // be passed straight on. The full format is kept in columns_.
        item.fmt = HDF_STRING | ((col->mask & LVCF_FMT) ? (col->fmt & LVCFMT_JUSTIFYMASK) : 0);
        if ((col->mask & LVCF_TEXT) && col->pszText) {
            item.mask |= HDI_TEXT;
            item.pszText = col->pszText;
        }
        // The header goes first: if it refuses, columns_ is still unchanged and the two keep the
        // same number of entries.
        if (SendMessageW(header_, HDM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) < 0)
            return -1;
        // The known total grows by the width the header really gave, for example 300 + 80 = 380.
        // An unknown total (-1) must stay unknown, or the sum would be short of the other columns.
        if (totalWidth_ >= 0) {
            RECT added{};
            SendMessageW(header_, HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&added));
            totalWidth_ += added.right - added.left;
        }
        Column c;
        c.format = (col->mask & LVCF_FMT) ? col->fmt : LVCFMT_LEFT;
        // Without a sub-item from the caller, the column shows the one numbered like its position.
        c.subItem = (col->mask & LVCF_SUBITEM) ? col->iSubItem : index;
        // columns_[i] must describe header item i, so the entry goes in at the same index the
        // header used.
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
            // Text is requested only when the caller wants it, because the header is handed the
            // caller's own buffer to fill.
            item.mask = HDI_WIDTH | HDI_ORDER | ((col->mask & LVCF_TEXT) ? HDI_TEXT : 0);
            item.pszText = col->pszText;
            item.cchTextMax = col->cchTextMax;
            SendMessageW(header_, HDM_GETITEMW, wParam, reinterpret_cast<LPARAM>(&item));
            if (col->mask & LVCF_WIDTH)
                col->cx = item.cxy;
            // Format and sub-item come from columns_: the header was given only the alignment and
            // knows nothing of sub-items.
            if (col->mask & LVCF_FMT)
                col->fmt = columns_[static_cast<std::size_t>(index)].format;
            if (col->mask & LVCF_SUBITEM)
                col->iSubItem = columns_[static_cast<std::size_t>(index)].subItem;
            if (col->mask & LVCF_ORDER)
                col->iOrder = item.iOrder;
            return TRUE;
        }
        // The mask gathers just the fields the caller set, so the header leaves the column's other
        // properties alone.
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
        // The total must be forgotten before Layout and UpdateScrollBars, which would otherwise
        // work with the deleted column's width.
        totalWidth_ = -1;
        // Only the column goes. The rows keep their sub-items, and the remaining columns keep
        // their subItem numbers, so they still show the same data.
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
        // The width is a signed 16-bit value: 0xFFFF must become -1 (LVSCW_AUTOSIZE) and 0xFFFE -2
        // (LVSCW_AUTOSIZE_USEHEADER) to be recognised. Other negative widths end up as 0 below.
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
        // The display order lives in the header alone. columns_ stays in index order, so there is
        // nothing to rearrange here.
        const LRESULT r = SendMessageW(header_, HDM_SETORDERARRAY, wParam, lParam);
        Redraw();
        return r;
    }
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

} // namespace vela::ui::controls
