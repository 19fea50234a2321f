#pragma once
// The bottom toolbar's dialog template (132), a borderless child the toolbar sizes from its skin,
// and its run menu (142).

void RegisterBottomToolResources();
