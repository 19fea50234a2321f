// "SysTreeView32". Drawing and scrolling start from the first shown row and visit only the rows
// on the page, so trees of tens of thousands of items cost no more to show than small ones.

#include "controls/Edit.h"
#include "controls/ScrollBars.h"
#include "controls/TreeModel.h"

#include "win/Dialogs.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace vela::ui::controls {

namespace {

constexpr int kDefaultIndent = 19;
constexpr int kCheckSize = 13;
constexpr int kDragDistance = 4;
constexpr int kEditId = 1;
constexpr UINT kEndLabelEdit = WM_USER + 0x7F10; // wParam: TRUE to cancel
constexpr UINT_PTR kTipId = 1;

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
            SendMessageW(tree, kEndLabelEdit, wParam == VK_ESCAPE, 0);
            return 0;
        }
        if (message == WM_CHAR && (wParam == L'\r' || wParam == 27))
            return 0;
        if (message == WM_KILLFOCUS) {
            const LRESULT r = ControlProc<Edit>(hwnd, message, wParam, lParam);
            PostMessageW(tree, kEndLabelEdit, FALSE, 0);
            return r;
        }
    }
    return ControlProc<Edit>(hwnd, message, wParam, lParam);
}

class TreeView : public Control {
public:
    explicit TreeView(HWND hwnd)
        : Control(hwnd)
    {
    }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TreeNode* Node(LPARAM handle) const { return model_.Find(reinterpret_cast<HTREEITEM>(handle)); }
    int RowHeight() const;
    int Rows() const { return std::max(0, static_cast<int>(ClientRect().bottom) / std::max(1, RowHeight())); }
    bool LinesAtRoot() const { return (Style() & TVS_LINESATROOT) && (Style() & (TVS_HASLINES | TVS_HASBUTTONS)); }
    int ItemLeft(const TreeNode* node) const { return (node->level + (LinesAtRoot() ? 1 : 0)) * indent_ - scrollX_; }
    int StateWidth() const;
    int ImageWidth() const;
    bool HasChildren(const TreeNode* node) const { return node->firstChild || node->children != 0; }
    int TopRow() const { return top_ ? model_.RowOf(top_) : 0; }
    int RowOnPage(const TreeNode* node) const;
    RECT LabelRect(const TreeNode* node, int row) const;
    std::wstring TextOf(TreeNode* node);
    void FillItem(const TreeNode* node, TVITEMW& item, UINT mask);

    TreeNode* Insert(const TVINSERTSTRUCTW& insert);
    void Delete(TreeNode* node);
    bool Expand(TreeNode* node, UINT code, bool user);
    bool Select(TreeNode* node, UINT action);
    void SetTopRow(int row);
    void EnsureVisible(TreeNode* node);
    void UpdateScrollBars();
    void HitTest(TVHITTESTINFO& info) const;
    void ToggleCheck(TreeNode* node);
    void BeginEdit(TreeNode* node);
    void EndEdit(bool cancel);
    LRESULT NotifyTree(UINT code, UINT action, TreeNode* oldNode, TreeNode* newNode, POINT at);
    void OnKey(WPARAM key);
    void UpdateTip(POINT p);
    void Paint(HDC dc, const RECT& update);

    TreeModel model_;
    TreeNode* top_ = nullptr;   // the first row on the page
    TreeNode* caret_ = nullptr;
    TreeNode* dropHilite_ = nullptr;
    TreeNode* editing_ = nullptr;
    TreeNode* pressedNode_ = nullptr;
    TreeNode* tipNode_ = nullptr;
    HWND edit_ = nullptr;
    HWND tip_ = nullptr;
    HIMAGELIST images_ = nullptr;
    HIMAGELIST stateImages_ = nullptr;
    int indent_ = kDefaultIndent;
    int itemHeight_ = 0;
    int scrollX_ = 0;
    int widest_ = 0;
    COLORREF back_ = CLR_NONE;
    COLORREF text_ = CLR_NONE;
    COLORREF line_ = CLR_DEFAULT;
    POINT pressPoint_{};
    bool pressed_ = false;
    bool dragged_ = false;
    bool rightPressed_ = false;
    TreeNode* editPending_ = nullptr; // a second click on the caret's label starts editing
    std::wstring tipText_;
    HFONT boldFont_ = nullptr;
};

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

int TreeView::StateWidth() const
{
    if (stateImages_) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(stateImages_, &cx, &cy);
        return cx;
    }
    return (Style() & TVS_CHECKBOXES) ? kCheckSize + 3 : 0;
}

int TreeView::ImageWidth() const
{
    if (!images_)
        return 0;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images_, &cx, &cy);
    return cx + 3;
}

int TreeView::RowOnPage(const TreeNode* node) const
{
    if (!model_.IsShown(node))
        return -1;
    return model_.RowOf(node) - TopRow();
}

RECT TreeView::LabelRect(const TreeNode* node, int row) const
{
    const int x = ItemLeft(node) + StateWidth() + ImageWidth();
    const int width = MeasureText(Font(), node->textCallback ? std::wstring(L"WWWWWWWW") : node->text) + 4;
    return RECT{x, row * RowHeight(), x + width, (row + 1) * RowHeight()};
}

std::wstring TreeView::TextOf(TreeNode* node)
{
    if (!node->textCallback)
        return node->text;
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
    return std::wstring(info.item.pszText, wcsnlen(info.item.pszText, 260));
}

void TreeView::FillItem(const TreeNode* node, TVITEMW& item, UINT mask)
{
    item.mask = mask | TVIF_HANDLE;
    item.hItem = TreeModel::Handle(node);
    if (!node)
        return;
    item.state = node->state;
    item.stateMask = 0xFFFF;
    item.lParam = node->param;
    item.iImage = node->image;
    item.iSelectedImage = node->selectedImage;
    item.cChildren = HasChildren(node) ? 1 : 0;
}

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
    if (insert.hParent && insert.hParent != TVI_ROOT) {
        parent = model_.Find(insert.hParent);
        if (!parent)
            return nullptr;
    }
    const TVITEMW& in = insert.item;
    const bool callback = (in.mask & TVIF_TEXT) && in.pszText == LPSTR_TEXTCALLBACKW;
    std::wstring text = (in.mask & TVIF_TEXT) && in.pszText && !callback ? in.pszText : L"";
    TreeNode* node = model_.Insert(parent, insert.hInsertAfter, std::move(text));
    node->textCallback = callback;
    if (in.mask & TVIF_IMAGE)
        node->image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE)
        node->selectedImage = in.iSelectedImage;
    if (in.mask & TVIF_PARAM)
        node->param = in.lParam;
    if (in.mask & TVIF_CHILDREN)
        node->children = in.cChildren;
    if (in.mask & TVIF_STATE)
        node->state = (in.state & in.stateMask & ~(TVIS_EXPANDED | TVIS_SELECTED)) | (node->state & ~in.stateMask);
    if ((Style() & TVS_CHECKBOXES) && !(node->state & TVIS_STATEIMAGEMASK))
        node->state |= INDEXTOSTATEIMAGEMASK(1);
    if (in.mask & TVIF_STATE) {
        if (in.stateMask & in.state & TVIS_EXPANDED)
            model_.SetExpanded(node, true);
    }
    if (!top_)
        top_ = model_.Root()->firstChild;
    else if (node->next == top_ && node->parent == model_.Root() && node == model_.Root()->firstChild)
        top_ = node; // inserted before the first row while the page shows the start
    // Only a change on or above the page needs a repaint; scroll bars follow at the next paint.
    if (model_.IsShown(node) && IsWindowVisible(hwnd_))
        Redraw(false);
    return node;
}

void TreeView::Delete(TreeNode* node)
{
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
        if (edit_)
            EndEdit(true);
        top_ = nullptr;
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

bool TreeView::Expand(TreeNode* node, UINT code, bool user)
{
    if (!node)
        return false;
    const UINT action = code & 0x3;
    const bool open = (node->state & TVIS_EXPANDED) != 0;
    bool expand = action == TVE_EXPAND || (action == TVE_TOGGLE && !open);
    if (action == TVE_COLLAPSE || (action == TVE_TOGGLE && open))
        expand = false;
    if (expand == open && !(code & TVE_COLLAPSERESET))
        return false;
    if (expand && !HasChildren(node))
        return false;
    const bool notify = user || !(node->state & TVIS_EXPANDEDONCE) || !expand;
    if (notify && NotifyTree(TVN_ITEMEXPANDINGW, expand ? TVE_EXPAND : TVE_COLLAPSE, nullptr, node, POINT{}))
        return false;
    if (!IsWindow(hwnd_) || !model_.Find(TreeModel::Handle(node)))
        return false;
    if (!expand) {
        // A caret inside the collapsed branch moves up to the branch.
        for (TreeNode* p = caret_ ? caret_->parent : nullptr; p; p = p->parent)
            if (p == node) {
                Select(node, TVC_UNKNOWN);
                break;
            }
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
        node->state &= ~TVIS_EXPANDEDONCE;
    }
    SetTopRow(TopRow());
    Redraw();
    if (notify)
        NotifyTree(TVN_ITEMEXPANDEDW, expand ? TVE_EXPAND : TVE_COLLAPSE, nullptr, node, POINT{});
    return true;
}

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
    NotifyTree(TVN_SELCHANGEDW, action, old && model_.Find(TreeModel::Handle(old)) ? old : nullptr, node, POINT{});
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
    row = std::clamp(row, 0, std::max(0, total - std::max(1, Rows())));
    TreeNode* target = model_.NodeAtRow(row);
    if (target != top_) {
        top_ = target;
        Redraw(false);
    }
    UpdateScrollBars();
}

void TreeView::EnsureVisible(TreeNode* node)
{
    for (TreeNode* p = node->parent; p && p != model_.Root(); p = p->parent)
        if (!(p->state & TVIS_EXPANDED))
            Expand(p, TVE_EXPAND, false);
    if (!model_.Find(TreeModel::Handle(node)))
        return;
    const int row = model_.RowOf(node);
    const int top = TopRow();
    const int page = std::max(1, Rows());
    if (row < top)
        SetTopRow(row);
    else if (row >= top + page)
        SetTopRow(row - page + 1);
}

void TreeView::UpdateScrollBars()
{
    if (Style() & TVS_NOSCROLL)
        return;
    SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, model_.TotalRows() - 1),
        static_cast<UINT>(std::max(1, Rows())), TopRow(), 0};
    SetScrollInfo(hwnd_, SB_VERT, &v, TRUE);
    if (!(Style() & TVS_NOHSCROLL)) {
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
    if (info.flags)
        return;
    TreeNode* node = top_;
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
    const RECT label = LabelRect(node, 0);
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
    const UINT image = (node->state & TVIS_STATEIMAGEMASK) >> 12;
    node->state = (node->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2);
    Redraw(false);
}

void TreeView::BeginEdit(TreeNode* node)
{
    if (!node || edit_)
        return;
    NMTVDISPINFOW info{};
    FillItem(node, info.item, TVIF_TEXT | TVIF_PARAM | TVIF_STATE);
    std::wstring text = TextOf(node);
    info.item.pszText = text.data();
    if (Notify(info.hdr, TVN_BEGINLABELEDITW) || !IsWindow(hwnd_) || !model_.Find(TreeModel::Handle(node)))
        return;
    EnsureVisible(node);
    const int row = RowOnPage(node);
    RECT r = LabelRect(node, row);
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
    info.item.pszText = cancel ? nullptr : text.data();
    info.item.cchTextMax = static_cast<int>(text.size() + 1);
    const LRESULT accept = Notify(info.hdr, TVN_ENDLABELEDITW);
    if (!cancel && accept && model_.Find(TreeModel::Handle(node))) {
        node->text = text;
        node->textCallback = false;
        Redraw(false);
    }
}

void TreeView::OnKey(WPARAM key)
{
    NMTVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(key);
    Notify(nm.hdr, TVN_KEYDOWN);
    if (!IsWindow(hwnd_))
        return;
    TreeNode* node = caret_;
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
        const int row = model_.RowOf(node) + (key == VK_NEXT ? 1 : -1) * std::max(1, Rows() - 1);
        TreeNode* target = model_.NodeAtRow(std::clamp(row, 0, std::max(0, model_.TotalRows() - 1)));
        if (target)
            Select(target, TVC_BYKEYBOARD);
        break;
    }
    case VK_LEFT:
        if (node->state & TVIS_EXPANDED)
            Expand(node, TVE_COLLAPSE, true);
        else if (node->parent && node->parent != model_.Root())
            Select(node->parent, TVC_BYKEYBOARD);
        break;
    case VK_RIGHT:
        if (!(node->state & TVIS_EXPANDED))
            Expand(node, TVE_EXPAND, true);
        else if (node->firstChild)
            Select(node->firstChild, TVC_BYKEYBOARD);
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

void TreeView::UpdateTip(POINT p)
{
    if (!tip_)
        return;
    TVHITTESTINFO hit{};
    hit.pt = p;
    HitTest(hit);
    TreeNode* node = (hit.flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)) ? model_.Find(hit.hItem) : nullptr;
    if (node != tipNode_) {
        tipNode_ = node;
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = hwnd_;
        ti.uId = kTipId;
        SendMessageW(tip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        if (node) {
            ti.lpszText = LPSTR_TEXTCALLBACKW;
            ti.rect = LabelRect(node, RowOnPage(node));
            SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
    MSG msg{hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y), 0, {}};
    SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

LRESULT TreeView::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        back_ = GetSysColor(COLOR_WINDOW);
        text_ = GetSysColor(COLOR_WINDOWTEXT);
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
        Delete(nullptr);
        if (boldFont_)
            DeleteObject(boldFont_);
        boldFont_ = nullptr;
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PaintScope paint(hwnd_, Font());
        if (paint.dc())
            Paint(paint.dc(), paint.paintRect());
        return 0;
    }
    case WM_SIZE:
        SetTopRow(TopRow());
        Redraw();
        return 0;
    case WM_VSCROLL: {
        const int top = TopRow();
        const int page = std::max(1, Rows());
        switch (LOWORD(wParam)) {
        case SB_LINEUP: if (top_ && model_.PrevShown(top_)) { top_ = model_.PrevShown(top_); Redraw(false); UpdateScrollBars(); } break;
        case SB_LINEDOWN:
            if (top_ && top + page < model_.TotalRows()) {
                top_ = model_.NextShown(top_);
                Redraw(false);
                UpdateScrollBars();
            }
            break;
        case SB_PAGEUP: SetTopRow(top - page); break;
        case SB_PAGEDOWN: SetTopRow(top + page); break;
        case SB_TOP: SetTopRow(0); break;
        case SB_BOTTOM: SetTopRow(model_.TotalRows()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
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
        if (edit_)
            EndEdit(false);
        if (GetFocus() != hwnd_)
            SetFocus(hwnd_);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        TVHITTESTINFO hit{};
        hit.pt = p;
        HitTest(hit);
        TreeNode* node = model_.Find(hit.hItem);
        pressPoint_ = p;
        pressed_ = message == WM_LBUTTONDOWN;
        rightPressed_ = message == WM_RBUTTONDOWN;
        dragged_ = false;
        pressedNode_ = node;
        if (!node || message == WM_RBUTTONDOWN)
            return 0;
        if (hit.flags & TVHT_ONITEMBUTTON) {
            Expand(node, TVE_TOGGLE, true);
            pressedNode_ = nullptr;
            return 0;
        }
        if ((hit.flags & TVHT_ONITEMSTATEICON) && (Style() & TVS_CHECKBOXES)) {
            ToggleCheck(node);
            return 0;
        }
        const bool onItem = (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) ||
            ((Style() & TVS_FULLROWSELECT) && (hit.flags & (TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT)));
        if (onItem) {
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
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        const bool wasPressed = message == WM_LBUTTONUP ? pressed_ : rightPressed_;
        pressed_ = rightPressed_ = false;
        if (GetCapture() == hwnd_)
            ReleaseCapture();
        if (!wasPressed || dragged_)
            return 0;
        const LRESULT handled = NotifySimple(message == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK);
        if (IsWindow(hwnd_) && message == WM_LBUTTONUP && !handled && editPending_ && editPending_ == caret_) {
            TreeNode* node = editPending_;
            editPending_ = nullptr;
            BeginEdit(node);
        }
        editPending_ = nullptr;
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd_)
            pressed_ = rightPressed_ = false;
        return 0;
    case WM_LBUTTONDBLCLK: {
        editPending_ = nullptr;
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        TVHITTESTINFO hit{};
        hit.pt = p;
        HitTest(hit);
        if (hit.flags & (TVHT_ONITEMBUTTON | TVHT_ONITEMSTATEICON))
            return Handle(WM_LBUTTONDOWN, wParam, lParam);
        if (NotifySimple(NM_DBLCLK) || !IsWindow(hwnd_))
            return 0;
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
            tipText_.assign(1024, L'\0');
            NMTVGETINFOTIPW tip{};
            tip.pszText = tipText_.data();
            tip.cchTextMax = static_cast<int>(tipText_.size());
            tip.hItem = TreeModel::Handle(tipNode_);
            tip.lParam = tipNode_->param;
            const std::wstring label = TextOf(tipNode_);
            std::copy_n(label.begin(), std::min(label.size(), tipText_.size() - 1), tipText_.begin());
            Notify(tip.hdr, TVN_GETINFOTIPW);
            tipText_.resize(wcsnlen(tipText_.c_str(), tipText_.size()));
            info->lpszText = tipText_.data();
        }
        return 0;
    }
    case TVM_INSERTITEMW: {
        auto* insert = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
        return insert ? reinterpret_cast<LRESULT>(TreeModel::Handle(Insert(*insert))) : 0;
    }
    case TVM_DELETEITEM: {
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
        TreeNode* node = model_.Find(*reinterpret_cast<HTREEITEM*>(r));
        if (!node || !model_.IsShown(node))
            return FALSE;
        const int row = RowOnPage(node);
        if (wParam)
            *r = LabelRect(node, row);
        else
            *r = RECT{0, row * RowHeight(), ClientRect().right, (row + 1) * RowHeight()};
        return TRUE;
    }
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(model_.Count());
    case TVM_GETINDENT:
        return indent_;
    case TVM_SETINDENT:
        indent_ = std::max(static_cast<int>(wParam), 8);
        Redraw();
        return 0;
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? stateImages_ : images_);
    case TVM_SETIMAGELIST: {
        HIMAGELIST* slot = wParam == TVSIL_STATE ? &stateImages_ : &images_;
        HIMAGELIST old = *slot;
        *slot = reinterpret_cast<HIMAGELIST>(lParam);
        SetTopRow(TopRow());
        Redraw();
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM: {
        TreeNode* node = Node(lParam);
        TreeNode* out = nullptr;
        switch (wParam) {
        case TVGN_ROOT: out = model_.Root()->firstChild; break;
        case TVGN_CARET: out = caret_; break;
        case TVGN_DROPHILITE: out = dropHilite_; break;
        case TVGN_FIRSTVISIBLE: out = top_; break;
        case TVGN_LASTVISIBLE: out = model_.LastShown(); break;
        case TVGN_CHILD: out = lParam == 0 || reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT ? model_.Root()->firstChild : node ? node->firstChild : nullptr; break;
        case TVGN_NEXT: out = node ? node->next : nullptr; break;
        case TVGN_PREVIOUS: out = node ? node->prev : nullptr; break;
        case TVGN_PARENT: out = node && node->parent != model_.Root() ? node->parent : nullptr; break;
        case TVGN_NEXTVISIBLE: out = node && model_.IsShown(node) ? model_.NextShown(node) : nullptr; break;
        case TVGN_PREVIOUSVISIBLE: out = node && model_.IsShown(node) ? model_.PrevShown(node) : nullptr; break;
        default: break;
        }
        return reinterpret_cast<LRESULT>(TreeModel::Handle(out));
    }
    case TVM_SELECTITEM: {
        TreeNode* node = Node(lParam);
        if (lParam && !node)
            return FALSE;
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
            const std::wstring text = TextOf(node);
            const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
            std::copy_n(text.begin(), n, item->pszText);
            item->pszText[n] = 0;
        }
        if (item->mask & TVIF_IMAGE)
            item->iImage = node->image;
        if (item->mask & TVIF_SELECTEDIMAGE)
            item->iSelectedImage = node->selectedImage;
        if (item->mask & TVIF_STATE)
            item->state = node->state & (item->stateMask ? item->stateMask : 0xFFFFu);
        if (item->mask & TVIF_PARAM)
            item->lParam = node->param;
        if (item->mask & TVIF_CHILDREN)
            item->cChildren = node->firstChild ? 1 : node->children;
        return TRUE;
    }
    case TVM_SETITEMW: {
        auto* item = reinterpret_cast<const TVITEMW*>(lParam);
        TreeNode* node = item ? model_.Find(item->hItem) : nullptr;
        if (!node)
            return FALSE;
        if (item->mask & TVIF_TEXT) {
            node->textCallback = item->pszText == LPSTR_TEXTCALLBACKW;
            node->text = item->pszText && !node->textCallback ? item->pszText : L"";
        }
        if (item->mask & TVIF_IMAGE)
            node->image = item->iImage;
        if (item->mask & TVIF_SELECTEDIMAGE)
            node->selectedImage = item->iSelectedImage;
        if (item->mask & TVIF_PARAM)
            node->param = item->lParam;
        if (item->mask & TVIF_CHILDREN)
            node->children = item->cChildren;
        if (item->mask & TVIF_STATE) {
            const UINT mask = item->stateMask & ~(TVIS_EXPANDED | TVIS_SELECTED);
            node->state = (node->state & ~mask) | (item->state & mask);
            if (item->stateMask & TVIS_EXPANDED)
                model_.SetExpanded(node, (item->state & TVIS_EXPANDED) != 0);
            if ((item->stateMask & TVIS_SELECTED) && (item->state & TVIS_SELECTED))
                Select(node, TVC_UNKNOWN);
        }
        Redraw(false);
        return TRUE;
    }
    case TVM_GETITEMSTATE: {
        TreeNode* node = Node(static_cast<LPARAM>(wParam));
        return node ? static_cast<LRESULT>(node->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_EDITLABELW:
        BeginEdit(Node(lParam));
        return reinterpret_cast<LRESULT>(edit_);
    case TVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(edit_);
    case TVM_ENDEDITLABELNOW:
        EndEdit(wParam != 0);
        return TRUE;
    case TVM_GETVISIBLECOUNT:
        return Rows();
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info)
            return 0;
        HitTest(*info);
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_SORTCHILDREN: {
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
        itemHeight_ = static_cast<int>(static_cast<SHORT>(LOWORD(wParam)));
        if (itemHeight_ > 0 && !(Style() & TVS_NONEVENHEIGHT))
            itemHeight_ &= ~1;
        SetTopRow(TopRow());
        Redraw();
        return old;
    }
    case TVM_GETITEMHEIGHT:
        return RowHeight();
    case TVM_SETBKCOLOR: {
        const COLORREF old = back_;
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
            const bool above = node->prev || node->parent != model_.Root();
            const int from = above ? y : mid;
            const int to = node->next ? y + h : mid + 1;
            for (int yy = from + ((from - y) & 1); yy < to; yy += 2)
                FillSolid(dc, RECT{cx, yy, cx + 1, yy + 1}, lineColor);
            int level = node->level - 1;
            for (TreeNode* p = node->parent; p && p != model_.Root(); p = p->parent, --level) {
                if (!p->next || (level < 0 && !LinesAtRoot()))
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
            RECT box{cx - 4, mid - 4, cx + 5, mid + 5};
            FillSolid(dc, box, back_);
            FrameSolid(dc, box, GetSysColor(COLOR_3DSHADOW));
            FillSolid(dc, RECT{cx - 2, mid, cx + 3, mid + 1}, GetSysColor(COLOR_WINDOWTEXT));
            if (!(node->state & TVIS_EXPANDED))
                FillSolid(dc, RECT{cx, mid - 2, cx + 1, mid + 3}, GetSysColor(COLOR_WINDOWTEXT));
        }
        int x = left;
        const UINT stateImage = (node->state & TVIS_STATEIMAGEMASK) >> 12;
        if (stateImages_ && stateImage > 0) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(stateImages_, &cx, &cy);
            ImageList_Draw(stateImages_, static_cast<int>(stateImage), dc, x, y + (h - cy) / 2, ILD_TRANSPARENT);
        } else if ((Style() & TVS_CHECKBOXES) && stateImage > 0) {
            RECT box{x + 1, y + (h - kCheckSize) / 2, x + 1 + kCheckSize, y + (h - kCheckSize) / 2 + kCheckSize};
            DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (stateImage == 2 ? DFCS_CHECKED : 0));
        }
        x += StateWidth();
        const bool selected = node == caret_ && (Focused() || (Style() & TVS_SHOWSELALWAYS));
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
        itemDraw.clrText = hilite ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text_;
        itemDraw.clrTextBk = hilite ? GetSysColor(COLOR_HIGHLIGHT) : selected ? GetSysColor(COLOR_3DFACE) : back_;
        LRESULT itemResult = CDRF_DODEFAULT;
        if (pre & CDRF_NOTIFYITEMDRAW) {
            itemResult = Notify(itemDraw.nmcd.hdr, NM_CUSTOMDRAW);
            if (!IsWindow(hwnd_) || !model_.Find(TreeModel::Handle(node)))
                return;
        }
        const std::wstring text = TextOf(node);
        SIZE extent{};
        GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        const int width = extent.cx + 4;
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
    UpdateScrollBars();
    if (pre & CDRF_NOTIFYPOSTPAINT) {
        draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
        Notify(draw.nmcd.hdr, NM_CUSTOMDRAW);
    }
}

} // namespace

void RegisterTreeView()
{
    RegisterControlClass(WC_TREEVIEW, &ControlProc<TreeView>, CS_DBLCLKS, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
