#pragma once
// The device tree panel's look: the bitmaps of its skin, the parts cut out of them for its buttons
// and search box, the pieces its background is painted with, its window region and the places of
// its controls in the docked and floating layouts.

#include "mfc/AfxWin.h"
#include "skin/SkinTables.h"

class CxSkinButton;
class CSkinCbx;

// Bitmap names, source rectangles and the nine controls: page buttons 0..5, search box 6, search
// button 7, close button 8.
const SkinTable& DeviceTreeSkinTable();
constexpr int kDeviceTreeControlCount = 9;
constexpr int kDeviceTreeSearchBoxRecord = 6;

// The bitmap the application's skin bitmap map holds under the name of that index; null when the
// map has none or the index is outside the table.
HBITMAP GetDeviceTreeBitmap(int index);

// Creates control record r (not the search box) as a visible owner-drawn button of the panel with
// its four images cut for the DC; nothing without a button or for r >= 9.
void CreateDeviceTreeSkinButton(int record, CWnd* panel, CDC* dc, CxSkinButton* button);
// Creates the search box from record 6, its list 50 pixels below the face.
void CreateDeviceTreeSearchBox(CDC* dc, CSkinCbx* combo, CWnd* panel);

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
