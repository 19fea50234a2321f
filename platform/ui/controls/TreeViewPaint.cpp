// Painting of tree views: lines, buttons, check boxes, images and labels of the rows on the page,
// with custom draw around each row.

#include "controls/TreeView.h"

#include <algorithm>

namespace vela::ui::controls {

// Draws the page from top_ downwards, one shown node per row, and lets the parent take part
// through NM_CUSTOMDRAW before and after the page and its rows. Within a row, x moves right past
// the state image and the item image to the label, after lines and button are drawn to the left of
// it. The parent's first answer decides whether anything is drawn and which later notifications
// are sent. The widths of the labels met on the way give the horizontal extent for the scroll
// bars.
void TreeView::Paint(HDC dc, const RECT& update)
{
    const RECT client = ClientRect();
    FillSolid(dc, client, back_);
    NMTVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    draw.nmcd.hdc = dc;
    draw.nmcd.rc = client;
    const LRESULT pre = Notify(draw.nmcd.hdr, NM_CUSTOMDRAW);
    if (pre & CDRF_SKIPDEFAULT)
        return;
    const int h = RowHeight();
    const COLORREF lineColor = line_ == CLR_DEFAULT ? GetSysColor(COLOR_3DSHADOW) : line_;
    const bool lines = (Style() & TVS_HASLINES) != 0;
    const bool buttons = (Style() & TVS_HASBUTTONS) != 0;
    int widest = 0;
    int row = 0;
    for (TreeNode* node = top_; node && row * h < client.bottom; node = model_.NextShown(node), ++row) {
        const int y = row * h;
        // Skipped rows still count through the loop's increment, so positions stay right. With a
        // height of 20 and an update from 40 to 60, row 1 ends at 40 and row 3 starts at 60, so
        // only row 2 is drawn.
        if (y + h <= update.top || y >= update.bottom)
            continue;
        const int left = ItemLeft(node);
        const int mid = y + h / 2;
        const bool rooted = node->level > 0 || LinesAtRoot();
        // Connecting lines: the item's own elbow and the verticals of its ancestors that go on.
        if (lines && rooted) {
            const int cx = left - indent_ / 2;
            for (int x = cx + 1; x < left; x += 2)
                FillSolid(dc, RECT{x, mid, x + 1, mid + 1}, lineColor);
            // Only the first top-level item has nothing above it, so its vertical starts at the
            // middle of the row.
            const bool above = node->prev || node->parent != model_.Root();
            const int from = above ? y : mid;
            const int to = TreeModel::HasNext(node) ? y + h : mid + 1;
            // Dots sit at even distances from the row's top, in step with the ancestors'
            // verticals: a start at offset 9 moves to 10.
            for (int yy = from + ((from - y) & 1); yy < to; yy += 2)
                FillSolid(dc, RECT{cx, yy, cx + 1, yy + 1}, lineColor);
            int level = node->level - 1;
            for (TreeNode* p = node->parent; p && p != model_.Root(); p = p->parent, --level) {
                // An ancestor without a later sibling has already ended its vertical at its own
                // elbow.
                if (!TreeModel::HasNext(p) || (level < 0 && !LinesAtRoot()))
                    continue;
                const int px = ItemLeft(p) - indent_ / 2;
                if (!LinesAtRoot() && p->level == 0)
                    continue;
                for (int yy = y; yy < y + h; yy += 2)
                    FillSolid(dc, RECT{px, yy, px + 1, yy + 1}, lineColor);
            }
        }
        if (buttons && rooted && HasChildren(node)) {
            const int cx = left - indent_ / 2;
            // Nine pixels square around the crossing of the lines, and filled first so that they
            // do not run through the sign.
            RECT box{cx - 4, mid - 4, cx + 5, mid + 5};
            FillSolid(dc, box, back_);
            FrameSolid(dc, box, GetSysColor(COLOR_3DSHADOW));
            FillSolid(dc, RECT{cx - 2, mid, cx + 3, mid + 1}, GetSysColor(COLOR_WINDOWTEXT));
            // The upright stroke turns the minus into a plus while the item is closed.
            if (!(node->state & TVIS_EXPANDED))
                FillSolid(dc, RECT{cx, mid - 2, cx + 1, mid + 3}, GetSysColor(COLOR_WINDOWTEXT));
        }
        int x = left;
        // The index is held in bits 12 to 15: 0x2000 gives 2, which is the ticked box below, and 0
        // means no image.
        const UINT stateImage = (node->state & TVIS_STATEIMAGEMASK) >> 12;
        if (stateImages_ && stateImage > 0) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(stateImages_, &cx, &cy);
            ImageList_Draw(stateImages_, static_cast<int>(stateImage), dc, x, y + (h - cy) / 2, ILD_TRANSPARENT);
        } else if ((Style() & TVS_CHECKBOXES) && stateImage > 0) {
            RECT box{x + 1, y + (h - kCheckSize) / 2, x + 1 + kCheckSize, y + (h - kCheckSize) / 2 + kCheckSize};
            DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (stateImage == 2 ? DFCS_CHECKED : 0));
        }
        // Added even when this row has no state image, which keeps the labels of one level
        // aligned.
        x += StateWidth();
        const bool selected = node == caret_ && (Focused() || (Style() & TVS_SHOWSELALWAYS));
        // While there is a drop target it takes the highlight, and the caret's row falls back to
        // the plain selected colours.
        const bool hilite = node == dropHilite_ || (node == caret_ && Focused() && !dropHilite_);
        if (images_) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(images_, &cx, &cy);
            const int image = node == caret_ ? node->selectedImage : node->image;
            if (image >= 0)
                ImageList_Draw(images_, image, dc, x, y + (h - cy) / 2, ILD_TRANSPARENT);
            x += ImageWidth();
        }
        NMTVCUSTOMDRAW itemDraw{};
        itemDraw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        itemDraw.nmcd.hdc = dc;
        itemDraw.nmcd.rc = RECT{0, y, client.right, y + h};
        itemDraw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(node->id);
        itemDraw.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | (node == caret_ && Focused() ? CDIS_FOCUS : 0);
        itemDraw.nmcd.lItemlParam = node->param;
        itemDraw.iLevel = node->level;
        // A selection kept while the tree has no focus reads as the button face's text, whatever
        // colours the tree has: a light text on a dark tree would vanish on the grey.
        itemDraw.clrText = hilite ? GetSysColor(COLOR_HIGHLIGHTTEXT) : selected ? GetSysColor(COLOR_BTNTEXT) : text_;
        itemDraw.clrTextBk = hilite ? GetSysColor(COLOR_HIGHLIGHT) : selected ? GetSysColor(COLOR_3DFACE) : back_;
        LRESULT itemResult = CDRF_DODEFAULT;
        // The parent may change the colours in itemDraw, which is why the label is drawn from that
        // structure afterwards.
        if (pre & CDRF_NOTIFYITEMDRAW) {
            itemResult = Notify(itemDraw.nmcd.hdr, NM_CUSTOMDRAW);
            // The handler can destroy the tree or delete this node, and the loop would go on from
            // it.
            if (!IsWindow(hwnd_) || !model_.Find(TreeModel::Handle(node)))
                return;
        }
        const std::wstring text = TextOf(node);
        SIZE extent{};
        GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        const int width = extent.cx + 4;
        // Adding the scroll offset turns a place on the page into one in the content: x 100,
        // offset 30 and width 50 give 180. It is measured before the skip below, so rows drawn by
        // the parent count too.
        widest = std::max(widest, x + scrollX_ + width);
        if (itemResult & CDRF_SKIPDEFAULT)
            continue;
        RECT label{x, y, x + width, y + h};
        if ((Style() & TVS_FULLROWSELECT) && (selected || hilite))
            label.right = client.right;
        if (itemDraw.clrTextBk != back_)
            FillSolid(dc, label, itemDraw.clrTextBk);
        HGDIOBJ oldFont = nullptr;
        if (node->state & TVIS_BOLD) {
            LOGFONTW lf{};
            GetObject(Font(), sizeof lf, &lf);
            lf.lfWeight = FW_BOLD;
            // Made from the tree's font on first need and kept for later rows and paints.
            boldFont_ = boldFont_ ? boldFont_ : CreateFontIndirect(&lf);
            oldFont = SelectObject(dc, boldFont_);
        }
        RECT textRect{x + 2, y, label.right, y + h};
        DrawTextIn(dc, text, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, itemDraw.clrText);
        if (oldFont)
            SelectObject(dc, oldFont);
        if (node == caret_ && Focused())
            DrawFocusRect(dc, &label);
        if (itemResult & CDRF_NOTIFYPOSTPAINT) {
            itemDraw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            Notify(itemDraw.nmcd.hdr, NM_CUSTOMDRAW);
        }
    }
    // The horizontal extent is that of the rows on the page, so it costs nothing per item.
    if (update.top <= 0 && update.bottom >= client.bottom)
        widest_ = widest;
    // Runs after the extent is stored. A partial repaint measures only some rows and so leaves
    // widest_ as it was.
    UpdateScrollBars();
    if (pre & CDRF_NOTIFYPOSTPAINT) {
        draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
        Notify(draw.nmcd.hdr, NM_CUSTOMDRAW);
    }
}

} // namespace vela::ui::controls
