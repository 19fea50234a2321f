#pragma once
// The video pane's menu (dialog 180) and its submenus (237..240, 364): borderless pop-ups without
// controls, whose skins create the items. Registered once, before the first is created.

#include "win/Types.h"

constexpr UINT IDD_PANE_MENU = 180;
constexpr UINT IDD_MENU_OUT = 237;
constexpr UINT IDD_MENU_SAVE = 238;
constexpr UINT IDD_MENU_LOCATE = 239;
constexpr UINT IDD_MENU_TV_WALL = 240;
constexpr UINT IDD_MENU_TV_CHANNEL = 364;

void RegisterPaneMenuResources();
