#pragma once
// The live view's pop-ups that the main working dialog creates hidden at its own creation: the
// screen layout pop-up (142). Borderless windows without controls, whose skins create the
// buttons. Registered once, before the first is created.

#include "win/Types.h"

constexpr UINT IDD_SCREEN_POPUP = 142;

void RegisterLivePopupResources();
