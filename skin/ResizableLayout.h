#pragma once
// Keeps the child controls of a resizable window in place when the window changes size. Each
// child is anchored by its top-left and bottom-right corners to points of the parent's client
// area given in percent of its width and height, and keeps its distance from those points. A
// window class mixes this in as a second base, registers its children once after creation and
// calls RepositionChildren on every size change; all children then move in one deferred batch.
// Children take part in the decisions through the registered message "WMU_RESIZESUPPORT".

#include "mfc/AfxWin.h"

#include <map>
#include <vector>

// Requests of "WMU_RESIZESUPPORT" (wParam); lParam points to the answer, a non-zero result means
// that the child answered.
constexpr WPARAM kResizeSupportProperties = 101; // lParam: tagResizeProperties*
constexpr WPARAM kResizeSupportClipping = 102;   // lParam: int*, preset 0
constexpr WPARAM kResizeSupportRepaint = 103;    // lParam: tagResizeRepaintQuery*

// Registers "WMU_RESIZESUPPORT" (the application does so once at start) and gives its id.
UINT RegisterResizeSupportMessage();

struct tagResizeProperties {
    int askClipping = 1;    // 1: ask the child each time; 0: use the cached value
    int askRefresh = 1;
    int cachedClipping = 0; // the child may be clipped out of the parent's background painting
    int cachedRefresh = 0;  // the child needs repainting after a move
};

struct tagResizeRepaintQuery {
    int answer = 1;
    RECT oldRect{};
    RECT newRect{};
};

struct LayoutInfo {
    HWND child = nullptr;
    int callbackId = 0;
    CString className;
    int anchorX = 0, anchorY = 0;
    int marginX = 0, marginY = 0;
    int anchorX2 = 0, anchorY2 = 0;
    int marginX2 = 0, marginY2 = 0;
    int messageSupport = 0;
    tagResizeProperties properties;
};

class CResizableLayout {
public:
    CResizableLayout() = default;

    // Anchors in percent; a bottom-right anchor of (-1, -1) takes the top-left one. The margins
    // come from the child's current place.
    void AnchorChild(HWND child, int anchorX, int anchorY, int anchorX2 = -1, int anchorY2 = -1);
    void AnchorChild(CWnd* child, int anchorX, int anchorY, int anchorX2 = -1, int anchorY2 = -1)
    {
        AnchorChild(child ? child->GetSafeHwnd() : nullptr, anchorX, anchorY, anchorX2, anchorY2);
    }
    void RepositionChildren();

    virtual void InitChildProperties(LayoutInfo& entry);
    virtual BOOL ChildAllowsClipping(LayoutInfo& entry);
    virtual BOOL ChildNeedsRepaint(LayoutInfo& entry, const CRect& oldRect, const CRect& newRect);
    virtual void GetLayoutClientRect(LPRECT rect);
    virtual BOOL ArrangeCustomChild(LayoutInfo& entry);
    virtual CWnd* GetLayoutWindow() = 0;
    virtual ~CResizableLayout() = default;

protected:
    std::vector<LayoutInfo> entries;
    std::map<HWND, std::size_t> entryOfChild;
    // Placed only when ArrangeCustomChild accepts them.
    std::vector<LayoutInfo> customEntries;

private:
    // Adds the child's move to the batch unless it stays where it is.
    HDWP DeferChild(HDWP batch, LayoutInfo& entry, const CRect& client);
};
