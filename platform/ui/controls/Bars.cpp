/*
 * Reports a control's scrolling to its parent window, if it has one.
 */
#include "controls/Bars.h"

namespace vela::ui::controls {

void SendScroll(HWND hwnd, bool vertical, WORD code, int pos)
{
    // MAKEWPARAM keeps only the low 16 bits of pos, so 65537 would arrive as 1.
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
            reinterpret_cast<LPARAM>(hwnd));
}

} // namespace vela::ui::controls
