#pragma once
// The live view's pop-ups that the main working dialog creates hidden at its own creation: the
// screen layout pop-up (142), a borderless window whose skin creates the buttons, and the
// electronic zoom window (312), which holds the video grid control, and the floating pane tool
// bar (203), whose skin creates its buttons, and the right tool column (131), a child of the main
// dialog whose skin creates its buttons. Registered once, before the first is created.

#include "win/Types.h"

constexpr UINT IDD_SCREEN_POPUP = 142;
constexpr UINT IDD_ZOOM_WINDOW = 312;
constexpr UINT IDD_PANE_TOOLBAR = 203;
constexpr UINT IDD_RIGHT_TOOL = 131;

void RegisterLivePopupResources();
