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

} // namespace vela::ui
