#pragma once

#include "controls/Control.h"

namespace vela::ui::controls {

// Sends WM_HSCROLL or WM_VSCROLL to the parent, as the scroll bar, track bar and up-down
// controls do.
void SendScroll(HWND hwnd, bool vertical, WORD code, int pos);

} // namespace vela::ui::controls
