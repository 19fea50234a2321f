#pragma once
// SIGTERM, SIGINT and SIGHUP (a desktop session ending, kill, Ctrl+C in the terminal) end the
// program as its quit does. The handler only notes the signal and wakes a watcher thread, which
// posts the message to a window of the GUI thread; the GUI thread does the closing. A second signal
// while the first is being handled ends the program at once.

#include "win/Types.h"

// Handles the signals from now on: each first signal becomes `message` posted to `window`, with
// the signal's number as its wParam.
void StartEndSignals(HWND window, UINT message);
// Back to the default handling; the watcher is joined.
void StopEndSignals();
