#pragma once
// The device tree panel's look: the bitmaps of its skin, the parts cut out of them for its buttons
// and search box, the pieces its background is painted with, its window region and the places of
// its controls in the docked and floating layouts.

#include <functional>
#include <string>

#include "mfc/AfxWin.h"

constexpr int kDeviceTreeBitmapCount = 16;
extern const wchar_t* const kDeviceTreeBitmaps[kDeviceTreeBitmapCount];

struct tagSkinButtonDesc {
    int controlId;
    int images[4][2];  // normal, down, over, disabled: bitmap index, source-rectangle index
    RECT rect;
};
constexpr int kDeviceTreeControlCount = 9;
extern const tagSkinButtonDesc kDeviceTreeControls[kDeviceTreeControlCount];
extern const RECT kDeviceTreeSourceRects[9];

// Where the application's skin bitmaps are found: by file name, borrowed, null when missing.
void SetDeviceTreeBitmapFinder(std::function<HBITMAP(const std::wstring& name)> finder);
HBITMAP GetDeviceTreeBitmap(int index);

struct DeviceTreeLayout {
    CRect tree;
    CRect searchButton;
    CRect searchBox;
    CRect pages;
};
DeviceTreeLayout ComputeDeviceTreeLayout(int extraHeight, bool floating);

// The panel's region for its layout and extra height; the caller owns it.
HRGN CreateDeviceTreeRegion(int extraHeight, bool floating);
// Draws background piece 0..6 for a panel window of height h.
void DrawDeviceTreePiece(int h, CDC* dc, int piece, bool framed);
// A new bitmap holding a source rectangle of a skin bitmap (empty when the bitmap is missing).
HBITMAP CutDeviceTreeImage(CDC* dc, int bitmapIndex, int rectIndex);
