// Label editing in tree views: an edit over the label that ends with Enter, Escape or the loss of
// the focus, and asks the parent whether to keep the new text.

#include "controls/Edit.h"
#include "controls/TreeView.h"

#include "win/Dialogs.h"

#include <map>
#include <mutex>

namespace vela::ui::controls {

namespace {

// Edits a node's label in a child edit window laid over it, and stores the new text only if the
// parent accepts it. BeginEdit asks the parent, creates the edit, records it with its tree and
// then swaps in LabelEditProc, which turns Enter, Escape and lost focus into kEndLabelEdit
// messages to the tree. EndEdit reads the text, destroys the window and asks the parent again
// before the model changes.
std::mutex& EditLock()
{
    static std::mutex m;
    return m;
}

// Label edits: the edit window and the tree it edits for. Guarded by EditLock().
std::map<HWND, HWND>& LabelEdits()
{
    static std::map<HWND, HWND> map;
    return map;
}

LRESULT LabelEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND tree = nullptr;
    {
        // The lock covers only the lookup. The calls below can send messages back into this
        // procedure on the same thread, and a std::mutex must not be locked twice by one thread.
        std::lock_guard lock(EditLock());
        auto it = LabelEdits().find(hwnd);
        if (it != LabelEdits().end())
            tree = it->second;
        if (message == WM_NCDESTROY && it != LabelEdits().end())
            LabelEdits().erase(it);
    }
    if (tree) {
        if (message == WM_GETDLGCODE)
            return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
        if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            SendMessageW(tree, TreeView::kEndLabelEdit, wParam == VK_ESCAPE, 0);
            return 0;
        }
        // The key press also yields a character, 13 or 27, which is dropped so that the edit does
        // not handle it.
        if (message == WM_CHAR && (wParam == L'\r' || wParam == 27))
            return 0;
        if (message == WM_KILLFOCUS) {
            const LRESULT r = ControlProc<Edit>(hwnd, message, wParam, lParam);
            PostMessageW(tree, TreeView::kEndLabelEdit, FALSE, 0);
            return r;
        }
    }
    return ControlProc<Edit>(hwnd, message, wParam, lParam);
}

} // namespace

void TreeView::BeginEdit(TreeNode* node)
{
    if (!node || edit_)
        return;
    NMTVDISPINFOW info{};
    FillItem(node, info.item, TVIF_TEXT | TVIF_PARAM | TVIF_STATE);
    std::wstring text = TextOf(node);
    info.item.pszText = text.data();
    // A nonzero answer refuses the edit. The handler may also destroy the tree or delete the node,
    // so both are looked up again.
    if (Notify(info.hdr, TVN_BEGINLABELEDITW) || !IsWindow(hwnd_) || !model_.Find(TreeModel::Handle(node)))
        return;
    EnsureVisible(node);
    const int row = RowOnPage(node);
    RECT r = LabelRect(node, row);
    // At least 60 pixels wide: a label from 40 to 70 gives max(90, 100), so the edit ends at 100.
    r.right = std::max<LONG>(r.right + 20, r.left + 60);
    edit_ = CreateWindowExW(0, WC_EDIT, text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
        r.right - r.left, r.bottom - r.top, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
    if (!edit_)
        return;
    {
        std::lock_guard lock(EditLock());
        LabelEdits()[edit_] = hwnd_;
    }
    SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelEditProc));
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    editing_ = node;
    ShowWindow(edit_, SW_SHOW);
    SetFocus(edit_);
    SendMessageW(edit_, EM_SETSEL, 0, -1);
}

void TreeView::EndEdit(bool cancel)
{
    if (!edit_)
        return;
    HWND edit = edit_;
    // Cleared before the focus moves and the window goes, so that a nested call finds no edit and
    // returns.
    edit_ = nullptr;
    TreeNode* node = editing_;
    editing_ = nullptr;
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(edit, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    if (GetFocus() == edit)
        SetFocus(hwnd_);
    DestroyWindow(edit);
    if (!node || !model_.Find(TreeModel::Handle(node)))
        return;
    NMTVDISPINFOW info{};
    FillItem(node, info.item, TVIF_TEXT | TVIF_PARAM);
    // A null text tells the parent that the edit was cancelled.
    info.item.pszText = cancel ? nullptr : text.data();
    info.item.cchTextMax = static_cast<int>(text.size() + 1);
    const LRESULT accept = Notify(info.hdr, TVN_ENDLABELEDITW);
    if (!cancel && accept && model_.Find(TreeModel::Handle(node))) {
        model_.SetText(node, text);
        node->textCallback = false;
        Redraw(false);
    }
}

} // namespace vela::ui::controls
