/*
 * Holds the compiled-in skin tables and finds their bitmaps. A table has three arrays linked by
 * position: an entry gives a bitmap and a source rectangle for each of its four states, plus the
 * control's id and place. The Get functions turn a bitmap index into a file name and ask the
 * installed services for the handle, which may be null. Playback handles are also cached, and
 * InstallSkinServices clears that cache through ForgetPlaybackSkinBitmaps. Inserting or removing a
 * row shifts the numbers after it, so the references to them must change too.
 */
#include "SkinTables.h"

#include "SkinServices.h"

#include <array>

namespace {

using Desc = tagSkinButtonDesc;

// One control whose four images come from the same source rectangle of four bitmaps.
constexpr Desc Entry(UINT id, int normal, int pressed, int hover, int disabled, int rect, RECT position)
{
    // Entry(1120, 2, 3, 4, 5, 1, ...) thus shows rectangle 1, (112, 0)-(224, 30), of bitmap 2 when
    // normal, 3 when pressed, 4 under the cursor and 5 when disabled. Swapping two bitmap
    // arguments swaps those states on screen.
    return Desc{id, {normal, rect}, {pressed, rect}, {hover, rect}, {disabled, rect}, position};
}

// The position in this list is the bitmap index. Button faces come in runs of four in the order
// normal, pressed, hover, disabled, such as 11 to 14 for the blackplay_play names. Outside such
// runs stand 0, 1, 6, 31, 32 and 41.
constexpr const wchar_t* kPlaybackNames[] = {
    L"blackplay_bg_01.bmp",        L"videoimp_head_01.bmp",       L"videoimp_head_up.bmp",
    L"videoimp_head_down.bmp",     L"videoimp_head_over.bmp",     L"videoimp_head_disable.bmp",
    L"day_01.bmp",                 L"blackplay_tab_up.bmp",       L"blackplay_tab_down.bmp",
    L"blackplay_tab_over.bmp",     L"blackplay_tab_disable.bmp",  L"blackplay_play_up.bmp",
    L"blackplay_play_down.bmp",    L"blackplay_play_over.bmp",    L"blackplay_play_disable.bmp",
    L"videoimp_exit_up.bmp",       L"videoimp_exit_down.bmp",     L"videoimp_exit_over.bmp",
    L"videoimp_exit_disable.bmp",  L"NextMonth_Normal.bmp",       L"NextMonth_Down.bmp",
    L"NextMonth_Over.bmp",         L"NextMonth_Disable.bmp",      L"PreMonth_Normal.bmp",
    L"PreMonth_Down.bmp",          L"PreMonth_Over.bmp",          L"PreMonth_Disable.bmp",
    L"videoimp_combo_normal.bmp",  L"videoimp_combo_down.bmp",    L"videoimp_combo_over.bmp",
    L"videoimp_combo_diable.bmp",  L"videoimp_volume_normal.bmp", L"videoimp_volume_mute.bmp",
    L"Pb_combo_normal.bmp",        L"Pb_combo_down.bmp",          L"Pb_combo_over.bmp",
    L"Pb_combo_diable.bmp",        L"Pb_Full_normal.bmp",         L"Pb_Full_down.bmp",
    L"Pb_Full_over.bmp",           L"Pb_Full_disable.bmp",        L"Pb_Slice.bmp",
    L"Pb_SlicePos_normal.bmp",     L"Pb_SlicePos_down.bmp",       L"Pb_SlicePos_over.bmp",
    L"Pb_SlicePos_disable.bmp",    L"Multi_normal.bmp",           L"Multi_down.bmp",
    L"Multi_over.bmp",             L"Multi_disable.bmp",          L"videodownload_up.bmp",
    L"videodownload_down.bmp",     L"videodownload_over.bmp",     L"videodownload_disable.bmp",
};
static_assert(std::size(kPlaybackNames) == 54);

// Left, top, right and bottom in bitmap pixels, right and bottom exclusive: rectangle 6, (0,
// 0)-(24, 22), is 24 by 22 pixels. The numbering is independent of the bitmaps', and a rectangle
// may serve several entries, as 23 does for five of them.
constexpr RECT kPlaybackRects[] = {
    {0, 0, 112, 30},   {112, 0, 224, 30}, {224, 0, 332, 30}, {332, 0, 445, 30}, {0, 0, 111, 22},
    {111, 0, 222, 22}, {0, 0, 24, 22},    {27, 0, 51, 22},   {55, 0, 78, 22},   {81, 0, 106, 22},
    {110, 0, 135, 22}, {138, 0, 163, 22}, {165, 0, 190, 22}, {194, 0, 218, 22}, {222, 0, 247, 22},
    {252, 0, 274, 22}, {280, 0, 302, 22}, {0, 0, 15, 13},    {308, 0, 330, 22}, {336, 0, 358, 22},
    {59, 0, 116, 21},  {0, 0, 19, 18},    {0, 0, 19, 18},    {0, 0, 132, 18},   {2, 0, 59, 21},
    {5, 2, 193, 25},   {197, 0, 227, 28}, {308, 2, 362, 21}, {0, 0, 22, 22},    {0, 0, 249, 23},
    {0, 0, 11, 9},     {308, 0, 330, 22},
};
static_assert(std::size(kPlaybackRects) == 32);

// Callers pick an entry by its position here, counted from 0. Ids do not identify one: 1019 stands
// at 14 and 21, and 0 at 19, 20 and 37. Places are in the parent's client coordinates and may
// coincide: entries 17 and 18 both occupy (687, 594)-(702, 607), one with bitmap 31 and the other
// with 32.
constexpr Desc kPlaybackEntries[] = {
    Entry(1119, 2, 3, 4, 5, 0, {15, 2, 128, 32}),
    Entry(1120, 2, 3, 4, 5, 1, {128, 2, 238, 32}),
    Entry(1121, 2, 3, 4, 5, 2, {238, 2, 349, 32}),
    Entry(1122, 2, 3, 4, 5, 3, {349, 2, 461, 32}),
    Entry(145, 7, 8, 9, 10, 4, {37, 13, 148, 34}),
    Entry(1024, 7, 8, 9, 10, 5, {148, 13, 259, 34}),
    Entry(1036, 11, 12, 13, 14, 6, {303, 588, 327, 610}),
    Entry(1037, 11, 12, 13, 14, 7, {330, 588, 354, 610}),
    Entry(1038, 11, 12, 13, 14, 8, {358, 588, 381, 610}),
    Entry(1018, 11, 12, 13, 14, 9, {385, 588, 410, 610}),
    Entry(2003, 11, 12, 13, 14, 10, {414, 588, 439, 610}),
    Entry(1016, 11, 12, 13, 14, 11, {443, 588, 468, 610}),
    Entry(1017, 11, 12, 13, 14, 12, {471, 588, 496, 610}),
    Entry(1039, 11, 12, 13, 14, 13, {499, 588, 523, 610}),
    Entry(1019, 11, 12, 13, 14, 14, {525, 588, 550, 610}),
    Entry(1040, 11, 12, 13, 14, 15, {555, 588, 577, 610}),
    Entry(1041, 11, 12, 13, 14, 16, {583, 588, 605, 610}),
    Entry(1042, 31, 31, 31, 31, 17, {687, 594, 702, 607}),
    Entry(1043, 32, 32, 32, 32, 17, {687, 594, 702, 607}),
    Entry(0, 7, 8, 9, 10, 5, {148, 13, 259, 34}),
    Entry(0, 7, 8, 9, 10, 5, {148, 13, 259, 34}),
    Entry(1019, 15, 16, 17, 18, 20, {957, 2, 1014, 23}),
    Entry(1021, 19, 20, 21, 22, 21, {7, 125, 26, 143}),
    Entry(1020, 23, 24, 25, 26, 22, {7, 8, 26, 26}),
    Entry(1013, 27, 28, 29, 30, 23, {106, 453, 239, 473}),
    Entry(1014, 27, 28, 29, 30, 23, {106, 483, 239, 503}),
    Entry(1026, 27, 28, 29, 30, 23, {106, 453, 239, 473}),
    Entry(1027, 27, 28, 29, 30, 23, {106, 483, 239, 603}),
    Entry(1050, 50, 51, 52, 53, 27, {620, 588, 695, 610}),
    Entry(1196, 50, 51, 52, 53, 27, {705, 588, 780, 610}),
    Entry(1051, 15, 16, 17, 18, 24, {900, 2, 957, 23}),
    Entry(4707, 33, 34, 35, 36, 25, {47, 387, 235, 410}),
    Entry(4708, 33, 34, 35, 36, 26, {239, 385, 269, 413}),
    Entry(4709, 33, 34, 35, 36, 25, {47, 387, 234, 410}),
    Entry(4710, 33, 34, 35, 36, 26, {239, 385, 269, 413}),
    Entry(4948, 11, 12, 13, 14, 19, {639, 588, 661, 610}),
    Entry(5053, 37, 38, 39, 40, 28, {305, 588, 327, 610}),
    Entry(0, 41, 41, 41, 41, 29, {27, 392, 276, 415}),
    Entry(5066, 42, 43, 44, 45, 30, {27, 392, 276, 415}),
    Entry(5687, 11, 12, 13, 14, 18, {611, 588, 633, 610}),
    Entry(6037, 27, 28, 29, 30, 23, {106, 513, 239, 543}),
};
// Entries 37 and 38 cover the same 249 by 23 pixels: the first repeats bitmap 41 for its four
// states, the second cuts an 11 by 9 piece from bitmaps 42 to 45. The constants used by
// CreatePlaybackSkinSlider count rows of this array, so the rows must keep their places.
static_assert(std::size(kPlaybackEntries) == 41);

constexpr const wchar_t* kTvWallNames[] = {
    L"tvwallbk.bmp",           L"tvwallfunc_normal.bmp", L"tvwallfunc_down.bmp",   L"tvwallfunc_over.bmp",
    L"tvwallfunc_disable.bmp", L"tvwallpage.bmp",        L"alarm_close_normal.bmp", L"alarm_close_down.bmp",
    L"alarm_close_over.bmp",   L"alarm_close_disable.bmp", L"tvwallwin_normal.bmp", L"tvwallwin_down.bmp",
    L"tvwallwin_over.bmp",     L"tvwallwin_disable.bmp", L"tvwalldev_normal.bmp",  L"tvwalldev_down.bmp",
    L"tvwalldev_over.bmp",     L"tvwalldev_disable.bmp",
};
static_assert(std::size(kTvWallNames) == 18);

// Rectangles 1 to 7 and 19 to 21 are 52 by 42 cells of a strip with a step of 64 pixels, so cell c
// starts at 3 + 64 * c. The last ones are out of order: 21 is cell 7 at 451, 19 is cell 8 at 515
// and 20 is cell 9 at 579.
constexpr RECT kTvWallRects[] = {
    {115, 0, 172, 21}, {3, 2, 55, 44},    {67, 2, 119, 44},  {131, 2, 183, 44}, {195, 2, 247, 44},
    {259, 2, 311, 44}, {323, 2, 375, 44}, {387, 2, 439, 44}, {0, 0, 22, 24},    {28, 0, 50, 24},
    {54, 0, 76, 24},   {0, 0, 22, 24},    {2, 2, 30, 24},    {44, 2, 72, 24},   {87, 2, 115, 24},
    {129, 2, 157, 24}, {171, 2, 199, 24}, {213, 2, 241, 24}, {0, 0, 208, 208},  {515, 2, 567, 44},
    {579, 2, 631, 44}, {451, 2, 503, 44},
};
static_assert(std::size(kTvWallRects) == 22);

// Entries 6016, 6035 and 6036 use the pressed bitmap 2 as their normal face too, so they look held
// down at rest. Each covers the place of another entry: 6016 that of 6006, 6035 that of 6034 and
// 6036 that of 6008.
constexpr Desc kTvWallEntries[] = {
    Entry(6001, 6, 7, 8, 9, 0, {955, 3, 1012, 24}),
    Entry(6004, 1, 2, 3, 4, 1, {320, 650, 372, 692}),
    Entry(6005, 1, 2, 3, 4, 2, {384, 650, 436, 692}),
    Entry(6006, 1, 2, 3, 4, 3, {576, 650, 628, 692}),
    Entry(6007, 1, 2, 3, 4, 5, {640, 650, 692, 692}),
    Entry(6016, 2, 2, 3, 4, 4, {576, 650, 628, 692}),
    Entry(6008, 1, 2, 3, 4, 7, {896, 650, 948, 692}),
    Entry(6009, 1, 2, 3, 4, 6, {448, 650, 500, 692}),
    // One bitmap, four source rectangles: the page buttons.
    Desc{6017, {5, 8}, {5, 9}, {5, 10}, {5, 11}, {323, 563, 345, 587}},
    Desc{6018, {5, 8}, {5, 9}, {5, 10}, {5, 11}, {355, 563, 377, 587}},
    Desc{6019, {5, 8}, {5, 9}, {5, 10}, {5, 11}, {387, 563, 409, 587}},
    Desc{6020, {5, 8}, {5, 9}, {5, 10}, {5, 11}, {419, 563, 441, 587}},
    Desc{6021, {5, 8}, {5, 9}, {5, 10}, {5, 11}, {451, 563, 473, 587}},
    Entry(6022, 10, 11, 12, 13, 12, {306, 605, 334, 627}),
    Entry(6023, 10, 11, 12, 13, 13, {354, 605, 382, 627}),
    Entry(6024, 10, 11, 12, 13, 14, {402, 605, 430, 627}),
    Entry(6025, 10, 11, 12, 13, 15, {450, 605, 478, 627}),
    Entry(6026, 10, 11, 12, 13, 16, {498, 605, 526, 627}),
    Entry(6027, 10, 11, 12, 13, 17, {546, 605, 574, 627}),
    Entry(6028, 14, 15, 16, 17, 18, {320, 75, 528, 283}),
    Entry(6029, 14, 15, 16, 17, 18, {538, 75, 746, 283}),
    Entry(6030, 14, 15, 16, 17, 18, {756, 75, 964, 283}),
    Entry(6031, 14, 15, 16, 17, 18, {320, 340, 508, 548}),
    Entry(6032, 14, 15, 16, 17, 18, {538, 340, 746, 548}),
    Entry(6033, 14, 15, 16, 17, 18, {756, 340, 964, 548}),
    Entry(6034, 1, 2, 3, 4, 19, {768, 650, 820, 692}),
    Entry(6035, 2, 2, 3, 4, 20, {768, 650, 820, 692}),
    Entry(6036, 2, 2, 3, 4, 21, {896, 650, 948, 692}),
};
static_assert(std::size(kTvWallEntries) == 28);

constexpr const wchar_t* kSplitNames[] = {
    L"TvWall_Wnd_normal.bmp",
    L"TvWall_Wnd_down.bmp",
    L"TvWall_Wnd_over.bmp",
    L"TvWall_Wnd_disable.bmp",
};

// Rectangle k is (9, 4 + 30k)-(40, 31 + 30k), which makes six faces of 31 by 27 in one column. For
// k = 5 that gives (9, 154)-(40, 181).
constexpr RECT kSplitRects[] = {
    {9, 4, 40, 31}, {9, 34, 40, 61}, {9, 64, 40, 91}, {9, 94, 40, 121}, {9, 124, 40, 151}, {9, 154, 40, 181},
};

// The window places these buttons itself.
constexpr Desc kSplitEntries[] = {
    Entry(4744, 0, 1, 2, 3, 0, {0, 0, 0, 0}), Entry(4745, 0, 1, 2, 3, 1, {0, 0, 0, 0}),
    Entry(4746, 0, 1, 2, 3, 2, {0, 0, 0, 0}), Entry(4747, 0, 1, 2, 3, 3, {0, 0, 0, 0}),
    Entry(4748, 0, 1, 2, 3, 4, {0, 0, 0, 0}), Entry(4749, 0, 1, 2, 3, 5, {0, 0, 0, 0}),
};

constexpr const wchar_t* kMenuNames[] = {
    L"menutalkSel_normal.bmp",         L"menutalkSel_down.bmp",         L"menutalkSel_over.bmp",
    L"menutalkSel_disable.bmp",        L"menurecordSel_normal.bmp",     L"menurecordSel_down.bmp",
    L"menurecordSel_over.bmp",         L"menurecordSel_disable.bmp",    L"menuaudioSel_normal.bmp",
    L"menuaudioSel_down.bmp",          L"menuaudioSel_over.bmp",        L"menuaudioSel_disable.bmp",
    L"menuoriginSel_normal.bmp",       L"menuoriginSel_down.bmp",       L"menuoriginSel_over.bmp",
    L"menuoriginSel_disable.bmp",      L"menufullsingleRes_normal.bmp", L"menufullsingleRes_down.bmp",
    L"menufullsingleRes_over.bmp",     L"menufullsingleRes_disable.bmp",
};

// An item has bitmaps of its own for its four states, so one rectangle suffices for the whole
// menu. The entries' places are also 129 by 21, the size of the cut face.
constexpr RECT kMenuRects[] = {{0, 0, 129, 21}};

// The alternate faces of the pane menu's two-state items (and of its audio item).
constexpr Desc kMenuEntries[] = {
    Entry(4951, 0, 1, 2, 3, 0, {3, 40, 132, 61}),     Entry(4954, 4, 5, 6, 7, 0, {3, 84, 132, 105}),
    Entry(4961, 8, 9, 10, 11, 0, {3, 10, 132, 31}),   Entry(4972, 12, 13, 14, 15, 0, {3, 106, 132, 127}),
    Entry(4974, 16, 17, 18, 19, 0, {3, 128, 132, 149}),
};

// Handles found in the skin bitmap map, by playback bitmap index; borrowed, never deleted.
std::array<HBITMAP, std::size(kPlaybackNames)> playbackCache{};

// The running-tasks panel: five buttons cut from one button area, and its close button.
constexpr const wchar_t* kMonitorNames[] = {
    L"Monitor_normal.bmp",
    L"Monitor_down.bmp",
    L"Monitor_over.bmp",
    L"Monitor_disable.bmp",
    L"MonitorConfigHead_normal.bmp",
    L"MonitorConfigHead_down.bmp",
    L"MonitorConfigHead_over.bmp",
    L"MonitorConfigHead_disable.bmp",
    L"Monitor_bg.bmp",
    L"MonitorConfig_mid.bmp",
    L"MonitorConfig_top.bmp",
    L"MonitorConfig_bottom.bmp",
    L"Monitor_left.bmp",
    L"Monitor_right.bmp",
};
static_assert(std::size(kMonitorNames) == 14);

// Rectangle k from 0 to 4 is (12, 7 + 36k)-(152, 35 + 36k). Rectangle 5 is the close button's 13
// by 13 square, cut from the head bitmaps 4 to 7.
constexpr RECT kMonitorRects[] = {
    {12, 7, 152, 35},    {12, 43, 152, 71},   {12, 79, 152, 107},
    {12, 115, 152, 143}, {12, 151, 152, 179}, {162, 4, 175, 17},
};

constexpr Desc kMonitorEntries[] = {
    Entry(5038, 0, 1, 2, 3, 0, {12, 7, 152, 35}),    Entry(5039, 0, 1, 2, 3, 1, {12, 43, 152, 71}),
    Entry(5040, 0, 1, 2, 3, 2, {12, 79, 152, 107}),  Entry(5041, 0, 1, 2, 3, 3, {12, 115, 152, 143}),
    Entry(5042, 0, 1, 2, 3, 4, {12, 151, 152, 179}), Entry(5043, 4, 5, 6, 7, 5, {162, 4, 175, 17}),
};

// The configuration menu. Slot k of the button strip is (12, 7 + 36k)-(152, 35 + 36k); the
// administration pages share slot 1. The close button's images come from the floating head, at
// the place the head draws it.
constexpr const wchar_t* kConfigMenuNames[] = {
    L"Config_bg.bmp",
    L"MonitorConfig_mid.bmp",
    L"MonitorConfig_top.bmp",
    L"MonitorConfig_bottom.bmp",
    L"Config_left.bmp",
    L"Config_right.bmp",
    L"Config_normal.bmp",
    L"Config_down.bmp",
    L"Config_over.bmp",
    L"Config_disable.bmp",
    L"MonitorConfigHead_normal.bmp",
    L"MonitorConfigHead_down.bmp",
    L"MonitorConfigHead_over.bmp",
    L"MonitorConfigHead_disable.bmp",
};
// Some names also stand in the monitor table under other indices: MonitorConfig_mid.bmp is 1 here
// and 9 there. An index therefore goes with its own table's lookup.
static_assert(std::size(kConfigMenuNames) == 14);

constexpr RECT Slot(int k)
{
    return RECT{12, 7 + 36 * k, 152, 35 + 36 * k};
}

constexpr RECT kConfigMenuRects[] = {
    Slot(0), Slot(1), Slot(2), Slot(3),  Slot(4),  Slot(5),  Slot(6),
    Slot(7), Slot(8), Slot(9), Slot(10), Slot(11), Slot(12), {162, 4, 175, 17},
};
// Must match the position of the last rectangle above: a slot added before it pushes this number
// up.
constexpr int kConfigCloseRect = 13;

// Two numbers matter in a row: the rectangle index picks the face in the strip, and Slot gives the
// place in the menu. Entry 5680 shows face 1 at slot 7, (12, 259)-(152, 287). In the row of 5690,
// Slot(13) is a place, (12, 475)-(152, 503), whereas rectangle 13 is the close button's.
constexpr Desc kConfigMenuEntries[] = {
    Entry(5044, 6, 7, 8, 9, 0, Slot(0)),  Entry(5674, 6, 7, 8, 9, 2, Slot(2)),
    Entry(5675, 6, 7, 8, 9, 3, Slot(3)),  Entry(5046, 6, 7, 8, 9, 4, Slot(4)),
    Entry(5045, 6, 7, 8, 9, 5, Slot(5)),  Entry(5051, 6, 7, 8, 9, 6, Slot(6)),
    Entry(5680, 6, 7, 8, 9, 1, Slot(7)),  Entry(5681, 6, 7, 8, 9, 1, Slot(8)),
    Entry(5682, 6, 7, 8, 9, 1, Slot(9)),  Entry(5683, 6, 7, 8, 9, 1, Slot(10)),
    Entry(5684, 6, 7, 8, 9, 1, Slot(11)), Entry(5689, 6, 7, 8, 9, 1, Slot(12)),
    Entry(5690, 6, 7, 8, 9, 1, Slot(13)), Entry(5052, 10, 11, 12, 13, kConfigCloseRect, {162, 4, 175, 17}),
};

HBITMAP LookUp(const SkinTable& table, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= table.bitmapNames.size())
        return nullptr;
    return FindSkinBitmap(CString(table.bitmapNames[static_cast<std::size_t>(index)]));
}

} // namespace

const SkinTable& PlaybackSkinTable()
{
    // Built on the first call and kept for the rest of the run, so callers may hold the reference.
    static const SkinTable table{kPlaybackNames, kPlaybackRects, kPlaybackEntries};
    return table;
}

const SkinTable& TvWallSkinTable()
{
    static const SkinTable table{kTvWallNames, kTvWallRects, kTvWallEntries};
    return table;
}

const SkinTable& SplitSkinTable()
{
    static const SkinTable table{kSplitNames, kSplitRects, kSplitEntries};
    return table;
}

HBITMAP GetPlaybackSkinBitmap(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= playbackCache.size())
        return nullptr;
    // A reference, so the assignment below fills the cache itself. A failed lookup stores null,
    // which counts as not yet looked up, so the next call asks again and can find a bitmap added
    // to the map since.
    HBITMAP& cached = playbackCache[static_cast<std::size_t>(index)];
    if (!cached)
        cached = LookUp(PlaybackSkinTable(), index);
    return cached;
}

// Not cached: a valid index goes to the map on each call, so newly installed services take effect
// without any clearing.
HBITMAP GetTvWallSkinBitmap(int index) { return LookUp(TvWallSkinTable(), index); }

HBITMAP GetSplitSkinBitmap(int index) { return LookUp(SplitSkinTable(), index); }

const SkinTable& MenuSkinTable()
{
    static const SkinTable table{kMenuNames, kMenuRects, kMenuEntries};
    return table;
}

HBITMAP GetMenuSkinBitmap(int index) { return LookUp(MenuSkinTable(), index); }

const SkinTable& MonitorSkinTable()
{
    static const SkinTable table{kMonitorNames, kMonitorRects, kMonitorEntries};
    return table;
}

HBITMAP GetMonitorSkinBitmap(int index)
{
    return LookUp(MonitorSkinTable(), index);
}

// Needed when the map is replaced, because a non-null cache slot is returned without asking the
// map. The handles are dropped but not deleted, since the map owns them.
void ForgetPlaybackSkinBitmaps() { playbackCache.fill(nullptr); }

const SkinTable& ConfigMenuSkinTable()
{
    static const SkinTable table{kConfigMenuNames, kConfigMenuRects, kConfigMenuEntries};
    return table;
}

HBITMAP GetConfigMenuBitmap(int index)
{
    return LookUp(ConfigMenuSkinTable(), index);
}
