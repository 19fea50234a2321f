// The tree view's items, expansion, selection, scrolling, hit tests and keyboard.

#include "controls/TreeView.h"

#include "controls/ScrollBars.h"
#include "win/Dialogs.h"

#include <algorithm>

namespace vela::ui::controls {

namespace {

// The text an item brings: none for a text asked for later (a callback) or an item without one.
std::wstring_view ItemText(const TVITEMW& in)
{
    // LPSTR_TEXTCALLBACKW is a marker value, not a readable string, so it is ruled out before a
    // view is built, which would read up to the terminator. The view borrows the caller's buffer
    // and must not outlive the call.
    const bool callback = (in.mask & TVIF_TEXT) && in.pszText == LPSTR_TEXTCALLBACKW;
    return (in.mask & TVIF_TEXT) && in.pszText && !callback ? std::wstring_view(in.pszText) : std::wstring_view();
}

}  // namespace

// A height in itemHeight_ wins outright; otherwise the tallest need decides. With a font height of
// 15 the text asks for 18, icons of 16 for 17 and the check box for 16, so rows are 18 high; icons
// of 24 raise them to 25.
int TreeView::RowHeight() const
{
    if (itemHeight_ > 0)
        return itemHeight_;
    int h = FontHeight(Font()) + 3;
    if (images_) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(images_, &cx, &cy);
        h = std::max(h, cy + 1);
    }
    if (Style() & TVS_CHECKBOXES)
        h = std::max(h, kCheckSize + 3);
    return h;
}

// A state image list takes the place of the built-in check boxes. With neither, the column is 0
// wide and HitTest cannot land in it.
int TreeView::StateWidth() const
{
    if (stateImages_) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(stateImages_, &cx, &cy);
        return cx;
    }
    return (Style() & TVS_CHECKBOXES) ? kCheckSize + 3 : 0;
}

// The gap of 3 after the icon counts as part of it, so HitTest reports the icon there too: an icon
// of 16 gives a column of 19.
int TreeView::ImageWidth() const
{
    if (!images_)
        return 0;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images_, &cx, &cy);
    return cx + 3;
}

// A negative result means not on the page, either hidden in a closed branch (-1) or above the
// first row: with the top at row 10, row 7 gives -3. There is no upper limit, so a caller must
// compare with Rows() itself.
int TreeView::RowOnPage(const TreeNode* node) const
{
    if (!model_.IsShown(node))
        return -1;
    return model_.RowOf(node) - TopRow();
}

void TreeView::RedrawRow(const TreeNode* node)
{
    const int row = RowOnPage(node);
    // Rows() counts whole rows only, so a row equal to it may still be partly in view. At a client
    // height of 100 and rows of 18, Rows() is 5 and row 5 covers 90 to 108.
    if (row < 0 || row > Rows())
        return;
    const RECT rect{0, row * RowHeight(), ClientRect().right, (row + 1) * RowHeight()};
    InvalidateRect(hwnd_, &rect, FALSE);
}

RECT TreeView::LabelRect(const TreeNode* node, int row) const
{
    const int x = ItemLeft(node) + StateWidth() + ImageWidth();
    // A text the parent supplies on request is not fetched here; eight wide letters stand for it.
    // The rectangle of such an item is therefore an estimate, and hit tests and tips use the same
    // one.
    const int width =
        MeasureText(Font(), node->textCallback ? std::wstring(L"WWWWWWWW") : std::wstring(TreeModel::Text(node))) + 4;
    return RECT{x, row * RowHeight(), x + width, (row + 1) * RowHeight()};
}

std::wstring TreeView::TextOf(TreeNode* node)
{
    if (!node->textCallback)
        return std::wstring(TreeModel::Text(node));
    // The parent may fill the buffer or point pszText at a string of its own. Either way the text
    // is copied before returning, and nothing is stored in the node, so each call asks again.
    NMTVDISPINFOW info{};
    wchar_t buffer[260]{};
    info.item.mask = TVIF_TEXT;
    info.item.hItem = TreeModel::Handle(node);
    info.item.pszText = buffer;
    info.item.cchTextMax = 260;
    info.item.lParam = node->param;
    info.item.state = node->state;
    Notify(info.hdr, TVN_GETDISPINFOW);
    if (!info.item.pszText || info.item.pszText == LPSTR_TEXTCALLBACKW)
        return {};
    // The length is capped at the buffer's 260 characters, so a text that fills it without a
    // terminator is not read past its end.
    return std::wstring(info.item.pszText, wcsnlen(info.item.pszText, 260));
}

void TreeView::FillItem(const TreeNode* node, TVITEMW& item, UINT mask)
{
    item.mask = mask | TVIF_HANDLE;
    item.hItem = TreeModel::Handle(node);
    // A null node stands for a side that a notice does not have; its other fields keep the zeros
    // NotifyTree started with.
    if (!node)
        return;
    item.state = node->state;
    item.stateMask = 0xFFFF;
    item.lParam = node->param;
    item.iImage = node->image;
    item.iSelectedImage = node->selectedImage;
    item.cChildren = HasChildren(node) ? 1 : 0;
}

// The result is the parent's answer. Expand and Select take a nonzero one to their "about to
// change" notices as a refusal; for the notices sent afterwards it is ignored.
LRESULT TreeView::NotifyTree(UINT code, UINT action, TreeNode* oldNode, TreeNode* newNode, POINT at)
{
    NMTREEVIEWW nm{};
    nm.action = action;
    FillItem(oldNode, nm.itemOld, TVIF_STATE | TVIF_PARAM);
    FillItem(newNode, nm.itemNew, TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN);
    nm.ptDrag = at;
    return Notify(nm.hdr, code);
}

TreeNode* TreeView::Insert(const TVINSERTSTRUCTW& insert)
{
    TreeNode* parent = nullptr;
    // No parent and TVI_ROOT both mean the top level. A handle the model does not know is refused
    // instead of falling back to the top level.
    if (insert.hParent && insert.hParent != TVI_ROOT) {
        parent = model_.Find(insert.hParent);
        if (!parent)
            return nullptr;
    }
    TreeNode* node = Insert(parent, insert.hInsertAfter, insert.item, (Style() & TVS_CHECKBOXES) != 0);
    // Only a change on or above the page needs a repaint; scroll bars follow at the next paint.
    if (node && !placing_ && model_.IsShown(node) && IsWindowVisible(hwnd_))
        Redraw(false);
    return node;
}

UINT TreeView::Append(const TVAPPENDITEMSW& append)
{
    // Cleared before any return, so a slot holds a handle only if its item really went in.
    if (append.inserted)
        std::fill_n(append.inserted, append.count, nullptr);
    TreeNode* parent = nullptr;
    if (append.hParent && append.hParent != TVI_ROOT) {
        parent = model_.Find(append.hParent);
        if (!parent)
            return 0;
    }
    if (!append.items)
        return 0;
    const bool checkBoxes = (Style() & TVS_CHECKBOXES) != 0;
    // The views point into the caller's strings and are good only during this call. Both vectors
    // keep their capacity between calls, and their contents are rebuilt here before they are read.
    appendTexts_.clear();
    for (UINT i = 0; i < append.count; ++i)
        appendTexts_.push_back(ItemText(append.items[i]));
    appendNodes_.resize(append.count);
    model_.AppendAll(parent, appendTexts_, appendNodes_.data());
    UINT appended = 0;
    TreeNode* first = nullptr;
    for (UINT i = 0; i < append.count; ++i) {
        TreeNode* node = appendNodes_[i];
        // A refused item leaves a gap, and the others keep their index. If the second of three
        // fails, inserted holds a handle, null and a handle, and the result is 2.
        if (!node)
            continue;
        TakeItem(node, append.items[i], checkBoxes);
        if (append.inserted)
            append.inserted[i] = TreeModel::Handle(node);
        first = first ? first : node;
        ++appended;
    }
    // Children of one parent show, or not, alike.
    if (first && !placing_ && model_.IsShown(first) && IsWindowVisible(hwnd_))
        Redraw(false);
    return appended;
}

void TreeView::PlaceRowsLater(TreeNode* node)
{
    // While the notice runs, the parent's calls to Insert and Append see placing_ above zero and
    // skip the repaint. It is a counter, so a placement inside another does not end the outer one
    // early.
    ++placing_;
    NotifyTree(TVN_PLACEROWSLATER, 0, nullptr, node, POINT{});
    --placing_;
}

TreeNode* TreeView::Insert(TreeNode* parent, HTREEITEM after, const TVITEMW& in, bool checkBoxes)
{
    TreeNode* node = model_.Insert(parent, after, ItemText(in));
    if (!node)
        return nullptr;
    TakeItem(node, in, checkBoxes);
    return node;
}

void TreeView::TakeItem(TreeNode* node, const TVITEMW& in, bool checkBoxes)
{
    node->textCallback = (in.mask & TVIF_TEXT) && in.pszText == LPSTR_TEXTCALLBACKW;
    if (in.mask & TVIF_IMAGE)
        node->image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE)
        node->selectedImage = in.iSelectedImage;
    if (in.mask & TVIF_PARAM)
        node->param = in.lParam;
    if (in.mask & TVIF_CHILDREN)
        node->children = in.cChildren;
    // Only bits named in stateMask change. Selection is dropped because Select alone keeps caret_
    // and the selected bit in step; expansion is dropped because it has to go through the model's
    // SetExpanded further down.
    if (in.mask & TVIF_STATE)
        node->state = (in.state & in.stateMask & ~(TVIS_EXPANDED | TVIS_SELECTED)) | (node->state & ~in.stateMask);
    // Image 1 is the empty box and 2 the ticked one, the pair ToggleCheck switches between. An
    // item that brought a state image of its own keeps it.
    if (checkBoxes && !(node->state & TVIS_STATEIMAGEMASK))
        node->state |= INDEXTOSTATEIMAGEMASK(1);
    if (in.mask & TVIF_STATE) {
        if (in.stateMask & in.state & TVIS_EXPANDED)
            model_.SetExpanded(node, true);
    }
    if (!top_)
        top_ = model_.Root()->firstChild;
    else if (node->next == top_ && node->parent == model_.Root() && node == model_.Root()->firstChild)
        top_ = node;  // inserted before the first row while the page shows the start
}

void TreeView::Delete(TreeNode* node)
{
    // The parent is told first, while the item's fields can still be read, and then the view's
    // pointers to it are dropped. A new TreeNode pointer member that can outlast a message needs a
    // line here as well.
    auto gone = [this](TreeNode* n) {
        NMTREEVIEWW nm{};
        nm.action = 0;
        FillItem(n, nm.itemOld, TVIF_PARAM | TVIF_STATE);
        Notify(nm.hdr, TVN_DELETEITEMW);
        if (n == caret_)
            caret_ = nullptr;
        if (n == dropHilite_)
            dropHilite_ = nullptr;
        if (n == pressedNode_)
            pressedNode_ = nullptr;
        if (n == tipNode_)
            tipNode_ = nullptr;
        if (n == editing_)
            editing_ = nullptr;
        if (n == editPending_)
            editPending_ = nullptr;
    };
    if (!node) {
        // A label edit is cancelled before the items go, while the item being edited still exists.
        if (edit_)
            EndEdit(true);
        top_ = nullptr;
        // The model takes a plain function and a context pointer, which a capturing lambda cannot
        // be. The small lambda captures nothing and reaches gone through the context.
        model_.RemoveChildren(model_.Root(), [](TreeNode* n, void* ctx) { (*static_cast<decltype(gone)*>(ctx))(n); }, &gone);
        scrollX_ = 0;
        UpdateScrollBars();
        Redraw();
        return;
    }
    // Keep the page's first row on an item that stays.
    const bool topInside = top_ && [&] {
        for (TreeNode* p = top_; p; p = p->parent)
            if (p == node)
                return true;
        return false;
    }();
    if (topInside) {
        // The replacement has to be found before the removal, while the links are intact. The
        // shown row before the branch is preferred; failing that, the next sibling, or that of the
        // nearest ancestor having one. Deleting B from A, B, C puts A on top; deleting A puts B
        // there.
        TreeNode* replacement = model_.PrevShown(node);
        if (!replacement) {
            replacement = node->next;
            for (TreeNode* p = node->parent; !replacement && p && p != model_.Root(); p = p->parent)
                replacement = p->next;
        }
        top_ = replacement;
    }
    model_.Remove(node, gone);
    if (!top_)
        top_ = model_.Root()->firstChild;
    UpdateScrollBars();
    Redraw();
}

// Returns true only if the change was made. The parent is asked first, then caret and first row
// are moved out of a closing branch, the model is changed, the page is placed again and the parent
// is told.
bool TreeView::Expand(TreeNode* node, UINT code, bool user)
{
    if (!node)
        return false;
    // The low two bits hold the action: collapse is 1, expand 2, toggle 3. TVE_COLLAPSERESET is a
    // flag above them, so it is tested on code itself.
    const UINT action = code & 0x3;
    const bool open = (node->state & TVIS_EXPANDED) != 0;
    bool expand = action == TVE_EXPAND || (action == TVE_TOGGLE && !open);
    if (action == TVE_COLLAPSE || (action == TVE_TOGGLE && open))
        expand = false;
    // A reset goes on even if the item is already closed, since its children are still to be
    // removed.
    if (expand == open && !(code & TVE_COLLAPSERESET))
        return false;
    if (expand && !HasChildren(node))
        return false;
    // An expansion by the program is announced only the first time, which gives the parent its
    // chance to fill the branch. Collapses and anything the user does are always announced.
    const bool notify = user || !(node->state & TVIS_EXPANDEDONCE) || !expand;
    if (notify && NotifyTree(TVN_ITEMEXPANDINGW, expand ? TVE_EXPAND : TVE_COLLAPSE, nullptr, node, POINT{}))
        return false;
    // The parent's handler may have destroyed the window or deleted the item during the notice, so
    // both are checked before node is touched again.
    if (!IsWindow(hwnd_) || !model_.Find(TreeModel::Handle(node)))
        return false;
    if (!expand) {
        // A caret inside the collapsed branch moves up to the branch.
        for (TreeNode* p = caret_ ? caret_->parent : nullptr; p; p = p->parent)
            if (p == node) {
                Select(node, TVC_UNKNOWN);
                break;
            }
        // The page cannot start on a row that is about to be hidden; if it does, the closing item
        // becomes the first row.
        for (TreeNode* p = top_ ? top_->parent : nullptr; p; p = p->parent)
            if (p == node)
                top_ = node;
    }
    model_.SetExpanded(node, expand);
    if (expand)
        node->state |= TVIS_EXPANDEDONCE;
    if (code & TVE_COLLAPSERESET) {
        auto gone = [this](TreeNode* n) {
            NMTREEVIEWW nm{};
            FillItem(n, nm.itemOld, TVIF_PARAM);
            Notify(nm.hdr, TVN_DELETEITEMW);
        };
        model_.RemoveChildren(node, [](TreeNode* n, void* ctx) { (*static_cast<decltype(gone)*>(ctx))(n); }, &gone);
        // With the children gone, the next expansion counts as the first again, so the parent is
        // asked once more and can refill the branch.
        node->state &= ~TVIS_EXPANDEDONCE;
    }
    // The row count has changed, so the same top row is clamped anew: closing a long branch near
    // the end would otherwise leave the page partly empty.
    SetTopRow(TopRow());
    Redraw();
    if (notify)
        NotifyTree(TVN_ITEMEXPANDEDW, expand ? TVE_EXPAND : TVE_COLLAPSE, nullptr, node, POINT{});
    return true;
}

// A null node clears the selection. False means that the parent refused, or that the window or the
// item went away during the notice; selecting the current caret again is a success without
// notices.
bool TreeView::Select(TreeNode* node, UINT action)
{
    if (node == caret_)
        return true;
    if (NotifyTree(TVN_SELCHANGINGW, action, caret_, node, POINT{}))
        return false;
    if (!IsWindow(hwnd_) || (node && !model_.Find(TreeModel::Handle(node))))
        return false;
    TreeNode* old = caret_;
    if (old)
        old->state &= ~TVIS_SELECTED;
    caret_ = node;
    if (node) {
        node->state |= TVIS_SELECTED;
        EnsureVisible(node);
    }
    Redraw(false);
    // Making the new item visible can expand branches and so run the parent's code, which may
    // delete the old item. It is looked up again and passed on only if it still exists.
    NotifyTree(TVN_SELCHANGEDW, action, old && model_.Find(TreeModel::Handle(old)) ? old : nullptr, node, POINT{});
    // Only a mouse selection does this, so arrow keys do not open and close branches in passing.
    // Siblings alone are closed; the branches above, which contain the item, stay open.
    if (IsWindow(hwnd_) && node && action == TVC_BYMOUSE && (Style() & TVS_SINGLEEXPAND)) {
        for (TreeNode* s = node->parent ? node->parent->firstChild : nullptr; s; s = s->next)
            if (s != node && (s->state & TVIS_EXPANDED))
                Expand(s, TVE_COLLAPSE, true);
        Expand(node, TVE_TOGGLE, true);
    }
    return true;
}

void TreeView::SetTopRow(int row)
{
    const int total = model_.TotalRows();
    // The last page stays full: with 100 rows and 20 to a page the top goes no further than 80.
    // Callers rely on this and pass rows out of range, such as the total for SB_BOTTOM or a
    // negative one for a page up.
    row = std::clamp(row, 0, std::max(0, total - std::max(1, Rows())));
    TreeNode* target = model_.NodeAtRow(row);
    if (target != top_) {
        top_ = target;
        Redraw(false);
        RetipAfterScroll();
    }
    // Set even when the top row stays, because the row count or page size may have changed. Expand
    // and WM_SIZE call SetTopRow(TopRow()) for this.
    UpdateScrollBars();
}

void TreeView::EnsureVisible(TreeNode* node)
{
    // Closed ancestors are opened first, as the item has no row on the page until they are. The
    // parent can refuse or delete items during this, hence the lookup that follows.
    for (TreeNode* p = node->parent; p && p != model_.Root(); p = p->parent)
        if (!(p->state & TVIS_EXPANDED))
            Expand(p, TVE_EXPAND, false);
    if (!model_.Find(TreeModel::Handle(node)))
        return;
    const int row = model_.RowOf(node);
    const int top = TopRow();
    const int page = std::max(1, Rows());
    // Scrolls no further than needed. With the top at 10 and a page of 5, row 17 makes 13 the new
    // top, so the page ends on 17; a row already on the page moves nothing.
    if (row < top)
        SetTopRow(row);
    else if (row >= top + page)
        SetTopRow(row - page + 1);
}

void TreeView::UpdateScrollBars()
{
    if (Style() & TVS_NOSCROLL)
        return;
    // With redraw off, only a note is left that the bars are out of date; WM_SETREDRAW sets them
    // when redraw is back on.
    if (scrollBarsHeld_) {
        scrollBarsStale_ = true;
        return;
    }
    scrollBarsStale_ = false;
    // The range's maximum is inclusive, hence the -1. For 100 rows and a page of 20 it is 99, and
    // Windows stops the thumb at 99 - 20 + 1 = 80, the same limit SetTopRow uses.
    SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, model_.TotalRows() - 1),
        static_cast<UINT>(std::max(1, Rows())), TopRow(), 0};
    SetScrollInfo(hwnd_, SB_VERT, &v, TRUE);
    if (!(Style() & TVS_NOHSCROLL)) {
        // This extent must match the limit in WM_HSCROLL. With widest_ 300, scrollX_ 100 and a
        // client width of 250, the bar runs to 399 and stops at 150, and the handler clamps to 400
        // - 250 = 150.
        SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, widest_ + scrollX_ - 1),
            static_cast<UINT>(std::max<LONG>(1, ClientRect().right)), scrollX_, 0};
        SetScrollInfo(hwnd_, SB_HORZ, &h, TRUE);
    }
}

void TreeView::HitTest(TVHITTESTINFO& info) const
{
    info.hItem = nullptr;
    info.flags = 0;
    const RECT c = ClientRect();
    const POINT p = info.pt;
    if (p.y < 0)
        info.flags |= TVHT_ABOVE;
    if (p.y >= c.bottom)
        info.flags |= TVHT_BELOW;
    if (p.x < 0)
        info.flags |= TVHT_TOLEFT;
    if (p.x >= c.right)
        info.flags |= TVHT_TORIGHT;
    // A point outside the client area names no item, and its flags may combine, as above and to
    // the left at a corner. Inside, exactly one flag is set.
    if (info.flags)
        return;
    TreeNode* node = top_;
    // Counts down from the first row on the page, so the cost depends on the page and not on the
    // tree. At rows of 18, y = 40 takes two steps and finds the third row.
    for (int row = p.y / std::max(1, RowHeight()); node && row > 0; --row)
        node = model_.NextShown(node);
    if (!node) {
        info.flags = TVHT_NOWHERE;
        return;
    }
    info.hItem = TreeModel::Handle(node);
    const int left = ItemLeft(node);
    const int stateRight = left + StateWidth();
    const int imageRight = stateRight + ImageWidth();
    // Only the label's right edge is used below, so row 0 does for any item.
    const RECT label = LabelRect(node, 0);
    // The columns are tested from left to right, each test relying on those before it. For a level
    // 1 item with lines at the root, an indent of 19, check boxes, icons of 16 and no scrolling,
    // the button column is 19 to 37, the box 38 to 53, the icon 54 to 72, and the label starts at
    // 73.
    if (p.x < left - indent_)
        info.flags = TVHT_ONITEMINDENT;
    else if (p.x < left)
        info.flags = (HasChildren(node) && (Style() & TVS_HASBUTTONS) && (node->level > 0 || LinesAtRoot()))
            ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    else if (p.x < stateRight)
        info.flags = TVHT_ONITEMSTATEICON;
    else if (p.x < imageRight)
        info.flags = TVHT_ONITEMICON;
    else if (p.x < label.right)
        info.flags = TVHT_ONITEMLABEL;
    else
        info.flags = TVHT_ONITEMRIGHT;
}

void TreeView::ToggleCheck(TreeNode* node)
{
    // The state image index sits in bits 12 to 15. A 2 becomes 1 and anything else becomes 2, so
    // 0x2000 turns into 0x1000; the other state bits stay.
    const UINT image = (node->state & TVIS_STATEIMAGEMASK) >> 12;
    node->state = (node->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2);
    Redraw(false);
}

void TreeView::OnKey(WPARAM key)
{
    NMTVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(key);
    // The parent hears of the key before the tree acts. The caret is read only afterwards, so a
    // selection changed by the handler is the one the key works on.
    Notify(nm.hdr, TVN_KEYDOWN);
    if (!IsWindow(hwnd_))
        return;
    TreeNode* node = caret_;
    // With no caret the key is spent on selecting the first row of the page, whichever key it was.
    if (!node) {
        if (top_)
            Select(top_, TVC_BYKEYBOARD);
        return;
    }
    switch (key) {
    case VK_UP: if (TreeNode* p = model_.PrevShown(node)) Select(p, TVC_BYKEYBOARD); break;
    case VK_DOWN: if (TreeNode* n = model_.NextShown(node)) Select(n, TVC_BYKEYBOARD); break;
    case VK_HOME: Select(model_.Root()->firstChild, TVC_BYKEYBOARD); break;
    case VK_END: Select(model_.LastShown(), TVC_BYKEYBOARD); break;
    case VK_PRIOR:
    case VK_NEXT: {
        // One row less than a page, so a row of the old page stays as a bearing: with 20 rows,
        // Page Down from row 5 goes to 24. The clamp makes the last steps end on the first or last
        // row.
        const int row = model_.RowOf(node) + (key == VK_NEXT ? 1 : -1) * std::max(1, Rows() - 1);
        TreeNode* target = model_.NodeAtRow(std::clamp(row, 0, std::max(0, model_.TotalRows() - 1)));
        if (target)
            Select(target, TVC_BYKEYBOARD);
        break;
    }
    // Left first closes an open item and on the next press goes up to its parent. A top-level item
    // stops there, since the model's root is not an item that can be selected.
    case VK_LEFT:
        if (node->state & TVIS_EXPANDED)
            Expand(node, TVE_COLLAPSE, true);
        else if (node->parent && node->parent != model_.Root())
            Select(node->parent, TVC_BYKEYBOARD);
        break;
    case VK_RIGHT:
        if (!(node->state & TVIS_EXPANDED))
            Expand(node, TVE_EXPAND, true);
        else if (TreeNode* child = model_.FirstChild(node))
            Select(child, TVC_BYKEYBOARD);
        break;
    case VK_ADD: Expand(node, TVE_EXPAND, true); break;
    case VK_SUBTRACT: Expand(node, TVE_COLLAPSE, true); break;
    case VK_SPACE:
        if (Style() & TVS_CHECKBOXES)
            ToggleCheck(node);
        break;
    case VK_F2:
        if (Style() & TVS_EDITLABELS)
            BeginEdit(node);
        break;
    case VK_RETURN:
        NotifySimple(NM_RETURN);
        break;
    default:
        break;
    }
}

void TreeView::RetipAfterScroll()
{
    if (!tip_ || !tipNode_)
        return;
    // The rows moved under a still pointer: the tip shown, or waiting to show, names the item
    // that was there.
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(hwnd_, &p);
    UpdateTip(p);
}

void TreeView::UpdateTip(POINT p)
{
    if (!tip_)
        return;
    TVHITTESTINFO hit{};
    hit.pt = p;
    HitTest(hit);
    TreeNode* node = (hit.flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)) ? model_.Find(hit.hItem) : nullptr;
    const RECT label = node ? LabelRect(node, RowOnPage(node)) : RECT{};
    // The rectangle is compared too, because scrolling can move the same item. The tool is removed
    // and added again so that the tip control takes on the new area and asks for the text anew.
    if (node != tipNode_ || (node && !EqualRect(&tipRect_, &label))) {
        tipNode_ = node;
        tipRect_ = label;
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = hwnd_;
        ti.uId = kTipId;
        SendMessageW(tip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        if (node) {
            ti.lpszText = LPSTR_TEXTCALLBACKW;
            ti.rect = label;
            SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
    // The tool is added without TTF_SUBCLASS, so the tip control does not see the tree's mouse
    // messages by itself and has to be handed them.
    MSG msg{hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y), 0, {}};
    SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    // Once the mouse is gone no move reaches the tree any more; the leave takes the tip down.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
    TrackMouseEvent(&track);
}

LRESULT TreeView::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        back_ = GetSysColor(COLOR_WINDOW);
        text_ = GetSysColor(COLOR_WINDOWTEXT);
        // Without this style tip_ stays null, and UpdateTip and RetipAfterScroll return at once.
        if (Style() & TVS_INFOTIP) {
            tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASS, L"", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                hwnd_, nullptr, nullptr, nullptr);
            SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 400);
        }
        UpdateScrollBars();
        return 0;
    case WM_DESTROY:
        if (edit_)
            EndEdit(true);
        if (tip_)
            DestroyWindow(tip_);
        tip_ = nullptr;
        // Its items go with the window, at once and untold: a large site's trees hold a hundred
        // thousand items, a notice for each was most of the program's exit.
        caret_ = dropHilite_ = pressedNode_ = tipNode_ = editing_ = editPending_ = top_ = nullptr;
        model_.Clear();
        if (boldFont_)
            DeleteObject(boldFont_);
        boldFont_ = nullptr;
        return 0;
    case WM_GETDLGCODE:
        // Inside a dialog this brings arrow keys and characters to the tree instead of letting the
        // dialog move the focus with them.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
        // Reports the background as erased, so it is not filled before WM_PAINT draws over it,
        // which would flicker.
        return 1;
    case WM_PAINT: {
        PaintScope paint(hwnd_, Font());
        if (paint.dc())
            Paint(paint.dc(), paint.paintRect());
        return 0;
    }
    case WM_SIZE:
        // A taller window may reach past the last row: with 100 rows, top 80 and a page growing
        // from 20 to 30, the top moves back to 70.
        SetTopRow(TopRow());
        Redraw();
        return 0;
    case WM_SETREDRAW: {
        const LRESULT result = Control::Handle(message, wParam, lParam);
        // Must be updated before SetTopRow below, or UpdateScrollBars would still find the bars
        // held and only mark them again.
        scrollBarsHeld_ = wParam == FALSE;
        // The page's first row is placed again as well: the bars set now may change the page.
        if (!scrollBarsHeld_ && scrollBarsStale_)
            SetTopRow(TopRow());
        return result;
    }
    case WM_VSCROLL: {
        const int top = TopRow();
        const int page = std::max(1, Rows());
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            if (top_ && model_.PrevShown(top_))
                SetTopRow(top - 1);
            break;
        case SB_LINEDOWN:
            if (top_ && top + page < model_.TotalRows())
                SetTopRow(top + 1);
            break;
        case SB_PAGEUP: SetTopRow(top - page); break;
        case SB_PAGEDOWN: SetTopRow(top + page); break;
        case SB_TOP: SetTopRow(0); break;
        case SB_BOTTOM: SetTopRow(model_.TotalRows()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The position in wParam has 16 bits and would wrap beyond 65535 rows; the tracking
            // position from GetScrollInfo has 32.
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd_, SB_VERT, &si);
            SetTopRow(si.nTrackPos);
            break;
        }
        default: break;
        }
        return 0;
    }
    case WM_HSCROLL: {
        int x = scrollX_;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: x -= indent_; break;
        case SB_LINEDOWN: x += indent_; break;
        case SB_PAGEUP: x -= ClientRect().right; break;
        case SB_PAGEDOWN: x += ClientRect().right; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd_, SB_HORZ, &si);
            x = si.nTrackPos;
            break;
        }
        default: break;
        }
        x = std::clamp(x, 0, std::max(0, widest_ + scrollX_ - static_cast<int>(ClientRect().right)));
        if (x != scrollX_) {
            scrollX_ = x;
            Redraw(false);
        }
        UpdateScrollBars();
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Turning away from the user is positive and moves the page up: a delta of 240 is two
        // notches, so the top goes back six rows.
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        SetTopRow(TopRow() - notches * 3);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Redraw(false);
        NotifySimple(message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // An open label edit is ended first, and not as cancelled, before the press can select or
        // expand anything.
        if (edit_)
            EndEdit(false);
        if (GetFocus() != hwnd_)
            SetFocus(hwnd_);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        TVHITTESTINFO hit{};
        hit.pt = p;
        HitTest(hit);
        TreeNode* node = model_.Find(hit.hItem);
        // Recorded before the early return for the right button, since its release needs
        // rightPressed_ to report a click. A right press neither selects nor takes the capture.
        pressPoint_ = p;
        pressed_ = message == WM_LBUTTONDOWN;
        rightPressed_ = message == WM_RBUTTONDOWN;
        dragged_ = false;
        pressedNode_ = node;
        if (!node || message == WM_RBUTTONDOWN)
            return 0;
        if (hit.flags & TVHT_ONITEMBUTTON) {
            Expand(node, TVE_TOGGLE, true);
            // Forgotten, so that moving the mouse on from the button does not begin to drag the
            // item.
            pressedNode_ = nullptr;
            return 0;
        }
        checkPending_ = nullptr;
        if ((hit.flags & TVHT_ONITEMSTATEICON) && (Style() & TVS_CHECKBOXES)) {
            // Kept as a handle and looked up again at the release, so an item deleted in between
            // is not toggled.
            checkPending_ = message == WM_LBUTTONDOWN ? TreeModel::Handle(node) : nullptr;
            SetCapture(hwnd_);
            return 0;
        }
        const bool onItem = (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) ||
            ((Style() & TVS_FULLROWSELECT) && (hit.flags & (TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT)));
        if (onItem) {
            // Taken before Select makes the item the caret; otherwise the click that selects an
            // item would also start editing its label.
            const bool wasCaret = node == caret_;
            Select(node, TVC_BYMOUSE);
            if (wasCaret && (hit.flags & TVHT_ONITEMLABEL) && (Style() & TVS_EDITLABELS))
                editPending_ = node;
        }
        SetCapture(hwnd_);
        return 0;
    }
    case WM_MOUSEMOVE: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // More than 4 pixels on either axis makes it a drag: 4 does not, 5 does. dragged_ then
        // limits it to one notice for each press and keeps the release from counting as a click,
        // even where dragging is disabled.
        if (pressed_ && !dragged_ && pressedNode_ && (wParam & MK_LBUTTON) &&
            (std::abs(p.x - pressPoint_.x) > kDragDistance || std::abs(p.y - pressPoint_.y) > kDragDistance)) {
            dragged_ = true;
            editPending_ = nullptr;
            if (!(Style() & TVS_DISABLEDRAGDROP))
                NotifyTree(TVN_BEGINDRAGW, 0, nullptr, pressedNode_, pressPoint_);
        }
        UpdateTip(p);
        return 0;
    }
    case WM_MOUSELEAVE:
        if (tip_) {
            MSG msg{hwnd_, WM_MOUSELEAVE, 0, 0, 0, {}};
            SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        // The press is copied and cleared before the capture is released, because ReleaseCapture
        // sends WM_CAPTURECHANGED at once, and that clears both flags.
        const bool wasPressed = message == WM_LBUTTONUP ? pressed_ : rightPressed_;
        pressed_ = rightPressed_ = false;
        const HTREEITEM pendingCheck = message == WM_LBUTTONUP ? checkPending_ : nullptr;
        if (message == WM_LBUTTONUP)
            checkPending_ = nullptr;
        if (GetCapture() == hwnd_)
            ReleaseCapture();
        if (!wasPressed || dragged_)
            return 0;
        const LRESULT handled = NotifySimple(message == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK);
        // As on Windows, the parent sees the click first and a handled click keeps the box as it was.
        if (pendingCheck && !handled && IsWindow(hwnd_))
            if (TreeNode* checked = model_.Find(pendingCheck))
                ToggleCheck(checked);
        // The click's handler may have moved the selection or deleted the item, so editing starts
        // only if the item is still the caret.
        if (IsWindow(hwnd_) && message == WM_LBUTTONUP && !handled && editPending_ && editPending_ == caret_) {
            TreeNode* node = editPending_;
            editPending_ = nullptr;
            BeginEdit(node);
        }
        editPending_ = nullptr;
        return 0;
    }
    case WM_CAPTURECHANGED:
        // With the capture gone to another window the release may never arrive here, so the press
        // is dropped.
        if (reinterpret_cast<HWND>(lParam) != hwnd_)
            pressed_ = rightPressed_ = false;
        return 0;
    case WM_LBUTTONDBLCLK: {
        editPending_ = nullptr;
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        TVHITTESTINFO hit{};
        hit.pt = p;
        HitTest(hit);
        // Windows sends the second of two quick clicks as a double click. On a button or a box it
        // is treated as another press, so fast clicking toggles each time.
        if (hit.flags & (TVHT_ONITEMBUTTON | TVHT_ONITEMSTATEICON))
            return Handle(WM_LBUTTONDOWN, wParam, lParam);
        if (NotifySimple(NM_DBLCLK) || !IsWindow(hwnd_))
            return 0;
        // Looked up only after the notice, as the parent may have deleted the item while handling
        // the double click.
        if (TreeNode* node = model_.Find(hit.hItem); node && (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)))
            Expand(node, TVE_TOGGLE, true);
        return 0;
    }
    case WM_RBUTTONDBLCLK:
        NotifySimple(NM_RDBLCLK);
        return 0;
    case WM_KEYDOWN:
        OnKey(wParam);
        return 0;
    case kEndLabelEdit:
        EndEdit(wParam != 0);
        return 0;
    case WM_COMMAND:
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->hwndFrom == tip_ && header->code == TTN_GETDISPINFOW && tipNode_) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            // The tip control gets a pointer to this text and uses it after the message returns,
            // so the text lives in a member and not in a local.
            tipText_.assign(1024, L'\0');
            NMTVGETINFOTIPW tip{};
            tip.pszText = tipText_.data();
            tip.cchTextMax = static_cast<int>(tipText_.size());
            tip.hItem = TreeModel::Handle(tipNode_);
            tip.lParam = tipNode_->param;
            const std::wstring label = TextOf(tipNode_);
            // The label goes in first, so a parent that leaves the buffer alone gets a tip with
            // the item's own text. At most 1023 characters are copied, which keeps the terminator.
            std::copy_n(label.begin(), std::min(label.size(), tipText_.size() - 1), tipText_.begin());
            Notify(tip.hdr, TVN_GETINFOTIPW);
            tipText_.resize(wcsnlen(tipText_.c_str(), tipText_.size()));
            info->lpszText = tipText_.data();
        }
        return 0;
    }
    default:
        if (message >= TV_FIRST && message < TV_FIRST + 0x100)
            return HandleTreeMessage(message, wParam, lParam);
        return Control::Handle(message, wParam, lParam);
    }
}

void RegisterTreeView()
{
    // Without CS_DBLCLKS Windows would not send the double-click messages that Handle relies on.
    RegisterControlClass(WC_TREEVIEW, &ControlProc<TreeView>, CS_DBLCLKS, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
