#pragma once
// The bottom toolbar's dialog template (132), a borderless child the toolbar sizes from its skin,
// its run menu (142) and its system menu (143).

void RegisterBottomToolResources();
