/*
 * Holds the alarm centre's skin as constant tables and turns them into GDI output. A button entry
 * gives a control id, an image and a source rectangle for each of four states, and a position;
 * CreateAlarmSkinButton follows those indices into kNames and kRects to cut the pictures. The
 * frame code uses a piece number both as an index into the first fifteen names and as a cell of a
 * grid, which it places for a fixed or an enlarged window. Bitmaps are looked up by name at each
 * use and stay with the skin bitmap map, so nothing here deletes them.
 */
#include "AlarmSkin.h"

#include "skin/SkinButton.h"
#include "skin/SkinCorner.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"

#include <array>

namespace {

using Desc = tagSkinButtonDesc;

// Takes four consecutive names starting at first, in the order normal, down, over, disable, all
// with one rectangle: Entry(1099, kClose, 0, ...) uses images 15 to 18 with rectangle 0.
constexpr Desc Entry(UINT id, int first, int rect, RECT position)
{
    return Desc{id, {first, rect}, {first + 1, rect}, {first + 2, rect}, {first + 3, rect}, position};
}

// One image serves all four states, so such a button looks the same when pressed, hovered or
// disabled.
constexpr Desc Same(UINT id, int image, int rect, RECT position)
{
    return Desc{id, {image, rect}, {image, rect}, {image, rect}, {image, rect}, position};
}

// The position in this list is the image index, so inserting or moving a name shifts the frame
// pieces (0 to 14) and the family starts below. A state without its own picture repeats another
// name: 25 and 26 are the tab's normal picture again.
constexpr const wchar_t* kNames[] = {
    L"alarm_left1.bmp", L"alarm_left2.bmp", L"alarm_left3.bmp", L"alarm_right1.bmp", L"alarm_right2.bmp",
    L"alarm_right3.bmp", L"alarm_row1.bmp", L"alarm_row2.bmp", L"alarm_row1.bmp", L"alarm_row2.bmp",
    L"alarm_column1.bmp", L"alarm_column2.bmp", L"alarm_column3.bmp", L"alarm_node.bmp", L"alarm_node.bmp",
    L"alarm_close_normal.bmp", L"alarm_close_down.bmp", L"alarm_close_over.bmp", L"alarm_close_disable.bmp",
    L"alarm_btn_normal.bmp", L"alarm_btn_down.bmp", L"alarm_btn_over.bmp", L"alarm_btn_disable.bmp",
    L"alarm_tab_normal.bmp", L"alarm_tab_down.bmp", L"alarm_tab_normal.bmp", L"alarm_tab_normal.bmp",
    L"alarm_confirm_normal.bmp", L"alarm_confirm_down.bmp", L"alarm_confirm_over.bmp",
    L"alarm_confirm_disable.bmp", L"alarm_topbtn_normal.bmp", L"alarm_topbtn_down.bmp", L"alarm_topbtn_over.bmp",
    L"alarm_topbtn_disable.bmp", L"Alarm_Treetab_up.bmp", L"Alarm_Treetab_down.bmp", L"Alarm_Treetab_over.bmp",
    L"Alarm_Treetab_up.bmp", L"Alarm_Switch_over.bmp", L"Alarm_Switch_down.bmp", L"Alarm_Switch_over.bmp",
    L"Alarm_Switch_over.bmp", L"Alarm_ExVideo_normal.bmp", L"Alarm_ExVideo_normal.bmp", L"Alarm_ExVideo_over.bmp",
    L"Alarm_ExVideo_normal.bmp", L"Alarm_ExList_normal.bmp", L"Alarm_ExList_normal.bmp", L"Alarm_ExList_over.bmp",
    L"Alarm_ExList_normal.bmp", L"Alarm_InfoLarge_normal.bmp", L"Alarm_InfoLarge_down.bmp",
    L"Alarm_InfoLarge_over.bmp", L"Alarm_InfoLarge_normal.bmp", L"Alarm_InfoNormal_normal.bmp",
    L"Alarm_InfoNormal_down.bmp", L"Alarm_InfoNormal_over.bmp", L"Alarm_InfoNormal_normal.bmp",
    L"Alarm_SmallBtn_normal.bmp", L"Alarm_SmallBtn_down.bmp", L"Alarm_SmallBtn_over.bmp",
    L"Alarm_SmallBtn_disable.bmp", L"Alarm_ShowBtn_normal.bmp", L"Alarm_ShowBtn_down.bmp", L"Alarm_ShowBtn_over.bmp",
    L"Alarm_ShowBtn_disable.bmp", L"Alarm_ShowBorder_normal.bmp", L"Alarm_ShowBorder_down.bmp",
    L"Alarm_ShowBorder_over.bmp", L"Alarm_ShowBorder_disable.bmp", L"Alarm_ShowList_normal.bmp",
    L"Alarm_ShowList_down.bmp", L"Alarm_ShowList_over.bmp", L"Alarm_ShowList_disable.bmp", L"Redio_normal.bmp",
    L"Redio_down.bmp", L"Redio_over.bmp", L"Redio_disable.bmp",
};
// The bounds checks below use the header's counts, so a list of another length must stop the
// build.
static_assert(std::size(kNames) == kAlarmSkinBitmapCount);

// Source rectangles inside the bitmaps, addressed by index from kEntries. Entries may share one:
// 1108, 1166 and 4711 all use number 33, 74x28 pixels.
constexpr RECT kRects[] = {
    {2, 0, 59, 21},     {59, 0, 115, 21},   {115, 0, 172, 21},  {0, 0, 111, 28},    {118, 0, 142, 28},
    {150, 0, 174, 28},  {183, 0, 209, 28},  {220, 0, 331, 28},  {339, 0, 363, 28},  {372, 0, 396, 28},
    {404, 0, 428, 28},  {440, 0, 551, 28},  {562, 0, 581, 28},  {591, 0, 617, 28},  {627, 0, 648, 28},
    {660, 0, 771, 28},  {779, 0, 800, 28},  {811, 0, 839, 28},  {0, 0, 59, 19},     {59, 0, 118, 19},
    {118, 0, 177, 19},  {177, 0, 236, 19},  {236, 0, 295, 19},  {295, 0, 354, 19},  {354, 0, 413, 19},
    {414, 0, 473, 19},  {0, 0, 111, 28},    {0, 0, 256, 26},    {0, 0, 105, 23},    {105, 0, 185, 23},
    {0, 0, 69, 16},     {0, 0, 25, 28},     {0, 0, 733, 9},     {0, 0, 74, 28},     {0, 0, 40, 23},
    {42, 0, 96, 23},    {98, 0, 152, 23},   {154, 0, 193, 23},  {195, 0, 225, 23},  {185, 0, 256, 23},
    {0, 0, 15, 15},
};
static_assert(std::size(kRects) == kAlarmSkinRectCount);

// First image index of each family; the four states follow in the table of names.
enum : int {
    // Each value must be the index of the family's normal picture in kNames; kBtn is 19 because
    // kClose takes 15 to 18.
    kClose = 15, kBtn = 19, kTab = 23, kTopBtn = 31, kTreeTab = 35, kSwitch = 39, kExVideo = 43, kExList = 47,
    kInfoLarge = 51, kInfoNormal = 55, kSmallBtn = 59, kShowBtn = 63, kShowBorder = 67, kShowList = 71, kRedio = 75,
};

// Buttons are chosen by their index in this table, not by control id, so the order matters.
// Entries 1181, 1205, 1206 and 5073 have an empty rectangle and are created without a size. 1203
// and 1204 share one place, as do 5071 and 5072.
constexpr Desc kEntries[] = {
    Entry(1099, kClose, 0, {842, 2, 899, 23}),
    Entry(1100, kClose, 1, {899, 2, 955, 23}),
    Entry(1098, kClose, 2, {955, 2, 1012, 23}),
    Same(1182, kTopBtn, 3, {7, 31, 118, 59}),
    Entry(1101, kTopBtn, 4, {125, 31, 149, 59}),
    Entry(1102, kTopBtn, 5, {157, 31, 181, 59}),
    Entry(1186, kTopBtn, 6, {190, 31, 216, 59}),
    Same(1183, kTopBtn, 7, {227, 31, 338, 59}),
    Entry(1104, kTopBtn, 8, {346, 31, 370, 59}),
    Entry(1103, kTopBtn, 9, {379, 31, 403, 59}),
    Entry(1105, kTopBtn, 10, {411, 31, 435, 59}),
    Same(1184, kTopBtn, 11, {447, 31, 558, 59}),
    Entry(1187, kTopBtn, 12, {569, 31, 588, 59}),
    Entry(1188, kTopBtn, 13, {598, 31, 624, 59}),
    Entry(1189, kTopBtn, 14, {634, 31, 654, 59}),
    Same(1185, kTopBtn, 15, {667, 31, 778, 59}),
    Entry(1106, kTopBtn, 16, {786, 31, 807, 59}),
    Entry(1107, kTopBtn, 17, {818, 31, 846, 59}),
    Entry(1173, kTab, 18, {287, 640, 346, 659}),
    Entry(1180, kTab, 19, {346, 640, 405, 659}),
    Entry(1174, kTab, 20, {405, 640, 464, 659}),
    Entry(1177, kTab, 21, {464, 640, 523, 659}),
    Entry(1175, kTab, 22, {523, 640, 582, 659}),
    Entry(1176, kTab, 23, {582, 640, 641, 659}),
    Entry(1179, kTab, 24, {641, 640, 700, 659}),
    Entry(1178, kTab, 25, {701, 640, 760, 659}),
    Entry(1108, kSmallBtn, 33, {865, 631, 939, 659}),
    Entry(1166, kSmallBtn, 33, {939, 631, 1013, 659}),
    Entry(1181, kSwitch, 30, {0, 0, 0, 0}),
    Entry(1199, kBtn, 27, {10, 440, 266, 466}),
    Entry(1200, kBtn, 27, {10, 466, 266, 492}),
    Entry(1201, kBtn, 27, {10, 492, 266, 518}),
    Entry(1202, kBtn, 27, {10, 518, 266, 546}),
    Entry(1197, kTreeTab, 28, {0, 91, 105, 114}),
    Entry(1198, kTreeTab, 29, {74, 91, 138, 114}),
    Entry(1203, kExVideo, 31, {894, 31, 919, 59}),
    Entry(1204, kExList, 31, {894, 31, 919, 59}),
    Entry(1205, kInfoNormal, 32, {0, 0, 0, 0}),
    Entry(1206, kInfoLarge, 32, {0, 0, 0, 0}),
    Entry(4711, kSmallBtn, 33, {791, 631, 865, 659}),
    Entry(5067, kShowBtn, 34, {394, 66, 434, 89}),
    Entry(5068, kShowBtn, 35, {436, 66, 490, 89}),
    Entry(5069, kShowBtn, 36, {492, 66, 546, 89}),
    Entry(5070, kShowBtn, 37, {548, 66, 587, 89}),
    Entry(5071, kShowBorder, 38, {352, 66, 382, 89}),
    Entry(5072, kShowList, 38, {352, 66, 382, 89}),
    Entry(5073, kTreeTab, 39, {0, 0, 0, 0}),
    Entry(5676, kRedio, 40, {245, 69, 260, 84}),
};
static_assert(std::size(kEntries) == kAlarmSkinButtonCount);

// Frame pieces by row and column of the 3x5 grid: rows top, first strip, middle, second strip,
// bottom; columns left, middle, right.
constexpr int kPieceRow[kAlarmFramePieceCount] = {0, 2, 4, 0, 2, 4, 1, 1, 3, 3, 0, 2, 4, 1, 3};
// Read together with kPieceRow: piece 7 is row 1, column 2, a strip at the right edge; piece 13 is
// row 1, column 1, a single pixel stretched both ways.
constexpr int kPieceColumn[kAlarmFramePieceCount] = {0, 0, 0, 2, 2, 2, 0, 2, 0, 2, 1, 1, 1, 1, 1};
// The widths add up to 1024 and the heights below to 768, the size of the frame that is not
// enlarged.
constexpr int kColumnSourceWidth[3] = {894, 1, 129};
constexpr int kRowSourceHeight[5] = {288, 1, 409, 1, 69};

}  // namespace

const SkinTable& AlarmSkinTable()
{
    static const SkinTable table{kNames, kRects, kEntries};
    return table;
}

HBITMAP GetAlarmSkinBitmap(int index)
{
    if (index < 0 || index >= kAlarmSkinBitmapCount)
        return nullptr;
    return FindSkinBitmap(kNames[index]);
}

AlarmLayoutValues ComputeAlarmLayoutValues(int width, int height)
{
    // At 1024x768 this gives 2172 / 4 - 543 = 0 and d = 1; at 1280x1024 it gives 735 - 543 = 192
    // and d = 65.
    int a = (3 * width - 900) / 4 - 543;
    int d = height - a - 767;
    // A wide, low window lacks the height its width asks for. At 1920x1080 a starts as 672 and d
    // as -359, so a is cut to 1080 - 767 = 313 and d becomes 0. In both cases a + d equals height
    // - 767, which the row positions of the enlarged frame rely on.
    if (d < 0) {
        a = height - 767;
        d = 0;
    }
    return {a, d};
}

SIZE AlarmFramePieceSourceSize(int piece)
{
    if (piece < 0 || piece >= kAlarmFramePieceCount)
        return {0, 0};
    return {kColumnSourceWidth[kPieceColumn[piece]], kRowSourceHeight[kPieceRow[piece]]};
}

RECT AlarmFramePieceRect(int piece, bool enlarged, const RECT& frame)
{
    if (piece < 0 || piece >= kAlarmFramePieceCount)
        return {0, 0, 0, 0};
    // The unstretched grid; frame is not read unless enlarged is set.
    int columnX[3] = {0, 894, 895};
    int columnW[3] = {894, 1, 129};
    int rowY[5] = {0, 288, 289, 698, 699};
    int rowH[5] = {288, 1, 409, 1, 69};
    if (enlarged) {
        const int w = frame.right - frame.left;
        const int h = frame.bottom - frame.top;
        const AlarmLayoutValues v = ComputeAlarmLayoutValues(w, h);
        // The outer columns keep their 894 and 129 pixels and the middle one takes the rest: for a
        // width of 1280 that is 257 pixels, ending at 1151 where the right column starts.
        columnW[1] = w - 1023;
        columnX[2] = w - 129;
        // At 1280x1024 (a = 192, d = 65) the first strip is 193 high, the middle row starts at
        // 481, the second strip covers 889 to 955 and the bottom row starts at 955. The middle row
        // ends at 890, one line inside the second strip, whose pieces have higher numbers and are
        // painted over it.
        rowH[1] = v.a + 1;
        rowY[2] = v.a + 289;
        rowY[3] = h - v.d - 70;
        rowH[3] = v.d + 1;
        rowY[4] = h - 69;
    }
    const int column = kPieceColumn[piece];
    const int row = kPieceRow[piece];
    return {columnX[column], rowY[row], columnX[column] + columnW[column], rowY[row] + rowH[row]};
}

void DrawAlarmSkinPiece(CDC* dc, int piece, bool enlarged, const RECT& frame)
{
    if (dc == nullptr || dc->m_hDC == nullptr || piece < 0 || piece >= kAlarmFramePieceCount)
        return;
    HDC memory = ::CreateCompatibleDC(dc->m_hDC);
    HBITMAP bitmap = GetAlarmSkinBitmap(piece);
    // A missing bitmap leaves just this piece unpainted; the memory DC is still released below.
    if (memory != nullptr && bitmap != nullptr) {
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        const RECT target = AlarmFramePieceRect(piece, enlarged, frame);
        const SIZE source = AlarmFramePieceSourceSize(piece);
        ::StretchBlt(dc->m_hDC, target.left, target.top, target.right - target.left, target.bottom - target.top, memory,
                     0, 0, source.cx, source.cy, SRCCOPY);
        ::SelectObject(memory, old);
    }
    if (memory != nullptr)
        ::DeleteDC(memory);
}

void PaintAlarmSkinFrame(CDC* dc, bool enlarged, const RECT& frame)
{
    // Ascending order lets the second strip cover the line it shares with the middle row in the
    // enlarged frame.
    for (int piece = 0; piece < kAlarmFramePieceCount; ++piece)
        DrawAlarmSkinPiece(dc, piece, enlarged, frame);
}

HRGN BuildAlarmWindowRegion(int width, int height)
{
    // Two overlapping rectangles form a cross without the corners; at 1024x768 they are 0 to 1024
    // by 10 to 758 and 10 to 1014 by 0 to 768.
    HRGN region = ::CreateRectRgn(0, 10, width, height - 10);
    HRGN band = ::CreateRectRgn(10, 0, width - 10, height);
    ::CombineRgn(region, region, band, RGN_OR);
    ::DeleteObject(band);
    const struct {
        int piece;
        int x;
        int y;
    } corners[4] = {{0, 0, 0}, {3, width - 130, 0}, {2, 0, height - 69}, {5, width - 130, height - 69}};
    // The loop index also tells CreateCornerRegion the corner: 0 top left, 1 top right, 2 bottom
    // left, 3 bottom right. A corner without a bitmap simply stays cut out.
    for (int corner = 0; corner < 4; ++corner) {
        HBITMAP bitmap = GetAlarmSkinBitmap(corners[corner].piece);
        if (bitmap == nullptr)
            continue;
        HRGN part = CreateCornerRegion(corner, bitmap, corners[corner].x, corners[corner].y);
        if (part != nullptr) {
            ::CombineRgn(region, region, part, RGN_OR);
            ::DeleteObject(part);
        }
    }
    return region;
}

void CreateAlarmSkinButton(int entry, CWnd* parent, CDC* dc, CxSkinButton* button, const CString& caption,
                           COLORREF textColor)
{
    if (button == nullptr || entry < 0 || entry >= kAlarmSkinButtonCount)
        return;
    const Desc& desc = kEntries[entry];
    button->Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, desc.position, parent, desc.controlId);
    const Desc::Image images[4] = {desc.normal, desc.pressed, desc.hover, desc.disabled};
    CBitmap cut[4];
    for (int state = 0; state < 4; ++state) {
        HBITMAP piece = nullptr;
        // If nothing is cut, piece stays null and the bitmap of that state stays empty.
        CutSkinBitmapRect(kRects[images[state].sourceRect], dc, GetAlarmSkinBitmap(images[state].bitmap), piece);
        if (piece != nullptr)
            cut[state].Attach(piece);
    }
    button->TakeBitmaps(cut[0], cut[1], cut[2], cut[3]);
    if (!caption.IsEmpty()) {
        button->SetCaption(caption);
        button->textColor = textColor;
    }
}
