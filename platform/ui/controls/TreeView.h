#pragma once
// "SysTreeView32". Drawing and scrolling start from the first shown row and visit only the rows
// on the page, so trees of tens of thousands of items cost no more to show than small ones.

#include "controls/Control.h"
#include "controls/TreeModel.h"

#include <string>

namespace vela::ui::controls {

class TreeView : public Control {
public:
    static constexpr int kDefaultIndent = 19;
    static constexpr int kCheckSize = 13;
    static constexpr int kDragDistance = 4;
    static constexpr int kEditId = 1;
    static constexpr UINT kEndLabelEdit = WM_USER + 0x7F10; // wParam: TRUE to cancel
    static constexpr UINT_PTR kTipId = 1;

    explicit TreeView(HWND hwnd)
        : Control(hwnd)
    {
        model_.SetPlacer([](TreeNode* node, void* view) { static_cast<TreeView*>(view)->PlaceRowsLater(node); }, this);
    }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT HandleTreeMessage(UINT message, WPARAM wParam, LPARAM lParam);
    TreeNode* Node(LPARAM handle) const { return model_.Find(reinterpret_cast<HTREEITEM>(handle)); }
    int RowHeight() const;
    int Rows() const { return std::max(0, static_cast<int>(ClientRect().bottom) / std::max(1, RowHeight())); }
    bool LinesAtRoot() const { return (Style() & TVS_LINESATROOT) && (Style() & (TVS_HASLINES | TVS_HASBUTTONS)); }
    int ItemLeft(const TreeNode* node) const { return (node->level + (LinesAtRoot() ? 1 : 0)) * indent_ - scrollX_; }
    int StateWidth() const;
    int ImageWidth() const;
    bool HasChildren(const TreeNode* node) const { return node->firstChild || node->rowsLater || node->children != 0; }
    int TopRow() const { return top_ ? model_.RowOf(top_) : 0; }
    int RowOnPage(const TreeNode* node) const;
    RECT LabelRect(const TreeNode* node, int row) const;
    // Invalidates the node's row when it is on the page.
    void RedrawRow(const TreeNode* node);
    std::wstring TextOf(TreeNode* node);
    void FillItem(const TreeNode* node, TVITEMW& item, UINT mask);

    TreeNode* Insert(const TVINSERTSTRUCTW& insert);
    UINT Append(const TVAPPENDITEMSW& append);
    // The item put in and set up, the page not yet told.
    TreeNode* Insert(TreeNode* parent, HTREEITEM after, const TVITEMW& in, bool checkBoxes);
    // What an item given to Insert or Append sets beside its text and place.
    void TakeItem(TreeNode* node, const TVITEMW& in, bool checkBoxes);
    void Delete(TreeNode* node);
    // Asks the parent for the children of an item given rows later.
    void PlaceRowsLater(TreeNode* node);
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
    void RetipAfterScroll();
    void Paint(HDC dc, const RECT& update);

    TreeModel model_;
    TreeNode* top_ = nullptr;   // the first row on the page
    TreeNode* caret_ = nullptr;
    TreeNode* dropHilite_ = nullptr;
    TreeNode* editing_ = nullptr;
    TreeNode* pressedNode_ = nullptr;
    TreeNode* tipNode_ = nullptr;
    RECT tipRect_{};            // the label the tip's tool covers, in client coordinates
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
    // A press on a check box: the box toggles at the release, unless the parent handles NM_CLICK.
    HTREEITEM checkPending_ = nullptr;
    std::wstring tipText_;
    // An Append's texts and items, kept for the next one: a fill appends ten thousand batches.
    std::vector<std::wstring_view> appendTexts_;
    std::vector<TreeNode*> appendNodes_;
    HFONT boldFont_ = nullptr;
    // Rows to come are being placed: they were counted and their page is being painted or walked
    // already, so the items put in ask for no repaint.
    int placing_ = 0;
    // While redraw is off (WM_SETREDRAW) the scroll bars are set once, when it is back on: a fill
    // with redraw off expands its departments one by one, and each would set them again.
    bool scrollBarsHeld_ = false;
    bool scrollBarsStale_ = false;
};

} // namespace vela::ui::controls
