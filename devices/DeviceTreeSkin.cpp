/*
 * Gives the device tree panel its look from static tables: bitmap names, source rectangles and
 * control records that refer to both by index. A record leads to four state images, cut from the
 * bitmaps and handed to a button or the search box. The remaining functions place, shape and paint
 * the panel in a plain and a floating (framed) form. They repeat the same fixed sizes, so a number
 * changed in one has to be matched in the others. Layout and region take h as the plain panel's
 * height less 500, while the drawing takes the full height.
 */
#include "devices/DeviceTreeSkin.h"

#include <iterator>

#include "skin/SkinButton.h"
#include "skin/SkinCbx.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"

namespace {

// Used by position: 0 to 6 are the panel's background pieces, 7 to 15 the controls' images in
// threes (normal, down, over). A name inserted in between would shift the indices in kControls,
// CreateDeviceTreeRegion and DrawDeviceTreePiece.
constexpr const wchar_t* kBitmaps[] = {
    L"DeviceTree_head.bmp",         L"DeviceTree_mid.bmp",         L"DeviceTree_bg.bmp",
    L"DeviceTree_head1.bmp",        L"DeviceTree_bottom.bmp",      L"DeviceTree_left.bmp",
    L"DeviceTree_right.bmp",        L"DeviceTreeHead_normal.bmp",  L"DeviceTreeHead_down.bmp",
    L"DeviceTreeHead_over.bmp",     L"DeviceTree_normal.bmp",      L"DeviceTree_down.bmp",
    L"DeviceTree_over.bmp",         L"DeviceTreeQuit_normal.bmp",  L"DeviceTreeQuit_down.bmp",
    L"DeviceTreeQuit_over.bmp",
};

constexpr RECT kSourceRects[] = {
    {88, 6, 105, 22}, {114, 6, 130, 22}, {140, 6, 157, 22}, {2, 15, 144, 34}, {146, 15, 166, 34},
    {162, 4, 176, 18}, {81, 4, 98, 20},  {107, 4, 123, 20}, {133, 4, 150, 20},
};

// Each pair is an index in kBitmaps and one in kSourceRects, for normal, pressed, hover and
// disabled, which reuses the normal image; the position in the panel follows and has the size of
// the source rectangle. The position {2, 534, 144, 553} is what ComputeDeviceTreeLayout gives the
// search box for h = 58 when not floating: 58 + 476 = 534.
constexpr tagSkinButtonDesc kControls[kDeviceTreeControlCount] = {
    {1228, {7, 0}, {8, 0}, {9, 0}, {7, 0}, {88, 6, 105, 22}},
    {145, {7, 1}, {8, 1}, {9, 1}, {7, 1}, {114, 6, 130, 22}},
    {1245, {7, 2}, {8, 2}, {9, 2}, {7, 2}, {140, 6, 157, 22}},
    {5013, {13, 6}, {14, 6}, {15, 6}, {13, 6}, {81, 4, 98, 20}},
    {5014, {13, 7}, {14, 7}, {15, 7}, {13, 7}, {107, 4, 123, 20}},
    {5015, {13, 8}, {14, 8}, {15, 8}, {13, 8}, {133, 4, 150, 20}},
    {1097, {10, 3}, {11, 3}, {12, 3}, {10, 3}, {2, 534, 144, 553}},
    {1096, {10, 4}, {11, 4}, {12, 4}, {10, 4}, {146, 534, 166, 553}},
    {1095, {13, 5}, {14, 5}, {15, 5}, {13, 5}, {162, 4, 176, 18}},
};

// The four state images of a record, freed with it.
struct RecordImages {
    CBitmap normal, pressed, hover, disabled;
};

void CutImage(const tagSkinButtonDesc::Image& image, CDC* dc, CBitmap& out)
{
    const RECT& source = kSourceRects[image.sourceRect];
    HBITMAP cut = nullptr;
    if (HBITMAP bitmap = GetDeviceTreeBitmap(image.bitmap); bitmap != nullptr) {
        CutSkinBitmapRect(source, dc, bitmap, cut);
    } else if (dc != nullptr) {
        // A missing bitmap still gives an image of the rectangle's size, left empty.
        cut = ::CreateCompatibleBitmap(dc->m_hDC, source.right - source.left, source.bottom - source.top);
    }
    // The wrapper takes over the handle here, so the cut image lives as long as the RecordImages
    // that holds it.
    if (cut != nullptr)
        out.Attach(cut);
}

void CutRecord(const tagSkinButtonDesc& desc, CDC* dc, RecordImages& images)
{
    // Without a device context the four images stay empty.
    if (dc == nullptr)
        return;
    CutImage(desc.normal, dc, images.normal);
    CutImage(desc.pressed, dc, images.pressed);
    CutImage(desc.hover, dc, images.hover);
    CutImage(desc.disabled, dc, images.disabled);
}

enum Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

// The non-magenta pixels of a 10 x 10 corner of the bitmap, with the bitmap's top-left at (x, y).
void AddCorner(HRGN region, HBITMAP bitmap, Corner corner, int x, int y)
{
    const SIZE size = GetSkinBitmapSize(bitmap);
    // A smaller bitmap adds nothing, and that corner stays cut out of the panel's shape.
    if (size.cx < 10 || size.cy < 10)
        return;
    const int left = (corner == kTopRight || corner == kBottomRight) ? size.cx - 10 : 0;
    const int top = (corner == kBottomLeft || corner == kBottomRight) ? size.cy - 10 : 0;
    // Only the corner's rows: the panel's shape is made again at each layout.
    SkinBitmapPixels bits;
    if (!bits.Read(bitmap, top, top + 10))
        return;
    // The rectangle is in the bitmap's own coordinates, and x and y move it: the bottom-right
    // corner of a 182 x 13 strip placed at (0, 496) covers (172, 499) to (182, 509).
    HRGN part = CreateKeyedRegion(bits, RECT{left, top, left + 10, top + 10}, kSkinMaskColor, x, y);
    ::CombineRgn(region, region, part, RGN_OR);
    ::DeleteObject(part);
}

void AddRect(HRGN region, int left, int top, int right, int bottom)
{
    HRGN part = ::CreateRectRgn(left, top, right, bottom);
    ::CombineRgn(region, region, part, RGN_OR);
    ::DeleteObject(part);
}

void Stretch(CDC* dc, HBITMAP bitmap, int x, int y, int width, int height, int sourceWidth, int sourceHeight)
{
    HDC memory = ::CreateCompatibleDC(dc->m_hDC);
    // A bitmap can be selected into only one device context at a time, so the old object goes back
    // before this one is deleted.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::StretchBlt(dc->m_hDC, x, y, width, height, memory, 0, 0, sourceWidth, sourceHeight, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

}  // namespace

const SkinTable& DeviceTreeSkinTable()
{
    static const SkinTable table{kBitmaps, kSourceRects, kControls};
    return table;
}

// Null for an index outside kBitmaps.
HBITMAP GetDeviceTreeBitmap(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kBitmaps)))
        return nullptr;
    return FindSkinBitmap(kBitmaps[index]);
}

void CreateDeviceTreeSkinButton(int record, CWnd* panel, CDC* dc, CxSkinButton* button)
{
    if (button == nullptr || record < 0 || record >= kDeviceTreeControlCount)
        return;
    const tagSkinButtonDesc& desc = kControls[record];
    button->Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, desc.position, panel, desc.controlId);
    RecordImages images;
    CutRecord(desc, dc, images);
    if (dc != nullptr)
        button->SetBitmaps(&images.normal, &images.pressed, &images.hover, &images.disabled);
    button->SetCaption(L"");
    button->textColor = RGB(255, 255, 255);
}

void CreateDeviceTreeSearchBox(CDC* dc, CSkinCbx* combo, CWnd* panel)
{
    if (combo == nullptr)
        return;
    const tagSkinButtonDesc& desc = kControls[kDeviceTreeSearchBoxRecord];
    RecordImages images;
    CutRecord(desc, dc, images);
    combo->SetBitmaps(&images.normal, &images.pressed, &images.hover, &images.disabled);
    CRect rect(desc.position);
    // A drop-down combo box's height at creation includes its list: the 50 extra pixels are room
    // for the list, not a taller edit field.
    rect.bottom += 50;
    combo->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | CBS_DROPDOWN |
                      CBS_AUTOHSCROLL | CBS_HASSTRINGS,
                  rect, panel, desc.controlId);
}

// When not floating, the pages run from 34 to h + 500 and the tree ends 39 pixels above that, at h
// + 461, which leaves the bottom strip free for the search row. With h = 0 the tree ends at 461
// and the row spans 476 to 495.
DeviceTreeLayout ComputeDeviceTreeLayout(int h, bool floating)
{
    const int x = floating ? 9 : 0;
    const int y = floating ? 32 : 34;
    const int pageHeight = floating ? h + 464 : h + 466;
    const int row = floating ? h + 475 : h + 476;
    DeviceTreeLayout layout;
    layout.tree = CRect(x, y, x + 167, y + pageHeight - 39);
    layout.searchButton = CRect(x + 146, row, x + 166, row + 19);
    layout.searchBox = CRect(x + 2, row, x + 144, row + 19);
    layout.pages = CRect(x, y, x + 167, y + pageHeight);
    return layout;
}

// The region's handle passes to the caller; nothing here deletes it.
HRGN CreateDeviceTreeRegion(int h, bool floating)
{
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    if (floating) {
        // The two rectangles form a cross that lacks just the four 10 x 10 corners, which
        // AddCorner then fills with the bitmaps' visible pixels. The floating shape is 182 x 509
        // whatever h is, in line with the floating layout at h = 0.
        AddRect(region, 0, 10, 182, 499);
        AddRect(region, 10, 0, 172, 509);
        HBITMAP head = GetDeviceTreeBitmap(3);
        HBITMAP bottom = GetDeviceTreeBitmap(4);
        AddCorner(region, head, kTopLeft, 0, 0);
        AddCorner(region, head, kTopRight, 0, 0);
        AddCorner(region, bottom, kBottomLeft, 0, 496);
        AddCorner(region, bottom, kBottomRight, 0, 496);
    } else {
        AddRect(region, 0, 10, 167, h + 490);
        AddRect(region, 10, 0, 157, h + 500);
        HBITMAP head = GetDeviceTreeBitmap(0);
        HBITMAP bottom = GetDeviceTreeBitmap(2);
        AddCorner(region, head, kTopLeft, 0, 0);
        AddCorner(region, head, kTopRight, 0, 0);
        // The bottom strip is 39 high, so it starts at h + 500 - 39 = h + 461.
        AddCorner(region, bottom, kBottomLeft, 0, h + 461);
        AddCorner(region, bottom, kBottomRight, 0, h + 461);
    }
    return region;
}

void DrawDeviceTreePiece(int h, CDC* dc, int piece, bool framed)
{
    HBITMAP bitmap = GetDeviceTreeBitmap(piece);
    // Higher indices are the controls' images, not background.
    if (bitmap == nullptr || dc == nullptr || piece < 0 || piece > 6)
        return;
    const SIZE size = GetSkinBitmapSize(bitmap);
    switch (piece) {
    case 0:
        if (!framed)
            Stretch(dc, bitmap, 0, 0, 167, 34, 167, 34);
        break;
    // Just the bitmap's top row is used, stretched downwards; unframed it ends at h - 39, where
    // piece 2 begins.
    case 1:
        if (framed)
            Stretch(dc, bitmap, 9, 32, 167, 464, 167, 1);
        else
            Stretch(dc, bitmap, 0, 34, 167, h - 73, 167, 1);
        break;
    // Framed with h = 509, this covers 457 to 496, on top of the lower end of piece 1, so piece 1
    // has to be drawn before it.
    case 2:
        if (framed)
            Stretch(dc, bitmap, 9, h - 52, 167, 39, size.cx, size.cy);
        else
            Stretch(dc, bitmap, 0, h - 39, 167, 39, size.cx, size.cy);
        break;
    case 3:
        if (framed)
            Stretch(dc, bitmap, 0, 0, 182, 32, size.cx, size.cy);
        break;
    case 4:
        if (framed)
            Stretch(dc, bitmap, 0, h - 13, 182, 13, size.cx, size.cy);
        break;
    case 5:
        if (framed)
            Stretch(dc, bitmap, 0, 32, 9, 464, size.cx, size.cy);
        break;
    // The right edge starts where the left edge and the body end, 9 + 167 = 176, and its 6 pixels
    // complete the width of 182.
    case 6:
        if (framed)
            Stretch(dc, bitmap, 176, 32, 6, 464, size.cx, size.cy);
        break;
    }
}
