#pragma once
// Messages the skinned controls send to their parents.

#include "win/User.h"

// Posted by a skinned slider: wParam the CSkinSlider, lParam the position's low 16 bits, with
// kSliderMovedByLeave set when the mouse left the slider rather than a button being released.
constexpr UINT WM_SLIDER_MOVED = WM_USER + 300;
constexpr LPARAM kSliderMovedByLeave = 0x10000;

// Reports of the process list (CProcessListCtrl) and its cell controls to the owning dialog.
// wParam is the cell: (column << 16) | (row & 0xFFFF).
constexpr UINT WM_PLIST_CHECK_CHANGED = WM_USER + 308;
constexpr UINT WM_PLIST_BUTTON_CLICK = WM_USER + 309;
constexpr UINT WM_PLIST_ROW_CLICK = WM_USER + 311;
constexpr UINT WM_PLIST_CLICK_DONE = WM_USER + 315;
constexpr UINT WM_PLIST_CHECK_QUERY = WM_USER + 320;
constexpr UINT WM_PLIST_TASK_CHECK = WM_USER + 321;
constexpr UINT WM_PLIST_PLAN_CHECK = WM_USER + 322;
constexpr UINT WM_PLIST_ITEM_CLICK = WM_USER + 537;
constexpr UINT WM_PLIST_COMBO_DONE = WM_USER + 538;
constexpr UINT WM_PLIST_LEFT_HALF_CLICK = WM_USER + 543;
constexpr UINT WM_PLIST_RIGHT_HALF_CLICK = WM_USER + 544;
constexpr UINT WM_PLIST_EDIT_DONE = WM_USER + 545;

constexpr WPARAM PlistCell(int row, int column)
{
    return (static_cast<WPARAM>(static_cast<unsigned>(column) & 0xFFFF) << 16) | (static_cast<unsigned>(row) & 0xFFFF);
}

// The in-place list-cell editors: posted to an editor to open it over (wParam row, lParam
// column), and sent to the list's parent after a number editor wrote a value.
constexpr UINT WM_LISTCELL_BEGIN_EDIT = WM_USER + 1002;
constexpr UINT WM_LISTCELL_EDITED = WM_USER + 553;
