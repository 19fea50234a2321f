#pragma once
// The operation-log window in the program: made hidden under the main working dialog, shown from
// the configuration menu and the main window's clock.

class CCoreContext;
class CWnd;

// Creates the application's log window hidden, owned by the main working dialog, once, and puts it
// and its device picker into the context's slots.
void CreateLogWindow(CWnd* owner, CCoreContext& context);
// The configuration menu's "Log" and the main window's clock: centres the log window over the
// main working dialog of the application's context and shows it with a fresh view.
void OpenLogWindow();
