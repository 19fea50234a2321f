#pragma once
// The alarm centre's compiled-in skin: it reads no skin INI file. Fifteen frame pieces are painted
// around the window (the one-pixel strips stretched as the window grows), the outline is cut to
// rounded corners from the corner pieces, and the 48 skinned buttons come from one table.

#include "mfc/CString.h"
#include "skin/SkinTables.h"
#include "win/Types.h"

class CDC;
class CWnd;
class CxSkinButton;


constexpr int kAlarmSkinBitmapCount = 79;
constexpr int kAlarmSkinRectCount = 41;
constexpr int kAlarmSkinButtonCount = 48;
constexpr int kAlarmFramePieceCount = 15;

const SkinTable& AlarmSkinTable();

// The bitmap the skin bitmap map holds under the name of that index, or null (also outside the
// table).
HBITMAP GetAlarmSkinBitmap(int index);

// The two layout values of a window size: a grows the middle band so that the video area keeps
// 4:3, d takes what height is left below it.
struct AlarmLayoutValues {
    int a;
    int d;
};
AlarmLayoutValues ComputeAlarmLayoutValues(int width, int height);

// Where a frame piece goes for the frame size (1024x768 when not enlarged). An empty rectangle
// for a piece number outside 0..14.
RECT AlarmFramePieceRect(int piece, bool enlarged, const RECT& frame);
// The size of the piece's source area, from the bitmap's top-left corner.
SIZE AlarmFramePieceSourceSize(int piece);

void DrawAlarmSkinPiece(CDC* dc, int piece, bool enlarged, const RECT& frame);
void PaintAlarmSkinFrame(CDC* dc, bool enlarged, const RECT& frame);

// The window's outline for a size: the rectangle without its 10x10 corners and the corner pixels
// of the corner pieces that are not magenta. The caller owns the region.
HRGN BuildAlarmWindowRegion(int width, int height);

// Creates the button of one table entry as an owner-drawn child of the parent. Nothing without a
// button object or for an entry of 48 or more.
void CreateAlarmSkinButton(int entry, CWnd* parent, CDC* dc, CxSkinButton* button, const CString& caption,
                           COLORREF textColor);
