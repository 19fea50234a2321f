#pragma once
// The image list object and the drag image state the window system draws over windows.

#include "gdi/GdiObject.h"

#include <mutex>
#include <vector>

namespace vela::ui {

struct ImageListObject : GdiObject {
    ImageListObject() : GdiObject(GdiKind::ImageList) {}
    static bool Accepts(GdiKind k) { return k == GdiKind::ImageList; }
    int cx = 16, cy = 16;
    UINT flags = 0;
    COLORREF bkColor = CLR_NONE_VALUE;
    // Each image with its transparency in alpha (0 transparent, 255 opaque).
    std::vector<Surface> images;
    static constexpr COLORREF CLR_NONE_VALUE = 0xFFFFFFFFu;
};

struct DragImageState {
    bool dragging = false;
    bool shown = false;
    HWND lock = nullptr;
    POINT position{0, 0}; // relative to the lock window
    POINT hotspot{0, 0};
    Surface image;
    HIMAGELIST list = nullptr; // the one-image list ImageList_GetDragImage hands out
};

// A copy of the current drag image state (dragging false when none).
DragImageState CurrentDragImage();
// Shows, moves, hides or removes the window system's drag image window after a change of the state.
void UpdateDragImageWindow();

} // namespace vela::ui
