// The messages of tree views that read and change their items.

#include "controls/TreeView.h"

#include <algorithm>

namespace vela::ui::controls {

// The tree's own messages: items, navigation, selection, geometry, images and colours.
LRESULT TreeView::HandleTreeMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TVM_INSERTITEMW: {
        auto* insert = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
        return insert ? reinterpret_cast<LRESULT>(TreeModel::Handle(Insert(*insert))) : 0;
    }
    case TVM_DELETEITEM: {
        // Zero and TVI_ROOT both mean the whole tree, asked for by passing null to Delete. An
        // unknown handle therefore has to be turned away below and not handed on as null.
        if (lParam == 0 || reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT) {
            Delete(nullptr);
            return TRUE;
        }
        TreeNode* node = Node(lParam);
        if (!node)
            return FALSE;
        Delete(node);
        return TRUE;
    }
    case TVM_EXPAND:
        return Expand(Node(lParam), static_cast<UINT>(wParam), false) ? TRUE : FALSE;
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return FALSE;
        // On entry the rectangle's first bytes hold the item's handle, so it is read out before
        // the result overwrites it.
        TreeNode* node = model_.Find(*reinterpret_cast<HTREEITEM*>(r));
        if (!node || !model_.IsShown(node))
            return FALSE;
        const int row = RowOnPage(node);
        // A nonzero wParam asks for the label alone, otherwise the row across the client area: row
        // 3 at a height of 18 runs from 54 to 72.
        if (wParam)
            *r = LabelRect(node, row);
        else
            *r = RECT{0, row * RowHeight(), ClientRect().right, (row + 1) * RowHeight()};
        return TRUE;
    }
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(model_.Count());
    case TVM_APPENDITEMSW: {
        auto* append = reinterpret_cast<const TVAPPENDITEMSW*>(lParam);
        return append ? static_cast<LRESULT>(Append(*append)) : 0;
    }
    case TVM_SETROWSLATER: {
        TreeNode* node = Node(lParam);
        if (!node)
            return FALSE;
        model_.SetRowsLater(node, static_cast<int>(wParam));
        if (!placing_ && model_.IsShown(node) && IsWindowVisible(hwnd_))
            Redraw(false);
        return TRUE;
    }
    case TVM_RESERVEITEMS:
        return model_.Reserve(static_cast<std::size_t>(wParam)) ? TRUE : FALSE;
    case TVM_GETINDENT:
        return indent_;
    case TVM_SETINDENT:
        // Narrow or negative indents are raised to 8, so 3 is stored as 8.
        indent_ = std::max(static_cast<int>(wParam), 8);
        Redraw();
        return 0;
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? stateImages_ : images_);
    case TVM_SETIMAGELIST: {
        HIMAGELIST* slot = wParam == TVSIL_STATE ? &stateImages_ : &images_;
        // The former list is handed back to the caller and is not destroyed here.
        HIMAGELIST old = *slot;
        *slot = reinterpret_cast<HIMAGELIST>(lParam);
        SetTopRow(TopRow());
        Redraw();
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM: {
        // Null for a zero or unknown handle. The root, caret, drop and first or last visible
        // queries do not use it.
        TreeNode* node = Node(lParam);
        TreeNode* out = nullptr;
        switch (wParam) {
        case TVGN_ROOT: out = model_.Root()->firstChild; break;
        case TVGN_CARET: out = caret_; break;
        case TVGN_DROPHILITE: out = dropHilite_; break;
        case TVGN_FIRSTVISIBLE: out = top_; break;
        case TVGN_LASTVISIBLE: out = model_.LastShown(); break;
        case TVGN_CHILD: out = lParam == 0 || reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT ? model_.Root()->firstChild : node ? model_.FirstChild(node) : nullptr; break;
        case TVGN_NEXT: out = node ? model_.NextSibling(node) : nullptr; break;
        case TVGN_PREVIOUS: out = node ? node->prev : nullptr; break;
        // Top-level nodes hang from the model's own root, which is not an item, so their parent is
        // reported as none.
        case TVGN_PARENT: out = node && node->parent != model_.Root() ? node->parent : nullptr; break;
        // A node that is not shown has no row, hence no next or previous one.
        case TVGN_NEXTVISIBLE: out = node && model_.IsShown(node) ? model_.NextShown(node) : nullptr; break;
        case TVGN_PREVIOUSVISIBLE: out = node && model_.IsShown(node) ? model_.PrevShown(node) : nullptr; break;
        default: break;
        }
        return reinterpret_cast<LRESULT>(TreeModel::Handle(out));
    }
    case TVM_SELECTITEM: {
        TreeNode* node = Node(lParam);
        // A zero handle is valid and clears the caret or the drop highlight. A handle that names
        // no node is refused, or a stale one would clear them too.
        if (lParam && !node)
            return FALSE;
        // The action is in the low byte; flags above it are masked off.
        switch (wParam & 0xFF) {
        case TVGN_CARET: return Select(node, TVC_UNKNOWN) ? TRUE : FALSE;
        case TVGN_DROPHILITE:
            dropHilite_ = node;
            Redraw(false);
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            if (node) {
                EnsureVisible(node);
                SetTopRow(model_.RowOf(node));
            }
            return TRUE;
        default: return FALSE;
        }
    }
    case TVM_GETITEMW: {
        auto* item = reinterpret_cast<TVITEMW*>(lParam);
        TreeNode* node = item ? model_.Find(item->hItem) : nullptr;
        if (!node)
            return FALSE;
        if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            // Holds the parent's answer for as long as the view below points into it; text kept by
            // the model is viewed without a copy.
            const std::wstring asked = node->textCallback ? TextOf(node) : std::wstring();
            const std::wstring_view text = node->textCallback ? std::wstring_view(asked) : TreeModel::Text(node);
            // One place is kept for the terminator: with cchTextMax 4, "Camera" is returned as
            // "Cam". The check above ensures that the subtraction cannot go below zero.
            const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
            std::copy_n(text.begin(), n, item->pszText);
            item->pszText[n] = 0;
        }
        if (item->mask & TVIF_IMAGE)
            item->iImage = node->image;
        if (item->mask & TVIF_SELECTEDIMAGE)
            item->iSelectedImage = node->selectedImage;
        // A zero mask is taken as a request for the low 16 bits of the state.
        if (item->mask & TVIF_STATE)
            item->state = node->state & (item->stateMask ? item->stateMask : 0xFFFFu);
        if (item->mask & TVIF_PARAM)
            item->lParam = node->param;
        // Children that exist or are announced by TVM_SETROWSLATER count as 1. Otherwise the
        // caller gets back the value it stored itself.
        if (item->mask & TVIF_CHILDREN)
            item->cChildren = node->firstChild || node->rowsLater ? 1 : node->children;
        return TRUE;
    }
    case TVM_SETITEMW: {
        auto* item = reinterpret_cast<const TVITEMW*>(lParam);
        TreeNode* node = item ? model_.Find(item->hItem) : nullptr;
        if (!node)
            return FALSE;
        // Only what changed is repainted: a site's devices change their icons one event at a time,
        // and repainting the whole page for each kept a large site busy.
        bool rowChanged = false;
        // Set when more than this row may look different. It wins over rowChanged at the end, as a
        // full repaint includes the row.
        bool pageChanged = false;
        if (item->mask & TVIF_TEXT) {
            // LPSTR_TEXTCALLBACKW is a marker and not a string, so it is never read as text. The
            // node then stores an empty label and TextOf supplies the real one.
            const bool callback = item->pszText == LPSTR_TEXTCALLBACKW;
            const wchar_t* text = item->pszText && !callback ? item->pszText : L"";
            // The flag is compared as well as the text, since a callback node and a node with an
            // empty label both store an empty string.
            if (callback != node->textCallback || TreeModel::Text(node) != text) {
                node->textCallback = callback;
                model_.SetText(node, text);
                pageChanged = true;  // the page's width follows its labels
            }
        }
        if ((item->mask & TVIF_IMAGE) && node->image != item->iImage) {
            node->image = item->iImage;
            rowChanged = true;
        }
        if ((item->mask & TVIF_SELECTEDIMAGE) && node->selectedImage != item->iSelectedImage) {
            node->selectedImage = item->iSelectedImage;
            rowChanged = true;
        }
        if (item->mask & TVIF_PARAM)
            node->param = item->lParam;
        if ((item->mask & TVIF_CHILDREN) && node->children != item->cChildren) {
            node->children = item->cChildren;
            rowChanged = true;
        }
        if (item->mask & TVIF_STATE) {
            // Expansion and selection are taken out of the mask because SetExpanded and Select
            // apply them below. For the other bits, a state of 0x1020 with mask 0xF000 and new
            // state 0x2000 becomes 0x2020, leaving the expanded bit 0x20 alone.
            const UINT mask = item->stateMask & ~(TVIS_EXPANDED | TVIS_SELECTED);
            const UINT state = (node->state & ~mask) | (item->state & mask);
            rowChanged = rowChanged || state != node->state;
            node->state = state;
            if (item->stateMask & TVIS_EXPANDED) {
                const bool expand = (item->state & TVIS_EXPANDED) != 0;
                // Worked out before SetExpanded runs, as it compares the wanted state with the one
                // the node still has.
                const bool opened = expand && (node->state & TVIS_EXPANDED) == 0;
                pageChanged = pageChanged || expand != ((node->state & TVIS_EXPANDED) != 0);
                model_.SetExpanded(node, expand);
                // The rows below the item came into the page: its first row and the scroll bars
                // follow, as an expansion's do.
                if (opened)
                    SetTopRow(TopRow());
            }
            if ((item->stateMask & TVIS_SELECTED) && (item->state & TVIS_SELECTED)) {
                Select(node, TVC_UNKNOWN);
                pageChanged = true;
            }
        }
        if (placing_)
            return TRUE;  // an item being placed is painted with the rest of its page
        if (pageChanged)
            Redraw(false);
        else if (rowChanged)
            RedrawRow(node);
        return TRUE;
    }
    case TVM_GETITEMSTATE: {
        // Here the handle comes in wParam and the mask in lParam, unlike the messages that name
        // their item in lParam. An unknown item answers 0, just like one with none of the asked
        // bits set.
        TreeNode* node = Node(static_cast<LPARAM>(wParam));
        return node ? static_cast<LRESULT>(node->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_EDITLABELW:
        BeginEdit(Node(lParam));
        // Null if the edit was refused. While another label is being edited BeginEdit does
        // nothing, and that edit's window is returned.
        return reinterpret_cast<LRESULT>(edit_);
    case TVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(edit_);
    case TVM_ENDEDITLABELNOW:
        // A nonzero wParam cancels, so the typed text is dropped.
        EndEdit(wParam != 0);
        return TRUE;
    case TVM_GETVISIBLECOUNT:
        return Rows();
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info)
            return 0;
        // HitTest writes the item it finds into the caller's structure, and the same handle is the
        // answer.
        HitTest(*info);
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_SORTCHILDREN: {
        // Zero and TVI_ROOT sort the top level, whose nodes are children of the model's root.
        TreeNode* node = lParam == 0 || reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT ? model_.Root() : Node(lParam);
        if (!node)
            return FALSE;
        model_.SortChildren(node, nullptr, 0, wParam != 0);
        Redraw(false);
        return TRUE;
    }
    case TVM_SORTCHILDRENCB: {
        auto* sort = reinterpret_cast<const TVSORTCB*>(lParam);
        if (!sort)
            return FALSE;
        TreeNode* node = !sort->hParent || sort->hParent == TVI_ROOT ? model_.Root() : model_.Find(sort->hParent);
        if (!node)
            return FALSE;
        // The caller's function and its own parameter decide the order here, where
        // TVM_SORTCHILDREN passes no function.
        model_.SortChildren(node, sort->lpfnCompare, sort->lParam, false);
        Redraw(false);
        return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
        TreeNode* node = Node(lParam);
        if (!node)
            return FALSE;
        EnsureVisible(node);
        return TRUE;
    }
    case TVM_SETTOOLTIPS: {
        HWND old = tip_;
        tip_ = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(tip_);
    case TVM_SETITEMHEIGHT: {
        const int old = RowHeight();
        // The low word is read as a signed 16-bit number, so 0xFFFF is stored as -1 and skips the
        // rounding below.
        itemHeight_ = static_cast<int>(static_cast<SHORT>(LOWORD(wParam)));
        // Without TVS_NONEVENHEIGHT a height is rounded down to an even one: 19 becomes 18.
        if (itemHeight_ > 0 && !(Style() & TVS_NONEVENHEIGHT))
            itemHeight_ &= ~1;
        // The number of rows that fit follows the height, so the first row is set again before the
        // repaint.
        SetTopRow(TopRow());
        Redraw();
        return old;
    }
    case TVM_GETITEMHEIGHT:
        return RowHeight();
    case TVM_SETBKCOLOR: {
        const COLORREF old = back_;
        // Both special values are replaced by the system colour now, so TVM_GETBKCOLOR returns a
        // real colour and later changes to the system colours are not followed.
        back_ = static_cast<COLORREF>(lParam) == CLR_DEFAULT || static_cast<LONG>(lParam) == -1
            ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lParam);
        Redraw();
        return static_cast<LRESULT>(old);
    }
    case TVM_GETBKCOLOR:
        return static_cast<LRESULT>(back_);
    case TVM_SETTEXTCOLOR: {
        const COLORREF old = text_;
        text_ = static_cast<COLORREF>(lParam) == CLR_DEFAULT || static_cast<LONG>(lParam) == -1
            ? GetSysColor(COLOR_WINDOWTEXT) : static_cast<COLORREF>(lParam);
        Redraw();
        return static_cast<LRESULT>(old);
    }
    case TVM_GETTEXTCOLOR:
        return static_cast<LRESULT>(text_);
    case TVM_SETLINECOLOR: {
        const COLORREF old = line_;
        // Stored as given, CLR_DEFAULT included; Paint turns that value into a system colour each
        // time it draws.
        line_ = static_cast<COLORREF>(lParam);
        Redraw();
        return static_cast<LRESULT>(old);
    }
    case TVM_GETLINECOLOR:
        return static_cast<LRESULT>(line_);
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

} // namespace vela::ui::controls
