#pragma once
// Where the windows that the hosts place go: a monitor of the program and the main dialog.

#include "win/Types.h"

class CCoreContext;

// The rectangle of the program's monitor with the index (from 0); false without such a monitor.
bool ProgramMonitorRect(int index, RECT& rect);
// The main dialog's rectangle on the screen and whether it shows the full-screen layout; false
// while there is no main dialog.
bool MainDialogRect(CCoreContext& context, RECT& rect, bool& fullScreen);
