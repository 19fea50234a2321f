#pragma once
// The configuration menu's dialog template (244): an empty child of the main working dialog; the
// menu creates its buttons itself.

#include "win/Types.h"

constexpr UINT IDD_CONFIG_MENU = 244;

void RegisterConfigMenuResources();
