#pragma once
// The operation-log window in the program: made hidden under the main working dialog, shown from
// the configuration menu and the main window's clock.

class CWnd;

// Creates the application's log window hidden, owned by the main working dialog, once.
void CreateLogWindow(CWnd* owner);
// The configuration menu's "Log" and the main window's clock: centres the log window over the
// main working dialog and shows it with a fresh view.
void OpenLogWindow();
