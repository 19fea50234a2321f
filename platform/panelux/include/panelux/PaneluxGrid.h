#pragma once
// The video-grid control as its hosts drive it: its class id, the dispatch ids of its operations
// (the control's dispatch table answers to these same numbers) and the set-up that a host's
// four-pane grid gets when its dialog opens.

#include "mfc/Wnd.h"
#include "win/Ole.h"

namespace panelux {

inline constexpr wchar_t kPaneluxClassId[] = L"{56405723-8E20-404C-B2DA-3CFE65D9D1A3}";

enum GridDispid : DISPID {
    kGridSetSplitCount = 6,
    kGridEnlargeWindow = 17,
    kGridGetCurrentWindow = 19,
    kGridSetCurrentWindow = 20,
    kGridGetWindowHandle = 21,
    kGridSetBackColor = 22,
    kGridSetWindowIdle = 23,
    kGridIsPtzPositionMode = 24,
    kGridInit = 28,
    kGridSetPtzPositionMode = 30,
    kGridRefreshWindow = 32,
    kGridSetPtzSimulateMode = 33,
    kGridSetPtzSimulateSpeed = 35,
    kGridIsPtzSimulateMode = 36,
    kGridShowWindowText = 38,
    kGridEnablePaneSwap = 39,
    kGridSetWindowStatus = 40,
    kGridGetWindowIndex = 41,
    kGridSetMaxScreen = 42,
    kGridArrangeWindows = 43,
    kGridGetArrangedWidth = 44,
    kGridGetArrangedHeight = 45,
    kGridSetWindowCaption = 46,
    kGridSetOsdStyle = 47,
    kGridGetWindowState = 48,
    kGridGetWindowTaskIndex = 49,
    kGridSetOwner = 50,
    kGridGetCaptionHeight = 51,
    kGridSetZoomMode = 52,
    kGridSetOriginalRatio = 57,
    kGridGetOriginalRatio = 58,
};

// The grid's own events, beside the stock click, double click and mouse move; their arguments.
enum GridEvent : DISPID {
    kGridEventRightClick = 1,    // long pane, long x, long y
    kGridEventPanesSwapped = 4,  // long first, long second
    kGridEventZoomRect = 7,      // long pane, long left, top, right, bottom, short flag
    kGridEventKey = 8,           // long* key code (the host may change it), long pane
    kGridEventPtzGesture = 9,    // long pane, short operation, short speed
    kGridEvent10 = 10,           // short, long: no host acts on it
};

// The owner as SetOwner takes it: the control keeps the address only as a value, and 32 bits of
// it travel.
long GridOwnerValue(const CWnd* owner);

// The grid's current pane, -1 without a grid; the window of a pane, 0 without a grid or for a
// negative pane.
long GridCurrentPane(CWnd& grid);
long GridPaneWindow(CWnd& grid, long pane);

// Sets up a four-pane grid owned by owner: no pane swapping, four panes, every pane drawn afresh.
// Nothing without a grid.
void InitFourPaneGrid(CWnd& grid, CWnd* owner);

}  // namespace panelux
