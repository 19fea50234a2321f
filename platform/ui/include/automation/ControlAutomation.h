#pragma once
// What a user does with the standard controls, through the automation session: every action is
// mouse or keyboard input at the place a user would click, found from the control's own
// geometry messages. Reading a value asks the control, as a screen reader would.

#include "automation/Automation.h"
#include "win/Controls.h"

#include <string>
#include <vector>

namespace vela::automation {

// Buttons. Clicks the button; SetCheck clicks until the check state is the one asked for and
// says whether it got there.
void PressButton(Session& ui, HWND button);
bool SetCheck(Session& ui, HWND button, UINT state);
UINT CheckState(HWND button);

// Edits (and the edit of a drop-down combo box): selects everything, types the text.
void SetEditText(Session& ui, HWND edit, const std::wstring& text);
std::wstring ReadText(HWND hwnd);

// Combo boxes: opens the list and clicks the item with that text (exact, case-insensitive).
bool ChooseComboItem(Session& ui, HWND combo, const std::wstring& text);
std::wstring ComboSelection(HWND combo);

// List boxes: clicks the item with that text.
bool ChooseListBoxItem(Session& ui, HWND list, const std::wstring& text);

// List views: scrolls the row into view and clicks (or double-clicks) the cell's centre.
bool ClickListCell(Session& ui, HWND list, int row, int column, bool doubleClick = false);
bool RightClickListCell(Session& ui, HWND list, int row, int column);
// Clicks a row's check box (LVS_EX_CHECKBOXES).
bool ToggleListCheck(Session& ui, HWND list, int row);
bool ClickListHeader(Session& ui, HWND list, int column);
std::wstring ListCellText(HWND list, int row, int column);

// Tree views. A path names the items from the root down by their texts.
HTREEITEM FindTreeItem(HWND tree, const std::vector<std::wstring>& path);
std::wstring TreeItemText(HWND tree, HTREEITEM item);
// Clicks the item's plus/minus button (or double-clicks its label when the tree has none).
bool ExpandTreeItem(Session& ui, HWND tree, HTREEITEM item, bool expand = true);
bool SelectTreeItem(Session& ui, HWND tree, HTREEITEM item);
bool ToggleTreeCheck(Session& ui, HWND tree, HTREEITEM item);
bool IsTreeItemExpanded(HWND tree, HTREEITEM item);
// The item's box in the tree's client coordinates (its label's alone with textOnly); empty when
// the item is not shown.
RECT TreeItemRect(HWND tree, HTREEITEM item, bool textOnly);

// Track bars: drags the thumb to the position's place on the channel.
bool DragSlider(Session& ui, HWND slider, int position);

// Tab controls: clicks the tab.
bool SelectTab(Session& ui, HWND tab, int index);

// Up-down controls: clicks the upper (or lower) arrow.
void ClickSpin(Session& ui, HWND spin, bool up);

// Date and time pickers: clicks the field at `field` (0 is the first) and types the digits.
bool TypeIntoDateTimeField(Session& ui, HWND picker, int field, const std::wstring& digits);

// Scroll bars of a window (SB_HORZ/SB_VERT) or a scroll bar control (SB_CTL): clicks the
// down/right arrow (or the up/left one).
bool ClickScrollArrow(Session& ui, HWND hwnd, int bar, bool down);

} // namespace vela::automation
