#pragma once
// The alarm centre's resources: dialog template 154, the save-alarm-configuration dialog 150, the
// video panes' tool bar 197, the menus 141 (alarm video panes), 145 (context menus of its lists),
// 247 (iDms channel tiles) and 248 (alarm host tiles), and the icons of its device information list
// and alarm list.

#include <string>

// The icons are taken from "res/icons" of the program folder (the executable's folder unless one
// is given).
void RegisterAlarmCentreResources(std::wstring programFolder = {});
