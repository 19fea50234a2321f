#pragma once
// The screens the program places its windows on: its monitors, numbered from 0 in the order the
// system lists them (the local settings' monitor choices count them from 1), and the rectangle
// of a window on them. The program's hosts answer the subsystems from these, and so do the test
// hosts, so both place windows by the same rule.

#include "win/Types.h"

#include <map>

using MonitorMap = std::map<int, HMONITOR>;

// Every monitor of the screen, numbered as the program numbers them.
MonitorMap NumberMonitors();
// The rectangle of the monitor numbered index; false without such a monitor.
bool NumberedMonitorRect(const MonitorMap& monitors, int index, RECT& rect);
// The window's rectangle on the screen; false while the window is not made.
bool MadeWindowRect(HWND window, RECT& rect);
