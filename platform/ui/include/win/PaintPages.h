#pragma once

#include "win/Types.h"

#include <functional>

// Platform only: what writes once each page of the memory hwnd's top-level window is drawn on,
// its pixels left as they are, to be run on a thread of the caller's; nothing for a window whose
// memory is not the system's own. A first write to a page is dear on some machines: a window about
// to be drawn whole (the main window while the login is answered) then meets none on its first
// paint. The writer keeps the memory while it runs, whatever becomes of the window; the caller
// lets it end before the window is drawn on, so that the two never write at the same time.
std::function<void()> PaintPagesWriter(HWND hwnd);
