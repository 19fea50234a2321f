// Painting of list views: custom draw around each row and cell, owner-drawn rows, check boxes,
// images, selection and grid lines.

#include "controls/ListView.h"

#include <algorithm>

namespace vela::ui::controls {

// Draws the rows in view below the header and lets the parent step in through NM_CUSTOMDRAW. Paint
// fills the background, asks once for the whole list, then goes down from top_ and hands each row
// that needs drawing to PaintRow, with the flags and colours of the row's own notice. PaintRow
// either leaves the row to the parent (owner draw) or draws it cell by cell, asking again for each
// cell if the row's answer wanted that. A handler may delete rows or destroy the window, so both
// are checked after row and cell pre-paint notices, before the row is read again.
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
    // The answer steers the rest: CDRF_SKIPDEFAULT leaves just the filled background, with no
    // rows, grid lines or closing notice.
    const LRESULT pre = Notify(draw.nmcd.hdr, NM_CUSTOMDRAW);
    if (pre & CDRF_SKIPDEFAULT)
        return;
    const bool itemNotify = (pre & CDRF_NOTIFYITEMDRAW) != 0;

    const int rows = RowsPerPage() + 1;
    // The clip keeps rows, and whatever handlers draw through this DC, off the header strip.
    // SelectClipRgn works on a copy, so the region is still ours to delete.
    HRGN clip = CreateRectRgn(client.left, headerHeight, client.right, client.bottom);
    SelectClipRgn(dc, clip);
    for (int i = top_; i < std::min(Count(), top_ + rows); ++i) {
        const RECT row = RowRect(i);
        // Rows outside the update area are passed over without a notice. Bottom edges are
        // exclusive, so a row that merely touches the area is skipped too.
        if (row.bottom <= update.top || row.top >= update.bottom)
            continue;
        NMLVCUSTOMDRAW itemDraw{};
        itemDraw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        itemDraw.nmcd.hdc = dc;
        itemDraw.nmcd.rc = row;
        itemDraw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
        const UINT state = StateOf(i);
        itemDraw.nmcd.uItemState = ((state & LVIS_SELECTED) ? CDIS_SELECTED : 0) |
            ((state & LVIS_FOCUSED) && Focused() ? CDIS_FOCUS : 0);
        itemDraw.nmcd.lItemlParam = ParamOf(i);
        // Every row starts from the list's colours, so a colour set by the handler for one row
        // does not run on into the next.
        itemDraw.clrText = textColor_;
        itemDraw.clrTextBk = textBkColor_;
        LRESULT itemResult = CDRF_DODEFAULT;
        if (itemNotify) {
            itemResult = Notify(itemDraw.nmcd.hdr, NM_CUSTOMDRAW);
            // Leaving the loop, not the function, makes sure that the clip region is still
            // released.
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
            // The line takes the row's last pixel: with a header of 24 and rows of 20, the first
            // is at 24 + 20 - 1 = 43.
            const int y = headerHeight + (r + 1) * RowHeight() - 1;
            if (y < client.bottom && top_ + r < Count())
                FillSolid(dc, RECT{client.left, y, std::min<LONG>(client.right, TotalWidth() - scrollX_), y + 1}, grid);
        }
        // Column lines end with the last row when the rows do not fill the view.
        const int bottom = std::min<int>(client.bottom, headerHeight + (Count() - top_) * RowHeight());
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
            const RECT col = ColumnRect(c);
            FillSolid(dc, RECT{col.right - 1, headerHeight, col.right, std::max(bottom, headerHeight)}, grid);
        }
    }
    // The clip is lifted first, so that the closing notice can draw anywhere in the DC.
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    if (pre & CDRF_NOTIFYPOSTPAINT) {
        draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
        Notify(draw.nmcd.hdr, NM_CUSTOMDRAW);
    }
}

// Each cell starts from a copy of itemDraw: colours the handler chose for the row hold for all its
// cells, while those chosen for one cell stay there.
void ListView::PaintRow(HDC dc, int index, DWORD itemResult, const NMLVCUSTOMDRAW& itemDraw, bool custom)
{
    const UINT state = StateOf(index);
    const RECT row = RowRect(index);
    const bool selected = (state & LVIS_SELECTED) != 0;
    // Without the focus a selection shows only under LVS_SHOWSELALWAYS, and then in the face
    // colour instead of the highlight colour.
    const bool showSelection = selected && (Focused() || (Style() & LVS_SHOWSELALWAYS));
    const bool activeSelection = selected && Focused();
    // An owner-drawn row belongs wholly to the parent: no cells, check box or focus frame are
    // drawn here.
    if (Style() & LVS_OWNERDRAWFIXED) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTVIEW;
        dis.CtlID = static_cast<UINT>(Id());
        dis.itemID = static_cast<UINT>(index);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (selected ? ODS_SELECTED : 0) | ((state & LVIS_FOCUSED) && Focused() ? ODS_FOCUS : 0) |
                        (Enabled() ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd_;
        dis.hDC = dc;
        dis.rcItem = row;
        dis.itemData = static_cast<ULONG_PTR>(ParamOf(index));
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
        // Selection colours win over those a handler set.
        if (highlightCell) {
            textColor = selText;
            cellBack = selBack;
        }
        RECT textRect = cell;
        if (c == 0) {
            textRect = SubItemRect(index, 0, LVIR_LABEL);
            const RECT icon = SubItemRect(index, 0, LVIR_ICON);
            // The state image number sits in the bits from 12 up and counts from 1: 0x2000 gives
            // 2, which is image 1 of the list. Zero means none.
            const UINT stateImage = (state & LVIS_STATEIMAGEMASK) >> 12;
            if (stateImages_ && stateImage > 0) {
                int cx = 0, cy = 0;
                ImageList_GetIconSize(stateImages_, &cx, &cy);
                ImageList_Draw(stateImages_, static_cast<int>(stateImage) - 1, dc, icon.left - StateIconWidth(),
                    (row.top + row.bottom - cy) / 2, ILD_TRANSPARENT);
            } else if ((exStyle_ & LVS_EX_CHECKBOXES) && stateImage > 0) {
                // Boxes are drawn only when no state image list is set. In a row from 24 to 44 the
                // box top is (24 + 44 - 13) / 2 = 27.
                RECT box{icon.left - StateIconWidth() + 2, (row.top + row.bottom - kCheckSize) / 2, 0, 0};
                box.right = box.left + kCheckSize;
                box.bottom = box.top + kCheckSize;
                DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (stateImage == 2 ? DFCS_CHECKED : 0));
            }
            const int image = smallImages_ ? ImageOf(index, 0) : -1;
            if (image >= 0) {
                int cx = 0, cy = 0;
                ImageList_GetIconSize(smallImages_, &cx, &cy);
                ImageList_Draw(smallImages_, image, dc, icon.left, (row.top + row.bottom - cy) / 2,
                               ILD_TRANSPARENT | (highlightCell ? ILD_SELECTED : 0));
            }
            // Without full row select the highlight hugs the text: a text of 50 pixels gives 50 +
            // 2 * 6 = 62, but no more than the label's width.
            if (!fullRow && showSelection) {
                const std::wstring text = TextOf(index, subItem);
                const int width = std::min<int>(MeasureText(Font(), text) + 2 * kCellPad, textRect.right - textRect.left);
                textRect.right = textRect.left + width;
            }
        }
        const RECT fill = (c == 0 && !fullRow) ? textRect : (c == 0 ? RECT{SubItemRect(index, 0, LVIR_ICON).left, cell.top, cell.right, cell.bottom} : cell);
        if (cellBack != CLR_NONE && cellBack != CLR_DEFAULT)
            FillSolid(dc, highlightCell ? fill : (c == 0 ? textRect : cell), cellBack);
        if (highlightCell && fullRow && c == 0)
            FillSolid(dc, fill, selBack);
        // A sub-item's image goes on top of its cell's background, never under it.
        if (c != 0 && (exStyle_ & LVS_EX_SUBITEMIMAGES) && smallImages_) {
            const int image = ImageOf(index, subItem);
            if (image >= 0) {
                int cx = 0, cy = 0;
                ImageList_GetIconSize(smallImages_, &cx, &cy);
                ImageList_Draw(smallImages_, image, dc, cell.left + 2, (row.top + row.bottom - cy) / 2,
                               ILD_TRANSPARENT);
                // The text moves past the image: with the cell at 100 and an image 16 wide, the
                // image is at 102, the text area starts at 118 and the padding puts the text at
                // 124.
                textRect.left += cx + 2;
            }
        }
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
    // The focus frame comes last, since DrawFocusRect inverts the pixels it finds and later
    // drawing would cover it.
    if ((state & LVIS_FOCUSED) && Focused()) {
        RECT focus = fullRow ? RECT{SubItemRect(index, 0, LVIR_ICON).left, row.top, row.right, row.bottom}
                             : SubItemRect(index, 0, LVIR_LABEL);
        DrawFocusRect(dc, &focus);
    }
}

} // namespace vela::ui::controls
