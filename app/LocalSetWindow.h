#pragma once
// The local settings and rights dialogs in the program: the tool bar's "LocalSet" and
// "LicensedToUser" open them. Each works over the application object and its context, and does
// nothing without them.

// Makes the dialog on its first showing, refills it from the application's values and shows it
// centred over the main working dialog.
void OpenLocalSettings();

// Runs the rights dialog of the logged-in user modally over the main working dialog.
void RunLicensedToDialog();

// The tool bar's "Change Password": makes the password dialog on its first showing, centres it
// over the main working dialog, shows it and empties its form.
void OpenPasswordDialog();
// Runs the unlock dialog modally: in lock-code mode for the lock code, otherwise for the locked
// screen. True when it closed with OK.
bool RunUnlockDialog(bool lockCode);
// The quit dialog's LoginIn: unless the lock code is already confirmed, asks for it (or has the
// first one set) and, once confirmed, lifts the rights restrictions for the rest of the run.
void UnlockAllRights();
