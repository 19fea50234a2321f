/*
 * Drives a grid control through its dispatch interface: the queries for a pane and its window fall
 * back to -1 and 0 when the wrapper has no window, and the four-pane set-up does nothing then.
 */
#include "panelux/PaneluxGrid.h"

#include <cstdint>

namespace panelux {

long GridOwnerValue(const CWnd* owner)
{
    // The mask keeps the low 31 bits, so the value is not negative whatever a pointer's width:
    // 0xFFFF1234 becomes 0x7FFF1234.
    return static_cast<long>(reinterpret_cast<std::intptr_t>(owner) & 0x7FFFFFFF);
}

long GridCurrentPane(CWnd& grid)
{
    long pane = -1;
    if (grid.GetSafeHwnd() != nullptr)
        grid.InvokeHelper(kGridGetCurrentWindow, DISPATCH_METHOD, VT_I4, &pane, VTS_NONE);
    return pane;
}

long GridPaneWindow(CWnd& grid, long pane)
{
    long window = 0;
    if (grid.GetSafeHwnd() != nullptr && pane >= 0)
        grid.InvokeHelper(kGridGetWindowHandle, DISPATCH_METHOD, VT_I4, &window, VTS_I4, pane);
    return window;
}

void InitFourPaneGrid(CWnd& grid, CWnd* owner)
{
    if (grid.GetSafeHwnd() == nullptr)
        return;
    long ignored = 0;
    grid.InvokeHelper(kGridInit, DISPATCH_METHOD, VT_I4, &ignored, VTS_BSTR, L"");
    grid.InvokeHelper(kGridEnablePaneSwap, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BOOL, FALSE);
    grid.InvokeHelper(kGridSetOwner, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, GridOwnerValue(owner));
    BOOL done = FALSE;
    grid.InvokeHelper(kGridSetSplitCount, DISPATCH_METHOD, VT_BOOL, &done, VTS_I4, 4L);
    // Refreshes indices 0 to 99, well past the four of the split.
    for (long pane = 0; pane < 100; ++pane)
        grid.InvokeHelper(kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, pane);
}

}  // namespace panelux
