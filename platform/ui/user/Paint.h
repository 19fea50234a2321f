#pragma once
// Pixels of the window manager for screenshots and the backends.

#include "gdi/Surface.h"
#include "win/User.h"

namespace vela::ui {

// The virtual screen: every visible top-level window composed in z-order, with window regions
// and colour keys applied. bounds gets the screen rectangle the surface covers.
Surface ComposeScreen(RECT* bounds = nullptr);
// The window's pixels as they are in its top-level surface (its whole window rectangle).
bool CaptureWindow(HWND hwnd, Surface& out);
// The window whose paint runs now on this thread (between BeginPaint and EndPaint), for
// what draws on a memory DC inside it; nullptr outside a paint.
HWND WindowBeingPainted();

} // namespace vela::ui
