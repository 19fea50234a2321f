#pragma once
// What the automation library needs of open pop-up menus.

#include "win/User.h"

namespace vela::ui {

// The innermost pop-up menu window open on the GUI thread, or null.
HWND ActivePopupMenu();
// The screen rectangle of an item (by position) of an open pop-up menu window.
bool PopupMenuItemRect(HWND popup, int index, RECT& screen);

} // namespace vela::ui
